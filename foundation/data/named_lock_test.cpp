// Named locks on one database, two "workstations" being two connections of
// this process (each with its own computer name where the test needs it).
#include "foundation/common/workstation.h"
#include "foundation/data/named_lock.h"
#include "platform/data/sql_connection.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/test_support.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <gtest/gtest.h>

namespace {
class NamedLock : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    exec(U("insert into INDIVIDU (ID, NOM) values (1, 'UN')"));
    exec(U("insert into INDIVIDU (ID, NOM) values (2, 'DEUX')"));
    exec(U("insert into INDIVIDU (ID, NOM) values (3, 'TROIS')"));
    other = attachAgain();
    a.UseAttachment(db.get());
    b.UseAttachment(other.get());
  }
  void TearDown() override {
    a.Close();
    b.Close();
    if (other) other->detach();
    DbTest::TearDown();
  }
  QStringList rows() {
    QStringList out;
    Transaction tr(*db, Isolation::ReadOnly);
    Statement st(tr, U("select LOCK_NAME, LOCK_TABLE, LOCK_VALUE, COMPUTER_NAME from LOCK order by 2, 3"));
    st.open();
    while (st.next())
      out << QStringList{st.value(0).toString(), st.value(1).toString(), st.value(2).toString(), st.value(3).toString()}.join(U("|"));
    return out;
  }
  void age(const QString& table, const QString& value, int minutes) {
    exec(U("update LOCK set DATE_LOCK = dateadd(? minute to current_timestamp) where LOCK_TABLE = ? and LOCK_VALUE = ?"),
         {-minutes, table, value});
  }

  std::unique_ptr<Attachment> other;
  SqlConnection a, b;
};

TEST_F(NamedLock, TheRowKeepsTheFamilysLayoutAndASecondWorkstationIsRefused) {
  TLock first(U("FicheIndividu"), &a);
  first.AddLockRow(U("INDIVIDU"), U("1"));
  ASSERT_TRUE(first.Acquire());
  EXPECT_TRUE(first.Held());
  // Five columns in order, the plain computer name, a time stamp.
  {
    Transaction tr(*db, Isolation::ReadOnly);
    Statement st(tr, U("select * from LOCK"));
    st.open();
    ASSERT_TRUE(st.next());
    ASSERT_EQ(st.columnCount(), 5);
    EXPECT_EQ(st.value(0).toString(), U("FicheIndividu"));
    EXPECT_EQ(st.value(1).toString(), U("INDIVIDU"));
    EXPECT_EQ(st.value(2).toString(), U("1"));
    EXPECT_EQ(st.value(3).toString(), GetNomOrdinateur());
    EXPECT_FALSE(st.isNull(4));
  }

  TLock second(U("FicheIndividu"), &b);
  second.SetComputerName(U("POSTE-2"));
  second.AddLockRow(U("INDIVIDU"), U("1"));
  EXPECT_FALSE(second.Acquire());
  EXPECT_FALSE(second.Held());
  // Another lock name on the same record is refused as well: two windows
  // locking the whole ABSENCES table under different names exclude each other.
  TLock absences1(U("EtatAbsences"), &a), absences2(U("Pointage"), &b);
  absences1.AddLockRow(U("ABSENCES"), U("0"));
  absences2.AddLockRow(U("ABSENCES"), U("0"));
  ASSERT_TRUE(absences1.Acquire());
  EXPECT_FALSE(absences2.Acquire());

  EXPECT_TRUE(first.Release());
  EXPECT_FALSE(first.Held());
  EXPECT_TRUE(second.Acquire());
  EXPECT_EQ(rows(), (QStringList{U("EtatAbsences|ABSENCES|0|") + GetNomOrdinateur(), U("FicheIndividu|INDIVIDU|1|POSTE-2")}));
}

TEST_F(NamedLock, TwoLocksOfOneProgramOnOneNameKeepTheirOwnRows) {
  TLock one(U("FicheIndividu"), &a), two(U("FicheIndividu"), &a);
  one.AddLockRow(U("INDIVIDU"), U("1"));
  two.AddLockRow(U("INDIVIDU"), U("2"));
  ASSERT_TRUE(one.Acquire());
  ASSERT_TRUE(two.Acquire());
  two.Release();
  EXPECT_EQ(rows(), QStringList{U("FicheIndividu|INDIVIDU|1|") + GetNomOrdinateur()});

  // Refused on the item the first holds: the first keeps it.
  two.ClearLockRows();
  two.AddLockRow(U("INDIVIDU"), U("1"));
  EXPECT_FALSE(two.Acquire());
  two.Release();
  EXPECT_EQ(rows(), QStringList{U("FicheIndividu|INDIVIDU|1|") + GetNomOrdinateur()});
  EXPECT_TRUE(one.Held());
}

TEST_F(NamedLock, ARefusedAttemptLeavesNoneOfItsRows) {
  TLock holder(U("Aides"), &b);
  holder.SetComputerName(U("POSTE-2"));
  holder.AddLockRow(U("INDIVIDU"), U("3"));
  ASSERT_TRUE(holder.Acquire());

  TLock lock(U("FicheIndividu"), &a);
  lock.AddLockRow(U("INDIVIDU"), U("1"));
  lock.AddLockRowsFromSelect(U("INDIVIDU"), U("ID"), U("ID >= 2"));
  EXPECT_FALSE(lock.Acquire());
  EXPECT_EQ(rows(), QStringList{U("Aides|INDIVIDU|3|POSTE-2")});

  // The queue stays: once the holder lets go, the same Acquire takes every row.
  holder.Release();
  ASSERT_TRUE(lock.Acquire());
  EXPECT_EQ(lock.HeldItems(), (QStringList{U("INDIVIDU=1"), U("INDIVIDU=2"), U("INDIVIDU=3")}));
}

TEST_F(NamedLock, AbandonedRowsGoAtTheNextLockOperationOfAnyone) {
  TLock crashed(U("FicheIndividu"), &b);
  crashed.SetComputerName(U("POSTE-2"));
  crashed.AddLockRow(U("INDIVIDU"), U("1"));
  ASSERT_TRUE(crashed.Acquire());

  TLock lock(U("FicheIndividu"), &a);
  lock.AddLockRow(U("INDIVIDU"), U("1"));
  age(U("INDIVIDU"), U("1"), 4);
  EXPECT_FALSE(lock.Acquire());  // refreshed four minutes ago: still held
  age(U("INDIVIDU"), U("1"), 6);
  EXPECT_TRUE(lock.Acquire());
  EXPECT_EQ(rows(), QStringList{U("FicheIndividu|INDIVIDU|1|") + GetNomOrdinateur()});

  // The first holder's refresh finds its row gone, and its release leaves
  // the new holder's row alone.
  crashed.RefreshLock();
  EXPECT_FALSE(crashed.Held());
  crashed.Release();
  EXPECT_EQ(rows().size(), 1);
  EXPECT_TRUE(lock.Held());
}

TEST_F(NamedLock, TheRefreshKeepsTheRowsFreshOnTheInjectedClock) {
  DateTime clock = DateTime::fromDateTime(2024, 3, 1, 10, 0);
  TLock lock(U("FicheIndividu"), &a);
  lock.SetClock([&] { return clock; });
  lock.AddLockRow(U("INDIVIDU"), U("1"));
  ASSERT_TRUE(lock.Acquire());
  EXPECT_EQ(lock.RefreshInterval(), TLock::DefaultRefreshIntervalMs);

  TLock later(U("FicheIndividu"), &b);
  later.SetComputerName(U("POSTE-2"));
  later.AddLockRow(U("INDIVIDU"), U("1"));
  const DateTime tenOhEight = DateTime::fromDateTime(2024, 3, 1, 10, 8);
  later.SetClock([&] { return tenOhEight; });

  clock = clock.addSecs(4 * 60);
  lock.RefreshLock();  // stamped 10:04: still fresh for a workstation at 10:08
  EXPECT_TRUE(lock.Held());
  EXPECT_EQ(scalar(U("select DATE_LOCK from LOCK")).value<DateTime>(), clock);
  EXPECT_FALSE(later.Acquire());

  // The timer refreshes by itself.
  lock.SetRefreshInterval(20);
  clock = clock.addSecs(3 * 60);
  QElapsedTimer t;
  t.start();
  while (scalar(U("select DATE_LOCK from LOCK")).value<DateTime>() != clock && t.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(scalar(U("select DATE_LOCK from LOCK")).value<DateTime>(), clock);
}

TEST_F(NamedLock, LocksAreCommittedAtOnceOutsideTheCallersTransaction) {
  a.StartTransaction();
  executeSql(*a.ActiveTransaction(), U("update INDIVIDU set NOM = 'CHANGE' where ID = 1"));
  TLock lock(U("FicheIndividu"), &a);
  lock.AddLockRow(U("INDIVIDU"), U("1"));
  ASSERT_TRUE(lock.Acquire());
  a.Rollback();
  EXPECT_EQ(rows().size(), 1);  // the caller's rollback did not take the lock away
  lock.Release();
  EXPECT_TRUE(rows().isEmpty());
}

TEST_F(NamedLock, ARefusalForAnotherReasonRaises) {
  TLock lock(U("FicheIndividu"), &a);
  lock.AddLockRow(U("INDIVIDU"), QString(60, QLatin1Char('9')));  // wider than the column
  EXPECT_THROW(lock.Acquire(), DbError);
  EXPECT_FALSE(lock.Held());
  lock.ClearLockRows();
  lock.AddLockRowsFromSelect(U("INDIVIDU"), U("NO_SUCH_COLUMN"), U("ID = 1"));
  EXPECT_THROW(lock.Acquire(), DbError);
  EXPECT_THROW(lock.AddLockRowsFromSelect(U("INDIVIDU; delete from LOCK"), U("ID"), U("1=1")), Error);
  EXPECT_TRUE(rows().isEmpty());
}
// Release runs on validate, cancel and closing: it answers false and never
// raises, whatever became of the connection; Acquire still raises.
TEST_F(NamedLock, ReleaseOnALostConnectionAnswersFalse) {
  TLock lock(U("FicheIndividu"), &b);
  lock.SetComputerName(U("POSTE-2"));
  lock.AddLockRow(U("INDIVIDU"), U("1"));
  ASSERT_TRUE(lock.Acquire());
  // The server drops the attachment (as an administrator or a network cut would).
  const QVariant id = [&] {
    Transaction tr(*other, Isolation::ReadOnly);
    return selectValue(tr, U("select current_connection from RDB$DATABASE"));
  }();
  exec(U("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = ?"), {id});
  bool answer = true;
  EXPECT_NO_THROW(answer = lock.Release());
  EXPECT_FALSE(answer);
  EXPECT_FALSE(lock.Held());
  EXPECT_EQ(rows().size(), 1);  // left to go stale
  EXPECT_ANY_THROW(lock.Acquire());
  b.Close();
  other.reset();  // the dead attachment is let go quietly

  // A connection closed by the program, and none at all.
  TLock closed(U("Aides"), &a);
  closed.AddLockRow(U("INDIVIDU"), U("2"));
  ASSERT_TRUE(closed.Acquire());
  a.Close();
  EXPECT_NO_THROW(answer = closed.Release());
  EXPECT_FALSE(answer);
  auto gone = std::make_unique<SqlConnection>();
  TLock orphan(U("Aides"), gone.get());
  gone.reset();
  EXPECT_NO_THROW(answer = orphan.Release());
  EXPECT_FALSE(answer);
}
}  // namespace
