// The help entries of the HELP table and the decisions how to show them,
// with the browser replaced by a recorder.
#include "foundation/data/data_mod_help.h"
#include "foundation/common/files_folders.h"
#include "foundation/data/help.h"
#include "foundation/data/help_test_support.h"
#include "foundation/data/global_connection.h"
#include "platform/base/errors.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/qt_printers.h"

#include <QtCore/QSet>
#include <QtCore/QUuid>
#include <gtest/gtest.h>

namespace {
// Stands in for the browser. A request is appended to calls before the answer is worked out, so a
// page missing from pages is recorded and still reported as not found. The set compares names
// exactly, case included, so a test also decides which spelling is findable.
class RecordingViewer : public IHelpViewer {
public:
  struct Call {
    QString kind, file, anchor, message, caption;
    bool modal = false;
  };
  bool AfficherFichierAncre(const QString& file, const QString& anchor, bool modal, const QString& message,
                            const QString& caption) override {
    // The braces fill Call by position: modal comes last here although it is the third parameter.
    // Keep this order in step with the fields of Call.
    calls.append({QStringLiteral("ancre"), file, anchor, message, caption, modal});
    return pages.contains(file);
  }
  bool AfficherFichierSimple(const QString& file) override {
    calls.append({QStringLiteral("simple"), file, {}, {}, {}, false});
    return pages.contains(file);
  }
  QList<Call> calls;
  QSet<QString> pages;  // the pages the browser finds
};

// The five rows each serve a case: a name with no extension, an upper-case extension without a
// title, a document with a title, and a document that no test writes. Rows 2 and 5 share the
// designation Finances and differ by SECTION, so a lookup has to use both columns.
class HelpTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    exec("insert into HELP (ID, FILENAME, TITRE, ANCRE, DESIGNATION) "
         "values (1, 'guide', 'Guide de l''utilisateur', 'debut', 'Individus')");
    exec("insert into HELP (ID, FILENAME, DESIGNATION, \"SECTION\") values (2, 'a.HTML', 'Finances', 'Recettes')");
    exec("insert into HELP (ID, FILENAME, TITRE, DESIGNATION) values (3, 'notice.pdf', 'Notice', 'Notice')");
    exec("insert into HELP (ID, FILENAME) values (4, 'absent.pdf')");
    exec("insert into HELP (ID, FILENAME, DESIGNATION, \"SECTION\") values (5, 'depenses.htm', 'Finances', 'Depenses')");
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
  }
  // The two help objects are released while the connection is still there, and the base fixture,
  // which owns the attachment, goes last. The switch is static state, so it is put back on here,
  // or a test that turned it off would silence help in the next ones.
  void TearDown() override {
    THelp::Liberer();
    TDataModHelp::Liberer();
    THelp::SetAideActive(true);
    SetGlobalConnection(nullptr);
    sql.Close();
    DbTest::TearDown();
  }

  SqlConnection sql;
  HelpWorkstation station;
  RecordingViewer viewer;
  // Declared after viewer, so destroyed before it: the recorder still exists when the scope ends.
  ScopedHelpViewer scope{&viewer};
};
}  // namespace

TEST_F(HelpTest, EntriesAreFoundByNumberAndByDesignationIgnoringCase) {
  const THelpInfo guide = THelp::GetHelpInfoID(1);
  EXPECT_EQ(guide.fileName, "guide");
  EXPECT_EQ(guide.ancre, "debut");
  EXPECT_EQ(guide.titre, "Guide de l'utilisateur");
  EXPECT_EQ(THelp::GetHelpInfoID(2).titre, "a.HTML");  // no title: the file name
  // An unknown number gives an empty entry, not an exception.
  EXPECT_TRUE(THelp::GetHelpInfoID(99).isEmpty());

  EXPECT_EQ(THelp::GetHelpInfoSection("INDIVIDUS").fileName, "guide");
  // Designation and section are both written in another case than in row 2.
  EXPECT_EQ(THelp::GetHelpInfoSection("finances", "RECETTES").fileName, "a.HTML");
  EXPECT_EQ(THelp::GetHelpInfoSection("Finances", "Depenses").fileName, "depenses.htm");
  // The designation exists twice, but neither row has this section: no other Finances entry is
  // given in its place.
  EXPECT_TRUE(THelp::GetHelpInfoSection("Finances", "Autre").isEmpty());
  EXPECT_TRUE(THelp::GetHelpInfoSection("Inconnu").isEmpty());

  // The second way to the same rows has to fall back on the file name for a missing title as well.
  const THelpInfo parBrowser = TDataModHelp::GetHelpInfoID(2);
  EXPECT_EQ(parBrowser.fileName, "a.HTML");
  EXPECT_EQ(parBrowser.titre, "a.HTML");
  EXPECT_EQ(TDataModHelp::GetHelpInfoID(1).titre, "Guide de l'utilisateur");
  EXPECT_TRUE(TDataModHelp::GetHelpInfoID(99).isEmpty());
}

TEST_F(HelpTest, PagesGoToTheBrowserAndDocumentsToTheDesktop) {
  // Only guide.htm can be found, so entry 2 below is asked for and answered false.
  viewer.pages = {"guide.htm"};
  EXPECT_TRUE(THelp::AfficherAideID(1, true));
  ASSERT_EQ(viewer.calls.size(), 1);
  EXPECT_EQ(viewer.calls[0].kind, "ancre");
  EXPECT_EQ(viewer.calls[0].file, "guide.htm");  // no extension: a page
  EXPECT_EQ(viewer.calls[0].anchor, "debut");
  EXPECT_EQ(viewer.calls[0].caption, "Guide de l'utilisateur");
  EXPECT_FALSE(viewer.calls[0].modal);
  EXPECT_TRUE(viewer.calls[0].message.isEmpty());

  EXPECT_FALSE(THelp::AfficherAideID(2, true));  // the browser did not find it
  ASSERT_EQ(viewer.calls.size(), 2);
  EXPECT_EQ(viewer.calls[1].file, "a.HTML");
  EXPECT_EQ(viewer.calls[1].caption, "a.HTML");

  // Other documents: as named, else in the help folder; the browser never sees them.
  const QString notice = station.write("notice.pdf", "%PDF-1.4");
  // The row holds a bare name; the file is found in the help folder, where station.write has just
  // put it.
  EXPECT_TRUE(THelp::AfficherAideID(3, true));
  EXPECT_FALSE(THelp::AfficherAideID(4, true));
  const QString ailleurs = station.tmp.path() + "/ailleurs.pdf";
  QFile(notice).copy(ailleurs);
  // A full path is opened as it stands. The recorder then holds two targets in order, the notice
  // and this copy; absent.pdf left no trace.
  EXPECT_TRUE(THelp::AfficherHelpInfo({ailleurs, {}, "Ailleurs"}, true));
  EXPECT_EQ(station.opened, (QStringList{notice, ailleurs}));
  EXPECT_EQ(viewer.calls.size(), 2);

  // An unknown number and an empty entry are both refused before the browser is asked, so the
  // count stays at 2.
  EXPECT_FALSE(THelp::AfficherAideID(99, true));
  EXPECT_FALSE(THelp::AfficherHelpInfo({}, false));
  EXPECT_EQ(viewer.calls.size(), 2);
}

TEST_F(HelpTest, TheSwitchStopsOnlyTheRequestsThatObeyIt) {
  // Both pages and the document can be found, so a false answer below can only come from the
  // switch.
  viewer.pages = {"guide.htm", "x.htm"};
  station.write("notice.pdf", "%PDF-1.4");
  THelp::SetAideActive(false);
  EXPECT_FALSE(THelp::AideActive());
  EXPECT_FALSE(THelp::AfficherAideID(1, true));
  EXPECT_FALSE(THelp::AfficherAideID(3, true));
  EXPECT_FALSE(THelp::AfficherAideNom("Individus", true));
  EXPECT_FALSE(THelp::AfficherAideFichier("x.htm", true));
  // The free function of the same name has to obey the switch too.
  EXPECT_FALSE(AfficherAideFichier("x.htm", true));
  EXPECT_TRUE(viewer.calls.isEmpty());
  EXPECT_TRUE(station.opened.isEmpty());

  // With false as the second argument the request ignores the switch, which is still off.
  EXPECT_TRUE(THelp::AfficherAideID(1, false));
  EXPECT_TRUE(AfficherAideFichier("x.htm", false));
  EXPECT_EQ(viewer.calls.size(), 2);

  // Reading the table again waits until help is back.
  exec("insert into HELP (ID, FILENAME) values (7, 'nouveau.htm')");
  // Row 7 is already in the table, but with help off this call leaves the entries as they were.
  THelp::Recharger();
  EXPECT_TRUE(THelp::GetHelpInfoID(7).isEmpty());
  THelp::SetAideActive(true);
  THelp::Recharger();
  EXPECT_EQ(THelp::GetHelpInfoID(7).fileName, "nouveau.htm");
}

TEST_F(HelpTest, ByNameThePageFileComesFirstThenTheTable) {
  viewer.pages = {"Individus.htm", "guide.htm"};
  // The name plus .htm is tried first; once it is found the table entry is not shown, hence a
  // single call.
  EXPECT_TRUE(THelp::AfficherAideNom("Individus", true));
  ASSERT_EQ(viewer.calls.size(), 1);
  EXPECT_EQ(viewer.calls[0].kind, "simple");
  EXPECT_EQ(viewer.calls[0].file, "Individus.htm");

  viewer.calls.clear();
  viewer.pages = {"guide.htm"};
  // Lower case makes the first try individus.htm, which is not in pages. The table then matches
  // the designation ignoring case and gives guide.htm with its anchor.
  EXPECT_TRUE(THelp::AfficherAideNom("individus", true));
  ASSERT_EQ(viewer.calls.size(), 2);
  EXPECT_EQ(viewer.calls[1].kind, "ancre");
  EXPECT_EQ(viewer.calls[1].file, "guide.htm");
  EXPECT_EQ(viewer.calls[1].anchor, "debut");

  viewer.calls.clear();
  // Neither a page nor a row: the one call is the failed try for the page.
  EXPECT_FALSE(THelp::AfficherAideNom("Inconnu", true));
  ASSERT_EQ(viewer.calls.size(), 1);
  EXPECT_EQ(viewer.calls[0].file, "Inconnu.htm");

  viewer.calls.clear();
  EXPECT_FALSE(THelp::AfficherAideDesignation("Fiche.HTM", QString(), true));
  ASSERT_EQ(viewer.calls.size(), 1);
  EXPECT_EQ(viewer.calls[0].file, "Fiche.HTM");  // already a page name

  viewer.calls.clear();
  viewer.pages = {"depenses.htm"};
  EXPECT_TRUE(THelp::AfficherAideDesignation("Finances", "Depenses", true));
  EXPECT_EQ(viewer.calls.last().file, "depenses.htm");
}

TEST_F(HelpTest, EnregistrerAideUpdatesOrInsertsAndLetsDatabaseErrorsThrough) {
  // Entry 1 exists and is updated. The title is not among the arguments and has to survive, as the
  // query below checks.
  THelp::EnregistrerAide(1, "fiche.htm", "Individus", "Fiche", true);
  THelp::EnregistrerAide(20, "bourses.htm", "Bourses", "", false);
  EXPECT_EQ(scalar("select FILENAME || '|' || \"SECTION\" || '|' || INFOS_ZYL || '|' || TITRE from HELP where ID = 1")
                .toString(),
            "fiche.htm|Fiche|1|Guide de l'utilisateur");
  EXPECT_EQ(scalar("select FILENAME || '|' || DESIGNATION || '|' || INFOS_ZYL from HELP where ID = 20").toString(),
            "bourses.htm|Bourses|0");
  // The saved entry is found at once, without a call to Recharger.
  EXPECT_EQ(THelp::GetHelpInfoID(20).fileName, "bourses.htm");

  // Another workstation deleted the entry meanwhile: the error reaches the
  // caller, and the next entry is written alone.
  exec("delete from HELP where ID = 2");
  // The row was deleted behind the back of the entries already read, so the update meets no row
  // and throws.
  EXPECT_THROW(THelp::EnregistrerAide(2, "recettes.htm", "Finances", "Recettes", true), Error);
  THelp::EnregistrerAide(21, "cantine.htm", "Cantine", "", true);
  // Of the two numbers only 21 is there: the failed entry 2 was not written along with it.
  EXPECT_EQ(scalar("select count(*) from HELP where ID in (2, 21)").toInt(), 1);
  EXPECT_EQ(scalar("select FILENAME from HELP where ID = 21").toString(), "cantine.htm");
}

TEST_F(HelpTest, WithoutTheTableEveryLookupIsEmptyAndNothingShows) {
  // Both objects are released before the connection is withdrawn, so that no entry read earlier
  // can answer.
  THelp::Liberer();
  TDataModHelp::Liberer();
  SetGlobalConnection(nullptr);
  EXPECT_FALSE(THelp::Instance().Disponible());
  EXPECT_TRUE(THelp::GetHelpInfoID(1).isEmpty());
  EXPECT_TRUE(THelp::GetHelpInfoSection("Individus").isEmpty());
  EXPECT_TRUE(TDataModHelp::GetHelpInfoID(1).isEmpty());
  EXPECT_FALSE(THelp::AfficherAideID(1, true));
  EXPECT_TRUE(viewer.calls.isEmpty());
}

TEST(HelpPathTest, TheHelpFolderComesBeforeTheProgramFolder) {
  HelpWorkstation station;
  // A random name, since the file is written beside the real test program and must not hit an
  // existing one.
  const QString nom = QUuid::createUuid().toString(QUuid::WithoutBraces) + ".htm";
  const QString besideProgram = CheminProgramme(nom);
  {
    QFile f(besideProgram);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  EXPECT_EQ(CheminFichierAide(nom), besideProgram);
  const QString inHelp = station.write(nom, "<html></html>");
  // Both files exist now, so this shows which folder wins.
  EXPECT_EQ(CheminFichierAide(nom), inHelp);
  SetGlobalIni(nullptr);  // no configuration: beside the program only
  EXPECT_EQ(CheminFichierAide(nom), besideProgram);
  QFile::remove(besideProgram);
  // The copy in the help folder is still on disk, yet without a configuration that folder is not
  // looked in.
  EXPECT_EQ(CheminFichierAide(nom), "");
  EXPECT_EQ(CheminFichierAide(""), "");
}

TEST(HelpViewerTest, AskingWithNoViewerIsAClearError) {
  ScopedHelpViewer none(nullptr);
  // The argument false gets past the switch, so the request reaches the absent viewer and throws.
  EXPECT_THROW(THelp::AfficherAideFichier("x.htm", false), Error);
  THelp::SetAideActive(false);
  EXPECT_FALSE(THelp::AfficherAideFichier("x.htm", true));  // stopped before asking
  // Put back by hand: this test has no fixture to do it.
  THelp::SetAideActive(true);
}
