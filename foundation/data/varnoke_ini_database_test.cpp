/*
 * Checks the workstation settings against a real test database: the rows that override them, the
 * retry with the alternate password, the count of attachments and the copying of the live
 * database. Each test starts from a fresh settings object built on an ini file that points at the
 * fixture's database. SQL run through exec prepares the rows, then one method of the settings is
 * called and its members or result are compared. ModePressing and the password fallback flag live
 * outside the settings object, so they are reset explicitly before they are relied on.
 */
#include "foundation/common/constants.h"
#include "foundation/common/user_settings.h"
#include "foundation/common/workstation.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

namespace {
// Gives each test a settings object of its own, built on a temporary folder that holds both the
// ini file and the home directory.
class foundation_settings_Database : public DbTest {
protected:
  void SetUp() override {
    // The base fixture goes first, because the lines below need its temporary folder and database
    // path.
    DbTest::SetUp();
    qputenv("VARNOKE_HOME", QFile::encodeName(tmp.path() + U("/home")));
    EcrireRegistreStr(RacineRegistre::CurrentUser, CleVarnokeCSv2, U("InstallPath"), tmp.path() + U("/home"));
    QFile f(tmp.path() + U("/VarnokeCSv2.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[General]\r\nBaseName=" + QFile::encodeName(dbPath) + "\r\nUserName=SYSDBA\r\n");
    // Closing flushes the text to disk, so the file is complete before the settings object is
    // built on that folder.
    f.close();
    ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, tmp.path(), true);
    // This is a global, not a member of ini, and LoadDatabaseSettings only ever sets it to true; a
    // value left by an earlier test would otherwise show through.
    ModePressing = false;
  }
  void TearDown() override {
    // The settings object is released while the base fixture's database and folder still exist.
    ini.reset();
    DbTest::TearDown();
  }
  std::unique_ptr<TVarnokeCSv2Ini> ini;
};
}  // namespace

TEST_F(foundation_settings_Database, LoadsThisComputersRow) {
  // DEFAUT holds values that differ from the workstation's row, so reading the wrong row would
  // give 3 and false instead of 9 and true.
  exec(U("insert into VRKV2INI (COMPUTER_NAME, LOGLEVEL, LOGINDATABASE) values ('DEFAUT', 3, 0)"));
  exec(U("insert into VRKV2INI (COMPUTER_NAME, LOGLEVEL, LOGINDATABASE) values (?, 9, 1)"), {GetNomOrdinateur()});
  // The mixed case shows that the comparison with PRESSING ignores case.
  exec(U("update or insert into SERVICE (ID, DESIGNATION) values (5, 'Pressing') matching (ID)"));
  // An update changes nothing in an empty table, so this and the next statement count on the test
  // database already having a row there.
  exec(U("update PARAM_APPLI set NO_DELETE_IN_FORMS = 1, ROZA3 = 1"));
  exec(U("update PARAM_BADGES set MODELE_BADGE = 13"));
  exec(U("insert into PARAMS values ('BJ', 'BJTicket', '1')"));
  ini->LoadDatabaseSettings(*db);
  EXPECT_EQ(ini->logLevel, 9);
  EXPECT_TRUE(ini->LogInDatabase);
  EXPECT_TRUE(ModePressing);
  EXPECT_TRUE(ini->NoDeleteInForms);
  EXPECT_EQ(ini->LookVersion, 1);
  EXPECT_TRUE(ini->BadgeModele13);
  EXPECT_TRUE(ini->BJTicket);
}

TEST_F(foundation_settings_Database, FallsBackOnDefautRowAndLeavesTheRest) {
  exec(U("insert into VRKV2INI (COMPUTER_NAME, LOGLEVEL, LOGINDATABASE) values ('DEFAUT', 4, null)"));
  // A row of another workstation must be passed over: it would give log level 9, while DEFAUT
  // gives 4.
  exec(U("insert into VRKV2INI (COMPUTER_NAME, LOGLEVEL, LOGINDATABASE) values ('AUTRE-POSTE', 9, 1)"));
  exec(U("update or insert into SERVICE (ID, DESIGNATION) values (5, 'Cafétéria') matching (ID)"));
  // Both starting values are chosen to be telling: 2 must be replaced by DEFAUT's 4, while true
  // must survive the null in LOGINDATABASE.
  ini->logLevel = 2;
  ini->LogInDatabase = true;
  ini->LoadDatabaseSettings(*db);
  EXPECT_EQ(ini->logLevel, 4);
  EXPECT_TRUE(ini->LogInDatabase);  // a null leaves the file's value
  EXPECT_FALSE(ModePressing);
  EXPECT_FALSE(ini->NoDeleteInForms);
  EXPECT_EQ(ini->LookVersion, 2);
  EXPECT_FALSE(ini->BadgeModele13);
  EXPECT_FALSE(ini->BJTicket);
}

TEST_F(foundation_settings_Database, OlderDatabaseWithoutTablesIsIgnored) {
  // Such a database has none of the routines that read SERVICE either.
  exec(U("drop trigger FINANCES_H_DELETE"));
  // The triggers, procedures and views go before the tables, since Firebird refuses to drop an
  // object that others still depend on.
  exec(U("drop procedure H_COPY_FINANCE"));
  exec(U("drop procedure H_COPY_FINANCE_LOGIN"));
  exec(U("drop view R_MODIF_PORTEMONNAIE"));
  exec(U("drop procedure R_BILAN_QUOTIDIENNE_DATE"));
  exec(U("drop view R_BILAN_QUOTIDIENNE"));
  exec(U("drop view COMPTES_INFOS"));
  exec(U("drop view R_SERVICE_SOUS_SERVICE"));
  exec(U("drop view PM_SERVICE_RESTO_VENTILE"));
  exec(U("drop table PARAM_BADGES"));
  exec(U("drop table SERVICE"));
  exec(U("insert into PARAMS values ('BJ', 'BJTicket', '1')"));
  ini->LoadDatabaseSettings(*db);
  EXPECT_TRUE(ini->BJTicket);  // the steps after a missing table still run
}

// ---------------------------------------------------------------- password fallback

namespace {
// A server that accepts one password only, and may be down.
struct FakeServer {
  QString accepted;
  bool down = false;
  // Counts the failed calls too, which is how the tests tell one try from a retry.
  int attempts = 0;
  QString dbPath;
  TVarnokeCSv2Ini::Connector connector() {
    // The lambda keeps a pointer to this FakeServer, so the object must outlive each connector
    // taken from it.
    return [this](const ConnectionOptions& o) {
      ++attempts;
      // Being down is tested before the password, as an unreachable server cannot judge a login.
      if (down) throw DbError(U("Unable to complete network request to host \"srv\""), -902, U("08006"), 335544721, DbError::Kind::ConnectionLost);
      if (o.password != accepted)
        throw DbError(U("Your user name and password are not defined. Ask your database administrator to set up a Firebird login."),
                      -902, U("28000"), 335544472, DbError::Kind::LoginFailed);
      // Works on a copy so that the caller's options keep their own database name; only the
      // attachment goes to the test database.
      ConnectionOptions local = o;
      local.database = dbPath;
      return Attachment::attach(local);
    };
  }
};
}  // namespace

TEST_F(foundation_settings_Database, PasswordFallbackOnceThenTheTruth) {
  // The flag is static, shared by all settings objects, so an earlier test may have left it set.
  TVarnokeCSv2Ini::ResetPasswordFallback();
  FakeServer server{TVarnokeCSv2Ini::AlternatePassword, false, 0, dbPath};
  ConnectionOptions options = ini->GetConnectionOptions();
  std::unique_ptr<Attachment> connection;

  ASSERT_TRUE(ini->ConnectWithPasswordFallback(options, connection, false, server.connector()));
  EXPECT_TRUE(connection && connection->isConnected());
  // The first try uses the configured password and is refused; the second uses the alternate one
  // and succeeds.
  EXPECT_EQ(server.attempts, 2);
  EXPECT_TRUE(ini->newpass);  // the working password is now the configured one
  EXPECT_EQ(ini->GetDBPassword(), TVarnokeCSv2Ini::AlternatePassword);

  // A later call connects with the configured password, without a second
  // retry and without flipping newpass again.
  connection.reset();
  server.attempts = 0;
  // The options are fetched again because the earlier ones were taken before the configured
  // password changed.
  options = ini->GetConnectionOptions();
  EXPECT_TRUE(ini->ConnectWithPasswordFallback(options, connection, false, server.connector()));
  EXPECT_EQ(server.attempts, 1);
  EXPECT_TRUE(ini->newpass);

  // The password changed meanwhile: the failure is reported, not hidden.
  connection.reset();
  server.accepted = U("autre");
  server.attempts = 0;
  EXPECT_FALSE(ini->ConnectWithPasswordFallback(options, connection, true, server.connector()));
  EXPECT_FALSE(connection);
  // The fallback has already been used, so the refusal is final after a single try.
  EXPECT_EQ(server.attempts, 1);
  EXPECT_TRUE(ini->newpass);
}

TEST_F(foundation_settings_Database, PasswordFallbackThatFailsRestoresThePassword) {
  TVarnokeCSv2Ini::ResetPasswordFallback();
  // This server accepts neither the configured nor the alternate password, so both tries are
  // refused.
  FakeServer server{U("ni-l-un-ni-l-autre"), false, 0, dbPath};
  ConnectionOptions options = ini->GetConnectionOptions();
  std::unique_ptr<Attachment> connection;
  EXPECT_FALSE(ini->ConnectWithPasswordFallback(options, connection, true, server.connector()));
  // After the failed retry the caller's options hold the configured password again, not the
  // alternate one.
  EXPECT_EQ(options.password, ini->GetDBPassword());
  EXPECT_FALSE(ini->newpass);
  // A failed retry uses up the fallback just as a successful one does.
  EXPECT_TRUE(TVarnokeCSv2Ini::PasswordFallbackUsed());
}

TEST_F(foundation_settings_Database, OtherFailuresCarryTheServersText) {
  TVarnokeCSv2Ini::ResetPasswordFallback();
  // The password is the right one, so the lost connection is the only possible cause of failure.
  FakeServer server{ini->GetDBPassword(), true, 0, dbPath};
  ConnectionOptions options = ini->GetConnectionOptions();
  std::unique_ptr<Attachment> connection;
  try {
    ini->ConnectWithPasswordFallback(options, connection, false, server.connector());
    FAIL() << "no error";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.message().contains(U("Unable to complete network request")));
  }
  // Only a refused login leads to a second try; a lost connection does not, and it leaves the
  // fallback available.
  EXPECT_EQ(server.attempts, 1);
  EXPECT_FALSE(TVarnokeCSv2Ini::PasswordFallbackUsed());
}

// ---------------------------------------------------------------- other attachments

TEST_F(foundation_settings_Database, CountsUserAttachmentsOnly) {
  // The fixture's attachment only: the engine's own ones are not counted.
  EXPECT_EQ(CountOtherAttachments(dbPath, U("SYSDBA"), QString()), 1);
  auto second = attachAgain();
  EXPECT_EQ(CountOtherAttachments(dbPath, U("SYSDBA"), QString()), 2);
  // The argument is the number of attachments allowed: two are open, so 2 passes, while 1 throws
  // and the message speaks of 1 other.
  EXPECT_NO_THROW(ini->CheckOtherConnections(2));
  try {
    ini->CheckOtherConnections(1);
    FAIL() << "no error";
  } catch (const EOtherConnections& e) {
    EXPECT_EQ(e.message(), U("Il y a 1 autre(s) connection(s) active(s) sur la base de données"));
  }
  second->detach();
  EXPECT_EQ(CountOtherAttachments(dbPath, U("SYSDBA"), QString()), 1);
}

TEST_F(foundation_settings_Database, CountOfAMissingDatabase) {
  const QString missing = tmp.path() + U("/absente.gdb");
  try {
    CountOtherAttachments(missing, QString(), QString());
    FAIL() << "no error";
  } catch (const Error& e) {
    // The caller gets a message that names the file.
    EXPECT_EQ(e.message(), U("La connexion à la base de données \"") + missing + U("\" a échoué"));
  }
}

// ---------------------------------------------------------------- copies

TEST_F(foundation_settings_Database, CopyOfTheLiveDatabase) {
  exec(U("insert into PARAMS values ('COPIE', 'avant', 'oui')"));
  // A transaction still open in this process: the copy holds what was committed.
  Transaction pending(*db);
  // This row stays uncommitted while both copies are made, so it must be absent from them.
  executeSql(pending, U("insert into PARAMS values ('COPIE', 'pendant', 'non')"));

  const QString dest = tmp.path() + U("/sauvegardes/save.gdb");
  // Two dated copies within the same second: the second never replaces the first.
  const ClockScope horloge(DateTime::fromDateTime(2026, 12, 17, 12, 35, 7));
  ASSERT_TRUE(ini->CopyDatabaseTo(dest, true)) << ini->GetBackupErrorMessage(dest).toStdString();
  const QString copy = ini->LastCopyDestination();
  EXPECT_EQ(QFileInfo(copy).fileName(), U("17.12.26_12H35m07s_save.gdb"));
  // The listing holds exactly one file, so the copy leaves no working file beside its result.
  EXPECT_EQ(QDir(tmp.path() + U("/sauvegardes")).entryList(QDir::Files), QStringList{QFileInfo(copy).fileName()});
  ASSERT_TRUE(ini->CopyDatabaseTo(dest, true)) << ini->GetBackupErrorMessage(dest).toStdString();
  // With the clock held still both names would be equal; the second copy gets _2 after the time.
  EXPECT_EQ(QFileInfo(ini->LastCopyDestination()).fileName(), U("17.12.26_12H35m07s_2_save.gdb"));
  // Sorted by name, the second copy comes first, because the digit 2 sorts before the s of save.
  EXPECT_EQ(QDir(tmp.path() + U("/sauvegardes")).entryList(QDir::Files, QDir::Name),
            (QStringList{U("17.12.26_12H35m07s_2_save.gdb"), U("17.12.26_12H35m07s_save.gdb")}));
  pending.rollback();

  auto att = Attachment::attach(TestDb::optionsFor(copy));
  Transaction tr(*att, Isolation::ReadOnly);
  // Two rows were inserted but only the committed one, 'avant', is in the copy.
  EXPECT_EQ(selectValue(tr, U("select count(*) from PARAMS where \"SECTION\" = 'COPIE'")).toInt(), 1);
  tr.commit();
  // The copy is detached before the next step writes over that same file.
  att->detach();

  // Over an existing copy, without prefix.
  ASSERT_TRUE(ini->CopyDatabaseTo(copy, false));
  EXPECT_EQ(ini->LastCopyDestination(), copy);
  // Never onto the database itself.
  EXPECT_FALSE(ini->CopyDatabaseTo(dbPath, false));
  // The refused copy left the source intact: it still holds its one committed row.
  EXPECT_EQ(scalar(U("select count(*) from PARAMS where \"SECTION\" = 'COPIE'")).toInt(), 1);
}
