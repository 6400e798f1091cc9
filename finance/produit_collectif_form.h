#pragma once
// "Attribution d'un produit": one product of the catalogue given to every
// individual of a selection or of a range of badges (the rules are
// TProduitCollectif's).
#include "finance/attribution_collective.h"
#include "foundation/ui/form_modale.h"
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;
class TFrameSelectIndivListBoxEtabDivisionRegime;
class TZylCurrencyEdit;
class TZyldateEdit;

class TProduitCollectifForm : public TFormModale {
  Q_OBJECT
public:
  explicit TProduitCollectifForm(QWidget* parent = nullptr);
  ~TProduitCollectifForm() override;

  TProduitCollectif& Attribution() const { return *attribution_; }

  void ComboProduitsChange();
  void CheckBoxbadgesClick();
  void ValiderClick();
  void ButtonResultClick();

  QGroupBox* GroupeSelection = nullptr;
  TFrameSelectIndivListBoxEtabDivisionRegime* FrameSelect = nullptr;
  QCheckBox* CheckBoxbadges = nullptr;
  QWidget* PanelBadges = nullptr;
  QSpinBox *BadgeDebut = nullptr, *BadgeFin = nullptr;
  QComboBox* ComboProduits = nullptr;
  TZyldateEdit* DateEdit = nullptr;
  TZylCurrencyEdit* EditMontant = nullptr;
  QPushButton *ButtonExecuter = nullptr, *ButtonFermer = nullptr, *ButtonResult = nullptr;
  QLabel* LabelMessage = nullptr;

private:
  std::unique_ptr<TProduitCollectif> attribution_;
  QList<TElementCatalogue> produits_;
};

void EnregistrerProduitCollectifForm();
