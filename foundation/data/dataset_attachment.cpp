/*
 * Resolves a dataset to its attachment by trying the SQL connection, then the IB database, then
 * the internal provider's query. The first one present decides; a provider without a query counts
 * as unbound.
 */
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/dataset_provider.h"
#include "platform/data/ib_database.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"

Attachment& BoundAttachment(const TZylClientDataSet& dataSet) {
  if (SqlConnection* c = dataSet.BoundSQLConnection()) return c->attachment();
  if (IBDatabase* d = dataSet.BoundIBDatabase()) return d->attachment();
  if (DataSetProvider* p = dataSet.GetInternalProvider(); p && p->Query()) return p->Query()->attachment();
  throw Error(QStringLiteral("Connexion à la base de données fermée"));
}
