/*
 * Works out where files live on this workstation and takes connection strings apart. Windows paths
 * kept in the settings are turned into local ones: drive paths lose their letter, the old install
 * folder is swapped for the current one, and network shares are mapped under a mount root.
 * FindIniFile picks the settings file and may copy it into the user's install folder. Apart from
 * that copy, the functions work on text and the environment and keep no state.
 */
#include "foundation/data/workstation_paths.h"
#include "platform/base/fichier_prive.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace WorkstationPaths {

QString DefaultInstallFolder() {
  const QString env = qEnvironmentVariable("VARNOKE_HOME");
  return env.isEmpty() ? QDir::homePath() + QStringLiteral("/VarnokeCSv2") : QDir::cleanPath(env);
}

QString DefaultDatabasePath() { return DefaultInstallFolder() + QStringLiteral("/database/data.gdb"); }

QString SharesRoot() {
  const QString env = qEnvironmentVariable("VARNOKE_SHARES");
  return env.isEmpty() ? QStringLiteral("/mnt") : QDir::cleanPath(env);
}

// Cuts at the first slash or backslash, so ecole/3051 and ecole\fb3 both give ecole.
QString ServerHost(const QString& server) {
  const qsizetype cut = server.indexOf(QRegularExpression(QStringLiteral("[/\\\\]")));
  return (cut < 0 ? server : server.left(cut)).trimmed();
}

QString ServerShareFolder(const QString& baseServer) {
  const QString host = ServerHost(baseServer);
  if (host.isEmpty()) return QString();
  return SharesRoot() + QLatin1Char('/') + host + QStringLiteral("/VarnokeCSv2");
}

// C:\VarnokeCSv2\database\data.gdb becomes the install folder followed by /database/data.gdb, and
// D:\base\x.gdb becomes /base/x.gdb.
QString LocalPath(const QString& path, const QString& installFolder) {
  if (path.isEmpty()) return path;
  QString p = path;
  static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:(?=[\\\\/]|$)"));
  if (drive.match(p).hasMatch()) {
    p = p.mid(2);
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The lookahead demands a whole folder name, so /VarnokeCSv2Old is not taken for the install
    // folder.
    static const QRegularExpression install(QStringLiteral("^/+VarnokeCSv2(?=/|$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (const auto m = install.match(p); m.hasMatch()) p = installFolder + p.mid(m.capturedLength());
    if (p.isEmpty()) p = QStringLiteral("/");
    return p;
  }
  if (p.startsWith(QLatin1String("\\\\"))) {
    // \\server\share\rest: where the share is mounted.
    QStringList parts = p.mid(2).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? SharesRoot() : SharesRoot() + QLatin1Char('/') + parts.join(QLatin1Char('/'));
  }
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return p;
}

QString FindIniFile(const QString& givenFolder, const QString& programFolder, const QString& installFolder,
                    const QString& name, const std::function<bool(const QString&)>& canWrite) {
  auto in = [&](const QString& folder) { return QDir(folder).filePath(name); };
  if (!givenFolder.isEmpty() && QFileInfo::exists(in(givenFolder))) return in(givenFolder);
  const QString installed = in(installFolder);
  const QString program = in(programFolder);
  if (!QFileInfo::exists(program)) return installed;
  // The folder must be writable as well as the file, unless the caller supplies its own check.
  const bool writable = canWrite ? canWrite(program)
                                 : QFileInfo(program).isWritable() && QFileInfo(programFolder).isWritable();
  if (writable) return program;
  if (QFileInfo::exists(installed)) return installed;
  // The program's folder belongs to the system: this user's settings live in
  // the install folder from now on, readable by this user only.
  QDir().mkpath(installFolder);
  // If the copy fails, the program's file is still returned, so the settings can at least be read.
  if (!CopierFichierPrive(program, installed)) return program;
  return installed;
}

QString FolderOf(const QString& path) {
  // Both separators count, since the path may be a Windows one; the cut falls at the last of
  // either.
  const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  return cut < 0 ? QString() : path.left(cut + 1);
}

QString FileNameOf(const QString& path) {
  const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  return path.mid(cut + 1);
}

}  // namespace WorkstationPaths

namespace ConnectionString {

QString ServerPart(const QString& text) {
  const qsizetype colon = text.indexOf(QLatin1Char(':'));
  // A colon at index 1 follows a drive letter, as in D:\base, and -1 means there is none; neither
  // names a server. A one-letter host is therefore read as a drive.
  if (colon < 2) return QString();
  if (text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1Char('\\'))) return QString();
  return text.left(colon);
}

QString PathPart(const QString& text) {
  const QString server = ServerPart(text);
  return server.isEmpty() ? text : text.mid(server.size() + 1);
}

bool NamesServer(const QString& text) { return !ServerPart(text).isEmpty(); }

}  // namespace ConnectionString
