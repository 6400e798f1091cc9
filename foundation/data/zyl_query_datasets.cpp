// The three query datasets: what each one's statements and Reset do.
#include "foundation/data/zyl_ib_query.h"
#include "foundation/data/zyl_simple_dataset.h"
#include "foundation/data/zyl_sql_query.h"

void TZylSimpleDataSet::ExecSQL(const QString& sql) {
  SetText(sql);
  Execute();
}

void TZylSimpleDataSet::OpenSQL(const QString& sql) {
  SetText(sql);
  Open();
}

// Closing comes first, so the text is replaced on an inactive dataset; ExecSQL and OpenSQL both
// rely on that before they run it.
void TZylSimpleDataSet::SetText(const QString& sql) {
  Close();
  SetCommandText(sql);
}

void TZylSimpleDataSet::Reset() {
  Close();
  SetFilter(QString());
  SetFiltered(false);
  IndexDefs().Clear();
  SetIndexName(QString());
}

void TZylSQLQuery::ExecSQL(const QString& sql) {
  SetText(sql);
  Execute();
}

void TZylSQLQuery::OpenSQL(const QString& sql) {
  SetText(sql);
  Open();
}

void TZylSQLQuery::SetText(const QString& sql) {
  Close();
  SetCommandText(sql);
}

void TZylSQLQuery::Reset() {
  Close();
  SetFilter(QString());
  SetFiltered(false);
  IndexDefs().Clear();
  // No index name is cleared here: with the definitions gone, refreshing drops a name such as
  // BYNOM that no longer has one.
  RefreshIndex();
}

void TZyl_IBQuery::ExecSQL(const QString& sql) {
  SetText(sql);
  Execute();
}

void TZyl_IBQuery::OpenSQL(const QString& sql) {
  SetText(sql);
  Open();
}

void TZyl_IBQuery::SetText(const QString& sql) {
  Close();
  SetCommandText(sql);
}

// IndexDefs and IndexName are not touched, so a sort such as BYNOM is still set at the next
// OpenSQL.
void TZyl_IBQuery::Reset() {
  Close();
  SetFilter(QString());
  SetFiltered(false);
}
