/*
 * Reads and edits an ini file as a list of text lines, so comments, blank lines and order survive
 * a change. The constructor loads and decodes the file once; lookups then find the section header
 * and search the lines up to the next one. Each writeString alters the list and saves the whole
 * file at once. The two functions at the end that take a file name open an IniFile for a single
 * call and keep its Error from the caller.
 */
#include "foundation/common/ini_file.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/text_files.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/win1252.h"
#include <QtCore/QFile>
#include <QtCore/QStringDecoder>
#include <QtCore/QtGlobal>

namespace {
// False covers two cases: bytes that are not valid UTF-8, and plain ASCII. Both are then read as
// Windows-1252.
bool isUtf8(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8.decode(bytes);  // decoding happens on conversion
  if (utf8.hasError()) return false;
  // Plain ASCII is read either way; only real UTF-8 sequences keep the file in UTF-8.
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// "[Name]" -> "Name"; empty when the line is not a section header.
QString headerName(const QString& line) {
  const QString t = line.trimmed();
  // "[]" also ends up with an empty name, so it does not count as a header.
  if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']'))) return QString();
  return t.mid(1, t.size() - 2).trimmed();
}

bool isComment(const QString& line) { return line.trimmed().startsWith(QLatin1Char(';')); }

// Key of a "key=value" line; empty for other lines.
QString lineKey(const QString& line) {
  if (isComment(line)) return QString();
  const qsizetype eq = line.indexOf(QLatin1Char('='));
  // A line that starts with '=' has no key and is passed over like one without '='.
  return eq <= 0 ? QString() : line.left(eq).trimmed();
}

QString lineValue(const QString& line) {
  // Cut at the first '=', so "a=b=c" has the value "b=c".
  QString v = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
  // One pair of matching quotes is removed, which lets a value keep blanks at its ends. The size
  // test stops a lone quote from being taken as both ends of a pair.
  if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
    v = v.mid(1, v.size() - 2);
  return v;
}
}  // namespace

IniFile::IniFile(const QString& fileName, AccesFichier acces) : fileName_(fileName), acces_(acces) {
  QFile f(fileName);
  // A file that cannot be opened leaves the list empty, and reads then give their default.
  if (!f.open(QIODevice::ReadOnly)) return;
  QByteArray bytes = f.readAll();
  // Removed before the lines are cut, or the first header would not start with '['. Its presence
  // is remembered for saving.
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    bytes.remove(0, 3);
    bom_ = true;
  }
  utf8_ = bom_ || isUtf8(bytes);
  for (const QByteArray& line : DecoupeLignes(bytes))
    lines_.append(utf8_ ? QString::fromUtf8(line) : Win1252::decode(line));
}

qsizetype IniFile::findSection(const QString& section) const {
  // The first section of that name wins, whatever its case. The test for an empty name matters:
  // without it, asking for "" would match the first line that is no header.
  for (qsizetype i = 0; i < lines_.size(); ++i)
    if (headerName(lines_[i]).compare(section, Qt::CaseInsensitive) == 0 && !headerName(lines_[i]).isEmpty()) return i;
  return -1;
}

// Index just past the section: the next header, or the number of lines for the last section.
qsizetype IniFile::sectionEnd(qsizetype header) const {
  qsizetype i = header + 1;
  while (i < lines_.size() && headerName(lines_[i]).isEmpty()) ++i;
  return i;
}

qsizetype IniFile::findKey(qsizetype header, const QString& key) const {
  // Accepts the -1 of findSection, so callers can chain the two without a test of their own.
  if (header < 0) return -1;
  const qsizetype end = sectionEnd(header);
  for (qsizetype i = header + 1; i < end; ++i)
    if (lineKey(lines_[i]).compare(key, Qt::CaseInsensitive) == 0 && !lineKey(lines_[i]).isEmpty()) return i;
  return -1;
}

bool IniFile::sectionExists(const QString& section) const { return findSection(section) >= 0; }

bool IniFile::valueExists(const QString& section, const QString& key) const {
  return findKey(findSection(section), key) >= 0;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
  const qsizetype i = findKey(findSection(section), key);
  return i < 0 ? defaultValue : lineValue(lines_[i]);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
  const QString line = key + QLatin1Char('=') + value;
  const qsizetype header = findSection(section);
  if (header < 0) {
    // Sets the new section apart with a blank line, unless the file is empty or already ends with
    // one.
    if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty()) lines_.append(QString());
    lines_.append(QLatin1Char('[') + section + QLatin1Char(']'));
    lines_.append(line);
  } else if (const qsizetype at = findKey(header, key); at >= 0) {
    // The whole line is replaced, so the key takes the caller's spelling and any quotes around the
    // old value go.
    lines_[at] = line;
  } else {
    // After the section's last non-blank line, so the blank line before the next section stays.
    qsizetype at2 = sectionEnd(header);
    while (at2 > header + 1 && lines_[at2 - 1].trimmed().isEmpty()) --at2;
    // With the lines "[A]", "x=1", "", "[B]", the end of A is 3 and steps back to 2, so the new
    // line lands right after "x=1". In a section without keys it goes directly under the header.
    lines_.insert(at2, line);
  }
  // A character Windows-1252 cannot hold moves the whole file to UTF-8; the lines are already
  // decoded, so the older ones are carried over.
  if (!utf8_ && !Win1252::canEncode(value + key + section)) utf8_ = true;
  save();
}

QStringList IniFile::sections() const {
  QStringList out;
  // A name used by two headers is listed twice, whereas keys() reads the first of them.
  for (const QString& l : lines_)
    if (!headerName(l).isEmpty()) out.append(headerName(l));
  return out;
}

QStringList IniFile::keys(const QString& section) const {
  QStringList out;
  const qsizetype header = findSection(section);
  if (header < 0) return out;
  const qsizetype end = sectionEnd(header);
  for (qsizetype i = header + 1; i < end; ++i)
    if (!lineKey(lines_[i]).isEmpty()) out.append(lineKey(lines_[i]));
  return out;
}

void IniFile::save() const {
  // Written back in the encoding it was read in.
  const EncodageFichier encodage = bom_    ? EncodageFichier::Utf8AvecBom
                                   : utf8_ ? EncodageFichier::Utf8
                                           : EncodageFichier::Windows1252;
  EcrireLignesFichier(fileName_, lines_, encodage, acces_);
}

QString LireIniDefaut(IniFile& ini, const QString& section, const QString& key, const QString& defaultValue) {
  // Asking for a missing key writes it to the file with the default. A key that is present but
  // empty also yields the default, but the file is left as it is.
  if (!ini.valueExists(section, key)) {
    ini.writeString(section, key, defaultValue);
    return defaultValue;
  }
  const QString v = ini.readString(section, key, defaultValue);
  return v.isEmpty() ? defaultValue : v;
}

QString LireFichierIniDefaut(const QString& fileName, const QString& section, const QString& key, const QString& defaultValue) {
  // A missing file gives an empty text, not the default, and is not created.
  if (!QFile::exists(fileName)) return QString();
  try {
    IniFile ini(fileName);
    return LireIniDefaut(ini, section, key, defaultValue);
  } catch (const Error&) {
    // Only writing the default can fail: the default is still the answer.
    return defaultValue;
  }
}

void EcrireFichierIni(const QString& fileName, const QString& section, const QString& key, const QString& text) {
  try {
    IniFile ini(fileName);
    ini.writeString(section, key, text);
  } catch (const Error& e) {
    // The callers keep going without the value; the reason is not lost.
    qWarning("%s", qUtf8Printable(QStringLiteral("Écriture de %1 [%2] %3 impossible : %4")
                                      .arg(fileName, section, key, MessageException(e))));
  }
}
