/*
 * Converts a QVariant between the forms that fields hold, and reads, writes and compares such
 * values by the metatype the variant carries. coerce is the way in for a field: it settles Null
 * and blank text, then hands the value to the reading for the target type. The readings test the
 * stored type first and parse text last, raising Error when the text cannot be read. compare
 * builds on those readings and falls back to toText, and same adds the handling of Null that
 * compare leaves to its caller. The registered amount reader is the one piece of state callers can
 * change.
 */
#include "platform/data/field_value.h"
#include "platform/base/date_time.h"
#include "platform/base/decimal.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/db/column_info.h"
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <cmath>
#include <limits>

bool isNumericType(FieldType t) {
  switch (t) {
    case FieldType::SmallInt: case FieldType::Integer: case FieldType::LargeInt:
    case FieldType::Float: case FieldType::Money:
      return true;
    default:
      return false;
  }
}

bool isTextType(FieldType t) { return t == FieldType::String || t == FieldType::Memo; }

bool isDateTimeType(FieldType t) {
  return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime;
}

bool isOrderableType(FieldType t) { return t != FieldType::Blob && t != FieldType::Unknown; }

const char* fieldTypeName(FieldType t) {
  switch (t) {
    case FieldType::Unknown: return "Unknown";
    case FieldType::SmallInt: return "SmallInt";
    case FieldType::Integer: return "Integer";
    case FieldType::LargeInt: return "LargeInt";
    case FieldType::Float: return "Float";
    case FieldType::Money: return "Money";
    case FieldType::String: return "String";
    case FieldType::Memo: return "Memo";
    case FieldType::Blob: return "Blob";
    case FieldType::Date: return "Date";
    case FieldType::Time: return "Time";
    case FieldType::DateTime: return "DateTime";
    case FieldType::Boolean: return "Boolean";
  }
  // Reached when the value lies outside the enumerators, for instance after a cast from an
  // integer. Leaving out a default label lets the compiler warn about a new enumerator without a
  // name.
  return "?";
}

namespace {
// Null until a reader is registered, so a caller of LecteurMontant has to test the pointer before
// calling it. toMoney below does not consult it and reads text through Money::parse.
FieldValue::LecteurMontantSaisi lecteurMontant = nullptr;
}  // namespace

namespace FieldValue {

void SetLecteurMontantSaisi(LecteurMontantSaisi lecteur) { lecteurMontant = lecteur; }
LecteurMontantSaisi LecteurMontant() { return lecteurMontant; }

namespace {
// Builds the error and leaves the throw to the caller. Both values go into one arg call because
// chained calls would also replace a marker such as %2 contained in the text itself.
Error invalid(const QString& text, const char* what) {
  return Error(QStringLiteral("'%1' n'est pas %2").arg(text, QString::fromUtf8(what)));
}

// Integers, as int or qlonglong, and booleans read as numbers.
bool isIntegral(int id) {
  return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt ||
         id == QMetaType::ULongLong || id == QMetaType::Short || id == QMetaType::UShort ||
         id == QMetaType::Bool || id == QMetaType::Char || id == QMetaType::UChar || id == QMetaType::SChar ||
         id == QMetaType::Long || id == QMetaType::ULong;
}

bool isFloating(int id) { return id == QMetaType::Double || id == QMetaType::Float; }

// out is written only on success, here and in parseDouble, so a caller can go on to another
// reading after a failure.
bool parseInt64(const QString& text, std::int64_t& out) {
  bool ok = false;
  const qlonglong v = text.trimmed().toLongLong(&ok);
  if (ok) out = v;
  return ok;
}

bool parseDouble(QString text, double& out) {
  text = text.trimmed();
  // A decimal comma is accepted by turning commas into points: "12,5" reads as 12.5, while
  // "1,234.5" becomes "1.234.5" and is refused.
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (ok && std::isfinite(v)) out = v;
  return ok && std::isfinite(v);
}

std::int64_t roundHalfEven(double v) {
  const double r = std::nearbyint(v);  // the default rounding mode is to nearest, ties to even
  // The negated test also rejects NaN, for which both comparisons are false. The bound lies a
  // little under 2^63, about 9.223e18, so the cast below stays defined. 2.5 gives 2 and 3.5 gives
  // 4.
  if (!(r >= -9.2e18 && r <= 9.2e18)) throw Error(QStringLiteral("Valeur hors limites"));
  return std::int64_t(r);
}

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }
}  // namespace

// Qt assigns the id at run time and the static caches it. Not being a compile-time constant, it
// cannot be a switch label, hence the chains of if in the readings below.
int moneyTypeId() {
  static const int id = qMetaTypeId<Money>();
  return id;
}

int decimalTypeId() {
  static const int id = qMetaTypeId<Decimal>();
  return id;
}

int dateTimeTypeId() {
  static const int id = qMetaTypeId<DateTime>();
  return id;
}

FieldType typeForColumn(const ColumnInfo& c) {
  switch (c.type) {
    case FbType::SmallInt: return FieldType::SmallInt;
    case FbType::Integer: return FieldType::Integer;
    case FbType::BigInt: return FieldType::LargeInt;
    case FbType::Numeric: return FieldType::Money;
    case FbType::Float: case FbType::Double: return FieldType::Float;
    case FbType::Char: case FbType::VarChar:
      return c.charset == 1 ? FieldType::Blob : FieldType::String;  // OCTETS text is bytes
    case FbType::Date: return FieldType::Date;
    case FbType::Time: return FieldType::Time;
    case FbType::Timestamp: return FieldType::DateTime;
    case FbType::BlobText: return FieldType::Memo;
    case FbType::BlobBinary: return FieldType::Blob;
    case FbType::Boolean: return FieldType::Boolean;
    case FbType::Null: return FieldType::Unknown;
  }
  return FieldType::Unknown;
}

bool sameStorage(FieldType from, FieldType to) {
  auto storage = [](FieldType t) {
    switch (t) {
      case FieldType::SmallInt: case FieldType::Integer: return 1;
      case FieldType::LargeInt: return 2;
      case FieldType::Float: return 3;
      case FieldType::Money: return 4;
      case FieldType::String: case FieldType::Memo: return 5;
      case FieldType::Blob: return 6;
      case FieldType::Boolean: return 8;
      default: return 0;  // dates: a Date field keeps only the day, so always coerce
    }
  };
  // Types that share a code are held in the same C++ type, as SmallInt and Integer are in an int.
  // Code 0, given to dates and Unknown, matches nothing, not even itself.
  const int s = storage(from);
  return s != 0 && s == storage(to);
}

std::int64_t toInt64(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return 0;
  const int id = v.typeId();
  if (isIntegral(id)) return v.toLongLong();
  if (isFloating(id)) return roundHalfEven(v.toDouble());
  if (id == moneyTypeId()) {
    const Money m = v.value<Money>();
    // Rounding first makes the raw count a whole multiple of Scale, so the integer division cuts
    // nothing off.
    return m.round(0).raw() / Money::Scale;
  }
  if (id == decimalTypeId()) {
    if (auto n = v.value<Decimal>().toScaled(0)) return *n;
    throw Error(QStringLiteral("Valeur hors limites"));
  }
  if (id == dateTimeTypeId()) return v.value<DateTime>().dayNumber();
  const QString text = v.toString();
  std::int64_t out = 0;
  // Whole numbers are tried first because a double holds integers exactly only up to 2^53. A text
  // such as "12,7" fails here and the second reading rounds it to 13.
  if (parseInt64(text, out)) return out;
  double d = 0;
  if (parseDouble(text, d)) return roundHalfEven(d);
  throw invalid(text, "une valeur entière correcte");
}

double toDouble(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return 0;
  const int id = v.typeId();
  if (isIntegral(id) || isFloating(id)) return v.toDouble();
  if (id == moneyTypeId()) return v.value<Money>().toDouble();
  if (id == decimalTypeId()) return v.value<Decimal>().toDouble();
  if (id == dateTimeTypeId()) return v.value<DateTime>().toDays();
  const QString text = v.toString();
  double d = 0;
  if (parseDouble(text, d)) return d;
  throw invalid(text, "une valeur en virgule flottante correcte");
}

Money toMoney(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return Money();
  const int id = v.typeId();
  if (id == moneyTypeId()) return v.value<Money>();
  if (id == decimalTypeId()) return v.value<Decimal>().toMoney();
  if (isIntegral(id)) return Money::fromInt(v.toLongLong());
  if (isFloating(id)) return Money::fromDouble(v.toDouble());
  const QString text = v.toString();
  if (auto m = Money::parse(text)) return *m;
  throw invalid(text, "une valeur en virgule flottante correcte");
}

DateTime toDateTime(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return DateTime();
  const int id = v.typeId();
  if (id == dateTimeTypeId()) return v.value<DateTime>();
  if (id == QMetaType::QDate) return DateTime::fromQDate(v.toDate());
  if (id == QMetaType::QTime) return DateTime::fromQTime(v.toTime());
  if (id == QMetaType::QDateTime) return DateTime::fromQDateTime(v.toDateTime());
  if (isIntegral(id) || isFloating(id)) return DateTime::fromDays(v.toDouble());
  if (id == moneyTypeId()) return DateTime::fromDays(v.value<Money>().toDouble());
  const QString text = v.toString();
  DateTime out;
  if (parseDateTime(text, out)) return out;
  throw invalid(text, "une date et heure correcte");
}

bool toBool(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return false;
  const int id = v.typeId();
  if (id == QMetaType::Bool) return v.toBool();
  if (isIntegral(id) || isFloating(id)) return v.toDouble() != 0;
  if (id == moneyTypeId()) return !v.value<Money>().isZero();
  if (id == decimalTypeId()) return v.value<Decimal>().raw() != 0;
  const QString text = v.toString().trimmed();
  // Text must match one of three spellings for each answer, so "2" raises although the number 2 is
  // true. A blank text raises too, but coerce has already made it Null before calling here.
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
      text.compare(QLatin1String("vrai"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
    return true;
  if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
      text.compare(QLatin1String("faux"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
    return false;
  throw invalid(text, "une valeur booléenne correcte");
}

QByteArray toBytes(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
  // Other types become bytes through their machine text: the integer 12 gives the two characters
  // "12", not its binary form.
  return toText(v).toUtf8();
}

// Tries a day-first date, then an ISO one, then a time alone. The day-first pattern cannot take an
// ISO date, since it wants a separator after at most two digits. out is left untouched when the
// result is false.
bool parseDateTime(const QString& input, DateTime& out) {
  static const QRegularExpression dmy(QStringLiteral(
      R"(^\s*(\d{1,2})[/.-](\d{1,2})[/.-](\d{2,4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:[.,](\d{1,3}))?)?)?\s*$)"));
  static const QRegularExpression iso(QStringLiteral(
      R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:[.,](\d{1,3}))?)?)?\s*$)"));
  static const QRegularExpression hms(QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*$)"));
  auto timeOf = [](const QRegularExpressionMatch& m, int first, std::int64_t& ms) {
    const int h = m.captured(first).toInt(), n = m.captured(first + 1).toInt(), s = m.captured(first + 2).toInt();
    const QString z = m.captured(first + 3);
    // The fraction is padded on the right because its first digit counts tenths: ".5" becomes
    // "500", hence 500 ms, and ".05" becomes "050", hence 50 ms.
    const int msec = z.isEmpty() ? 0 : z.leftJustified(3, QLatin1Char('0')).toInt();
    if (h > 23 || n > 59 || s > 59) return false;
    ms = ((std::int64_t(h) * 60 + n) * 60 + s) * 1000 + msec;
    return true;
  };
  int y = 0, mo = 0, d = 0;
  QRegularExpressionMatch m = dmy.match(input);
  bool dated = false;
  if (m.hasMatch()) {
    d = m.captured(1).toInt(); mo = m.captured(2).toInt(); y = m.captured(3).toInt();
    // Two-digit years turn at 50: 49 gives 2049 and 50 gives 1950.
    if (m.captured(3).size() <= 2) y += y < 50 ? 2000 : 1900;
    dated = true;
  } else if ((m = iso.match(input)).hasMatch()) {
    y = m.captured(1).toInt(); mo = m.captured(2).toInt(); d = m.captured(3).toInt();
    dated = true;
  }
  if (dated) {
    if (!DateTime::isValidDate(y, mo, d)) return false;
    std::int64_t ms = 0;
    // Group 4 is the hour in both date patterns, so one reader serves both. Without a time, ms
    // stays 0 and the result is midnight.
    if (!m.captured(4).isEmpty() && !timeOf(m, 4, ms)) return false;
    out = DateTime::fromDate(y, mo, d).addMs(ms);
    return true;
  }
  m = hms.match(input);
  if (!m.hasMatch()) return false;
  // Missing seconds give an empty capture, which toInt reads as 0.
  const int h = m.captured(1).toInt(), n = m.captured(2).toInt(), s = m.captured(3).toInt();
  if (h > 23 || n > 59 || s > 59) return false;
  out = DateTime::fromTime(h, n, s);
  return true;
}

QVariant coerce(FieldType type, const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  const int id = v.typeId();
  // Blank text means no value for a number, a date or a boolean, but in a text or a blob it is
  // content and is kept.
  if (id == QMetaType::QString && !isTextType(type) && type != FieldType::Blob && v.toString().trimmed().isEmpty())
    return {};
  switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer: {
      if (id == QMetaType::Int) return v;
      const std::int64_t n = toInt64(v);
      const std::int64_t lo = type == FieldType::SmallInt ? -32768 : std::numeric_limits<int>::min();
      const std::int64_t hi = type == FieldType::SmallInt ? 32767 : std::numeric_limits<int>::max();
      if (n < lo || n > hi)
        throw Error(QStringLiteral("%1 n'est pas une valeur correcte : hors des limites %2..%3").arg(n).arg(lo).arg(hi));
      return QVariant(int(n));
    }
    case FieldType::LargeInt:
      if (id == QMetaType::LongLong) return v;
      return QVariant(qlonglong(toInt64(v)));
    case FieldType::Float:
      if (id == QMetaType::Double) return v;
      return QVariant(toDouble(v));
    case FieldType::Money:
      if (id == moneyTypeId() || id == decimalTypeId()) return v;
      return QVariant::fromValue(toMoney(v));
    case FieldType::String:
    case FieldType::Memo:
      if (id == QMetaType::QString) return v;
      if (id == QMetaType::QByteArray) return QVariant(QString::fromUtf8(v.toByteArray()));
      return QVariant(toText(v));
    case FieldType::Blob:
      if (id == QMetaType::QByteArray) return v;
      return QVariant(toBytes(v));
    // Even a DateTime goes through the conversion here: a Date has to lose its time and a Time its
    // day before being stored.
    case FieldType::Date: return QVariant::fromValue(toDateTime(v).datePart());
    case FieldType::Time: return QVariant::fromValue(toDateTime(v).timePart());
    case FieldType::DateTime:
      if (id == dateTimeTypeId()) return v;
      return QVariant::fromValue(toDateTime(v));
    case FieldType::Boolean:
      if (id == QMetaType::Bool) return v;
      return QVariant(toBool(v));
    case FieldType::Unknown:
      return v;
  }
  return v;
}

QString toText(FieldType type, const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  switch (type) {
    case FieldType::Date: {
      const DateTime d = toDateTime(v);
      // The padding to four digits lets parseDateTime read the year back unchanged: year 50 is
      // written "0050", where "50" would return as 1950.
      return twoDigits(d.day()) + QLatin1Char('/') + twoDigits(d.month()) + QLatin1Char('/') +
             QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
    }
    case FieldType::Time: {
      const DateTime d = toDateTime(v);
      // Milliseconds are left out, so 10:00:00.500 is written as 10:00:00.
      return twoDigits(d.hour()) + QLatin1Char(':') + twoDigits(d.minute()) + QLatin1Char(':') + twoDigits(d.second());
    }
    default:
      return toText(v);
  }
}

QString toText(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  const int id = v.typeId();
  if (id == QMetaType::QString) return v.toString();
  if (id == QMetaType::Int || id == QMetaType::LongLong) return QString::number(v.toLongLong());
  // Fifteen digits hide the binary remainder of a double: 0.1 is written "0.1", where 17 digits
  // would give 0.10000000000000001.
  if (id == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
  if (id == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  if (id == moneyTypeId()) return v.value<Money>().toString();
  if (id == decimalTypeId()) return v.value<Decimal>().toString();
  if (id == dateTimeTypeId()) {
    const DateTime d = v.value<DateTime>();
    QString text = toText(FieldType::Date, v);
    // This overload and the typed one call each other; the recursion ends because the typed one
    // formats Date and Time itself.
    if (d.ticksOfDay() != 0) text += QLatin1Char(' ') + toText(FieldType::Time, v);
    return text;
  }
  if (id == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
  return v.toString();
}

// The order of the tests matters: a date on either side makes both sides dates, and among numbers
// a double makes both doubles before the exact branches are tried. Null has to be settled by the
// caller, since here it would read as the empty date or an empty text.
int compare(const QVariant& a, const QVariant& b) {
  const int ia = a.typeId(), ib = b.typeId();
  if (ia == QMetaType::QString && ib == QMetaType::QString) return a.toString().compare(b.toString());
  if ((ia == QMetaType::Int || ia == QMetaType::LongLong) && (ib == QMetaType::Int || ib == QMetaType::LongLong)) {
    const qlonglong x = a.toLongLong(), y = b.toLongLong();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  const int money = moneyTypeId(), dt = dateTimeTypeId();
  if (ia == dt || ib == dt) {
    const std::int64_t x = toDateTime(a).ticks(), y = toDateTime(b).ticks();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  const int decimal = decimalTypeId();
  const bool numA = isIntegral(ia) || isFloating(ia) || ia == money || ia == decimal;
  const bool numB = isIntegral(ib) || isFloating(ib) || ib == money || ib == decimal;
  if (numA && numB) {
    if (isFloating(ia) || isFloating(ib)) {
      const double x = toDouble(a), y = toDouble(b);
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ia == decimal || ib == decimal) {
      // Exactly, at the finer of the two scales.
      auto exact = [&](const QVariant& v, int id) {
        if (id == decimal) return v.value<Decimal>();
        if (id == money) return Decimal::fromScaled(v.value<Money>().raw(), Money::Decimals);
        return Decimal::fromScaled(v.toLongLong(), 0);
      };
      const auto c = exact(a, ia) <=> exact(b, ib);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (ia == money || ib == money) {
      const Money x = toMoney(a), y = toMoney(b);
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Left for whole types outside the pair tested at the top, such as a bool against an int,
    // where true equals 1.
    const qlonglong x = a.toLongLong(), y = b.toLongLong();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (ia == QMetaType::QByteArray && ib == QMetaType::QByteArray) {
    const QByteArray x = a.toByteArray(), y = b.toByteArray();
    return x < y ? -1 : (y < x ? 1 : 0);
  }
  // Mixed kinds are ordered as text: "10" against the integer 9 gives a negative result, because
  // '1' sorts before '9'.
  return toText(a).compare(toText(b));
}

bool same(const QVariant& a, const QVariant& b) {
  const bool na = !a.isValid() || a.isNull(), nb = !b.isValid() || b.isNull();
  // Null is settled first because compare would find an invalid variant equal to an empty string.
  if (na || nb) return na && nb;
  try {
    return compare(a, b) == 0;
  } catch (const Error&) {
    // compare raises when, for example, a text set against a date cannot be read as one; the two
    // values then count as different.
    return false;
  }
}
}  // namespace FieldValue
