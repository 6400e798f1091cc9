#pragma once
// "Fichier de paiement SEPA": the window that turns the receipts of one kind
// (scholarship payments, refunds, direct debits) into a SEPA file. The main
// window sets its TypeDisquette ("BoursesVirements", "FinancesVirements",
// "FinancesPrelevements" or 0..2) before showing it. The user picks the
// establishments, divisions, regimes, services and period, checks the bank
// parameters of the establishment and of the treasury account keeper, the
// requested date and the number of the file in the day, and presses OK; the
// run (TSEPAVirement, banking/sepa/sepa_virement.h) writes the files, and
// each file's cover sheet is previewed.
//
// TFrameSelectDivision is the division picker of the window: a caption, the
// state ("Tous    ", or "Sélection >" in bold red) and "Sélectionner", which
// opens TFormSelectionDivision ("Sélection") over the division list of the
// report forms.
#include "banking/fichier_paiement_form.h"
#include "banking/sepa/sepa_virement.h"
#include "foundation/ui/form_modale.h"
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TFrameListBox_Division;
class TFrameSelect;
class TZylDatasetCheckListBox;
class TZylDateBetweenPanel;
class TZylIBANEdit;
class TZyldateEdit;

class TFormSelectionDivision : public TFormModale {
  Q_OBJECT
public:
  explicit TFormSelectionDivision(QWidget* parent = nullptr);
  TFrameListBox_Division* FrameListBox_Division;
  QPushButton* Valider;
  QPushButton* Annuler;
};

class TFrameSelectDivision : public QWidget {
  Q_OBJECT
public:
  explicit TFrameSelectDivision(QWidget* parent = nullptr);
  ~TFrameSelectDivision() override;
  QLabel* LabelCaption;
  QLabel* LabelTous;
  QPushButton* BtnSelect;
  TFormSelectionDivision* Dialogue() const { return dialogue_.get(); }
  void BtnSelectClick();
  // After the dialog: the label and the selection flag.
  void MettreAJour();
  bool Selection() const { return selection_; }
  QString GetWhere(bool withAnd) const;
  QString GetSelectionLabel(const QString& suffix) const;

private:
  std::unique_ptr<TFormSelectionDivision> dialogue_;
  bool selection_ = false;
};

class TSEPAVirementForm : public TFFichierPaiement {
  Q_OBJECT
public:
  explicit TSEPAVirementForm(QWidget* parent = nullptr);
  ~TSEPAVirementForm() override;

  TFrameSelectDivision* FSelectDivision;
  TFrameSelect* FSelectServices;
  QLabel* SkinLabelDates;
  TZylDateBetweenPanel* DateBetweenPanel;
  QLabel* DateReglementLabel;
  TZyldateEdit* DateTimePickerReglement;
  QSpinBox* EditNumFichierJour;
  QLabel* LabelICS;
  QLineEdit* EditICS;
  QLabel* LabelIdentPartenaire;
  QLineEdit* EditIdentPartenaire;
  QCheckBox* CheckBox_BatchBooking;
  QGroupBox* GroupBoxDFT;
  TZylIBANEdit* EditIBAN_DFT;
  QLineEdit* EditNom_DFT;
  QLineEdit* EditBIC_DFT;
  QGroupBox* GroupBoxEtab;
  TZylIBANEdit* EditIBAN_Etab;
  QLineEdit* EditNomRemettant;
  QLineEdit* EditNumeroEtablissement;
  QLineEdit* EditBIC_Etab;

  void SetTypeDisquette(TTypeDisquette type) override;
  void ChargerEtablissement(int id) override;
  QString GetConditionsSQL() const override;
  QString GetSelections() const;
  TSaisieSEPA Saisie() const;
  void ValiderClick() override;
  // Leaving the ICS of a debit file: a creditor identifier whose check
  // digits are wrong is said at once (an empty one waits for OK).
  void EditICSExit();

  // The run's windows: the default ones unless a test sets them.
  ServicesSEPA Services;
  // The cover sheet (previewed by default).
  void AfficherCouverture(const TCouvertureSEPA& c);

protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// "Références Uniques de Mandat": the mandate references of a selection of
// individuals (TRUMAuto, banking/sepa/rum_auto.h), computed by the central
// module's TCDM2::GetRUM unless a test gives its own rule.
class TFrameSelectIndivListBoxEtabDivisionRegime;
class TRUMAutoForm : public TFormModale {
  Q_OBJECT
public:
  explicit TRUMAutoForm(QWidget* parent = nullptr);
  QLabel* Label1;
  TFrameSelectIndivListBoxEtabDivisionRegime* FrameSelectIndiv;
  QCheckBox* CheckBoxOnlyNull;
  QPushButton* Valider;
  QPushButton* Annuler;
  std::function<QString(int individu)> Reference;
  void ValiderClick();
};

// The windows in the window-class registry: TSEPAVirementForm and
// TRUMAutoForm.
void EnregistrerFenetresSEPA();
