// The price list of a cafeteria prestation on a copy of the school, driven
// through its editors, its grid and its keyboard button, offscreen.
#include "foundation/common/constants.h"
#include "foundation/ui/modal_script.h"
#include "platform/base/errors.h"
#include "platform/testing/screenshot.h"
#include "terminals/devices/cafeteria_articles_test_support.h"
#include "terminals/devices/cafeteria_frame.h"
#include "terminals/devices/cafeteria_keyboard_form.h"
#include "terminals/devices/cafeteria_test_support.h"
#include "terminals/devices/extended_grid.h"
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using cafeteria_test::fixture;

// Opens the frame on the test's own copy of the database and acts on it by its widgets, so that
// each test goes through the real signals. The accessors need ouvrir to have been called, since
// they read the frame without checking it.
class CafeteriaFrameTest : public CafeteriaDbTest {
protected:
  void SetUp() override {
    CafeteriaDbTest::SetUp();
    // Keyboards come from a fixture folder, so the tests do not depend on the workstation's.
    SetDossierClaviers(fixture(U("principal")));
  }
  void TearDown() override {
    // The frame goes first, while the server module and the settings that the base class is about
    // to release still exist.
    frame.reset();
    CafeteriaDbTest::TearDown();
  }
  TCafeteriaFrame& ouvrir(int prestation) {
    // The module has to run before the frame is built: the constructor fills its family list from
    // the database.
    demarrer();
    frame = std::make_unique<TCafeteriaFrame>();
    frame->LoadPrestation(prestation);
    frame->show();
    // The window must be laid out and visible before a test relies on the focus or on the row at
    // the top of the grid.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    return *frame;
  }
  TExtendedGrid& grille() const { return *frame->Grille(); }
  template <class T>
  T* editeur(const char* nom) const {
    // Searches by the object names set in the frame's constructor; a wrong name or widget type
    // gives a null pointer.
    return frame->findChild<T*>(QString::fromLatin1(nom));
  }
  QLineEdit* designation() const { return editeur<QLineEdit>("ID_CAFETERIAARTICLEDESIGNATION"); }
  QLineEdit* prix() const { return editeur<QLineEdit>("ID_CAFETERIAARTICLEPRIX"); }
  QLineEdit* touche() const { return editeur<QLineEdit>("ID_CAFETERIAARTICLETOUCHE"); }
  QComboBox* famille() const { return editeur<QComboBox>("ID_CAFETERIAARTICLEFAMILLE"); }
  // Changes the current cell, which raises currentRowChanged and so reaches cellSelected as a
  // click would.
  void choisirLigne(int row) { grille().SetCurrentCell(1, row); }

  // The expected texts are French amounts such as "1,20 €"; the scope lasts as long as the test
  // object.
  LocaleScope fr;
  std::unique_ptr<TCafeteriaFrame> frame;
};

TEST_F(CafeteriaFrameTest, APrestationWithoutArticlesShowsThirteenRowsAndThePlusRow) {
  TCafeteriaFrame& f = ouvrir(Ecole::Prestation::Dejeuner);
  EXPECT_EQ(f.size(), QSize(333, 224));
  // The title row is counted: one title, the "+" on row 1 and 11 blank rows.
  EXPECT_EQ(grille().RowCount(), 13);
  EXPECT_EQ(grille().Cells(0, 1), U("+"));
  EXPECT_EQ(grille().Title(), (QStringList{U("Famille"), U("Désignation"), U("Prix"), U("Touche"), U("TVA"),
                                           U("OldTouche"), U("id")}));
  EXPECT_TRUE(grille().horizontalHeader()->isSectionHidden(TCafeteriaArticles::ColTVA));
  EXPECT_EQ(grille().ColWidth(1), 126);
  EXPECT_EQ(famille()->currentIndex(), -1);
  // The ten families of a new database and the school's own.
  EXPECT_EQ(famille()->count(), 11);
  EXPECT_TRUE(designation()->text().isEmpty());
  EXPECT_TRUE(prix()->text().isEmpty());
  EXPECT_TRUE(touche()->text().isEmpty());
}

TEST_F(CafeteriaFrameTest, ThePrestationsArticlesFillTheGridAndTheEditors) {
  TCafeteriaFrame& f = ouvrir(Ecole::Prestation::Cafeteria);
  // The grid shows the price with its currency; the editor, checked below, holds the bare "1,20"
  // that the article stores.
  EXPECT_EQ(grille().Rows(1), (QStringList{U("Boisson chaude"), U("Café"), U("1,20 €"), U("14"), U("5,50"),
                                           U("14"), U("11300")}));
  EXPECT_EQ(grille().Cells(0, 4), U("+"));
  // 3 articles, the title and the "+" need only 5 rows, so the minimum of 13 applies.
  EXPECT_EQ(grille().RowCount(), 13);
  EXPECT_EQ(f.CurrentRow(), 1);
  EXPECT_EQ(famille()->currentText(), U("Boisson chaude"));
  EXPECT_EQ(designation()->text(), U("Café"));
  EXPECT_EQ(prix()->text(), U("1,20"));
  EXPECT_EQ(touche()->text(), U("14"));
  choisirLigne(3);
  EXPECT_EQ(designation()->text(), U("Panini"));
  choisirLigne(8);  // past the "+" row: stays
  EXPECT_EQ(f.CurrentRow(), 3);
  // Row 4 is the "+": the editors are emptied and no article is created yet.
  choisirLigne(4);
  EXPECT_TRUE(designation()->text().isEmpty());
  EXPECT_EQ(famille()->currentIndex(), -1);
}

TEST_F(CafeteriaFrameTest, TypingOnThePlusRowCreatesOneArticleAndANewPlusRow) {
  TCafeteriaFrame& f = ouvrir(Ecole::Prestation::Cafeteria);
  choisirLigne(4);
  // Four characters raise four changes: "W" creates the article, the other three must find it
  // current and not add more.
  QTest::keyClicks(designation(), U("Wrap"));
  EXPECT_EQ(f.Articles().ArticleCount(), 4);
  EXPECT_EQ(f.CurrentRow(), 4);
  EXPECT_EQ(grille().Cells(TCafeteriaArticles::ColDesignation, 4), U("Wrap"));
  EXPECT_GT(grille().Cells(TCafeteriaArticles::ColId, 4).toInt(), Ecole::Cafeteria::SansFamille);
  // 14 to 16 are the articles', 17 the system key "4".
  EXPECT_EQ(grille().Cells(TCafeteriaArticles::ColTouche, 4), U("18"));
  // The key was written into its editor by the frame itself, which must not count as typing.
  EXPECT_EQ(touche()->text(), U("18"));
  EXPECT_EQ(grille().Cells(0, 5), U("+"));
}

TEST_F(CafeteriaFrameTest, TheRowBeingTypedStaysInViewFiveRowsUnderTheTop) {
  TCafeteriaFrame& f = ouvrir(Ecole::Prestation::Dejeuner);
  auto haut = [this] { return grille().rowAt(0) + grille().FixedRows(); };
  // Each turn selects the row that holds the "+" at that moment and types one letter, so the list
  // grows by one article.
  for (int r = 1; r <= 6; ++r) {
    choisirLigne(r);
    QTest::keyClicks(designation(), U("A"));
  }
  // Row 6 is 5 rows under row 1, one short of the 6 that make the grid scroll.
  EXPECT_EQ(haut(), 1);
  choisirLigne(7);
  QTest::keyClicks(designation(), U("A"));
  EXPECT_EQ(f.Articles().ArticleCount(), 7);
  EXPECT_EQ(haut(), 2);  // row 7 was six rows under the top
  EXPECT_EQ(grille().Cells(0, 8), U("+"));
}

TEST_F(CafeteriaFrameTest, APriceIsReformattedOnLeavingItAndSavedExactly) {
  TCafeteriaFrame& f = ouvrir(Ecole::Prestation::Cafeteria);
  // Clearing is a change too: the article's price is empty until the first digit arrives.
  prix()->clear();
  QTest::keyClicks(prix(), U("2,5"));
  // Checked before the editor is left: the grid already shows the amount in form while the editor
  // still has "2,5".
  EXPECT_EQ(grille().Cells(TCafeteriaArticles::ColPrix, 1), U("2,50 €"));
  // Return raises editingFinished, which runs priceLeft; losing the focus would do the same.
  QTest::keyClick(prix(), Qt::Key_Return);
  EXPECT_EQ(prix()->text(), U("2,50"));
  EXPECT_EQ(f.Articles().Article(1).Price, U("2,50"));
  // Item 6 is the family at position 7, hence the CLASS of 7 read back below.
  famille()->setCurrentIndex(6);  // "Boisson fraîche"
  f.EnregistrerPrestation(Ecole::Prestation::Cafeteria);
  // Compared in whole cents, 2.50 * 100 = 250, to keep floating point out of the test.
  EXPECT_EQ(scalar(U("select cast(PRICE * 100 as integer) from TARIFS_CAFETERIA where ID = 11300")).toInt(), 250);
  EXPECT_EQ(scalar(U("select CLASS from TARIFS_CAFETERIA where ID = 11300")).toInt(), 7);
}

TEST_F(CafeteriaFrameTest, TheDeleteKeyRemovesTheRowAndItsArticleIsDeletedOnSaving) {
  TCafeteriaFrame& f = ouvrir(Ecole::Prestation::Cafeteria);
  choisirLigne(2);
  grille().setFocus();
  // Sent to the grid, not to the frame: the event filter is installed there.
  QTest::keyClick(&grille(), Qt::Key_Delete);
  EXPECT_EQ(f.Articles().ArticleCount(), 2);
  EXPECT_EQ(grille().Cells(TCafeteriaArticles::ColDesignation, 2), U("Panini"));
  EXPECT_EQ(grille().Cells(0, 3), U("+"));
  // The deletion leaves 12 rows, and one is added back to reach the minimum.
  EXPECT_EQ(grille().RowCount(), 13);
  // The row number does not move; "Panini" came up under it, and the editors must follow.
  EXPECT_EQ(f.CurrentRow(), 2);
  EXPECT_EQ(designation()->text(), U("Panini"));
  f.EnregistrerPrestation(Ecole::Prestation::Cafeteria);
  EXPECT_EQ(scalar(U("select count(*) from TARIFS_CAFETERIA where ID = ?"), {Ecole::Cafeteria::Eau}).toInt(), 0);
}

TEST_F(CafeteriaFrameTest, ANewArticleDeletedBeforeSavingDeletesNothing) {
  TCafeteriaFrame& f = ouvrir(Ecole::Prestation::Cafeteria);
  choisirLigne(4);
  // Going from no family to the first one is a change, enough to create the article without typing
  // any text.
  famille()->setCurrentIndex(0);
  const int id = grille().Cells(TCafeteriaArticles::ColId, 4).toInt();
  grille().setFocus();
  QTest::keyClick(&grille(), Qt::Key_Delete);
  // The id is noted although no row has it in the table; the saving then finds nothing to delete,
  // and the count stays the same.
  EXPECT_EQ(f.Articles().DeletedIds(), QList<int>{id});
  const int avant = scalar(U("select count(*) from TARIFS_CAFETERIA")).toInt();
  f.EnregistrerPrestation(Ecole::Prestation::Cafeteria);
  EXPECT_EQ(scalar(U("select count(*) from TARIFS_CAFETERIA")).toInt(), avant);
}

// An article typed without its family is refused by the prestation's
// checks, named, before anything is written, and stays in the list as typed
// (it used to vanish from the saving without a word); given its family, it
// is saved with the others.
TEST_F(CafeteriaFrameTest, AnArticleWithoutFamilyIsRefusedNamedAndKept) {
  TCafeteriaFrame& f = ouvrir(Ecole::Prestation::Cafeteria);
  choisirLigne(4);
  QTest::keyClicks(designation(), U("Sans famille"));
  // The article just typed took row 4, so the "+" is now on row 5.
  choisirLigne(5);
  QTest::keyClicks(designation(), U("Wrap"));
  // Item 10 is the last of the 11 families, the school's own.
  famille()->setCurrentIndex(10);
  try {
    f.VerifierArticles();
    ADD_FAILURE() << "accepted";
  } catch (const TSaisieException& e) {
    EXPECT_EQ(e.message(), U("L'article « Sans famille » n'a pas de famille : choisissez sa famille ou supprimez la ligne"));
    EXPECT_EQ(e.Controle(), &grille());
  }
  // The saving makes the same checks itself, so it refuses even when the caller has not asked for
  // them first. "Wrap", though complete, is not written either.
  EXPECT_THROW(f.EnregistrerPrestation(Ecole::Prestation::Cafeteria), Error);
  EXPECT_EQ(scalar(U("select count(*) from TARIFS_CAFETERIA where LABEL in ('Sans famille', 'Wrap')")).toInt(), 0);
  // The 3 articles loaded and the 2 typed.
  ASSERT_EQ(f.Articles().ArticleCount(), 5);
  EXPECT_EQ(grille().Cells(TCafeteriaArticles::ColDesignation, 4), U("Sans famille"));
  choisirLigne(4);
  famille()->setCurrentIndex(10);
  EXPECT_NO_THROW(f.VerifierArticles());
  f.EnregistrerPrestation(Ecole::Prestation::Cafeteria);
  // Read again from the database, so the 5 articles counted next are those really written.
  f.LoadPrestation(Ecole::Prestation::Cafeteria);
  ASSERT_EQ(f.Articles().ArticleCount(), 5);
  EXPECT_EQ(scalar(U("select count(*) from TARIFS_CAFETERIA where LABEL in ('Sans famille', 'Wrap') and CLASS = ?"),
                   {Ecole::Cafeteria::FamilleSandwichs})
                .toInt(),
            2);
}

TEST_F(CafeteriaFrameTest, WithoutSenderTheKeyboardCanOnlyBeLookedAt) {
  TCafeteriaFrame& f = ouvrir(Ecole::Prestation::Cafeteria);
  bool lectureSeule = false;
  ModalScript script;
  // The dialog blocks the call that opens it, so what is to be done inside is registered
  // beforehand.
  script.then("TSetCafeteriaKeyboard", [&](QWidget* w) {
    auto* editeur = static_cast<TSetCafeteriaKeyboard*>(w);
    lectureSeule = !editeur->Picture()->isEnabled() &&
                   !editeur->findChild<QPushButton*>(U("Valider"))->isEnabled() &&
                   !editeur->findChild<QPushButton*>(U("Annuler"))->isEnabled();
    // Closes the dialog without accepting it, which lets the blocked call return and leaves the
    // keys as shown.
    editeur->reject();
  });
  f.ID_CAFETERIAARTICLETOUCHEGClick(nullptr);
  // Nothing pending proves that the dialog did open; otherwise the step would not have run and its
  // checks would mean nothing.
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(lectureSeule);
  EXPECT_EQ(grille().Cells(TCafeteriaArticles::ColTouche, 1), U("14"));
}

TEST_F(CafeteriaFrameTest, TheKeyboardButtonPlacesTheCurrentArticle) {
  TCafeteriaFrame& f = ouvrir(Ecole::Prestation::Cafeteria);
  choisirLigne(3);  // "Panini"
  int choisi = 0;
  ModalScript script;
  script.then("TSetCafeteriaKeyboard", [&](QWidget* w) {
    auto* editeur = static_cast<TSetCafeteriaKeyboard*>(w);
    editeur->Picture()->grab();
    // Read before the click, to see which entry the frame asked the dialog to select: row 3 after
    // 2 system keys, so 5.
    choisi = editeur->Placement().Selected();
    const auto r = editeur->Geometry().KeyRect(editeur->Keyboards()[0], 40);
    // A click in the middle of key 40 places the selected article there.
    QTest::mouseClick(editeur->Picture(), Qt::LeftButton, {}, r->center());
    editeur->findChild<QPushButton*>(U("Valider"))->click();
  });
  editeur<QPushButton>("ID_CAFETERIAARTICLETOUCHEG")->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(choisi, 3 + f.Articles().SystemCount());
  EXPECT_EQ(grille().Cells(TCafeteriaArticles::ColTouche, 3), U("40"));
  // Only the key changes: the old one stays at the 16 that was loaded.
  EXPECT_EQ(grille().Cells(TCafeteriaArticles::ColOldTouche, 3), U("16"));
  // The editor is filled again after the dialog; without that it would still show 16.
  EXPECT_EQ(touche()->text(), U("40"));
  f.EnregistrerPrestation(Ecole::Prestation::Cafeteria);
  EXPECT_EQ(scalar(U("select KEYB from TARIFS_CAFETERIA where ID = ?"), {Ecole::Cafeteria::Panini}).toInt(), 40);
}

TEST_F(CafeteriaFrameTest, WithoutKeyboardTheButtonSaysSoAndChangesNothing) {
  TCafeteriaFrame& f = ouvrir(Ecole::Prestation::Cafeteria);
  // Changed once the frame is open: the keyboards are looked for when the button is used, not when
  // the frame is built.
  SetDossierClaviers(fixture(U("sans_clavier")));
  f.ID_CAFETERIAARTICLETOUCHEGClick(editeur<QPushButton>("ID_CAFETERIAARTICLETOUCHEG"));
  // The message is caught by the recording interface of the base class, so no box waits for an
  // answer.
  EXPECT_TRUE(ui.texts().contains(U("Aucun clavier disponible")));
  EXPECT_EQ(grille().Cells(TCafeteriaArticles::ColTouche, 1), U("14"));
}

TEST_F(CafeteriaFrameTest, Screenshot) {
  ouvrir(Ecole::Prestation::Cafeteria);
  // Another row than the first, so the picture shows the editors following the selection.
  choisirLigne(2);
  ASSERT_TRUE(SaveScreenshot(*frame, U("cafeteria_frame.png")));
}
