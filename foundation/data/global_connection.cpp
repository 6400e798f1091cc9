/*
 * Keeps the program's two current connections in weak pointers and resolves them for readers, the
 * SqlConnection ahead of the IBDatabase. Nothing here owns a connection, and every lookup reads
 * the pointers afresh.
 */
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/ib_database.h"
#include "platform/data/sql_connection.h"
#include <QtCore/QPointer>

namespace {
QPointer<SqlConnection> g_sql;
QPointer<IBDatabase> g_ib;

Attachment* liveAttachmentOf(DbConnection* c) { return c && c->Connected() ? &c->attachment() : nullptr; }
}  // namespace

void SetGlobalConnection(SqlConnection* connection) { g_sql = connection; }
void SetGlobalIBDatabase(IBDatabase* database) { g_ib = database; }

SqlConnection* GlobalSQLConnection() { return g_sql.data(); }
IBDatabase* GlobalIBDatabaseConnection() { return g_ib.data(); }

// Being set is enough here: a published SqlConnection that is closed is still returned, whereas
// GetGlobalConnection passes over it and tries the IBDatabase.
DbConnection* GetGlobalConnectionObject() {
  if (g_sql) return g_sql.data();
  return g_ib.data();
}

Attachment* GetGlobalConnection() {
  if (Attachment* a = liveAttachmentOf(g_sql.data())) return a;
  return liveAttachmentOf(g_ib.data());
}

void BindToGlobalConnection(TZylClientDataSet& dataSet) {
  if (g_sql) dataSet.BindSQLConnection(g_sql.data());
  else if (g_ib) dataSet.BindIBDatabase(g_ib.data());
}

void BindToConnectionOrGlobal(TZylClientDataSet& dataSet, QObject* connection) {
  if (connection)
    dataSet.SetConnection(connection);
  else
    BindToGlobalConnection(dataSet);
}

void BindToGlobalServer(TZylClientDataSet& dataSet) {
  // With no current connection the dataset keeps whatever binding it had.
  if (DbConnection* c = GetGlobalConnectionObject()) dataSet.SetConnection(static_cast<QObject*>(c));
}
