#pragma once
// TFGestionStatut ("Statut"): the editor of the individuals' statuses
// (table STATUT). Its fields stay enabled; the navigator's own buttons add,
// change and delete, each change written at once; the dataset is closed
// when the window closes.
#include "app/data/modele_form.h"
#include <functional>

class DataSet;
class QLabel;
class TDBEdit;

class TFGestionStatut : public TFrmModele {
  Q_OBJECT
public:
  // `statuts`: "select * from STATUT order by designation", giving new rows
  // their ID from the generator "Statut".
  TFGestionStatut(const Creation& creation, DataSet* statuts);
  ~TFGestionStatut() override;

  TNavFrame* NavFrame1;
  QWidget* Panel1;
  QLabel* Label1;
  TDBEdit* DBEdit1;
  QLabel* Label2;
  TDBEdit* DBEdit2;

  void FormCreate() override;
  void FormShow() override;
  void FormClose(bool& fermer) override;

private:
  DataSet* statuts_;
};

// Registers the class "TFGestionStatut" for the openers (OpenMdiForm), on the
// statuses dataset `source` gives when a window is created.
void EnregistrerFGestionStatut(std::function<DataSet*()> source);
