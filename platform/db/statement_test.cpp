/*
 * Checks the statement layer against a real database, and the named-parameter parser on its own.
 * Three parameterised suites send values through a "?" and read them back: unchanged, converted to
 * the column's type, or refused. The remaining tests cover exact sums and the strict money check,
 * timestamps that local time would move, the binding of repeated and untyped parameters, the
 * statement cache with its counters, and column descriptions. The database tests get their
 * connection from the DbTest fixture through db, exec() and scalar(), and create the tables they
 * need or use LOCK and PARAMS. The strict money check is a process-wide switch, so tests that
 * depend on it set it themselves.
 */
#include "platform/db/statement.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include "platform/db/attachment.h"
#include "platform/db/db_error.h"
#include "platform/db/money_scale.h"
#include "platform/db/transaction.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/qt_printers.h"
#include <QtCore/QDateTime>
#include <gtest/gtest.h>
#include <ctime>
#include <ostream>

namespace {

Money money(const char* text) {
  return Money::fromString(QString::fromLatin1(text));
}

// Wraps the amount as a Money, so the binding receives an amount and not a text to parse.
QVariant mv(const char* text) {
  return QVariant::fromValue(money(text));
}

QVariant dt(DateTime d) {
  return QVariant::fromValue(d);
}

// At least 11 characters a turn make over 99000 in all, so the text needs several blob segments.
// The accented letters and the euro sign take more than one byte in UTF-8, and a segment may end
// in the middle of one.
QString longText() {
  QString s;
  for (int i = 0; i < 9000; ++i) s += QStringLiteral("Hélène € %1 ").arg(i);
  return s;
}

// 300 times 256 bytes make 76800, more than two segments of 32768. The zero bytes and the
// sequences that are not valid text show that a binary blob is never treated as a string.
QByteArray allBytes() {
  QByteArray b;
  for (int r = 0; r < 300; ++r)
    for (int i = 0; i < 256; ++i) b.append(char(i));
  return b;
}

}  // namespace

// ---------------------------------------------------------------- types

struct TypeCase {
  const char* name;
  const char* sqlType;
  QVariant value;
  FbType type;
  // Left invalid by most cases, which makes the test compare with value itself.
  QVariant expected = {};  // when it differs from value
};

// Makes a failure show the name of the case instead of a dump of its bytes.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

class TypeRoundTripTest : public DbTest, public ::testing::WithParamInterface<TypeCase> {};

// Writes the value and a NULL, then reads both back in a second transaction, so that what is
// compared comes from committed rows.
TEST_P(TypeRoundTripTest, ValueAndNullComeBackUnchanged) {
  const TypeCase& c = GetParam();
  exec(QStringLiteral("create table RT (ID integer, V %1)").arg(QLatin1String(c.sqlType)));
  {
    Transaction tr(*db);
    executeSql(tr, QStringLiteral("insert into RT (ID, V) values (1, ?)"), {c.value});
    executeSql(tr, QStringLiteral("insert into RT (ID, V) values (2, ?)"), {QVariant()});
    tr.commit();
  }
  Transaction tr(*db, Isolation::ReadOnly);
  Statement s(tr, QStringLiteral("select V from RT order by ID"));
  // The description comes from the prepared statement and is available before open().
  EXPECT_EQ(s.columns()[0].type, c.type);
  s.open();
  ASSERT_TRUE(s.next());
  const QVariant v = s.value(0);
  const QVariant& expected = c.expected.isValid() ? c.expected : c.value;
  // The types are compared apart from the values because QVariant finds an int and a qlonglong of
  // the same number equal.
  EXPECT_EQ(v.typeId(), expected.typeId()) << v.metaType().name();
  EXPECT_EQ(v, expected);
  ASSERT_TRUE(s.next());
  EXPECT_TRUE(s.isNull(0));
  // The lower-case alias finds column V, and NULL arrives as an invalid QVariant.
  EXPECT_FALSE(s.value(QStringLiteral("v")).isValid());
  EXPECT_FALSE(s.next());
}

// The integer cases sit on the limits of their types, where the range check in writeParam must
// still accept them. The small numerics are scaled integers of 16 and 32 bits: -12.34 is stored as
// -1234. The char(5) case expects its three padding spaces back, and the binary case has a zero
// byte at its start, hence the explicit length of 4.
INSTANTIATE_TEST_SUITE_P(
    Types, TypeRoundTripTest,
    ::testing::Values(
        TypeCase{"SmallInt", "smallint", QVariant(-32768), FbType::SmallInt},
        TypeCase{"Integer", "integer", QVariant(2147483647), FbType::Integer},
        TypeCase{"BigInt", "bigint", QVariant(qlonglong(9223372036854775807LL)), FbType::BigInt},
        TypeCase{"Numeric15_2", "numeric(15,2)", mv("-1234.56"), FbType::Numeric},
        TypeCase{"Numeric18_4", "numeric(18,4)", QVariant::fromValue(Money::fromRaw(999999999999999999LL)),
                 FbType::Numeric},
        TypeCase{"NumericInSmallInt", "numeric(4,2)", mv("-12.34"), FbType::Numeric},
        TypeCase{"NumericInInteger", "numeric(9,3)", mv("123456.789"), FbType::Numeric},
        TypeCase{"Float", "float", QVariant(1.5), FbType::Float},
        TypeCase{"Double", "double precision", QVariant(0.1), FbType::Double},
        TypeCase{"CharKeepsPadding", "char(5)", QVariant(QStringLiteral("Aé")), FbType::Char,
                 QVariant(QStringLiteral("Aé   "))},
        TypeCase{"VarChar", "varchar(20)", QVariant(QStringLiteral("O'Neil Hélène Œ €")), FbType::VarChar},
        TypeCase{"Octets", "varchar(8) character set octets", QVariant(QByteArray("\x00\x01\xfe\xff", 4)),
                 FbType::VarChar},
        TypeCase{"Date", "date", dt(DateTime::fromDate(2024, 2, 29)), FbType::Date},
        TypeCase{"Time", "time", dt(DateTime::fromTime(23, 59, 59, 999)), FbType::Time},
        TypeCase{"Timestamp", "timestamp", dt(DateTime::fromDateTime(2024, 3, 31, 2, 30)), FbType::Timestamp},
        TypeCase{"TimestampBefore1899", "timestamp", dt(DateTime::fromDateTime(1800, 1, 1, 6, 7, 8, 9)),
                 FbType::Timestamp},
        TypeCase{"BlobText", "blob sub_type text", QVariant(longText()), FbType::BlobText},
        TypeCase{"BlobBinary", "blob sub_type binary", QVariant(allBytes()), FbType::BlobBinary},
        TypeCase{"BooleanTrue", "boolean", QVariant(true), FbType::Boolean},
        TypeCase{"BooleanFalse", "boolean", QVariant(false), FbType::Boolean}),
    [](const auto& info) { return std::string(info.param.name); });

// A value of one type given to a column of another, and what the column must then hold.
struct ConversionCase {
  const char* name;
  const char* sqlType;
  QVariant given;
  QVariant expected;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class ParamConversionTest : public DbTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(ParamConversionTest, ValueIsConvertedToTheParameterType) {
  const ConversionCase& c = GetParam();
  // With the strict check on, 1.005 for a numeric(15,2) would raise instead of being rounded.
  setStrictMoneyScale(false);  // the binding's own conversions, as the program runs them
  exec(QStringLiteral("create table CV (V %1)").arg(QLatin1String(c.sqlType)));
  exec(QStringLiteral("insert into CV (V) values (?)"), {c.given});
  EXPECT_EQ(scalar(QStringLiteral("select V from CV")), c.expected);
}

// 1.005 lies halfway between 1.00 and 1.01 and goes to the even digit, 1.00. Texts are read the
// French way, with a decimal comma and the day before the month: 01/03/2024 is the first of March.
// An empty text for an integer gives NULL, not 0. An amount turned into text loses its trailing
// zero, so 12.50 is stored as "12.5".
INSTANTIATE_TEST_SUITE_P(
    Conversions, ParamConversionTest,
    ::testing::Values(
        ConversionCase{"NumericFromFrenchText", "numeric(15,2)", QStringLiteral(" 12,34 "), mv("12.34")},
        ConversionCase{"NumericFromDouble", "numeric(15,2)", 0.1, mv("0.10")},
        ConversionCase{"NumericFromInt", "numeric(18,4)", 7, mv("7")},
        ConversionCase{"NumericRoundsHalfEven", "numeric(15,2)", mv("1.005"), mv("1.00")},
        ConversionCase{"IntegerFromText", "integer", QStringLiteral("42"), 42},
        ConversionCase{"SmallIntFromBool", "smallint", true, 1},
        ConversionCase{"EmptyTextToNumberIsNull", "integer", QStringLiteral(""), QVariant()},
        ConversionCase{"DoubleFromMoney", "double precision", mv("2.5"), 2.5},
        ConversionCase{"DateFromFrenchText", "date", QStringLiteral("01/03/2024"), dt(DateTime::fromDate(2024, 3, 1))},
        ConversionCase{"DateDropsTheTime", "date", dt(DateTime::fromDateTime(2024, 3, 1, 18, 0)),
                       dt(DateTime::fromDate(2024, 3, 1))},
        ConversionCase{"TimestampFromIsoText", "timestamp", QStringLiteral("2024-03-31 02:30:00"),
                       dt(DateTime::fromDateTime(2024, 3, 31, 2, 30))},
        ConversionCase{"TimestampFromQDate", "timestamp", QDate(2024, 3, 31), dt(DateTime::fromDate(2024, 3, 31))},
        ConversionCase{"VarCharFromMoney", "varchar(10)", mv("12.50"), QStringLiteral("12.5")},
        ConversionCase{"VarCharFromInt", "varchar(10)", 42, QStringLiteral("42")},
        ConversionCase{"BooleanFromFrenchText", "boolean", QStringLiteral("oui"), true},
        ConversionCase{"BooleanFromInt", "boolean", 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A value that must not reach the column, neither rounded, nor cut, nor turned into NULL.
struct RefusedCase {
  const char* name;
  const char* sqlType;
  QVariant given;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedParamTest : public DbTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedParamTest, RaisesAndWritesNothing) {
  const RefusedCase& c = GetParam();
  exec(QStringLiteral("create table CV (V %1)").arg(QLatin1String(c.sqlType)));
  EXPECT_THROW(exec(QStringLiteral("insert into CV (V) values (?)"), {c.given}), Error);
  // Counting the rows proves that the error left nothing behind, which the exception alone would
  // not show.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from CV")).toLongLong(), 0);
}

// 1000 in a numeric(4,2) would be stored as 100000, beyond a 16-bit integer. The two long texts
// meet different limits: at up to four bytes a character, varchar(5) has room for 20 bytes, so 26
// letters fail in the binding, while the 6 letters of "abcdef" fit the message and are refused by
// the server.
INSTANTIATE_TEST_SUITE_P(
    Refused, RefusedParamTest,
    ::testing::Values(RefusedCase{"SmallIntOverflow", "smallint", 40000},
                      RefusedCase{"NumericOverflow", "numeric(4,2)", mv("1000")},
                      RefusedCase{"IntegerFromWords", "integer", QStringLiteral("douze")},
                      RefusedCase{"TextTooLong", "varchar(5)", QStringLiteral("abcdefghijklmnopqrstuvwxyz")},
                      RefusedCase{"TextTooLongForItsCharacters", "varchar(5)", QStringLiteral("abcdef")},
                      RefusedCase{"ImpossibleDate", "date", QStringLiteral("31/02/2024")},
                      RefusedCase{"BooleanFromWords", "boolean", QStringLiteral("peut-être")}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- money

class StatementTest : public DbTest {};

// Binary floating point would show here: 0.1 + 0.2 is not exactly 0.3 in double, and ten thousand
// additions of 0.01 would drift from 100.
TEST_F(StatementTest, NumericSumsStayExact) {
  EXPECT_EQ(scalar(QStringLiteral("select cast(0.1 as numeric(15,2)) + cast(0.2 as numeric(15,2)) from rdb$database")),
            mv("0.3"));

  exec(QStringLiteral("create table AMOUNTS (A numeric(15,2))"));
  const auto executedBefore = db->statementCount();
  {
    Transaction tr(*db);
    // One statement serves all the runs; its input message is filled again at each execute().
    Statement insert(tr, QStringLiteral("insert into AMOUNTS (A) values (:A)"));
    for (int i = 0; i < 10000; ++i) {
      insert.setParam(QStringLiteral("A"), mv("0.01"));
      ASSERT_EQ(insert.execute(), 1);
    }
    tr.commit();
  }
  // The counter moves once for each execute(), and neither setParam() nor the commit adds to it.
  EXPECT_EQ(db->statementCount() - executedBefore, 10000u);
  EXPECT_EQ(scalar(QStringLiteral("select sum(A) from AMOUNTS")), mv("100.00"));
  exec(QStringLiteral("insert into AMOUNTS (A) values (?)"), {mv("-1234.56")});
  // 100.00 - 1234.56 = -1134.56, so the sign survives both the binding and the sum.
  EXPECT_EQ(scalar(QStringLiteral("select sum(A) from AMOUNTS")), mv("-1134.56"));
  EXPECT_EQ(scalar(QStringLiteral("select min(A) from AMOUNTS")), mv("-1234.56"));
}

// The binding rounds half to even, whatever rule the installation follows:
// with the strict check a path relying on it is caught; the column's own
// decimals and an exact amount still pass.
TEST_F(StatementTest, StrictMoneyScaleRefusesDigitsTheColumnCannotHold) {
  // The two columns differ in their decimals, so the same insert can carry an amount that must be
  // rounded for A and one that fits B exactly.
  exec(QStringLiteral("create table CENTS (A numeric(15,2), B numeric(15,4))"));
  EXPECT_TRUE(strictMoneyScale()) << "every test case starts strict (the test main)";
  setStrictMoneyScale(false);  // the program's setting
  exec(QStringLiteral("insert into CENTS (A, B) values (?, ?)"), {mv("10.009"), mv("1.2345")});
  EXPECT_EQ(scalar(QStringLiteral("select A from CENTS")), mv("10.01")) << "rounded by the binding when not strict";
  setStrictMoneyScale(true);
  EXPECT_THROW(exec(QStringLiteral("insert into CENTS (A) values (?)"), {mv("10.009")}), Error);
  // Half a cent rounds to the even digit, here zero. The amount would vanish altogether, and the
  // check refuses it because 0 differs from -0.005.
  EXPECT_THROW(exec(QStringLiteral("insert into CENTS (A) values (?)"), {mv("-0.005")}), Error);
  exec(QStringLiteral("insert into CENTS (A, B) values (?, ?)"), {mv("10.00"), mv("1.2345")});
  setStrictMoneyScale(false);
  // Two rows: the insert made while the check was off and the exact one made while it was on. The
  // two refused inserts added none.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from CENTS")).toLongLong(), 2);
}

TEST_F(StatementTest, TimestampInTheSpringForwardGapComesBackUnchanged) {
  // Kept to be put back at the end, since the time zone belongs to the whole process and not to
  // this test. tzset() makes the C library read the variable again.
  const QByteArray oldTz = qgetenv("TZ");
  qputenv("TZ", "Europe/Paris");
  tzset();
  // In Paris the clocks jump from 02:00 to 03:00 that night: 02:30 local
  // does not exist, and any trip through local time would move it.
  ASSERT_EQ(QDateTime(QDate(2024, 3, 31), QTime(1, 0)).offsetFromUtc(), 3600);
  ASSERT_EQ(QDateTime(QDate(2024, 3, 31), QTime(4, 0)).offsetFromUtc(), 7200);

  const DateTime gap = DateTime::fromDateTime(2024, 3, 31, 2, 30);
  exec(QStringLiteral("create table TS (T timestamp)"));
  exec(QStringLiteral("insert into TS (T) values (?)"), {dt(gap)});
  EXPECT_EQ(scalar(QStringLiteral("select T from TS")), dt(gap));
  // The server's own text shows what was stored, without going through readColumn. The next check
  // reads a value that no parameter wrote, so an error in one direction cannot hide the same error
  // in the other.
  EXPECT_EQ(scalar(QStringLiteral("select cast(T as varchar(30)) from TS")), QStringLiteral("2024-03-31 02:30:00.0000"));
  EXPECT_EQ(scalar(QStringLiteral("select cast('2024-03-31 02:30:00' as timestamp) from rdb$database")), dt(gap));

  // A null QByteArray means that the variable was not set at all, which differs from an empty
  // value and calls for removing it.
  if (oldTz.isNull()) qunsetenv("TZ");
  else qputenv("TZ", oldTz);
  tzset();
}

// ---------------------------------------------------------------- named parameters

struct ParseCase {
  const char* name;
  QString sql;
  QString expected;
  QStringList names;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// Uses no database fixture: the parser works on text alone.
class NamedParameterTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(NamedParameterTest, RewritesOnlyRealParameters) {
  const ParseCase& c = GetParam();
  const ParsedSql parsed = parseNamedParameters(c.sql);
  // Compared as std::string so that a failure prints readable SQL.
  EXPECT_EQ(parsed.sql.toStdString(), c.expected.toStdString());
  EXPECT_EQ(parsed.names, c.names);
}

// A repeated name gives one entry for each place, in upper case, and a plain "?" gives an empty
// name that keeps the positions aligned. Colons in strings, quoted identifiers and comments must
// survive, as must the apostrophe inside q'{…}', which does not end the literal. In EXECUTE BLOCK
// the header is rewritten but not what follows its AS, where :X is a PSQL variable. The AS of a
// cast in a select must not stop the rewriting. The trigger case begins with a comment, which must
// not hide the kind of statement.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamedParameterTest,
    ::testing::Values(
        ParseCase{"RepeatedName", QStringLiteral("select * from T where A = :Id or B = :ID and C = :other_1"),
                  QStringLiteral("select * from T where A = ? or B = ? and C = ?"),
                  {QStringLiteral("ID"), QStringLiteral("ID"), QStringLiteral("OTHER_1")}},
        ParseCase{"StringsIdentifiersAndComments",
                  QStringLiteral("select ':a', 'it''s :b', \"col:c\" from T -- :d\n where X = :e /* :f */"),
                  QStringLiteral("select ':a', 'it''s :b', \"col:c\" from T -- :d\n where X = ? /* :f */"),
                  {QStringLiteral("E")}},
        ParseCase{"AlternativeLiteral", QStringLiteral("select q'{it's :a}' from T where X = :b"),
                  QStringLiteral("select q'{it's :a}' from T where X = ?"), {QStringLiteral("B")}},
        ParseCase{"PlainQuestionMarks", QStringLiteral("update T set A = ? where B = :b and C = ?"),
                  QStringLiteral("update T set A = ? where B = ? and C = ?"),
                  {QString(), QStringLiteral("B"), QString()}},
        ParseCase{"ExecuteBlock",
                  QStringLiteral("execute block (X integer = :x, Y varchar(10) = :Y) returns (Z integer) as\n"
                                 "declare variable W integer; begin W = :X; Z = cast(:Y as integer) + :W; suspend; end"),
                  QStringLiteral("execute block (X integer = ?, Y varchar(10) = ?) returns (Z integer) as\n"
                                 "declare variable W integer; begin W = :X; Z = cast(:Y as integer) + :W; suspend; end"),
                  {QStringLiteral("X"), QStringLiteral("Y")}},
        ParseCase{"Procedure",
                  QStringLiteral("create or alter procedure P (A integer) returns (B integer) as begin B = :A; end"),
                  QStringLiteral("create or alter procedure P (A integer) returns (B integer) as begin B = :A; end"),
                  {}},
        ParseCase{"Trigger",
                  QStringLiteral("/* log */ recreate trigger T_BI for T active before insert position 0 as\n"
                                 "begin new.ID = coalesce(new.ID, gen_id(G, 1)); if (:x = 1) then exit; end"),
                  QStringLiteral("/* log */ recreate trigger T_BI for T active before insert position 0 as\n"
                                 "begin new.ID = coalesce(new.ID, gen_id(G, 1)); if (:x = 1) then exit; end"),
                  {}},
        ParseCase{"CastInsideAnOrdinarySelect", QStringLiteral("select cast(:v as integer) as N from T"),
                  QStringLiteral("select cast(? as integer) as N from T"), {QStringLiteral("V")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatementTest, NamedParametersBindEveryOccurrence) {
  // The two rows differ in VALEUR alone, so the second condition of the query decides the count.
  exec(QStringLiteral("insert into PARAMS (\"SECTION\", DESIGNATION, VALEUR) values ('S', 'x', 'x')"));
  exec(QStringLiteral("insert into PARAMS (\"SECTION\", DESIGNATION, VALEUR) values ('S', 'x', 'y')"));
  Transaction tr(*db);
  Statement s(tr, QStringLiteral("select count(*) from PARAMS where DESIGNATION = :v and VALEUR = :V "
                                 "and \"SECTION\" <> ':v' -- :w"));
  EXPECT_EQ(s.paramNames(), QStringList({QStringLiteral("V"), QStringLiteral("V")}));
  // One call fills both places. Were the second left NULL, its comparison would match no row and
  // the count would be 0 instead of 1.
  s.setParam(QStringLiteral("v"), QStringLiteral("x"));
  s.execute();
  EXPECT_EQ(s.value(0).toLongLong(), 1);
  // :w stands in a comment, so it is no parameter of this statement; index 2 is just past the two
  // that exist.
  EXPECT_THROW(s.setParam(QStringLiteral("w"), 1), Error);
  EXPECT_THROW(s.setParam(2, 1), Error);

  // Each suspend returns a row, so open() must give a real cursor: 21 * 2 = 42, then 43. The :X
  // and :Z inside the body are resolved by the server and do not appear among the names.
  Statement block(tr, QStringLiteral("execute block (X integer = :X) returns (Y integer) as\n"
                                     "declare variable Z integer;\n"
                                     "begin Z = :X * 2; Y = :Z; suspend; Y = :Z + 1; suspend; end"));
  EXPECT_EQ(block.paramNames(), QStringList({QStringLiteral("X")}));
  block.setParam(QStringLiteral("X"), 21);
  block.open();
  ASSERT_TRUE(block.next());
  EXPECT_EQ(block.value(QStringLiteral("Y")), 42);
  ASSERT_TRUE(block.next());
  EXPECT_EQ(block.value(QStringLiteral("Y")), 43);
  EXPECT_FALSE(block.next());
}

TEST_F(StatementTest, UntypedParameterTakesItsValuesType) {
  exec(QStringLiteral("insert into LOCK values ('a', 'T', '1', 'PC', current_timestamp)"));
  exec(QStringLiteral("insert into LOCK values ('b', 'U', '1', 'PC', current_timestamp)"));
  // The first :t has nothing to be compared with and so no type; the second takes the type of
  // LOCK_TABLE. One name thus fills two parameters of different formats.
  const QString sql = QStringLiteral("select count(*) from LOCK where (:t is null or LOCK_TABLE = :t)");
  {
    Transaction tr(*db);
    Statement s(tr, sql);
    ASSERT_EQ(s.paramInfo()[0].type, FbType::Null);  // the server cannot tell its type
  }
  // With NULL the first condition holds for both rows. With 'T' the untyped parameter is sent as
  // text, is not null, and the second condition keeps one row.
  EXPECT_EQ(scalar(sql, {QVariant(), QVariant()}).toLongLong(), 2);
  EXPECT_EQ(scalar(sql, {QStringLiteral("T"), QStringLiteral("T")}).toLongLong(), 1);
  // An amount in an untyped parameter travels as a scaled 64-bit integer; the condition does not
  // depend on the row, so both rows count.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from LOCK where ? is not null"), {mv("1.5")}).toLongLong(), 2);
}

// ---------------------------------------------------------------- cache, counts, metadata

TEST_F(StatementTest, CacheReusesPreparedStatementsEvenWhenNested) {
  // Three rows with values 1 to 3, enough to tell whether two cursors on the same text disturb
  // each other.
  for (const char* v : {"1", "2", "3"})
    exec(QStringLiteral("insert into LOCK values ('n', 'T', ?, 'PC', current_timestamp)"), {QString::fromLatin1(v)});
  const QString sql = QStringLiteral("select LOCK_VALUE from LOCK where LOCK_TABLE = ? order by LOCK_VALUE");
  Transaction tr(*db);
  const int cachedBefore = db->cachedStatementCount();
  const auto countBefore = db->statementCount();
  // The second round finds the statement that the first one left in the cache: two executions are
  // counted, but one entry is added.
  for (int round = 0; round < 2; ++round) {
    Statement s(tr, sql);
    s.setParam(0, QStringLiteral("T"));
    s.execute();
    EXPECT_EQ(s.value(0), QStringLiteral("1"));
  }
  EXPECT_EQ(db->cachedStatementCount(), cachedBefore + 1);
  EXPECT_EQ(db->statementCount(), countBefore + 2);

  // The same text inside its own loop: each cursor walks on its own.
  QStringList pairs;
  Statement outer(tr, sql);
  outer.setParam(0, QStringLiteral("T"));
  outer.open();
  while (outer.next()) {
    // The cached statement is in use by outer at this point, so inner must not share its cursor.
    Statement inner(tr, sql);
    inner.setParam(0, QStringLiteral("T"));
    inner.open();
    while (inner.next()) pairs << outer.value(0).toString() + inner.value(0).toString();
  }
  // Three outer rows times three inner rows. The first and last pairs show that each inner loop
  // starts again at 1 and that outer keeps its place.
  EXPECT_EQ(pairs.size(), 9);
  EXPECT_EQ(pairs.first(), QStringLiteral("11"));
  EXPECT_EQ(pairs.last(), QStringLiteral("33"));
  EXPECT_EQ(db->cachedStatementCount(), cachedBefore + 1);
  // One run of the outer statement and three of the inner one make the 4.
  EXPECT_EQ(db->statementCount(), countBefore + 2 + 4);
  outer.close();

  // The inner statements prepared apart were freed on the server with their
  // Statement: what is left there is the cache (this query included).
  Transaction mon(*db);
  const QVariant onServer = selectValue(
      mon, QStringLiteral("select count(*) from mon$statements where mon$attachment_id = current_connection"));
  EXPECT_EQ(onServer.toLongLong(), db->cachedStatementCount());
}

TEST_F(StatementTest, DescribesColumnsAndCountsAffectedRows) {
  for (const char* v : {"1", "2", "3"})
    exec(QStringLiteral("insert into LOCK values ('n', 'T', ?, 'PC', current_timestamp)"), {QString::fromLatin1(v)});
  Transaction tr(*db);
  // The count is that of the rows matched. The delete that matches none gives 0, which differs
  // from the -1 of a statement without a count.
  EXPECT_EQ(executeSql(tr, QStringLiteral("update LOCK set COMPUTER_NAME = 'X' where LOCK_TABLE = 'T'")), 3);
  EXPECT_EQ(executeSql(tr, QStringLiteral("delete from LOCK where LOCK_TABLE = 'none'")), 0);

  // RETURNING gives a row without being a select: execute() returns the number of rows inserted,
  // and the output is read through value().
  Statement returning(tr, QStringLiteral("insert into LOCK (LOCK_NAME, LOCK_TABLE, LOCK_VALUE) values ('r', 'R', '9') "
                                         "returning LOCK_NAME"));
  EXPECT_FALSE(returning.isSelect());
  EXPECT_EQ(returning.execute(), 1);
  EXPECT_EQ(returning.value(0), QStringLiteral("r"));

  // One renamed column, one plain column and one expression, to tell apart the name, the alias and
  // the relation.
  Statement s(tr, QStringLiteral("select L.LOCK_NAME as NOM, L.DATE_LOCK, L.LOCK_VALUE || '!' as EXPR from LOCK L"));
  EXPECT_TRUE(s.isSelect());
  ASSERT_EQ(s.columnCount(), 3);
  const ColumnInfo& nom = s.columns()[0];
  EXPECT_EQ(nom.name, QStringLiteral("LOCK_NAME"));
  EXPECT_EQ(nom.alias, QStringLiteral("NOM"));
  EXPECT_EQ(nom.relation, QStringLiteral("LOCK"));
  EXPECT_EQ(nom.type, FbType::VarChar);
  EXPECT_EQ(nom.charset, 4);
  // The length is in bytes: 400 at four bytes a character make the 100 characters of charLength().
  EXPECT_EQ(nom.length, 400u);
  EXPECT_EQ(nom.charLength(), 100);
  EXPECT_FALSE(nom.nullable);
  EXPECT_EQ(s.columns()[1].type, FbType::Timestamp);
  EXPECT_TRUE(s.columns()[1].nullable);
  // An expression belongs to no table.
  EXPECT_TRUE(s.columns()[2].relation.isEmpty());
  EXPECT_EQ(s.columnIndex(QStringLiteral("nom")), 0);
  // The search looks at aliases alone: the column renamed NOM is no longer found under its own
  // name, while DATE_LOCK, which has no explicit alias, is.
  EXPECT_EQ(s.columnIndex(QStringLiteral("LOCK_NAME")), -1);
  EXPECT_EQ(s.columnIndex(QStringLiteral("date_lock")), 1);
  s.open();
  ASSERT_TRUE(s.next());
  // A row is current here, so the errors come from the unknown alias and from index 3, just past
  // the last of three columns, and not from a missing row.
  EXPECT_THROW(s.value(QStringLiteral("NOPE")), Error);
  EXPECT_THROW(s.value(3), Error);
  s.close();
  EXPECT_FALSE(s.isOpen());
}
