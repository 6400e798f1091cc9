// Two workstations setting the same new PARAMS designations at the same
// moment, through a Firebird server of the test's own: each designation ends
// with one row, holding one of the two values.
#include "foundation/data/test_firebird_server.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/test_support.h"
#include <QtCore/QProcess>
#include <gtest/gtest.h>

namespace {
// Runs the tool as a separate process, standing for one workstation: the test expects READY from
// it, sends go, then expects DONE.
class Writer {
public:
  Writer(const QString& database, const QString& value, int count) {
    // Errors of the tool go straight to the test's own error output, so they never mix with the
    // lines that line() reads.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(VARNOKE_PARAMS_TOOL),
                   {U("--database"), database, U("--user"), TestFirebirdServer::AdminUser, U("--password"),
                    TestFirebirdServer::AdminPassword, U("--section"), U("GUI"), U("--designation"), U("cle"),
                    U("--count"), QString::number(count), U("--value"), value});
  }
  // Also runs when an ASSERT leaves the test early. Closing the write channel ends the child's
  // input, so that one still waiting for go can finish before it is killed.
  ~Writer() {
    if (process_.state() != QProcess::NotRunning) {
      process_.closeWriteChannel();
      if (!process_.waitForFinished(10000)) process_.kill();
      process_.waitForFinished(2000);
    }
  }
  // The timeout starts again with each piece of data received. A silent or ended process gives
  // "(nothing)", which fails the caller's comparison instead of blocking the test.
  QString line(int timeoutMs = 60000) {
    while (!process_.canReadLine())
      if (!process_.waitForReadyRead(timeoutMs)) return U("(nothing)");
    return QString::fromUtf8(process_.readLine()).trimmed();
  }
  void go() {
    process_.write("go\n");
    process_.waitForBytesWritten(5000);
  }

private:
  QProcess process_;
};
}  // namespace

TEST(foundation_server_Params, TwoWorkstationsSettingOneNewKeyLeaveOneRow) {
  TestFirebirdServer server;
  ASSERT_TRUE(server.failure().isEmpty()) << server.failure().toStdString();
  const QString database = server.connectionString(server.newDatabase());
  constexpr int kKeys = 60;

  {
    Writer first(database, U("POSTE-1"), kKeys);
    Writer second(database, U("POSTE-2"), kKeys);
    // Both processes must be ready before either gets go, otherwise the start-up time of one could
    // let the other finish alone.
    ASSERT_EQ(first.line(), U("READY"));
    ASSERT_EQ(second.line(), U("READY"));
    // Both walk the same new designations in the same order from the same moment.
    first.go();
    second.go();
    EXPECT_EQ(first.line(), U("DONE"));
    EXPECT_EQ(second.line(), U("DONE"));
  }

  ConnectionOptions o;
  o.database = database;
  o.user = TestFirebirdServer::AdminUser;
  o.password = TestFirebirdServer::AdminPassword;
  // The block above has ended both writers, so this read-only transaction starts after their work.
  auto att = Attachment::attach(o);
  Transaction tr(*att, Isolation::ReadOnly);
  Statement rows(tr, U("select DESIGNATION, count(*), min(VALEUR) from PARAMS where \"SECTION\" = 'GUI' "
                       "group by DESIGNATION"));
  rows.open();
  int keys = 0;
  while (rows.next()) {
    ++keys;
    SCOPED_TRACE(rows.value(0).toString().toStdString());
    EXPECT_EQ(rows.value(1).toInt(), 1);
    EXPECT_TRUE(rows.value(2).toString() == U("POSTE-1") || rows.value(2).toString() == U("POSTE-2"));
  }
  // The checks in the loop would pass on an empty result; this one proves that no designation is
  // missing.
  EXPECT_EQ(keys, kKeys);
  Statement locks(tr, U("select count(*) from LOCK"));
  locks.open();
  ASSERT_TRUE(locks.next());
  EXPECT_EQ(locks.value(0).toInt(), 0);  // the serialising rows went with their transactions
}
