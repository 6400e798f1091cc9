// The biometric terminals' database against a private MariaDB server, started
// once for the program on a free loopback port with its own data folder, a
// test account and the ODBC data source of this test (ODBCSYSINI, ODBCINI);
// the terminal tables are made by the test as the terminal software has
// them. The main database is a copy of the school.
#include "foundation/data/server_module_fixture.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/data/global_connection.h"
#include "platform/base/program_state.h"
#include "platform/testing/school_db.h"
#include "terminals/devices/morpho_mysql.h"
#include "terminals/devices/morpho_test_server.h"
#include "terminals/devices/morpho_users.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtNetwork/QTcpServer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The school's main database with its server module and workstation
// settings; MORPHO = 1 unless a test says otherwise.
class MorphoTest : public SchoolDbTest {
protected:
  // The MariaDB server is shared by the whole program, so the tables are dropped and made anew
  // here to start each test with empty ones. When the binaries are missing the test body is
  // skipped, but TearDown still runs and meets null pointers, which reset() accepts.
  void SetUp() override {
    SchoolDbTest::SetUp();
    ServeurMariaDB& s = ServeurMariaDB::Instance();
    if (s.BinairesManquants())
      GTEST_SKIP() << "MariaDB server, client or ODBC driver not installed (scripts/install-deps.sh installs them)";
    const QString erreur = s.Demarrer();
    ASSERT_TRUE(erreur.isEmpty()) << erreur.toStdString();
    s.CreerTables();
    exec(U("update PARAMETRES_GENERAUX set MORPHO = 1"));
  }
  // The global settings pointer is cleared before the settings object is destroyed, so nothing can
  // reach a dead object through it. The base class goes last because the server module and the
  // settings refer to its database and its temporary folder.
  void TearDown() override {
    ResetProgramState();
    serveur.reset();
    SetGlobalIni(nullptr);
    ini.reset();
    SchoolDbTest::TearDown();
  }
  // Starts the workstation with these Morpho settings.
  void demarrer(const QString& motDePasse = MotDePasse) {
    // A test may change the main database before calling this, and values remembered earlier in
    // the run must not outlive that change. The settings file is then written before the object
    // that loads it, and the settings are made global before the server module is made.
    ResetProgramState();
    server_module_test::writeSettings(tmp.path(), "BaseName=" + QFile::encodeName(dbPath) +
                                                      "\r\nUserName=SYSDBA\r\nPassword=masterkey\r\n[Morpho]\r\n"
                                                      "DataSource=" + Source.toUtf8() + "\r\nUser=" + Compte.toUtf8() +
                                                      "\r\nPassword=" + motDePasse.toUtf8() + "\r\n");
    ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, tmp.path(), true);
    ini->NoSave = true;
    SetGlobalIni(ini.get());
    serveur = std::make_unique<TServeurRDM>();
  }
  QString sql(const QString& s) { return ServeurMariaDB::Instance().Sql(s); }
  // Gives the users as one line ordered by id, for example "3:1003,5:1005". The inner coalesce
  // matters because concat with a null badge is null and group_concat drops nulls, which would
  // hide the row. The outer one turns the null of an empty table into an empty string.
  QString utilisateurs() {
    return sql(QStringLiteral("select coalesce(group_concat(concat(id, ':', coalesce(WiegandUserValue1, 'null')) "
                              "order by id), '') from mmbb1_users"));
  }
  // Same form as utilisateurs(). The link table has no key, so a link written twice would show as
  // "3:Group 1,3:Group 1" and fail the comparison.
  QString liens() {
    return sql(QStringLiteral(
        "select coalesce(group_concat(concat(User_Id, ':', name) order by User_Id), '') from "
        "mmbb1_user_xref_accessgroup"));
  }
  // Keeps only the plain messages among all that was shown, in their order, so that a test can
  // check both their text and their number.
  QStringList messages() const {
    QStringList m;
    for (const auto& s : ui.shown)
      if (s.kind == QLatin1String("message")) m << s.text;
    return m;
  }

  RecordingUserInteraction ui;
  std::unique_ptr<TVarnokeCSv2Ini> ini;
  std::unique_ptr<TServeurRDM> serveur;
};

// ------------------------------------------------------------------ sending one individual

struct EnvoiCas {
  // Used as the test's name suffix, so it must be unique and made of letters and digits.
  const char* nom;
  QString avant;  // statements on the terminals' database first
  int badge;
  // Expected answer: 1 for a user added, 0 for a badge already right, 2 for a badge replaced. The
  // answer 4, for terminals not in use or out of reach, is covered by separate tests.
  int resultat;
  // Contents of the three tables after the call, in the form given by utilisateurs(), liens() and
  // group_concat.
  QString utilisateurs, liens, groupes;
};

class EnvoiTest : public MorphoTest, public ::testing::WithParamInterface<EnvoiCas> {};

// Sends individual 3 in every case; only the prior contents of the terminals' tables differ. Those
// contents are written as administrator before the workstation starts, so they do not depend on
// the code under test.
TEST_P(EnvoiTest, WritesTheUserAsTheTerminalsHoldIt) {
  const EnvoiCas& c = GetParam();
  if (!c.avant.isEmpty()) sql(c.avant);
  demarrer();
  ASSERT_TRUE(IsMorphoActif());
  EXPECT_EQ(EnvoyerIndividuMorpho(3, c.badge, U("Chloé"), U("DUPONT")), c.resultat);
  EXPECT_EQ(utilisateurs(), c.utilisateurs);
  EXPECT_EQ(liens(), c.liens);
  // No coalesce is needed here, since each case ends with the group present, whether it was there
  // before or had to be created.
  EXPECT_EQ(sql(QStringLiteral("select group_concat(name) from mmbb1_accessgroup")), c.groupes);
  EXPECT_TRUE(messages().isEmpty());
}

// Ends with a semicolon so that further statements can be appended to it and sent in one call.
const QString Groupe = QStringLiteral("insert into mmbb1_accessgroup values ('Group 1');");

// A link or group that had to be added does not change the answer: SameBadgeGetsItsMissingLink
// still gives 0. In OtherBadgeHeldByAnother user 3 holds 999 and user 8 holds 1003; user 8
// disappears with its link, user 3 takes 1003, and the answer is 2. A stored badge of '0', '' or
// null counts as a badge to replace, so the answer is 2 and not 1.
INSTANTIATE_TEST_SUITE_P(
    Cas, EnvoiTest,
    ::testing::Values(
        EnvoiCas{"New", {}, 1003, 1, U("3:1003"), U("3:Group 1"), U("Group 1")},
        EnvoiCas{"NewWithTheGroupThere", Groupe, 1003, 1, U("3:1003"), U("3:Group 1"), U("Group 1")},
        EnvoiCas{"SameBadgeGetsItsMissingLink", Groupe + U("insert into mmbb1_users values (3, 'Chloé', 'DUPONT', '1003');"),
                 1003, 0, U("3:1003"), U("3:Group 1"), U("Group 1")},
        EnvoiCas{"OtherBadgeHeldByAnother",
                 Groupe + U("insert into mmbb1_users values (3, 'Chloé', 'DUPONT', '999'), (8, 'Louis', 'RICHARD', '1003');"
                            "insert into mmbb1_user_xref_accessgroup values (3, 'Group 1'), (8, 'Group 1');"),
                 1003, 2, U("3:1003"), U("3:Group 1"), U("Group 1")},
        EnvoiCas{"StoredZero", U("insert into mmbb1_users values (3, 'Chloé', 'DUPONT', '0');"), 1003, 2, U("3:1003"),
                 U("3:Group 1"), U("Group 1")},
        EnvoiCas{"StoredEmpty", U("insert into mmbb1_users values (3, 'Chloé', 'DUPONT', '');"), 1003, 2, U("3:1003"),
                 U("3:Group 1"), U("Group 1")},
        EnvoiCas{"StoredNull", U("insert into mmbb1_users values (3, 'Chloé', 'DUPONT', null);"), 1003, 2, U("3:1003"),
                 U("3:Group 1"), U("Group 1")}),
    [](const ::testing::TestParamInfo<EnvoiCas>& i) { return std::string(i.param.nom); });

// Sends an apostrophe, double quotes and a backslash, the characters that would break or alter a
// name pasted into SQL text.
TEST_F(MorphoTest, NamesAreStoredExactly) {
  demarrer();
  ASSERT_TRUE(IsMorphoActif());
  const QString nom = U("O'Neil \\ x");
  ASSERT_TRUE(messages().isEmpty()) << messages().join(U("\n")).toStdString();
  EXPECT_EQ(EnvoyerIndividuMorpho(11, 1011, U("Zoé \"la\""), nom), 1);
  EXPECT_EQ(sql(U("select concat(firstname, '|', lastname) from mmbb1_users where id = 11")),
            U("Zoé \"la\"|O'Neil \\\\ x"))
      << "the client's batch output escapes the backslash";
  // Compares inside the server, free of the client's output escaping. The four backslashes of the
  // C++ literal are two in the SQL text, which stand for the single one that is stored.
  EXPECT_EQ(sql(U("select count(*) from mmbb1_users where lastname = 'O\\'Neil \\\\ x'")), U("1"));
}

// With the parameter at 0, sending answers 4 and the list is null. Row 3 is put there first so
// that a removal or an emptying that went through would be seen.
TEST_F(MorphoTest, NotInUseDoesNothing) {
  exec(U("update PARAMETRES_GENERAUX set MORPHO = 0"));
  sql(U("insert into mmbb1_users values (3, 'Chloé', 'DUPONT', '1003');"));
  demarrer();
  EXPECT_FALSE(IsMorphoActif());
  EXPECT_EQ(EnvoyerIndividuMorpho(4, 1004, U("Nathan"), U("DUPONT")), 4);
  SupprimerUtilisateurMorpho(3);
  ViderMorpho();
  EXPECT_EQ(ListeUtilisateursMorpho(), nullptr);
  EXPECT_EQ(utilisateurs(), U("3:1003"));
  EXPECT_TRUE(messages().isEmpty());
}

TEST_F(MorphoTest, AFailedLinkIsSaidOnceThenEveryCallAnswersFour) {
  demarrer(U("mauvais"));
  // Being in use depends on the parameter, not on the link, so a wrong password leaves this true.
  EXPECT_TRUE(IsMorphoActif());
  EXPECT_EQ(EnvoyerIndividuMorpho(3, 1003, U("Chloé"), U("DUPONT")), 4);
  EXPECT_EQ(EnvoyerIndividuMorpho(4, 1004, U("Nathan"), U("DUPONT")), 4);
  SupprimerUtilisateurMorpho(3);
  EXPECT_EQ(ListeUtilisateursMorpho(), nullptr);
  // Four calls were made over the failed link, and the user must have been told a single time.
  const QStringList m = messages();
  ASSERT_EQ(m.size(), 1);
  EXPECT_TRUE(m[0].startsWith(U("Connection à la base MorphoWave impossible : "))) << m[0].toStdString();
  // The fixed beginning is 45 characters long, so a length above 46 proves that some text follows
  // it.
  EXPECT_GT(m[0].size(), 46) << "with the driver's error";
  EXPECT_FALSE(m[0].contains(MotDePasse));
  EXPECT_EQ(utilisateurs(), U(""));
}

// Two users share one group, so removing user 3 must leave both the row and the link of user 4.
// Emptying then clears the users and the links together.
TEST_F(MorphoTest, RemovalTakesTheLinksAndTheUser) {
  sql(Groupe + U("insert into mmbb1_users values (3, 'Chloé', 'DUPONT', '1003'), (4, 'Nathan', 'DUPONT', '1004');"
                 "insert into mmbb1_user_xref_accessgroup values (3, 'Group 1'), (4, 'Group 1');"));
  demarrer();
  SupprimerUtilisateurMorpho(3);
  EXPECT_EQ(utilisateurs(), U("4:1004"));
  EXPECT_EQ(liens(), U("4:Group 1"));
  ViderMorpho();
  EXPECT_EQ(utilisateurs(), U(""));
  EXPECT_EQ(liens(), U(""));
}

// A row the terminals' database refuses is a line of the result; the others
// are counted and written.
TEST_F(MorphoTest, SynchronisationGoesOnPastARefusedRow) {
  sql(U("insert into mmbb1_users values (1, 'Léa', 'MARTIN', '1001'), (2, 'Hugo', 'MARTIN', '0');"));
  // This last name breaks the check constraint set by CreerTables, so the server itself refuses
  // the row of individual 4.
  exec(U("update INDIVIDU set NOM = 'REFUSÉ' where ID = 4"));
  demarrer();
  TZylClientDataSet individus;
  BindToGlobalConnection(individus);
  // User 1 already has 1001 and is unchanged, user 2 goes from '0' to 1002 and is updated, 3 and 5
  // are added, and 4 is refused. Badge order puts the refused row before individual 5, which
  // proves that the loop continues after it.
  individus.OpenSQL(U("select id, badge, nom, prenom from individu where id in (1, 2, 3, 4, 5) order by badge"));
  const TResultatSynchroMorpho r = SynchroniserIndividusMorpho(individus);
  EXPECT_EQ(r.Ajoutes, 2);
  EXPECT_EQ(r.MisAJour, 1);
  EXPECT_EQ(r.Inchanges, 1);
  ASSERT_EQ(r.Erreurs.size(), 1);
  EXPECT_TRUE(r.Erreurs[0].startsWith(U("REFUSÉ Nathan (4) : "))) << r.Erreurs[0].toStdString();
  // Only the beginning is compared, because the line ends with the error text of the server or its
  // driver.
  EXPECT_TRUE(r.Message().startsWith(U("2 individus ont été ajoutés \n1 individus ont été MAJ (badge) \n1 individus "
                                       "n'ont pas changé \nREFUSÉ Nathan (4) : ")));
  EXPECT_EQ(utilisateurs(), U("1:1001,2:1002,3:1003,5:1005"));
  EXPECT_EQ(liens(), U("1:Group 1,2:Group 1,3:Group 1,5:Group 1"));
}

// Three ways of having no badge are covered: 0 for user 2, null for user 3, and no matching badge
// for user 9999. User 1 stays although its stored names are just 'a' and 'b', so names play no
// part.
TEST_F(MorphoTest, UsersWithoutAVarnokeBadgeAreRemoved) {
  exec(U("update INDIVIDU set BADGE = 0 where ID = 2"));
  exec(U("update INDIVIDU set BADGE = null where ID = 3"));
  sql(Groupe + U("insert into mmbb1_users values (1, 'a', 'b', '1001'), (2, 'a', 'b', '1002'), (3, 'a', 'b', '1003'), "
                 "(9999, 'a', 'b', '5');"
                 "insert into mmbb1_user_xref_accessgroup values (1, 'Group 1'), (2, 'Group 1'), (3, 'Group 1'), "
                 "(9999, 'Group 1');"));
  demarrer();
  EXPECT_EQ(SupprimerMorphoSansBadgeVarnoke(), 3);
  EXPECT_EQ(utilisateurs(), U("1:1001"));
  EXPECT_EQ(liens(), U("1:Group 1"));
}

// ------------------------------------------------------------------ enrolled users of the main database

class MorphoUsersTest : public SchoolDbTest {
protected:
  // Needs no MariaDB server, since these users are read from the main database. The server module
  // is left to each test, which first creates the tables it wants: the answer of IsActif is
  // remembered once asked.
  void SetUp() override {
    SchoolDbTest::SetUp();
    ResetProgramState();
    server_module_test::writeSettings(tmp.path(), "BaseName=" + QFile::encodeName(dbPath) +
                                                      "\r\nUserName=SYSDBA\r\nPassword=masterkey\r\n");
    ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, tmp.path(), true);
    ini->NoSave = true;
    SetGlobalIni(ini.get());
  }
  void TearDown() override {
    ResetProgramState();
    QFile::remove(programme());
    serveur.reset();
    SetGlobalIni(nullptr);
    ini.reset();
    SchoolDbTest::TearDown();
  }
  // Must build the same path as TMorphoUsers::rafraichir, or the program put there would not be
  // found.
  static QString programme() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(TMorphoUsers::ProgrammeExport);
  }
  RecordingUserInteraction ui;
  std::unique_ptr<TVarnokeCSv2Ini> ini;
  std::unique_ptr<TServeurRDM> serveur;
};

// The table alone is not enough: without its BADGE column no module is created, and a badge
// question is answered with false instead of an SQL error.
TEST_F(MorphoUsersTest, WithoutABadgeColumnNothingIsEnrolled) {
  exec(U("create table MORPHO_USERS (ID integer, WIEGAND varchar(20))"));
  serveur = std::make_unique<TServeurRDM>();
  EXPECT_FALSE(TMorphoUsers::IsActif());
  EXPECT_FALSE(TMorphoUsers::HasBadge(1003));
  EXPECT_EQ(TMorphoUsers::Instance(), nullptr);
}

TEST_F(MorphoUsersTest, EnrolledBadgesAndTheExportProgramRunWithAuto) {
  exec(U("create table MORPHO_USERS (ID integer, BADGE integer)"));
  // The module opens this table before it runs the export program. Without it the run at creation
  // would be skipped and the trace would hold one line.
  exec(U("create table MORPHO_PARAMS (ID integer, VALEUR varchar(20))"));
  exec(U("insert into MORPHO_USERS values (3, 1003)"));
  // The export program of the program folder records its arguments and
  // enrols badge 1005, as the real one copies the terminals' users.
  const QString trace = tmp.filePath(U("arguments.txt"));
  {
    QFile f(programme());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(trace).toUtf8());
    f.close();
    // A file made by QFile has no execute permission, and the script could not be started without
    // it.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
  }
  serveur = std::make_unique<TServeurRDM>();
  ASSERT_TRUE(TMorphoUsers::IsActif());
  // This first question creates the module, which runs the program for the first time; IsActif
  // above does not create it.
  EXPECT_TRUE(TMorphoUsers::HasBadge(1003));
  EXPECT_FALSE(TMorphoUsers::HasBadge(1005));
  EXPECT_FALSE(TMorphoUsers::HasBadge(0));
  // The script only records its arguments, so the test adds the row itself. It becomes visible
  // after the refresh, which also makes the second run.
  exec(U("insert into MORPHO_USERS values (5, 1005)"));
  TMorphoUsers::Rafraichir();
  EXPECT_TRUE(TMorphoUsers::HasBadge(1005));
  QFile f(trace);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()), U("auto\nauto\n")) << "at creation, then on demand";
}

}  // namespace
