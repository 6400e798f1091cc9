/*
 * Checks the reading, showing and moving of dates against fixed results in French. Each test gets
 * a new fixture whose LocaleScope sets the locale, since separators, field order and month names
 * all come from it. Expectations that depend on today are computed from the clock, so they move
 * with the year.
 */
#include "foundation/common/date_routines.h"
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
DateTime D(int y, int m, int d) { return DateTime::fromDate(y, m, d); }

class DateRoutines : public ::testing::Test {
protected:
private:
  // Held as a member so that the locale lasts for the whole test body and is released with the
  // fixture.
  const LocaleScope french_;
};

TEST_F(DateRoutines, EmptyDateShowsNothing) {
  EXPECT_EQ(DateToStrVide(DateTime()), QString());
  // Half a day on either side of 0 is a time without a date and shows nothing. One full day is the
  // first value shown, as 31/12/1899, day 0 being 30/12/1899.
  EXPECT_EQ(DateToStrVide(DateTime::fromDays(0.5)), QString());
  EXPECT_EQ(DateToStrVide(DateTime::fromDays(-0.5)), QString());
  EXPECT_EQ(DateToStrVide(DateTime::fromDays(1)), U("31/12/1899"));
  EXPECT_EQ(DateToStrVide(DateTime::fromDateTime(2024, 3, 5, 14, 7)), U("05/03/2024"));
}

TEST_F(DateRoutines, TypedDates) {
  // "05/03" takes the current year, so its expected date must too.
  const int year = DateTime::today().year();
  // Invalid rows expect the empty date from StrToDateVide. The row with spaces checks both
  // trimming and the century: "24" means 2024 as long as the current year lies between 1975 and
  // 2074.
  const struct { const char* text; bool valid; DateTime date; } cases[] = {
      {"", false, {}},
      {"__/__/____", false, {}},
      {"__/__/__", false, {}},
      {"31/02/2024", false, {}},
      {"abc", false, {}},
      {"1/2/3/4", false, {}},
      {"29/02/2024", true, D(2024, 2, 29)},
      {"05/03/2024", true, D(2024, 3, 5)},
      {" 5/3/24 ", true, D(2024, 3, 5)},
      {"05/03", true, D(year, 3, 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsDateValide(U(c.text)), c.valid);
    EXPECT_EQ(StrToDateVide(U(c.text)), c.date);
  }
  // Two-digit years stay within fifty years of this one.
  const int yy = (year + 10) % 100;
  // Padded to two digits, so that year 5 is typed "05". In 2024 this types "34" and expects 2034;
  // the next check types "84" and expects 1984. Both lie inside the hundred-year window.
  EXPECT_EQ(StrToDateVide(QStringLiteral("01/01/%1").arg(yy, 2, 10, QLatin1Char('0'))).year(), year + 10);
  const int old = (year - 40) % 100;
  EXPECT_EQ(StrToDateVide(QStringLiteral("01/01/%1").arg(old, 2, 10, QLatin1Char('0'))).year(), year - 40);
}

TEST_F(DateRoutines, FollowsTheLocaleOrder) {
  // Replaces the fixture's locale until the end of this test. Read in French order, "3/5/2024"
  // would be 3 May.
  const LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(StrToDateVide(U("3/5/2024")), D(2024, 3, 5));
  EXPECT_EQ(DateToStrVide(D(2024, 3, 5)), U("05/03/2024"));  // always day first
}

TEST_F(DateRoutines, PeriodsMovedOnByAYearStillFollowEachOther) {
  // Each row gives a day, then the result when it opens a period and when it closes one. The first
  // and fourth rows belong together: a period closing on 28 February 2027 and one opening on 1
  // March 2027 become 29 February and 1 March 2028, still adjacent. The 17:00 of the first row
  // must disappear.
  struct {
    DateTime jour, debut, fin;
  } cas[] = {
      {DateTime::fromDateTime(2027, 2, 28, 17, 0), D(2028, 2, 28), D(2028, 2, 29)},  // February's end, before a leap year
      {D(2028, 2, 29), D(2029, 3, 1), D(2029, 2, 28)},
      {D(2028, 2, 28), D(2029, 2, 28), D(2029, 2, 28)},                               // not February's end in 2028
      {D(2027, 3, 1), D(2028, 3, 1), D(2028, 3, 1)},
      {D(2099, 2, 28), D(2100, 2, 28), D(2100, 2, 28)},                               // 2100 is no leap year
      {D(2026, 12, 31), D(2027, 12, 31), D(2027, 12, 31)},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(AjouteUnAnDebutPeriode(c.jour), c.debut) << c.jour.debugString().toStdString();
    EXPECT_EQ(AjouteUnAnFinPeriode(c.jour), c.fin) << c.jour.debugString().toStdString();
  }
}

TEST_F(DateRoutines, Arithmetic) {
  EXPECT_EQ(AjouteUnAn(DateTime::fromDateTime(2024, 2, 29, 10, 30)), D(2025, 2, 28));
  EXPECT_EQ(AjouteUnAn(DateTime::fromDateTime(2024, 3, 5, 23, 59)), D(2025, 3, 5));
  // 31 seconds is past the half minute and rounds up to 91; 29 seconds rounds down to 90.
  EXPECT_EQ(TimeToMinutes(DateTime::fromTime(1, 30, 31)), 91);
  EXPECT_EQ(TimeToMinutes(DateTime::fromTime(1, 30, 29)), 90);
  EXPECT_EQ(TimeToMillisecondes(DateTime::fromTime(0, 0, 2, 5)), 2005);
  EXPECT_EQ(SecondesToTime(90), DateTime::fromTime(0, 1, 30));
  const DateTime a = DateTime::fromDateTime(2024, 3, 5, 10, 0);
  // The 59 seconds are dropped, not rounded as TimeToMinutes would do, and swapping the arguments
  // changes nothing.
  const DateTime b = DateTime::fromDateTime(2024, 3, 5, 11, 30, 59);
  EXPECT_EQ(MinutesEntre(a, b), 90);
  EXPECT_EQ(MinutesEntre(b, a), 90);
}

TEST_F(DateRoutines, NamesAndParts) {
  // 4 March 2024 is a Monday and 10 March a Sunday, the two ends of the numbering and of the name
  // table.
  EXPECT_EQ(JourSemaineIso(D(2024, 3, 4)), 1);
  EXPECT_EQ(JourSemaineIso2(D(2024, 3, 10)), 7);
  EXPECT_EQ(NomJourSemaine(D(2024, 3, 5)), U("mardi"));
  EXPECT_EQ(NomJourSemaine(D(2024, 3, 10)), U("dimanche"));
  EXPECT_EQ(TMoisConvert::MoisToStr(3), U("mars"));
  // 13 and 0 are the nearest values outside the range on each side.
  EXPECT_EQ(TMoisConvert::MoisToStr(13), U("mois ??"));
  EXPECT_EQ(TMoisConvert::MoisToStr(0), U("mois ??"));
  EXPECT_EQ(TZylDateTime::MoisDe(D(2024, 12, 31)), 12);
  EXPECT_EQ(AnneeDe(D(1999, 1, 1)), 1999);
  EXPECT_EQ(AnneeDe(DateTime()), DateTime::today().year());
}

TEST_F(DateRoutines, HorodatageFichier) {
  // Seconds are cut off: 14:07:59 remains 14H07.
  EXPECT_EQ(HorodatageFichier(DateTime::fromDateTime(2024, 3, 5, 14, 7, 59)), U("2024.03.05_14H07"));
  EXPECT_EQ(HorodatageFichier(DateTime::fromDateTime(2024, 12, 31, 0, 0)), U("2024.12.31_00H00"));
  // The current minute cannot be written as a literal, so only the shape and the year are checked.
  const QString now = HorodatageFichier();
  EXPECT_TRUE(QRegularExpression(U("^\\d{4}\\.\\d\\d\\.\\d\\d_\\d\\dH\\d\\d$")).match(now).hasMatch()) << qPrintable(now);
  EXPECT_TRUE(now.startsWith(QString::number(DateTime::today().year())));
}
}  // namespace
