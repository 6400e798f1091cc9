#pragma once
// Three wallet reports beside the general balances, on the report forms'
// base with the individuals' pages:
// - "Position des comptes forfait" (TFEtatGeneralPositionCompte): the
//   flat-rate wallets of a quarter, at its end or up to a date;
// - "Créances" (TFEtatSoldeDebiteurRecap): the restaurant balances of a
//   calendar year's quarters, of the year before and the older claims;
// - "Respect régime désactivé" (TFEtatGeneralRespectRegimeDesactive).
// Their rules are reports/finance/position_comptes.h and soldes_recap.h.
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/client_dataset.h"
#include "reports/finance/position_comptes.h"
#include "reports/finance/soldes_recap.h"
#include "reports/framework/modele_etat_form.h"
#include "reports/framework/onglets_individus.h"
#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;
class TZylCheckListBox;
class TZylComboBox;
class TZylRadioGroup;
class TZyldateEdit;

class TFEtatGeneralPositionCompte : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatGeneralPositionCompte(QWidget* parent = nullptr);
  ~TFEtatGeneralPositionCompte() override;
  TOngletsIndividus Onglets;
  TZylComboBox* ComboAnnee;
  TZylComboBox* ComboTrimestre;
  QCheckBox* CheckBoxDateTo;
  TZyldateEdit* EditDateTo;
  QCheckBox* CheckBoxPrelever;
  QCheckBox* CheckSoldeAnterieurCrediteur;
  QCheckBox* CheckSoldeAnterieurDebiteur;
  QCheckBox* CheckSoldeNul;
  TZylRadioGroup* RadioGroupDebiteur;
  TZylRadioGroup* RadioGroupTypePaiement;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  ClientDataSet DataSDS;
  int Compte = 0;
  std::function<void(Report&)> MontrerEtat;

  void FormShow() override;
  void VisualiserClick() override;
  void ComboAnneeChange();
  void ComboTrimestreChange();
  void MajTypePaiement();
  TSelectionPosition Selection();
  TPositionComptes& Position();

protected:
  void FormCreate() override;

private:
  std::unique_ptr<TPositionComptes> position_;
};

class TFEtatSoldeDebiteurRecap : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatSoldeDebiteurRecap(QWidget* parent = nullptr);
  ~TFEtatSoldeDebiteurRecap() override;
  TOngletsIndividus Onglets;
  TZylComboBox* ComboAnnee;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  ClientDataSet DataSDS;
  std::function<void(Report&)> MontrerEtat;

  void FormShow() override;
  void VisualiserClick() override;

private:
  std::unique_ptr<TCreancesRecap> recap_;
};

class TFEtatGeneralRespectRegimeDesactive : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatGeneralRespectRegimeDesactive(QWidget* parent = nullptr);
  ~TFEtatGeneralRespectRegimeDesactive() override;
  TOngletsIndividus Onglets;
  TZylCheckListBox* ListBox5;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet DataSDS;
  std::function<void(Report&)> MontrerEtat;

  void FormShow() override;
  void VisualiserClick() override;
  QString GetRequestWhere() const;
};
