#pragma once
// The badge settings' windows: the frame of the general parameters window
// (sites, check-digit rule, badge model), the technical badges, the further
// options and the card-table tool (rules: TParamBadges, TBadgesTech,
// TTableBadges).
#include "foundation/ui/form_modale.h"
#include "terminals/badges/param_badges.h"
#include <QtWidgets/QFrame>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class QTableWidget;
class TZylDatasetComboBox;
class TZyldbGrid;

class TFrameParamBadges : public QFrame {
  Q_OBJECT
public:
  explicit TFrameParamBadges(QWidget* parent = nullptr);
  ~TFrameParamBadges() override;

  // Errors are the host's to ignore (the general parameters window does).
  void Charger();
  // False once the refusal is shown: the database keeps what was saved before.
  bool Enregistrer();
  TParamBadges& Regles() { return regles_; }

  // The passwords asked before the technical badges (the administrator's)
  // and the other options (the maker's maintenance one); the program sets
  // them at start-up, a test its own. Unset: refused.
  static void SetMotsDePasse(std::function<bool()> administrateur, std::function<bool()> maintenance);
  // Each dialog shown by the frame, before its exec (tests answer it).
  std::function<void(QDialog&)> AvantDialogue;

  QGroupBox* GroupSites = nullptr;
  QTableWidget* GrilleSites = nullptr;
  QPushButton* ButtonPlus = nullptr;
  QPushButton* ButtonMoins = nullptr;
  QGroupBox* RadioGroupModulo = nullptr;
  QButtonGroup* BoutonsModulo = nullptr;
  QPushButton* ButtonBadgesTech = nullptr;
  QPushButton* ButtonOptions = nullptr;
  TZylDatasetComboBox* ComboModeleBadge = nullptr;

  void ModuloClick(int item);
  void ModeleClick();
  void BadgesTechClick();
  void OptionsClick();

private:
  QStringList sitesGrille() const;
  TParamBadges regles_;
  bool chargement_ = false;
};

class TFormBadgesTech : public TFormModale {
  Q_OBJECT
public:
  explicit TFormBadgesTech(QWidget* parent = nullptr);
  ~TFormBadgesTech() override;

  void InsererClick();
  void SupprimerClick();
  void DefautClick();
  void ValiderClick();
  TBadgesTech& Regles() { return regles_; }

  QTableWidget* Grille = nullptr;
  QPushButton* ButtonInserer = nullptr;
  QPushButton* ButtonSupprimer = nullptr;
  QPushButton* ButtonValider = nullptr;
  QPushButton* ButtonAnnuler = nullptr;
  QPushButton* ButtonDefaut = nullptr;

private:
  void remplir();
  void lireGrille();
  TBadgesTech regles_;
  bool remplissage_ = false;
};

class TParamBadgesOptionsForm : public TFormModale {
  Q_OBJECT
public:
  TParamBadgesOptionsForm(QWidget* owner, TParamBadges& params);

  QList<QCheckBox*> Cases;
  QPushButton* ButtonTableBadges = nullptr;
  QPushButton* ButtonFermer = nullptr;
  std::function<void(QDialog&)> AvantDialogue;

private:
  TParamBadges& params_;
};

class TBadgeTableForm : public TFormModale {
  Q_OBJECT
public:
  explicit TBadgeTableForm(QWidget* parent = nullptr);
  ~TBadgeTableForm() override;

  void ChargerFichier(const QString& fichier);
  void EnregistrerClick();
  void ScriptFichierClick();
  void ScriptTableClick();
  TTableBadges& Regles() { return regles_; }

  // The open and save dialogs (tests give their file).
  std::function<QString()> ChoisirFichier;
  std::function<QString(const QString& defaut)> ChoisirFichierSql;

  TZyldbGrid* GrilleTable = nullptr;
  TZyldbGrid* GrilleFichier = nullptr;
  QCheckBox* CheckBoxTitre = nullptr;
  QCheckBox* CheckBoxProx = nullptr;
  QPushButton* ButtonCharger = nullptr;
  QPushButton* ButtonEnregistrer = nullptr;
  QPushButton* ButtonSqlFichier = nullptr;
  QPushButton* ButtonSqlTable = nullptr;
  QPlainTextEdit* MemoSql = nullptr;
  QLabel* LabelFormat = nullptr;

protected:
  void done(int result) override;

private:
  void ecrireScript(const QStringList& lignes);
  TTableBadges regles_;
};
