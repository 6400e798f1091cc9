#pragma once
// "Attribution d'une bourse": one line of an other-scholarship definition
// given to every individual of a selection, or to its scholarship holders
// only, paid out or deducted (the rules are TBoursesCollectives's).
#include "finance/attribution_collective_form.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

class TBoursesCollectivesForm : public TAttributionCollectiveForm {
  Q_OBJECT
public:
  explicit TBoursesCollectivesForm(QWidget* parent = nullptr);
  ~TBoursesCollectivesForm() override;

  TBoursesCollectives& Attribution() const { return static_cast<TBoursesCollectives&>(*attribution_); }

  void comboBourseChange();
  void ValiderClick() override;
  void ButtonResultClick() override;

  QComboBox* comboBourse = nullptr;
  QCheckBox* CheckBoxBoursiers = nullptr;
  QRadioButton *RadioVerser = nullptr, *RadioDeduire = nullptr;

private:
  QList<TElementCatalogue> bourses_;
};

void EnregistrerBoursesCollectivesForm();
