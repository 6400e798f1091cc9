/*
 * Pins down how values become SQL text, from the quoting and identifier helpers up to the quoted
 * and unquoted converters. Each test walks a table of cases, names the current one with
 * SCOPED_TRACE, and compares the exact string or expects Error where the input must be refused.
 */
#include "foundation/common/sql_values.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/base/sql_quote.h"
#include <QtCore/QDate>
#include <QtCore/QLocale>
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
TEST(SqlQuote, QuotesAndIdentifiers) {
  EXPECT_EQ(QuotedStr(u"O'Neil"), U("'O''Neil'"));
  // Each of the two quotes is doubled, and the enclosing pair makes six.
  EXPECT_EQ(QuotedStr(u"''"), U("''''''"));
  EXPECT_EQ(QuotedStr(u""), U("''"));
  const struct { const char* name; bool ok; } cases[] = {
      {"NOM_1$", true}, {"individu", true}, {"", false}, {"a b", false}, {"x;drop", false}, {"é", false}, {"\"NOM\"", false},
      {"A.B", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsSqlIdentifier(U(c.name)), c.ok);
    // An accepted name comes back unchanged; a refused one raises.
    if (c.ok) EXPECT_EQ(CheckSqlIdentifier(U(c.name)), U(c.name));
    else EXPECT_THROW(CheckSqlIdentifier(U(c.name)), Error);
  }
}

TEST(SqlValues, QuotedValues) {
  // Held to the end of the test, so a number format that followed the locale would fail on the 1.5
  // row.
  const LocaleScope french;
  const struct { QVariant value; const char* sql; } cases[] = {
      {QVariant(), "null"},
      {QVariant(QStringLiteral("O'Neil")), "'O''Neil'"},
      {QVariant(QString()), "''"},
      {QVariant(42), "'42'"},
      {QVariant(1.5), "'1.5'"},  // never the locale's comma
      {QVariant::fromValue(Money::fromString(u"-12.50")), "'-12.5'"},
      {QVariant(true), "'1'"},
      {QVariant::fromValue(DateTime::fromDate(2024, 3, 5)), "'2024-03-05'"},
      {QVariant::fromValue(DateTime::fromDateTime(2024, 3, 5, 14, 7, 9)), "'2024-03-05 14:07:09.000'"},
      {QVariant(QDate(2024, 12, 31)), "'2024-12-31'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(VarToQuotedSqlValue(c.value), U(c.sql));
  }
}

TEST(SqlValues, UnquotedValuesAreNumbersOnly) {
  // -9000000000 does not fit in 32 bits, so a conversion through int would show here.
  const struct { QVariant value; const char* sql; } cases[] = {
      {QVariant(), "null"},
      {QVariant(12), "12"},
      {QVariant(qint64(-9000000000)), "-9000000000"},
      {QVariant(-3.25), "-3.25"},
      {QVariant::fromValue(Money::fromString(u"1234.5")), "1234.5"},
      {QVariant(false), "0"},
      {QVariant(QStringLiteral(" 42 ")), "42"},
      {QVariant(QStringLiteral("-0.5")), "-0.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(VarToSqlValue(c.value), U(c.sql));
  }
  // A decimal comma, an empty text, a point without decimals, a date and NaN are refused just like
  // SQL fragments.
  for (const QVariant& bad : {QVariant(QStringLiteral("1 or 1=1")), QVariant(QStringLiteral("'x'")), QVariant(QStringLiteral("1,5")),
                              QVariant(QStringLiteral("")), QVariant(QStringLiteral("1.")), QVariant(QDate(2024, 1, 1)),
                              QVariant(std::numeric_limits<double>::quiet_NaN())}) {
    SCOPED_TRACE(bad.toString().toStdString());
    EXPECT_THROW(VarToSqlValue(bad), Error);
  }
  // 0 means no identifier, hence null and not the number.
  EXPECT_EQ(IntToSQL(0), U("null"));
  EXPECT_EQ(IntToSQL(12), U("12"));
}
}  // namespace
