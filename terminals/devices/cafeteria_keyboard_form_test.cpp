// "Clavier cafétéria" driven with the mouse, offscreen: the choice in the
// list, moves to free keys, the refusals, "Valider" and "Annuler".
#include "platform/testing/screenshot.h"
#include "terminals/devices/cafeteria_keyboard_form.h"
#include "terminals/devices/cafeteria_test_support.h"
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

using cafeteria_test::fixture;

// Builds a list of eleven entries, six system keys followed by five articles, and opens the real
// form on it. The articles cover a key with a leading zero, an empty key, two entries on one key
// and a key beyond the keyboard. Tests name entries by their position from 1, so adding or
// reordering entries in SetUp changes the numbers they expect.
class ClavierFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    poste.installer(QString(), "[Cafeteria]\r\nQuantiteFamilleArticle=1\r\nFA1=\"Plat\",2\r\n"
                               "TSTARTUP=1\r\nTVALIDATION=2\r\nTCANCEL=3\r\nT1=115\r\nT2=116\r\nBKSP=128\r\n");
    // The folder has to be set before a form is built, because the constructor loads the
    // keyboards.
    SetDossierClaviers(fixture(U("principal")));
    liste.AddSystemKeys();  // 1 Initialisation, 2 Validation, 3 Annulation, 4 "1", 5 "2", 6 Effacement
    article("Café", "020");
    article("Thé", "");
    article("Soupe", "21");
    article("Potage du jour", "21");  // the same key, later in the list
    article("Hors clavier", "140");   // past the keyboard's 130 keys
  }
  void article(const char* label, const char* key) {
    // The entry is filled through the returned reference, so the key text goes in unnormalised,
    // "020" included.
    tTarifs& t = liste.AddTarif(0);
    t.Label = QString::fromUtf8(label);
    t.Key = QString::fromUtf8(key);
    t.FamilyId = 2;
  }
  // The editor on screen, drawn once, on the list's entry `position`.
  void ouvrir(int position) {
    form = std::make_unique<TSetCafeteriaKeyboard>();
    form->Prepare(liste, position);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Grabbing paints the picture at once and so sets the form's drawn_ flag; until then clicks
    // and moves are ignored.
    form->Picture()->grab();
  }
  QPoint centre(int key) const {
    // Asks the form's own geometry, so the tests hold no key coordinates and follow the current
    // keyboard and size. A key that is not drawn records a failure and yields the point (0, 0).
    const auto r = form->Geometry().KeyRect(form->Keyboards()[form->CurrentKeyboard() - 1], key);
    EXPECT_TRUE(r.has_value()) << key;
    return r ? r->center() : QPoint();
  }
  void cliquer(int key) { QTest::mouseClick(form->Picture(), Qt::LeftButton, {}, centre(key)); }
  // A move sent to the drawing itself: QTest::mouseMove goes through the
  // cursor, which sends nothing when it already stands there.
  void survoler(const QPoint& point) {
    QMouseEvent move(QEvent::MouseMove, point, form->Picture()->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers before returning, so the hovered key can be checked on the next line.
    QApplication::sendEvent(form->Picture(), &move);
  }
  QComboBox* listeTouches() const { return form->findChild<QComboBox*>(U("ID_LISTKEY")); }
  QPushButton* bouton(const char* nom) const { return form->findChild<QPushButton*>(QString::fromLatin1(nom)); }

  RecordingUserInteraction ui;
  cafeteria_test::Poste poste;
  tPrsIO liste;
  // Declared after liste and therefore destroyed before it, as the form keeps a pointer to the
  // list.
  std::unique_ptr<TSetCafeteriaKeyboard> form;
};

TEST_F(ClavierFormTest, ListsEveryEntryAndFollowsTheChoice) {
  // Entry 7 is the first article, shown in row 6 of the box.
  ouvrir(7);
  EXPECT_EQ(form->windowTitle(), U("Clavier cafétéria"));
  EXPECT_EQ(form->size(), QSize(632, 452));
  EXPECT_EQ(form->Picture()->size(), QSize(619, 373));
  QComboBox* touches = listeTouches();
  ASSERT_EQ(touches->count(), 11);
  EXPECT_EQ(touches->itemText(0), U("Initialisation"));
  EXPECT_EQ(touches->itemText(10), U("Hors clavier"));
  EXPECT_EQ(touches->currentIndex(), 6);
  EXPECT_EQ(form->Placement().Selected(), 7);
  // Changing the row from code emits the same signal as a user's choice, so this goes through
  // entryChosen: row 8 selects entry 9.
  touches->setCurrentIndex(8);
  EXPECT_EQ(form->Placement().Selected(), 9);
  QComboBox* claviers = form->findChild<QComboBox*>(U("ID_KEYBOARDLIST"));
  EXPECT_EQ(claviers->count(), 2);
  EXPECT_EQ(claviers->itemText(1), U("Pavé"));
}

TEST_F(ClavierFormTest, AnArticleMovesToAFreeKeyAndValiderWritesEveryKey) {
  ouvrir(7);  // "Café", on key 20
  cliquer(30);
  EXPECT_EQ(form->Placement().KeyOf(7), 30);
  // The move frees the old key, since no other entry is on 20.
  EXPECT_EQ(form->Placement().EntryOnKey(20), 0);
  EXPECT_TRUE(ui.shown.isEmpty());
  // click() runs the handler directly, so the keys are in the list when the next line reads them.
  bouton("Valider")->click();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(liste.GetTarif(7).Key, U("30"));
  EXPECT_EQ(liste.GetTarif(8).Key, U("0"));    // "" becomes "0"
  EXPECT_EQ(liste.GetTarif(11).Key, U("140"));
  EXPECT_EQ(liste.GetTarif(4).Key, U("115"));
}

TEST_F(ClavierFormTest, ValiderWithoutMovesRewritesKeysInPlainDecimal) {
  // Opens on a system entry and moves nothing, which shows that validating rewrites the articles'
  // keys too, not just a moved one.
  ouvrir(1);
  bouton("Valider")->click();
  EXPECT_EQ(liste.GetTarif(7).Key, U("20"));  // "020"
  EXPECT_EQ(liste.GetTarif(8).Key, U("0"));
}

TEST_F(ClavierFormTest, AnnulerChangesNothing) {
  ouvrir(7);
  cliquer(30);
  bouton("Annuler")->click();
  EXPECT_EQ(form->result(), QDialog::Rejected);
  // The move to key 30 lived in the form's placement alone. The untouched "020" and "" also show
  // that opening the form does not normalise the list.
  EXPECT_EQ(liste.GetTarif(7).Key, U("020"));
  EXPECT_EQ(liste.GetTarif(8).Key, U(""));
}

TEST_F(ClavierFormTest, ClickingASystemKeyMovesNothing) {
  ouvrir(7);
  // Key 2 holds a system entry, so the click is refused and the selected article stays on key 20
  // instead of moving.
  cliquer(2);  // "Validation"
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].kind, U("system"));
  EXPECT_EQ(ui.shown[0].text, U("Les touches systèmes ne peuvent pas être déplacées"));
  EXPECT_EQ(form->Placement().Selected(), 7);
  EXPECT_EQ(form->Placement().KeyOf(7), 20);
  EXPECT_EQ(form->Placement().KeyOf(2), 2);
}

TEST_F(ClavierFormTest, OpeningOnTheEmptyLastRowSelectsInitialisationWhichStays) {
  // Count() is 11, so position 12 is out of range and Prepare falls back to entry 1.
  ouvrir(liste.Count() + 1);
  EXPECT_EQ(form->Placement().Selected(), 1);
  EXPECT_EQ(listeTouches()->currentText(), U("Initialisation"));
  // Key 40 is free, so here the refusal comes from the selected entry, whereas in the previous
  // test it came from the clicked key.
  cliquer(40);
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].text, U("La touche \"Initialisation\" ne doit pas être déplacée"));
  EXPECT_EQ(form->Placement().KeyOf(1), 1);
  EXPECT_EQ(form->Placement().EntryOnKey(40), 0);
}

TEST_F(ClavierFormTest, TwoEntriesOnAKeyShowTheLaterUntilItMovesAway) {
  ouvrir(1);
  // Entries 9 and 10 both have key 21, and the later one counts as the entry on the key.
  EXPECT_EQ(form->Placement().EntryOnKey(21), 10);  // "Potage du jour"
  cliquer(21);  // the entry shown there becomes the selection, the list follows
  EXPECT_EQ(form->Placement().Selected(), 10);
  EXPECT_EQ(listeTouches()->currentIndex(), 9);
  // Moves entry 10 alone; entry 9 never left key 21, so it becomes the visible one again.
  cliquer(45);
  EXPECT_EQ(form->Placement().KeyOf(10), 45);
  EXPECT_EQ(form->Placement().EntryOnKey(21), 9);  // "Soupe" shows again
}

TEST_F(ClavierFormTest, AKeyPastTheKeyboardIsListedButDrawnNowhere) {
  ouvrir(11);
  EXPECT_EQ(listeTouches()->currentText(), U("Hors clavier"));
  // An empty rectangle is what makes the painting skip both the label and the selection frame,
  // while the box still lists the entry.
  EXPECT_FALSE(form->Geometry().KeyRect(form->Keyboards()[0], 140).has_value());
  // Moving it onto the keyboard puts it in view.
  cliquer(50);
  EXPECT_EQ(form->Placement().KeyOf(11), 50);
}

TEST_F(ClavierFormTest, ThePointerOutlinesTheKeyUnderIt) {
  ouvrir(7);
  survoler(centre(33));
  EXPECT_EQ(form->KeyUnderPointer(), 33);
  // The pointer is on a key, yet 0 is reported because entry 7 is selected and sits there.
  survoler(centre(20));  // the selection's own key
  EXPECT_EQ(form->KeyUnderPointer(), 0);
  // A point that falls on no key.
  survoler(QPoint(2, 2));
  EXPECT_EQ(form->KeyUnderPointer(), 0);
}

TEST_F(ClavierFormTest, TailleMaxAndTheKeyboardChangeTheDrawing) {
  ouvrir(1);
  // 20 pixels less than the picture's height of 373.
  EXPECT_EQ(form->Geometry().H, 353);
  form->findChild<QCheckBox*>(U("ID_TAILLEMAXI"))->setChecked(false);
  // No repaint is needed first, as Geometry() reads the check box on each call.
  EXPECT_EQ(form->Geometry().H, 299);
  form->findChild<QComboBox*>(U("ID_KEYBOARDLIST"))->setCurrentIndex(1);
  EXPECT_EQ(form->Keyboards()[form->CurrentKeyboard() - 1].Name, U("Pavé"));
  // The size box is still unchecked here, and the width comes out 20 pixels below the picture's
  // 619.
  EXPECT_EQ(form->Geometry().W, 599);  // 100 × 20 mm: the width is the narrower room
}

TEST_F(ClavierFormTest, ReadOnlyItCanOnlyBeLookedAt) {
  ouvrir(7);
  form->SetLectureSeule(true);
  EXPECT_FALSE(form->Picture()->isEnabled());
  EXPECT_FALSE(bouton("Valider")->isEnabled());
  EXPECT_FALSE(bouton("Annuler")->isEnabled());
  // The box is disabled through its parent panel, not by a call of its own.
  EXPECT_FALSE(listeTouches()->isEnabled());
  cliquer(30);
  // The disabled picture gets no press, so entry 7 keeps its key.
  EXPECT_EQ(form->Placement().KeyOf(7), 20);
}

TEST_F(ClavierFormTest, WithoutKeyboardTheEditorDoesNotOpen) {
  // Replaces the folder chosen in SetUp, which sets it again for the next test.
  SetDossierClaviers(fixture(U("sans_clavier")));
  EXPECT_THROW(TSetCafeteriaKeyboard editeur, ENoKeyboard);
}

TEST_F(ClavierFormTest, Screenshots) {
  ouvrir(7);
  // The first picture shows two outlines: the selection on key 20 and the hovered free key 33.
  survoler(centre(33));
  ASSERT_TRUE(SaveScreenshot(*form, U("cafeteria_clavier_designation.png")));
  // Switching the mode clears the hovered key, so the second picture keeps the selection's outline
  // alone.
  form->findChild<QRadioButton*>(U("ModeNumero"))->setChecked(true);
  EXPECT_TRUE(form->NumberMode());
  ASSERT_TRUE(SaveScreenshot(*form, U("cafeteria_clavier_numeros.png")));
}
