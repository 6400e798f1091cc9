#pragma once
// "Soldes essai" (menu "Soldes essai" and "Etat solde essai 2"): the general
// balances of a service computed from the batch wallets, to compare with
// "Soldes". The same lists and filter as "Soldes" without its options, a
// single previous-balance box, the log of each individual's balance
// (workstation setting etats/debugSolde) and, on the page "Individus", one
// individual's balances by the main window's engine ("GetSolde ancienne
// méthode"). Its lines are TSoldesEssai's (reports/finance/soldes_essai.h).
#include "platform/data/client_dataset.h"
#include "reports/finance/soldes_essai.h"
#include "reports/framework/modele_etat_form.h"
#include "reports/framework/onglets_individus.h"
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class TFrameSelectOneIndividuLittle;
class TZylComboBox;
class TZylCurrencyEdit;
class TZylRadioGroup;

class TFEtatGeneralSoldesEssai2 : public TFModelEtat {
  Q_OBJECT
  Q_PROPERTY(int ModeSoldes READ ModeSoldes WRITE SetFiltreSolde)
public:
  explicit TFEtatGeneralSoldesEssai2(QWidget* parent = nullptr);
  ~TFEtatGeneralSoldesEssai2() override;

  TOngletsIndividus Onglets;
  TZylComboBox* ComboService;
  TZylComboBox* ComboAnnee;
  TZylComboBox* ComboTrimestre;
  TZylComboBox* ComboTypeRestauration;
  QComboBox* ComboFilter;
  TZylCurrencyEdit* CurrencyEdit1;
  TZylCurrencyEdit* CurrencyEdit2;
  QCheckBox* CheckBoxPrelever;
  QCheckBox* CheckSoldeAnterieur;
  QCheckBox* CheckSoldeNul;
  QCheckBox* CheckBoxLog;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  // Page "Individus".
  TFrameSelectOneIndividuLittle* SelectOneIndividu;
  QPushButton* ButtonGetSolde;
  QPlainTextEdit* Memo;

  ClientDataSet DataSDS;
  // The last run's log (with "Enregistrer le résultat").
  QStringList Journal;
  // The report's texts are checked by the tests; the preview is RunReport's.
  std::function<void(Report&)> MontrerEtat;
  // The individual "GetSolde ancienne méthode" computes (the picker's).
  std::function<int()> IndividuChoisi;

  // As "Soldes": 0 every balance (zero ones shown), 1 debtors, 2 creditors…
  void SetFiltreSolde(int index);
  int ModeSoldes() const;

  void FormShow() override;
  void FormDestroy() override;
  void VisualiserClick() override;
  void ComboServiceChange();
  void ComboAnneeChange();
  void ComboFilterChange();
  void ButtonGetSoldeClick();

  TSelectionSoldesEssai Selection() const;
  QString Selections() const;
  TSoldesEssai& Essai();

protected:
  void FormCreate() override;

private:
  std::unique_ptr<TSoldesEssai> essai_;
  QString formule_ = QStringLiteral("TRUE");
};

void EnregistrerFenetresSoldesEssai();
