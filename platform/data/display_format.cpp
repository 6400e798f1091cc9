/*
 * Turns values into display text from a format string, and date formats into Qt patterns. A number
 * format is cut into sections; the first is rendered to learn the sign and whether the rounded
 * value is zero, and then another section may replace it. Rendering goes in two steps: plainDigits
 * rounds to plain digits with a point, then layout applies padding, grouping and the locale's
 * separators. Date formats are read as runs of the same letter, with a flag that tells minutes
 * from months.
 */
#include "platform/data/display_format.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include "platform/data/field_value.h"
#include <QtCore/QLocale>
#include <QtCore/QStringList>
#include <algorithm>
#include <cmath>

namespace DisplayFormat {
namespace {
// Splits at ';' outside quotes.
QStringList sections(const QString& format) {
  QStringList out;
  QString current;
  QChar quote;
  for (QChar c : format) {
    if (!quote.isNull()) {
      // The quotes stay in the piece, because render must still tell quoted text from pattern
      // characters.
      if (c == quote) quote = QChar();
      current += c;
    } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      quote = c;
      current += c;
    } else if (c == QLatin1Char(';')) {
      out << current;
      current.clear();
    } else {
      current += c;
    }
  }
  // The last piece is added even when empty, so there is at least one section and formatNumber can
  // read parts[0].
  out << current;
  return out;
}

// Inside one kind of quote the other kind is ordinary text and is kept.
QString unquote(const QString& s) {
  QString out;
  QChar quote;
  for (QChar c : s) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      else out += c;
    } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      quote = c;
    } else {
      out += c;
    }
  }
  return out;
}

bool isPatternChar(QChar c) {
  return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char('.') || c == QLatin1Char(',');
}

// "1234.5" (digits, optional point) laid out by the pattern.
QString layout(const QString& plain, const QString& pattern, const QLocale& locale) {
  const int point = pattern.indexOf(QLatin1Char('.'));
  const QString intPattern = point < 0 ? pattern : pattern.left(point);
  const QString fracPattern = point < 0 ? QString() : pattern.mid(point + 1);
  const bool grouping = intPattern.contains(QLatin1Char(','));
  const int minInt = int(intPattern.count(QLatin1Char('0')));
  // Counts the zeros before the first '#': these decimals are shown even when they are 0.
  const int minDec = [&] {
    int n = 0;
    for (QChar c : fracPattern) {
      if (c == QLatin1Char('0')) ++n;
      else if (c == QLatin1Char('#')) break;
    }
    return n;
  }();
  const int dot = plain.indexOf(QLatin1Char('.'));
  QString digits = dot < 0 ? plain : plain.left(dot);
  // Digits past the required decimals are dropped while they are zeros: under "0.0#", 1.50 becomes
  // 1.5 and 1.00 becomes 1.0.
  QString decimals = dot < 0 ? QString() : plain.mid(dot + 1);
  while (decimals.size() > minDec && decimals.endsWith(QLatin1Char('0'))) decimals.chop(1);
  // Without a '0' before the point, a lone zero disappears: 0.5 under "#.##" gives ",5" in French.
  if (digits == QLatin1String("0") && minInt == 0) digits.clear();
  while (digits.size() < minInt) digits.prepend(QLatin1Char('0'));
  if (grouping) {
    const QString sep = locale.groupSeparator();
    // Goes from the right so that earlier insertions do not shift later ones: 1234567 is split at
    // 4, then at 1, giving 1 234 567.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, sep);
  }
  QString out = digits;
  if (!decimals.isEmpty()) out += locale.decimalPoint() + decimals;
  return out;
}

// Both '0' and '#' after the point count, so "#,##0.00" rounds to 2 decimals and "0.0#" does too.
int maxDecimals(const QString& pattern) {
  const int point = pattern.indexOf(QLatin1Char('.'));
  if (point < 0) return 0;
  int n = 0;
  for (int i = point + 1; i < pattern.size(); ++i)
    if (pattern[i] == QLatin1Char('0') || pattern[i] == QLatin1Char('#')) ++n;
  return n;
}

// The absolute value rounded half away from zero, as plain digits.
QString plainDigits(const QVariant& value, int decimals, bool& negative, bool& zero) {
  // Amounts stay in Money, so the rounding works on the exact decimal and not on a binary
  // approximation.
  if (value.typeId() == FieldValue::moneyTypeId() || value.typeId() == FieldValue::decimalTypeId()) {
    Money m = FieldValue::toMoney(value);
    // A pattern with more decimals than Money holds needs no rounding; the output is then capped
    // at Money::Decimals.
    if (decimals <= Money::Decimals) m = m.round(decimals, RoundingMode::HalfUp);
    negative = m.sign() < 0;
    zero = m.isZero();
    return m.abs().toFixed(std::min(decimals, Money::Decimals));
  }
  if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
    const qlonglong n = value.toLongLong();
    negative = n < 0;
    zero = n == 0;
    QString s = QString::number(n < 0 ? -n : n);
    // Integers have nothing to round and get zeros only: 12 with one decimal is "12.0".
    if (decimals > 0) s += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return s;
  }
  const double d = FieldValue::toDouble(value);
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(std::fabs(d) * scale) / scale;
  // A value that rounds to zero loses its sign, so -0.001 with two decimals does not show as
  // -0,00.
  negative = d < 0 && rounded != 0;
  zero = rounded == 0;
  return QString::number(rounded, 'f', decimals);
}
}  // namespace

QString formatNumber(const QString& format, const QVariant& value) {
  if (!value.isValid() || value.isNull()) return {};
  const QStringList parts = sections(format);
  const QLocale locale;
  bool negative = false, zero = false;
  // The first section decides the rounding; zero and negative sections are chosen on the rounded value.
  auto render = [&](const QString& section, bool withSign) {
    // start and end mark the first and last pattern characters outside quotes. What lies before
    // and after is literal text: in "0.00 €" the pattern covers 0 to 3 and " €" follows.
    int start = -1, end = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
      const QChar c = section[i];
      if (!quote.isNull()) {
        if (c == quote) quote = QChar();
        continue;
      }
      if (c == QLatin1Char('"') || c == QLatin1Char('\'')) { quote = c; continue; }
      if (isPatternChar(c)) {
        if (start < 0) start = i;
        end = i;
      }
    }
    // A section without a pattern is pure text, and negative and zero keep their values.
    if (start < 0) return unquote(section);
    const QString pattern = section.mid(start, end - start + 1);
    const QString plain = plainDigits(value, maxDecimals(pattern), negative, zero);
    QString body = layout(plain, pattern, locale);
    if (withSign && negative) body.prepend(locale.negativeSign());
    return unquote(section.left(start)) + body + unquote(section.mid(end + 1));
  };
  // This call also sets negative and zero, so it must come before the two tests below.
  QString text = render(parts[0], true);
  if (zero && parts.size() >= 3) return render(parts[2], false);
  // The negative section writes its own sign, as in "(0.00)", hence no automatic one. An empty
  // section falls back to the first, with the locale's sign.
  if (negative && parts.size() >= 2 && !parts[1].isEmpty()) return render(parts[1], false);
  return text;
}

// Reads the format run by run: the letter, in either case, picks the part of the date and the
// length of the run its width or its name form. Unknown characters are copied as they are.
QString formatDateTime(const QString& format, const DateTime& value) {
  const QLocale locale;
  QString out;
  bool afterHour = false;
  const int n = int(format.size());
  for (int i = 0; i < n;) {
    const QChar c = format[i];
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      const int close = format.indexOf(c, i + 1);
      // An unclosed quote takes the rest of the format as text.
      const int stop = close < 0 ? n : close;
      out += format.mid(i + 1, stop - i - 1);
      i = stop + 1;
      continue;
    }
    const QChar lower = c.toLower();
    int run = 1;
    while (i + run < n && format[i + run].toLower() == lower) ++run;
    auto pad = [](int v, int w) { return QStringLiteral("%1").arg(v, w, 10, QLatin1Char('0')); };
    switch (lower.unicode()) {
      case 'd':
        if (run == 1) out += QString::number(value.day());
        else if (run == 2) out += pad(value.day(), 2);
        else if (run == 3) out += locale.dayName(value.isoDayOfWeek(), QLocale::ShortFormat);
        else out += locale.dayName(value.isoDayOfWeek(), QLocale::LongFormat);
        break;
      case 'm':
        // Only "m" and "mm" can mean minutes; "mmm" and longer are month names even after an hour.
        if (afterHour && run <= 2) {
          out += run == 1 ? QString::number(value.minute()) : pad(value.minute(), 2);
        } else if (run == 1) out += QString::number(value.month());
        else if (run == 2) out += pad(value.month(), 2);
        else if (run == 3) out += locale.monthName(value.month(), QLocale::ShortFormat);
        else out += locale.monthName(value.month(), QLocale::LongFormat);
        break;
      case 'y':
        out += run <= 2 ? pad(value.year() % 100, 2) : pad(value.year(), 4);
        break;
      case 'h':
        out += run == 1 ? QString::number(value.hour()) : pad(value.hour(), 2);
        break;
      case 'n':
        out += run == 1 ? QString::number(value.minute()) : pad(value.minute(), 2);
        break;
      case 's':
        out += run == 1 ? QString::number(value.second()) : pad(value.second(), 2);
        break;
      case 'z':
        out += run >= 3 ? pad(value.msec(), 3) : QString::number(value.msec());
        break;
      default:
        out += format.mid(i, run);
        break;
    }
    // Separators, seconds and quoted text leave the flag alone, and the minutes themselves end it.
    // In "hh:mm dd/mm" the first mm is minutes and the second the month.
    if (lower == QLatin1Char('h')) afterHour = true;
    else if (lower == QLatin1Char('m') || lower == QLatin1Char('d') || lower == QLatin1Char('y')) afterHour = false;
    i += run;
  }
  return out;
}

// Follows the same scan and the same hour rule as formatDateTime, so a change to one must be made
// in the other or an editor would read the format differently.
QString toQtDateFormat(const QString& format) {
  QString out;
  bool afterHour = false;
  const int n = int(format.size());
  for (int i = 0; i < n;) {
    const QChar c = format[i];
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      const int close = format.indexOf(c, i + 1);
      const int stop = close < 0 ? n : close;
      // Qt quotes literal text with single quotes only, so double-quoted text is converted.
      out += QLatin1Char('\'') + format.mid(i + 1, stop - i - 1) + QLatin1Char('\'');
      i = stop + 1;
      continue;
    }
    const QChar lower = c.toLower();
    int run = 1;
    while (i + run < n && format[i + run].toLower() == lower) ++run;
    switch (lower.unicode()) {
      // In Qt patterns 'M' is the month and 'm' the minute, so the case carries what the hour rule
      // decided.
      case 'm': out += (afterHour && run <= 2) ? QString(run, QLatin1Char('m')) : QString(run, QLatin1Char('M')); break;
      case 'n': out += QString(run, QLatin1Char('m')); break;
      // Letters are written in lower case because Qt patterns are case-sensitive: "DD" must become
      // "dd".
      case 'd': case 'y': case 'h': case 's': case 'z': out += QString(run, lower); break;
      default: out += format.mid(i, run); break;
    }
    if (lower == QLatin1Char('h')) afterHour = true;
    else if (lower == QLatin1Char('m') || lower == QLatin1Char('d') || lower == QLatin1Char('y')) afterHour = false;
    i += run;
  }
  return out;
}
}  // namespace DisplayFormat
