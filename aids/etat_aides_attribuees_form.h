#pragma once
// "Aides attribuées" on the report forms' base: the aids granted (kind 1)
// or the aids on products (kind 2, TypeAide = 2, "Aides attribuées
// produits") within establishments, divisions, regimes, aids, quarters or
// products, tranches (family quotient) and the attribution period. Its
// rows, summaries and variables come from TEtatAidesAttribuees
// (aids/etat_aides_attribuees.h).
#include "aids/etat_aides_attribuees.h"
#include "reports/framework/modele_etat_form.h"

class QPushButton;
class QTabWidget;
class TFrameListBox_Division;
class TZylDatasetCheckListBox;
class TZylDateBetweenPanel;
class TZylRadioGroup;

class TFEtatGeneralAidesAttribuees : public TFModelEtat {
  Q_OBJECT
  // 1: quarter aids; 2: aids on products (the quarters page becomes "Produit").
  Q_PROPERTY(int TypeAide READ TypeAide WRITE SetTypeAide)
public:
  explicit TFEtatGeneralAidesAttribuees(QWidget* parent = nullptr);
  ~TFEtatGeneralAidesAttribuees() override;

  int TypeAide() const { return etat_.TypeAide(); }
  void SetTypeAide(int type);

  QTabWidget* PageControl1;
  TZylDatasetCheckListBox* ListBox1;
  TFrameListBox_Division* listbox2;
  TZylDatasetCheckListBox* ListBox3;
  TZylDatasetCheckListBox* ListBox4;
  TZylDatasetCheckListBox* ListBox5;
  TZylDatasetCheckListBox* ListBox6;
  TZylDateBetweenPanel* DatePanel;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;

  void FormShow() override;
  void VisualiserClick() override;
  // The lists' conditions (GetRequestWhere's parts).
  TSelectionAidesAttribuees Selection() const;
  QString GetRequestWhere(bool sommaire, bool restreint = false) const;
  TEtatAidesAttribuees& Etat() { return etat_; }

private:
  void remplirTris();
  TEtatAidesAttribuees etat_;
  QWidget* pageTrimestres_ = nullptr;
  QWidget* pageTranches_ = nullptr;
};

void EnregistrerFenetreAidesAttribuees();
