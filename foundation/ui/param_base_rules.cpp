/*
 * Splits and joins connection strings and keeps the list of known databases as plain text. The
 * functions hold no state: a caller loads the list, reorders it with MoveToTop and saves it whole.
 */
#include "foundation/ui/param_base_rules.h"
#include "foundation/common/text_files.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace ParamBase {

ServerAndFile SplitConnectionString(const QString& text) {
  const qsizetype colon = text.indexOf(QLatin1Char(':'));
  // No colon gives -1, which also falls below 2. Later colons are left in the file part:
  // "srv/3051:D:\x.gdb" gives "D:\x.gdb".
  if (colon < 2) return {QString(), text};
  return {text.left(colon), text.mid(colon + 1)};
}

QString JoinConnectionString(const QString& server, const QString& file) {
  return server.isEmpty() ? file : server + QLatin1Char(':') + file;
}

QStringList LoadKnownDatabases(const QString& folder) {
  const QString path = QDir(folder).filePath(KnownDatabasesFileName);
  if (!QFileInfo::exists(path)) return {};
  QStringList out;
  for (const QString& line : LireFichierTexte(path).texte.split(QLatin1Char('\n'))) {
    const QString l = line.trimmed();
    if (!l.isEmpty()) out << l;
  }
  return out;
}

void SaveKnownDatabases(const QString& folder, const QStringList& lines) {
  // Written as the other programs of the installation read text files:
  // Windows-1252 and CR LF.
  QString text;
  for (const QString& l : lines) text += l + QStringLiteral("\r\n");
  EcrireFichierTexte(QDir(folder).filePath(KnownDatabasesFileName), text);
}

QStringList MoveToTop(QStringList lines, const QString& line) {
  // The list is a copy, so the caller's own stays unchanged.
  lines.removeAll(line);
  lines.prepend(line);
  return lines;
}

}  // namespace ParamBase
