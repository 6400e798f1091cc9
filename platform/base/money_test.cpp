/*
 * Checks amounts and rates against expected values written as decimal text, so that the
 * expectations never pass through a double. Plain tests cover parsing, sums, rounding modes,
 * scaling and formatting. Rates run through one parameterised test fed by a table, in which each
 * row names an amount, a rate, a precision and a mode. Most comparisons are exact equality on
 * Money, where a single tick of difference fails.
 */
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/testing/test_support.h"
#include <QtCore/QLocale>
#include <gtest/gtest.h>

namespace {
// Goes through fromString, so a mistyped literal throws and fails the test instead of yielding
// zero.
Money M(const char* s) { return Money::fromString(QString::fromLatin1(s)); }
}

// The five-decimal inputs are ties on the last tick: 0.00005 is 5 / 10, which goes to the even 0,
// while 0.00015 is 15 / 10, which goes from the odd 1 to 2. The largest amount must survive the
// round trip unchanged.
TEST(Money, ParsesAndPrintsExactly) {
  struct Case { const char* in; int minDecimals; const char* out; } cases[] = {
      {"0", 0, "0"}, {"12.5", 0, "12.5"}, {"-1234.56", 2, "-1234.56"}, {"0,10", 2, "0.10"}, {"+3", 0, "3"},
      {" 7.0001 ", 0, "7.0001"}, {"0.00005", 0, "0"}, {"0.00015", 0, "0.0002"}, {"-0.00015", 0, "-0.0002"},
      {"922337203685477.5807", 0, "922337203685477.5807"}, {"-5", 2, "-5.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(M(c.in).toString(c.minDecimals), QString::fromLatin1(c.out));
  }
  // The last entry is well formed but too large: times 10000 it passes the 64-bit maximum. "1 000"
  // fails because group separators are not accepted.
  for (const char* bad : {"", "abc", "1.2.3", "1 000", "--1", "922337203685478"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Money::parse(QString::fromLatin1(bad)).has_value());
  }
  EXPECT_THROW(M("x"), Error);
}

TEST(Money, SumsStayExact) {
  Money total;
  // Each step adds exactly 100 ticks, giving 1000000 ticks in the end; the same loop on doubles
  // would drift.
  for (int i = 0; i < 10000; ++i) total += M("0.01");
  EXPECT_EQ(total, Money::fromInt(100));
  EXPECT_EQ(M("0.1") + M("0.2"), M("0.3"));
  EXPECT_EQ((M("-1234.56") + M("1234.56")).raw(), 0);
  EXPECT_EQ(M("19.99") * 3, M("59.97"));
  // Both operands are valid; the throw comes from narrowing their sum.
  EXPECT_THROW(Money::fromRaw(INT64_MAX) + Money::fromRaw(1), Error);
}

// Pairs positive and negative inputs because Floor and Ceiling follow the number line, while
// HalfUp and AwayFromZero follow the distance from zero: Ceiling takes -0.129 to -0.12, but Floor
// takes -0.121 to -0.13.
TEST(Money, RoundsInEveryMode) {
  struct Case { const char* in; RoundingMode mode; const char* out; } cases[] = {
      {"0.125", RoundingMode::HalfEven, "0.12"},   {"0.375", RoundingMode::HalfEven, "0.38"},
      {"-0.125", RoundingMode::HalfEven, "-0.12"}, {"0.125", RoundingMode::HalfUp, "0.13"},
      {"-0.125", RoundingMode::HalfUp, "-0.13"},   {"0.125", RoundingMode::HalfDown, "0.12"},
      {"0.121", RoundingMode::Ceiling, "0.13"},    {"-0.129", RoundingMode::Ceiling, "-0.12"},
      {"0.129", RoundingMode::Floor, "0.12"},      {"-0.121", RoundingMode::Floor, "-0.13"},
      {"-0.129", RoundingMode::TowardZero, "-0.12"}, {"0.121", RoundingMode::AwayFromZero, "0.13"},
      {"2.5", RoundingMode::HalfEven, "2"},        {"3.5", RoundingMode::HalfEven, "4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    // The expected text sets the precision: with a point the case rounds to cents, without one to
    // whole units.
    const int decimals = QByteArray(c.out).contains('.') ? 2 : 0;
    EXPECT_EQ(M(c.in).round(decimals, c.mode), M(c.out));
  }
}

TEST(Money, ScaledValuesAndProducts) {
  EXPECT_EQ(Money::fromScaled(-123456, 2), M("-1234.56"));
  EXPECT_EQ(Money::fromScaled(1234567, 6), M("1.2346"));
  // 12345678 ticks / 100 is 123456.78, which rounds to 123457 hundredths.
  EXPECT_EQ(M("1234.5678").toScaled(2), 123457);
  EXPECT_EQ(M("0.125").toScaled(2), 12);
  EXPECT_EQ(M("10.00").mul(M("0.055")), M("0.55"));
  EXPECT_EQ(M("10").div(3), M("3.3333"));
  // Covers the negative divisor, where both signs are flipped before rounding.
  EXPECT_EQ(M("-10").div(-4), M("2.5"));
  EXPECT_EQ(Money::fromDouble(0.1), M("0.1"));
  // 2.675 has no exact double, but its error is far below the fourth decimal, so the amount comes
  // out exact.
  EXPECT_EQ(Money::fromDouble(-2.675), M("-2.675"));
  EXPECT_THROW(M("1").div(0), Error);
}

TEST(Money, FormatsForFilesAndForTheUser) {
  EXPECT_EQ(M("1234567.5").toFixed(2), QStringLiteral("1234567.50"));
  EXPECT_EQ(M("-0.5").toFixed(0), QStringLiteral("0"));  // half-even
  EXPECT_EQ(M("-0.05").toFixed(2), QStringLiteral("-0.05"));
  const QString shown = [] {
    // The text has to be built while this object is alive; it is destroyed on leaving the lambda,
    // before the comparison.
    const LocaleScope french;
    return M("-1234567.5").toLocaleString(2);
  }();
  // The group separator is the narrow no-break space U+202F, so an ordinary space would not match.
  EXPECT_EQ(shown, QStringLiteral("-1\u202f234\u202f567,50"));
}

// The rate routine as the finance computations use it: a VAT rate added to a
// price (price x (1 + rate / 100)), a percentage aid, a ratio of days, each
// rounded the way its caller asks.
struct RateCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  const char* amount;
  Rate rate;
  int decimals;
  RoundingMode mode;
  // Compared as an amount and not as text: "4.22" also matches a result computed to four decimals.
  const char* expected;
};

class RateTable : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateTable, AppliesTheRateExactlyThenRounds) {
  const RateCase& c = GetParam();
  EXPECT_EQ(M(c.amount).applyRate(c.rate, c.decimals, c.mode), M(c.expected));
}

// The rows on a half cent tell the modes apart. 50.00 at 667/10000 is 333.5 cents, and half-even
// takes it to 334, while 25.00 at 0.5 % is 12.5 cents, giving 13 with HalfUp and 12 with HalfEven.
// The 33 % aid comes to 40.7385, which Floor cuts to 40.73.
INSTANTIATE_TEST_SUITE_P(
    Money, RateTable,
    ::testing::Values(
        RateCase{"Vat19_6Of10", "10.00", Rate::percent(u"19.6"), 2, RoundingMode::HalfEven, "1.96"},
        RateCase{"PriceWithVat5_5", "4.00", Rate::percent(u"5.5").onePlus(), 2, RoundingMode::HalfEven, "4.22"},
        RateCase{"PriceWithVat5_5Exact", "4.00", Rate::percent(u"5,5").onePlus(), 4, RoundingMode::HalfEven, "4.22"},
        RateCase{"PriceWithVat19_6", "2.50", Rate::percent(u"19.6").onePlus(), 2, RoundingMode::HalfEven, "2.99"},
        RateCase{"ZeroRateKeepsThePrice", "4.00", Rate::percent(u"0").onePlus(), 2, RoundingMode::HalfEven, "4.00"},
        // 3.335 exactly: a double of 0.0667 x 50 would not land on the half.
        RateCase{"HalfCentToEven", "50.00", Rate::basisPoints(667), 2, RoundingMode::HalfEven, "3.34"},
        RateCase{"HalfCentUp", "25.00", Rate::percent(u"0.5"), 2, RoundingMode::HalfUp, "0.13"},
        RateCase{"HalfCentEvenDown", "25.00", Rate::percent(u"0.5"), 2, RoundingMode::HalfEven, "0.12"},
        RateCase{"AidDownward", "123.45", Rate::percent(u"33"), 2, RoundingMode::Floor, "40.73"},
        RateCase{"NegativeAmountAwayFromZero", "-10.00", Rate::percent(u"19.6"), 0, RoundingMode::HalfUp, "-2"},
        RateCase{"SeventeenDaysOfThirty", "300.00", Rate::fraction(17, 30), 2, RoundingMode::HalfEven, "170.00"},
        RateCase{"OneDayOfThirtyOne", "100.00", Rate::fraction(1, 31), 2, RoundingMode::HalfEven, "3.23"},
        RateCase{"ThirdToTheTick", "10.00", Rate::fraction(1, 3), 4, RoundingMode::HalfEven, "3.3333"},
        RateCase{"RatioOfAmounts", "80.00", Rate::ratio(M("1.50"), M("6.00")), 2, RoundingMode::HalfEven, "20.00"},
        RateCase{"NegativeDenominator", "9.00", Rate::fraction(1, -3), 2, RoundingMode::HalfEven, "-3.00"}),
    [](const ::testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

TEST(Money, RatesAreExactFractions) {
  // Holds whatever the stored terms are, since equality cross-multiplies: 49/250 equals 196/1000.
  EXPECT_EQ(Rate::percent(u"19.6"), Rate::fraction(196, 1000));
  EXPECT_EQ(Rate::percent(M("5.5")), Rate::basisPoints(550));
  EXPECT_EQ(Rate::fraction(2, 4), Rate::fraction(-1, -2));
  EXPECT_EQ(Rate::percent(u"5.5").onePlus(), Rate::fraction(1055, 1000));
  EXPECT_THROW(Rate::fraction(1, 0), Error);
  EXPECT_THROW(Rate::ratio(M("1"), Money()), Error);
  // The percent sign is not part of a number for parse, so the text is refused as a whole.
  EXPECT_THROW(Rate::percent(u"19,6 %"), Error);
  EXPECT_THROW(M("1").applyRate(Rate::percent(u"10"), 5, RoundingMode::HalfEven), Error);
  // Here the 128-bit product fits, but the rounded result, one and a half times the maximum, does
  // not.
  EXPECT_THROW(Money::fromRaw(INT64_MAX).applyRate(Rate::fraction(3, 2), 4, RoundingMode::HalfEven), Error);
  // The product is exact before the division: no intermediate overflow.
  EXPECT_EQ(M("900000000000000").applyRate(Rate::fraction(999999, 1000000), 2, RoundingMode::HalfEven),
            M("899999100000000"));
}
