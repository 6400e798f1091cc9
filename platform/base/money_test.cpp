#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/testing/test_support.h"
#include <QtCore/QLocale>
#include <gtest/gtest.h>

namespace {
Money M(const char* s) { return Money::fromString(QString::fromLatin1(s)); }
}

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
  for (const char* bad : {"", "abc", "1.2.3", "1 000", "--1", "922337203685478"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Money::parse(QString::fromLatin1(bad)).has_value());
  }
  EXPECT_THROW(M("x"), Error);
}

TEST(Money, SumsStayExact) {
  Money total;
  for (int i = 0; i < 10000; ++i) total += M("0.01");
  EXPECT_EQ(total, Money::fromInt(100));
  EXPECT_EQ(M("0.1") + M("0.2"), M("0.3"));
  EXPECT_EQ((M("-1234.56") + M("1234.56")).raw(), 0);
  EXPECT_EQ(M("19.99") * 3, M("59.97"));
  EXPECT_THROW(Money::fromRaw(INT64_MAX) + Money::fromRaw(1), Error);
}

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
    const int decimals = QByteArray(c.out).contains('.') ? 2 : 0;
    EXPECT_EQ(M(c.in).round(decimals, c.mode), M(c.out));
  }
}

TEST(Money, ScaledValuesAndProducts) {
  EXPECT_EQ(Money::fromScaled(-123456, 2), M("-1234.56"));
  EXPECT_EQ(Money::fromScaled(1234567, 6), M("1.2346"));
  EXPECT_EQ(M("1234.5678").toScaled(2), 123457);
  EXPECT_EQ(M("0.125").toScaled(2), 12);
  EXPECT_EQ(M("10.00").mul(M("0.055")), M("0.55"));
  EXPECT_EQ(M("100").mul(0.196), M("19.6"));
  EXPECT_EQ(M("10").div(3), M("3.3333"));
  EXPECT_EQ(M("-10").div(-4), M("2.5"));
  EXPECT_EQ(Money::fromDouble(0.1), M("0.1"));
  EXPECT_EQ(Money::fromDouble(-2.675), M("-2.675"));
  EXPECT_THROW(M("1").div(0), Error);
}

TEST(Money, FormatsForFilesAndForTheUser) {
  EXPECT_EQ(M("1234567.5").toFixed(2), QStringLiteral("1234567.50"));
  EXPECT_EQ(M("-0.5").toFixed(0), QStringLiteral("0"));  // half-even
  EXPECT_EQ(M("-0.05").toFixed(2), QStringLiteral("-0.05"));
  const QString shown = [] {
    const LocaleScope french;
    return M("-1234567.5").toLocaleString(2);
  }();
  EXPECT_EQ(shown, QStringLiteral("-1\u202f234\u202f567,50"));
}
