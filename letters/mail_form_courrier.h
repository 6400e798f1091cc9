#pragma once
// "Mail pour les courriers": the dialog that edits this computer's mail
// settings row and sends a test message. While it lives its module is the
// program's shared MailCourrier; freeing it clears the shared reference, so
// the next user reads the saved settings afresh.
//   TMailFormCourrier f;                                   // every tab
//   TMailFormCourrier f(TMailFormCourrier::Vue::Connexion); // the portal-login window's
//   f.exec();
#include "foundation/ui/form_modale.h"

class TZylClientDataSet;

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QGroupBox;
class QWidget;
class TDBMemo;
class TDBRadioGroup;
class TMailCourrier;
class TZylDBCheckBox;
class TZylDBEdit;

class TMailFormCourrier : public TFormModale {
  Q_OBJECT
public:
  // Toutes: every tab, the first shown. Connexion: opened on "Connexion",
  // "Essai Envoi" shown and "Adresses" hidden.
  enum class Vue { Toutes, Connexion };
  explicit TMailFormCourrier(Vue vue = Vue::Toutes, QWidget* parent = nullptr);
  ~TMailFormCourrier() override;

  TMailCourrier& Module() const { return *module_; }
  bool Enregistre() const { return enregistre_; }

  QTabWidget* PageControl = nullptr;
  QWidget* TabContenu = nullptr;
  QWidget* TabAdresses = nullptr;
  QWidget* TabConnexion = nullptr;
  QWidget* TabEssai = nullptr;
  // "Contenu par défaut"
  TZylDBEdit* EditObjet = nullptr;
  TDBMemo* MemoMessage = nullptr;
  TDBRadioGroup* RadioPieceJointe = nullptr;
  TZylDBCheckBox* CheckConfirmation = nullptr;
  TZylDBCheckBox* CheckPdf = nullptr;
  QGroupBox* GroupFichiers = nullptr;
  TDBMemo* MemoFichiers = nullptr;
  QPushButton* ButtonAjouterFichier = nullptr;
  QPushButton* ButtonTousPostes = nullptr;
  // "Adresses"
  TDBMemo* MemoAdresses = nullptr;
  // "Connexion"
  TZylDBEdit* EditHost = nullptr;
  TZylDBEdit* EditFrom = nullptr;
  TDBRadioGroup* RadioAuthentification = nullptr;
  TZylDBEdit* EditUser = nullptr;
  TZylDBEdit* EditPass = nullptr;
  TZylDBEdit* EditPort = nullptr;
  TDBRadioGroup* RadioCryptage = nullptr;
  QToolButton* ButtonAideCryptage = nullptr;
  // "Essai Envoi"
  QLineEdit* EditA = nullptr;
  QLineEdit* EditSujet = nullptr;
  QPlainTextEdit* MemoEssai = nullptr;
  QLineEdit* EditPieceJointe = nullptr;
  QToolButton* ButtonPieceJointe = nullptr;
  QPushButton* ButtonEnvoyer = nullptr;
  QLineEdit* EditErreur = nullptr;
  // bottom
  QPushButton* ButtonEnregistrer = nullptr;
  QPushButton* ButtonAnnuler = nullptr;

  void EnregistrerClick();
  void EnvoyerClick();
  void AjouterFichierClick();
  void AideCryptageClick();
  void TousPostesClick();
  static QString TexteAideCryptage();

  void done(int result) override;

private:
  // The constructor's pages, on the dialog's row.
  void construireContenu(TZylClientDataSet& cds);
  void construireAdresses(TZylClientDataSet& cds);
  void construireConnexion(TZylClientDataSet& cds);
  void construireEssai(TZylClientDataSet& cds);
  void fermeture();
  TMailCourrier* module_ = nullptr;
  bool enregistre_ = false;
  bool fermee_ = false;
};

// The subsystem's windows in the window-class registry and its hooks
// (the entry window of the guardians' addresses).
void EnregistrerFenetresLettres();
