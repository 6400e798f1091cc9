#pragma once
// TZylSimpleDataSet: a dataset with its own query on an SqlConnection
// (statements commit on their own, or join the connection's transaction).
#include "foundation/data/zyl_query_dataset.h"

class TZylSimpleDataSet : public ZylQueryDataSet {
public:
  explicit TZylSimpleDataSet(QObject* owner = nullptr) : ZylQueryDataSet(owner) {}
  void SetConnection(SqlConnection* connection) { bindTo(connection); }

  // Close, command text := sql, execute.
  void ExecSQL(const QString& sql) override;
  // Close, command text := sql, open.
  void OpenSQL(const QString& sql) override;
  void SetText(const QString& sql) override;
  // Closes; empties Filter, Filtered, IndexDefs and IndexName.
  void Reset() override;
};
