#pragma once
// TServeurRDM: the one data module that holds the program's connection to the
// main database, created by the start-up before any other.
//
// It has two logical connections on the main database, each with an
// attachment of its own: `Database` (SqlConnection: statements commit on
// their own) and `IBDatabase` (datasets own their transactions). Both are
// published as the program's current connections; every other data module
// binds to them. The connection objects stay the same for the life of the
// module: reconnecting ("Connexion base", a restore, the database chooser)
// gives them a new attachment, so that datasets and providers bound to them
// keep working.
//
// It also describes the 65 providers of the system in the provider registry
// (made on first use), and holds the scratch datasets of the identifier
// routines.
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <functional>
#include <memory>

class Attachment;
class DataSetProvider;
class IBDatabase;
class IBTransaction;
class SqlConnection;
class TVarnokeCSv2Ini;
class TZylClientDataSet;
class TZylSimpleDataSet;
struct ConnectionOptions;

class TServeurRDM : public QObject {
public:
  // How an attachment is opened: Attachment::attach, or a test's own.
  using Connector = std::function<std::unique_ptr<Attachment>(const ConnectionOptions&)>;

  // Creates the workstation settings when the program has none yet (they
  // belong to the module then; a missing settings file raises), describes
  // the providers and connects (ConnectDatabase).
  explicit TServeurRDM(QObject* owner = nullptr, Connector connector = Connector());
  ~TServeurRDM() override;

  // ------------------------------------------------------------ connections
  SqlConnection* Database() const { return database_; }
  ::IBDatabase* IBDatabase() const { return ibDatabase_; }
  ::IBTransaction* IBTransaction() const { return ibTransaction_.get(); }
  TVarnokeCSv2Ini& Ini() const;

  // Connects both connections from the workstation settings, publishes them
  // and checks the database's dialect. Never raises: a failure is shown once
  // ("Impossible de se connecter à la base :" and the first error) and leaves
  // the module disconnected. A refused password is tried once per process
  // with the other database password (the settings then switch to it).
  void ConnectDatabase();
  // Connects `Database` alone; its error is raised.
  void OpenConnection();
  // Closes `Database`, then `IBDatabase`. The connections stay published.
  void Disconnect();
  // The attachments this process holds on the main database through the
  // module (0, 1 or 2): the check of other connections subtracts them.
  int ConnectedCount() const;
  bool Connected() const { return connected_; }
  bool HasConnectedOnce() const { return connectedOnce_; }
  // The connection dialog of the debug mode was cancelled: the program is ending.
  bool ConnectionCancelled() const { return cancelled_; }
  const QString& ProgramFolder() const { return programFolder_; }

  // ------------------------------------------------------------ datasets
  // A new dataset owned by `owner` on `Database`.
  TZylClientDataSet* NewClientDataSet(QObject* owner);
  TZylSimpleDataSet* NewSimpleDataSet(QObject* owner);
  TZylClientDataSet* GetIDCDS() const { return getIdCds_; }
  TZylClientDataSet* SelectCDS() const { return selectCds_; }
  // A provider of the module by name (any case); nullptr when unknown.
  DataSetProvider* Provider(const QString& name) const;

  // Shows the conversion message when INFOSBASE.IB5 is not 1 (or cannot be
  // read); never stops the connection.
  void CheckDatabaseDialect();

  // ------------------------------------------------------------ identifiers
  QVariant GetNewId(const QString& tableName);
  int GetNextId(const QString& tableName);
  int GetMaxIdPlusOne(const QString& tableName);
  int GetNextReceiptNumber();
  int GetNextBadgeNumber();

private:
  void beforeFirstConnect(ConnectionOptions& options);
  ConnectionOptions connectionOptions() const;
  void attachDatabase(std::unique_ptr<Attachment> attachment);
  void attachIBDatabase(std::unique_ptr<Attachment> attachment);
  void afterConnect();
  void closeBoth();
  void unpublish();

  Connector connector_;
  TVarnokeCSv2Ini* ownIni_ = nullptr;
  SqlConnection* database_;
  ::IBDatabase* ibDatabase_;
  std::unique_ptr<::IBTransaction> ibTransaction_;
  // The attachments behind the two connections; a closed one is kept until
  // the next connect replaces it, as the program's published attachment.
  std::unique_ptr<Attachment> databaseAttachment_;
  std::unique_ptr<Attachment> ibAttachment_;
  TZylClientDataSet* getIdCds_;
  TZylClientDataSet* selectCds_;
  QString programFolder_;
  bool connected_ = false;
  bool connectedOnce_ = false;
  bool beforeConnectDone_ = false;
  bool cancelled_ = false;
};

// The program's server data module (nullptr before it is created).
TServeurRDM* ServeurRDM();
