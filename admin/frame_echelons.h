#pragma once
// TFrameEchelonsInternats: the national-scholarship echelons on the
// "Bourses" page of the general parameters: the amounts of BOURSE_ECHELON
// (echelon 0 left out) and whether they are deducted
// (PARAM_BOURSES.ECHELONPAYE, 0 when "Déductible" is checked). The grid and
// the box show only while PARAM_BOURSES.ECHELON is 1.
#include <QtWidgets/QWidget>

class DataSet;
class TParamGenerauxDM;
class TZylDBCheckBox;
class TZyldbGrid;

class TFrameEchelonsInternats : public QWidget {
  Q_OBJECT
public:
  TFrameEchelonsInternats(TParamGenerauxDM& dm, QWidget* parent = nullptr);
  ~TFrameEchelonsInternats() override;

  TZylDBCheckBox* CheckEchelon;     // "Utiliser echelons", kept hidden
  TZylDBCheckBox* CheckDeductible;  // "Déductible"
  TZyldbGrid* GrilleEchelons;

  // The scale read, the "Internat" column kept only when echelon 1 has a
  // boarding amount (or no echelon 1), the boxes bound to PARAM_BOURSES.
  void Lier(DataSet* paramBourses);
  // The scale's changes applied; a failure shows its text.
  void Enregistrer();
  // The grid and "Déductible" follow ECHELON.
  void MajVisibilite();
  bool InternatVisible() const { return internat_; }

private:
  TParamGenerauxDM& dm_;
  bool internat_ = true;
};
