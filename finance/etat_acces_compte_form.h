#pragma once
// "Accès aux comptes": the report of the wallet corrections of a period,
// sorted by name, badge or date.
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/client_dataset.h"
#include <QtWidgets/QDialog>
#include <memory>

class QPushButton;
class TFApercuPeint;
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
  // The report and the rows it lists.
  std::unique_ptr<TFApercuPeint> Etat;
  ClientDataSet AffichageCDS;
  TZylClientDataSet SourceCDS;

  // Builds the rows and the report's variables; with `montrer` the
  // preview is shown modally. Returns the number of lines.
  int VisualiserClick(bool montrer = true);
};

QString CheminModeleAccesCompte();
