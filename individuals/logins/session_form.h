#pragma once
// TSessionForm, "Login des individus": the individuals with their portal
// logins, the commands that make, remove, activate and send them, and the
// mail of logins to the guardians. The rules are TSessionLogins'; the
// window adds the selection dialog, the value dialog, the administrator
// password prompt and the result window.
#include "app/gestion_form.h"
#include "individuals/logins/session_logins.h"
#include <QtWidgets/QWidget>

class QAction;
class QCheckBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class TZylRadioGroup;
class TZyldbGrid;

class TSessionForm : public QWidget, public IFenetreEnregistrement {
  Q_OBJECT
public:
  explicit TSessionForm(QWidget* parent = nullptr);
  ~TSessionForm() override;

  TSessionLogins& Donnees() { return donnees_; }
  void PositionnerIndividu(int id);
  void SetIdEnregistrement(int id) override { PositionnerIndividu(id); }
  void SetEtatFenetre(Qt::WindowStates etat) override { setWindowState(etat); }

  // The commands (also reached from the menus and buttons).
  void AppliquerFiltre();
  void SupprimerTousLogins();
  void ConfigurerSMTP();
  void OuvrirCourriers();
  void Imprimer();
  void Rafraichir();
  void AfficherPanneauMail();
  void ValiderMessageMail();
  void EnvoyerMailTous();

  QMenuBar* MenuBar;
  QAction* ActionCreerLogin;
  QAction* ActionCreerPasse;
  QAction* ActionSupprimerLogin;
  QAction* ActionEnvoyerSite;
  QAction* ActionMailResponsable;
  QAction* ActionCreerLogins;
  QAction* ActionCreerPasses;
  QAction* ActionSupprimerTous;
  QAction* ActionActiver;
  QAction* ActionDesactiver;
  QAction* ActionActiverInactifs;
  QAction* ActionMailTous;
  QAction* ActionMessageMail;
  QAction* ActionSMTP;
  QAction* ActionCourriers;
  QAction* ActionPrenomNom;

  QLineEdit* EditMailEtab;
  QLabel* LabelSite;
  QCheckBox* CheckSansLogin;
  QCheckBox* CheckAvecLogin;
  QCheckBox* CheckDejaConnecte;
  QCheckBox* CheckTempo;
  TZylRadioGroup* RadioGroupActifs;
  QLineEdit* EditBadge;
  QLineEdit* EditNom;
  TZyldbGrid* DBGrid1;
  QPushButton* BtnCreerLogin;
  QPushButton* BtnCreerPasse;
  QPushButton* BtnEnvoyerSite;
  QPushButton* BtnMailResponsable;
  QPushButton* BtnCreerLogins;
  QPushButton* BtnSupprimerTous;
  QPushButton* BtnMessageMail;
  QPushButton* BtnSMTP;
  QPushButton* BtnImprimer;
  QPushButton* BtnRafraichir;
  QPushButton* BtnValider;
  QPushButton* BtnFermer;
  QWidget* PanelMail;
  QLineEdit* EditSujet;
  QPlainTextEdit* MemoMail;
  QPushButton* BtnValiderMail;
  QPushButton* BtnFermerMail;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  // The window's building: the menus, the rows from top to bottom, then the commands.
  void construire();
  void construireMenus();
  QFormLayout* construireEtablissement();
  QHBoxLayout* construireFiltres();
  void construireGrille();
  QVBoxLayout* construireCommandes();
  void construirePanneauMail();
  void brancher();
  void colonnes();
  void afficherSite();
  TSessionLogins donnees_;
  bool recherche_ = false;
};

// Registers "TSessionForm" and "TLoginGestionForm" for the main menu's openers.
void EnregistrerFenetresLogins();
