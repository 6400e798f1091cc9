/*
 * Writes rows of values as delimited text and reads such files back into a table. On the way out
 * DelimitedValueText makes the text of a value and DelimitedLine quotes and joins the fields; the
 * lines then go out in Windows-1252, row by row through DelimitedWriter or all at once through
 * SaveDelimitedFile. On the way in LoadDelimitedFile decodes the bytes, finds the separator in the
 * first record, parses, and evens out the rows. A DelimitedWriter reports failed writes only from
 * close(), so its user must call it.
 */
#include "foundation/common/delimited_text.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/text_files.h"
#include "foundation/common/text_routines.h"
#include "platform/base/date_time.h"
#include "platform/base/decimal.h"
#include "platform/base/errors.h"
#include "platform/base/fichier_prive.h"
#include "platform/base/money.h"
#include "platform/base/win1252.h"
#include <QtCore/QFile>
#include <QtCore/QLocale>

namespace {
bool isLineBreak(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// In French 12.5 becomes "12,5". When the comma is also the separator, DelimitedField then quotes
// the number, so it remains one field.
QString withLocaleDecimal(QString plain) {
  plain.replace(QLatin1Char('.'), QLocale().decimalPoint());
  return plain;
}

// The first ',' or ';' of the first record, quoted text skipped.
QChar detectSeparator(const QString& text) {
  // A doubled quote flips this twice and changes nothing. For "a;b",c the semicolon is skipped as
  // quoted and the comma is returned.
  bool quoted = false;
  for (QChar c : text) {
    if (c == QLatin1Char('"')) quoted = !quoted;
    else if (!quoted && isLineBreak(c)) break;
    else if (!quoted && (c == QLatin1Char(',') || c == QLatin1Char(';'))) return c;
  }
  // No separator found: the null character tells ParseDelimitedText not to split, which gives a
  // single column.
  return QChar();
}
}  // namespace

// Quotes only when the text would otherwise be misread, and doubles the quotes inside: a"b becomes
// "a""b". ParseDelimitedText undoes both.
QString DelimitedField(const QString& text, QChar separator) {
  bool quote = false;
  for (QChar c : text)
    if (c == separator || c == QLatin1Char('"') || isLineBreak(c) || c == QLatin1Char('\t')) quote = true;
  if (!quote) return text;
  QString out = text;
  out.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + out + QLatin1Char('"');
}

QString DelimitedLine(const QStringList& fields, QChar separator) {
  QString line;
  for (qsizetype i = 0; i < fields.size(); ++i) {
    if (i > 0) line += separator;
    line += DelimitedField(fields[i], separator);
  }
  return line;
}

QString DelimitedValueText(const QVariant& value) {
  // A null is written like an empty text; the file does not keep the difference.
  if (!value.isValid() || value.isNull()) return QString();
  // Money, Decimal and DateTime are compared one by one because their type ids are assigned at run
  // time and cannot be case labels.
  const QMetaType type = value.metaType();
  if (type == QMetaType::fromType<Money>()) return withLocaleDecimal(value.value<Money>().toString());
  if (type == QMetaType::fromType<Decimal>()) return withLocaleDecimal(value.value<Decimal>().toString());
  if (type == QMetaType::fromType<DateTime>()) {
    const DateTime d = value.value<DateTime>();
    const QString sep = SeparateurDate();
    QString format = QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + QStringLiteral("yyyy");
    // The time is added only when it is not midnight: "05/03/2024", but "05/03/2024 14:07:00".
    if (d.msOfDay() != 0) format += QStringLiteral(" hh:mm:ss");
    return d.toString(format);
  }
  switch (type.id()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 comes out as 0.3, not
    // 0.30000000000000004.
    case QMetaType::Float: return withLocaleDecimal(QString::number(value.toDouble(), 'g', 15));
    case QMetaType::QByteArray: return Win1252::decode(value.toByteArray());
    // Converted and passed through again, so that Qt's dates get the same format as DateTime.
    case QMetaType::QDate: return DelimitedValueText(QVariant::fromValue(DateTime::fromQDate(value.toDate())));
    case QMetaType::QDateTime: return DelimitedValueText(QVariant::fromValue(DateTime::fromQDateTime(value.toDateTime())));
    default: return value.toString();
  }
}

QStringList DelimitedValueTexts(const QVariantList& values) {
  QStringList out;
  out.reserve(values.size());
  for (const QVariant& v : values) out.append(DelimitedValueText(v));
  return out;
}

// Reads character by character in two states. Inside quotes, separators and line breaks are plain
// text; outside, they end the field or the record. A quote opens a quoted field only as its first
// character, so ab"c keeps its quote, and text after a closing quote joins the same field: "a"b
// gives ab.
QList<QStringList> ParseDelimitedText(const QString& text, QChar separator) {
  QList<QStringList> records;
  QStringList record;
  QString field;
  bool atFieldStart = true;
  bool inQuotes = false;
  bool recordStarted = false;  // anything read since the last line break

  auto endField = [&] {
    record.append(field);
    field.clear();
    atFieldStart = true;
  };
  auto endRecord = [&] {
    endField();
    records.append(record);
    record.clear();
    recordStarted = false;
  };

  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (inQuotes) {
      if (c == QLatin1Char('"')) {
        // Two quotes inside a quoted field stand for one; the second is skipped so that it does
        // not close the field.
        if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
          field += c;
          ++i;
        } else {
          inQuotes = false;
        }
      } else if (c.unicode() >= 32 || isLineBreak(c) || c == QLatin1Char('\t')) {
        field += c;
      }
      continue;
    }
    if (isLineBreak(c)) {
      // CR LF counts as one break; without this skip each Windows line would be followed by an
      // extra blank record. A blank line itself gives a record of one empty field.
      if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
      endRecord();
      continue;
    }
    recordStarted = true;
    if (!separator.isNull() && c == separator) {
      endField();
    } else if (c == QLatin1Char('"') && atFieldStart) {
      inQuotes = true;
      atFieldStart = false;
    } else if (c.unicode() >= 32) {
      // Control characters are dropped here, including a tab that is not the separator; inside
      // quotes a tab is kept.
      field += c;
      atFieldStart = false;
    }
  }
  // Keeps a last line without a line break, or a quoted field left open, while a file ending in a
  // break gains no extra record. "a;" gives two fields, the second empty.
  if (recordStarted || inQuotes) endRecord();
  return records;
}

// Empties an existing file at once and raises if it cannot be opened, so a constructed writer
// starts with an open file.
DelimitedWriter::DelimitedWriter(const QString& fileName, QChar separator)
    : fileName_(fileName), separator_(separator), file_(std::make_unique<QFile>(fileName)) {
  // Rows of a table: its owner's alone.
  if (!OuvrirFichierPrive(*file_, QIODevice::WriteOnly | QIODevice::Truncate))
    throw Error(QStringLiteral("Impossible de créer le fichier ") + fileName + QStringLiteral(" : ") + RaisonEchecFichier(*file_));
}

// The QFile closes itself here, but a failed write raises nothing; only close() reports it.
DelimitedWriter::~DelimitedWriter() = default;

void DelimitedWriter::writeRow(const QStringList& fields) {
  if (!file_->isOpen()) throw Error(QStringLiteral("Le fichier ") + fileName_ + QStringLiteral(" est déjà fermé"));
  const QByteArray bytes = Win1252::encode(DelimitedLine(fields, separator_)) + "\r\n";
  // A short write is remembered rather than raised; close() turns it into an error.
  if (file_->write(bytes) != bytes.size()) failed_ = true;
}

void DelimitedWriter::close() {
  // A second call does nothing, so a failure is raised once at most.
  if (!file_->isOpen()) return;
  // Buffered bytes may fail only at this point. The reason is read before close(), which can reset
  // it, and the file is closed before raising so that it does not stay open.
  const bool flushed = file_->flush();
  const QString why = RaisonEchecFichier(*file_);
  file_->close();
  if (failed_ || !flushed) throw Error(QStringLiteral("Impossible d'écrire le fichier ") + fileName_ + QStringLiteral(" : ") + why);
}

// An empty header writes no header line; the rows then start the file, as LoadDelimitedFile
// expects with noHeader.
void SaveDelimitedFile(const QString& fileName, QChar separator, const QStringList& header, const QList<QStringList>& rows) {
  QStringList lines;
  if (!header.isEmpty()) lines.append(DelimitedLine(header, separator));
  for (const QStringList& row : rows) lines.append(DelimitedLine(row, separator));
  EcrireLignesFichier(fileName, lines, EncodageFichier::Windows1252, AccesFichier::ProprietaireSeul);
}

DelimitedTable LoadDelimitedFile(const QString& fileName, bool noHeader) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    throw Error(QStringLiteral("Impossible de lire le fichier ") + fileName + QStringLiteral(" : ") + f.errorString());
  const QString text = Win1252::decodeUtf8OrWin1252(f.readAll());

  DelimitedTable table;
  table.separator = detectSeparator(text);
  QList<QStringList> records = ParseDelimitedText(text, table.separator);
  // An empty file gives a table with neither columns nor rows, not an error.
  if (records.isEmpty()) return table;

  // A copy, because the record itself is removed from the list below when it is the header.
  const QStringList first = records.first();
  for (qsizetype i = 0; i < first.size(); ++i)
    table.fieldNames.append(noHeader ? QStringLiteral("num%1").arg(i) : AsciiImprimable(first[i]));
  // With noHeader the first record only sets the number of columns, named num0, num1 and so on,
  // and stays as data.
  if (!noHeader) records.removeFirst();

  // Every row gets the width of the first record, so an index valid in fieldNames is valid in each
  // row. With three columns, a row of five loses its last two fields and a row of two gains an
  // empty one.
  const qsizetype columns = table.fieldNames.size();
  for (QStringList& row : records) {
    if (row.size() > columns) row.resize(columns);
    while (row.size() < columns) row.append(QString());
  }
  table.rows = std::move(records);
  return table;
}
