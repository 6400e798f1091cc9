/*
 * Pins the exact SQL and label texts of the date and time ranges, spaces included, since whole
 * strings are compared. Dates are checked directly, times through a table of cases run by one
 * parameterised test, and the order of two times has its own test.
 */
#include "foundation/ui/range_conditions.h"
#include "platform/testing/qt_printers.h"
#include <gtest/gtest.h>

namespace {
DateTime d(int y, int m, int day) { return DateTime::fromDate(y, m, day); }
std::optional<DateTime> heure(int h, int m) { return DateTime::fromTime(h, m); }
}  // namespace

TEST(DateBetween, TakesTheWholeLastDay) {
  // The SQL writes the month first, the label further down the day first: '02-01-2024' is 1
  // February, and the strict < keeps the whole of 31 January in.
  EXPECT_EQ(DateBetweenSQLCondition(QStringLiteral("JOUR"), d(2024, 1, 1), d(2024, 1, 31), true),
            " AND (JOUR >= '01-01-2024' AND JOUR < '02-01-2024')");
  // A last day that carries a time still ends at the next midnight; the year turns over.
  EXPECT_EQ(DateBetweenSQLCondition(QStringLiteral("P.DATE_PASSAGE"), d(2023, 12, 1),
                                    DateTime::fromDateTime(2023, 12, 31, 18, 30), false),
            "(P.DATE_PASSAGE >= '12-01-2023' AND P.DATE_PASSAGE < '01-01-2024')");
  EXPECT_EQ(DateBetweenSelectionLabel(QStringLiteral("Période"), QStringLiteral("JOUR"), d(2024, 1, 1), d(2024, 1, 31),
                                      QStringLiteral(" ; ")),
            "Période du 01/01/2024 au 31/01/2024 ; ");
  // With an empty label the field name takes its place.
  EXPECT_EQ(DateBetweenSelectionLabel(QString(), QStringLiteral("JOUR"), d(2024, 2, 29), d(2024, 3, 1), QString()),
            "JOUR du 29/02/2024 au 01/03/2024");
}

// One row of the table: the inputs, then the two texts expected. The name becomes part of the
// test's name, so it must be unique and made of letters and digits.
struct TimeCase {
  const char* name;
  const char* field;
  std::optional<DateTime> debut, fin;
  bool withAnd;
  QString condition;
  QString label;
};

// googletest finds this function by argument lookup and shows the case name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }

class TimeBetween : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeBetween, GivesConditionAndLabel) {
  const TimeCase& c = GetParam();
  EXPECT_EQ(TimeBetweenSQLCondition(QLatin1String(c.field), c.debut, c.fin, c.withAnd), c.condition);
  EXPECT_EQ(TimeBetweenSelectionLabel(QStringLiteral("Passages"), c.debut, c.fin), c.label);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeBetween,
    ::testing::Values(
        TimeCase{"Both", "HEURE", heure(11, 30), heure(13, 5), false, " (  cast(HEURE as TIME)  BETWEEN '11:30' AND '13:05')",
                 "Passages entre 11:30 et 13:05"},
        TimeCase{"OnlyEnd", "HEURE", std::nullopt, heure(12, 0), false, " (  cast(HEURE as TIME)  < '12:00')",
                 "Passages infèrieur à 12:00"},
        TimeCase{"OnlyStartWithAnd", "HEURE", heure(7, 45), std::nullopt, true, " AND  (  cast(HEURE as TIME)  > '07:45')",
                 "Passages supèrieur à 07:45"},
        TimeCase{"FieldAlreadyATime", "CAST(P.DATE_PASSAGE AS TIME)", heure(11, 0), heure(14, 0), true,
                 " AND  ( CAST(P.DATE_PASSAGE AS TIME) BETWEEN '11:00' AND '14:00')", "Passages entre 11:00 et 14:00"},
        TimeCase{"Neither", "HEURE", std::nullopt, std::nullopt, true, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimeBetweenOrder, EndMustBeAfterStart) {
  // Equal times count as out of order, one minute later is enough, and a missing bound leaves
  // nothing to compare.
  EXPECT_TRUE(HeuresEnDesordre(heure(12, 0), heure(12, 0)));
  EXPECT_TRUE(HeuresEnDesordre(heure(12, 0), heure(11, 59)));
  EXPECT_FALSE(HeuresEnDesordre(heure(12, 0), heure(12, 1)));
  EXPECT_FALSE(HeuresEnDesordre(std::nullopt, heure(8, 0)));
  EXPECT_FALSE(HeuresEnDesordre(heure(8, 0), std::nullopt));
}
