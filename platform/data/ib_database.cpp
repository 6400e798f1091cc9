/*
 * Ties transactions to the connection they run on, so that either object can be destroyed first.
 * The database lists the transactions attached to it; SetDefaultDatabase keeps that list and db_
 * in step, and the database's destructor ends each transaction and clears its db_. Commit and
 * Rollback drop the Transaction, after which StartTransaction may be called again.
 */
#include "platform/data/ib_database.h"
#include "platform/data/ib_transaction.h"
#include "platform/base/errors.h"
#include "platform/db/transaction.h"
#include <algorithm>
#include <QtCore/QtGlobal>

IBDatabase::IBDatabase(QObject* owner) : DbConnection(owner) {}

IBDatabase::~IBDatabase() {
  endTransactions();
  for (IBTransaction* t : transactions_) t->db_ = nullptr;
}

void IBDatabase::endTransactions() {
  for (IBTransaction* t : transactions_) t->end();
}

IBTransaction::IBTransaction(IBDatabase* defaultDatabase, QObject* owner) : QObject(owner) {
  SetDefaultDatabase(defaultDatabase);
}

IBTransaction::~IBTransaction() {
  end();
  SetDefaultDatabase(nullptr);
}

void IBTransaction::SetDefaultDatabase(IBDatabase* database) {
  if (database == db_) return;
  // Ended before the change, while the transaction still belongs to the old connection.
  end();
  if (db_) {
    auto& list = db_->transactions_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  db_ = database;
  if (db_) db_->transactions_.push_back(this);
}

void IBTransaction::StartTransaction() {
  if (!db_) throw Error(QStringLiteral("Transaction sans base de données"));
  if (InTransaction()) throw Error(QStringLiteral("La transaction est déjà active"));
  tr_ = std::make_unique<Transaction>(db_->attachment(), Isolation::ReadCommitted);
}

void IBTransaction::Commit() {
  if (!InTransaction()) throw Error(QStringLiteral("La transaction n'est pas active"));
  tr_->commit();
  // Reached when commit succeeds; if it throws, tr_ is kept.
  tr_.reset();
}

void IBTransaction::Rollback() {
  if (!InTransaction()) throw Error(QStringLiteral("La transaction n'est pas active"));
  // Moved out first, so tr_ is empty even if rollback throws.
  std::unique_ptr<Transaction> tr = std::move(tr_);
  tr->rollback();
}

bool IBTransaction::InTransaction() const { return tr_ && tr_->isActive(); }

Transaction& IBTransaction::transaction() const {
  if (!InTransaction()) throw Error(QStringLiteral("La transaction n'est pas active"));
  return *tr_;
}

void IBTransaction::end() {
  if (!tr_) return;
  std::unique_ptr<Transaction> tr = std::move(tr_);
  try {
    if (tr->isActive()) tr->rollback();
  } catch (const std::exception& e) {
    // Ending with its connection: the server drops the transaction with it.
    qWarning("Annulation de la transaction impossible : %s", e.what());
  }
}
