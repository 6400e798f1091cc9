#pragma once
// What the family-quotient modules share to reach the database: a dataset
// on the program's connection, the test of an optional column, and one
// transaction for a routine's writes (joining the one a closing runs, when
// there is one).
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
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

// The table has the column; false too when the test itself fails (an
// older schema is read as lacking it).
inline bool ColonneExiste(IZylDataset& ds, const QString& champ, const QString& table) {
  try {
    return ds.GetSQLInteger(TIBUtils::GetFieldExistsSQL(champ, table)) > 0;
  } catch (const std::exception&) {
    return false;
  }
}

template <typename Body>
void EnUneTransaction(Body&& body) {
  if (SqlConnection* c = GlobalSQLConnection())
    WriteGuard::run(*c, body);
  else
    body();
}
}  // namespace ConnexionQuotient
