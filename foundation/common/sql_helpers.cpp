/*
 * Builds pieces of SQL text and runs no query. The date conditions rest on DateToSQL, which drops
 * the time of day, and compare with the start of the following day. The scholarship pieces fit
 * together: SQLWhereBoursier adds the join and the where around SQLConditionBoursier. The tests
 * compare the exact text, blanks and order of terms included.
 */
#include "foundation/common/sql_helpers.h"
#include "platform/base/sql_quote.h"
#include <cmath>

namespace {
QString dayText(DateTime date) { return date.datePart().toString(QStringLiteral("MM-dd-yyyy")); }
}  // namespace

QString DateToSQL(DateTime date) { return QuotedStr(dayText(date)); }

QString DateTimeToSQL(DateTime value) { return QuotedStr(value.toString(QStringLiteral("MM-dd-yyyy hh:mm"))); }

QString DateTimeSecToSQL(DateTime value) {
  return QuotedStr(value.toString(QStringLiteral("MM-dd-yyyy hh:mm:ss")));
}

QString TimeToSQL(DateTime value) {
  return QuotedStr(QStringLiteral("12-30-1899 ") + value.timePart().toString(QStringLiteral("hh:mm:ss")));
}

// With a last day of 31 March at 18:30 the bound is < '04-01-2024', so a row at 23:59 that day is
// kept.
QString SQLDateBetween(const QString& field, DateTime first, DateTime last) {
  return QStringLiteral("(") + field + QStringLiteral(" >= ") + DateToSQL(first) + QStringLiteral(" AND ") + field +
         QStringLiteral(" < ") + DateToSQL(last.datePart().addDays(1)) + QStringLiteral(")");
}

QString SQLDateUpTo(const QString& field, DateTime day) {
  return field + QStringLiteral(" < ") + DateToSQL(day.datePart().addDays(1));
}

// Shares its bound with SQLDateUpTo, so a non-null date meets exactly one of the two.
QString SQLDateAfter(const QString& field, DateTime day) {
  return field + QStringLiteral(" >= ") + DateToSQL(day.datePart().addDays(1));
}

QString SQLCastDateEquals(const QString& field, DateTime day) {
  return QStringLiteral(" cast(") + field + QStringLiteral(" as date) = ") + QuotedStr(dayText(day)) +
         QStringLiteral(" ");
}

// An end of 00:00 lies before any later time of day and would shut the window, hence its own term.
// The fields must hold their times on 12-30-1899 too.
QString SQLHeureDansPlage(const QString& startField, const QString& endField, DateTime time) {
  const QString t = TimeToSQL(time);
  return QStringLiteral("((") + startField + QStringLiteral(" <= ") + t + QStringLiteral(")or(") + startField +
         QStringLiteral(" is null)) AND ((") + endField + QStringLiteral(" >= ") + t + QStringLiteral(")or(") +
         endField + QStringLiteral("=") + QuotedStr(u"12-30-1899 00:00") + QStringLiteral(")or(") + endField +
         QStringLiteral(" is null))");
}

QString FloatToSQL(double value) {
  // Cutting off below 0.0001 also keeps small values out of exponent form; from 1e15 up an
  // exponent does appear.
  if (!std::isfinite(value) || std::fabs(value) < 0.0001) return QStringLiteral("0");
  // 'g' never uses the locale: the point stays a point.
  return QString::number(value, 'g', 15);
}

QString FloatToSQL(Money value) { return value.isZero() ? QStringLiteral("0") : value.toString(); }

QString SQLConditionBoursier(bool quotient, bool reduction, bool echelon) {
  // On a null column the second half makes the term false instead of unknown, so the condition can
  // also be negated.
  auto positive = [](const QString& column) {
    return QStringLiteral("(BOURSE_INDIV.") + column + QStringLiteral(">0 and BOURSE_INDIV.") + column +
           QStringLiteral(" is not null)");
  };
  QStringList terms{positive(QStringLiteral("PART")), positive(QStringLiteral("TAUX"))};
  if (echelon) terms << positive(QStringLiteral("ECHELON"));
  terms << positive(QStringLiteral("REMISE_PRINCIPE"));
  if (quotient) {
    for (const char* q : {"QUOTIENT1", "QUOTIENT2", "QUOTIENT3", "QUOTIENT4"}) terms << positive(QLatin1String(q));
  } else if (reduction) {
    terms << QStringLiteral(
        "(BOURSE_INDIV.REDUCTION_BOURSES_DEF is not null and BOURSES_DEF.REDUCTION>0 and BOURSES_DEF.REDUCTION is not "
        "null)");
  }
  return QStringLiteral("(") + terms.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

QString SQLWhereBoursier(bool quotient, bool jointure, bool echelon) {
  // The reduction term names BOURSES_DEF, so it is asked for only along with the join. The left
  // join keeps rows that have no definition.
  if (jointure)
    return QStringLiteral(" left join BOURSES_DEF on BOURSE_INDIV.REDUCTION_BOURSES_DEF=BOURSES_DEF.ID  where ") +
           SQLConditionBoursier(quotient, true, echelon);
  return QStringLiteral(" where ") + SQLConditionBoursier(quotient, false, echelon);
}

// The alias must not be BIR: the subquery would then compare its own row with itself.
QString SQLBourseIndivRetenue(const QString& alias) {
  return QStringLiteral(" %1.ID = (select min(BIR.ID) from BOURSE_INDIV BIR where BIR.INDIVIDU = %1.INDIVIDU) ").arg(alias);
}

// The enclosing query must supply the INDIVIDU table.
QString SQLExistsAutreBourse() {
  return QStringLiteral(
      "  exists (select id from BOURSES where AUTRE_BOURSE=1 and TRAITER=0 and INDIVIDU=INDIVIDU.ID) ");
}
