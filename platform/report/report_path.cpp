/*
 * Finds the real file behind a template path whose case and slashes may differ from those on disk.
 * resolve splits the path, gives the last part its extension, then goes down one folder per part,
 * asking matchEntry for the true spelling at each step. Each failure raises the same Error,
 * showing the path that was looked for.
 */
#include "platform/report/report_path.h"
#include "platform/base/errors.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {
const QString kExtension = QStringLiteral(".rpt.xml");

// The template's name with its extension: "Liste.frf" and "Liste" both give "Liste.rpt.xml".
QString templateName(QString name) {
  if (name.endsWith(kExtension, Qt::CaseInsensitive)) return name;
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  // Just ".frf" is taken off: "Liste.v2" becomes "Liste.v2.rpt.xml".
  if (dot > 0 && name.mid(dot).compare(QLatin1String(".frf"), Qt::CaseInsensitive) == 0) name.truncate(dot);
  return name + kExtension;
}

// The entry of `dir` named `name` whatever its case; empty when none.
QString matchEntry(const QDir& dir, const QString& name, bool wantDir) {
  // The exact spelling wins when several entries differ only by case; otherwise the first match in
  // name order is taken.
  if (QFileInfo(dir.filePath(name)).exists() && QFileInfo(dir.filePath(name)).isDir() == wantDir) return name;
  const QDir::Filters filter = (wantDir ? QDir::Dirs : QDir::Files) | QDir::NoDotAndDotDot | QDir::Hidden;
  const QStringList entries = dir.entryList(filter, QDir::Name);
  for (const QString& entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
  return {};
}
}  // namespace

QString ReportPath::resolve(const QString& folder, const QString& relative) {
  QString rel = relative;
  rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
  QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (!parts.isEmpty()) parts.last() = templateName(parts.last());
  QString base = folder;
  while (base.endsWith(QLatin1Char('/')) || base.endsWith(QLatin1Char('\\'))) base.chop(1);
  const QString shown = base + QLatin1Char('/') + parts.join(QLatin1Char('/'));
  if (parts.isEmpty()) throw Error(QStringLiteral("le fichier état %1 n'existe pas ").arg(shown));
  QDir dir(base);
  for (int i = 0; i < parts.size(); ++i) {
    // The last part carries the extension by now, so it is never "." and the loop returns or
    // throws on it.
    const bool last = i == parts.size() - 1;
    if (parts[i] == QLatin1String(".")) continue;
    // A template never lies outside the templates folder.
    const QString entry = parts[i] == QLatin1String("..") ? QString() : matchEntry(dir, parts[i], !last);
    if (entry.isEmpty() || (!last && !dir.cd(entry)))
      throw Error(QStringLiteral("le fichier état %1 n'existe pas ").arg(shown));
    if (last) return QDir::cleanPath(dir.filePath(entry));
  }
  throw Error(QStringLiteral("le fichier état %1 n'existe pas ").arg(shown));
}
