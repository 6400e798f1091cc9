#pragma once
// TFGestionStatut ("Statut"): the editor of the individuals' statuses
// (table STATUT). Its fields stay enabled; the navigator's own buttons add,
// change and delete, each change written at once; the dataset is closed
// when the window closes.
#include "app/data/modele_form.h"

class DataSet;
class QLabel;
class TDBEdit;

class TFGestionStatut : public TFrmModele {
  Q_OBJECT
public:
  // On the second central module's statuses ("select * from STATUT order by
  // designation", new rows numbered by the generator "Statut").
  explicit TFGestionStatut(const Creation& creation);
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
  QPointer<DataSet> statuts_;
  QString ordreModule_;
};

// Registers the class "TFGestionStatut" for the openers (OpenMdiForm).
void EnregistrerFGestionStatut();
