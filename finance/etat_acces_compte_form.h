#pragma once
// "Accès aux comptes": the report of the wallet corrections of a period,
// sorted by name, badge or date, on the report forms' base (archive frame,
// CSV export, remembered controls). The lines and their statement are the
// rules of finance/acces_comptes.h.
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/client_dataset.h"
#include "reports/framework/modele_etat_form.h"

class QPushButton;
class TZylDateBetweenPanel;
class TZylRadioGroup;

class TFEtatAccesCompte : public TFModelEtat {
  Q_OBJECT
public:
  explicit TFEtatAccesCompte(QWidget* parent = nullptr);
  ~TFEtatAccesCompte() override;

  TZylDateBetweenPanel* Periode;
  TZylRadioGroup* RadioGroupTri;
  QPushButton* Visualiser;
  // The rows the report ("General\AccesCompte") lists, and exports.
  ClientDataSet AffichageCDS;
  TZylClientDataSet SourceCDS;
  // The number of lines of the last run.
  int Lignes = 0;

  // Builds the rows, loads the template, sets its variables and runs the
  // report to its preview ("Rien à afficher" without rows).
  void VisualiserClick() override;
};

// The template, relative to the templates folder.
QString CheminModeleAccesCompte();
