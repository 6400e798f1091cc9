/*
 * Opens and ends the one explicit transaction a connection can hold, and tells the callbacks
 * registered through AtTransactionEnd how it ended. Callbacks wait in a table keyed by the
 * connection's address. Commit, Rollback and endTransactions give up tr_ before they call finish,
 * so a callback already sees the connection without the transaction that ended.
 */
#include "platform/data/sql_connection.h"
#include "platform/data/transaction_end.h"
#include "platform/base/errors.h"
#include "platform/db/transaction.h"
#include <QtCore/QHash>
#include <QtCore/QtGlobal>
#include <vector>

namespace {
// Per connection, what waits for its explicit transaction to end. Datasets
// and their connections live on the interface thread.
QHash<const SqlConnection*, std::vector<std::function<void(bool)>>>& waiting() {
  static QHash<const SqlConnection*, std::vector<std::function<void(bool)>>> w;
  return w;
}

void finish(const SqlConnection* connection, bool committed) {
  const auto it = waiting().find(connection);
  if (it == waiting().end()) return;
  // The list leaves the table before the first call, so a callback can register another one
  // without disturbing this loop, and none runs twice.
  const std::vector<std::function<void(bool)>> done = std::move(it.value());
  waiting().erase(it);
  for (const auto& f : done) f(committed);
}
}  // namespace

void AtTransactionEnd(SqlConnection& connection, std::function<void(bool committed)> done) {
  waiting()[&connection].push_back(std::move(done));
}

SqlConnection::SqlConnection(QObject* owner) : DbConnection(owner) {}

SqlConnection::~SqlConnection() { endTransactions(); }

void SqlConnection::StartTransaction() {
  if (InTransaction()) throw Error(QStringLiteral("Une transaction est déjà active sur cette connexion"));
  tr_ = std::make_unique<Transaction>(attachment(), Isolation::ReadCommitted, lockTimeout_);
}

void SqlConnection::Commit() {
  if (!InTransaction()) throw Error(QStringLiteral("Aucune transaction n'est active sur cette connexion"));
  // A commit that raises leaves tr_ and the waiting callbacks in place, to be settled by a later
  // Commit, Rollback or close.
  tr_->commit();
  tr_.reset();
  finish(this, true);
}

void SqlConnection::Rollback() {
  if (!InTransaction()) {
    finish(this, false);
    return;
  }
  // The transaction is gone whatever the server answers.
  std::unique_ptr<Transaction> tr = std::move(tr_);
  try {
    tr->rollback();
  } catch (...) {
    finish(this, false);
    throw;
  }
  finish(this, false);
}

bool SqlConnection::InTransaction() const { return tr_ && tr_->isActive(); }

void SqlConnection::endTransactions() {
  if (!tr_) {
    finish(this, false);
    return;
  }
  // tr_ is emptied before the rollback and a std::exception is only logged, so the callbacks still
  // get their false.
  std::unique_ptr<Transaction> tr = std::move(tr_);
  try {
    if (tr->isActive()) tr->rollback();
  } catch (const std::exception& e) {
    // The connection is closing; the server drops the transaction with it.
    qWarning("Annulation de la transaction impossible : %s", e.what());
  }
  finish(this, false);
}
