/*
 * Runs statements with bound values on a dataset lent by the caller, either as a command or as a
 * query whose first column is read as integers. Each run starts in Preparer, which closes the
 * dataset and replaces its text, so one dataset can serve several statements in turn but loses its
 * previous rows.
 */
#include "admin/outils_sql.h"
#include "foundation/common/sql_values.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include <QtCore/QStringList>

namespace OutilsSql {

void Preparer(TZylClientDataSet& ds, const QString& sql, const QVariantList& valeurs) {
  ds.Close();
  ds.SetText(sql);
  // Values are matched by position, up to the shorter of the two lists: with two values for three
  // parameters, the third is not set here.
  for (int i = 0; i < valeurs.size() && i < ds.Params().Count(); ++i) {
    if (valeurs[i].metaType() == QMetaType::fromType<Money>()) ds.Params()[i].SetAsMoney(valeurs[i].value<Money>());
    else if (valeurs[i].metaType() == QMetaType::fromType<DateTime>())
      ds.Params()[i].SetAsDateTime(valeurs[i].value<DateTime>());
    else ds.Params()[i].SetValue(valeurs[i]);
  }
}

void Executer(TZylClientDataSet& ds, const QString& sql, const QVariantList& valeurs) {
  Preparer(ds, sql, valeurs);
  ds.Execute();
}

int Entier(TZylClientDataSet& ds, const QString& sql, const QVariantList& valeurs) {
  Preparer(ds, sql, valeurs);
  ds.Open();
  const int n = ds.IsEmpty() || ds.Fields(0).IsNull() ? 0 : ds.Fields(0).AsInteger();
  ds.Close();
  return n;
}

QList<int> Entiers(TZylClientDataSet& ds, const QString& sql, const QVariantList& valeurs) {
  Preparer(ds, sql, valeurs);
  ds.Open();
  QList<int> ids;
  for (ds.First(); !ds.Eof(); ds.Next()) ids << ds.Fields(0).AsInteger();
  ds.Close();
  return ids;
}

QString ConditionIds(const QString& champ, const QList<int>& ids) {
  const QString condition = ConditionIdsEnListes(champ, ids);
  // The outer brackets keep an "or" between two lists together when the caller joins the condition
  // to others with "and".
  return condition.startsWith(QLatin1Char('(')) ? condition : QLatin1Char('(') + condition + QLatin1Char(')');
}

}  // namespace OutilsSql
