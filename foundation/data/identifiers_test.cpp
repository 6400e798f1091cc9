#include "foundation/data/identifiers.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/db/db_error.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/poste_tue.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/test_support.h"
#include <QtCore/QSet>
#include <cstdio>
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

// What a workstation killed in the middle of a run leaves past a generator
// (index entries no record answers) is walked at most once per table and
// run, never once per id: a run after a killed one costs about what a clean
// one does. Ids written past the generator by another program are still
// never given again.
TEST_F(IdentifiersTest, AKilledRunsLeftoversAreWalkedOncePerTableAndRun) {
  const int morts = 3000, ids = 200;
  const QString tuee = TestDb::copyDatabase(TestDb::templatePath(), tmp.path(), U("tuee.fdb"));
  {
    std::unique_ptr<Attachment> att = Attachment::attach(TestDb::optionsFor(tuee));
    Transaction tr(*att);
    executeSql(tr, U("create table T_RUN (ID integer not null primary key, NOM varchar(20))"));
    tr.commit();
    Transaction tr2(*att);
    executeSql(tr2, U("create generator T_RUN"));
    tr2.commit();
    att->detach();
  }
  const QString propre = TestDb::copyDatabase(tuee, tmp.path(), U("propre.fdb"));
  ASSERT_EQ(TuerPosteEnEcriture(tuee, LignesApresGenerateur(U("T_RUN"), morts,
                                                          U("insert into T_RUN (ID, NOM) values (:g + :i, 'TUE');"))),
            QString());
  // A run: `ids` new ids taken in one transaction of the caller's, each row
  // written; the pages it fetched.
  const auto run = [&](const QString& base, QList<int>* pris = nullptr) {
    std::unique_ptr<Attachment> att = Attachment::attach(TestDb::optionsFor(base));
    SqlConnection sql;
    sql.UseAttachment(att.get());
    TZylClientDataSet ds;
    ds.SetConnection(&sql);
    sql.StartTransaction();
    const qint64 avant = PagesLues(*att);
    for (int i = 0; i < ids; ++i) {
      const int id = Identifiers::GetNewId(ds, U("T_RUN")).toInt();
      if (pris) pris->append(id);
      executeSql(*sql.ActiveTransaction(), U("insert into T_RUN (ID, NOM) values (?, 'RUN')"), {id});
    }
    const qint64 pages = PagesLues(*att) - avant;
    sql.Commit();
    ds.Close();
    sql.Close();
    att->detach();
    return pages;
  };
  // One look past the generator on the killed copy.
  qint64 sonde = 0;
  {
    std::unique_ptr<Attachment> att = Attachment::attach(TestDb::optionsFor(tuee));
    Transaction tr(*att, Isolation::ReadCommitted);
    const qint64 g = selectValue(tr, U("select gen_id(T_RUN, 0) from RDB$DATABASE")).toLongLong();
    tr.commit();
    const qint64 avant = PagesLues(*att);
    Transaction tr2(*att, Isolation::ReadCommitted);
    EXPECT_FALSE(selectValue(tr2, U("select first 1 1 from T_RUN where ID > ?"), {g}).isValid());
    tr2.commit();
    sonde = PagesLues(*att) - avant;
    att->detach();
  }
  ASSERT_GT(sonde, morts / 10) << "the killed run left no entry past the generator";
  const qint64 clean = run(propre);
  const qint64 apresTue = run(tuee);
  std::printf("%d ids: %lld pages on a clean copy, %lld after a killed run (one look past the generator: %lld)\n", ids,
              static_cast<long long>(clean), static_cast<long long>(apresTue), static_cast<long long>(sonde));
  EXPECT_LT(apresTue - clean, 2 * sonde) << "the dead entries were walked more than once in the run";

  // Another program wrote past the generator before the next run: its rows'
  // ids are never given, the generator moves past them.
  {
    std::unique_ptr<Attachment> att = Attachment::attach(TestDb::optionsFor(tuee));
    Transaction tr(*att);
    const qint64 g = selectValue(tr, U("select gen_id(T_RUN, 0) from RDB$DATABASE")).toLongLong();
    executeSql(tr, U("insert into T_RUN (ID, NOM) values (?, 'AUTRE')"), {g + 1});
    executeSql(tr, U("insert into T_RUN (ID, NOM) values (?, 'AUTRE')"), {g + 3});
    tr.commit();
    att->detach();
  }
  QList<int> pris;
  run(tuee, &pris);
  std::unique_ptr<Attachment> att = Attachment::attach(TestDb::optionsFor(tuee));
  Transaction tr(*att, Isolation::ReadCommitted);
  EXPECT_EQ(selectValue(tr, U("select count(*) from T_RUN")).toInt(), 2 * ids + 2);
  EXPECT_EQ(selectValue(tr, U("select count(distinct ID) from T_RUN")).toInt(), 2 * ids + 2);
  tr.commit();
  att->detach();
  EXPECT_EQ(int(QSet<int>(pris.begin(), pris.end()).size()), ids);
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
