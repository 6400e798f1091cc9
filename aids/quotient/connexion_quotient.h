#pragma once
// What the family-quotient modules share to reach the database: a dataset
// on the program's connection and one
// transaction for a routine's writes (joining the one a closing runs, when
// there is one).
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include <QtCore/QString>
#include <memory>

namespace ConnexionQuotient {
// `quoi` names the module in the message when there is no connection.
inline std::unique_ptr<TZylClientDataSet> Lie(const QString& quoi) {
  auto ds = std::make_unique<TZylClientDataSet>();
  BindToGlobalConnection(*ds);
  if (!ds->HasInternalProvider()) throw Error(quoi + QStringLiteral(" : aucune connexion à la base de données"));
  return ds;
}

template <typename Body>
void EnUneTransaction(Body&& body) {
  if (SqlConnection* c = GlobalSQLConnection())
    WriteGuard::run(*c, body);
  else
    body();
}
}  // namespace ConnexionQuotient
