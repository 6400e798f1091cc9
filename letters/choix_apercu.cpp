/*
 * Keeps the state of a preview's print and mail choices, and passes preview requests to two dialog
 * functions held in globals. A TChoixApercu starts on the given values, records clicks and hands
 * the results back through Valider. The Visualiser functions throw Error while their own global is
 * empty, so InstallerVisualiseurs has to run before them.
 */
#include "letters/choix_apercu.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"

namespace {
VisualiseurRTF g_rtf;
VisualiseurWord g_word;
[[maybe_unused]] const bool kReset = RegisterProgramStateReset([] {
  g_rtf = nullptr;
  g_word = nullptr;
});

[[noreturn]] void indisponible() { throw Error(QStringLiteral("L'aperçu des courriers n'est pas disponible.")); }
}  // namespace

TChoixApercu::TChoixApercu(int mail, int impression)
    : mail_(mail), impression_(impression), indexImpression_(impression), indexMail_(mail) {}

bool TChoixApercu::ChoisirImpression(int index) {
  indexImpression_ = index;
  return index != ChoixCourrier::Faire && !MailVisible();
}

bool TChoixApercu::ChoisirMail(int index) {
  indexMail_ = index;
  return index != ChoixCourrier::Faire && !ImpressionVisible();
}

void TChoixApercu::Valider(int& mail, int& impression, bool& continuer) const {
  continuer = !AnnulerApercus;
  // Visibility depends on the constructor's values, which clicks do not change, so a hidden
  // group's argument keeps whatever the caller put in it.
  if (ImpressionVisible()) impression = indexImpression_;
  if (MailVisible()) mail = indexMail_;
}

void InstallerVisualiseurs(VisualiseurRTF rtf, VisualiseurWord word) {
  g_rtf = std::move(rtf);
  g_word = std::move(word);
}

void VisualiserRTF(const QStringList& lignes, const QString& caption, int& mail, int& impression, bool& continuer,
                   const QString& compte) {
  if (!g_rtf) indisponible();
  g_rtf(lignes, caption, mail, impression, continuer, compte);
}

void VisualiserWord(const QString& fichier, const QString& caption, int& mail, int& impression, bool& continuer,
                    const QString& compte) {
  if (!g_word) indisponible();
  g_word(fichier, caption, mail, impression, continuer, compte);
}
