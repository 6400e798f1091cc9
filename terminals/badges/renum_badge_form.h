#pragma once
// "Renumérotation badges": new consecutive badge numbers for a selection of
// individuals (rules: TRenumerotationBadges).
#include "foundation/ui/form_modale.h"
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TRenumerotationBadges;
class TSelectionBadgesFrame;

class TFRenumBadge : public TFormModale {
  Q_OBJECT
public:
  explicit TFRenumBadge(QWidget* parent = nullptr);
  ~TFRenumBadge() override;
  void ExecuterClick();

  QLineEdit* EditDebut = nullptr;
  TSelectionBadgesFrame* Selection = nullptr;
  QCheckBox* CheckTrierDivision = nullptr;
  QPushButton* ButtonExecuter = nullptr;
  QPushButton* ButtonFermer = nullptr;

private:
  std::unique_ptr<TRenumerotationBadges> regles_;
};
