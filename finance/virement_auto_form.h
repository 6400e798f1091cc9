#pragma once
// "Virement automatique": the choices of the automatic transfers (origin and
// destination wallets, reason, simulation) over a selection of individuals;
// the run is TVirementAuto's.
#include "finance/virement_auto.h"
#include "foundation/ui/form_modale.h"
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TFrameSelectIndivListBoxEtabDivisionRegime;

class TFVirementAuto : public TFormModale {
  Q_OBJECT
public:
  // `virement`: nullptr for the dialog's own run, with its own balances engine.
  explicit TFVirementAuto(QWidget* parent = nullptr, std::unique_ptr<TVirementAuto> virement = nullptr);
  ~TFVirementAuto() override;

  TVirementAuto& Virement() const { return *virement_; }
  bool IsSimulation() const;
  // The controls' choices.
  TChoixVirement Choix() const;

  void ValiderClick();
  void ButtonDisplayResultClick();

  TFrameSelectIndivListBoxEtabDivisionRegime* FrameSelectIndiv = nullptr;
  QComboBox *comboFTFrom = nullptr, *comboFTTo = nullptr;
  QComboBox *comboAnFrom = nullptr, *comboAnTo = nullptr;
  QComboBox *comboTrimFrom = nullptr, *comboTrimTo = nullptr;
  QLineEdit* EditMotif = nullptr;
  QCheckBox* CheckBoxSimulation = nullptr;
  QWidget* PanelDisplayResult = nullptr;
  QPushButton* ButtonDisplayResult = nullptr;
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonAnnuler = nullptr;

private:
  std::unique_ptr<TVirementAuto> virement_;
};

void EnregistrerFVirementAuto();
