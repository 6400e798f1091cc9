// WriteGuard on both kinds of target: a raw attachment or transaction, and
// the client datasets' SqlConnection whose explicit transaction every query
// of the connection shares.
#include "platform/base/errors.h"
#include "platform/data/params.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"
#include "platform/data/write_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/testing/db_fixture.h"
#include <gtest/gtest.h>

namespace {
class WriteGuardTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    exec("create table T (ID integer not null primary key)");
    sql.UseAttachment(db.get());
    query.SetConnection(&sql);
  }
  void TearDown() override {
    sql.Close();
    DbTest::TearDown();
  }
  void insert(int id) { query.Execute(QStringLiteral("insert into T values (%1)").arg(id), ParamList()); }
  // Read from another attachment: only committed rows count.
  int committedRows() {
    auto other = attachAgain();
    Transaction tr(*other);
    Statement st(tr, QStringLiteral("select count(*) from T"));
    st.open();
    st.next();
    return st.value(0).toInt();
  }
  SqlConnection sql;
  SqlQuery query;
};
}  // namespace

TEST_F(WriteGuardTest, ConnectionRowsAreCommittedTogetherWhenTheBodyReturns) {
  WriteGuard::run(sql, [&] {
    insert(1);
    insert(2);
    EXPECT_TRUE(sql.InTransaction());
    EXPECT_EQ(committedRows(), 0);  // nothing is visible before the end
  });
  EXPECT_FALSE(sql.InTransaction());
  EXPECT_EQ(committedRows(), 2);
}

TEST_F(WriteGuardTest, AnExceptionRollsBackEveryRowAndReachesTheCaller) {
  EXPECT_THROW(WriteGuard::run(sql,
                               [&] {
                                 insert(1);
                                 insert(2);
                                 insert(1);  // duplicate key: the third statement fails
                               }),
               DbError);
  EXPECT_FALSE(sql.InTransaction());
  EXPECT_EQ(committedRows(), 0);
  insert(7);  // the connection is usable afterwards
  EXPECT_EQ(committedRows(), 1);
}

TEST_F(WriteGuardTest, AGuardInsideARunningTransactionLeavesItToItsOwner) {
  WriteGuard outer(sql);
  insert(1);
  {
    WriteGuard inner(sql);
    EXPECT_FALSE(inner.ownsTransaction());
    insert(2);
    inner.commit();  // joined: commits nothing
  }
  EXPECT_TRUE(sql.InTransaction());
  EXPECT_EQ(committedRows(), 0);
  EXPECT_THROW(WriteGuard::run(sql, [&] { throw Error(QStringLiteral("refus")); }), Error);
  EXPECT_TRUE(sql.InTransaction());  // the inner failure did not end the outer transaction
  outer.commit();
  EXPECT_EQ(committedRows(), 2);
}

TEST_F(WriteGuardTest, RawAttachmentAndTransactionRollBackWithoutCommit) {
  {
    WriteGuard guard(*db);
    Statement(guard.transaction(), QStringLiteral("insert into T values (1)")).execute();
  }  // left without commit
  EXPECT_EQ(committedRows(), 0);
  {
    WriteGuard guard(*db);
    Statement(guard.transaction(), QStringLiteral("insert into T values (2)")).execute();
    guard.commit();
  }
  EXPECT_EQ(committedRows(), 1);
  Transaction tr(*db);
  tr.commit();  // an inactive transaction is started by the guard
  EXPECT_EQ(WriteGuard::run(tr,
                            [&] {
                              Statement(tr, QStringLiteral("insert into T values (3)")).execute();
                              return 42;
                            }),
            42);
  EXPECT_FALSE(tr.isActive());
  EXPECT_EQ(committedRows(), 2);
  EXPECT_THROW(WriteGuard::run(tr,
                               [&] {
                                 Statement(tr, QStringLiteral("insert into T values (4)")).execute();
                                 Statement(tr, QStringLiteral("insert into T values (3)")).execute();
                               }),
               DbError);
  EXPECT_FALSE(tr.isActive());
  EXPECT_EQ(committedRows(), 2);
}
