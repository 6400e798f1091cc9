/*
 * Runs DbChooser against real files and databases: finding closings, remembering consulted
 * databases, reading BASE_SAVED, validating a choice and copying a file to the server. The fixture
 * gives each test its own settings object pointing at the test database, and a folder of the test
 * plays the share of a remote server, so going remote is only a change of settings. Answers to
 * questions are queued beforehand in a recording object, which also keeps the texts shown for
 * comparison. The last test does without the fixture and needs a running Firebird server, since it
 * checks that copied data can be read back through it.
 */
#include "app/session/db_chooser.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/test_firebird_server.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/db/statement.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

namespace {
// Compared as a whole with the text shown, so spaces and the carriage return count too.
const QString kQuestionCopie =
    U("La base ne peut être copiée sur le serveur, vous pouvez la consulter en local si un serveur Firebird ou "
      "Interbase est installé sur votre poste. \r CONTINUER ?");

// Makes the missing parent folders, then an empty file, which is enough where only names are
// looked at. An existing file is emptied, so this must not be called on a real database. A failed
// ASSERT leaves this helper only; the calling test is marked failed but goes on.
void touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// A workstation of its own: install folder, settings file and the
// database of the test as the configured one.
class DbChooserTest : public DbTest {
protected:
  // The base set-up comes first because tmp and dbPath are used right after it. The environment is
  // set before the registry value is written and the settings object is made, so both run with the
  // folders of the test.
  void SetUp() override {
    DbTest::SetUp();
    home = tmp.path() + U("/home");
    QDir().mkpath(home);
    qputenv("VARNOKE_HOME", QFile::encodeName(home));
    qputenv("VARNOKE_SHARES", QFile::encodeName(tmp.path() + U("/shares")));
    EcrireRegistreStr(RacineRegistre::CurrentUser, CleVarnokeCSv2, U("InstallPath"), home);
    // An empty settings file has to be in the folder before the settings object is made from it.
    touch(tmp.path() + U("/") + TVarnokeCSv2Ini::IniFileName);
    ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, tmp.path(), true);
    ini->NoSave = true;
    ini->BaseName = dbPath;
    // The list of consulted databases lives at a path that does not depend on the chooser, so a
    // list saved by an earlier test would otherwise be loaded by the next one.
    QFile::remove(DbChooser::ConsultedFile());
  }
  void TearDown() override {
    // Released before the base fixture tears down, in the reverse order of SetUp.
    ini.reset();
    qunsetenv("VARNOKE_SHARES");
    DbTest::TearDown();
  }
  // A remote server whose share is a folder of the test.
  QString useRemoteServer() {
    // BaseName is the path on the server's own disk, and the returned folder is the same place
    // seen through the share: the drive letter goes and the rest follows the server name. The
    // folder is not created here; tests that need files in it touch them.
    ini->BaseServer = U("srvcantine");
    ini->BaseName = U("D:\\VarnokeCSv2\\database\\DATA.GDB");
    return tmp.path() + U("/shares/srvcantine/VarnokeCSv2/database");
  }

  QString home;
  std::unique_ptr<TVarnokeCSv2Ini> ini;
};

// Flattens label and path into one text, so a single comparison checks both as well as the order.
QStringList labels(const QList<DbChooserEntry>& entries) {
  QStringList out;
  for (const auto& e : entries) out << e.label + U(" = ") + e.path;
  return out;
}

// The extension is matched in either case, and notes.txt is left out. A closing may also lie one
// folder deeper: annuel/2022/data.gdb is listed and takes its label from the innermost folder,
// hence "Cloture 2022".
TEST_F(DbChooserTest, LocalClosingsAreFoundInFoldersWithoutADot) {
  const QString closing = ini->GetClosingFolder();
  touch(closing + U("/T1_2023/data.gdb"));
  touch(closing + U("/T2_2023/DATA.GDB"));
  touch(closing + U("/T2_2023/notes.txt"));
  touch(closing + U("/annuel/2022/data.gdb"));
  DbChooser chooser(*ini);
  EXPECT_FALSE(chooser.HasServer());
  EXPECT_EQ(labels(chooser.LocalClosings()),
            (QStringList{U("Cloture T1_2023 = ") + closing + U("/T1_2023/data.gdb"),
                         U("Cloture T2_2023 = ") + closing + U("/T2_2023/DATA.GDB"),
                         U("Cloture 2022 = ") + closing + U("/annuel/2022/data.gdb")}));
  // Without a server there is nothing on the server to look for.
  EXPECT_TRUE(chooser.ServerClosings().isEmpty());
}

// Files are searched through the share, but the paths returned are the server's own, with its
// drive and backslashes, since its engine opens them. CLOTURE in capitals is found and keeps its
// spelling; the .fdb file beside the closing is not listed.
TEST_F(DbChooserTest, ServerClosingsAreConnectionStringsToTheServer) {
  const QString share = useRemoteServer();
  touch(share + U("/CLOTURE/T1_2023/data.gdb"));
  touch(share + U("/CLOTURE/T1_2023/autre.fdb"));
  touch(share + U("/Restauration/data.gdb"));  // not a closing
  DbChooser chooser(*ini);
  EXPECT_EQ(labels(chooser.ServerClosings()),
            QStringList{U("Cloture T1_2023 = srvcantine:D:\\VarnokeCSv2\\database\\CLOTURE\\T1_2023\\data.gdb")});
  // A share that is not mounted lists nothing and raises nothing.
  ini->BaseServer = U("absent");
  EXPECT_TRUE(DbChooser(*ini).ServerClosings().isEmpty());
}

// The folder sits beside the configured database and is created by the call itself. For a remote
// server the path returned is the one through the share, which this workstation can write to, and
// not a connection string.
TEST_F(DbChooserTest, RestaurationFolderIsTheServersForARemoteServer) {
  DbChooser local(*ini);
  EXPECT_EQ(local.PrepareRestauration(), QFileInfo(dbPath).absolutePath() + U("/Restauration/Restaure.gdb"));
  EXPECT_TRUE(QFileInfo(QFileInfo(dbPath).absolutePath() + U("/Restauration")).isDir());
  const QString share = useRemoteServer();
  EXPECT_EQ(DbChooser(*ini).PrepareRestauration(), share + U("/Restauration/Restaure.gdb"));
  EXPECT_TRUE(QFileInfo(share + U("/Restauration")).isDir());
}

TEST_F(DbChooserTest, ConsultedListKeepsOneLinePerDatabaseAndSurvivesReopening) {
  {
    // The inner scope ends this chooser before the next one is made, so the second can only know
    // the list from the saved file. Adding /a/data.gdb again neither repeats it nor moves it: the
    // order of first use is kept.
    DbChooser chooser(*ini);
    chooser.LoadConsulted();
    EXPECT_TRUE(chooser.Consulted().isEmpty());
    chooser.AddConsulted(U("/a/data.gdb"));
    chooser.AddConsulted(U("srv:D:\\b\\data.gdb"));
    chooser.AddConsulted(U("/a/data.gdb"));
    chooser.AddConsulted(U("/A/data.gdb"));  // another text: another line
    chooser.SaveConsulted();
  }
  DbChooser again(*ini);
  again.LoadConsulted();
  EXPECT_EQ(again.Consulted(), (QStringList{U("/a/data.gdb"), U("srv:D:\\b\\data.gdb"), U("/A/data.gdb")}));
}

// Rows inserted as 1, 2, 3 come back oldest first, as 3, 1, 2. Row 3 has neither a comment nor the
// closing type, so its description is empty.
TEST_F(DbChooserTest, BaseSavedRowsWithTheirDescriptions) {
  exec(U("insert into BASE_SAVED (ID, AN, TRIMESTRE, BASE_SAVED_TYPE, FILENAME, \"COMMENT\", DATE_SAVE) values "
         "(1, 2023, 2, 1, 'D:\\VarnokeCSv2\\cloture\\T2_2023\\data.gdb', null, '2023-07-01 10:00:00')"));
  exec(U("insert into BASE_SAVED (ID, AN, TRIMESTRE, BASE_SAVED_TYPE, FILENAME, \"COMMENT\", DATE_SAVE) values "
         "(2, 2024, 1, 2, '/srv/sauve/avant_import.gdb', 'avant import', '2024-01-05 08:00:00')"));
  exec(U("insert into BASE_SAVED (ID, AN, TRIMESTRE, BASE_SAVED_TYPE, FILENAME, \"COMMENT\", DATE_SAVE) values "
         "(3, 2022, 4, 2, 'srv:/x/old.gdb', null, '2022-12-31 23:00:00')"));
  TZylClientDataSet cds;
  DbChooser chooser(*ini);
  chooser.LoadBaseSaved(cds);
  QStringList rows;
  for (cds.First(); !cds.Eof(); cds.Next())
    rows << cds.FieldByName(U("id")).AsString() + U("|") + cds.FieldByName(U("description")).AsString();
  EXPECT_EQ(rows, (QStringList{U("3|"), U("1|Cloture T2 2023"), U("2|avant import")}));

  // The file of the current row; a server reads its own disk's paths.
  cds.First();
  cds.Next();
  EXPECT_EQ(chooser.BaseSavedChoice(cds), U("D:\\VarnokeCSv2\\cloture\\T2_2023\\data.gdb"));
  // The chooser made before this change must follow it: it reads the server from the settings at
  // each call and not once at construction.
  ini->BaseServer = U("srvcantine");
  EXPECT_EQ(chooser.BaseSavedChoice(cds), U("srvcantine:D:\\VarnokeCSv2\\cloture\\T2_2023\\data.gdb"));
  cds.First();
  // This row already names a server, so the configured one is not put in front of it.
  EXPECT_EQ(chooser.BaseSavedChoice(cds), U("srv:/x/old.gdb"));
}

// An unreadable database is not an error for the caller: the dataset is still opened, with no
// rows, so it can be browsed as usual, and asking for the current choice gives an empty text.
TEST_F(DbChooserTest, BaseSavedStaysEmptyWhenTheDatabaseCannotBeRead) {
  ini->BaseName = tmp.path() + U("/absente.fdb");
  TZylClientDataSet cds;
  DbChooser chooser(*ini);
  chooser.LoadBaseSaved(cds);
  EXPECT_TRUE(cds.Active());
  EXPECT_EQ(cds.RecordCount(), 0);
  EXPECT_EQ(chooser.BaseSavedChoice(cds), QString());
}

// ---------------------------------------------------------------- validation
struct ValidationCase {
  const char* name;
  bool remoteServer;
  int page;
  const char* path;  // "@db" stands for the test's database
  // In these cases 1 shows the visualisation message before the choice is accepted and 0 does not.
  int visualisation;
  std::vector<int> answers;  // MsgButton
  // Zero means that no decision was taken, so the window stays open.
  int modalResult;
  const char* connection;  // "@db" as above; "@raise" for the error
  QStringList shown;       // texts shown, in order; "@visu" the visualisation message, "@copie" the copy message
};
void PrintTo(const ValidationCase& c, std::ostream* os) { *os << c.name; }

// Takes the workstation from DbChooserTest and adds the parameter interface, since TestWithParam
// would bring in a second base fixture.
class DbChooserValidation : public DbChooserTest, public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(DbChooserValidation, Validates) {
  const ValidationCase& c = GetParam();
  // The path of the test database is known only at run time, so the table holds a placeholder that
  // is replaced here.
  auto expand = [&](const char* text) { return QString::fromUtf8(text).replace(U("@db"), dbPath); };
  // Has to come before the chooser and the expected texts, which both depend on the server
  // settings.
  if (c.remoteServer) useRemoteServer();
  // Not handed to the chooser, so it must exist before Validate runs in order to receive the
  // messages and give the answers.
  RecordingUserInteraction ui;
  ui.answers.assign(c.answers.begin(), c.answers.end());
  DbChooser chooser(*ini);
  const QString path = expand(c.path);
  DbChooser::Choice choice;
  // The error is kept instead of using EXPECT_THROW, so that the texts shown and the consulted
  // list are checked after a failure too.
  QString error;
  try {
    choice = chooser.Validate(c.page, path, c.visualisation);
  } catch (const Error& e) {
    error = e.message();
  }
  // After an error the choice holds only its initial values, so its fields are not compared.
  if (QString::fromUtf8(c.connection) == U("@raise")) {
    EXPECT_EQ(error, U("Pas de fichier base de données renseigné"));
  } else {
    EXPECT_EQ(error, QString());
    EXPECT_EQ(choice.modalResult, c.modalResult);
    EXPECT_EQ(choice.connectionString, expand(c.connection));
  }
  QStringList expected;
  for (const QString& s : c.shown) {
    if (s == U("@visu")) expected << DbChooser::VisualisationMessage();
    else if (s == U("@copie"))
      expected << U("La base à consulter va être copiée sur le serveur (destination: ") + tmp.path() +
                      U("/shares/srvcantine/VarnokeCSv2/database/Restauration/cloture.T1_2023.data.gdb)");
    else expected << s;
  }
  EXPECT_EQ(ui.texts(), expected);
  // An answer left over means that an expected question was not asked.
  EXPECT_TRUE(ui.answers.empty());
  // A chosen database is remembered once, before any copy.
  EXPECT_EQ(chooser.Consulted(), path.isEmpty() ? QStringList() : QStringList{path});
}

// An empty choice raises an error on the workstation page but only leaves the window open on the
// remote page. The /absent path makes the copy fail for certain: the copy message comes first,
// then the question, and the answer decides between cancelling with no connection and opening the
// local path as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, DbChooserValidation,
    ::testing::Values(
        ValidationCase{"NothingChosen", false, DbChooser::PagePoste, "", 1, {}, 0, "@raise", {}},
        ValidationCase{"LocalFileWithoutServer", false, DbChooser::PageLocale, "@db", 0, {}, ModalResult::mrOk, "@db", {}},
        ValidationCase{"EverythingShowsTheMessage", false, DbChooser::PageLocale, "@db", 1, {}, ModalResult::mrOk,
                       "@db", {U("@visu")}},
        ValidationCase{"RemotePageReturnsTheTypedString", true, DbChooser::PageDistante, "autre:/var/db/x.gdb", 0, {},
                       ModalResult::mrOk, "autre:/var/db/x.gdb", {}},
        ValidationCase{"RemotePageEmptyStaysOpen", false, DbChooser::PageDistante, "", 0, {}, 0, "", {}},
        ValidationCase{"ServerPathIsNotCopied", true, DbChooser::PageServeur,
                       "srvcantine:D:\\VarnokeCSv2\\database\\cloture\\T1\\data.gdb", 0, {}, ModalResult::mrOk,
                       "srvcantine:D:\\VarnokeCSv2\\database\\cloture\\T1\\data.gdb", {}},
        ValidationCase{"CopyFailsAndUserStops", true, DbChooser::PagePoste, "/absent/cloture/T1_2023/data.gdb", 0,
                       {MsgButton::Non}, ModalResult::mrCancel, "", {U("@copie"), kQuestionCopie}},
        // Consulted here: this workstation's engine opens its own file.
        ValidationCase{"CopyFailsAndUserConsultsLocally", true, DbChooser::PagePoste,
                       "/absent/cloture/T1_2023/data.gdb", 0, {MsgButton::Oui}, ModalResult::mrOk,
                       "/absent/cloture/T1_2023/data.gdb", {U("@copie"), kQuestionCopie}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DbChooserTest, RestoringOverTheCurrentDatabaseAsksFirst) {
  RecordingUserInteraction ui;
  DbChooser chooser(*ini);
  EXPECT_TRUE(chooser.ConfirmRestoreTarget(tmp.path() + U("/Restauration/Restaure.gdb")));
  EXPECT_TRUE(ui.shown.isEmpty());
  const QString copyPath = ini->GetDatabaseCopyPath();
  // One answer for each of the next two calls, in order. The path in capitals must still be
  // recognised as the current database, since it has to use up the first answer and be refused.
  ui.answers = {MsgButton::Non, MsgButton::Oui};
  EXPECT_FALSE(chooser.ConfirmRestoreTarget(copyPath.toUpper()));
  EXPECT_TRUE(chooser.ConfirmRestoreTarget(copyPath));
  EXPECT_EQ(ui.lastText(),
            U("Attention ! la base a restauré va écraser la base courante,") + copyPath + U("\n Voulez vous continuer ?"));
}

// ---------------------------------------------------------------- copy to the server
QVariant markerOf(const QString& database, const QString& user, const QString& password) {
  ConnectionOptions o;
  o.database = database;
  o.user = user;
  o.password = password;
  auto attachment = Attachment::attach(o);
  QVariant value;
  {
    Transaction tr(*attachment, Isolation::ReadCommitted);
    value = selectValue(tr, U("select \"COMMENT\" from BASE_SAVED where ID = 4242"));
    tr.commit();
  }
  attachment->detach();
  return value;
}

// A closed period's database of this workstation, told apart by its marker.
QString closedDatabase(const QString& folder, const QString& marker) {
  QDir().mkpath(folder);
  const QString path = TestDb::copyTemplate(folder, U("data.gdb"));
  auto attachment = Attachment::attach(TestDb::optionsFor(path));
  {
    Transaction tr(*attachment);
    executeSql(tr, U("insert into BASE_SAVED (ID, \"COMMENT\") values (4242, ?)"), {marker});
    tr.commit();
  }
  attachment->detach();
  return path;
}

TEST(DbChooserServer, ClosedDatabasesReachTheServerThroughTheEngines) {
  TestFirebirdServer server;
  // A workstation without the server skips the test, but a server that is there and fails to start
  // makes it fail.
  if (!server.missing().isEmpty()) GTEST_SKIP() << server.missing().toStdString();
  ASSERT_TRUE(server.failure().isEmpty()) << server.failure().toStdString();
  QTemporaryDir here;
  ASSERT_TRUE(here.isValid());
  // Both sources end in cloture/T1_2023/data.gdb on purpose: they ask for the same name on the
  // server, which is what the second copy has to cope with.
  const QString first = closedDatabase(here.path() + U("/poste/cloture/T1_2023"), U("premier"));
  const QString second = closedDatabase(here.path() + U("/cle/cloture/T1_2023"), U("second"));

  // The server's folder stands for its share: the same files, seen from here.
  touch(here.path() + U("/") + TVarnokeCSv2Ini::IniFileName);
  TVarnokeCSv2Ini ini(nullptr, here.path(), true);
  ini.NoSave = true;
  ini.BaseServer = server.server();
  // DBConnect is the database as reached through the server and DBCopy the same file as seen from
  // here. The copy needs both views of the folder.
  ini.DBConnect = server.connectionString(server.folder() + U("/data.gdb"));
  ini.DBCopy = server.folder() + U("/data.gdb");
  ini.DBAUserName = TestFirebirdServer::AdminUser;
  ini.DBAPassword = TestFirebirdServer::AdminPassword;
  DbChooser chooser(ini);

  const DbChooser::CopyTarget a = chooser.CopyToServer(first);
  EXPECT_EQ(a.name, U("cloture.T1_2023.data.gdb"));
  EXPECT_EQ(a.connectionString, server.connectionString(server.folder() + U("/Restauration/cloture.T1_2023.data.gdb")));
  EXPECT_EQ(markerOf(a.connectionString, TestFirebirdServer::AdminUser, TestFirebirdServer::AdminPassword).toString(),
            U("premier"));

  const DbChooser::CopyTarget b = chooser.CopyToServer(second);
  EXPECT_EQ(b.name, U("cloture.T1_2023.data_2.gdb"));
  EXPECT_EQ(markerOf(b.connectionString, TestFirebirdServer::AdminUser, TestFirebirdServer::AdminPassword).toString(),
            U("second"));
  // Read again after the second copy, to show that it did not overwrite the first.
  EXPECT_EQ(markerOf(a.connectionString, TestFirebirdServer::AdminUser, TestFirebirdServer::AdminPassword).toString(),
            U("premier"));
  // Nothing but the two databases is left in the folder.
  EXPECT_EQ(QDir(server.folder() + U("/Restauration")).entryList(QDir::Files, QDir::Name),
            (QStringList{U("cloture.T1_2023.data.gdb"), U("cloture.T1_2023.data_2.gdb")}));

  // A file the engine cannot read fails, and leaves nothing behind.
  EXPECT_THROW(chooser.CopyToServer(here.path() + U("/absent/cloture/T1_2023/data.gdb")), Error);
  // Folders are counted as well as files here, so a working folder left by the failed copy would
  // show up too.
  EXPECT_EQ(QDir(server.folder() + U("/Restauration")).count(), 4u);  // with "." and ".."
}
}  // namespace
