#pragma once
// "Liste générale des bourses" ("Générale bourses", "Total bourses") on the
// report forms' base: establishments, divisions, regimes, echelons and
// rates, the sort; its rows, echelon totals and variables come from
// TEtatBoursesGenerale (aids/etats_bourses.h), and the CSV export writes
// its rows.
#include "aids/etats_bourses.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/client_dataset.h"
#include "reports/framework/modele_etat_form.h"
#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;
class TCalculSoldes;
class QTabWidget;
class TFrameListBox_Division;
class TZylDatasetCheckListBox;
class TZylDateBetweenPanel;
class TZylRadioGroup;

class TFEtatBoursesGenerale : public TFModelEtat {
  Q_OBJECT
  // "Total bourses": the totals template.
  Q_PROPERTY(bool Totaux READ Totaux WRITE SetTotaux)
public:
  explicit TFEtatBoursesGenerale(QWidget* parent = nullptr);
  ~TFEtatBoursesGenerale() override;

  bool Totaux() const { return totaux_; }
  void SetTotaux(bool totaux) { totaux_ = totaux; }

  QTabWidget* PageControl1;
  TZylDatasetCheckListBox* ListBox1;
  TFrameListBox_Division* listbox2;
  TZylDatasetCheckListBox* ListBox3;
  TZylDatasetCheckListBox* ListboxEchelon;
  TZylDatasetCheckListBox* Listboxtaux;
  TZylRadioGroup* RadioGroup;
  QPushButton* ButtonVisualiser;
  ClientDataSet ResultatCDS, CDSEchelonsSomme;

  void FormShow() override;
  void VisualiserClick() override;
  QString GetRequestWhere();
  QString ConditionEchelonTaux();
  TEtatBoursesGenerale& Etat() { return etat_; }
  // The report is checked by the tests; RunReport's preview otherwise.
  std::function<void(Report&)> MontrerEtat;

private:
  TEtatBoursesGenerale etat_;
  bool totaux_ = false;
};

// "Bourses à traiter": the individuals still to pay or deduct, with their
// payee; per row what is to pay and what is deducted (a private balances
// engine computes the row's individual as the report reaches it).
class TFEtatBoursesAtraiter : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatBoursesAtraiter(QWidget* parent = nullptr);
  ~TFEtatBoursesAtraiter() override;

  QTabWidget* PageControl1;
  TZylDatasetCheckListBox* ListBox1;
  TFrameListBox_Division* listbox2;
  TZylDatasetCheckListBox* ListBox3;
  QCheckBox* CheckBoxApayer;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet dataSDS;

  void FormShow() override;
  void VisualiserClick() override;
  QString GetRequestWhere();
  void dataSDSAfterScroll();
  std::function<void(Report&)> MontrerEtat;

private:
  std::unique_ptr<TCalculSoldes> calcul_;
};

// "Remises de principe" (per row the remise of the row's individual) and
// "Autres bourses attribuées": the lists, the sort, a SELECT.
class TFEtatBoursesListe : public TFModelEtat {
  Q_OBJECT
public:
  // `autres`: "Autres bourses attribuées", else "Remises de principe".
  TFEtatBoursesListe(bool autres, QWidget* parent = nullptr);
  ~TFEtatBoursesListe() override;

  QTabWidget* PageControl1;
  TZylDatasetCheckListBox* ListBox1;
  TFrameListBox_Division* listbox2;
  TZylDatasetCheckListBox* ListBox3;
  TZylDatasetCheckListBox* ListBox4 = nullptr;  // the other scholarships
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet dataSDS;

  void FormShow() override;
  void VisualiserClick() override;
  QString GetRequestWhere();
  void dataSDSAfterScroll();
  std::function<void(Report&)> MontrerEtat;

private:
  bool autres_;
  std::unique_ptr<TCalculSoldes> calcul_;
};

class TFEtatBoursesRemisePrincipe : public TFEtatBoursesListe {
  Q_OBJECT
public:
  explicit TFEtatBoursesRemisePrincipe(QWidget* parent = nullptr) : TFEtatBoursesListe(false, parent) {}
};

class TFEtatBoursesAutres : public TFEtatBoursesListe {
  Q_OBJECT
public:
  explicit TFEtatBoursesAutres(QWidget* parent = nullptr) : TFEtatBoursesListe(true, parent) {}
};

// "Paiement des bourses" and "Bordereau de paiement en espèces": the
// payments of a period, within establishments and regimes.
class TFEtatBoursesPaiement : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatBoursesPaiement(QWidget* parent = nullptr) : TFEtatBoursesPaiement(false, parent) {}
  TFEtatBoursesPaiement(bool especes, QWidget* parent);
  ~TFEtatBoursesPaiement() override;

  QTabWidget* PageControl1;
  TZylDatasetCheckListBox* ListBox1;
  TZylDatasetCheckListBox* ListBox3;
  TZylDateBetweenPanel* DateBetweenPanel;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet dataSDS;

  void FormShow() override;
  void VisualiserClick() override;
  QString GetRequestWhere();
  std::function<void(Report&)> MontrerEtat;

private:
  bool especes_;
};

class TFEtatBoursesBordereauEspeces : public TFEtatBoursesPaiement {
  Q_OBJECT
public:
  explicit TFEtatBoursesBordereauEspeces(QWidget* parent = nullptr) : TFEtatBoursesPaiement(true, parent) {}
};

void EnregistrerFenetresEtatsBourses();
