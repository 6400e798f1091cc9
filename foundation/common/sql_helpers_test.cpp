/*
 * Compares the text built by the SQL helpers with strings written out in full, so a change of
 * blank, case or order in a helper shows up here even where the database would read it the same
 * way. The dates are chosen at the ends of months and years, and the numbers around the cut-off
 * and the rounding.
 */
#include "foundation/common/sql_helpers.h"
#include "platform/base/sql_quote.h"
#include "platform/testing/test_support.h"
#include <QtCore/QLocale>
#include <gtest/gtest.h>

namespace {
// The time defaults to midnight, so a call with three arguments means a bare day.
DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return DateTime::fromDateTime(y, mo, d, h, mi, s); }
}  // namespace

TEST(SqlHelpers, DateConditionsGolden) {
  // The last day's time of day must not shorten the range.
  EXPECT_EQ(SQLDateBetween(QStringLiteral("JOUR"), at(2024, 3, 1), at(2024, 3, 31, 18, 30)),
            QStringLiteral("(JOUR >= '03-01-2024' AND JOUR < '04-01-2024')"));
  // In the leap year 2024 the day after 28 February is the 29th, so a range ending on the 29th is
  // bounded by 1 March.
  EXPECT_EQ(SQLDateBetween(QStringLiteral("P.JOUR"), at(2023, 12, 31), at(2024, 2, 29)),
            QStringLiteral("(P.JOUR >= '12-31-2023' AND P.JOUR < '03-01-2024')"));
  // One day past 31 December has to carry into the month and the year.
  EXPECT_EQ(SQLDateUpTo(QStringLiteral("JOUR"), at(2024, 12, 31, 23, 59)), QStringLiteral("JOUR < '01-01-2025'"));
  EXPECT_EQ(SQLDateAfter(QStringLiteral("JOUR"), at(2024, 3, 31, 8)), QStringLiteral("JOUR >= '04-01-2024'"));
  EXPECT_EQ(SQLCastDateEquals(QStringLiteral("DATE_PASSAGE"), at(2024, 3, 5, 14, 5)),
            QStringLiteral(" cast(DATE_PASSAGE as date) = '03-05-2024' "));
}

TEST(SqlHelpers, DateTimeLiteralsGolden) {
  // With 5 March, swapping day and month would give another valid date, so the expected
  // '03-05-2024' settles the order.
  const DateTime t = at(2024, 3, 5, 14, 5, 9);
  EXPECT_EQ(DateToSQL(t), QStringLiteral("'03-05-2024'"));
  EXPECT_EQ(DateTimeToSQL(t), QStringLiteral("'03-05-2024 14:05'"));
  EXPECT_EQ(DateTimeSecToSQL(t), QStringLiteral("'03-05-2024 14:05:09'"));
  EXPECT_EQ(TimeToSQL(t), QStringLiteral("'12-30-1899 14:05:09'"));
  EXPECT_EQ(TimeToSQL(DateTime::fromTime(14, 5, 9)), QStringLiteral("'12-30-1899 14:05:09'"));
  // A default DateTime counts as midnight here, not as null.
  EXPECT_EQ(TimeToSQL(DateTime()), QStringLiteral("'12-30-1899 00:00:00'"));
}

// Only the text is checked: for 12:30 a row ending at 00:00 fails the >= term and is let in by the
// equality after it.
TEST(SqlHelpers, TimeWindowTreatsMidnightEndAsOpen) {
  EXPECT_EQ(SQLHeureDansPlage(QStringLiteral("H.DEBUT"), QStringLiteral("H.FIN"), DateTime::fromTime(12, 30)),
            QStringLiteral("((H.DEBUT <= '12-30-1899 12:30:00')or(H.DEBUT is null)) AND "
                           "((H.FIN >= '12-30-1899 12:30:00')or(H.FIN='12-30-1899 00:00')or(H.FIN is null))"));
}

TEST(SqlHelpers, TextLiteralsAreQuotedBesideTheHelpers) {
  // The first piece ends in "and" with no blank because SQLCastDateEquals starts with one. The
  // apostrophe in O'Neil must come out doubled.
  const QString where = QStringLiteral("NOM=") + QuotedStr(u"O'Neil") + QStringLiteral(" and") +
                        SQLCastDateEquals(QStringLiteral("JOUR"), at(2024, 3, 5));
  EXPECT_EQ(where, QStringLiteral("NOM='O''Neil' and cast(JOUR as date) = '03-05-2024' "));
}

TEST(SqlHelpers, FloatToSqlKeepsThePointWhateverTheLocale) {
  const LocaleScope french;
  struct Case { double value; const char* expected; };
  // 0.0001 is the smallest size kept, and the values just under it become 0. Negative zero must
  // lose its sign, and 0.1 + 0.2, which is 0.30000000000000004 as a double, must round to 0.3 at
  // 15 digits.
  const Case cases[] = {
      {0.00005, "0"}, {-0.00009, "0"}, {-0.0, "0"}, {0.0001, "0.0001"}, {-12.5, "-12.5"},
      {1234567.891, "1234567.891"}, {0.1 + 0.2, "0.3"}, {100.0, "100"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToSQL(c.value), QLatin1String(c.expected)) << c.value;
  EXPECT_EQ(FloatToSQL(Money::fromString(u"-12.50")), QStringLiteral("-12.5"));
  EXPECT_EQ(FloatToSQL(Money()), QStringLiteral("0"));
}

TEST(SqlHelpers, ScholarshipConditionsGolden) {
  // The terms are spelled out here instead of being built by the helper under test.
  const QString base = QStringLiteral(
      "(BOURSE_INDIV.PART>0 and BOURSE_INDIV.PART is not null) or "
      "(BOURSE_INDIV.TAUX>0 and BOURSE_INDIV.TAUX is not null)");
  const QString echelon = QStringLiteral(" or (BOURSE_INDIV.ECHELON>0 and BOURSE_INDIV.ECHELON is not null)");
  const QString remise =
      QStringLiteral(" or (BOURSE_INDIV.REMISE_PRINCIPE>0 and BOURSE_INDIV.REMISE_PRINCIPE is not null)");
  const QString reduction = QStringLiteral(
      " or (BOURSE_INDIV.REDUCTION_BOURSES_DEF is not null and BOURSES_DEF.REDUCTION>0 and BOURSES_DEF.REDUCTION is "
      "not null)");
  QString quotients;
  // A single arg() fills both %1 marks of a term.
  for (int i = 1; i <= 4; ++i)
    quotients += QStringLiteral(" or (BOURSE_INDIV.QUOTIENT%1>0 and BOURSE_INDIV.QUOTIENT%1 is not null)").arg(i);

  EXPECT_EQ(SQLWhereBoursier(false, true, true),
            QStringLiteral(" left join BOURSES_DEF on BOURSE_INDIV.REDUCTION_BOURSES_DEF=BOURSES_DEF.ID  where (") +
                base + echelon + remise + reduction + QStringLiteral(")"));
  // With the flags off, PART, TAUX and REMISE_PRINCIPE still count, and no join is added.
  EXPECT_EQ(SQLWhereBoursier(false, false, false), QStringLiteral(" where (") + base + remise + QStringLiteral(")"));
  // The quotients win over the reduction, which then needs no join.
  EXPECT_EQ(SQLConditionBoursier(true, true, false), QStringLiteral("(") + base + remise + quotients + QStringLiteral(")"));
  EXPECT_EQ(SQLExistsAutreBourse(),
            QStringLiteral("  exists (select id from BOURSES where AUTRE_BOURSE=1 and TRAITER=0 and INDIVIDU=INDIVIDU.ID) "));
}
