#pragma once
// The auto-committing connection: a statement outside an explicit transaction
// runs in a transaction of its own, committed at once; StartTransaction opens
// one transaction that every dataset on the connection shares until Commit or
// Rollback.
#include "platform/data/db_connection.h"
#include "platform/db/transaction.h"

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
  // The lock time of the transactions opened on the connection (the
  // explicit one, and those of its statements and readers that run alone):
  // Transaction's default unless set. Tests that wait on a lock shorten it.
  int LockTimeout() const { return lockTimeout_; }
  void SetLockTimeout(int seconds) { lockTimeout_ = seconds; }

protected:
  void endTransactions() override;

private:
  std::unique_ptr<Transaction> tr_;
  int lockTimeout_ = Transaction::DefaultLockTimeoutSeconds;
};
