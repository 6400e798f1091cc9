/*
 * Converts text to and from Windows-1252 one UTF-16 unit at a time, using a table for 0x80 to 0x9F
 * and equal values for the other bytes.
 */
#include "platform/base/win1252.h"
#include <QtCore/QHash>
#include <QtCore/QStringDecoder>

namespace {
// 0x80..0x9F; 0 marks the five unassigned codes (kept as C1 controls).
const char16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

char16_t toUnicode(unsigned char c) {
  if (c >= 0x80 && c <= 0x9F) {
    const char16_t u = kHigh[c - 0x80];
    return u ? u : char16_t(c);
  }
  return char16_t(c);
}

// Gives the byte, 0 to 255, or -1 when there is none.
int fromUnicode(char16_t u) {
  // This must precede the table search: U+0000 would otherwise match the first 0 entry and come
  // out as 0x81.
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == u) return 0x80 + i;
  if (u >= 0x80 && u <= 0x9F && kHigh[u - 0x80] == 0) return u;  // unassigned codes round-trip
  return -1;
}
}  // namespace

namespace Win1252 {
QString decode(QByteArrayView bytes) {
  QString out;
  out.resize(bytes.size());
  QChar* p = out.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) p[i] = QChar(toUnicode(static_cast<unsigned char>(bytes[i])));
  return out;
}

QByteArray encode(QStringView text, char replacement) {
  QByteArray out;
  out.reserve(text.size());
  // A character outside the basic plane is two units here, so it becomes two replacements.
  for (QChar c : text) {
    const int b = fromUnicode(c.unicode());
    out.append(b < 0 ? replacement : char(b));
  }
  return out;
}

bool canEncode(QStringView text) {
  for (QChar c : text)
    if (fromUnicode(c.unicode()) < 0) return false;
  return true;
}

QString decodeUtf8OrWin1252(QByteArrayView bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
  // Stateless makes a sequence cut off at the end count as an error, which leads to the
  // Windows-1252 reading.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = utf8.decode(bytes);
  if (!utf8.hasError()) return s;
  return decode(bytes);
}
}  // namespace Win1252
