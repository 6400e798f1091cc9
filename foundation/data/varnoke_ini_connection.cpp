// The database side of the workstation settings: connection strings, the
// two passwords of the database user and the count of other attachments.
#include "foundation/data/interbase_utils.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/logger.h"
#include "foundation/data/workstation_paths.h"
#include "platform/db/attachment.h"
#include "platform/db/db_error.h"
#include "platform/db/schema_runner.h"

namespace {
// The other password has one try per process.
bool g_fallbackUsed = false;

bool isPasswordError(const Error& e) {
  if (const auto* db = dynamic_cast<const DbError*>(&e); db && db->is(DbError::Kind::LoginFailed)) return true;
  return e.message().contains(QLatin1String("password"));
}
}  // namespace

QString TVarnokeCSv2Ini::GetConnectionString() const {
  if (!DBConnect.isEmpty())
    return ConnectionString::NamesServer(DBConnect) ? DBConnect : LocalPath(DBConnect);
  if (!BaseServer.isEmpty()) {
    QString server = BaseServer;
    if (!DBPort.isEmpty() && !BaseServer.contains(QLatin1Char('/'))) server += QLatin1Char('/') + DBPort;
    return server + QLatin1Char(':') + BaseName;
  }
  return LocalPath(BaseName);
}

QString TVarnokeCSv2Ini::GetConnectionStringFor(const QString& databasePath) const {
  if (databasePath.isEmpty()) throw Error(QStringLiteral("Pas de fichier base de données renseigné"));
  const QString path = ConnectionString::PathPart(databasePath);
  const QString server = ConnectionString::ServerPart(GetConnectionString());
  return server.isEmpty() ? LocalPath(path) : server + QLatin1Char(':') + path;
}

void TVarnokeCSv2Ini::SetDBConnect(const QString& text) {
  DBConnect = text;
  // The database in use is DBConnect's: the backups and restores, which work
  // on BaseName's folder and file, must act on that one.
  if (!text.isEmpty()) SetBaseNameFromDBConnect();
  const QString server = ConnectionString::ServerPart(text);
  if (server.isEmpty()) return;
  const qsizetype slash = server.indexOf(QLatin1Char('/'));
  if (slash >= 0) {
    BaseServer = server.left(slash);
    DBPort = server.mid(slash + 1, 6);
  } else {
    BaseServer = server;
  }
}

void TVarnokeCSv2Ini::SetBaseNameFromDBConnect() { BaseName = GetDBConnectPath(); }

QString TVarnokeCSv2Ini::GetDBConnectPath() const { return ConnectionString::PathPart(DBConnect); }

bool TVarnokeCSv2Ini::IsDBConnectWithAt() const { return !DBConnect.isEmpty() && DBConnect.contains(QLatin1Char('@')); }

bool TVarnokeCSv2Ini::IsLocalServer() const { return TFBConnectionString::IsLocal(WorkstationPaths::ServerHost(BaseServer)); }

QString TVarnokeCSv2Ini::GetDBPassword() const { return newpass ? AlternatePassword : Password; }

QString TVarnokeCSv2Ini::GetOtherDBPassword() const { return newpass ? Password : AlternatePassword; }

ConnectionOptions TVarnokeCSv2Ini::GetConnectionOptions() const {
  ConnectionOptions o;
  o.database = GetConnectionString();
  o.user = UserName;
  o.password = GetDBPassword();
  o.dialect = SQLDialect == QLatin1String("1") ? 1 : 3;
  return o;
}

Schema::Accounts TVarnokeCSv2Ini::GetDatabaseAccounts() const {
  Schema::Accounts a;
  if (!UserName.trimmed().isEmpty()) a.program = UserName.trimmed();
  return a;
}

bool TVarnokeCSv2Ini::PasswordFallbackUsed() { return g_fallbackUsed; }
void TVarnokeCSv2Ini::ResetPasswordFallback() { g_fallbackUsed = false; }

bool TVarnokeCSv2Ini::ConnectWithPasswordFallback(ConnectionOptions& options, std::unique_ptr<Attachment>& connection,
                                                  bool retryAtOnce, const Connector& connect) {
  const Connector open = connect ? connect : Connector([](const ConnectionOptions& o) { return Attachment::attach(o); });

  if (g_fallbackUsed) {
    // The other password has had its one try: the configured one (flipped
    // when that try worked) is the one to use, and its outcome is the answer.
    options.password = GetDBPassword();
    try {
      connection = open(options);
      return true;
    } catch (const Error& e) {
      if (retryAtOnce || isPasswordError(e)) return false;
      throw;
    }
  }

  if (!retryAtOnce) {
    try {
      connection = open(options);
      return true;
    } catch (const Error& e) {
      if (!isPasswordError(e)) throw;
    }
  }

  g_fallbackUsed = true;
  options.password = GetOtherDBPassword();
  try {
    connection = open(options);
  } catch (const Error&) {
    options.password = GetDBPassword();
    return false;
  }
  try {
    SetNewPass(!newpass);
  } catch (const Error& e) {
    // The switch is kept for this run even when the file cannot take it.
    LogError(QStringLiteral("Enregistrement de newpass impossible"), e);
  }
  return true;
}

void TVarnokeCSv2Ini::CheckOtherConnections(int allowed) const {
  const int count = CountAllOtherAttachments(*this, GetConnectionString());
  if (count > allowed)
    throw EOtherConnections(QStringLiteral("Il y a ") + QString::number(count - allowed) +
                            QStringLiteral(" autre(s) connection(s) active(s) sur la base de données"));
}
