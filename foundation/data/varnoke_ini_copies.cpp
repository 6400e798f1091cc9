// Copies of the database file: a consistent copy of the live database to a
// destination, a file copied over the database (a restore), and the messages
// that say why one failed.
#include "foundation/common/files_folders.h"
#include "platform/base/fichier_prive.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/copie_base.h"
#include "foundation/data/workstation_paths.h"
#include "foundation/data/zyl_tools.h"
#include "platform/base/date_time.h"
#include "platform/db/services.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

QString EEchecSave::GetFullMessage() const {
  QString text = message();
  if (!text.isEmpty()) text += QLatin1Char('\n');
  return text + QStringLiteral("Le processus de sauvegarde n'a pu être terminé, la base est sauvée dans le fichier ") + file_;
}

// A copy of the live file could catch pages half written by this very
// process. The engine's physical backup copies the database consistently
// while it stays in use; the copy is then rebuilt into a plain database file
// at the destination.
bool TVarnokeCSv2Ini::CopyDatabaseTo(const QString& destination, bool withDatePrefix) {
  return CopyDatabaseOf(*this, GetConnectionString(), destination, withDatePrefix, &lastCopy_);
}

bool CopyDatabaseOf(const TVarnokeCSv2Ini& ini, const QString& connection, const QString& destination,
                    bool withDatePrefix, QString* copy) {
  QString target = destination;
  const QFileInfo fi(destination);
  if (!QDir().mkpath(fi.absolutePath())) return false;
  // A dated copy (the re-indexing's safety copy) never replaces an earlier
  // one: to the second, then a counter.
  if (withDatePrefix)
    target = NomFichierHorodate(fi.absolutePath(), QString(), DateTime::now(), QLatin1Char('_') + fi.fileName(),
                                QStringLiteral("dd.MM.yy_hh'H'mm'm'ss's'"));

  if (copy) *copy = target;
  const QString server = ConnectionString::ServerPart(connection);
  const QString database = ConnectionString::PathPart(connection);
  // Asked to copy the database onto itself (callers pass the copy path):
  // replacing the live file would lose it.
  const QString fileName = WorkstationPaths::FileNameOf(database);
  const QString reachable = server.isEmpty()                        ? database
                            : connection == ini.GetConnectionString() ? ini.GetDatabaseCopyPath()
                                                                      : QDir(ini.GetDatabaseFolder()).filePath(fileName);
  const QString self = QFileInfo(reachable).canonicalFilePath();
  if (!self.isEmpty() && QFileInfo(target).canonicalFilePath() == self) return false;
  const QString stamp = QStringLiteral(".%1.%2.nbk").arg(QCoreApplication::applicationPid()).arg(DateTime::now().ms());
  // The backup is written by the engine that holds the database, beside it;
  // this workstation reads it there (its own folder, or the server's share).
  const QString backupOnServer = PathCombine(WorkstationPaths::FolderOf(database), fileName + stamp);
  const QString backupHere = server.isEmpty() ? backupOnServer : QDir(ini.GetDatabaseFolder()).filePath(fileName + stamp);
  const QString rebuilt = target + QStringLiteral(".part");
  bool ok = false;
  try {
    {
      ServiceManager engine(server, server.isEmpty() ? QStringLiteral("SYSDBA") : ini.DBAUserName,
                            server.isEmpty() ? QString() : ini.DBAPassword);
      engine.nbackup(database, backupOnServer);
    }
    QFile::remove(rebuilt);
    {
      ServiceManager local(QString(), QStringLiteral("SYSDBA"), QString());
      local.nrestore(rebuilt, backupHere);
    }
    // The whole school's data: its owner's alone before it takes its name.
    if (!QFile::setPermissions(rebuilt, PermissionsFichierPrive))
      throw Error(QStringLiteral("Impossible de protéger ") + rebuilt);
    if (QFileInfo::exists(target) && !QFile::remove(target)) throw Error(QStringLiteral("Impossible de remplacer ") + target);
    ok = QFile::rename(rebuilt, target);
  } catch (const Error&) {
    ok = false;
  }
  QFile::remove(backupHere);
  QFile::remove(rebuilt);
  return ok;
}

bool TVarnokeCSv2Ini::CopyFileToDatabase(const QString& file) {
  try {
    CopyFileChecked(file, GetDatabaseCopyPath(), true);
    return true;
  } catch (const Error&) {
    return false;
  }
}

namespace {
QString serverLines(const QString& server) {
  if (server.isEmpty()) return QString();
  return QStringLiteral("\n Votre base est sur le serveur distant \"") + server + QStringLiteral("\".") +
         QStringLiteral("\n Vérifier que le répertoire \"c:\\VarnokeCSv2\" sur le serveur est partagé.");
}
}  // namespace

QString TVarnokeCSv2Ini::GetBackupErrorMessage(const QString& destination) const {
  return QStringLiteral(" Impossible de sauvegarder le fichier base de données \"") + GetDatabaseCopyPath() +
         QStringLiteral("\" vers sa destination \"") + destination + QStringLiteral("\". ") + serverLines(BaseServer);
}

QString TVarnokeCSv2Ini::GetRestoreErrorMessage(const QString& file) const {
  if (QFileInfo::exists(file))
    return QStringLiteral(" Impossible de restaurer le fichier base de données \"") + file + QStringLiteral("\" ") +
           serverLines(BaseServer);
  return QStringLiteral(" Le fichier a restauré \"") + file + QStringLiteral("\" n'existe pas ");
}
