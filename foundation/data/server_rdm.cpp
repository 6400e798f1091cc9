/*
 * Opens, publishes and closes the program's two attachments to the main database. The constructor
 * finds or creates the settings, registers the providers, points the registry at `Database`, then
 * connects. A connect closes what was open, may ask the debug dialog once, opens the first
 * attachment (with one try of the other password), then the second, and ends with the dialect
 * check. The module shares its state through program globals, so the destructor and a failed
 * construction both withdraw them before closing.
 */
#include "foundation/data/server_rdm.h"
#include "foundation/common/messages.h"
#include "foundation/data/base_connection.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "foundation/data/logger.h"
#include "foundation/data/server_providers.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/data/zyl_simple_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/ib_database.h"
#include "platform/data/ib_transaction.h"
#include "platform/data/provider_registry.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/db_error.h"
#include <QtCore/QCoreApplication>

namespace {
// Not an owner: it points at the module constructed last, and unpublish() clears it only when it
// still points at the module going away.
TServeurRDM* g_serveur = nullptr;
// Must be set before the module is constructed, because the constructor already connects and the
// dialog has its single chance there.
ConnectionDialog g_dialog;

// Has no trailing space: each branch of cannotConnect() adds its own.
const QString CannotConnect = QStringLiteral("Impossible de se connecter à la base :");

// What a failed connection says: the engine's text, after an explanation
// when the file is already open in another engine (a second program of this
// workstation under other settings, another user, a server).
QString cannotConnect(const Error& e) {
  // The cast gives null for an Error that is not a DbError, which then takes the plain wording
  // below.
  const auto* db = dynamic_cast<const DbError*>(&e);
  if (db && db->is(DbError::Kind::OpenedElsewhere))
    return CannotConnect +
           QStringLiteral(" elle est déjà ouverte par un autre programme (un autre VarnokeCS de ce poste, un autre "
                          "utilisateur ou un serveur Firebird). Une base locale ne s'ouvre que dans un programme à la "
                          "fois : fermez l'autre programme, puis relancez VarnokeCS.\n(") +
           e.message() + QLatin1Char(')');
  return CannotConnect + QLatin1Char(' ') + e.message();
}

bool loginRefused(const Error& e) {
  const auto* db = dynamic_cast<const DbError*>(&e);
  return db && db->is(DbError::Kind::LoginFailed);
}
}  // namespace

void SetConnectionDialog(ConnectionDialog dialog) { g_dialog = std::move(dialog); }
const ConnectionDialog& GetConnectionDialog() { return g_dialog; }

TServeurRDM* ServeurRDM() { return g_serveur; }

// An empty connector is replaced by Attachment::attach. Members are initialised in the order the
// class declares them, so ibDatabase_ must stay declared ahead of ibTransaction_, which is built
// on it.
TServeurRDM::TServeurRDM(QObject* owner, Connector connector)
    : QObject(owner),
      connector_(connector ? std::move(connector) : Connector([](const ConnectionOptions& o) { return Attachment::attach(o); })),
      database_(new SqlConnection(this)),
      ibDatabase_(new ::IBDatabase(this)),
      ibTransaction_(std::make_unique<::IBTransaction>(ibDatabase_)),
      getIdCds_(new TZylClientDataSet(this)),
      selectCds_(new TZylClientDataSet(this)) {
  // ownIni_ stays null when the program already has settings; Ini() and unpublish() rely on that
  // to tell borrowed settings from the module's own.
  if (!GlobalIni()) {
    ownIni_ = new TVarnokeCSv2Ini(this);
    SetGlobalIni(ownIni_);
  }
  programFolder_ = QCoreApplication::applicationDirPath();

  // The providers are described now and made on first use, on `Database`.
  ProviderRegistry& registry = ProviderRegistry::Global();
  ServerProviders::Register(registry);
  // Set before the two Get calls below, so that the providers they make find this module's
  // connection.
  registry.SetConnection(database_);
  getIdCds_->AttachProvider(&registry.Get(QStringLiteral("GetIDProvider")));
  selectCds_->AttachProvider(&registry.Get(QStringLiteral("QueryProvider")));
  // Set before connecting, so that code run by the dialog or by a message's event loop can already
  // find the module. It may then see a module that is not connected yet.
  g_serveur = this;

  // The destructor does not run for an object whose constructor throws, so its clean-up is done
  // here.
  try {
    if (!connected_) ConnectDatabase();
  } catch (...) {
    // No module is left behind in the program's globals.
    unpublish();
    closeBoth();
    throw;
  }
}

// The order matters: the globals go first, then the datasets and the transaction that use the
// connections, then the connections. Closing cannot be left to the base class: the attachments are
// freed as members before ~QObject deletes the child connection objects that point at them.
TServeurRDM::~TServeurRDM() {
  unpublish();
  delete getIdCds_;
  delete selectCds_;
  ibTransaction_.reset();
  closeBoth();
}

// Each global is cleared only if it still holds this module's object, so one that has since been
// set to something else is left alone.
void TServeurRDM::unpublish() {
  if (g_serveur == this) g_serveur = nullptr;
  ProviderRegistry& registry = ProviderRegistry::Global();
  if (registry.Connection() == database_) registry.SetConnection(nullptr);
  if (GlobalSQLConnection() == database_) SetGlobalConnection(static_cast<SqlConnection*>(nullptr));
  if (GlobalIBDatabaseConnection() == ibDatabase_) SetGlobalIBDatabase(static_cast<::IBDatabase*>(nullptr));
  if (ownIni_ && GlobalIni() == ownIni_) SetGlobalIni(nullptr);
}

// Settings created by the module win even if the global is changed later; otherwise the current
// global is read at each call.
TVarnokeCSv2Ini& TServeurRDM::Ini() const {
  return ownIni_ ? *ownIni_ : GlobalIniRequise();
}

DataSetProvider* TServeurRDM::Provider(const QString& name) const { return ProviderRegistry::Global().Find(name); }

// ---------------------------------------------------------------- connection

ConnectionOptions TServeurRDM::connectionOptions() const { return Ini().GetConnectionOptions(); }

void TServeurRDM::beforeFirstConnect(ConnectionOptions& options) {
  if (beforeConnectDone_) return;
  // Set before the work starts, so neither an exception nor a connect made while the dialog is
  // open asks a second time.
  beforeConnectDone_ = true;
  try {
    LogDiagnostic(QStringLiteral("before connect"));
    TVarnokeCSv2Ini& ini = Ini();
    if (!ini.debug) {
      if (!connectedOnce_) {
        LogDiagnostic(QStringLiteral("Connexion à la base : ") + options.user + QStringLiteral(" - ") + options.database);
        LogDiagnostic(QStringLiteral("IBDatabase : ") + options.user + QStringLiteral(" - ") + options.database);
      }
      return;
    }
    // Shown once: the program has one server module, whose first connect this is.
    if (!g_dialog) return;
    Tbaseconnection current;
    current.user = ini.UserName;
    current.password = ini.Password;
    current.connectionString = ini.GetConnectionString();
    current.databaseCopyPath = ini.DBCopy;
    const std::optional<Tbaseconnection> answer = g_dialog(current);
    if (!answer) {
      // Never reset: from here on ConnectDatabase() returns before opening anything.
      cancelled_ = true;
      return;
    }
    ini.UserName = answer->user;
    ini.Password = answer->password;
    ini.SetDBConnect(answer->connectionString);
    ini.DBCopy = answer->databaseCopyPath;
    // Comes after SetDBConnect because the base name is worked out from the new connection string.
    ini.SetBaseNameFromDBConnect();
    if (answer->save) ini.SaveConnectionSettings();
    // The caller built its options from the settings before the dialog, so they are built again
    // for the answer to take effect.
    options = connectionOptions();
  } catch (const std::exception& e) {
    // The connection goes on with the settings as they are.
    LogError(QStringLiteral("Enregistrement des paramètres de connexion impossible"), e);
  }
}

// The connection object takes the new attachment before the old one is
// freed, and is published at once: whatever fails next (the second
// connection, the dialect check) and whatever a message's event loop runs
// meanwhile, a reader of the program's connection finds this live attachment.
void TServeurRDM::attachDatabase(std::unique_ptr<Attachment> attachment) {
  database_->UseAttachment(attachment.get());
  databaseAttachment_ = std::move(attachment);
  SetGlobalConnection(database_);
}

void TServeurRDM::attachIBDatabase(std::unique_ptr<Attachment> attachment) {
  ibDatabase_->UseAttachment(attachment.get());
  ibAttachment_ = std::move(attachment);
  SetGlobalIBDatabase(ibDatabase_);
}

// connected_ follows each connect and close, while connectedOnce_ never goes back to false.
void TServeurRDM::afterConnect() {
  connected_ = true;
  connectedOnce_ = true;
}

// Can be called at any time and repeatedly: an attachment that is null or already detached is
// skipped. The objects are detached but not freed, because the published connections still refer
// to them. A failing detach is swallowed so that the second attachment gets its turn.
void TServeurRDM::closeBoth() {
  database_->Close();
  ibDatabase_->Close();
  for (Attachment* att : {databaseAttachment_.get(), ibAttachment_.get()}) {
    if (!att || !att->isConnected()) continue;
    try {
      att->detach();
    } catch (const std::exception&) {
      // A connection the server already dropped.
    }
  }
  connected_ = false;
}

void TServeurRDM::ConnectDatabase() {
  closeBoth();
  ConnectionOptions options = connectionOptions();
  beforeFirstConnect(options);
  if (cancelled_) return;

  std::unique_ptr<Attachment> attachment;
  try {
    attachment = connector_(options);
  } catch (const Error& first) {
    // Only a refused password is worth the other password; the retry is
    // kept for when it can help.
    bool connected = false;
    if (loginRefused(first) && !TVarnokeCSv2Ini::PasswordFallbackUsed()) {
      try {
        // On success this fills both attachment and options, which is how the second connection
        // comes to use the accepted password.
        connected = Ini().ConnectWithPasswordFallback(options, attachment, true, connector_);
      } catch (const std::exception&) {
        connected = false;
      }
    }
    if (!connected) {
      // Reports the first refusal, not the retry's, so the user sees one message about the
      // configured password.
      AfficheMessage(cannotConnect(first));
      return;
    }
  }
  attachDatabase(std::move(attachment));
  // The second connection uses what the first succeeded with, the other
  // password included.
  try {
    // A failure here is shown but not fatal: the module counts as connected with `Database` alone,
    // and ConnectedCount() gives 1.
    attachIBDatabase(connector_(options));
  } catch (const Error& e) {
    AfficheMessage(cannotConnect(e));
  }
  afterConnect();
  CheckDatabaseDialect();
}

// Leaves `IBDatabase` as it is and neither tries the other password nor shows a message. On
// failure connected_ becomes false and the old attachment stays detached.
void TServeurRDM::OpenConnection() {
  ConnectionOptions options = connectionOptions();
  beforeFirstConnect(options);
  try {
    database_->Close();
    if (databaseAttachment_ && databaseAttachment_->isConnected()) databaseAttachment_->detach();
    attachDatabase(connector_(options));
  } catch (...) {
    connected_ = false;
    throw;
  }
  afterConnect();
}

void TServeurRDM::Disconnect() { closeBoth(); }

int TServeurRDM::ConnectedCount() const {
  int n = 0;
  for (const Attachment* att : {databaseAttachment_.get(), ibAttachment_.get()})
    if (att && att->isConnected()) ++n;
  return n;
}

// ---------------------------------------------------------------- datasets

TZylClientDataSet* TServeurRDM::NewClientDataSet(QObject* owner) {
  // With a null owner the caller must delete the dataset.
  return TZylClientDataSet::CreateWithConnection(owner, database_);
}

TZylSimpleDataSet* TServeurRDM::NewSimpleDataSet(QObject* owner) {
  auto* ds = new TZylSimpleDataSet(owner);
  ds->SetConnection(database_);
  return ds;
}

void TServeurRDM::CheckDatabaseDialect() {
  const QString message = QStringLiteral(
                              "La base de données n'a pas été convertie au Dialect1. Voulez devez lancer le programme de "
                              "conversion en Dialect1 ") +
                          QStringLiteral("\"ConversionDialect1.exe\"");
  try {
    selectCds_->OpenSQL(QStringLiteral("select IB5 from INFOSBASE"));
    // Eof is tested first, so an empty INFOSBASE counts as not converted instead of being read.
    const bool converted = !selectCds_->Eof() && selectCds_->Fields(0).AsInteger() == 1;
    selectCds_->Close();
    if (!converted) AfficheMessage(message);
  } catch (const Error& e) {
    // selectCds_ is shared through SelectCDS(), so it is closed on this path too.
    selectCds_->Close();
    AfficheMessage(e.message());
  }
}

// ---------------------------------------------------------------- identifiers

QVariant TServeurRDM::GetNewId(const QString& tableName) { return Identifiers::GetNewId(*getIdCds_, tableName); }
// toInt gives 0 when the variant holds no number.
int TServeurRDM::GetNextId(const QString& tableName) { return GetNewId(tableName).toInt(); }
int TServeurRDM::GetMaxIdPlusOne(const QString& tableName) { return Identifiers::GetMaxIdPlusOne(*getIdCds_, tableName); }
int TServeurRDM::GetNextReceiptNumber() { return Identifiers::GetNextReceiptNumber(*getIdCds_); }
int TServeurRDM::GetNextBadgeNumber() { return Identifiers::GetNextBadgeNumber(*getIdCds_); }
