// The statements of the global connection: inside the transaction a run
// keeps open they see its rows and leave it open; without one they commit
// their own.
#include "foundation/data/transaction_courante.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_test_support.h"
#include "platform/base/errors.h"
#include "platform/db/statement.h"
#include <gtest/gtest.h>

namespace {

class TransactionCouranteTest : public ZylDbTest {
protected:
  void SetUp() override {
    ZylDbTest::SetUp();
    SetGlobalConnection(&sql);
  }
  void TearDown() override {
    SetGlobalConnection(nullptr);
    ZylDbTest::TearDown();
  }
  QString nom(int id) {
    QString n;
    LireTransactionCourante(QStringLiteral("select NOM from T where ID = ?"), {id},
                            [&](Statement& st) { n = st.value(0).toString(); });
    return n;
  }
};

TEST_F(TransactionCouranteTest, UsesTheOpenTransactionOrCommitsItsOwn) {
  // No run: each statement commits, another attachment sees the change.
  ExecuterTransactionCourante(QStringLiteral("update T set NOM = ? where ID = ?"), {QStringLiteral("Petit"), 1});
  EXPECT_EQ(scalar(QStringLiteral("select NOM from T where ID = 1")).toString(), QStringLiteral("Petit"));
  EXPECT_EQ(otherTransactions(), 0);
  // Inside a run: the change is the run's, read back by the run, undone with it.
  sql.StartTransaction();
  ExecuterTransactionCourante(QStringLiteral("update T set NOM = ? where ID = ?"), {QStringLiteral("Grand"), 1});
  EXPECT_EQ(nom(1), QStringLiteral("Grand"));
  EXPECT_TRUE(sql.InTransaction());
  sql.Rollback();
  EXPECT_EQ(nom(1), QStringLiteral("Petit"));
}

TEST_F(TransactionCouranteTest, WithoutConnectionItSaysSo) {
  SetGlobalConnection(nullptr);
  try {
    ExecuterTransactionCourante(QStringLiteral("update T set NOM = NOM"));
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Aucune connexion à la base"));
  }
}

}  // namespace
