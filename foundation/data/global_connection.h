#pragma once
// The program's current connections: the server data module publishes its
// two connection objects here (GlobalConnection, the statement connection;
// GlobalIBDatabase, the one whose datasets own their transactions), and
// every reader asks here:
//   BindToGlobalConnection(ds);   ds.SetConnection(GetGlobalConnection());
//
// Only the connection objects are kept, never an attachment: the objects
// live as long as the module, while a reconnection replaces their
// attachments. The attachment a reader gets (GetGlobalConnection) is the
// one the published object holds at that moment, so it can never be an
// attachment the module has already freed.
class Attachment;
class QObject;
class DbConnection;
class IBDatabase;
class SqlConnection;
class TZylClientDataSet;

// The setters of the current connections (nullptr clears one). A published
// object that is destroyed clears itself.
void SetGlobalConnection(SqlConnection* connection);
void SetGlobalIBDatabase(IBDatabase* database);
SqlConnection* GlobalSQLConnection();
IBDatabase* GlobalIBDatabaseConnection();
// The current SqlConnection when set, else the current IBDatabase, else nullptr.
DbConnection* GetGlobalConnectionObject();
// The live attachment of the current SqlConnection, else of the current
// IBDatabase; nullptr when neither is connected.
Attachment* GetGlobalConnection();

// Binds to the current SqlConnection when set, else to the current
// IBDatabase; does nothing when neither is set.
void BindToGlobalConnection(TZylClientDataSet& dataSet);
// Binds to `connection` (an SqlConnection or IBDatabase) when one is given,
// else as BindToGlobalConnection: the modules made on a connection of their
// own (a private balances engine's, a test's) or else on the program's.
void BindToConnectionOrGlobal(TZylClientDataSet& dataSet, QObject* connection);
// SetConnection with GetGlobalConnectionObject() when a current connection exists.
void BindToGlobalServer(TZylClientDataSet& dataSet);
