/*
 * Cleans, pads, folds, compares and converts text, returning new values except in the two
 * DosToAnsi, which change their argument. The character filters go through keepOrFill, each with
 * its own test, and the routines that fold accents do so before filtering, so that an accented
 * letter survives as a plain one. TrimAnsi prepares the text for the strict integer conversion and
 * for the removal of quotes. Malformed numbers raise Error in the strict conversions, whereas
 * HexToInt skips what it cannot read.
 */
#include "foundation/common/text_routines.h"
#include "platform/base/errors.h"
#include "platform/base/text_fold.h"
#include "platform/base/win1252.h"
#include <QtCore/QRandomGenerator>
#include <algorithm>

namespace {
bool isAsciiLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}
bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

QString upperAscii(const QString& text) {
  QString out = text;
  for (QChar& c : out) c = UpCaseAscii(c);
  return out;
}

// Keeps the characters `keep` accepts; the others become `fill` or go.
template <typename Keep>
QString keepOrFill(const QString& text, QChar fill, Keep keep) {
  // Each character is judged alone: with a fill the result keeps the length of the text, without
  // one it can only shrink.
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    if (keep(c)) out += c;
    else if (!fill.isNull()) out += fill;
  }
  return out;
}

// Blanks and control characters around the number are ignored, but the message quotes the text as
// received. An empty text or a number beyond the int range also raises Error.
int strictInt(const QString& text) {
  bool ok = false;
  const int v = TrimAnsi(text).toInt(&ok);
  if (!ok) throw Error(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(text));
  return v;
}

// The DOS-to-ANSI table of the family's programs, byte by byte.
const unsigned char* dosToAnsiTable() {
  static unsigned char table[256];
  // The lambda runs once, on the first call, and C++ makes concurrent first callers wait for it;
  // after that the table is only read.
  static const bool ready = [] {
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
    table[15] = 164;
    table[20] = 182;
    table[21] = 167;
    // Must come before the exceptions that follow, or it would overwrite them: for 138, k is 10
    // and gives 202, which is then replaced by 232.
    for (int k = 0; k <= 47; ++k) table[128 + k] = static_cast<unsigned char>(192 + k);
    table[130] = 233;
    table[135] = 231;
    table[137] = 235;
    table[138] = 232;
    static const unsigned char box1[16] = {45, 45, 45, 166, 43, 166, 166, 172, 172, 166, 166, 172, 45, 45, 45, 172};
    static const unsigned char box2[16] = {166, 84, 84, 76, 76, 45, 227, 43, 43, 45, 45, 45, 45, 166, 166, 45};
    // The rows cover 176-191 and 208-223, so 214 takes box2[6], which is 227. Bytes 192-207 and
    // those from 224 up keep their own value.
    for (int i = 0; i < 16; ++i) {
      table[176 + i] = box1[i];
      table[208 + i] = box2[i];
    }
    return true;
  }();
  Q_UNUSED(ready);
  return table;
}
}  // namespace

// QString::left returns the whole text for a negative count, hence the separate case.
QString StrGauche(const QString& text, qsizetype n) { return n <= 0 ? QString() : text.left(n); }

QString StrDroite(const QString& text, qsizetype n) {
  if (text.size() <= n) return text;
  return n <= 0 ? QString() : text.right(n);
}

QString RepeteCar(quint16 n, QChar c) { return QString(n, c); }

// Adds n fill characters whatever the length, then cuts: AB to 4 is AB and four blanks, cut to
// four characters. PadGauche mirrors this: 12 to 5 is 0000012, whose last five are 00012.
QString PadDroite(const QString& text, quint16 n, QChar fill) { return (text.left(n) + RepeteCar(n, fill)).left(n); }

QString PadGauche(const QString& text, quint16 n, QChar fill) { return (RepeteCar(n, fill) + text).right(n); }

QChar UpCaseAscii(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') ? QChar(u - 32) : c;
}

QString MajusculeSansAccent(const QString& text, bool lettersOnly, QChar fill) {
  // Folding can lengthen the text, so it comes before the filter: d'Ærø 2 becomes D'AERO 2, then
  // D_AERO__ with _ as the fill.
  const QString folded = foldUpper(text);
  if (!lettersOnly) return folded;
  return keepOrFill(folded, fill, [](QChar c) { return c.unicode() >= 'A' && c.unicode() <= 'Z'; });
}

QString SansAccent(const QString& text, bool lettersOnly, QChar fill) {
  const QString folded = foldAccents(text);
  if (!lettersOnly) return folded;
  return keepOrFill(folded, fill, isAsciiLetter);
}

void DosToAnsi(QByteArray& bytes) {
  // Bytes are replaced in place and the size is kept. The index goes through unsigned char because
  // a plain char can be negative from 128 up.
  const unsigned char* table = dosToAnsiTable();
  for (qsizetype i = bytes.size() - 1; i >= 0; --i)
    bytes[i] = static_cast<char>(table[static_cast<unsigned char>(bytes[i])]);
}

void DosToAnsi(QString& text) {
  if (text.isEmpty()) return;
  QByteArray bytes = Win1252::encode(text);
  DosToAnsi(bytes);
  text = Win1252::decode(bytes);
}

QString LettresSeules(const QString& text) { return keepOrFill(text, QChar(0), isAsciiLetter); }
QString LettresSeulesStr(const QString& text) { return LettresSeules(text); }
QString LettresOuCar(const QString& text, QChar fill) { return keepOrFill(text, fill, isAsciiLetter); }
QString ChiffresSeuls(const QString& text) { return keepOrFill(text, QChar(0), isAsciiDigit); }
QString AlphaNumOuCar(const QString& text, QChar fill) { return keepOrFill(text, fill, IsAlphaNum); }
bool IsAlphaNum(QChar c) { return isAsciiLetter(c) || isAsciiDigit(c); }

bool SansChiffre(const QString& text) {
  for (QChar c : text)
    if (isAsciiDigit(c)) return false;
  return true;
}

QString SansEspaces(const QString& text) { return keepOrFill(text, QChar(0), [](QChar c) { return c != QLatin1Char(' '); }); }
QString SansEspaces2(const QString& text) { return SansEspaces(text); }

QString SupprimeCaracteresSet(const QString& text, QStringView characters) {
  return keepOrFill(text, QChar(0), [characters](QChar c) { return !characters.contains(c); });
}
QString SupprimeCaracteres(const QString& text, QStringView characters) { return SupprimeCaracteresSet(text, characters); }

QString AsciiImprimable(const QString& text) {
  return keepOrFill(text, QChar(0), [](QChar c) { return c.unicode() >= 32 && c.unicode() <= 126; });
}

QString SansCaracteresControle(const QString& text) {
  return keepOrFill(text, QChar(0), [](QChar c) { return c.unicode() >= 32; });
}

// 127 counts as a control character here, whereas SansCaracteresControle and NomCaractere let it
// through.
bool IsCaractereControle(QChar c) { return c.unicode() < 32 || c.unicode() == 127; }

QString NomCaractere(QChar c, bool brackets) {
  if (c.unicode() >= 32) return QString(c);
  const QString name = QLatin1Char('#') + QString::number(c.unicode());
  return brackets ? QLatin1Char('(') + name + QLatin1Char(')') : name;
}

QString CaracteresControleVisibles(const QString& text) {
  QString out;
  for (QChar c : text) out += NomCaractere(c, false);
  return out;
}

QString SlashToPoint(const QString& text) {
  QString out = text;
  out.replace(QLatin1Char('/'), QLatin1Char('.'));
  return out;
}

QChar SigneEuro() { return QChar(0x20AC); }

QString EntreGuillemets(const QString& text) {
  if (text.isEmpty()) return text;
  QString out = text;
  // Each side is checked alone, so a text that only lacks its opening quote gains just that one.
  if (!out.startsWith(QLatin1Char('"'))) out.prepend(QLatin1Char('"'));
  if (!out.endsWith(QLatin1Char('"'))) out += QLatin1Char('"');
  return out;
}

QString TrimGuillemets(const QString& text) {
  const QString t = TrimAnsi(text);
  // The size test keeps a lone quote, both first and last character, from being taken for a pair.
  // A single pair is removed.
  if (t.size() > 1 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))) return t.mid(1, t.size() - 2);
  return t;
}
QString SansGuillemets(const QString& text) { return TrimGuillemets(text); }

// Compares position by position without realigning; a position counts only when both names have an
// A-Z letter there. Dupont against Dupont-Martin with n = 20 goes through 13 positions, the last
// seven skipped because the first name has six characters. An empty name never matches, even
// another empty one.
bool ComparerLettres(const QString& name1, const QString& name2, int n) {
  if (name1.isEmpty() || name2.isEmpty()) return false;
  if (n <= 0 && name1.size() != name2.size()) return false;
  const QString a = upperAscii(name1);
  const QString b = upperAscii(name2);
  qsizetype count = std::max(a.size(), b.size());
  if (n > 0) count = std::min<qsizetype>(count, n);
  for (qsizetype i = 0; i < count; ++i) {
    if (i >= a.size() || i >= b.size()) continue;
    const QChar ca = a[i];
    const QChar cb = b[i];
    const bool lettersBoth = ca.unicode() >= 'A' && ca.unicode() <= 'Z' && cb.unicode() >= 'A' && cb.unicode() <= 'Z';
    if (lettersBoth && ca != cb) return false;
  }
  return true;
}

QString IfThenStr(bool condition, const QString& first, const QString& second) { return condition ? first : second; }

QString MinStrEntier(const QString& text1, const QString& text2) {
  return strictInt(text1) < strictInt(text2) ? text1 : text2;
}

QString MaxStrEntier(const QString& text1, const QString& text2) {
  return strictInt(text1) > strictInt(text2) ? text1 : text2;
}

int HexToInt(const QString& text) {
  // Unsigned, so overflow wraps instead of being undefined: nine F digits leave FFFFFFFF, which is
  // -1 as an int.
  quint32 v = 0;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    int digit = -1;
    if (u >= '0' && u <= '9') digit = u - '0';
    else if (u >= 'A' && u <= 'F') digit = u - 'A' + 10;
    else if (u >= 'a' && u <= 'f') digit = u - 'a' + 10;
    if (digit >= 0) v = v * 16 + quint32(digit);
  }
  return static_cast<int>(v);
}
int HexStrToInt(const QString& text) { return HexToInt(text); }

std::int64_t HexToInt64(const QString& text) {
  const QString t = text.trimmed();
  // Sixteen digits fill 64 bits, so 8000000000000000 is accepted and becomes the smallest negative
  // value. The check of each character also refuses the 0x prefix that toULongLong accepts in base
  // 16.
  bool ok = !t.isEmpty() && t.size() <= 16;
  for (QChar c : t)
    if (!isAsciiDigit(c) && !((c.unicode() >= 'A' && c.unicode() <= 'F') || (c.unicode() >= 'a' && c.unicode() <= 'f'))) ok = false;
  if (!ok) throw Error(QStringLiteral("'$%1' n'est pas une valeur entière correcte").arg(text));
  return static_cast<std::int64_t>(t.toULongLong(nullptr, 16));
}

QString Int64ToHex(std::int64_t value, int minDigits) {
  // A negative value is written as its 64-bit pattern, so -1 gives sixteen F; minDigits pads but
  // never cuts.
  return QString::number(static_cast<quint64>(value), 16).toUpper().rightJustified(minDigits, QLatin1Char('0'));
}

int VariantToInt(const QVariant& value) { return value.isNull() ? 0 : value.toInt(); }

QString TrimAnsi(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size() - 1;
  while (first <= last && text[first].unicode() <= 32) ++first;
  while (last >= first && text[last].unicode() <= 32) --last;
  // For three blanks, first ends at 3 and last at 2, so the length is 0 and the result empty.
  // Unlike trimmed(), this keeps a no-break space.
  return text.mid(first, last - first + 1);
}

QString CodeAleatoire(int n) {
  static const QLatin1String alphabet("abcdefghijklmnpqrstuvwxyzABCDEFGHIJKLMNPQRSTUVWXYZ123456789");
  QString out;
  if (n <= 0) return out;
  out.reserve(n);
  // One generator seeded by the system: reseeding from the clock gave the same
  // codes to every login made within one tick of a bulk creation.
  QRandomGenerator* gen = QRandomGenerator::system();
  for (int i = 0; i < n; ++i) out += alphabet[gen->bounded(int(alphabet.size()))];
  return out;
}

bool TString::Contient(const QString& part, const QString& text, bool caseSensitive) {
  if (caseSensitive) return text.contains(part);
  return upperAscii(text).contains(upperAscii(part));
}

QString TString::Remplace(const QString& text, const QString& pattern, const QString& replacement, int flags) {
  // An empty pattern would match at position 0 and insert the replacement there.
  if (pattern.isEmpty()) return text;
  // Qt ignores the case of accented letters too, so é matches É here, which it does not in
  // Contient.
  const Qt::CaseSensitivity cs = (flags & IgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  QString out = text;
  if (flags & ReplaceAll) return out.replace(pattern, replacement, cs);
  const qsizetype at = out.indexOf(pattern, 0, cs);
  if (at >= 0) out.replace(at, pattern.size(), replacement);
  return out;
}
