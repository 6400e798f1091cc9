#pragma once
// The family-quotient report forms on the report forms' base: "Quotient
// familial" (each individual's tranche and, in detail mode, his OGIL
// record) and "Procédure Quotient familial" (the amounts due of one month
// of the monthly procedure, in the result window). Their rows and
// variables come from EtatsQuotient (aids/quotient/etats_quotient.h).
#include "aids/quotient/etats_quotient.h"
#include "platform/data/client_dataset.h"
#include "reports/framework/modele_etat_form.h"
#include "reports/framework/onglets_individus.h"
#include <functional>

class QCheckBox;
class QPushButton;
class TZylComboBox;
class TZylDatasetCheckListBox;
class TZylRadioGroup;

class TFEtatQuotientFamilial : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatQuotientFamilial(QWidget* parent = nullptr);
  ~TFEtatQuotientFamilial() override;

  // "Etablissements", "Divisions" and "Régimes" (no "Statuts").
  TOngletsIndividus Onglets;
  TZylDatasetCheckListBox* ListBox4;  // "Quotient familial"
  TZylDatasetCheckListBox* listbox5;
  QWidget* PageJustificatif;
  QCheckBox* CheckBoxDetail;
  QCheckBox* CheckBoxIndivWithQuotient;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  ClientDataSet dataSDS;

  void FormShow() override;
  void VisualiserClick() override;
  void CheckBoxDetailClick();
  TChoixQuotientFamilial Choix();
  QString GetRequestWhere();
  // The report is checked by the tests; RunReport's preview otherwise.
  std::function<void(Report&)> MontrerEtat;
};

class TFEtatQFMontantDu : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatQFMontantDu(QWidget* parent = nullptr);
  ~TFEtatQFMontantDu() override;

  TOngletsIndividus Onglets;
  TZylComboBox* comboMois;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  ClientDataSet dataSDS;

  void FormShow() override;
  void VisualiserClick() override;
  TChoixQFMontantDu Choix();
  // The result window (rows, caption, message); AfficherResultatDataset by default.
  std::function<void(DataSet&, const QString&, const QString&)> AfficherResultat;
};

void EnregistrerFenetresEtatsQuotient();
