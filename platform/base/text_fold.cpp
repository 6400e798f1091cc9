#include "platform/base/text_fold.h"

namespace {
// Plain form of the Windows-1252 letters U+00C0..U+00FF, case kept; nullptr
// for the two signs of that range (multiplication and division).
const char* const kLatin1[64] = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",     // C0-CF
    "D", "N", "O", "O", "O", "O", "O", nullptr, "O", "U", "U", "U", "U", "Y", "TH", "ss",  // D0-DF
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",     // E0-EF
    "d", "n", "o", "o", "o", "o", "o", nullptr, "o", "u", "u", "u", "u", "y", "th", "y",   // F0-FF
};

// The letters Windows-1252 places in 0x80..0x9F.
const char* extraLetter(char16_t u) {
  switch (u) {
    case 0x0160: return "S";   // Š
    case 0x0161: return "s";   // š
    case 0x017D: return "Z";   // Ž
    case 0x017E: return "z";   // ž
    case 0x0152: return "OE";  // Œ
    case 0x0153: return "oe";  // œ
    case 0x0178: return "Y";   // Ÿ
    case 0x0192: return "f";   // ƒ
    default: return nullptr;
  }
}

// Outside Windows-1252 (names typed into a UTF-8 database), a letter that
// decomposes into a base letter and marks folds to its base letter.
QChar baseLetter(QChar c) {
  while (c.decompositionTag() == QChar::Canonical) {
    const QString d = c.decomposition();
    if (d.isEmpty() || d[0].isSurrogate()) break;
    c = d[0];
  }
  return c;
}

void appendFolded(QString& out, QChar c) {
  const char16_t u = c.unicode();
  if (u < 0xC0) {
    if (u >= 0x80) {
      if (const char* plain = extraLetter(u)) { out += QLatin1String(plain); return; }
    }
    out += c;
    return;
  }
  if (u <= 0xFF) {
    const char* plain = kLatin1[u - 0xC0];
    if (plain) out += QLatin1String(plain);
    else out += c;
    return;
  }
  if (const char* plain = extraLetter(u)) { out += QLatin1String(plain); return; }
  if (c.isSurrogate()) { out += c; return; }
  out += baseLetter(c);
}
}  // namespace

QString foldAccents(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) appendFolded(out, c);
  return out;
}

QString foldUpper(QStringView text) {
  QString out = foldAccents(text);
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    if (u >= 'a' && u <= 'z') c = QChar(u - 32);
    // The micro sign's capital is Greek: it stays as typed.
    else if (u >= 0x80 && u != 0xB5 && !c.isSurrogate() && c.isLower()) c = c.toUpper();
  }
  return out;
}
