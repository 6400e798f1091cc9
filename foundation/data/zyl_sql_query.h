#pragma once
// TZylSQLQuery: a query on an SqlConnection.
#include "foundation/data/zyl_query_dataset.h"

class TZylSQLQuery : public ZylQueryDataSet {
public:
  explicit TZylSQLQuery(QObject* owner = nullptr) : ZylQueryDataSet(owner) {}
  void SetSQLConnection(SqlConnection* connection) { bindTo(connection); }

  // SetText, then executes the statement.
  void ExecSQL(const QString& sql) override;
  // SetText, then opens.
  void OpenSQL(const QString& sql) override;
  // Closes; the SQL becomes the one text.
  void SetText(const QString& sql) override;
  // Closes; empties Filter, Filtered and IndexDefs (IndexFieldNames stays).
  void Reset() override;
};
