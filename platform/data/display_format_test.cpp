// Display formats as the forms write them, under the French locale.
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include "platform/data/display_format.h"
#include "platform/testing/test_support.h"
#include <QtCore/QLocale>
#include <gtest/gtest.h>

namespace {
// The scope is a member, so it exists before a test body runs and ends after it; the QLocale()
// calls inside see the locale it sets.
class FrenchLocale : public ::testing::Test {
protected:
  // The separator is taken from the locale data, since the kind of space it uses is not this
  // test's concern.
  static QString group() { return QLocale().groupSeparator(); }

private:
  const LocaleScope french_;
};

// Amounts are built from text, so -3.005 is not first approximated by a double.
QVariant money(const char16_t* text) { return QVariant::fromValue(Money::fromString(text)); }
}  // namespace

TEST_F(FrenchLocale, NumbersFollowTheirSections) {
  struct Case { QString format; QVariant value; QString expected; };
  // "#.##" on 0.5 goes through "0.50", loses the optional zero and then the lone 0 before the
  // point.
  const Case cases[] = {
      {"0.00", money(u"12.5"), "12,50"},
      {"#,##0.00", money(u"1234567.891"), "1" + group() + "234" + group() + "567,89"},
      {"0.00 €", money(u"-3.005"), "-3,01 €"},          // half away from zero, exactly
      {"0.00;(0.00)", money(u"-3.5"), "(3,50)"},
      {"0.00;-0.00;''", money(u"0"), ""},
      {"0.00;-0.00;'néant'", money(u"0.001"), "néant"},  // zero once rounded
      {"#.##", 0.5, ",5"},
      {"0", 2.5, "3"},
      {"000", 7, "007"},
      {"0.0", qlonglong(12), "12,0"},
  };
  // The format is printed on failure to tell which case broke.
  for (const Case& c : cases)
    EXPECT_EQ(DisplayFormat::formatNumber(c.format, c.value), c.expected) << c.format.toStdString();
}

TEST_F(FrenchLocale, DatesUseTheClassicTokens) {
  // Single-digit parts show the difference between padded and unpadded tokens.
  const DateTime d = DateTime::fromDateTime(2024, 3, 7, 8, 5, 9);
  EXPECT_EQ(DisplayFormat::formatDateTime("dd/mm/yyyy", d), "07/03/2024");
  EXPECT_EQ(DisplayFormat::formatDateTime("dd/mm/yy hh:nn:ss", d), "07/03/24 08:05:09");
  EXPECT_EQ(DisplayFormat::formatDateTime("hh:mm", d), "08:05");  // mm after an hour: minutes
  EXPECT_EQ(DisplayFormat::formatDateTime("d/m/yyyy 'à' h'h'nn", d), "7/3/2024 à 8h05");
  EXPECT_EQ(DisplayFormat::formatDateTime("mmmm yyyy", d), "mars 2024");
  EXPECT_EQ(DisplayFormat::toQtDateFormat("dd/mm/yyyy hh:nn"), "dd/MM/yyyy hh:mm");
}
