#pragma once
// "Soldes": the general balances report form, one line per individual with
// the balance of a service (or of all) for a year and quarter, the next
// quarter or a date, filtered on debtors, creditors or thresholds. The
// main window sets its filter (ModeSoldes) before showing it; the lines
// are computed by TSoldesGeneraux on the form's own engine.
#include "platform/data/client_dataset.h"
#include "reports/finance/soldes_generaux.h"
#include "reports/framework/modele_etat_form.h"
#include "reports/framework/onglets_individus.h"
#include <memory>

class QCheckBox;
class QGroupBox;
class QSpinBox;
class TableDbf;
class QLabel;
class QComboBox;
class QPushButton;
class TZylComboBox;
class TZylCurrencyEdit;
class TZylRadioGroup;
class TZyldateEdit;

class TFEtatGeneralSoldes : public TFModelEtat {
  Q_OBJECT
  Q_PROPERTY(int ModeSoldes READ ModeSoldes WRITE SetFiltreSolde)
  Q_PROPERTY(QString Mode READ Mode WRITE SetMode)
public:
  explicit TFEtatGeneralSoldes(QWidget* parent = nullptr);
  ~TFEtatGeneralSoldes() override;

  // The individuals' pages; the options page comes first.
  TOngletsIndividus Onglets;
  TZylComboBox* ComboService;
  TZylComboBox* ComboAnnee;
  TZylComboBox* ComboTrimestre;
  TZylComboBox* ComboTypeRestauration;
  QLabel* LabelService;
  QLabel* LabelAnnee;
  QLabel* LabelTrimestre;
  QCheckBox* CheckBoxPrelever;
  QCheckBox* CheckBoxNoRespectRegime;
  QCheckBox* CheckBoxBoursiers;
  QCheckBox* CheckSoldeAnterieurCrediteur;
  QCheckBox* CheckSoldeAnterieurDebiteur;
  QCheckBox* CheckSoldeNul;
  QCheckBox* CheckBoxFinDroit;
  QCheckBox* CheckBoxResponsable;
  QCheckBox* CheckBoxAtDate;
  TZyldateEdit* DateSolde;
  QComboBox* ComboFilter;
  TZylCurrencyEdit* CurrencyEdit1;
  TZylCurrencyEdit* CurrencyEdit2;
  TZylRadioGroup* RadioGroupTypePaiement;
  TZylRadioGroup* RadioGroup;
  QGroupBox* GroupBox_fichierCreances;
  TZylRadioGroup* RadioGroup_creances_reconstatation;
  QSpinBox* edit_creances_constatationNum;
  TZyldateEdit* dateEdir_creances_dateLimitePaiement;
  QPushButton* Visualiser;

  // The report's lines (the "Display" and prepayment filters in force).
  ClientDataSet DataSDS;
  // The number of individuals counted by the last run.
  int Compte = 0;

  // 0 "Soldes" (zero balances shown), 1 debtors, 2 creditors.
  void SetFiltreSolde(int index);
  int ModeSoldes() const;
  // "fichierCreances": the claims mode.
  void SetMode(const QString& mode);
  QString Mode() const { return modeFichierCreances_ ? QStringLiteral("fichierCreances") : QString(); }
  void SetModeFichierCreances();
  bool ModeFichierCreances() const { return modeFichierCreances_; }

  void FormShow() override;
  void VisualiserClick() override;
  void ComboServiceChange();
  void ComboAnneeChange();
  void ComboTrimestreChange();
  void ComboFilterChange();
  void CheckBoxAtDateClick();
  void MajTypePaiement();

  // The selection as the controls hold it.
  TSelectionSoldes Selection();
  bool TrimestreSuivant() const;
  QString Formule() const { return formule_; }
  QString Titre();
  QString Selections();
  TSoldesGeneraux& Soldes();
  // The report's texts are checked by the tests; the preview is RunReportCount's.
  std::function<void(Report&)> MontrerEtat;

  // Claims mode: the folder of the blank templates (the program's
  // "FichiersCreances") and the working files FME.dbf and FMEDK.dbf, in the
  // per-user install folder.
  QString DossierGabarits;
  QString CheminFME() const;
  QString CheminFMEDK() const;

protected:
  void FormCreate() override;

private:
  std::unique_ptr<TSoldesGeneraux> soldes_;
  QString formule_ = QStringLiteral("TRUE");
  bool modeFichierCreances_ = false;
  bool aDate_ = false;
  // Claims mode: the choice and the deadline confirmed, the templates
  // copied over the working files (false: the click stops), then the files
  // written from the lines.
  bool preparerFichierCreances();
  void ecrireFichierCreances();
  std::unique_ptr<TableDbf> fme_;
  QString gabaritFME_, gabaritFMEDK_;
};
