#pragma once
// "Accès aux comptes": the report of the wallet corrections of a period,
// sorted by name, badge or date.
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/client_dataset.h"
#include <QtWidgets/QDialog>
#include <memory>

class QPushButton;
class Report;
class TZylDateBetweenPanel;
class TZylRadioGroup;

class TFEtatAccesCompte : public QDialog {
  Q_OBJECT
public:
  explicit TFEtatAccesCompte(QWidget* parent = nullptr);
  ~TFEtatAccesCompte() override;

  TZylDateBetweenPanel* Periode;
  TZylRadioGroup* RadioGroupTri;
  QPushButton* Visualiser;
  // The report ("General\AccesCompte") and the rows it lists.
  std::unique_ptr<Report> Etat;
  ClientDataSet AffichageCDS;
  TZylClientDataSet SourceCDS;

  // Builds the rows, loads the template, sets its variables and runs the
  // report to its preview ("Rien à afficher" without rows). Returns the
  // number of lines.
  int VisualiserClick();
};

// The template, relative to the templates folder.
QString CheminModeleAccesCompte();
