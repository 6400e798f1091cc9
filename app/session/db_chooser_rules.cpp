/*
 * Pure text rules on paths and connection strings, with no disk access of their own: FinalName
 * learns which names are taken from the function it is given. For a copy, NeedsCopy decides,
 * CopyName and FinalName choose the name, and Substitute places it beside the configured database.
 * Both separators are accepted on input.
 */
#include "app/session/db_chooser_rules.h"
#include "foundation/data/workstation_paths.h"

namespace DbChooserRules {
namespace {
const QString kDataGdb = QStringLiteral("data.gdb");
const QString kCloture = QStringLiteral("cloture");

bool isSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

QString withSeparator(QString text, QChar separator) {
  for (QChar& c : text)
    if (isSeparator(c)) c = separator;
  return text;
}
}  // namespace

QString Description(const QString& comment, int baseSavedType, int trimestre, int an) {
  if (!comment.isEmpty()) return comment;
  if (baseSavedType == 1)
    return QStringLiteral("Cloture T") + QString::number(trimestre) + QLatin1Char(' ') + QString::number(an);
  return QString();
}

QString ClosingLabel(const QString& path) {
  const QString folder = WorkstationPaths::FolderOf(path);
  // The folder text ends with its separator, which is cut off so that its last part can be read as
  // a name: "/srv/varnoke/cloture/T1_2023/data.gdb" gives "Cloture T1_2023".
  return QStringLiteral("Cloture ") + WorkstationPaths::FileNameOf(folder.left(folder.size() - 1));
}

QString FromClosingPart(const QString& path) {
  const qsizetype at = path.indexOf(kCloture, 0, Qt::CaseInsensitive);
  return at < 0 ? QString() : path.mid(at);
}

QString CopyName(const QString& path) {
  const QString part = FromClosingPart(path);
  if (part.isEmpty()) return WorkstationPaths::FileNameOf(path);
  // Keeping the period in the name lets copies of several closings, all called data.gdb, share one
  // folder.
  return withSeparator(part, QLatin1Char('.'));
}

QString Substitute(const QString& connectionString, const QString& relative) {
  const QString serverPath = ConnectionString::PathPart(connectionString);
  // Only a leading '/' marks a Linux path; everything else gets backslashes.
  const QChar separator = serverPath.startsWith(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
  const QString replacement = withSeparator(relative, separator);
  if (connectionString.contains(kDataGdb, Qt::CaseInsensitive)) {
    QString out = connectionString;
    out.replace(kDataGdb, replacement, Qt::CaseInsensitive);
    return out;
  }
  const QString fileName = WorkstationPaths::FileNameOf(connectionString);
  return connectionString.left(connectionString.size() - fileName.size()) + replacement;
}

bool IsWorkstationFile(const QString& path) {
  return !path.isEmpty() && !ConnectionString::NamesServer(path);
}

bool NeedsCopy(const QString& baseServer, const QString& path) {
  const QString server = baseServer.trimmed();
  if (server.isEmpty() || server == QStringLiteral("localhost") || server == QStringLiteral("127.0.0.1"))
    return false;
  if (!IsWorkstationFile(path)) return false;
  const QString host = WorkstationPaths::ServerHost(server);
  // The empty host is tested first because contains() is true for an empty text, which would
  // wrongly rule out the copy.
  return host.isEmpty() || !path.contains(host, Qt::CaseInsensitive);
}

QString FinalName(const QString& name, const std::function<bool(const QString&)>& exists) {
  if (!exists(name)) return name;
  const bool gdb = name.endsWith(QStringLiteral(".gdb"), Qt::CaseInsensitive);
  const QString stem = gdb ? name.left(name.size() - 4) : name;
  const QString ext = gdb ? name.right(4) : QString();
  // Numbering starts at 2 and stops at the first free name. The extension keeps its original case.
  for (int n = 2;; ++n) {
    const QString candidate = stem + QLatin1Char('_') + QString::number(n) + ext;
    if (!exists(candidate)) return candidate;
  }
}

QString BaseSavedPath(const QString& fileName, const QString& baseServer) {
  // An empty name or one that already names a server is returned unchanged; otherwise "srv" and
  // "D:\base\data.gdb" give "srv:D:\base\data.gdb".
  if (baseServer.trimmed().isEmpty() || !IsWorkstationFile(fileName)) return fileName;
  return baseServer.trimmed() + QLatin1Char(':') + fileName;
}

}  // namespace DbChooserRules
