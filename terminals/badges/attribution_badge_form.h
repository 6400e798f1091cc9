#pragma once
// The badge attributions of the tools window: "Attribution des badges"
// (numbers typed individual by individual) and "Attribuer des badges"
// (consecutive free numbers for the individuals without one). Rules:
// TAttributionBadges, TAttributionAutomatique.
#include "foundation/ui/form_modale.h"
#include <memory>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;
class TAttributionAutomatique;
class TAttributionBadges;
class TFrameSelectIndivListBoxEtabDivisionRegime;
class TZylClientDataSet;

class TAttributionBadgeForm : public TFormModale {
  Q_OBJECT
public:
  explicit TAttributionBadgeForm(QWidget* parent = nullptr);
  ~TAttributionBadgeForm() override;
  void Charger();
  // A badge typed in a row: checked, then written at once; a refusal puts
  // the row's number back.
  void BadgeSaisi(QTableWidgetItem* item);

  QTableWidget* Grid = nullptr;
  QCheckBox* CheckSansBadge = nullptr;
  QPushButton* ButtonFermer = nullptr;

private:
  std::unique_ptr<TAttributionBadges> regles_;
  std::unique_ptr<TZylClientDataSet> ds_;
  bool chargement_ = false;
};

class TAttribuerBadgeForm : public TFormModale {
  Q_OBJECT
public:
  explicit TAttribuerBadgeForm(QWidget* parent = nullptr);
  ~TAttribuerBadgeForm() override;
  void ExecuterClick();

  TFrameSelectIndivListBoxEtabDivisionRegime* FrameSelection = nullptr;
  QSpinBox* SpinPremier = nullptr;
  QPushButton* ButtonExecuter = nullptr;
  QPushButton* ButtonFermer = nullptr;
  QPlainTextEdit* MemoLog = nullptr;

private:
  std::unique_ptr<TAttributionAutomatique> regles_;
};
