// The server data module on the embedded engine. The database's refusal of
// a password is played by the connector (the embedded engine does not check
// passwords); the server test below meets the real one.
#include "foundation/common/constants.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/base_connection.h"
#include "foundation/data/dbexpress_connection.h"
#include "foundation/data/server_module_fixture.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/server_providers.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/test_firebird_server.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/data/zyl_simple_dataset.h"
#include "platform/data/dataset_provider.h"
#include "platform/data/field.h"
#include "platform/data/ib_database.h"
#include "platform/data/provider_registry.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"
#include "platform/db/db_error.h"
#include "platform/db/requete_lecture.h"
#include "platform/db/schema_runner.h"
#include "platform/db/statement.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/test_support.h"
#include "platform/testing/recording_user_interaction.h"
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {
using namespace server_module_test;

// Takes one module through connected, closed, half open and connected again, and runs the same
// reads on datasets that were bound only once. They can work after each step only because the
// connection objects stay and just their attachments change.
TEST_F(ServerModule, CountsItsAttachmentsAndPublishesOneStableConnection) {
  TServeurRDM rdm(nullptr, connector());
  EXPECT_EQ(ServeurRDM(), &rdm);
  EXPECT_EQ(rdm.ConnectedCount(), 2);
  EXPECT_TRUE(rdm.Connected());
  EXPECT_EQ(ui.texts(), QStringList());  // INFOSBASE.IB5 = 1: nothing to say
  EXPECT_EQ(GlobalSQLConnection(), rdm.Database());
  EXPECT_EQ(GlobalIBDatabaseConnection(), rdm.IBDatabase());
  // The published attachment is the very object behind `Database`, while the check below shows
  // that `IBDatabase` has another.
  EXPECT_EQ(GetGlobalConnection(), &rdm.Database()->attachment());
  EXPECT_NE(&rdm.Database()->attachment(), &rdm.IBDatabase()->attachment());

  // Datasets bound before a reconnection keep working after it: by the
  // connection, by the published connection, by a provider of the module.
  std::unique_ptr<TZylClientDataSet> own(rdm.NewClientDataSet(nullptr));
  std::unique_ptr<TZylSimpleDataSet> simple(rdm.NewSimpleDataSet(nullptr));
  TZylClientDataSet published, provided;
  BindToGlobalConnection(published);
  // Written in lower case on purpose: the provider is registered as ServicesProvider.
  provided.AttachProvider(rdm.Provider(U("servicesprovider")));
  auto readAll = [&] {
    EXPECT_EQ(own->GetSQLInteger(U("select count(*) from INFOSBASE")), 1);
    EXPECT_EQ(simple->GetSQLInteger(U("select count(*) from INFOSBASE")), 1);
    EXPECT_EQ(published.GetSQLInteger(U("select IB5 from INFOSBASE")), 1);
    // Closed first so that each call opens it again on the current attachment, rather than
    // counting rows fetched before the reconnection.
    provided.Close();
    // Without a text of its own the dataset runs the provider's select, so all the rows of SERVICE
    // are expected.
    provided.SetCommandText(QString());
    provided.Open();
    EXPECT_EQ(provided.RecordCount(), scalar(U("select count(*) from SERVICE")).toInt());
  };
  readAll();

  rdm.Disconnect();
  EXPECT_EQ(rdm.ConnectedCount(), 0);
  EXPECT_FALSE(rdm.Connected());
  EXPECT_EQ(GlobalSQLConnection(), rdm.Database());  // still the program's connection
  // The connection is still published but closed, so a read must raise rather than return an old
  // value.
  EXPECT_THROW(own->GetSQLInteger(U("select count(*) from INFOSBASE")), Error);

  rdm.OpenConnection();  // the first connection only
  EXPECT_EQ(rdm.ConnectedCount(), 1);
  EXPECT_EQ(GetGlobalConnection(), &rdm.Database()->attachment());
  readAll();

  // One attachment is open at this point. ConnectDatabase closes it before opening two, so the
  // count is 2 and not 3.
  rdm.ConnectDatabase();
  EXPECT_EQ(rdm.ConnectedCount(), 2);
  readAll();
  // The identifier dataset was attached to its provider in the constructor, so this also shows
  // that a provider survives reconnections. The test adds no row between the calls: the second
  // number is 2 because the first call used up 1.
  EXPECT_EQ(rdm.GetNextId(U("LOGGER")), 1);
  EXPECT_EQ(rdm.GetNextId(U("LOGGER")), 2);
}

TEST_F(ServerModule, BothPasswordsRefusedLeaveItDisconnectedWithOneMessage) {
  // With nothing accepted, the connector refuses the configured password and the other one alike.
  accepted.clear();
  TServeurRDM rdm(nullptr, connector());
  EXPECT_EQ(rdm.ConnectedCount(), 0);
  EXPECT_FALSE(rdm.Connected());
  EXPECT_FALSE(rdm.HasConnectedOnce());
  // Exactly two attempts: the second connection is never tried once the first has failed for good.
  EXPECT_EQ(attempts, (QStringList{Configured, TVarnokeCSv2Ini::AlternatePassword}));
  ASSERT_EQ(ui.texts().size(), 1);
  EXPECT_TRUE(ui.lastText().startsWith(U("Impossible de se connecter à la base : Your user name and password")));
  // The settings switch to the other password only when it works.
  EXPECT_FALSE(ini->newpass);

  // The other password had its one try; a later attempt says so again.
  attempts.clear();
  // The fallback is used up for the process, so only the configured password is tried, and the
  // refusal adds a second message.
  rdm.ConnectDatabase();
  EXPECT_EQ(attempts, QStringList{Configured});
  EXPECT_EQ(ui.texts().size(), 2);
  // OpenConnection passes the error to its caller, unlike ConnectDatabase, which shows it.
  EXPECT_THROW(rdm.OpenConnection(), DbError);
  EXPECT_FALSE(rdm.Connected());
}

TEST_F(ServerModule, TheOtherPasswordOpensBothConnectionsAndTheDialectIsChecked) {
  // Any value but 1 makes the dialect check speak, which proves that the check still runs after a
  // connection won by the fallback.
  exec(U("update INFOSBASE set IB5 = 0"));
  accepted = {TVarnokeCSv2Ini::AlternatePassword};
  TServeurRDM rdm(nullptr, connector());
  EXPECT_EQ(rdm.ConnectedCount(), 2);
  // Read from the second connection: it was opened with the password the first one ended up with,
  // not with the refused one.
  EXPECT_EQ(rdm.IBDatabase()->attachment().options().password, TVarnokeCSv2Ini::AlternatePassword);
  EXPECT_TRUE(ini->newpass);
  // The switch is also written to the settings file, so the next start begins with the password
  // that worked.
  EXPECT_EQ(settingsValue(tmp.path(), U("newpass")), U("1"));
  // The whole list is compared: a refusal made good by the other password leaves no message of its
  // own.
  EXPECT_EQ(ui.texts(), QStringList{U("La base de données n'a pas été convertie au Dialect1. Voulez devez lancer le "
                                      "programme de conversion en Dialect1 \"ConversionDialect1.exe\"")});
}

TEST_F(ServerModule, TheDialectCheckShowsWhatItCouldNotRead) {
  // Dropped before the module exists, so the check made during construction fails on its select.
  // The error is shown and both connections stay open.
  exec(U("drop table INFOSBASE"));
  TServeurRDM rdm(nullptr, connector());
  EXPECT_EQ(rdm.ConnectedCount(), 2);
  ASSERT_EQ(ui.texts().size(), 1);
  EXPECT_TRUE(ui.lastText().contains(U("INFOSBASE"))) << ui.lastText().toStdString();
}

TEST_F(ServerModule, ProvidersAreDescribedOnceAndMadeOnFirstUse) {
  const QList<ProviderSpec> specs = ServerProviders::Specs();
  QSet<QString> names;
  // Upper-cased because lookup ignores case: 65 distinct results mean that no two names differ
  // only by capitals.
  for (const ProviderSpec& s : specs) names.insert(s.name.toUpper());
  EXPECT_EQ(specs.size(), 65);
  EXPECT_EQ(names.size(), 65);

  TServeurRDM rdm(nullptr, connector());
  DataSetProvider* etab = rdm.Provider(U("ETABLISSEMENTPROVIDER"));
  ASSERT_NE(etab, nullptr);
  // The same pointer under two spellings shows that the provider is made once and then reused.
  EXPECT_EQ(etab, rdm.Provider(U("EtablissementProvider")));
  EXPECT_TRUE(etab->ProviderOptions.testFlag(DataSetProvider::Option::AllowMultiRecordUpdates));
  EXPECT_EQ(rdm.Provider(U("ParamGenerauxProvider"))->Mode, UpdateMode::WhereChanged);
  EXPECT_EQ(rdm.Provider(U("NoSuchProvider")), nullptr);

  // What their selects read: the establishments but the row 0, by
  // designation; every meal.
  exec(U("insert into ETABLISSEMENT (ID, DESIGNATION) values (0, 'Aucun')"));
  exec(U("insert into ETABLISSEMENT (ID, DESIGNATION) values (770001, 'Lycée Zola')"));
  exec(U("insert into ETABLISSEMENT (ID, DESIGNATION) values (770002, 'Collège Arago')"));
  // Opens a provider with its own select and gives "ID|DESIGNATION" for each row in the order
  // read. It suits only selects that return both columns.
  const auto lus = [&](const QString& provider) {
    TZylClientDataSet ds;
    ds.AttachProvider(rdm.Provider(provider));
    ds.Open();
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next())
      out << ds.FieldByName(U("ID")).AsString() + U("|") + ds.FieldByName(U("DESIGNATION")).AsString();
    return out;
  };
  // 770002 comes before 770001 because the order is by designation, Collège ahead of Lycée. Row 0
  // is missing because the select asks for ID above 0.
  EXPECT_EQ(lus(U("EtablissementProvider")), (QStringList{U("770002|Collège Arago"), U("770001|Lycée Zola")}));
  QStringList repas = lus(U("RepasProvider"));
  // The select on REPAS has no order by, so the rows are sorted here before being compared.
  repas.sort();
  EXPECT_EQ(repas, (QStringList{U("1|Matin"), U("2|Midi"), U("3|Après-midi"), U("4|Soir")}));

  // A fixed list refuses a client's text; it reads its own select.
  exec(U("insert into GROUPE (ID, DESIGNATION) values (1, 'Internes')"));
  TZylClientDataSet groups;
  groups.AttachProvider(rdm.Provider(U("GroupeProvider")));
  // ADD_FAILURE is reached only if the text is accepted; a plain EXPECT_THROW could not check the
  // wording of the refusal.
  try {
    groups.OpenSQL(U("select * from GROUPE where ID = 1"));
    ADD_FAILURE() << "text accepted";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().contains(U("n'accepte pas de texte de commande"))) << e.message().toStdString();
  }
  // Clears the refused text, so that Open falls back on the provider's select.
  groups.SetCommandText(QString());
  groups.Open();
  EXPECT_EQ(groups.FieldByName(U("DESIGNATION")).AsString(), U("Internes"));

  // Declared without a query: nothing to read.
  TZylClientDataSet users;
  users.AttachProvider(rdm.Provider(U("UserProvider")));
  // It has neither a select nor the right to receive one, so opening must raise.
  EXPECT_THROW(users.Open(), Error);
}

// The dialog is installed before the module is built, because the constructor makes the only
// connect that asks. The answer changes the database and its copy path and keeps the user and
// password it was shown.
TEST_F(ServerModule, TheDebugModeAsksForTheConnectionOnceAndSavesIt) {
  const QString other = TestDb::copyTemplate(tmp.path(), U("autre.fdb"));
  ini->debug = true;
  int asked = 0;
  SetConnectionDialog([&](const Tbaseconnection& current) -> std::optional<Tbaseconnection> {
    ++asked;
    // The dialog must open on the settings in force, so that accepting it unchanged changes
    // nothing.
    EXPECT_EQ(current.user, U("SYSDBA"));
    EXPECT_EQ(current.password, Configured);
    EXPECT_EQ(current.connectionString, dbPath);
    Tbaseconnection answer = current;
    answer.connectionString = other;
    answer.databaseCopyPath = tmp.path() + U("/copie.fdb");
    // Without this flag the answer would apply to the running program but not reach the settings
    // file checked below.
    answer.save = true;
    return answer;
  });
  TServeurRDM rdm(nullptr, connector());
  EXPECT_EQ(asked, 1);
  // Proves that the options were built again after the dialog: the ones made before it still named
  // the first database.
  EXPECT_EQ(rdm.Database()->attachment().options().database, other);
  EXPECT_EQ(ini->BaseName, other);
  EXPECT_EQ(settingsValue(tmp.path(), U("DBConnect")), other);
  EXPECT_EQ(settingsValue(tmp.path(), U("DBCopy")), tmp.path() + U("/copie.fdb"));
  // A reconnection uses the settings as the dialog left them and does not ask again.
  rdm.ConnectDatabase();
  EXPECT_EQ(asked, 1);
}

TEST_F(ServerModule, ACancelledConnectionDialogConnectsNothing) {
  ini->debug = true;
  // An empty optional is the dialog's way of saying that it was cancelled.
  SetConnectionDialog([](const Tbaseconnection&) { return std::optional<Tbaseconnection>(); });
  TServeurRDM rdm(nullptr, connector());
  EXPECT_TRUE(rdm.ConnectionCancelled());
  EXPECT_EQ(rdm.ConnectedCount(), 0);
  // The connector was never called, so a cancel is not a failed connection and shows no message
  // either.
  EXPECT_EQ(attempts, QStringList());
  EXPECT_EQ(ui.texts(), QStringList());
}

TEST_F(ServerModule, TheToolsConnectionTakesWhatItIsNotGiven) {
  // The empty arguments are filled from the settings found in the folder given last, as the next
  // checks on the path and the user show.
  TDBExpressConnection tools(nullptr, QString(), QString(), QString(), tmp.path());
  EXPECT_TRUE(tools.Connected());
  EXPECT_EQ(tools.ConnectionString(), dbPath);
  EXPECT_EQ(tools.User(), U("SYSDBA"));
  EXPECT_EQ(tools.CDS()->GetSQLInteger(U("select IB5 from INFOSBASE")), 1);
  EXPECT_EQ(tools.CDS()->GetReconcileErrorMode(), 2);
  // A path that is given wins over the settings: the configured database exists, yet this call
  // fails on the absent file.
  EXPECT_THROW(TDBExpressConnection(nullptr, tmp.path() + U("/absente.fdb"), QString(), QString(), tmp.path()), DbError);
}

// A school's workstation: the database on a server, the configured password
// refused by the server itself and the other one accepted.
TEST(foundation_server_Connection, TheOtherPasswordOnAServerFlipsNewpass) {
  TestFirebirdServer server(TestFirebirdServer::Account::Firebird);
  // A machine without a server skips the test, while a server that is there but did not start
  // makes it fail.
  if (!server.missing().isEmpty()) GTEST_SKIP() << server.missing().toStdString();
  ASSERT_TRUE(server.failure().isEmpty()) << server.failure().toStdString();
  const QString path = server.newDatabase();
  // The account gets only the other password, so the server itself refuses the configured one
  // written in the settings below.
  AddServerAccount(TestFirebirdServer::AdminUser, TestFirebirdServer::AdminPassword, TVarnokeCSv2Ini::DefaultUserName,
                   TVarnokeCSv2Ini::AlternatePassword, server.server());
  {
    // The account does not own the tables, and the dialect check reads INFOSBASE: without this
    // grant it would show an error and the empty message list below would not hold. The block ends
    // the administrator's attachment before the module connects.
    ConnectionOptions o;
    o.database = server.connectionString(path);
    o.user = TestFirebirdServer::AdminUser;
    o.password = TestFirebirdServer::AdminPassword;
    auto admin = Attachment::attach(o);
    Transaction tr(*admin);
    executeSql(tr, U("grant select on INFOSBASE to ") + TVarnokeCSv2Ini::DefaultUserName);
    tr.commit();
    admin->detach();
  }
  QTemporaryDir home;
  writeSettings(home.path(), "DBConnect=" + server.connectionString(path).toUtf8() + "\r\nPassword=refuse\r\nnewpass=0\r\n");
  TVarnokeCSv2Ini ini(nullptr, home.path(), true);
  ini.NoSave = true;
  SetGlobalIni(&ini);
  // The fallback is allowed once per process, and another test may have used it already; without
  // the reset the retry could be skipped.
  TVarnokeCSv2Ini::ResetPasswordFallback();
  RecordingUserInteraction ui;
  {
    // Built without a connector, so it goes through Attachment::attach. The inner block destroys
    // the module while the settings it borrows are still published.
    TServeurRDM rdm;
    EXPECT_EQ(rdm.ConnectedCount(), 2);
    EXPECT_EQ(ui.texts(), QStringList());  // dialect checked on the second try too, and fine
    EXPECT_TRUE(ini.newpass);
    EXPECT_EQ(settingsValue(home.path(), U("newpass")), U("1"));
    EXPECT_EQ(rdm.SelectCDS()->GetSQLInteger(U("select IB5 from INFOSBASE")), 1);
  }
  // ini is a local object, so the global must let go of it before the test returns.
  SetGlobalIni(nullptr);
}

// On a server, the reading account is the administrator's to create, with
// the workstations' password; until then the free selects say so and run
// nothing. Once created, it reads, and the server refuses it a generator
// moved or a write.
TEST(foundation_server_Connection, TheReadingAccountOnAServer) {
  TestFirebirdServer server;
  if (!server.missing().isEmpty()) GTEST_SKIP() << server.missing().toStdString();
  ASSERT_TRUE(server.failure().isEmpty()) << server.failure().toStdString();
  const QString path = server.newDatabase();
  AddServerAccount(TestFirebirdServer::AdminUser, TestFirebirdServer::AdminPassword, TVarnokeCSv2Ini::DefaultUserName,
                   U("pomelo"), server.server());
  QTemporaryDir home;
  writeSettings(home.path(), "DBConnect=" + server.connectionString(path).toUtf8() + "\r\nPassword=pomelo\r\nnewpass=0\r\n");
  TVarnokeCSv2Ini ini(nullptr, home.path(), true);
  ini.NoSave = true;
  SetGlobalIni(&ini);
  TVarnokeCSv2Ini::ResetPasswordFallback();
  const ConnectionOptions programme = ini.GetConnectionOptions();
  ASSERT_EQ(programme.user, U("VARNOKE"));
  // Gives the current value of the NUMRECU generator: gen_id with a step of 0 reads it without
  // moving it. Each call uses an attachment of its own, so it does not depend on the others in
  // this test.
  const auto numero = [&] {
    auto att = Attachment::attach(programme);
    Transaction tr(*att, Isolation::ReadOnly);
    const qint64 n = selectValue(tr, U("select gen_id(NUMRECU, 0) from rdb$database")).toLongLong();
    tr.commit();
    att->detach();
    return n;
  };
  const qint64 avant = numero();
  // The reading account does not exist on the server yet, so attaching must fail with a message
  // that sends the user to the administrator.
  try {
    AttacherCompteLecture(programme);
    ADD_FAILURE() << "attached";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().startsWith(U("Le compte de lecture « VARNOKE_LECTURE » n'a pas pu se connecter à la base « ") +
                                       server.connectionString(path) + U(" » : sur un serveur, l'administrateur le crée")))
        << e.message().toStdString();
  }
  AddServerAccount(TestFirebirdServer::AdminUser, TestFirebirdServer::AdminPassword, Schema::readerAccount(), U("pomelo"),
                   server.server());
  // The export's way (the program's options) and the select window's (its
  // own connection from the settings).
  std::unique_ptr<Attachment> lecture = AttacherCompteLecture(programme);
  // Only the account name is given; the database and the password come from the settings in the
  // home folder.
  TDBExpressConnection fenetre(nullptr, QString(), Schema::readerAccount(), QString(), home.path());
  ASSERT_TRUE(fenetre.Connected());
  // Both routes must lead to the same account with the same limits, so each goes through the same
  // checks.
  for (Attachment* att : {lecture.get(), &fenetre.Database()->attachment()}) {
    Transaction tr(*att);
    EXPECT_EQ(selectValue(tr, U("select trim(current_user) from rdb$database")).toString(), U("VARNOKE_LECTURE"));
    EXPECT_EQ(selectValue(tr, U("select IB5 from INFOSBASE")).toInt(), 1);
    EXPECT_EQ(RefusCompteLecture(tr, RoutinesQuiEcrivent(tr)), QString());
    // Three ways to write: a generator step hidden in a select after a literal that contains a
    // quote, the standard form of the same step, and a plain update. A select is therefore not
    // harmless merely by being one.
    for (const char* sql : {"select q'{x'}' as A, gen_id(NUMRECU, 1000) from rdb$database",
                            "select next value for NUMRECU from rdb$database", "update INFOSBASE set IB5 = 0"}) {
      try {
        // Preparing is inside the try as well, since the server may refuse at that stage or at
        // execution.
        Statement st(tr, U(sql));
        st.execute();
        ADD_FAILURE() << sql;
      } catch (const DbError& e) {
        // Checks the kind of error, so that a syntax error cannot pass for a refusal.
        EXPECT_TRUE(e.is(DbError::Kind::PermissionDenied)) << sql << " : " << e.message().toStdString();
      }
    }
    tr.commit();
  }
  lecture->detach();
  // Firebird does not undo generator moves with the transaction, so an unchanged value shows that
  // neither the step of 1000 nor the next value got through.
  EXPECT_EQ(numero(), avant);
  SetGlobalIni(nullptr);
}

// The embedded engine meets a file that a server holds (as it would meet a
// second program of the workstation started with other settings): the
// engine refuses it, and the message says why in words a school's staff
// can act on. The server's own work goes on.
TEST(foundation_server_Connection, AFileHeldByAnotherEngineIsRefusedWithAnExplanation) {
  TestFirebirdServer server;
  if (!server.missing().isEmpty()) GTEST_SKIP() << server.missing().toStdString();
  ASSERT_TRUE(server.failure().isEmpty()) << server.failure().toStdString();
  const QString path = server.newDatabase();
  ConnectionOptions o;
  o.database = server.connectionString(path);
  o.user = TestFirebirdServer::AdminUser;
  o.password = TestFirebirdServer::AdminPassword;
  // Stays attached to the end of the test, so the server keeps the file open while the module
  // tries it.
  auto held = Attachment::attach(o);

  QTemporaryDir home;
  // The path is written without the server's part, which makes the embedded engine open the file
  // directly.
  writeSettings(home.path(), "DBConnect=" + path.toUtf8() + "\r\n");
  TVarnokeCSv2Ini ini(nullptr, home.path(), true);
  ini.NoSave = true;
  SetGlobalIni(&ini);
  RecordingUserInteraction ui;
  {
    TServeurRDM rdm;
    // The refusal is not about a login, so no other password is tried, and the first failure ends
    // the connect with its single message.
    EXPECT_EQ(rdm.ConnectedCount(), 0);
    ASSERT_EQ(ui.texts().size(), 1) << ui.texts().join(U(" | ")).toStdString();
    EXPECT_TRUE(ui.lastText().startsWith(
        U("Impossible de se connecter à la base : elle est déjà ouverte par un autre programme")))
        << ui.lastText().toStdString();
    // The engine's own words follow the explanation in brackets, so support staff still get the
    // technical cause.
    EXPECT_TRUE(ui.lastText().contains(U("incompatible with current"))) << ui.lastText().toStdString();
  }
  SetGlobalIni(nullptr);
  // Uses the attachment opened before the refusal, to show that the failed attempt did not disturb
  // it.
  Transaction tr(*held);
  EXPECT_EQ(selectValue(tr, U("select IB5 from INFOSBASE")).toInt(), 1);
}
}  // namespace
