/*
 * Turns variants, ids and lists into SQL text. VarToQuotedSqlValue quotes whatever it gets except
 * null, while VarToSqlValue writes bare numbers and raises on the rest; both rely on numberText,
 * where an empty result means "not a number". ConditionIdsEnListes writes its ids as text and
 * leaves the cutting into lists to ConditionEnListes.
 */
#include "foundation/common/sql_values.h"
#include "platform/base/date_time.h"
#include "platform/base/decimal.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/base/sql_quote.h"
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <cmath>

namespace {
// Guards text that goes into a query without quotes. "-12.5" passes; "-", ".5", "5.", "+1", "1e3"
// and "12,5" don't. Digits are compared by code because QChar::isDigit also takes those of other
// scripts.
bool isPlainNumber(QStringView t) {
  qsizetype i = 0;
  if (i < t.size() && t[i] == QLatin1Char('-')) ++i;
  bool digits = false;
  bool point = false;
  for (; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c.unicode() >= '0' && c.unicode() <= '9') {
      digits = true;
    } else if (c == QLatin1Char('.') && !point && digits && i + 1 < t.size()) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

QString dateText(DateTime d) {
  if (d.ticksOfDay() == 0) return d.toString(QStringLiteral("yyyy-MM-dd"));
  // What is left below the millisecond goes straight after the three digits of zzz: 09.123 with 4
  // over becomes 09.1234.
  QString text = d.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
  // The server keeps a fourth decimal of the second.
  if (const std::int64_t tenth = d.ticksOfDay() % DateTime::TicksPerMs) text += QString::number(tenth);
  return text;
}

// The text of a number as SQL reads it; empty when the value is not a number.
QString numberText(const QVariant& value) {
  const QMetaType type = value.metaType();
  // Money and Decimal have no constant for the switch below, so they are tested first.
  if (type == QMetaType::fromType<Money>()) return value.value<Money>().toString();
  if (type == QMetaType::fromType<Decimal>()) return value.value<Decimal>().toString();
  switch (type.id()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return value.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = value.toDouble();
      // An infinity or NaN has no SQL form; the empty text makes VarToSqlValue raise.
      if (!std::isfinite(d)) return QString();
      // The shortest text that reads back as the same double, so 0.1 + 0.2 keeps its 17 digits
      // here, unlike in FloatToSQL.
      return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    default: return QString();
  }
}
}  // namespace

QString VarToQuotedSqlValue(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return QStringLiteral("null");
  const QMetaType type = value.metaType();
  // Dates are taken before the general case, whose toString would not give this format.
  if (type == QMetaType::fromType<DateTime>()) return QuotedStr(dateText(value.value<DateTime>()));
  if (type.id() == QMetaType::QDate) return QuotedStr(value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
  if (type.id() == QMetaType::QDateTime) return QuotedStr(dateText(DateTime::fromQDateTime(value.toDateTime())));
  const QString number = numberText(value);
  return QuotedStr(number.isEmpty() ? value.toString() : number);
}

QString VarToSqlValue(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return QStringLiteral("null");
  QString number = numberText(value);
  // Only a QString gets this second chance: " 12.5 " is written as 12.5, and a date raises.
  if (number.isEmpty() && value.metaType().id() == QMetaType::QString) {
    const QString t = value.toString().trimmed();
    if (isPlainNumber(t)) number = t;
  }
  if (number.isEmpty())
    throw Error(QStringLiteral("Valeur non numérique dans une requête : ") + value.toString());
  return number;
}

// Suits a value to be stored; in a comparison, "= null" matches no row.
QString IntToSQL(std::int64_t id) { return id == 0 ? QStringLiteral("null") : QString::number(id); }

QString ConditionEnListes(const QString& champ, const QStringList& valeursSql) {
  // "in ()" is not valid SQL, so an empty list becomes a condition that no row meets.
  if (valeursSql.isEmpty()) return QStringLiteral("1 = 2");
  QStringList listes;
  // 2500 values give lists of 1000, 1000 and 500. Several lists are bracketed so that an "and"
  // placed next to them applies to the whole. The values go in as given and must already be SQL
  // text.
  for (qsizetype debut = 0; debut < valeursSql.size(); debut += 1000)
    listes << champ + QStringLiteral(" in (") + valeursSql.mid(debut, 1000).join(QLatin1Char(',')) + QLatin1Char(')');
  return listes.size() == 1 ? listes.first() : QLatin1Char('(') + listes.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

QString ConditionIdsEnListes(const QString& champ, const QList<int>& ids) {
  QStringList valeurs;
  valeurs.reserve(ids.size());
  for (int id : ids) valeurs << QString::number(id);
  return ConditionEnListes(champ, valeurs);
}
