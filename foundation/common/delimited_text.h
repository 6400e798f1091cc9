#pragma once
// Delimited text files (";"- or ","-separated) exchanged with spreadsheets
// and the family's other programs: Windows-1252 and CR LF when written;
// UTF-8 accepted on load when the file is valid UTF-8, else Windows-1252.
//
// A field is put in double quotes only when it holds the separator, a double
// quote, a CR, a LF or a tab (its quotes doubled), and such fields are read
// back whole, those characters included (a tab outside quotes is a control
// character and is dropped); every other field is written as it is, so ordinary files stay as
// they have always been. This is the row level a dataset export or import
// calls: the dataset walks its records and hands over each row's values.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <memory>

class QFile;

// One field as written: quoted only when it must be.
QString DelimitedField(const QString& text, QChar separator);
// One record: fields joined by the separator (a quoted field may span lines).
QString DelimitedLine(const QStringList& fields, QChar separator);
// The text a dataset value is written as: empty for Null; money and
// floating values with the user's decimal separator and no group
// separator; dates dd/mm/yyyy with hh:nn:ss when they hold a time;
// booleans 1 / 0 as the database stores them.
QString DelimitedValueText(const QVariant& value);
QStringList DelimitedValueTexts(const QVariantList& values);

// The records of a text, fields unquoted. Control characters outside quoted
// fields are dropped; a quoted field keeps its line breaks.
QList<QStringList> ParseDelimitedText(const QString& text, QChar separator);

// Writes a header (when not empty) and rows to a file, replacing it.
class DelimitedWriter {
public:
  // Raises Error when the file cannot be created.
  DelimitedWriter(const QString& fileName, QChar separator);
  ~DelimitedWriter();
  DelimitedWriter(const DelimitedWriter&) = delete;
  DelimitedWriter& operator=(const DelimitedWriter&) = delete;

  void writeRow(const QStringList& fields);
  void writeRow(const QVariantList& values) { writeRow(DelimitedValueTexts(values)); }
  // Flushes and closes; raises Error when the file could not be written whole.
  void close();

private:
  QString fileName_;
  QChar separator_;
  std::unique_ptr<QFile> file_;
  bool failed_ = false;
};

void SaveDelimitedFile(const QString& fileName, QChar separator, const QStringList& header, const QList<QStringList>& rows);

// A delimited file loaded for a new dataset: one column per piece of the
// first line, every row cut or completed to that many fields.
struct DelimitedTable {
  QChar separator;            // the first ',' or ';' of the first line (outside quotes); QChar() when none (one column)
  QStringList fieldNames;     // printable ASCII of the header pieces, or "num0", "num1"… without header
  QList<QStringList> rows;
};
// With noHeader the first line is the first row and the fields are numbered.
// Raises Error when the file cannot be read.
DelimitedTable LoadDelimitedFile(const QString& fileName, bool noHeader);
