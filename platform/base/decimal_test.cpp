/*
 * Checks that Decimal keeps its digits through text, compares by value across scales, and rescales
 * exactly or by rounding half to even. The cases sit mostly at the limits: 18 decimals, the ends
 * of the 64-bit range, and ties.
 */
#include "platform/base/decimal.h"
#include "platform/base/errors.h"
#include <gtest/gtest.h>
#include <limits>

TEST(Decimal, TextKeepsEveryDecimalOfTheScale) {
  EXPECT_EQ(Decimal::fromScaled(1234567, 6).toString(), "1.234567");
  EXPECT_EQ(Decimal::fromScaled(-1, 5).toString(), "-0.00001");
  EXPECT_EQ(Decimal::fromScaled(1234500, 6).toString(), "1.234500");
  // The minimum has 19 digits, so at scale 18 exactly one is left before the point.
  EXPECT_EQ(Decimal::fromScaled(std::numeric_limits<std::int64_t>::min(), 18).toString(), "-9.223372036854775808");
  EXPECT_EQ(Decimal::fromScaled(42, 0).toString(), "42");
  EXPECT_THROW(Decimal::fromScaled(1, 19), Error);
}

TEST(Decimal, ParseAndCompareByValue) {
  ASSERT_TRUE(Decimal::parse(u" -1,234567 "));
  EXPECT_EQ(Decimal::parse(u"-1,234567")->raw(), -1234567);
  EXPECT_EQ(Decimal::parse(u"-1,234567")->scale(), 6);
  EXPECT_FALSE(Decimal::parse(u"1.2.3"));
  EXPECT_FALSE(Decimal::parse(u""));
  EXPECT_FALSE(Decimal::parse(u"0.1234567890123456789"));  // 19 decimals
  EXPECT_FALSE(Decimal::parse(u"99999999999999999999"));
  EXPECT_EQ(*Decimal::parse(u"1.50"), *Decimal::parse(u"1.5"));
  EXPECT_LT(*Decimal::parse(u"1.234567"), *Decimal::parse(u"1.234568"));
  // At scale 6 these are -1 and -10, so the value nearer zero is the greater.
  EXPECT_GT(*Decimal::parse(u"-0.000001"), *Decimal::parse(u"-0.00001"));
}

TEST(Decimal, RescaledExactlyOrHalfEven) {
  const Decimal d = Decimal::fromScaled(1234567, 6);
  EXPECT_EQ(d.toScaled(6), 1234567);
  EXPECT_EQ(d.toScaled(8), 123456700);
  EXPECT_EQ(d.toScaled(4), 12346);
  // 1234.5 is a tie and goes down to the even 1234; 1235.5 below goes up to 1236.
  EXPECT_EQ(Decimal::fromScaled(12345, 5).toScaled(4), 1234);  // half to even
  EXPECT_EQ(Decimal::fromScaled(12355, 5).toScaled(4), 1236);
  // Two more decimals multiply the 64-bit maximum by 100, which no longer fits.
  EXPECT_FALSE(Decimal::fromScaled(std::numeric_limits<std::int64_t>::max(), 0).toScaled(2));
  EXPECT_EQ(d.toMoney(), Money::fromString(u"1.2346"));
}
