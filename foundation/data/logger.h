#pragma once
// Text logs: lines formatted (time stamps, elapsed milliseconds, HTML line
// breaks), filtered by level, kept in memory and appended to the file in
// batches. A file grown above 1,000,000 bytes is moved aside under a dated
// name. Lines that could not be written stay in memory for the next try.
#include "platform/base/date_time.h"
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <exception>
#include <functional>

// The memo of a form that shows the lines as they come. The ui side fills
// the three calls; the logger forgets the memo once `memo` is destroyed.
struct LogEcho {
  QPointer<QObject> memo;
  std::function<void(const QString&)> append;
  std::function<int()> lineCount;
  std::function<void()> clear;
};

class TLogger : public QObject {
public:
  static constexpr qint64 SizeLimit = 1000000;

  // The executable's path + ".log.txt", level 6.
  explicit TLogger(QObject* owner = nullptr);
  // An empty name gives "log.txt"; the file's folder is created when missing.
  TLogger(QObject* owner, const QString& fileName, int level);
  static TLogger* CreateLog(QObject* owner, const QString& fileName, int level) {
    return new TLogger(owner, fileName, level);
  }
  // Buffers " - Arrêt du log - " and the date, and flushes.
  ~TLogger() override;

  void Write(const QString& text, int level = 1);
  void WriteLines(const QStringList& lines, int level = 1);
  void LogWithDate(const QString& text, int level = 1);
  // Appends the buffered lines; they leave the buffer only once written.
  // Returns whether the buffer was written (true when there was nothing).
  bool Flush();
  // The buffered lines become the whole file; false when it cannot be written.
  bool SaveBuffer();
  void FlushEachLine() { flushThreshold_ = 1; }
  const QStringList& GetLines() const { return lines_; }
  // Copies the file to "<name without extension>.copy.<extension>"; returns that name.
  QString CopyLogFile();

  const QString& FileName() const { return fileName_; }
  bool Html() const { return html_; }
  int Level = 6;
  bool DateMode = false;
  bool ElapsedMode = false;
  int FlushThreshold() const { return flushThreshold_; }
  void SetFlushThreshold(int lines) { flushThreshold_ = std::max(1, lines); }
  void SetEcho(const LogEcho& echo) { echo_ = echo; }
  void ClearEcho() { echo_ = LogEcho(); }

  // The clock of the time stamps; tests set a fixed one.
  std::function<DateTime()> Now = [] { return DateTime::now(); };

private:
  QString header();
  void echo(const QStringList& lines);
  // The file grown above the limit is moved aside; true when it was.
  bool rotate();

  QStringList lines_;
  QString fileName_;
  bool html_ = false;
  bool stopping_ = false;
  int flushThreshold_ = 1000;
  int flushCount_ = 0;
  DateTime previous_;
  qint64 lastElapsed_ = 0;
  LogEcho echo_;
};

// The application log ("LogClient.txt", level 6, with dates) and the
// diagnostic log, created by the main window and the start-up sequence; a
// third one is never set by this program.
TLogger* ApplicationLog();
void SetApplicationLog(TLogger* logger);
TLogger* DiagnosticLog();
void SetDiagnosticLog(TLogger* logger);
TLogger* AuxLog();
void SetAuxLog(TLogger* logger);

// The log routines never fail their caller and do nothing without their log.
// `withDate` prefixes the date and time and " : " unless the log dates its lines.
void LogMessage(const QString& text, bool withDate = false, int level = 1);
// An error a routine chose not to raise: "<context> : <its text>" in the
// application log, or on the warning channel when there is no log, never lost.
void LogError(const QString& context, const std::exception& error);
void LogLines(const QStringList& lines, int level = 1);
void LogDiagnostic(const QString& text, bool withDate = false);
void LogAux(const QString& text);
