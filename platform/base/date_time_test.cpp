/*
 * Checks the day numbering, conversions, calendar arithmetic and sub-millisecond precision of
 * DateTime with fixed values, so no test depends on the current clock. Many cases sit at
 * boundaries: dates before day 0, the leap day, the last millisecond of a day and the hour skipped
 * by daylight saving.
 */
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include <gtest/gtest.h>

TEST(DateTime, DayCountsFrom1899) {
  EXPECT_EQ(DateTime::fromDate(1899, 12, 30).dayNumber(), 0);
  EXPECT_EQ(DateTime::fromDate(1900, 1, 1).dayNumber(), 2);
  EXPECT_EQ(DateTime::fromDate(2024, 3, 31).dayNumber(), 45382);
  EXPECT_EQ(DateTime::fromDate(1899, 12, 29).dayNumber(), -1);
  EXPECT_TRUE(DateTime().isNull());
  EXPECT_EQ(DateTime::fromTime(14, 5, 9).dayNumber(), 0);
  EXPECT_EQ(DateTime::fromTime(14, 5, 9).toQDate(), QDate(1899, 12, 30));
}

TEST(DateTime, ClassicDoubleConversions) {
  // The fractions are exact in binary, so each value can be checked in both directions. The -1.25
  // case tells the signed-day, positive-time convention from a plain negative offset, which would
  // give 28/12/1899 18:00.
  struct Case { double days; int y, mo, d, h, mi; } cases[] = {
      {0.0, 1899, 12, 30, 0, 0}, {2.75, 1900, 1, 1, 18, 0}, {-1.25, 1899, 12, 29, 6, 0}, {45382.5, 2024, 3, 31, 12, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.days);
    const DateTime dt = DateTime::fromDays(c.days);
    EXPECT_EQ(dt, DateTime::fromDateTime(c.y, c.mo, c.d, c.h, c.mi));
    EXPECT_DOUBLE_EQ(dt.toDays(), c.days);
  }
}

TEST(DateTime, FieldsAndCalendarArithmetic) {
  const DateTime dt = DateTime::fromDateTime(2024, 2, 29, 23, 59, 58, 999);
  EXPECT_EQ(dt.year(), 2024); EXPECT_EQ(dt.month(), 2); EXPECT_EQ(dt.day(), 29);
  EXPECT_EQ(dt.hour(), 23); EXPECT_EQ(dt.minute(), 59); EXPECT_EQ(dt.second(), 58); EXPECT_EQ(dt.msec(), 999);
  EXPECT_EQ(dt.addYears(1).toQDate(), QDate(2025, 2, 28));
  EXPECT_EQ(dt.addMonths(-14).toQDate(), QDate(2022, 12, 29));
  // Adding 1000 ms reaches 23:59:59.999, still the same day; one more millisecond crosses midnight
  // into 1 March.
  EXPECT_EQ(dt.addMs(1000).toQDate(), QDate(2024, 2, 29));
  EXPECT_EQ(dt.addMs(1001).toQDate(), QDate(2024, 3, 1));
  EXPECT_EQ(DateTime::fromDate(2024, 3, 31).isoDayOfWeek(), 7);
  EXPECT_EQ(DateTime::fromDate(2024, 3, 31).dayOfWeek(), 1);
  EXPECT_EQ(DateTime::fromDate(1899, 12, 30).isoDayOfWeek(), 6);
  // Day -5 exercises the weekday formula on a negative day number.
  EXPECT_EQ(DateTime::fromDate(1899, 12, 25).isoDayOfWeek(), 1);
  EXPECT_THROW(DateTime::fromDate(2023, 2, 29), Error);
  EXPECT_THROW(DateTime::fromTime(24, 0), Error);
}

TEST(DateTime, NaiveAcrossDaylightSaving) {
  // 02:30 on the last Sunday of March does not exist in Paris local time; the
  // value must not move anyway.
  qputenv("TZ", "Europe/Paris");
  const DateTime dt = DateTime::fromDateTime(2024, 3, 31, 2, 30);
  // The round trip holds because toQDateTime uses the UTC spec, where 02:30 exists on that date,
  // and fromQDateTime reads the displayed fields without converting zones.
  EXPECT_EQ(DateTime::fromQDateTime(dt.toQDateTime()), dt);
  EXPECT_EQ(dt.toQDateTime().time(), QTime(2, 30));
  EXPECT_EQ(dt.toString(QStringLiteral("dd/MM/yyyy hh:mm")), QStringLiteral("31/03/2024 02:30"));
}

// The database keeps tenths of milliseconds; so does a DateTime, and the
// millisecond readings floor (also before 1899, where days are negative).
TEST(DateTime, TenthsOfMillisecondsAreKept) {
  // fromDateTime accepts nothing finer than a millisecond, so the seven extra ticks are added
  // separately.
  const DateTime t = DateTime::fromDateTime(2024, 3, 5, 10, 11, 12, 345).addTicks(7);
  EXPECT_NE(t, DateTime::fromDateTime(2024, 3, 5, 10, 11, 12, 345));
  EXPECT_EQ(t.msec(), 345);
  EXPECT_EQ(t.ticksOfDay() % DateTime::TicksPerMs, 7);
  EXPECT_EQ(t.timePart().datePart(), DateTime());
  EXPECT_EQ(t.timePart().addDays(t.dayNumber()), t);
  EXPECT_EQ(t.addMonths(1).ticksOfDay(), t.ticksOfDay());
  EXPECT_EQ(t.debugString(), "05/03/2024 10:11:12.3457");
  EXPECT_EQ(DateTime::fromDateTime(2024, 3, 5, 10, 11, 12, 345).debugString(), "05/03/2024 10:11:12.345");
  const DateTime before = DateTime::fromTicks(-1);  // a tenth of a ms before 30/12/1899
  // Flooring matters here: truncating -1 tick would give 0 ms and day 0. Instead the value belongs
  // to day -1, at tick 863999999, whose whole milliseconds are 86399999.
  EXPECT_EQ(before.ms(), -1);
  EXPECT_EQ(before.dayNumber(), -1);
  EXPECT_EQ(before.msOfDay(), DateTime::MsPerDay - 1);
}
