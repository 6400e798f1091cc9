// The tools window's rules on the school: the trigger and index checks and
// their activation (alone on the database), the external re-indexing, the
// SQL console's stored requests and history, and the family's programs
// (dummy processes named as configured programs).
#include "admin/console_sql.h"
#include "platform/db/db_error.h"
#include "admin/fenetre_outils_regles.h"
#include "admin/fenetre_outils_test_support.h"
#include "admin/infos_programmes.h"
#include "admin/programmes_famille.h"
#include "app/data/cdm_test_support.h"
#include "app/session/login_consultation_test_support.h"
#include "foundation/common/files_folders.h"
#include "foundation/data/interbase_utils.h"
#include "platform/base/program_state.h"
#include "platform/base/texte_utf8.h"
#include "platform/testing/test_support.h"
#include "platform/testing/wait.h"
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <memory>
#include <unistd.h>

namespace {

// Adds two inactive triggers and one inactive, non-unique index to the base fixture. The base
// fixture's attachment `db` counts in the connection check, so a test either keeps it open to
// provoke the refusal or wraps the call in `seul`.
class FenetreOutilsTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    // A fatal failure in the base setup returns only from that function; without this line the
    // statements below would still run.
    if (HasFatalFailure()) return;
    ResetProgramState();
    // An inactive trigger and an inactive index of the test.
    exec(S("create trigger T612_A for RESPONSABLE inactive before update as begin end"));
    exec(S("create trigger T612_B for RESPONSABLE inactive before update as begin end"));
    exec(S("create index IX612_NOM on RESPONSABLE (RESPONSABLE)"));
    exec(S("alter index IX612_NOM inactive"));
    creer();
  }
  bool triggerActif(const char* nom) {
    // The system table holds 0 for an active trigger and 1 for an inactive one.
    return scalar(S("select rdb$trigger_inactive from rdb$triggers where rdb$trigger_name = ?"), {S(nom)}).toInt() == 0;
  }
  bool indexActif(const char* nom) {
    // The engine may leave this flag null for an index that was never switched off; coalesce reads
    // that as active.
    return scalar(S("select coalesce(rdb$index_inactive, 0) from rdb$indices where rdb$index_name = ?"), {S(nom)})
               .toInt() == 0;
  }
  // Every inactive trigger and the test's index switched on, alone.
  void activerTout() {
    // The list of triggers is read inside the lambda, through the program's own connection, while
    // `db` is gone. The checks that follow use `db` again, so they stay outside.
    seul([&] {
      ActiverTriggers(TriggersInactifs());
      ActiverIndex({S("IX612_NOM")});
    });
    EXPECT_TRUE(triggerActif("T612_A"));
    EXPECT_TRUE(triggerActif("T612_B"));
    EXPECT_TRUE(indexActif("IX612_NOM"));
  }
  // The test's own attachment counts as another program: it leaves while
  // the activation runs.
  template <class F>
  void seul(F f) {
    // `db` comes back only if f returns normally. A lambda that expects an error must therefore
    // catch it itself, or the rest of the test runs without an attachment.
    db.reset();
    f();
    db = attachAgain();
  }
};

TEST_F(FenetreOutilsTest, ChecksListTheInactiveTriggersAndIndexes) {
  // The exact comparison checks the order by name and also that the test database holds no other
  // inactive trigger. The index lists are only searched for one name, so other inactive indexes do
  // no harm.
  EXPECT_EQ(TriggersInactifs(), (QStringList{S("T612_A"), S("T612_B")}));
  EXPECT_TRUE(IndexInactifs(false).contains(S("IX612_NOM")));
  EXPECT_FALSE(IndexInactifs(true).contains(S("IX612_NOM"))) << "debug lists the unique ones only";
}

TEST_F(FenetreOutilsTest, ActivationRefusedWhileAnotherProgramIsAttached) {
  // The test's attachment is there: refused, nothing changed.
  EXPECT_THROW(ActiverTriggers(TriggersInactifs()), EOtherConnections);
  // The list must not be empty here: an empty one would return before the check and raise nothing.
  EXPECT_THROW(ActiverIndex({S("IX612_NOM")}), EOtherConnections);
  EXPECT_FALSE(triggerActif("T612_A"));
  EXPECT_FALSE(indexActif("IX612_NOM"));
  // The same activation passes once the test's attachment is gone, which shows that this
  // attachment alone caused the refusals.
  activerTout();
  EXPECT_TRUE(TriggersInactifs().isEmpty());
}

// The tools' own schema changes run for a profile holding the tools'
// function alone, through the data layer's guard: the triggers and the
// index switched on. Without it, the guard refuses them even when the
// window's check is passed by.
TEST_F(FenetreOutilsTest, TheToolsFunctionSwitchesTriggersAndIndexesOnThroughTheGuard) {
  Ecole::Droits::AjouterConsultation(*db);
  {
    // The inner block ends this login before the second profile is opened.
    LoginConsultation sansOutils(*db, {{"PARAM_GENERAUX", 1}});
    // With no other attachment the connection check passes, so the refusal can come only from the
    // profile. The expected text starts with the activation prefix, which proves that the
    // statement itself was refused inside the loop.
    seul([&] {
      try {
        ActiverTriggers({S("T612_A")});
        ADD_FAILURE() << "activated without the tools' function";
      } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(S("Activation impossible de T612_A : Votre profil ne permet pas de modifier "
                                             "la structure de la base (ALTER TRIGGER)")))
            << e.message().toStdString();
      }
    });
    EXPECT_FALSE(triggerActif("T612_A"));
  }
  // The two values are the reverse of the first profile's: PARAM_GENERAUX falls to 0 and OUTILS is
  // 1, so the success is owed to OUTILS.
  LoginConsultation outils(*db, {{"PARAM_GENERAUX", 0}, {"OUTILS", 1}});
  activerTout();
}

TEST_F(FenetreOutilsTest, AFailingActivationStopsTheLoopAtItsName) {
  seul([&] {
    try {
      // The absent name sits in the middle so that one run shows both sides of the failure: T612_A
      // was executed before it, T612_B would have come after it.
      ActiverTriggers({S("T612_A"), S("T612_ABSENT"), S("T612_B")});
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_TRUE(e.message().startsWith(S("Activation impossible de T612_ABSENT : "))) << e.message().toStdString();
    }
  });
  EXPECT_TRUE(triggerActif("T612_A")) << "the earlier one stays done";
  EXPECT_FALSE(triggerActif("T612_B")) << "the loop stopped";
}

// Places a shell script, named as the default re-indexing program, in a folder at the head of
// PATH, so that a start by bare name finds it. The script records its arguments in `trace` and
// adds a line to `trace.starts` at each run; `fins` counts the calls of `terminer`.
class ReindexationExterneTest : public FenetreOutilsTest {
protected:
  void SetUp() override {
    FenetreOutilsTest::SetUp();
    bin = tmp.path() + S("/bin");
    QDir().mkpath(bin);
    trace = tmp.path() + S("/trace.txt");
    QFile f(bin + S("/ReIndexation_VarnokeCSv2"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Written aside then renamed: the trace shows whole or not at all. Each
    // start also adds a line to the list of starts.
    f.write(("#!/bin/sh\necho \"$@\" >> '" + trace + ".starts'\necho \"$@\" > '" + trace + ".part' && mv '" + trace +
             ".part' '" + trace + "'\n")
                .toUtf8());
    // Closing writes out the content and must come before any start: Linux refuses to execute a
    // file that is still open for writing.
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    // The former value is kept for TearDown and stays behind the new folder in the search, since
    // the script itself needs to find mv.
    chemin = qgetenv("PATH");
    qputenv("PATH", (bin + S(":")).toUtf8() + chemin);
  }
  void TearDown() override {
    // The environment is shared by the whole test process; left as it was, later tests would
    // search this folder too.
    qputenv("PATH", chemin);
    FenetreOutilsTest::TearDown();
  }
  // The program is started without waiting, so its trace is polled every 20 ms for up to 5 s. If
  // none appears the result is empty, and the caller's comparison fails instead of hanging.
  QString lireTrace() {
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(trace) && t.elapsed() < 5000) QThread::msleep(20);
    QFile f(trace);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll()).trimmed();
  }
  QString bin, trace;
  QByteArray chemin;
  int fins = 0;
};

TEST_F(ReindexationExterneTest, RefusedWithAServerOrAnotherAttachmentStartedWithAutoOtherwise) {
  auto terminer = [this] { ++fins; };
  // The test's attachment is open as well at this point, so both reasons to refuse are present.
  // The message expected below shows that the server setting is examined first.
  ini->WriteString(S("General"), S("BaseServer"), S("serveur612"));
  try {
    LancerReindexationExterne(*ini, ConnexionsPropres(), terminer);
    ADD_FAILURE() << "not refused";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), S("Ce programme ne peut être executer que sur le serveur"));
  }
  // An empty setting passes the first check, which leaves the open attachment as the reason for
  // the next refusal.
  ini->WriteString(S("General"), S("BaseServer"), QString());
  EXPECT_THROW(LancerReindexationExterne(*ini, ConnexionsPropres(), terminer), EOtherConnections);
  EXPECT_EQ(fins, 0);
  seul([&] { LancerReindexationExterne(*ini, ConnexionsPropres(), terminer); });
  // This wait must come before the list of starts is read. The script appends to that list first
  // and renames the trace last, so a visible trace means the line is already there.
  EXPECT_EQ(lireTrace(), S("-auto"));
  EXPECT_EQ(fins, 1) << "the client ends";
  // The program has run: a refused call that had started it would have run
  // before, and left its own line.
  QFile starts(trace + S(".starts"));
  ASSERT_TRUE(starts.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(starts.readAll()), S("-auto\n")) << "started once, by the call not refused";
}

TEST_F(ReindexationExterneTest, AMissingProgramKeepsTheClient) {
  // The setting replaces the default name, and the script in PATH does not bear this one, so the
  // start fails although both checks pass.
  ini->WriteString(S("Outils"), S("ReIndexation"), S("ReIndexation612_absent"));
  seul([&] {
    try {
      LancerReindexationExterne(*ini, ConnexionsPropres(), [this] { ++fins; });
      ADD_FAILURE() << "started";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), S("Impossible de lancer le process ReIndexation612_absent -auto"));
    }
  });
  EXPECT_EQ(fins, 0);
}

// ------------------------------------------------------------ console

TEST(ConsoleSQL, CommaTextKeepsEveryLine) {
  // The cases hold what a comma-separated form could lose: leading blanks, an empty line in the
  // middle, double quotes inside a line, and two empty lines that must not come back as one or
  // none.
  const QStringList cas[] = {
      {S("select * from INDIVIDU")},
      {S("select ID,"), S("  NOM"), QString(), S("from \"X\" where A = 'b'")},
      {QString(), QString()},
      {S("a"), S("b")},
  };
  for (const QStringList& lignes : cas) EXPECT_EQ(DepuisCommaText(CommaText(lignes)), lignes) << CommaText(lignes).toStdString();
  // Quotes appear only where the item needs them: `a` stays bare, `b c` is quoted because of its
  // blank.
  EXPECT_EQ(CommaText({S("a"), S("b c")}), S("a,\"b c\""));
}

TEST(ConsoleSQL, TheStatementBuiltFromTheLines) {
  // Each line kept is followed by a blank and empty lines are dropped: "select ID" and "from X"
  // give "select ID from X " with a blank at the end.
  EXPECT_EQ(TConsoleSQL::Instruction({S("select ID"), QString(), S("from X")}), S("select ID from X "));
  EXPECT_EQ(TConsoleSQL::Instruction({QString(), QString()}), QString());
  // Here the blank comes before each line, hence the leading one and none at the end. A line made
  // only of blanks is dropped too.
  EXPECT_EQ(TConsoleSQL::InstructionSelection({S("select ID"), S("   "), S("from X")}), S(" select ID from X"));
}

// A select is what the engine prepares as one, whatever comes before the
// word or whether the word is there at all; nothing is run. A text the
// engine cannot prepare gives its answer.
TEST_F(FenetreOutilsTest, TheEngineSaysWhetherAStatementIsASelect) {
  // The cases set the engine's answer against a mere search for the word: `with` and an `execute
  // block` that returns rows are selects, while the word in a comment or a subquery does not make
  // one.
  const struct {
    const char* sql;
    bool select;
  } cas[] = {{"select 1 from rdb$database", true},
             {"     select 1 from rdb$database", true},
             {"/* a comment longer than five characters */ SELECT 1 from rdb$database", true},
             {"with T as (select 1 N from rdb$database) select N from T", true},
             {"execute block returns (N integer) as begin N = 1; suspend; end", true},
             {"select ID from RESPONSABLE for update", true},
             {"/*select*/ delete from RESPONSABLE where ID = 612000", false},
             {"update RESPONSABLE set RESPONSABLE = (select max(RESPONSABLE) from RESPONSABLE) where ID = 612000", false},
             {"execute block as begin execute statement 'delete from RESPONSABLE where ID = 612000'; end", false},
             {"-- select\ncreate table T612_CONSOLE (ID integer)", false}};
  // This row is the witness for the update and delete cases, as the missing table T612_CONSOLE is
  // for the last one. Running a text instead of only preparing it would change one of them, and
  // the two counts below would show it.
  exec(S("insert into RESPONSABLE (ID, RESPONSABLE) values (612000, 'CONSOLE')"));
  for (const auto& c : cas) EXPECT_EQ(TConsoleSQL::EstSelect(*db, S(c.sql)), c.select) << c.sql;
  EXPECT_EQ(scalar(S("select count(*) from RESPONSABLE where ID = 612000")).toInt(), 1);
  EXPECT_EQ(scalar(S("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'T612_CONSOLE'")).toInt(), 0);
  // A text that cannot be prepared must raise, not answer false: false would pass it off as a
  // valid statement that returns no rows.
  for (const char* refuse : {"(select 1 from rdb$database)", "", "select PAS_DE_COLONNE from RESPONSABLE"})
    EXPECT_THROW(TConsoleSQL::EstSelect(*db, S(refuse)), DbError) << refuse;
}

TEST(ConsoleSQL, RequestsSavedReloadedAndDeleted) {
  QTemporaryDir dir;
  {
    TConsoleSQL c(dir.path());
    c.Charger();
    EXPECT_TRUE(c.Requetes.isEmpty()) << "no folder is no error";
    EXPECT_TRUE(c.Historique.isEmpty());
    // The slash cannot stay in a file name and is removed, but the blanks on both sides remain, so
    // the file is named with two blanks. A reloaded request takes its name from the file and is
    // then found under that form only.
    c.DefinirRequete(S("Élèves / actifs"), {S("select *"), S("from INDIVIDU")});
    c.DefinirRequete(S("Comptes"), {S("select count(*) from INDIVIDU")});
    c.DefinirRequete(S("/?|"), {S("select 1")});  // no file name left: not written
    // A name already present has its lines replaced. The four definitions thus leave two files:
    // one name is used twice and another yields no file name.
    c.DefinirRequete(S("Comptes"), {S("select count(*) from RESPONSABLE")});
    c.EnregistrerRequetes();
  }
  EXPECT_TRUE(QFile::exists(dir.path() + S("/sql/Élèves  actifs.sql")));
  EXPECT_EQ(QDir(dir.path() + S("/sql")).entryList(QDir::Files).size(), 2);
  // A second object on the same folder proves that the requests come from the disk and not from
  // the first one's memory.
  TConsoleSQL c(dir.path());
  c.Charger();
  ASSERT_EQ(c.Requetes.size(), 2);
  EXPECT_EQ(c.Requetes[c.IndexRequete(S("Comptes"))].Lignes, QStringList{S("select count(*) from RESPONSABLE")});
  EXPECT_EQ(c.Requetes[c.IndexRequete(S("Élèves  actifs"))].Lignes, (QStringList{S("select *"), S("from INDIVIDU")}));
  // The file must disappear with this call alone; EnregistrerRequetes is not called afterwards.
  c.SupprimerRequete(S("Comptes"));
  EXPECT_EQ(c.IndexRequete(S("Comptes")), -1);
  EXPECT_FALSE(QFile::exists(dir.path() + S("/sql/Comptes.sql")));
}

TEST(ConsoleSQL, HistoryKeepsOneItemPerTextMostRecentFirst) {
  QTemporaryDir dir;
  {
    TConsoleSQL c(dir.path());
    c.AjouterHistorique({S("select 1 from rdb$database")});
    c.AjouterHistorique({S("select 2"), S("from rdb$database")});
    // The text of the first call comes again: its item moves to the front and the list stays at
    // two instead of growing to three.
    c.AjouterHistorique({S("select 1 from rdb$database")});
    // An item is the comma text of all the lines, so a request of several lines still takes a
    // single entry.
    EXPECT_EQ(c.Historique, (QStringList{S("\"select 1 from rdb$database\""), S("\"select 2\",\"from rdb$database\"")}));
    c.EnregistrerHistorique();
  }
  TConsoleSQL c(dir.path());
  c.Charger();
  ASSERT_EQ(c.Historique.size(), 2);
  // Index 1 is the request of two lines, which shows that the order and the division into lines
  // both survive the reload.
  EXPECT_EQ(DepuisCommaText(c.Historique[1]), (QStringList{S("select 2"), S("from rdb$database")}));
}

// ------------------------------------------------------------ family programs

class ProgrammesFamilleTest : public FenetreOutilsTest {
protected:
  void TearDown() override {
    // The dummy processes' helper works in the fixture's temporary folder, so it is released
    // before the base class undoes its own setup.
    factices.reset();
    FenetreOutilsTest::TearDown();
  }
  QProcess* dormeur(const QString& nom) { return factices->dormeur(nom); }
  // Unlike the one from `dormeur`, this process does not end at the first request, which the test
  // of the delay relies on.
  QProcess* tetu(const QString& nom) { return factices->tetu(nom); }
  bool termine(QProcess* p) { return ProcessusFactices::termine(p); }
  void configurer(int valeur, const QString& nom, const QString& libelle = QString()) {
    ConfigurerProgramme(*ini, valeur, nom, libelle);
  }
  std::unique_ptr<ProcessusFactices> factices = std::make_unique<ProcessusFactices>(tmp.path());
};

TEST_F(ProgrammesFamilleTest, ConfiguredProgramsListedAndStopped) {
  // The configured names differ on purpose from those of the processes started below: "Bornes612"
  // has a capital and "cafet612.exe" an ending, yet both must be recognised.
  configurer(prog_serveur_bornes, S("Bornes612"), S("Serveur des bornes"));
  configurer(prog_cafeteria, S("cafet612.exe"), S("Caisse cafétéria"));
  QProcess* bornes = dormeur(S("bornes612"));
  QProcess* cafet = tetu(S("cafet612"));
  TVRKProcessNamesList l;
  TStopVarnokeCSv2Programmes::GetProgrammesEnCours(l);
  EXPECT_TRUE(l.contains(prog_client)) << "this client runs";
  TStopVarnokeCSv2Programmes::GetProgrammesEnCoursSauf(prog_client, l);
  EXPECT_EQ(l, (TVRKProcessNamesList{prog_serveur_bornes, prog_cafeteria}));
  EXPECT_EQ(*TStopVarnokeCSv2Programmes::GetLibellesEnCoursSauf(prog_client),
            (QStringList{S("Serveur des bornes"), S("Caisse cafétéria")}));
  EXPECT_EQ(TStopVarnokeCSv2Programmes::GetProgrammeDeLibelle(S("Caisse cafétéria")), prog_cafeteria);
  EXPECT_EQ(TStopVarnokeCSv2Programmes::GetProgrammeDeLibelle(S("inconnu")), prog_aucun);

  TStopVarnokeCSv2Programmes::ArreterProgramme(prog_serveur_bornes);
  EXPECT_TRUE(termine(bornes));
  // Timing starts after the first stop, so it covers the stubborn process alone. Only a lower
  // bound is checked: a slow machine can lengthen the wait but not shorten it.
  QElapsedTimer t;
  t.start();
  TStopVarnokeCSv2Programmes::ArreterProgramme(prog_cafeteria);
  EXPECT_GE(t.elapsed(), 2900) << "SIGKILL after the delay";
  EXPECT_TRUE(termine(cafet));
  EXPECT_FALSE(TStopVarnokeCSv2Programmes::ProgrammesEnCoursSauf(prog_client));
}

// Every instance of the program run by this user stops; the same program
// run by another user (seen when the tests run as root) is left alone.
TEST_F(ProgrammesFamilleTest, EveryInstanceOfOursStopsAndNoOneElses) {
  configurer(prog_serveur_bornes, S("bornes613"));
  QProcess* premier = dormeur(S("bornes613"));
  QProcess* second = dormeur(S("bornes613"));
  QTemporaryDir dossierAutre;
  QProcess autre;
  // Only root can start a process under another user. Without it the test still checks the two
  // instances of the current user.
  const bool root = ::getuid() == 0;
  if (root) {
    // The same executable name, in a folder the other user may enter.
    ASSERT_TRUE(QFile::setPermissions(dossierAutre.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                               QFileDevice::ExeOther));
    // The copy bears the same name as the two dummies, so only its owner can set it apart.
    const QString exe = dossierAutre.path() + S("/") + ProcessusFactices::Nom(S("bornes613"));
    ASSERT_TRUE(QFile::copy(S("/bin/sleep"), exe));
    QFile::setPermissions(exe, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                   QFileDevice::ExeOther);
    // This runs in the child before the program is executed. The group is changed first, because
    // after setuid the process no longer has the right to do it. Leaving with 3 keeps the program
    // from running as root when either change fails.
    autre.setChildProcessModifier([] {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    });
    autre.start(exe, {S("60")});
    ASSERT_TRUE(autre.waitForStarted(3000));
    // Running as the other user, under our programs' name.
    const QString status = S("/proc/%1/status").arg(autre.processId());
    // The owner and the name are checked together, so the stop is not tried before the child has
    // really become the other user's program. The kernel cuts the Name field to 15 characters,
    // hence left(15).
    ASSERT_TRUE(WaitUntil([&] {
      QFile f(status);
      if (!f.open(QIODevice::ReadOnly)) return false;
      const QString t = QString::fromUtf8(f.readAll());
      return t.contains(S("\nUid:\t65534\t")) && t.startsWith(S("Name:\t") + ProcessusFactices::Nom(S("bornes613")).left(15));
    })) << "the other user's program did not start";
    ASSERT_EQ(autre.state(), QProcess::Running);
  }
  TStopVarnokeCSv2Programmes::ArreterProgramme(prog_serveur_bornes);
  EXPECT_TRUE(termine(premier));
  EXPECT_TRUE(termine(second));
  if (root) {
    EXPECT_EQ(autre.state(), QProcess::Running) << "another user's program";
    // The call under test must have spared this process, so the test ends it itself.
    autre.kill();
    autre.waitForFinished(2000);
  }
}

TEST_F(ProgrammesFamilleTest, TheAcquisitionProgramStopsWithItsCompanions) {
  configurer(prog_acquisition, S("acq612"));
  configurer(prog_controle_acces, S("ctrl612"));
  configurer(prog_serveur_acquisition, S("srvacq612"));
  // Started alone first, so that the next check sees this program running without the acquisition
  // program.
  QProcess* ctrl = dormeur(S("ctrl612"));
  EXPECT_FALSE(TStopVarnokeCSv2Programmes::ProgrammesEnCoursSauf(prog_client)) << "3 is never offered";
  QProcess* acq = dormeur(S("acq612"));
  QProcess* srv = dormeur(S("srvacq612"));
  TVRKProcessNamesList l;
  TStopVarnokeCSv2Programmes::GetProgrammesEnCoursSauf(prog_client, l);
  // Three configured programs are running now, but only the acquisition program is listed; its two
  // companions are stopped through it.
  EXPECT_EQ(l, TVRKProcessNamesList{prog_acquisition});
  TStopVarnokeCSv2Programmes::ArreterProgramme(prog_acquisition);
  EXPECT_TRUE(termine(acq));
  EXPECT_TRUE(termine(ctrl));
  EXPECT_TRUE(termine(srv));
}

TEST_F(ProgrammesFamilleTest, TheStopUtilityReceivesTheLowerCasedName) {
  const QString trace = tmp.path() + S("/arret.txt");
  const QString utilitaire = tmp.path() + S("/arret612");
  QFile f(utilitaire);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The script writes the number of arguments before the first one, so the "1:" expected below
  // proves that the name is the sole argument.
  f.write(("#!/bin/sh\necho \"$#:$1\" > '" + trace + "'\n").toUtf8());
  f.close();
  f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
  configurer(prog_lecteur_biometrique, S("Main612"));
  // Must be read before the setting is written on the next line, or the default could not be seen.
  EXPECT_TRUE(TStopVarnokeCSv2Programmes::UtilitaireArret().isEmpty()) << "none by default";
  ini->WriteString(S("Programmes"), S("Arret"), utilitaire);
  QProcess* main = dormeur(S("main612"));
  TStopVarnokeCSv2Programmes::ArreterProgramme(prog_lecteur_biometrique);
  EXPECT_TRUE(termine(main));
  QFile t(trace);
  ASSERT_TRUE(t.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(t.readAll()).trimmed(), S("1:") + ProcessusFactices::Nom(S("main612")));
}

// ------------------------------------------------------------ program grid

TEST_F(FenetreOutilsTest, ProgramRowsWrittenOnlyWhenAValueChanged) {
  exec(S("insert into INFOS_PROGRAMMES (PROG_NAME, COMPUTER, VERSION, DATE_MAJ, CONTROLE_INACTIVE) "
         "values ('VarnokeCSv2', 'POSTE612', 403000000, '2026-01-05 10:00:00', 0)"));
  TInfosProgrammes infos;
  infos.Lire();
  // The table may hold other rows, so the test's own is looked for by its Poste. The value -1
  // stops the test before it is used as an index.
  int ligne = -1;
  for (int i = 0; i < infos.Lignes.size(); ++i)
    if (infos.Lignes[i].Poste == S("POSTE612")) ligne = i;
  ASSERT_GE(ligne, 0);
  // Two switches bring the value back to the 0 that was read. Enregistrer compares with what was
  // read and not with the number of clicks, so it returns 0 rows written.
  infos.Basculer(ligne);
  infos.Basculer(ligne);
  EXPECT_EQ(infos.Enregistrer(), 0) << "ticked twice: nothing written";
  // One more switch leaves 1 against the stored 0, so exactly one row is written.
  infos.Basculer(ligne);
  EXPECT_EQ(infos.Enregistrer(), 1);
  EXPECT_EQ(scalar(S("select CONTROLE_INACTIVE from INFOS_PROGRAMMES where COMPUTER = 'POSTE612'")).toInt(), 1);
}

}  // namespace
