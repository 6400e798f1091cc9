#include "platform/data/sql_connection.h"
#include "platform/base/errors.h"
#include "platform/db/transaction.h"
#include <QtCore/QtGlobal>

SqlConnection::SqlConnection(QObject* owner) : DbConnection(owner) {}

SqlConnection::~SqlConnection() { endTransactions(); }

void SqlConnection::StartTransaction() {
  if (InTransaction()) throw Error(QStringLiteral("Une transaction est déjà active sur cette connexion"));
  tr_ = std::make_unique<Transaction>(attachment(), Isolation::ReadCommitted);
}

void SqlConnection::Commit() {
  if (!InTransaction()) throw Error(QStringLiteral("Aucune transaction n'est active sur cette connexion"));
  tr_->commit();
  tr_.reset();
}

void SqlConnection::Rollback() {
  if (!InTransaction()) return;
  // The transaction is gone whatever the server answers.
  std::unique_ptr<Transaction> tr = std::move(tr_);
  tr->rollback();
}

bool SqlConnection::InTransaction() const { return tr_ && tr_->isActive(); }

void SqlConnection::endTransactions() {
  if (!tr_) return;
  std::unique_ptr<Transaction> tr = std::move(tr_);
  try {
    if (tr->isActive()) tr->rollback();
  } catch (const std::exception& e) {
    // The connection is closing; the server drops the transaction with it.
    qWarning("Annulation de la transaction impossible : %s", e.what());
  }
}
