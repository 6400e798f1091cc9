// The cafeteria passage detail on the school's copy: the three modes, the
// deletions and the changed flag; the dialog under the program's skin.
#include "terminals/passages/detail_cafet.h"
#include "terminals/passages/detail_cafet_form.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// Monday 3 February 2025: DUPONT Chloé's cafeteria passage with two
// articles (12230), her common-room passage (12231), a refused cafeteria
// passage (12232) and MARTIN Léa's cafeteria passage of the 4th (12233).
const char* const Lignes[] = {
    "insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, REFUS, FORCED, MONTANT) values (12230,"
    " '2025-02-03', '1899-12-30 10:05:00', 3, 5, 3, 0, 0, 2.30)",
    "insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, REFUS, FORCED, MONTANT) values (12231,"
    " '2025-02-03', '1899-12-30 16:40:00', 3, 9, 3, 0, 0, 1.00)",
    "insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, REFUS, FORCED, MONTANT) values (12232,"
    " '2025-02-03', '1899-12-30 11:00:00', 1, 5, 3, 1, 0, 0)",
    "insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, REFUS, FORCED, MONTANT) values (12233,"
    " '2025-02-04', '1899-12-30 10:00:00', 1, 5, 3, 0, 0, 1.50)",
    "insert into CFDETAIL (ID, IDPASSAGE, INDIVIDU, DESIGNATIONARTICLE, FAMILLEARTICLE, QUANTITE, PRIXUNITAIRE)"
    " values (12230, 12230, 3, 'Croissant', 1, 1, 1.00)",
    "insert into CFDETAIL (ID, IDPASSAGE, INDIVIDU, DESIGNATIONARTICLE, FAMILLEARTICLE, QUANTITE, PRIXUNITAIRE)"
    " values (12231, 12230, 3, 'Jus d''orange', 2, 1, 1.30)",
};

class DetailCafetTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    // The passages come before the article lines in the array, since the lines refer to them by
    // IDPASSAGE.
    for (const char* l : Lignes) exec(U(l));
  }
  // Walks the dataset to its end, so a test that needs a given row afterwards must locate it
  // again. Ids come in dataset order, which lets the tests check the "order by".
  static QStringList ids(DataSet& ds) {
    QStringList l;
    for (ds.First(); !ds.Eof(); ds.Next()) l << ds.FieldByName(U("ID")).AsString();
    return l;
  }
  int compte(const char* sql) { return scalar(U(sql)).toInt(); }
  RecordingUserInteraction ui;
};

// Day: 12232 is refused and not forced, 12233 is of the 4th, and the latest hour comes first, so
// 16:40 (12231) precedes 10:05 (12230). Individual 1 has 12232 and 12233, and the refusal leaves
// 12233 although Jour is the 3rd. By its id alone, 12232 is listed in spite of its refusal.
TEST_F(DetailCafetTest, EachModeListsItsPassages) {
  TDetailCafet d(&sql);
  struct Cas {
    const char* nom;
    int passage, individu;
    QDate jour;
    const char* ids;
    const char* libelle;
  } cas[] = {
      {"day", 0, 0, QDate(2025, 2, 3), "12231,12230", "Liste des passages du jour : 03/02/2025"},
      {"individual", 0, 1, QDate(2025, 2, 3), "12233", "Liste des passages de MARTIN Léa"},
      // One passage whatever its refusal.
      {"refused passage", 12232, 0, QDate(2025, 2, 3), "12232", "Passage sélectionné"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    d.Passage = c.passage;
    d.Individu = c.individu;
    // Set for all the cases; the title uses it in the individual's mode and must ignore it in the
    // two others.
    d.NomIndividu = U("MARTIN Léa");
    d.Jour = c.jour;
    d.Charger();
    EXPECT_EQ(ids(d.CDSPassage).join(U(",")), U(c.ids));
    EXPECT_EQ(d.LibelleListe(), U(c.libelle));
    EXPECT_EQ(d.DateVisible(), c.passage == 0 && c.individu == 0);
    EXPECT_EQ(d.VoirTousVisible(), c.passage != 0);
  }
  // The articles follow the current passage.
  d.Passage = 0;
  d.Individu = 0;
  d.Jour = QDate(2025, 2, 3);
  d.Charger();
  ASSERT_TRUE(d.CDSPassage.Locate(U("ID"), 12230));
  // These are ids of article lines, which happen to share their numbers with the passages; both
  // belong to passage 12230.
  EXPECT_EQ(ids(d.CDSDetail).join(U(",")), U("12230,12231"));
  // "Voir tous les passages" from one passage: its day.
  d.Passage = 12233;
  // The passage must be loaded first: VoirTous takes the day from the row shown, not from the id.
  // Individu is still 0, so the day's list follows.
  d.Charger();
  d.VoirTous();
  EXPECT_EQ(d.Jour, QDate(2025, 2, 4));
  EXPECT_EQ(ids(d.CDSPassage).join(U(",")), U("12233"));
}

TEST_F(DetailCafetTest, DeletionsAskAndSetTheChangedFlag) {
  TDetailCafet d(&sql);
  QList<int> supprimes;
  // Deletes the PASSAGE row and nothing else, so the count of 0 article lines further down shows
  // that the database removes them with it.
  d.SupprimerPassageBase = [&](int id) {
    supprimes << id;
    exec(U("delete from PASSAGE where ID = ?"), {id});
  };
  d.Jour = QDate(2025, 2, 3);
  d.Charger();
  ASSERT_TRUE(d.CDSPassage.Locate(U("ID"), 12230));
  ASSERT_TRUE(d.CDSDetail.Locate(U("ID"), 12231));
  ui.answers = {MsgButton::Non};
  // Caught by hand because the message is checked too; FAIL() ends the test if the refusal raises
  // nothing.
  try {
    d.SupprimerArticle();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Opération annulée"));
  }
  EXPECT_FALSE(d.Changed);
  EXPECT_EQ(compte("select count(*) from CFDETAIL where IDPASSAGE = 12230"), 2);
  ui.answers = {MsgButton::Oui};
  // The refusal left both cursors in place, so this second call deletes the article located above,
  // 12231.
  d.SupprimerArticle();
  EXPECT_TRUE(d.Changed);
  EXPECT_EQ(compte("select count(*) from CFDETAIL where IDPASSAGE = 12230"), 1);
  // Without the return to the passage, the reload would stand on the first row, 12231 at 16:40,
  // and the passage deletion below would take the wrong one.
  EXPECT_EQ(d.PassageCourant(), 12230);  // back on the same passage

  // The rules never lower the flag, so it is reset here to watch the passage deletion on its own.
  d.Changed = false;
  ui.answers = {MsgButton::Non};
  EXPECT_FALSE(d.SupprimerPassage());
  EXPECT_FALSE(d.Changed);
  ui.answers = {MsgButton::Oui};
  EXPECT_TRUE(d.SupprimerPassage());
  // One id for two requests: the refused one did not reach the deletion function.
  EXPECT_EQ(supprimes, QList<int>{12230});
  EXPECT_TRUE(d.Changed);
  EXPECT_EQ(compte("select count(*) from CFDETAIL where IDPASSAGE = 12230"), 0);
  EXPECT_EQ(ids(d.CDSPassage).join(U(",")), U("12231"));
}

// Follows one window through its modes, from the refused passage to its day, then to an
// individual. Each step starts from the state left by the one before, so the order of the clicks
// counts.
TEST_F(DetailCafetTest, TheDialogShowsItsThreeModes) {
  SkinProgramme skin;
  TFormDetailCafet f(12232, nullptr, &sql);
  f.Detail().SupprimerPassageBase = [&](int id) { exec(U("delete from PASSAGE where ID = ?"), {id}); };
  f.show();
  // isVisible() is false for a control as long as its window is not shown, so the checks on
  // visible controls need this first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  EXPECT_EQ(f.windowTitle(), U("Détail des passages"));
  EXPECT_EQ(f.LabelListe->text(), U("Passage sélectionné"));
  EXPECT_FALSE(f.DateEdit->isVisible());
  EXPECT_FALSE(f.BtnIndividu->isVisible());
  EXPECT_TRUE(f.BtnVoirTous->isVisible());
  ASSERT_TRUE(SaveScreenshot(f, U("detail_cafet_passage.png")));

  f.BtnVoirTous->click();
  // The day comes from passage 12232; the date field held today's date until this click.
  EXPECT_EQ(f.LabelListe->text(), U("Liste des passages du jour : 03/02/2025"));
  EXPECT_TRUE(f.DateEdit->isVisible());
  EXPECT_FALSE(f.BtnVoirTous->isVisible());
  ASSERT_TRUE(f.Detail().CDSPassage.Locate(U("ID"), 12230));
  ASSERT_TRUE(SaveScreenshot(f, U("detail_cafet_jour.png")));

  // Stands for the search window: gives the name and returns DUPONT Chloé's id, 3.
  TFormDetailCafet::ChoisirIndividu = [](QString& nom) {
    nom = U("DUPONT Chloé");
    return 3;
  };
  f.BtnIndividu->click();
  // The function is static and would outlive this test, so it is removed as soon as the click is
  // done.
  TFormDetailCafet::ChoisirIndividu = nullptr;
  EXPECT_EQ(f.LabelListe->text(), U("Liste des passages de DUPONT Chloé"));
  EXPECT_FALSE(f.DateEdit->isVisible());
  ASSERT_TRUE(SaveScreenshot(f, U("detail_cafet_individu.png")));

  // The list begins with 12231, which has no article: a deletion there would return without
  // asking. 12230 has two.
  ASSERT_TRUE(f.Detail().CDSPassage.Locate(U("ID"), 12230));
  ui.answers = {MsgButton::Non};
  f.BtnSupprimerArticle->click();
  // The error raised by the "non" crosses the slot's guard and is shown as a message instead of
  // leaving the click.
  EXPECT_EQ(ui.lastText(), U("Opération annulée"));
  EXPECT_FALSE(f.Changed());
  ui.answers = {MsgButton::Oui};
  f.BtnSupprimerArticle->click();
  EXPECT_TRUE(f.Changed());
  // The position holds through two reloads, the one of the rules and the one of the window.
  EXPECT_EQ(f.Detail().PassageCourant(), 12230);
}

}  // namespace
