#pragma once
// "Paiement des bourses": the quarter's scholarship payment of a selection
// of individuals (establishments, divisions, regimes). The boxes choose the
// kinds paid; "Traitement des bourses déductibles" takes the deducted lines
// too; "Simulation" only checks. The run itself is TPaiementBoursesRun's;
// the form needs a program started for it, and restarts it otherwise.
#include "aids/paiement_bourses_run.h"
#include "foundation/ui/form_modale.h"
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QProgressBar;
class QPushButton;
class TFrameSelect;
class TFrameSelectIndivEtab;
class TZylClientDataSet;

class TFPaiementBourses : public TFormModale {
  Q_OBJECT
public:
  explicit TFPaiementBourses(QWidget* parent = nullptr);
  ~TFPaiementBourses() override;

  void ValiderClick();
  // A row the database refused during a payment, in the standard
  // update-error dialog (debug mode only; the payment is rolled back).
  void IndividusSDSReconcileError(const UpdateError& error);
  // Tag 1 ticks every box of the group, 0 unticks them.
  void ButtonAllClick(int tag);
  void ButtonDivisionsTempoClick();
  // The frames' conditions joined with " AND ".
  QString ConditionSelection() const;
  // The kinds of the ticked boxes, in the group's order.
  TArrayTypeBourse TypesChoisis() const;
  TPaiementBourse& Paiement() { return *paiement_; }
  TPaiementBoursesRun& Run() { return *run_; }
  bool ModeQuotient() const { return quotient_; }
  bool ModeReduction() const { return reduction_; }

  // What the first showing does when the program was not started for the
  // payment (a test replaces it): by default the client ends.
  std::function<void()> Quitter;

  TFrameSelectIndivEtab* FSelectEtablissement = nullptr;
  TFrameSelect *FSelectDivision = nullptr, *FSelectRegime = nullptr;
  QPushButton* ButtonDivisionsTempo = nullptr;
  QGroupBox* GroupBox2Bourses = nullptr;
  QList<QCheckBox*> CasesBourses;  // CheckBox1 … CheckBox8, CheckBoxQuotient
  QCheckBox* CheckBoxQuotient = nullptr;
  QPushButton *ButtonAll = nullptr, *ButtonNone = nullptr;
  QCheckBox *CheckBoxBoursesDeductibles = nullptr, *CheckBoxSimul = nullptr;
  QProgressBar* Gauge1 = nullptr;
  QPushButton *Valider = nullptr, *Annuler = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void FormShow();
  void chargerDivisions();
  std::unique_ptr<TPaiementBourse> paiement_;
  std::unique_ptr<TPaiementBoursesRun> run_;
  std::unique_ptr<TZylClientDataSet> divisions_, regimes_;
  bool quotient_ = false, reduction_ = false;
  bool affiche_ = false;
};

void EnregistrerFPaiementBourses();
