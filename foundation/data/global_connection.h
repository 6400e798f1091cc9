#pragma once
// The program's current connections, set by the server data module when its
// connection comes up, and the routines that bind datasets to them:
//   BindToGlobalConnection(ds);   ds.SetConnection(GetGlobalConnection());
//
// The shared globals of the constants (GlobalConnection, GlobalIBDatabase,
// GetGlobalConnection) hold the attachments; these setters publish them too,
// and TZylClientDataSet::SetConnection recognises a published attachment as
// its connection.
class DbConnection;
class IBDatabase;
class SqlConnection;
class TZylClientDataSet;

// The setters of the current connections (nullptr clears one).
void SetGlobalConnection(SqlConnection* connection);
void SetGlobalIBDatabase(IBDatabase* database);
SqlConnection* GlobalSQLConnection();
IBDatabase* GlobalIBDatabaseConnection();
// The current SqlConnection when set, else the current IBDatabase, else nullptr.
DbConnection* GetGlobalConnectionObject();

// Binds to the current SqlConnection when set, else to the current
// IBDatabase; does nothing when neither is set.
void BindToGlobalConnection(TZylClientDataSet& dataSet);
// SetConnection with GetGlobalConnectionObject() when a current connection exists.
void BindToGlobalServer(TZylClientDataSet& dataSet);
