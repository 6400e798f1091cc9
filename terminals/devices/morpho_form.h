#pragma once
// "MorphoForm": a selection of individuals with a badge beside their users on
// the MorphoWave terminals, their synchronisation, and the cleaning of the
// terminals' users.
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/form_modale.h"

class QGroupBox;
class QPushButton;
class TFrameSelectIndivListBoxEtabDivisionRegime;
class TGrilleDevices;

class TMorphoForm : public TFormModale {
  Q_OBJECT
public:
  explicit TMorphoForm(QWidget* parent = nullptr);
  ~TMorphoForm() override;

  TFrameSelectIndivListBoxEtabDivisionRegime* FrameSelection;
  QGroupBox *GroupSelection, *GroupActions, *GroupIndividus;
  QPushButton *ButtonAfficher, *ButtonSynchroniser, *ButtonToutSupprimer, *ButtonSupprimerSansBadge;
  TGrilleDevices* Grille;
  TZylClientDataSet& Individus() { return individus_; }

  void Afficher();
  void Synchroniser();
  void ToutSupprimer();
  void SupprimerSansBadge();

private:
  TZylClientDataSet individus_;
};
