#pragma once
// TLoginGestionForm, "Gestion des profils et des logins": the users, the
// profiles with their rights (one TFrameAllows per domain) and the login
// settings. The rules are TLoginGestion's; the window is their face.
#include "app/session/login_gestion.h"
#include "foundation/ui/form_modale.h"
#include <QtCore/QHash>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFrameAllows;
class TZylDBCheckBox;
class TZylDBEdit;
class TZyldbGrid;

class TLoginGestionForm : public TFormModale, private ICadresDroits {
  Q_OBJECT
public:
  static constexpr int ContexteAide = 128;

  explicit TLoginGestionForm(QWidget* parent = nullptr);
  ~TLoginGestionForm() override;

  TLoginGestion& Donnees() { return donnees_; }
  TFrameAllows* Cadre(const QString& colonne) const { return cadres_.value(colonne); }
  // "Tout" holding the four rights hides the other rights.
  void AppliquerRegleTout();
  void Valider();
  void Imprimer();

  TZyldbGrid* DBGridProfils;
  QPushButton* BtnAjoutProfil;
  QPushButton* BtnSupprProfil;
  TZylDBEdit* EditDesignation;
  TFrameAllows* FrameTout;
  QLabel* LabelNote;
  QGroupBox* GroupDomaines;
  QGroupBox* GroupFonctions;
  QHash<QString, TZylDBCheckBox*> CasesFonctions;
  TZylDBCheckBox* CheckMajLogin;

  TZyldbGrid* DBGridLogins;
  QPushButton* BtnAjoutLogin;
  QPushButton* BtnSupprLogin;
  TZylDBEdit* EditLogin;
  QLineEdit* EditPasse;
  QComboBox* ComboProfil;
  QPushButton* BtnImprimer;

  TZylDBCheckBox* CheckUseLogin;
  TZylDBCheckBox* CheckNonLogge;
  QLabel* LabelProfilNonLogge;
  QComboBox* ComboProfilNonLogge;
  TZylDBCheckBox* CheckDisplayCombo;
  TZylDBCheckBox* CheckAccesPortes;

  QPushButton* BtnValider;
  QPushButton* BtnFermer;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

private:
  // The constructor's steps: the three group boxes, then the data and the actions.
  QGroupBox* construireProfils();
  QGroupBox* construireLogins();
  QGroupBox* construireReglages();
  void lierDonnees();
  void brancher();
  void AfficherDroits(const QString& colonne, int valeur) override;
  int LireDroits(const QString& colonne) const override;
  void remplirProfils();
  void suivreLogin();
  TLoginGestion donnees_;
  QHash<QString, TFrameAllows*> cadres_;
  bool majCombos_ = false;
  bool ferme_ = false;
};
