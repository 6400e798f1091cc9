#pragma once
// "Attribution d'un produit": one product of the catalogue given to every
// individual of a selection or of a range of badges (the rules are
// TProduitCollectif's).
#include "finance/attribution_collective_form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QSpinBox;
class QWidget;

class TProduitCollectifForm : public TAttributionCollectiveForm {
  Q_OBJECT
public:
  explicit TProduitCollectifForm(QWidget* parent = nullptr);
  ~TProduitCollectifForm() override;

  TProduitCollectif& Attribution() const { return static_cast<TProduitCollectif&>(*attribution_); }

  void ComboProduitsChange();
  void CheckBoxbadgesClick();
  void ValiderClick() override;
  void ButtonResultClick() override;

  QGroupBox* GroupeSelection = nullptr;
  QCheckBox* CheckBoxbadges = nullptr;
  QWidget* PanelBadges = nullptr;
  QSpinBox *BadgeDebut = nullptr, *BadgeFin = nullptr;
  QComboBox* ComboProduits = nullptr;

private:
  QList<TElementCatalogue> produits_;
};

void EnregistrerProduitCollectifForm();
