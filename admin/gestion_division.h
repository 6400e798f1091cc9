#pragma once
// TFGestionDivision ("Divisions"): the divisions with, on four pages, their
// weekly access plan, suspensions, scholarship attributes and fee
// products. "Valider" writes the division, its suspensions and its fees in
// one transaction; "Supprimer" deletes the division with its individuals
// (after a typed OUI and an optional backup of them), in one transaction.
#include "admin/editeur_reference.h"
#include "admin/editeurs_regles.h"
#include <memory>

class QTabWidget;
class TDBLookupCombo;
class TDBRadioGroup;
class TFPlanningAcces;
class TFSuspension;
class TFraisFrame;
class TPlanningAccesOrFerie;

class TFGestionDivision : public TFEditeurReference {
  Q_OBJECT
public:
  explicit TFGestionDivision(const Creation& creation);
  ~TFGestionDivision() override;

  TDBLookupCombo* ComboEtablissement;
  QLabel* LabelStatut;
  TDBLookupCombo* ComboStatut;
  TDBEdit* EditGep;
  QTabWidget* PageControl1;
  QWidget* TabAcces;
  QWidget* TabSuspensions;
  QWidget* TabBourses;
  QWidget* TabProduits;
  TFPlanningAcces* PlanningAcces;
  TFSuspension* FSuspension;
  TDBRadioGroup* RadioPrimeEntree;
  TDBRadioGroup* RadioCycle;
  TDBEdit* EditPrimeEquip;
  TDBEdit* EditPrimeQualif;
  QLabel* LabelLimiteConso;
  TDBEdit* EditLimiteConso;
  TFraisFrame* FraisFrame;

  TContexteDivision Contexte;
  TVisibiliteDivision Visibilite;
  bool Edition = false;

  void FormCreate() override;
  void FormShow() override;
  void NavFrame1AjouterClick() override;
  void NavFrame1ModifierClick() override;
  void NavFrame1ValiderClick() override;
  void NavFrame1AnnulerClick() override;
  void NavFrame1SupprimerClick() override;
  void SetEditionDivision(bool edition);
  // The OGIL status shown or not for the division's establishment.
  void MajStatutOgil();
  void PageChange();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void AfficherCourant() override;

private:
  void chargerDependants();
  void verifier();
  bool etablissementCollege() const;
  std::unique_ptr<TPlanningAccesOrFerie> plan_;
  TZylClientDataSet etablissements_, statuts_;
};

void EnregistrerFGestionDivision();
