#pragma once
// The auto-committing connection: a statement outside an explicit transaction
// runs in a transaction of its own, committed at once; StartTransaction opens
// one transaction that every dataset on the connection shares until Commit or
// Rollback.
#include "platform/data/db_connection.h"

class Transaction;

class SqlConnection : public DbConnection {
public:
  explicit SqlConnection(QObject* owner = nullptr);
  ~SqlConnection() override;

  // Raises when a transaction is already in progress.
  void StartTransaction();
  void Commit();
  // Does nothing when no transaction is in progress.
  void Rollback();
  bool InTransaction() const;
  // The explicit transaction, or nullptr.
  Transaction* ActiveTransaction() const { return tr_.get(); }

protected:
  void endTransactions() override;

private:
  std::unique_ptr<Transaction> tr_;
};
