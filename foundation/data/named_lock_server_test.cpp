// Named locks on a Firebird server of the test's own, with a second program
// (the lock tool) as the other workstation.
#include "foundation/data/interbase_utils.h"
#include "foundation/data/named_lock.h"
#include "foundation/data/test_firebird_server.h"
#include "platform/data/sql_connection.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/test_support.h"
#include <QtCore/QProcess>
#include <gtest/gtest.h>

namespace {
ConnectionOptions optionsAs(const QString& database, const QString& user, const QString& password) {
  ConnectionOptions o;
  o.database = database;
  o.user = user;
  o.password = password;
  return o;
}

// One run of the lock tool, as another workstation.
class Workstation {
public:
  Workstation(const QString& database, const QString& item) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(VARNOKE_LOCK_TOOL),
                   {U("--database"), database, U("--user"), TestFirebirdServer::AdminUser, U("--password"),
                    TestFirebirdServer::AdminPassword, U("--name"), U("FicheIndividu"), U("--row"), item});
  }
  ~Workstation() {
    if (process_.state() != QProcess::NotRunning) {
      process_.closeWriteChannel();
      if (!process_.waitForFinished(10000)) process_.kill();
      process_.waitForFinished(2000);
    }
  }
  QString line() {
    while (!process_.canReadLine())
      if (!process_.waitForReadyRead(15000)) return U("(nothing)");
    return QString::fromUtf8(process_.readLine()).trimmed();
  }
  QString command(const char* text) {
    process_.write(text);
    process_.write("\n");
    return line();
  }
  int exitCode() {
    process_.waitForFinished(15000);
    return process_.exitCode();
  }

private:
  QProcess process_;
};

QStringList lockRows(Attachment& att) {
  QStringList out;
  Transaction tr(att, Isolation::ReadOnly);
  Statement st(tr, U("select LOCK_NAME, LOCK_TABLE, LOCK_VALUE from LOCK order by 2, 3"));
  st.open();
  while (st.next()) out << st.value(0).toString() + U("|") + st.value(1).toString() + U("|") + st.value(2).toString();
  return out;
}

// Both workstations run on this computer under the same lock name: only the
// time stamp of its rows tells one holder from the other.
TEST(foundation_server_Locks, TwoWorkstationsContendThroughTheServer) {
  TestFirebirdServer server(TestFirebirdServer::Account::Firebird);
  if (!server.missing().isEmpty()) GTEST_SKIP() << server.missing().toStdString();
  ASSERT_TRUE(server.failure().isEmpty()) << server.failure().toStdString();
  const QString database = server.connectionString(server.newDatabase());
  auto admin = Attachment::attach(optionsAs(database, TestFirebirdServer::AdminUser, TestFirebirdServer::AdminPassword));

  Workstation first(database, U("INDIVIDU=12"));
  ASSERT_EQ(first.line(), U("ACQUIRED INDIVIDU=12"));
  {
    Workstation second(database, U("INDIVIDU=12"));
    EXPECT_EQ(second.line(), U("REFUSED"));
    EXPECT_EQ(second.exitCode(), 1);
  }

  // The first stops refreshing: six minutes later its row is abandoned.
  {
    Transaction tr(*admin);
    executeSql(tr, U("update LOCK set DATE_LOCK = dateadd(-6 minute to current_timestamp)"));
    tr.commit();
  }
  Workstation second(database, U("INDIVIDU=12"));
  ASSERT_EQ(second.line(), U("ACQUIRED INDIVIDU=12"));
  EXPECT_EQ(first.command("refresh"), U("LOST"));
  EXPECT_EQ(first.command("release"), U("RELEASED"));
  EXPECT_EQ(first.exitCode(), 0);
  EXPECT_EQ(lockRows(*admin), QStringList{U("FicheIndividu|INDIVIDU|12")});  // the second's row stays

  EXPECT_EQ(second.command("refresh"), U("REFRESHED"));
  EXPECT_EQ(second.command("release"), U("RELEASED"));
  EXPECT_EQ(lockRows(*admin), QStringList());
  admin->detach();
}

TEST(foundation_server_Locks, QueuedRowsRightsAndTwoLocksOfOneProgram) {
  TestFirebirdServer server(TestFirebirdServer::Account::Firebird);
  if (!server.missing().isEmpty()) GTEST_SKIP() << server.missing().toStdString();
  ASSERT_TRUE(server.failure().isEmpty()) << server.failure().toStdString();
  const QString database = server.connectionString(server.newDatabase());
  SqlConnection here, elsewhere;
  here.Open(optionsAs(database, TestFirebirdServer::AdminUser, TestFirebirdServer::AdminPassword));
  elsewhere.Open(optionsAs(database, TestFirebirdServer::AdminUser, TestFirebirdServer::AdminPassword));

  TLock holder(U("Aides"), &elsewhere);
  holder.SetComputerName(U("POSTE-2"));
  holder.AddLockRow(U("INDIVIDU"), U("2"));
  ASSERT_TRUE(holder.Acquire());

  // Two rows queued, the second held elsewhere: the first does not stay.
  TLock lock(U("FicheIndividu"), &here);
  lock.AddLockRow(U("INDIVIDU"), U("1"));
  lock.AddLockRow(U("INDIVIDU"), U("2"));
  EXPECT_FALSE(lock.Acquire());
  EXPECT_EQ(lockRows(here.attachment()), QStringList{U("Aides|INDIVIDU|2")});

  // Two locks of this program on one name keep their own rows.
  TLock one(U("FicheIndividu"), &here), two(U("FicheIndividu"), &here);
  one.AddLockRow(U("INDIVIDU"), U("1"));
  two.AddLockRow(U("INDIVIDU"), U("3"));
  ASSERT_TRUE(one.Acquire());
  ASSERT_TRUE(two.Acquire());
  two.Release();
  EXPECT_EQ(lockRows(here.attachment()), (QStringList{U("FicheIndividu|INDIVIDU|1"), U("Aides|INDIVIDU|2")}));

  // A user the database refuses the insert to is told so, not "held".
  AddServerAccount(TestFirebirdServer::AdminUser, TestFirebirdServer::AdminPassword, U("VRK_LECTEUR"), U("lecteur"),
                   server.server());
  {
    // Everyone may clear abandoned rows; this user may not write new ones.
    Transaction tr(here.attachment());
    executeSql(tr, U("revoke insert on LOCK from public"));
    tr.commit();
  }
  SqlConnection reader;
  reader.Open(optionsAs(database, U("VRK_LECTEUR"), U("lecteur")));
  TLock refused(U("FicheIndividu"), &reader);
  refused.AddLockRow(U("INDIVIDU"), U("9"));
  try {
    refused.Acquire();
    ADD_FAILURE() << "no error";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.is(DbError::Kind::PermissionDenied)) << e.message().toStdString();
  }
  reader.Close();
  here.Close();
  elsewhere.Close();
}
}  // namespace
