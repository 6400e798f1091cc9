#pragma once
// The scholarship lists of one kind or of earlier quarters' deductions
// ("Liste de bourses", registered as TFEtatBoursesListe), the prorations
// (TFEtatBoursesProratisation), the quotient or reduction deductions
// (TFEtatBoursesQuotient), the scholarship reminders ("Rappels de bourses",
// TFEtatBoursesRappel), the family-quotient list ("Quotient familial",
// TFEtatGeneral_Quotient), the aids by family quotient
// (TFEtatGeneralAidesAttribueesQF) and the collège aids by family quotient
// ("Aides Quotient familial ", TFEtatQuotientAidesCollege), on the report
// forms' base. Their rules are reports/finance/bourses_quotient_etats.h.
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/client_dataset.h"
#include "reports/finance/bourses_quotient_etats.h"
#include "reports/framework/modele_etat_form.h"
#include "reports/framework/onglets_individus.h"
#include <memory>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTabWidget;
class TCalculSoldes;
class TFrameListBox_Division;
class TZylDateBetweenPanel;
class TZyldateEdit;
class TZylDatasetCheckListBox;
class TZylRadioGroup;

// The menu's "TFEtatBoursesListe": the holders of one scholarship kind
// (`Liste` 3 to 7) or the scholarships deducted from wallets of earlier
// quarters (`Mode` "deductionsTrimestresPrecedents"). The class keeps a
// name of its own: "Remises de principe" and "Autres bourses attribuées"
// derive from another list class of that name (aids/etats_bourses_forms.h).
class TFEtatBoursesListeType : public TFModelEtat {
  Q_OBJECT
  Q_PROPERTY(int Liste READ TypeBourse WRITE SetTypeBourse)
  Q_PROPERTY(QString Mode READ Mode WRITE SetMode)
public:
  explicit TFEtatBoursesListeType(QWidget* parent = nullptr);
  ~TFEtatBoursesListeType() override;
  int TypeBourse() const { return TypeBourse_; }
  void SetTypeBourse(int type) { TypeBourse_ = type; }
  QString Mode() const;
  void SetMode(const QString& mode);
  bool DeductionTrimestres = false;
  bool AvecRappels = false;
  QTabWidget* PageControl;
  TZylDatasetCheckListBox* ListBox1;
  TFrameListBox_Division* listbox2;
  TZylDatasetCheckListBox* ListBox3;
  TZylDatasetCheckListBox* ListBoxEntree;
  TZylDatasetCheckListBox* ListBoxAnnees;
  TZylDatasetCheckListBox* ListBoxTrimestres;
  QWidget* PageEntree;
  QWidget* PageTrimestres;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet dataSDS;

  void FormShow() override;
  void VisualiserClick() override;
  BoursesListe::TSelection Selection() const;

private:
  int TypeBourse_ = 0;
};

class TFEtatBoursesProratisation : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatBoursesProratisation(QWidget* parent = nullptr);
  ~TFEtatBoursesProratisation() override;
  QTabWidget* PageControl;
  TZylDatasetCheckListBox* ListBox1;
  TFrameListBox_Division* listbox2;
  TZylDatasetCheckListBox* ListBox3;
  TZylRadioGroup* RadioType;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet dataSDS;

  void FormShow() override;
  void VisualiserClick() override;
  void dataSDSAfterScroll();
};

class TFEtatBoursesQuotient : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatBoursesQuotient(QWidget* parent = nullptr);
  ~TFEtatBoursesQuotient() override;
  bool AvecReduction = false;
  QTabWidget* PageControl;
  TZylDatasetCheckListBox* ListBox1;
  TFrameListBox_Division* listbox2;
  TZylDatasetCheckListBox* ListBox3;
  TZylDatasetCheckListBox* ListBoxReduction;
  QWidget* PageReduction;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet dataSDS;
  ClientDataSet ReductionCDS;

  void FormShow() override;
  void VisualiserClick() override;
  // The tab conditions (the reduction list's in reduction mode).
  QStringList GetRequestWhere() const;

private:
  std::unique_ptr<TCalculSoldes> calcul_;
};

class TFEtatGeneral_Quotient : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatGeneral_Quotient(QWidget* parent = nullptr);
  ~TFEtatGeneral_Quotient() override;
  TOngletsIndividus Onglets;
  TZylDatasetCheckListBox* Listbox5;
  TZylDatasetCheckListBox* Listbox6;
  QGroupBox* GroupBoxModification;
  QCheckBox* CheckBoxModification;
  TZyldateEdit* Edit_OGIL_INDIVIDU_MAJ_dateMAJ;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet dataSDS;
  int Annee = 0;

  void FormShow() override;
  void VisualiserClick() override;
  void CheckBoxModificationClick();
  QStringList GetRequestWhere() const;
};

class TFEtatGeneralAidesAttribueesQF : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatGeneralAidesAttribueesQF(QWidget* parent = nullptr);
  ~TFEtatGeneralAidesAttribueesQF() override;
  QTabWidget* PageControl;
  TZylDatasetCheckListBox* ListBox1;
  TFrameListBox_Division* listbox2;
  TZylDatasetCheckListBox* ListBox3;
  TZylDatasetCheckListBox* ListBox4;
  TZylDatasetCheckListBox* ListBox5;
  TZylDatasetCheckListBox* ListBox6;
  TZylDateBetweenPanel* DatePanel;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  TZylClientDataSet dataSDS;
  ClientDataSet DataCDSTotauxTranches;

  void FormShow() override;
  void VisualiserClick() override;
  QString GetRequestWhere() const;
};

class TFEtatBoursesRappel : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatBoursesRappel(QWidget* parent = nullptr);
  ~TFEtatBoursesRappel() override;
  TOngletsIndividus Onglets;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  ClientDataSet Lignes, Totaux;
  Money TotalT1, TotalT2;

  void FormShow() override;
  void VisualiserClick() override;
};

class TFEtatQuotientAidesCollege : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatQuotientAidesCollege(QWidget* parent = nullptr);
  ~TFEtatQuotientAidesCollege() override;
  TOngletsIndividus Onglets;
  TZylDatasetCheckListBox* ListBoxTranches;
  TZylRadioGroup* RadioGroup;
  QPushButton* Visualiser;
  ClientDataSet Lignes;
  Money TarifBase;
  bool DejaVisualise = false;

  void FormShow() override;
  void VisualiserClick() override;
};

void EnregistrerFenetresBoursesQuotient();
