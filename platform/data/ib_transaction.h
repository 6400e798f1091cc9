#pragma once
// A transaction on an IBDatabase, owned by the dataset or query that uses it.
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <memory>

class IBDatabase;
class Transaction;

class IBTransaction : public QObject {
public:
  explicit IBTransaction(IBDatabase* defaultDatabase = nullptr, QObject* owner = nullptr);
  ~IBTransaction() override;

  void SetDefaultDatabase(IBDatabase* database);
  IBDatabase* DefaultDatabase() const { return db_; }

  // Raises when already active.
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;
  // The running transaction; raises when none.
  Transaction& transaction() const;

private:
  friend class IBDatabase;
  void end();
  QPointer<IBDatabase> db_;
  std::unique_ptr<Transaction> tr_;
};
