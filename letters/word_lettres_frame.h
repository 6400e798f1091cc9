#pragma once
// TWordFrame: the "word" page of the personalised letters editor. It shows
// the open model's Word document (TWordContainer, as its PDF), opens it in
// the desktop's word processor with the token picker beside it, and stores
// the file the user saved back into the model.
//
//   frame->AfficherModele(id);       // the model's document, or nothing for 0
//   frame->ModiFierDoc();            // extracted, opened in the word processor, picker shown
//   frame->SaveWordFileToBase();     // the saved file back into WORDFILE, shown again
#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

class QPushButton;
class TInsererTokensControler;
class TLettresDM;
class TWordContainer;
class TWordControler;

class TWordFrame : public QFrame {
  Q_OBJECT
public:
  explicit TWordFrame(QWidget* parent = nullptr);
  ~TWordFrame() override;

  // The buttons' widths follow the font the window shows them in (the skin's).
  void showEvent(QShowEvent* event) override;

  QPushButton* ButtonOpenWord = nullptr;  // "Ouvrir word", hidden
  QPushButton* ButtonModifierDoc = nullptr;
  QPushButton* ButtonSaveWordFile = nullptr;
  QPushButton* ButtonAfficherTag = nullptr;
  QPushButton* ButtonDeleteDoc = nullptr;
  TWordContainer* WordContainer = nullptr;

  TWordControler* Controleur() const { return controleur_; }
  TInsererTokensControler* Lanceur() const;
  // The file loaded in the container (empty when none).
  const QString& FichierCharge() const { return fichierCharge_; }
  // Set by the editor when it closes: no reload afterwards.
  bool Fermeture = false;
  // The editor, for the model being edited (nullptr: LettresDM()).
  TLettresDM* Lettres = nullptr;

  void ModiFierDoc();
  void OpenTokens();
  void LoadWordFileFrombase();
  void SaveWordFileToBase();
  void OpenWord();
  void OpenFile(const QString& fichier);
  void ButtonDeleteDocClick();
  // The model `id` shown (0: nothing).
  void AfficherModele(int id);
  void Vider();

  // The wait after starting the picker (tests shorten it).
  static int DelaiPicker;

private:
  TLettresDM& lettres() const;
  TWordControler* controleur_;
  QPointer<TInsererTokensControler> lanceur_;
  QString fichierCharge_;
  int modeleDocument_ = 0;  // the model the open document was opened for
};
