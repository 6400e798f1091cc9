// The database side of the workstation settings: the rows that override or
// complete the file, and the copies of the database file.
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/common/workstation.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "foundation/data/zyl_tools.h"
#include "platform/base/date_time.h"
#include "platform/base/sql_quote.h"
#include "platform/db/attachment.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

void TVarnokeCSv2Ini::LoadDatabaseSettings() {
  if (Attachment* connection = GetGlobalConnection()) LoadDatabaseSettings(*connection);
}

void TVarnokeCSv2Ini::LoadDatabaseSettings(Attachment& connection) {
  // Each step on its own: an older database lacks some of these tables.
  try {
    Transaction tr(connection, Isolation::ReadOnly);
    const QString select = QStringLiteral("select * from VRKV2INI where computer_name=");
    for (const QString& computer : {GetNomOrdinateur(), QStringLiteral("DEFAUT")}) {
      Statement st(tr, select + QuotedStr(computer));
      st.open();
      if (!st.next()) continue;
      if (!st.isNull(st.columnIndex(QStringLiteral("LOGLEVEL")))) logLevel = st.value(QStringLiteral("LOGLEVEL")).toInt();
      if (!st.isNull(st.columnIndex(QStringLiteral("LOGINDATABASE"))))
        LogInDatabase = st.value(QStringLiteral("LOGINDATABASE")).toInt() == 1;
      break;
    }
  } catch (const Error&) {
  }

  try {
    Transaction tr(connection, Isolation::ReadOnly);
    const QVariant v = selectValue(tr, QStringLiteral("select designation from SERVICE where ID=5"));
    if (v.toString().toUpper() == QLatin1String("PRESSING")) ModePressing = true;
  } catch (const Error&) {
  }

  try {
    Transaction tr(connection, Isolation::ReadOnly);
    Statement st(tr, QStringLiteral("select * from PARAM_APPLI"));
    st.open();
    if (st.next()) {
      if (const int c = st.columnIndex(QStringLiteral("NO_DELETE_IN_FORMS")); c >= 0) NoDeleteInForms = st.value(c).toInt() == 1;
      if (const int c = st.columnIndex(QStringLiteral("ROZA3")); c >= 0) LookVersion = st.value(c).toInt() == 1 ? 1 : 2;
    }
  } catch (const Error& e) {
    if (debug) AfficheMessage(e.message());
  }

  try {
    Transaction tr(connection, Isolation::ReadOnly);
    BadgeModele13 = selectValue(tr, QStringLiteral("select MODELE_BADGE from PARAM_BADGES")).toInt() == 13;
  } catch (const Error&) {
  }

  try {
    Transaction tr(connection, Isolation::ReadOnly);
    BJTicket = selectValue(tr, QStringLiteral("select valeur from PARAMS where section=") + QuotedStr(QStringLiteral("BJ")) +
                                   QStringLiteral(" and designation=") + QuotedStr(QStringLiteral("BJTicket")))
                   .toString() == QLatin1String("1");
  } catch (const Error&) {
  }
}

// A copy of the live file could catch pages half written by this very
// process. The engine's physical backup copies the database consistently
// while it stays in use; the copy is then rebuilt into a plain database file
// at the destination.
bool TVarnokeCSv2Ini::CopyDatabaseTo(const QString& destination, bool withDatePrefix) {
  QString target = destination;
  const QFileInfo fi(destination);
  if (!QDir().mkpath(fi.absolutePath())) return false;
  if (withDatePrefix)
    target = QDir(fi.absolutePath())
                 .filePath(DateTime::now().toString(QStringLiteral("dd.MM.yy_hh'H'mm")) + QLatin1Char('_') + fi.fileName());

  lastCopy_ = target;
  const QString connection = GetConnectionString();
  const QString server = ConnectionString::ServerPart(connection);
  const QString database = ConnectionString::PathPart(connection);
  // Asked to copy the database onto itself (callers pass the copy path):
  // replacing the live file would lose it.
  const QString self = QFileInfo(server.isEmpty() ? database : GetDatabaseCopyPath()).canonicalFilePath();
  if (!self.isEmpty() && QFileInfo(target).canonicalFilePath() == self) return false;
  const QString stamp = QStringLiteral(".%1.%2.nbk").arg(QCoreApplication::applicationPid()).arg(DateTime::now().ms());
  // The backup is written by the engine that holds the database, beside it;
  // this workstation reads it there (its own folder, or the server's share).
  const QString backupOnServer = PathCombine(WorkstationPaths::FolderOf(database), GetBaseFileName() + stamp);
  const QString backupHere =
      server.isEmpty() ? backupOnServer : QDir(GetDatabaseFolder()).filePath(GetBaseFileName() + stamp);
  const QString rebuilt = target + QStringLiteral(".part");
  bool ok = false;
  try {
    {
      ServiceManager engine(server, server.isEmpty() ? QStringLiteral("SYSDBA") : DBAUserName,
                            server.isEmpty() ? QString() : DBAPassword);
      engine.nbackup(database, backupOnServer);
    }
    QFile::remove(rebuilt);
    {
      ServiceManager local(QString(), QStringLiteral("SYSDBA"), QString());
      local.nrestore(rebuilt, backupHere);
    }
    if (QFileInfo::exists(target) && !QFile::remove(target)) throw Error(QStringLiteral("Impossible de remplacer ") + target);
    ok = QFile::rename(rebuilt, target);
  } catch (const Error&) {
    ok = false;
  }
  QFile::remove(backupHere);
  QFile::remove(rebuilt);
  return ok;
}
