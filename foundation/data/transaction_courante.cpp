/*
 * Runs one statement on the global connection, for reading rows or for executing. Both public
 * functions pass their work as a callback to one helper, which picks the transaction, binds the
 * parameters and commits only a transaction it created itself.
 */
#include "foundation/data/transaction_courante.h"
#include "foundation/data/global_connection.h"
#include "platform/base/errors.h"
#include "platform/data/sql_connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <memory>

namespace {

template <class F>
void dansTransactionCourante(const QString& sql, const QVariantList& params, F&& f) {
  SqlConnection* c = GlobalSQLConnection();
  if (!c) throw Error(QStringLiteral("Aucune connexion à la base"));
  std::unique_ptr<Transaction> propre;
  Transaction* tr = c->ActiveTransaction();
  if (!tr) {
    propre = std::make_unique<Transaction>(*GetGlobalConnection());
    tr = propre.get();
  }
  {
    // The inner block ends the statement before the commit. If `f` raises, the commit is skipped.
    Statement st(*tr, sql);
    for (int i = 0; i < params.size(); ++i) st.setParam(i, params[i]);
    f(st);
  }
  if (propre) propre->commit();
}

}  // namespace

void LireTransactionCourante(const QString& sql, const QVariantList& params,
                             const std::function<void(Statement&)>& ligne) {
  dansTransactionCourante(sql, params, [&](Statement& st) {
    st.open();
    while (st.next()) ligne(st);
    st.close();
  });
}

void ExecuterTransactionCourante(const QString& sql, const QVariantList& params) {
  dansTransactionCourante(sql, params, [](Statement& st) { st.execute(); });
}
