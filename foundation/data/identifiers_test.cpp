#include "foundation/data/identifiers.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/db/db_error.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
class IdentifiersTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    exec(U("create table T_GEN (ID integer not null primary key)"));
    exec(U("create generator T_GEN"));
    exec(U("create table T_NOGEN (ID integer not null primary key)"));
    connection.UseAttachment(db.get());
    scratch.SetConnection(&connection);
  }
  void TearDown() override {
    scratch.Close();
    connection.Close();
    DbTest::TearDown();
  }
  qint64 generator(const QString& name) { return scalar(U("select gen_id(%1, 0) from RDB$DATABASE").arg(name)).toLongLong(); }
  int generatorCount() { return scalar(U("select count(*) from RDB$GENERATORS")).toInt(); }

  SqlConnection connection;
  TZylClientDataSet scratch;
};

TEST_F(IdentifiersTest, AGeneratorBehindTheTableIsMovedPastItsHighestId) {
  exec(U("alter sequence T_GEN restart with 10"));
  exec(U("insert into T_GEN values (25)"));
  EXPECT_EQ(Identifiers::GetNewId(scratch, U("T_GEN")), QVariant(26));
  EXPECT_EQ(generator(U("T_GEN")), 26);
  exec(U("insert into T_GEN values (26)"));
  EXPECT_EQ(Identifiers::GetNewId(scratch, U("t_gen")), QVariant(27));  // names are not case-sensitive

  // A generator ahead of the table is simply drawn from.
  exec(U("alter sequence T_GEN restart with 40"));
  EXPECT_EQ(Identifiers::GetNewId(scratch, U("T_GEN")), QVariant(41));
  EXPECT_EQ(Identifiers::GetMaxIdPlusOne(scratch, U("T_GEN")), 27);
}

TEST_F(IdentifiersTest, WithoutAGeneratorTheHighestIdPlusOneAndNothingChanged) {
  const int generators = generatorCount();
  EXPECT_EQ(Identifiers::GetNewId(scratch, U("T_NOGEN")), QVariant(1));  // empty table
  exec(U("insert into T_NOGEN values (7)"));
  EXPECT_EQ(Identifiers::GetNewId(scratch, U("T_NOGEN")), QVariant(8));
  EXPECT_EQ(Identifiers::GetNewId(scratch, U("T_NOGEN")), QVariant(8));
  EXPECT_EQ(generatorCount(), generators);
  EXPECT_EQ(Identifiers::GetMaxIdPlusOne(scratch, U("T_NOGEN")), 8);
}

TEST_F(IdentifiersTest, ErrorsReachTheCaller) {
  EXPECT_THROW(Identifiers::GetNewId(scratch, U("T_GEN where 1=1")), Error);
  EXPECT_THROW(Identifiers::GetNewId(scratch, U("NO_SUCH_TABLE")), DbError);

  // A user without the right to draw from the generator is told so; the
  // highest ID is not handed out in its place.
  {
    ConnectionOptions o = TestDb::optionsFor(dbPath);
    o.user = U("VRK_SANS_DROITS");
    SqlConnection restricted;
    restricted.Open(o);
    TZylClientDataSet ds;
    ds.SetConnection(&restricted);
    try {
      Identifiers::GetNewId(ds, U("T_GEN"));
      ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
      EXPECT_TRUE(e.is(DbError::Kind::PermissionDenied)) << e.message().toStdString();
    }
  }

  // The connection is gone.
  db->detach();
  EXPECT_THROW(Identifiers::GetNewId(scratch, U("T_GEN")), Error);
}

TEST_F(IdentifiersTest, ReceiptNumbersComeFromTheirGenerator) {
  // The schema has the generator; a new database starts it at 0.
  EXPECT_EQ(Identifiers::GetNextReceiptNumber(scratch), 1);
  EXPECT_EQ(Identifiers::GetNextReceiptNumber(scratch), 2);
  exec(U("set generator NUMRECU to 41"));
  EXPECT_EQ(Identifiers::GetNextReceiptNumber(scratch), 42);
}

struct BadgeCase {
  const char* name;
  const char* rows;  // BADGE:MODELEBADGE pairs, "N" for a null model
  int expected;
};

void PrintTo(const BadgeCase& c, std::ostream* os) { *os << c.rows; }

class NextBadge : public IdentifiersTest, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(NextBadge, FollowsTheHighestBarcodeBadge) {
  int id = 0;
  for (const QString& pair : U(GetParam().rows).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QStringList p = pair.split(QLatin1Char(':'));
    exec(U("insert into INDIVIDU (ID, NOM, BADGE, MODELEBADGE) values (?, 'X', ?, ?)"), {++id, p[0].toInt(), p[1] == U("N") ? QVariant() : QVariant(p[1].toInt())});
  }
  EXPECT_EQ(Identifiers::GetNextBadgeNumber(scratch), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NextBadge,
                         ::testing::Values(BadgeCase{"Barcodes", "5:0 9:N 3:0", 10},
                                           // Model 0 above the barcode range is not a barcode badge.
                                           BadgeCase{"ModelZeroAboveTheRange", "12:N 1000000:0", 13},
                                           BadgeCase{"NullModelAtTheLimit", "999999:N 3:0", 4},
                                           BadgeCase{"OnlySmartCards", "1000001:1 1000002:1", 1},
                                           // Smart-card numbers right after the barcodes are skipped.
                                           BadgeCase{"SkipsNumbersInUse", "20:0 21:1 22:1 24:1", 23}),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
