// Where things are: the folders and files the settings derive from the
// install folder, the database's folder and the developer's sources (read on
// Linux as workstation_paths.h says), the scripts' numbers and the skins.
#include "foundation/common/files_folders.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "foundation/data/zyl_tools.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

using WorkstationPaths::FileNameOf;
using WorkstationPaths::FolderOf;

// Supplies this object's install folder, so the other methods can translate a configured path
// without passing it each time.
QString TVarnokeCSv2Ini::LocalPath(const QString& path) const { return WorkstationPaths::LocalPath(path, installPath_); }

namespace {
QString join(const QString& folder, const QString& name) { return ConcatChemin(folder, name); }
// An empty path or a plain file does not count as a folder, so unset settings fall through to the
// next candidate.
bool folderExists(const QString& folder) { return !folder.isEmpty() && QFileInfo(folder).isDir(); }
}  // namespace

QString TVarnokeCSv2Ini::GetBaseFileName() const { return FileNameOf(BaseName); }

QString TVarnokeCSv2Ini::GetBaseFolder() const { return LocalPath(FolderOf(BaseName)); }

QString TVarnokeCSv2Ini::GetInstallFolder() const {
  if (!DBCopy.isEmpty()) return QFileInfo(QFileInfo(LocalPath(DBCopy)).absolutePath()).absolutePath();
  if (!BaseServer.isEmpty() && !IsLocalServer()) return WorkstationPaths::ServerShareFolder(BaseServer);
  return installPath_;
}

QString TVarnokeCSv2Ini::GetDatabaseFolder() const {
  // absolutePath returns no final slash, so one is added, matching the form of the server share's
  // folder below.
  if (!DBCopy.isEmpty()) return QFileInfo(LocalPath(DBCopy)).absolutePath() + QLatin1Char('/');
  if (IsLocalServer()) return GetBaseFolder();
  return WorkstationPaths::ServerShareFolder(BaseServer) + QStringLiteral("/database/");
}

// DBCopy names the file itself and is used whole; otherwise the file name from BaseName is looked
// for in the database folder.
QString TVarnokeCSv2Ini::GetDatabaseCopyPath() const {
  if (!DBCopy.isEmpty()) return LocalPath(DBCopy);
  return join(GetDatabaseFolder(), GetBaseFileName());
}

// Starts from the local installation, not from GetInstallFolder, so neither DBCopy nor a remote
// server moves this folder.
QString TVarnokeCSv2Ini::GetClosingFolder() const { return join(installPath_, QStringLiteral("database/Cloture")); }

namespace {
// A sibling of the connection's database file, on the same server.
QString siblingOf(const QString& connectionString, const QString& name) {
  // The server part is taken off before the file name is replaced and put back afterwards. With
  // server srv and a database in /data, courriers.gdb becomes srv:/data/courriers.gdb; without a
  // server only the path is returned.
  const QString server = ConnectionString::ServerPart(connectionString);
  const QString path = PathCombine(FolderOf(ConnectionString::PathPart(connectionString)), name);
  return server.isEmpty() ? path : server + QLatin1Char(':') + path;
}
}  // namespace

QString TVarnokeCSv2Ini::GetLettersDatabase() const { return siblingOf(GetConnectionString(), QStringLiteral("courriers.gdb")); }
QString TVarnokeCSv2Ini::GetReportsDatabase() const { return siblingOf(GetConnectionString(), QStringLiteral("Etats.gdb")); }

// Unlike GetLettersDatabase, this follows the install folder and not the folder of the connected
// database.
QString TVarnokeCSv2Ini::GetDefaultLettersDatabase() const {
  return join(GetInstallFolder(), QStringLiteral("database/courriers.gdb"));
}
QString TVarnokeCSv2Ini::GetDefaultReportsDatabase() const {
  return join(GetInstallFolder(), QStringLiteral("database/Etats.gdb"));
}

QString TVarnokeCSv2Ini::GetBackupFolder() const { return LocalPath(DisqueDur); }

QString TVarnokeCSv2Ini::GetReportsFolder() const {
  QString folder;
  // In debug mode three folders are tried in turn: the configured one, the one under the sources,
  // then the installation's. Each step runs only if the previous folder does not exist.
  if (debug) {
    folder = LocalPath(DebugEtatPath);
    if (!folderExists(folder)) folder = GetDebugReportsFolder();
    if (!folderExists(folder)) folder = join(installPath_, QStringLiteral("client/Etats"));
  } else {
    folder = join(installPath_, QStringLiteral("client/Etats"));
  }
  // Without the installation's folder: the templates the build copies
  // beside the program.
  if (folderExists(folder)) return folder;
  const QString aCote = GetProgramReportsFolder();
  if (folderExists(aCote)) return aCote;
  // The message names the last folder tried before the one beside the program.
  throw Error(QStringLiteral("Répertoire des états \"") + folder + QStringLiteral("\" inexistant"));
}

// Follows the same order as the reports, but the last candidate is the script folder next to the
// database, and there is no folder beside the program to fall back on. The folder returned existed
// when it was checked; otherwise the method throws.
QString TVarnokeCSv2Ini::GetScriptsFolder() const {
  QString folder;
  if (debug) {
    folder = LocalPath(DebugScriptPath);
    if (!folderExists(folder)) folder = GetDebugScriptsFolder();
    if (!folderExists(folder)) folder = join(GetBaseFolder(), QStringLiteral("script"));
  } else {
    folder = join(GetBaseFolder(), QStringLiteral("script"));
  }
  if (!folderExists(folder))
    throw Error(QStringLiteral("Répertoire des scripts \"") + folder + QStringLiteral("\" inexistant"));
  return folder;
}

// The sources' help folder is used only in debug mode and only if it exists. The installed folder
// is returned unchecked, so the caller must expect that it may be missing.
QString TVarnokeCSv2Ini::GetHelpFolder() const {
  if (debug && folderExists(GetDebugHelpFolder())) return GetDebugHelpFolder();
  return join(installPath_, QStringLiteral("Aides"));
}

QString TVarnokeCSv2Ini::GetProgramReportsFolder() {
  return join(QCoreApplication::applicationDirPath(), QStringLiteral("Etats"));
}
QString TVarnokeCSv2Ini::GetDebugReportsFolder() const { return join(LocalPath(Sourcepath), QStringLiteral("Etats")); }
QString TVarnokeCSv2Ini::GetDebugHelpFolder() const { return join(LocalPath(Sourcepath), QStringLiteral("Aides")); }
QString TVarnokeCSv2Ini::GetDebugScriptsFolder() const { return join(LocalPath(Sourcepath), QStringLiteral("Scripts")); }

QString TVarnokeCSv2Ini::GetTouchPanelFilesFolder() const {
  return join(installPath_, QStringLiteral("VRKServeur/fichiers_envoyés_par_touchpanel"));
}
QString TVarnokeCSv2Ini::GetKeyboardDllPath() const { return join(installPath_, QStringLiteral("scandup/clavier.dll")); }
QString TVarnokeCSv2Ini::GetTillIniPath() const { return join(installPath_, QStringLiteral("scandup/scandup.ini")); }
QString TVarnokeCSv2Ini::GetTillCrpPath() const { return join(installPath_, QStringLiteral("scandup/scandup.crp")); }

// ============================================================== scripts

int TVarnokeCSv2Ini::GetScriptNumber(const QString& fileName) {
  // The folders are removed first, so digits in their names do not get into the number.
  const QString name = FileNameOf(fileName);
  // Cuts at the first dot, not the last: "12.3.sql" leaves "12".
  const QString stem = name.left(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')));
  // All digits of the stem are joined, even when letters stand between them: "maj12b3.sql" gives
  // 123.
  QString digits;
  for (QChar c : stem)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
  bool ok = false;
  const int n = digits.toInt(&ok);
  // Reached when the name has no digits, since an empty text does not convert, and when the number
  // is too large for an int.
  if (!ok) throw Error(QStringLiteral("'") + digits + QStringLiteral("' n'est pas une valeur entière correcte"));
  return n;
}

int TVarnokeCSv2Ini::GetHighestScriptNumber(const QString& folder) const {
  // This stands outside the try below, so a missing default scripts folder is reported to the
  // caller and not counted as 0.
  const QString dir = folder.isEmpty() ? GetScriptsFolder() : folder;
  int highest = 0;
  for (const QString& file : ListeFichiersMasque(dir, QStringLiteral("*.sql"), false)) {
    try {
      // The file names need no particular order, as the maximum is kept along the way; a folder
      // without numbered scripts gives 0.
      highest = std::max(highest, GetScriptNumber(file));
    } catch (const Error&) {
      // A script without a number counts 0.
    }
  }
  return highest;
}

// ============================================================== skins

QString GetSkinFileName(bool versionTrois) {
  // The name is appended without a separator, so the program folder must already end with one.
  const QString file = GetDossierProgramme() + (versionTrois ? QStringLiteral("VarnokeCSv3.skn") : QStringLiteral("VarnokeCSv2.skn"));
  return QFileInfo::exists(file) ? file : QString();
}

QString GetSkinFileNameByVersion(int version) {
  // Versions other than 3 and 4 use this name.
  QString name = QStringLiteral("VarnokeCSv2.skn");
  if (version == 4 && QFileInfo::exists(QStringLiteral("VarnokeCSv4.skn"))) name = QStringLiteral("VarnokeCSv4.skn");
  else if (version == 3 && QFileInfo::exists(QStringLiteral("VarnokeCSv3.skn"))) name = QStringLiteral("VarnokeCSv3.skn");
  const QString file = GetDossierProgramme() + name;
  // An empty result tells the caller that the program folder does not hold the chosen skin.
  return QFileInfo::exists(file) ? file : QString();
}
