#pragma once
// TModelBaseEtatForm: the newer report form, whose selection is a tabbed
// TEtatsSelectFrame and whose query and run are virtual operations:
//   SQL = SelectSQL + GetWhere (" where " + the pages' conditions)
//       + GetOrderBy (" ORDER BY " + the sort chosen);
//   Visualiser: Data opened on it, the template CheminEtat loaded, "Title"
//   set, "Selections" and "Tri" set when the template declares them and the
//   text is not empty, then the run (preview).
// Its creation hooks only the end of document (time and archive): no file
// name, no remembered controls, no header chooser.
#include "reports/framework/modele_etat_form.h"
#include "foundation/data/zyl_client_dataset.h"

class TEtatsSelectFrame;
class TZylRadioGroup;

class TModelBaseEtatForm : public TFModelEtat {
  Q_OBJECT
public:
  explicit TModelBaseEtatForm(QWidget* parent = nullptr);
  ~TModelBaseEtatForm() override;

  QPushButton* ButtonVisualiser = nullptr;
  TZylRadioGroup* radiogroup = nullptr;
  TEtatsSelectFrame* EtatsSelectFrame1 = nullptr;
  TZylClientDataSet Data;
  // The fixed SELECT text and the template's path in the templates folder.
  QString SelectSQL;
  QString CheminEtat;

  virtual void GetWhere(QString& where);
  virtual void GetOrderBy(QString& orderBy);
  virtual void GetSQL(QString& sql);
  virtual void Visualiser();

protected:
  void FormCreate() override;
  // The run of the prepared report (the preview); tests replace it.
  virtual void Executer(Report& etat);
};
