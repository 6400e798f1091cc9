// Against a Firebird server of the test's own (never the machine's server
// or its security database).
#include "foundation/common/user_settings.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/test_firebird_server.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/db/attachment.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {
using Admin = TestFirebirdServer;

// Makes a single attempt with exactly these credentials, with no fallback password, so a refusal
// comes out as the exception the tests look for.
std::unique_ptr<Attachment> attachAs(const QString& database, const QString& user, const QString& password) {
  ConnectionOptions o;
  o.database = database;
  o.user = user;
  o.password = password;
  return Attachment::attach(o);
}

}  // namespace

// Takes one account through its whole life: added, added again, given a new password, deleted,
// then deleted and modified once gone. After a step that should change or keep the password, a
// real login shows what the server now accepts, which the absence of an error alone would not
// prove.
TEST(foundation_settings_Server, AccountsThroughTheSecurityService) {
  TestFirebirdServer server;
  if (!server.missing().isEmpty()) GTEST_SKIP() << server.missing().toStdString();
  ASSERT_TRUE(server.failure().isEmpty()) << server.failure().toStdString();
  const QString db = TestDb::copyTemplate(server.folder());
  // The server prefix sends the login through the server process, which checks passwords; a bare
  // path could open the file through the embedded engine, which checks none.
  const QString remote = server.server() + U(":") + db;
  auto manage = [&](int kind, const QString& password) {
    ManageServerAccount(kind, Admin::AdminUser, Admin::AdminPassword, U("VRK_CANTINE"), password, server.server());
  };

  manage(AccountAdd, U("cantine1"));
  EXPECT_NO_THROW(attachAs(remote, U("VRK_CANTINE"), U("cantine1"))->detach());
  EXPECT_EQ(MessageErreur([&] { manage(AccountAdd, U("autre")); }), U("Le compte \"VRK_CANTINE\" existe déjà"));
  EXPECT_NO_THROW(attachAs(remote, U("VRK_CANTINE"), U("cantine1"))->detach());  // unchanged

  // The account still exists here, since the refused second add changed nothing, so this replaces
  // "cantine1" by "cantine2".
  manage(AccountModify, U("cantine2"));
  try {
    attachAs(remote, U("VRK_CANTINE"), U("cantine1"));
    // Reached only if the login succeeds. FAIL records the failure and returns from the test; it
    // throws nothing, so the handler below does not swallow it.
    FAIL() << "old password accepted";
  } catch (const DbError& e) {
    // The kind matters: a server that is down or a wrong path would also throw a DbError, without
    // showing that the password was refused.
    EXPECT_TRUE(e.is(DbError::Kind::LoginFailed)) << e.message().toStdString();
  }
  EXPECT_NO_THROW(attachAs(remote, U("VRK_CANTINE"), U("cantine2"))->detach());

  manage(AccountDelete, QString());
  EXPECT_EQ(MessageErreur([&] { manage(AccountDelete, QString()); }), U("Le compte \"VRK_CANTINE\" n'existe pas"));
  EXPECT_EQ(MessageErreur([&] { manage(AccountModify, U("x")); }), U("Le compte \"VRK_CANTINE\" n'existe pas"));
  // Uses the last password that worked; "cantine1" was already refused before the deletion and
  // would prove nothing.
  EXPECT_THROW(attachAs(remote, U("VRK_CANTINE"), U("cantine2")), DbError);

  // The server's own refusal reaches the caller.
  EXPECT_THROW(ManageServerAccount(AccountAdd, Admin::AdminUser, U("mauvais"), U("X"), U("x"), server.server()), DbError);
}

// A workstation of a school network: the database on a server, the
// password fallback met with the server's real refusal, the other
// connections counted there and a copy taken while the base is in use.
TEST(foundation_settings_Server, WorkstationOnAServer) {
  TestFirebirdServer server;
  if (!server.missing().isEmpty()) GTEST_SKIP() << server.missing().toStdString();
  ASSERT_TRUE(server.failure().isEmpty()) << server.failure().toStdString();
  const QString db = TestDb::copyTemplate(server.folder());
  // The account gets the alternate password, and the settings file written below has no Password
  // entry, so the first attempt is refused and the fallback has to find the right one.
  AddServerAccount(Admin::AdminUser, Admin::AdminPassword, TVarnokeCSv2Ini::DefaultUserName,
                   TVarnokeCSv2Ini::AlternatePassword, server.server());

  QTemporaryDir home;
  // The home folder and the InstallPath entry are both set to the temporary folder before the
  // settings object is built.
  qputenv("VARNOKE_HOME", QFile::encodeName(home.path()));
  EcrireRegistreStr(RacineRegistre::CurrentUser, CleVarnokeCSv2, U("InstallPath"), home.path());
  QFile f(home.path() + U("/VarnokeCSv2.ini"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[General]\r\nDBConnect=" + (server.server() + U(":") + db).toUtf8() +
          "\r\nDBAUserName=SYSDBA\r\nDBAPassword=masterkey\r\n");
  // Closing flushes the buffered text to disk before the settings object reads the file.
  f.close();
  TVarnokeCSv2Ini ini(nullptr, home.path(), true);
  // The file gives only DBConnect, so the server name checked next has to be taken out of that
  // entry.
  ini.SetBaseNameFromDBConnect();
  EXPECT_EQ(ini.BaseServer, U("localhost"));
  EXPECT_TRUE(ini.IsLocalServer());

  // The fallback state is static and outlives a settings object; without the reset an earlier test
  // in the same process could decide which password is tried first.
  TVarnokeCSv2Ini::ResetPasswordFallback();
  ConnectionOptions options = ini.GetConnectionOptions();
  std::unique_ptr<Attachment> connection;
  ASSERT_TRUE(ini.ConnectWithPasswordFallback(options, connection, false));
  EXPECT_TRUE(ini.newpass);
  // The outcome is read back as a setting too, not only from the member.
  EXPECT_EQ(ini.ReadString(U("General"), U("newpass"), QString()), U("1"));

  // The argument is the number of connections tolerated. Only the one opened above is active: 1
  // passes, 0 reports 1.
  EXPECT_NO_THROW(ini.CheckOtherConnections(1));
  EXPECT_EQ(MessageErreur([&] { ini.CheckOtherConnections(0); }),
            U("Il y a 1 autre(s) connection(s) active(s) sur la base de données"));

  {
    // A committed row marks the data, so finding it in the copy shows that the copy holds recent
    // work. The block ends this transaction before the copy starts, while the connection itself
    // stays open.
    Transaction tr(*connection);
    executeSql(tr, U("insert into PARAMS values ('COPIE', 'serveur', 'oui')"));
    tr.commit();
  }
  // Nothing here creates the "copies" folder; the copy is expected to succeed all the same.
  const QString dest = home.path() + U("/copies/data.gdb");
  ASSERT_TRUE(ini.CopyDatabaseTo(dest, false)) << ini.GetBackupErrorMessage(dest).toStdString();
  EXPECT_EQ(QDir(server.folder()).entryList({U("*.nbk")}), QStringList());  // nothing left on the server
  auto copy = Attachment::attach(TestDb::optionsFor(dest));
  Transaction tr(*copy, Isolation::ReadOnly);
  EXPECT_EQ(selectValue(tr, U("select VALEUR from PARAMS where DESIGNATION = 'serveur'")).toString(), U("oui"));
  // Firebird refuses to detach while a transaction is still open, so the commit comes first.
  tr.commit();
  copy->detach();
  connection->detach();
}
