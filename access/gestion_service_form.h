#pragma once
// TFGestionService ("Services"): the modal window in which the services the
// establishment uses are switched on and off (SERVICE.ACTIF). "Valider"
// writes the ticks, "Annuler" drops them; whichever way the window closes,
// the wallet module reads its services in use again, so that the windows
// opened afterwards follow the new flags (those already open keep theirs).
// The ticks and "Valider" are for the profiles with the parameters' right
// (function 4): disabled, and "Valider" refused, without it.
#include "foundation/data/zyl_simple_dataset.h"
#include <QtCore/QList>
#include <QtWidgets/QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

class TFGestionService : public QDialog {
  Q_OBJECT
public:
  explicit TFGestionService(QWidget* parent = nullptr);
  ~TFGestionService() override;

  // "select * from SERVICE" on the program's connection, in the database's order.
  TZylSimpleDataSet sds;

  QLabel* Label1;
  // Ten rows visible, one per service: its designation and "Actif".
  QScrollArea* DBCtrlGrid1;
  QList<QLabel*> Designations;
  QList<QCheckBox*> CasesActif;
  QCheckBox* CheckBoxOneService;
  QLabel* labelOneService;
  QPushButton* Valider;
  QPushButton* Annuler;

  void FormShow();
  void ValiderClick();
  void AnnulerClick();
  void FormClose();

protected:
  void showEvent(QShowEvent* event) override;
  void done(int resultat) override;

private:
  void remplirGrille();
  void caseCochee(int ligne, bool coche);
  QWidget* grille_ = nullptr;
  bool fermee_ = false;
};
