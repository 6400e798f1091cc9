/*
 * Runs a report from a form: the ticked pages and the chosen sort become a query, the query fills
 * Data, and Data is bound with the criteria texts to a template that is then run. Visualiser
 * drives this path and reaches the query through the virtual GetSQL, GetWhere and GetOrderBy, so a
 * derived form can replace one step alone. SelectSQL and CheminEtat must be set before it is
 * called.
 */
#include "reports/framework/model_base_etat_form.h"
#include "foundation/common/constants.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/report/report.h"
#include "reports/framework/etats_select_frame.h"
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TModelBaseEtatForm::TModelBaseEtatForm(QWidget* parent) : TFModelEtat(parent) {
  setObjectName(QStringLiteral("ModelBaseEtatForm"));
  BindToGlobalConnection(Data);
  EtatsSelectFrame1 = new TEtatsSelectFrame(this);
  radiogroup = new TZylRadioGroup(this);
  radiogroup->setObjectName(QStringLiteral("radiogroup"));
  radiogroup->setTitle(QStringLiteral("Tri d'impression"));
  ButtonVisualiser = new QPushButton(QStringLiteral("Visualiser"), this);
  ButtonVisualiser->setObjectName(QStringLiteral("ButtonVisualiser"));
  auto* bas = new QHBoxLayout;
  bas->addWidget(radiogroup, 1);
  bas->addWidget(ButtonVisualiser, 0, Qt::AlignBottom);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(8, 34, 8, 8);
  l->addWidget(EtatsSelectFrame1, 1);
  l->addLayout(bas);
  connect(ButtonVisualiser, &QPushButton::clicked, this, [this] { Visualiser(); });
}

TModelBaseEtatForm::~TModelBaseEtatForm() = default;

void TModelBaseEtatForm::FormCreate() {
  // Its own creation: the execution time in debug mode, nothing more (the
  // end of document is hooked on each template loaded).
  EditExecTime->setVisible(IsDebugMode());
  ButtonExportCSV->setVisible(false);
  // Calls TFormModale directly, passing over TFModelEtat's own creation step.
  TFormModale::FormCreate();
}

// Replaces the caller's text. With nothing to filter it stays empty, so the query gets no dangling
// "where"; a condition "d.id in (3)" gives " where d.id in (3)".
void TModelBaseEtatForm::GetWhere(QString& where) {
  QString condition;
  EtatsSelectFrame1->AppendSQLCondition(condition);
  where = condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition;
}

void TModelBaseEtatForm::GetOrderBy(QString& orderBy) { orderBy = radiogroup->GetOrderBy(true); }

void TModelBaseEtatForm::GetSQL(QString& sql) {
  QString where, orderBy;
  GetWhere(where);
  GetOrderBy(orderBy);
  // Plain joining: SelectSQL must end where a WHERE clause can follow, and so cannot contain one
  // of its own.
  sql = SelectSQL + where + orderBy;
}

void TModelBaseEtatForm::Visualiser() {
  QString sql;
  GetSQL(sql);
  // A second click finds Data still open from the previous run, so it is closed before the new
  // text is set.
  Data.Close();
  Data.SetCommandText(sql);
  Data.Open();
  Report& etat = ChargerEtat(CheminEtat);
  etat.onBeginDoc = nullptr;  // the base's own creation hooks only the end
  try {
    // A failure to set the title is ignored and the report still runs; the two texts below have no
    // such guard.
    etat.setVariableIfDeclared(QStringLiteral("Title"), windowTitle());
  } catch (...) {
  }
  const QString selections = EtatsSelectFrame1->GetSelectionLabel(QString());
  // An empty text is not sent, so the template keeps its own value for the variable.
  if (!selections.isEmpty()) etat.setVariableIfDeclared(QStringLiteral("Selections"), selections);
  const QString tri = radiogroup->GetSelectedCaption();
  if (!tri.isEmpty()) etat.setVariableIfDeclared(QStringLiteral("Tri"), tri);
  // The template's bands must refer to the dataset by this name, whatever the query is.
  etat.bindDataset(QStringLiteral("main"), &Data);
  Executer(etat);
}

void TModelBaseEtatForm::Executer(Report& etat) { RunReport(this, Data, etat); }
