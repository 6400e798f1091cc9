#pragma once
// "Attribution d'une aide ": one aid of the catalogue given to every
// individual of a selection (the rules are TAidesCollectives's). Kind 1
// (property TypeAide) grants it for a quarter, kind 2 on the products
// wallets, given to a product or left unassigned.
#include "aids/aides_collectives.h"
#include "finance/attribution_collective_form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QWidget;

class TAidesCollectivesForm : public TAttributionCollectiveForm {
  Q_OBJECT
  Q_PROPERTY(int TypeAide READ TypeAide WRITE SetTypeAide)
public:
  explicit TAidesCollectivesForm(QWidget* parent = nullptr, int typeAide = 1);
  ~TAidesCollectivesForm() override;

  TAidesCollectives& Attribution() const { return static_cast<TAidesCollectives&>(*attribution_); }
  int TypeAide() const { return Attribution().TypeAide(); }
  // The kind: a new run object, and the quarter or the products shown.
  void SetTypeAide(int typeAide);

  void ComboAideClick();
  void ValiderClick() override;
  void ButtonResultClick() override;
  void AideClick();

  QComboBox *ComboAide = nullptr, *ComboTrimestre = nullptr, *ComboProduits = nullptr;
  QLabel* LabelTrimestre = nullptr;
  QCheckBox* CheckBoxBoursiers = nullptr;
  QGroupBox* RadioGroupProduit = nullptr;
  QRadioButton *RadioNouveau = nullptr, *RadioExistant = nullptr;
  QWidget* PanelSeparateur = nullptr;

private:
  QList<TElementCatalogue> produits_;
};

void EnregistrerAidesCollectivesForm();
