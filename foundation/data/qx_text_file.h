#pragma once
// A text file written line by line, optionally time-stamped, in HTML (lines
// opened by "<br>") when its extension is .html or .htm, and rotated when
// it grows above MaxLines bytes (despite the name: a size).
#include <QtCore/QFile>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QXTextFile : public QObject {
public:
  explicit QXTextFile(QObject* owner = nullptr) : QObject(owner) {}
  ~QXTextFile() override;

  const QString& pathFileName() const { return path_; }
  // Closes the current file; creates the new one empty when it does not exist.
  virtual void SetpathFileName(const QString& path);
  bool KeepOpen = true;
  // A file that is not open is not opened again by a write: the write raises.
  bool OpenOnFirstLine = false;
  int MaxLines() const { return maxLines_; }
  virtual void SetMaxLines(int bytes);
  bool addDateTime = false;

  virtual void WriteText(const QString& text, bool withLineEnd = true);
  virtual void WriteLines(const QStringList& lines, bool withLineEnd = true);
  // Rotates the file when it is above MaxLines.
  virtual void CheckSize();
  // Copies the file to "Save_ddmmyy_hhHnn_<name>" beside it, then empties it.
  virtual void Rotate();

private:
  void put(const QString& text, bool withLineEnd);
  void counted();

  QString path_;
  QFile file_;
  bool html_ = false;
  int maxLines_ = 0;
  int lineCount_ = 0;
  int checkInterval_ = 30;
};
