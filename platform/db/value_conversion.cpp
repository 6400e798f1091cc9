/*
 * Converts a QVariant of whatever type into the one a caller wants: money, integer, double, date
 * and time, boolean or text. Each converter tests the exact stored type through the small
 * predicates and takes the first branch that fits, so the order of the tests decides the result.
 * Byte arrays are read as Latin-1 text and parsed like strings. A value with no sensible reading
 * gives an empty optional rather than zero, and the caller must check for it; only textOf and
 * typeName return a string whatever they are given.
 */
#include "platform/db/value_conversion.h"
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QTime>
#include <cmath>
#include <limits>

namespace ValueConversion {

// Bool is left out on purpose of the list, so the converters below handle it in a branch of their
// own. The type alone counts: a string holding "12" is not integral.
bool isIntegral(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
      return true;
    default:
      return false;
  }
}

bool isFloating(const QVariant& v) {
  return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool isMoney(const QVariant& v) { return v.typeId() == qMetaTypeId<Money>(); }
bool isDecimal(const QVariant& v) { return v.typeId() == qMetaTypeId<Decimal>(); }
bool isDateTime(const QVariant& v) { return v.typeId() == qMetaTypeId<DateTime>(); }
bool isString(const QVariant& v) { return v.typeId() == QMetaType::QString; }
bool isBytes(const QVariant& v) { return v.typeId() == QMetaType::QByteArray; }

// Exact sources come before floating ones, and text goes to Money's own parser, whose failure is
// passed on as an empty result.
std::optional<Money> moneyOf(const QVariant& v) {
  if (isMoney(v)) return v.value<Money>();
  if (isDecimal(v)) return v.value<Decimal>().toMoney();
  if (isIntegral(v)) return Money::fromInt(v.toLongLong());
  if (v.typeId() == QMetaType::Bool) return Money::fromInt(v.toBool() ? 1 : 0);
  if (isFloating(v)) {
    const double d = v.toDouble();
    // Infinity and NaN have no amount to stand for them.
    if (!std::isfinite(d)) return std::nullopt;
    return Money::fromDouble(d);
  }
  if (isString(v)) return Money::parse(v.toString());
  if (isBytes(v)) return Money::parse(QString::fromLatin1(v.toByteArray()));
  return std::nullopt;
}

// Gives a signed 64-bit integer. Sources with a fraction are brought to zero decimals, and what
// does not fit the range gives nothing.
std::optional<std::int64_t> integerOf(const QVariant& v) {
  // Unsigned 64-bit values are taken before the general integral branch, where one above
  // 9223372036854775807 would turn negative.
  if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong) {
    const qulonglong u = v.toULongLong();
    if (u > qulonglong(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return std::int64_t(u);
  }
  if (isIntegral(v)) return v.toLongLong();
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
  if (isFloating(v)) {
    const double d = v.toDouble();
    // The bound lies just under 2^63, about 9.223e18, beyond which llround has no defined result.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::llround(d);
  }
  if (isString(v) || isBytes(v)) {
    const QString s = isString(v) ? v.toString().trimmed() : QString::fromLatin1(v.toByteArray()).trimmed();
    bool ok = false;
    const qlonglong n = s.toLongLong(&ok);
    if (ok) return n;
    // Text that is not a plain whole number, one with decimals for instance, is tried again as an
    // amount.
    if (auto m = Money::parse(s)) return m->toScaled(0);
    return std::nullopt;
  }
  if (isMoney(v)) return v.value<Money>().toScaled(0);
  if (isDecimal(v)) return v.value<Decimal>().toScaled(0);
  return std::nullopt;
}

std::optional<double> doubleOf(const QVariant& v) {
  if (isFloating(v) || isIntegral(v)) return v.toDouble();
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1.0 : 0.0;
  if (isMoney(v)) return v.value<Money>().toDouble();
  if (isDecimal(v)) return v.value<Decimal>().toDouble();
  if (isString(v) || isBytes(v)) {
    QString s = isString(v) ? v.toString().trimmed() : QString::fromLatin1(v.toByteArray()).trimmed();
    // Makes the French decimal comma readable: "12,5" becomes 12.5. Since each comma is replaced,
    // "1,234.5" turns into "1.234.5" and is rejected.
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (ok) return d;
  }
  return std::nullopt;
}

// Dates and times written as text: ISO or the French day/month/year. Parsed
// here rather than by the server, which reads "01/03/2024" as January 3rd.
// The parts are parsed apart so that no local time zone ever moves a wall
// clock time (02:30 on the night clocks go forward stays 02:30).
std::optional<DateTime> parseDateTimeText(const QString& text) {
  const QString s = text.trimmed();
  int sep = s.indexOf(QLatin1Char(' '));
  // The ISO form has a T right after the ten characters of the date, as in "2024-03-01T08:30".
  if (sep < 0 && s.size() > 10 && s[10] == QLatin1Char('T')) sep = 10;
  const QString datePart = sep < 0 ? s : s.left(sep);
  const QString timePart = sep < 0 ? QString() : s.mid(sep + 1).trimmed();

  auto parseTime = [](const QString& t) -> std::optional<DateTime> {
    // QTime wants the whole text to match, so the formats go from the fullest to the shortest;
    // "8:30" is accepted by the last one.
    for (const char* f : {"hh:mm:ss.zzz", "hh:mm:ss", "h:mm:ss", "hh:mm", "h:mm"}) {
      const QTime time = QTime::fromString(t, QLatin1String(f));
      if (time.isValid()) return DateTime::fromQTime(time);
    }
    return std::nullopt;
  };

  // A lone "08:30" is a time without a date and must not reach the date formats.
  if (sep < 0 && datePart.contains(QLatin1Char(':'))) return parseTime(datePart);
  std::optional<DateTime> date;
  // The day comes before the month in the formats with slashes or dots, so "01/03/2024" is the 1st
  // of March.
  for (const char* f : {"yyyy-MM-dd", "dd/MM/yyyy", "d/M/yyyy", "dd.MM.yyyy", "d.M.yyyy"}) {
    const QDate d = QDate::fromString(datePart, QLatin1String(f));
    if (d.isValid()) {
      date = DateTime::fromQDate(d);
      break;
    }
  }
  if (!date) return std::nullopt;
  if (timePart.isEmpty()) return date;
  const auto time = parseTime(timePart);
  // An unreadable time rejects the whole text instead of passing the date off as midnight.
  if (!time) return std::nullopt;
  return date->addMs(time->msOfDay());
}

// A Double is taken as a number of days. Integers, Float and Bool are not read as dates and give
// nothing.
std::optional<DateTime> dateTimeOf(const QVariant& v) {
  if (isDateTime(v)) return v.value<DateTime>();
  switch (v.typeId()) {
    case QMetaType::QDate: return DateTime::fromQDate(v.toDate());
    case QMetaType::QTime: return DateTime::fromQTime(v.toTime());
    case QMetaType::QDateTime: return DateTime::fromQDateTime(v.toDateTime());
    case QMetaType::Double: return DateTime::fromDays(v.toDouble());
    case QMetaType::QString: return parseDateTimeText(v.toString());
    case QMetaType::QByteArray: return parseDateTimeText(QString::fromLatin1(v.toByteArray()));
    default: return std::nullopt;
  }
}

// Numbers are true when not zero, but text must be one of the listed words, in any case: the
// integer 2 gives true, the text "2" gives nothing.
std::optional<bool> boolOf(const QVariant& v) {
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  if (isIntegral(v)) return v.toLongLong() != 0;
  if (isFloating(v)) return v.toDouble() != 0.0;
  if (isMoney(v)) return !v.value<Money>().isZero();
  if (isDecimal(v)) return v.value<Decimal>().raw() != 0;
  if (isString(v) || isBytes(v)) {
    const QString s = (isString(v) ? v.toString() : QString::fromLatin1(v.toByteArray())).trimmed().toLower();
    for (const char* t : {"1", "true", "t", "vrai", "oui", "o", "yes", "y"})
      if (s == QLatin1String(t)) return true;
    for (const char* f : {"0", "false", "f", "faux", "non", "n", "no"})
      if (s == QLatin1String(f)) return false;
  }
  return std::nullopt;
}

// Writes values in a form that does not depend on the user's locale, with dates as year-month-day.
QString textOf(const QVariant& v) {
  if (isString(v)) return v.toString();
  if (isMoney(v)) return v.value<Money>().toString();
  if (isDecimal(v)) return v.value<Decimal>().toString();
  if (isDateTime(v)) {
    const DateTime dt = v.value<DateTime>();
    // Midnight is written as the date alone, so a value that had an explicit 00:00 looks the same
    // as a plain date.
    if (dt.ticksOfDay() == 0) return dt.toString(QStringLiteral("yyyy-MM-dd"));
    QString text = dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    // The server reads four decimals of a second.
    if (const std::int64_t tenth = dt.ticksOfDay() % DateTime::TicksPerMs) text += QString::number(tenth);
    return text;
  }
  // The shortest digits that read back as the same double: 0.1 stays "0.1".
  if (isFloating(v)) return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
  if (v.typeId() == QMetaType::QTime) return v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
  return v.toString();
}

QString typeName(const QVariant& v) {
  return QString::fromLatin1(v.metaType().name());
}

}  // namespace ValueConversion
