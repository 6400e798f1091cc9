#pragma once
// TReductionBourseForm ("Réduction de bourses"): the reduction percentages
// of the reduction mode, the BOURSES_DEF rows with a REDUCTION, edited on
// the scholarship module's ReductionCDS. The form inserts, edits and
// deletes the rows itself (the navigator only moves); each validation and
// deletion is written at once and the module's definitions read again.
#include "app/data/modele_form.h"
#include <memory>

class QLabel;
class TBourseDM;
class TDBEdit;
class TZylDBCheckBox;

class TReductionBourseForm : public TFrmModele {
  Q_OBJECT
public:
  // Without module, the program's (else one of its own).
  explicit TReductionBourseForm(const Creation& creation, TBourseDM* module = nullptr);
  ~TReductionBourseForm() override;

  TNavFrame* NavFrame1;
  QWidget* PanelIdent;
  QLabel* LabelDesignation;
  TDBEdit* DesignationDB;
  QLabel* LabelPourcent;
  TDBEdit* DBEditPourcent;
  TZylDBCheckBox* DBCheckBox1;  // "Réaffectation automatique à la clôture trimestrielle"
  TZylDBCheckBox* DBCheckBox2;  // "Déductible": ticked PAYE 0

  TBourseDM& Module() const { return *module_; }

  void FormCreate() override;
  void FormShow() override;
  void NavFrame1AjouterClick();
  void NavFrame1ModifierClick();
  void NavFrame1ValiderClick() override;
  void NavFrame1AnnulerClick() override;
  void NavFrame1SupprimerClick();
  void NavFrame1FermerClick();
  // When another row has the percentage typed, asks whether to go on; on
  // no the focus goes back to the percentage. True to go on.
  bool DBEditPourcentExit();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void activerSaisie(bool actif);
  // What the edits hold, written to the row.
  void ecrireSaisie();

  TBourseDM* module_;
  std::unique_ptr<TBourseDM> propre_;
};

// Registers the class "TReductionBourseForm" for the openers (OpenMdiForm).
void EnregistrerReductionBourseForm();
