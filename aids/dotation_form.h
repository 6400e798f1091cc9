#pragma once
// "Dotation": one amount credited to one wallet of every selected
// individual (the run is TDotation's): establishments, divisions and
// regimes, statuses, the scholarship filter, the service, the amount and
// the reference; a gauge while it runs, "   Annuler" stops it.
#include "aids/dotation.h"
#include "foundation/ui/form_modale.h"
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TFrameSelect;
class TFrameSelectIndivEtab;
class TZylClientDataSet;
class TZylCurrencyEdit;

class TFDotation : public TFormModale {
  Q_OBJECT
public:
  explicit TFDotation(QWidget* parent = nullptr);
  ~TFDotation() override;

  void ValiderClick();
  void AnnulerClick();
  void ButtonDivisionsTempoClick();
  TDotation& Dotation() { return dotation_; }
  // The frames' condition (establishments, divisions, regimes).
  QString ConditionSelection() const;

  TFrameSelectIndivEtab* FSelectEtablissement = nullptr;
  TFrameSelect *FSelectDivision = nullptr, *FSelectRegime = nullptr;
  QPushButton* ButtonDivisionsTempo = nullptr;
  QCheckBox *CheckBoxEleve = nullptr, *CheckBoxCommensal = nullptr;
  QGroupBox *RadioGroupBoursier = nullptr, *RadioGroupService = nullptr;
  QButtonGroup *GroupeBoursier = nullptr, *GroupeService = nullptr;
  TZylCurrencyEdit* EditMontant = nullptr;
  QLineEdit* EditReference = nullptr;
  QProgressBar* Gauge = nullptr;
  QLabel* LabelMessage = nullptr;
  QPushButton *ButtonOK = nullptr, *ButtonAnnuler = nullptr, *ButtonFermer = nullptr;

private:
  void chargerDivisions();
  TDotation dotation_;
  std::unique_ptr<TZylClientDataSet> divisions_, regimes_;
};

void EnregistrerFDotation();
