/*
 * Plugs windows into the deletion code through setters, so that its questions and error lines
 * reach the user by way of callbacks kept for later calls, and registers two dialogs at the same
 * time.
 */
#include "individuals/suppression/fenetres_suppression.h"
#include "foundation/common/messages.h"
#include "foundation/ui/memo_info_form.h"
#include "foundation/ui/recherche_grid_form.h"
#include "foundation/ui/valid_sup_form.h"
#include "individuals/fiche/fiche_suppression.h"
#include "individuals/creation/creation_fiches_form.h"
#include "individuals/messages/messages_individus_form.h"
#include "individuals/suppression/delete_individu.h"
#include "platform/data/client_dataset.h"

namespace {
// The typed "OUI" of a deletion: the confirmation window, its lines broken
// where the message breaks them.
class TConfirmationParOUIDialogue : public IConfirmationParOUI {
public:
  bool confirmerParOUI(const QString& message) override {
    QString texte = message;
    // Pairs go first: replacing the lone '\r' before them would turn one "\r\n" into two line
    // breaks.
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return TFormValidSup::ConfirmerParOUI(texte);
  }
};
}  // namespace

void InstallerFenetresSuppression() {
  // Static because only its address is handed over, so it must outlive this function.
  static TConfirmationParOUIDialogue confirmation;
  SetConfirmationParOUI(&confirmation);
  TDeleteIndividuDataMod::SetChoixFicheSupprimee([](ClientDataSet& liste, const QString& caption) {
    TFRechercheGrid form;
    form.setWindowTitle(caption);
    // 0 means nothing was chosen, either because the window was cancelled or because no row gave
    // an id.
    if (form.AfficherDataset(&liste, true) != ModalResult::mrOk || !form.IdChoisi()) return 0;
    return *form.IdChoisi();
  });
  TDeleteIndividuDataMod::SetAffichageLignes(
      [](const QStringList& lignes, const QString& message) { TFMemoInfo::ShowMemoInfoLines(lignes, message); });
  EnregistrerCreationFichesAuto();
  EnregistrerMessagesIndividu();
}
