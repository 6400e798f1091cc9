/*
 * Lines pass a level filter, gain their prefixes and wait in a buffer until enough have gathered
 * or the logger is destroyed; a memo may show them meanwhile. A flush appends the buffer to the
 * file and from time to time moves an oversized file aside first. The free routines send text to
 * one of three global loggers and turn exceptions into warnings. Lines deferred before the
 * application log exists are queued, then replayed when it is set.
 */
#include "foundation/data/logger.h"
#include "foundation/data/journal_differe.h"
#include "platform/base/message_exception.h"
#include "platform/base/fichier_prive.h"
#include "foundation/common/date_routines.h"
#include "foundation/data/zyl_tools.h"
#include "platform/base/dossier_prive.h"
#include "platform/base/errors.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <utility>

namespace {
// A QPointer becomes null when its logger is destroyed, so the log routines then find no log
// instead of a dangling pointer.
QPointer<TLogger> g_application;
// Lines the start-up logged before the application log existed (LogMessageDiffere).
QStringList g_enAttente;
QPointer<TLogger> g_diagnostic;
QPointer<TLogger> g_aux;

QString dateTimeText(DateTime t) { return t.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); }
}  // namespace

TLogger::TLogger(QObject* owner) : TLogger(owner, QCoreApplication::applicationFilePath() + QStringLiteral(".log.txt"), 6) {}

TLogger::TLogger(QObject* owner, const QString& fileName, int level) : QObject(owner), Level(level) {
  fileName_ = fileName.isEmpty() ? QStringLiteral("log.txt") : fileName;
  // The test covers the whole path and is case-sensitive.
  html_ = fileName_.contains(QLatin1String("htm"));
  const QString folder = QFileInfo(fileName_).absolutePath();
  if (!QFileInfo::exists(folder)) QDir().mkpath(folder);  // a failure shows at the first flush
}

TLogger::~TLogger() {
  // Set before the last Write so that it only buffers: the memo is no longer touched, and the
  // Flush below does the writing. No standard exception may leave a destructor, hence the catch.
  stopping_ = true;
  try {
    Write(QStringLiteral(" - Arrêt du log - ") + dateTimeText(Now()), 1);
    Flush();
  } catch (const std::exception& e) {
    qWarning("Écriture du journal impossible : %s", e.what());
  }
}

// Each call measures from the previous one and moves the reference: after a call at 10:00:00.000,
// one at 10:00:01.250 gives 1250. Write and WriteLines therefore call it once and reuse the text.
QString TLogger::header() {
  const DateTime now = Now();
  lastElapsed_ = now.msOfDay() - previous_.msOfDay();
  previous_ = now;
  return now.toString(QStringLiteral("hh.mm.ss.zzz")) + QStringLiteral(". Delta ms : ") + QString::number(lastElapsed_);
}

void TLogger::echo(const QStringList& lines) {
  if (!echo_.memo || !echo_.append) return;
  try {
    for (const QString& l : lines) echo_.append(l);
  } catch (const std::exception& e) {
    // A memo that fails is not the log's concern; the file still gets the lines.
    qWarning("Écho du journal impossible : %s", e.what());
  }
}

void TLogger::Write(const QString& text, int level) {
  // Tested before header(), so a filtered line does not restart the elapsed time.
  if (level > Level) return;
  const QString head = ElapsedMode ? header() : QString();
  QString line = text;
  // The date goes on first and the elapsed header in front of it, giving "header - date - text".
  if (DateMode) line = dateTimeText(Now()) + QStringLiteral(" - ") + line;
  if (ElapsedMode) line = head + QStringLiteral(" - ") + line;
  if (html_) line += QStringLiteral("<br>");
  lines_.append(line);
  if (stopping_) return;
  echo(ElapsedMode ? QStringList{head, line} : QStringList{line});
  if (lines_.size() >= flushThreshold_) Flush();
  if (echo_.memo && echo_.lineCount) {
    try {
      // The memo is emptied once it holds more than 1000 lines; the file is unaffected. If one of
      // its calls throws, the echo is dropped for good and logging goes on.
      if (echo_.lineCount() > 1000 && echo_.clear) echo_.clear();
    } catch (...) {
      echo_ = LogEcho();
    }
  }
}

// Unlike Write, this puts the date and the elapsed header on lines of their own before the batch,
// and adds no HTML break.
void TLogger::WriteLines(const QStringList& lines, int level) {
  if (level > Level) return;
  const QString head = ElapsedMode ? header() : QString();
  if (DateMode) lines_.append(dateTimeText(Now()));
  if (ElapsedMode) lines_.append(head);
  lines_.append(lines);
  if (stopping_) return;
  echo(ElapsedMode ? QStringList{head} + lines : lines);
  if (lines_.size() > flushThreshold_) {
    Flush();
    if (echo_.memo && echo_.lineCount) {
      try {
        if (echo_.lineCount() > 1000 && echo_.clear) echo_.clear();
      } catch (...) {
        echo_ = LogEcho();
      }
    }
  }
}

void TLogger::LogWithDate(const QString& text, int level) {
  if (level > Level) return;
  // Borrows Write's own date prefix for one call; a log that already dates its lines gets a single
  // date.
  const bool was = DateMode;
  DateMode = true;
  Write(text, level);
  DateMode = was;
}

bool TLogger::rotate() {
  const QString stamp = fileName_ + QLatin1Char('_') + HorodatageFichier(Now());
  // If the dated name is taken, "_2" is tried, then "_3", until a free one is found.
  QString moved = stamp + QStringLiteral(".log");
  // Twice in the same minute: the first file moved aside must stay.
  for (int n = 2; QFileInfo::exists(moved); ++n) moved = stamp + QLatin1Char('_') + QString::number(n) + QStringLiteral(".log");
  // When the rename fails, file and buffer are untouched and Flush goes on appending to the large
  // file.
  if (!QFile::rename(fileName_, moved)) return false;
  // The new file opens with where the old one went.
  lines_.prepend(QStringLiteral("Log, maxlines atteind le fichier est sauvegardé : ") + moved);
  // The result tells only that the old file was moved. If the new one cannot be written, the lines
  // stay buffered, notice included.
  if (SaveBuffer()) lines_.clear();
  return true;
}

bool TLogger::Flush() {
  if (fileName_.isEmpty()) return true;
  // The size is looked at on one call in 22: calls 1 to 21 raise the counter from 0 to 21, and the
  // 22nd resets it and checks. Calls with an empty buffer count too.
  if (flushCount_ <= 20) {
    ++flushCount_;
  } else {
    flushCount_ = 0;
    // After a move, rotate() has already tried to write the buffer, so nothing is appended here;
    // an empty buffer means it succeeded.
    if (GetFileSize64(fileName_) > SizeLimit && rotate()) return lines_.isEmpty();
  }
  if (lines_.isEmpty()) return true;
  QByteArray bytes("\r\n");
  for (const QString& l : lines_) bytes += l.toUtf8() + "\r\n";
  QFile f(fileName_);
  // A failed open, a short write or a failed flush returns before the clear, so the next Flush
  // sends the whole batch again.
  if (!OuvrirFichierPrive(f, QIODevice::WriteOnly | QIODevice::Append) || f.write(bytes) != bytes.size() || !f.flush())
    return false;
  lines_.clear();
  return true;
}

// Replaces the file's content and leaves the buffer filled; the caller clears it, or the next
// Flush would append the same lines.
bool TLogger::SaveBuffer() {
  QByteArray bytes;
  for (const QString& l : lines_) bytes += l.toUtf8() + "\r\n";
  QFile f(fileName_);
  return OuvrirFichierPrive(f, QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() &&
         f.flush();
}

QString TLogger::CopyLogFile() {
  // Flushed first so that the copy also holds the lines still in memory.
  Flush();
  const qsizetype dot = fileName_.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot < 0 ? QString() : fileName_.mid(dot);
  const QString copy = RemoveFileExtension(fileName_) + QStringLiteral(".copy.") + extension;
  // A copy of the log, private as the log is.
  if (!CopierFichierPrive(fileName_, copy))
    throw Error(QStringLiteral("Impossible de copier le fichier ") + fileName_ + QStringLiteral(" vers ") + copy);
  return copy;
}

// ---------------------------------------------------------------- global logs

TLogger* ApplicationLog() { return g_application; }
void SetApplicationLog(TLogger* logger) {
  // Assigned before the replay below, because LogMessage looks the logger up here.
  g_application = logger;
  // Folders refused before the log existed are reported in it.
  if (logger) SetJournalDossiersPrives([](const QString& note) { LogMessage(note, true); });
  else SetJournalDossiersPrives(nullptr);
  if (logger && !g_enAttente.isEmpty()) {
    // The queue is emptied before the loop, so the lines are replayed once and a line queued
    // meanwhile cannot disturb the iteration. Their date is that of the replay.
    const QStringList lignes = std::exchange(g_enAttente, {});
    for (const QString& l : lignes) LogMessage(l, true);
  }
}

void LogMessageDiffere(const QString& text) {
  if (g_application) LogMessage(text, true);
  else g_enAttente << text;
}
TLogger* DiagnosticLog() { return g_diagnostic; }
void SetDiagnosticLog(TLogger* logger) { g_diagnostic = logger; }
TLogger* AuxLog() { return g_aux; }
void SetAuxLog(TLogger* logger) { g_aux = logger; }

namespace {
// Skips its own date when the log adds one, and uses the log's clock so that a fixed clock in
// tests applies here too.
QString dated(TLogger& log, const QString& text, bool withDate) {
  if (!withDate || log.DateMode) return text;
  return dateTimeText(log.Now()) + QStringLiteral(" : ") + text;
}
}  // namespace

namespace {
// Logging never fails its caller; a log that cannot be written says so on
// the warning channel instead.
void logUnwritable(const std::exception& e) { qWarning("Écriture du journal impossible : %s", e.what()); }
}  // namespace

void LogMessage(const QString& text, bool withDate, int level) {
  try {
    // The level is checked before the text is dated, which spares the formatting for a line Write
    // would drop.
    if (TLogger* log = g_application; log && log->Level >= level) log->Write(dated(*log, text, withDate), level);
  } catch (const std::exception& e) {
    logUnwritable(e);
  }
}

void LogLines(const QStringList& lines, int level) {
  try {
    if (TLogger* log = g_application; log && log->Level >= level) log->WriteLines(lines, level);
  } catch (const std::exception& e) {
    logUnwritable(e);
  }
}

void LogDiagnostic(const QString& text, bool withDate) {
  try {
    if (TLogger* log = g_diagnostic) log->Write(dated(*log, text, withDate), 1);
  } catch (const std::exception& e) {
    logUnwritable(e);
  }
}

void LogAux(const QString& text) {
  try {
    if (TLogger* log = g_aux) log->Write(text, 1);
  } catch (const std::exception& e) {
    logUnwritable(e);
  }
}

void LogError(const QString& context, const std::exception& error) {
  const QString text = context + QStringLiteral(" : ") + MessageException(error);
  if (g_application) LogMessage(text, true);
  else qWarning("%s", qUtf8Printable(text));
}
