/*
 * Joins and trims file names as plain text, without looking at the disk, and wraps a copy and a
 * size query. A copy that is refused or fails becomes an Error carrying a message, whereas an
 * unreadable file simply has size 0.
 */
#include "foundation/data/zyl_tools.h"
#include "foundation/common/files_folders.h"
#include "platform/base/errors.h"
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

QString PathCombine(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return name;
  const QChar sep = folder.contains(QLatin1Char('/')) && !folder.contains(QLatin1Char('\\')) ? QLatin1Char('/')
                                                                                               : QLatin1Char('\\');
  // Only the folder's own separator is stripped, however often it is repeated: "/logs" and
  // "//a.txt" give "/logs/a.txt".
  QString rest = name;
  while (rest.startsWith(sep)) rest.remove(0, 1);
  return folder.endsWith(sep) ? folder + rest : folder + sep + rest;
}

void CopyFileChecked(const QString& source, const QString& destination, bool overwrite) {
  if (source == destination) return;
  const CopyResult r = CopyFileSafely(source, destination, overwrite);
  switch (r.outcome) {
    case CopyOutcome::Copied: return;
    case CopyOutcome::SameFile:
      throw Error(QStringLiteral("Copie d'un fichier sur lui-même refusée : ") + source + QStringLiteral(" vers ") +
                  destination);
    case CopyOutcome::TargetExists: throw Error(QStringLiteral("Le fichier existe déjà : ") + destination);
    case CopyOutcome::Failed: throw Error(r.error);
  }
}

std::int64_t GetFileSize64(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  return f.size();
}

QString RemoveFileExtension(const QString& name) {
  // Only the last extension goes: "a.tar.gz" gives "a.tar".
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? name : name.left(dot);
}
