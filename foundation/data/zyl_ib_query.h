#pragma once
// TZyl_IBQuery: a query on an IBDatabase, in a transaction its owner gives
// and commits.
#include "foundation/data/zyl_query_dataset.h"
#include <QtCore/QPointer>

class TZyl_IBQuery : public ZylQueryDataSet {
public:
  explicit TZyl_IBQuery(QObject* owner = nullptr) : ZylQueryDataSet(owner) {}
  void SetDatabase(IBDatabase* database, IBTransaction* transaction) { bindTo(database, transaction); }

  // Close, SQL := sql, execute.
  void ExecSQL(const QString& sql) override;
  // Close, SQL := sql, open.
  void OpenSQL(const QString& sql) override;
  void SetText(const QString& sql) override;
  // Closes; empties Filter and Filtered (the sort orders stay).
  void Reset() override;
};
