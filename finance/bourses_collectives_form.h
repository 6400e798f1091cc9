#pragma once
// "Attribution d'une bourse": one line of an other-scholarship definition
// given to every individual of a selection, or to its scholarship holders
// only, paid out or deducted (the rules are TBoursesCollectives's).
#include "finance/attribution_collective.h"
#include "foundation/ui/form_modale.h"
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TFrameSelectIndivListBoxEtabDivisionRegime;
class TZylCurrencyEdit;
class TZyldateEdit;

class TBoursesCollectivesForm : public TFormModale {
  Q_OBJECT
public:
  explicit TBoursesCollectivesForm(QWidget* parent = nullptr);
  ~TBoursesCollectivesForm() override;

  TBoursesCollectives& Attribution() const { return *attribution_; }

  void comboBourseChange();
  void ValiderClick();
  void ButtonResultClick();

  TFrameSelectIndivListBoxEtabDivisionRegime* FrameSelect = nullptr;
  QComboBox* comboBourse = nullptr;
  TZyldateEdit* DateEdit = nullptr;
  TZylCurrencyEdit* EditMontant = nullptr;
  QCheckBox* CheckBoxBoursiers = nullptr;
  QRadioButton *RadioVerser = nullptr, *RadioDeduire = nullptr;
  QPushButton *ButtonExecuter = nullptr, *ButtonFermer = nullptr, *ButtonResult = nullptr;
  QLabel* LabelMessage = nullptr;

private:
  std::unique_ptr<TBoursesCollectives> attribution_;
  QList<TElementCatalogue> bourses_;
};

void EnregistrerBoursesCollectivesForm();
