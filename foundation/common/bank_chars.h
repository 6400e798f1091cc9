#pragma once
// Character classes of bank identifiers: plain ASCII only, whatever the
// locale, so that no accented or special letter can slip into a check.
#include <QtCore/QString>

namespace BankChars {
inline bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
inline bool isCapital(QChar c) { return c >= u'A' && c <= u'Z'; }
inline bool isLetter(QChar c) { return isCapital(c) || (c >= u'a' && c <= u'z'); }
inline bool isAlnum(QChar c) { return isDigit(c) || isLetter(c); }

// a-z upper-cased one for one; every other character kept.
inline QString upper(QString text) {
  for (QChar& c : text)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
  return text;
}
}  // namespace BankChars
