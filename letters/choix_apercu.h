#pragma once
// The print and mail choices of a letter's preview, and how the merge
// engine reaches the preview dialog.
//
// A choice, for printing and for mailing alike: 0 do it (print, send), 1 not
// for this letter, 2 cancel for all remaining letters, 3 not offered (its
// group is hidden and the value left unchanged).
//
//   int mail = 0, impression = 3;
//   bool continuer = true;
//   VisualiserRTF(lignes, "Courrier", mail, impression, continuer, "lettre 1 sur 4");
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

namespace ChoixCourrier {
constexpr int Faire = 0;
constexpr int PasCeluiCi = 1;
constexpr int AnnulerTous = 2;
constexpr int NonPropose = 3;
}  // namespace ChoixCourrier

// The dialog's rules, without its widgets.
class TChoixApercu {
public:
  TChoixApercu(int mail, int impression);

  bool ImpressionVisible() const { return impression_ != ChoixCourrier::NonPropose; }
  bool MailVisible() const { return mail_ != ChoixCourrier::NonPropose; }
  // The radio groups' selections (they start on the given choices).
  int IndexImpression() const { return indexImpression_; }
  int IndexMail() const { return indexMail_; }
  bool AnnulerApercus = false;  // "Annuler la visualisation des aperçus"

  // A click on a print (mail) choice; true when the dialog then validates
  // by itself: a choice other than the first while the other group is hidden.
  bool ChoisirImpression(int index);
  bool ChoisirMail(int index);
  // The results of a dialog closed with OK: continue-previews and each
  // visible group's choice; the hidden groups' values stay.
  void Valider(int& mail, int& impression, bool& continuer) const;

private:
  int mail_, impression_;
  int indexImpression_, indexMail_;
};

// The preview dialogs, installed by the windows (letters_ui). Each shows one
// merged letter and, closed with OK, gives the choices back; cancelled, it
// leaves them as they were.
using VisualiseurRTF = std::function<void(const QStringList& lignes, const QString& caption, int& mail, int& impression,
                                          bool& continuer, const QString& compte)>;
using VisualiseurWord = std::function<void(const QString& fichier, const QString& caption, int& mail, int& impression,
                                           bool& continuer, const QString& compte)>;
void InstallerVisualiseurs(VisualiseurRTF rtf, VisualiseurWord word);
// Raise "L'aperçu des courriers n'est pas disponible." until the windows
// installed theirs.
void VisualiserRTF(const QStringList& lignes, const QString& caption, int& mail, int& impression, bool& continuer,
                   const QString& compte);
void VisualiserWord(const QString& fichier, const QString& caption, int& mail, int& impression, bool& continuer,
                    const QString& compte);
