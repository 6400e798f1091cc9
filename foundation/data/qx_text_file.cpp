/*
 * Writes text to a file in UTF-8 and moves its content to a dated save when it grows too large.
 * Public writes go through put(), which opens the file when needed, then through counted(), which
 * measures the size only from time to time. KeepOpen decides whether the file stays open between
 * writes. The path must be set before the first write.
 */
#include "foundation/data/qx_text_file.h"
#include "foundation/data/zyl_tools.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/fichier_prive.h"
#include "platform/base/message_exception.h"
#include <QtCore/QFileInfo>
#include <QtCore/QtGlobal>

namespace {
QString now() { return DateTime::now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); }
}  // namespace

QXTextFile::~QXTextFile() { file_.close(); }

void QXTextFile::SetpathFileName(const QString& path) {
  path_ = path;
  file_.close();
  file_.setFileName(path);
  // Only a missing file is created here; an existing one keeps its content and is opened by the
  // first write.
  if (!QFileInfo::exists(path) && OuvrirFichierPrive(file_, QIODevice::WriteOnly | QIODevice::Truncate) && !KeepOpen)
    file_.close();
  const QString suffix = QFileInfo(path).suffix().toLower();
  html_ = suffix == QLatin1String("html") || suffix == QLatin1String("htm");
}

void QXTextFile::SetMaxLines(int bytes) {
  maxLines_ = bytes;
  // The interval is a number of lines: a limit of 1000000 bytes gives 100, while 99999 or less
  // gives 30.
  checkInterval_ = bytes > 99999 ? bytes / 10000 : 30;
}

void QXTextFile::put(const QString& text, bool withLineEnd) {
  // Without a line end the text is written bare, even in HTML. The text itself is not escaped, so
  // markup in it reaches the page.
  QByteArray bytes;
  if (!withLineEnd) bytes = text.toUtf8();
  else if (html_) bytes = "<br>" + text.toUtf8();
  else bytes = text.toUtf8() + "\r\n";
  if (!file_.isOpen()) {
    if (OpenOnFirstLine) throw Error(QStringLiteral("Fichier non ouvert : ") + path_);
    if (!OuvrirFichierPrive(file_, QIODevice::WriteOnly | QIODevice::Append))
      throw Error(QStringLiteral("Impossible d'écrire le fichier ") + path_ + QStringLiteral(" : ") + RaisonEchecFichier(file_));
  }
  if (file_.write(bytes) != bytes.size())
    throw Error(QStringLiteral("Impossible d'écrire le fichier ") + path_ + QStringLiteral(" : ") + RaisonEchecFichier(file_));
  // Hands each piece to the system at once, so a reader sees it even while the file stays open.
  file_.flush();
  if (!KeepOpen) file_.close();
}

void QXTextFile::counted() {
  if (maxLines_ == 0) return;
  // With an interval of 30 the check comes at the 31st line.
  if (++lineCount_ > checkInterval_) {
    try {
      CheckSize();
    } catch (const std::exception& e) {
      // The line is written; only the trimming of the file waits for the next check.
      qWarning("%s", qUtf8Printable(QStringLiteral("Taille de %1 non vérifiée : %2").arg(file_.fileName(), MessageException(e))));
    }
  }
}

void QXTextFile::WriteText(const QString& text, bool withLineEnd) {
  put(addDateTime ? now() + QLatin1Char(' ') + text : text, withLineEnd);
  counted();
}

void QXTextFile::WriteLines(const QStringList& lines, bool withLineEnd) {
  if (addDateTime) put(now(), withLineEnd);
  for (const QString& l : lines) put(l, withLineEnd);
  // Counted only after the whole group is written, so a rotation cannot split it between the save
  // and the emptied file.
  for (qsizetype i = 0; i < lines.size(); ++i) counted();
}

void QXTextFile::CheckSize() {
  // Reset before anything can fail, so a failed check is tried again after a full interval and not
  // at the next line.
  lineCount_ = 0;
  if (maxLines_ == 0) return;
  file_.close();
  if (GetFileSize64(path_) > maxLines_) Rotate();
}

void QXTextFile::Rotate() {
  file_.close();
  const QFileInfo fi(path_);
  // A save of its own, to the second with a counter when taken (an earlier
  // save is never replaced); the file is emptied only once its save has
  // been read back whole.
  const QString saved = NomFichierHorodate(fi.absolutePath(), QStringLiteral("Save_"), DateTime::now(),
                                           QLatin1Char('_') + fi.fileName(), QStringLiteral("ddMMyy'_'hh'H'mm'm'ss's'"));
  if (!ArchiverFichierPrive(path_, saved))
    throw Error(QStringLiteral("Impossible de copier le fichier ") + path_ + QStringLiteral(" vers ") + saved);
  if (OuvrirFichierPrive(file_, QIODevice::WriteOnly | QIODevice::Truncate) && !KeepOpen) file_.close();
}
