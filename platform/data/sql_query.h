#pragma once
// The query a provider reads and writes through: a connection of either kind
// and the transaction its statements run in.
//   SqlConnection: the connection's explicit transaction when one is in
//     progress, else a transaction of the statement's own, committed after it.
//   IBDatabase: the query's IBTransaction, started when not active and left
//     for its owner to commit.
#include "platform/data/params.h"
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <functional>

class Attachment;
class DbConnection;
class IBDatabase;
class IBTransaction;
class SqlConnection;
class Statement;
class Transaction;

class SqlQuery : public QObject {
public:
  explicit SqlQuery(QObject* owner = nullptr);
  ~SqlQuery() override;

  void SetConnection(SqlConnection* connection);
  void SetDatabase(IBDatabase* database);
  void SetTransaction(IBTransaction* transaction);
  DbConnection* Connection() const;
  IBTransaction* IBTransactionOf() const;
  Attachment& attachment() const;

  // The select the query runs when no other text is given.
  QString SQL;
  // On an IBDatabase: a transaction that a statement had to start is
  // committed after it (for queries nobody else commits for).
  bool CommitStartedTransaction = false;

  // Runs a select; `reader` walks its rows while the transaction is open.
  void Fetch(const QString& sql, const ParamList& params, const std::function<void(Statement&)>& reader);
  // Runs a statement that returns no rows; the rows it touched (-1: unknown).
  qint64 Execute(const QString& sql, const ParamList& params);
  // Runs `work` as one unit: in a transaction of its own when the query has
  // none running (committed when work returns true, rolled back otherwise or
  // when it raises), else inside a savepoint of the running transaction
  // (released, or rolled back to).
  void RunAsUnit(const std::function<bool(Transaction&)>& work);

  static void BindParams(Statement& st, const ParamList& params);

private:
  // The transaction a statement runs in; `own` receives it when the statement
  // must commit it; `started` tells that an IB transaction was started for it.
  Transaction& acquire(std::unique_ptr<Transaction>& own, bool& started);
  void finish(std::unique_ptr<Transaction>& own, bool started);

  QPointer<SqlConnection> sqlConnection_;
  QPointer<IBDatabase> ibDatabase_;
  QPointer<IBTransaction> ibTransaction_;
};
