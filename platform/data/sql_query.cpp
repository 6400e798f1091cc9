/*
 * Picks the transaction for each statement, runs the statement in it and commits only what the
 * call itself opened. Fetch and Execute acquire a transaction, bind, run and finish; `own` and
 * `started` carry from acquire to finish what has to be ended. RunAsUnit wraps a whole piece of
 * work instead, in a transaction or a savepoint depending on whether a transaction is already
 * running.
 */
#include "platform/data/sql_query.h"
#include "platform/base/errors.h"
#include "platform/data/ib_database.h"
#include "platform/data/ib_transaction.h"
#include "platform/data/sql_connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

SqlQuery::SqlQuery(QObject* owner) : QObject(owner) {}
SqlQuery::~SqlQuery() = default;

void SqlQuery::SetConnection(SqlConnection* connection) {
  // Setting one kind of connection clears the other, because acquire and Connection look at
  // sqlConnection_ first.
  sqlConnection_ = connection;
  ibDatabase_ = nullptr;
}

void SqlQuery::SetDatabase(IBDatabase* database) {
  ibDatabase_ = database;
  sqlConnection_ = nullptr;
}

IBTransaction* SqlQuery::IBTransactionOf() const { return ibTransaction_.data(); }

void SqlQuery::SetTransaction(IBTransaction* transaction) { ibTransaction_ = transaction; }

DbConnection* SqlQuery::Connection() const {
  if (sqlConnection_) return sqlConnection_.data();
  return ibDatabase_.data();
}

Attachment& SqlQuery::attachment() const {
  DbConnection* c = Connection();
  if (!c) throw Error(QStringLiteral("La requête n'a pas de connexion"));
  return c->attachment();
}

Transaction& SqlQuery::acquire(std::unique_ptr<Transaction>& own, bool& started) {
  started = false;
  if (sqlConnection_) {
    // With `own` empty and `started` false, finish does nothing: the explicit transaction is left
    // for its owner to end.
    if (Transaction* tr = sqlConnection_->ActiveTransaction()) return *tr;
    own = std::make_unique<Transaction>(sqlConnection_->attachment(), Isolation::ReadCommitted,
                                        sqlConnection_->LockTimeout());
    return *own;
  }
  if (ibDatabase_) {
    if (!ibTransaction_) throw Error(QStringLiteral("La requête n'a pas de transaction"));
    if (!ibTransaction_->InTransaction()) {
      ibTransaction_->StartTransaction();
      started = true;
    }
    return ibTransaction_->transaction();
  }
  throw Error(QStringLiteral("La requête n'a pas de connexion"));
}

void SqlQuery::finish(std::unique_ptr<Transaction>& own, bool started) {
  if (own) own->commit();
  else if (started && CommitStartedTransaction && ibTransaction_) ibTransaction_->Commit();
}

void SqlQuery::BindParams(Statement& st, const ParamList& params) {
  const QStringList names = st.paramNames();
  for (int i = 0; i < names.size(); ++i) {
    // Values are looked up by name for each position, so the order of `params` need not follow the
    // SQL text.
    if (names[i].isEmpty()) throw Error(QStringLiteral("Paramètre sans nom dans la requête"));
    st.setParam(i, params.ParamByName(names[i]).Value());
  }
}

void SqlQuery::Fetch(const QString& sql, const ParamList& params, const std::function<void(Statement&)>& reader) {
  std::unique_ptr<Transaction> own;
  bool started = false;
  Transaction& tr = acquire(own, started);
  {
    // The block destroys the statement before finish can commit. If binding, opening or the reader
    // raises, finish is not reached and nothing is committed here.
    Statement st(tr, sql);
    BindParams(st, params);
    st.open();
    reader(st);
    st.close();
  }
  finish(own, started);
}

qint64 SqlQuery::Execute(const QString& sql, const ParamList& params) {
  std::unique_ptr<Transaction> own;
  bool started = false;
  Transaction& tr = acquire(own, started);
  qint64 rows = -1;
  {
    Statement st(tr, sql);
    BindParams(st, params);
    rows = st.execute();
  }
  finish(own, started);
  return rows;
}

void SqlQuery::RunAsUnit(const std::function<bool(Transaction&)>& work) {
  // Decided before acquire is called, since acquire may itself start the IB transaction, which
  // would then pass for one already running.
  const bool running = (sqlConnection_ && sqlConnection_->InTransaction()) ||
                       (ibDatabase_ && ibTransaction_ && ibTransaction_->InTransaction());
  if (!running) {
    std::unique_ptr<Transaction> own;
    if (sqlConnection_) {
      own = std::make_unique<Transaction>(sqlConnection_->attachment(), Isolation::ReadCommitted,
                                        sqlConnection_->LockTimeout());
      if (work(*own)) own->commit();
      else own->rollback();
      return;
    }
    // The IB transaction is started for the unit and ended with it.
    bool started = false;
    // Without a SqlConnection, acquire either starts the IB transaction or raises, so `own` stays
    // empty and ibTransaction_ was set when work begins.
    Transaction& tr = acquire(own, started);
    bool ok = false;
    try {
      ok = work(tr);
    } catch (...) {
      ibTransaction_->Rollback();
      throw;
    }
    if (ok) ibTransaction_->Commit();
    else ibTransaction_->Rollback();
    return;
  }
  std::unique_ptr<Transaction> own;
  bool started = false;
  Transaction& tr = acquire(own, started);
  // The running transaction is not this unit's to end: a failure goes back to the savepoint only,
  // and what was done earlier in the transaction stays.
  executeSql(tr, QStringLiteral("SAVEPOINT VRK_UNIT"));
  bool ok = false;
  try {
    ok = work(tr);
  } catch (...) {
    executeSql(tr, QStringLiteral("ROLLBACK TO SAVEPOINT VRK_UNIT"));
    throw;
  }
  executeSql(tr, ok ? QStringLiteral("RELEASE SAVEPOINT VRK_UNIT ONLY") : QStringLiteral("ROLLBACK TO SAVEPOINT VRK_UNIT"));
}
