// The suspension frames on the school, offscreen: a division's or regime's
// grid alone, and an individual's with his division's and regime's rows.
#include "access/suspension_frame.h"
#include "access/suspension_indiv_frame.h"
#include "app/data/cdm2.h"
#include "app/data/cdm2_test_support.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "foundation/ui/skin_test_support.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

namespace {
using namespace Ecole;
constexpr int Marc = Suspensions::Individu;

// Puts the suspension frames on the test school with the client's skin and central modules. The
// helpers imitate the user's typing and choosing, read the grid as text and query the database
// directly, so that a test can compare what is shown with what is stored.
class SuspensionFramesTest : public Cdm2Test {
protected:
  // The program's skin, as the client sets it before any window: the pictures show what the user sees.
  SkinProgramme skin;
  void prepare() override {
    // Services 1 and 5 are put in use so that the combo offers Restauration and Cafétéria, which
    // the tests choose by caption. The every-service entry also depends on the restaurant being in
    // use.
    exec(U("update SERVICE set ACTIF = 1 where ID in (1, 5)"));
    // The exception must exist before the trigger that names it. Together they give the tests a
    // row the database refuses on demand: one whose cause is REFUS.
    exec(U("create exception E_SUSPENSION_REFUSEE 'suspension refusée'"));
    exec(U("create trigger T_SUSPENSION_REFUS for SUSPENSION before insert or update as begin "
           "if (new.CAUSE = 'REFUS') then exception E_SUSPENSION_REFUSEE; end"));
  }
  void SetUp() override {
    Cdm2Test::SetUp();
    // A fatal failure in the base set-up only returns from that function, so it is tested here
    // before anything is built on it.
    if (HasFatalFailure()) return;
    module();
    // The frames reach their datasets through the central modules, so these are made before a test
    // creates a frame.
    centraux = creerModulesCentraux();
  }
  SqlConnection& connexion() { return *serveur->Database(); }
  int compte(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  // The query helper returns one value, so the identifiers are fetched one by one by offset. The
  // order by keeps the offsets stable from one query to the next.
  QSet<int> inactifs(int individu) {
    QSet<int> s;
    const int n = compte(U("select count(*) from SUSPENSION_INACTIF where INDIVIDU = ?"), {individu});
    for (int i = 0; i < n; ++i)
      s.insert(scalar(U("select SUSPENSION from SUSPENSION_INACTIF where INDIVIDU = ? order by SUSPENSION offset ? "
                        "rows fetch next 1 rows only"),
                      {individu, i})
                   .toInt());
    return s;
  }
  // A cell without an item reads as an empty text, so tests need not tell a blank cell from a
  // missing one.
  static QString cellule(const QTableWidget* g, int ligne, int col) {
    const QTableWidgetItem* i = g->item(ligne, col);
    return i ? i->text() : QString();
  }
  // The file's validation around the save.
  void enregistrer(TFSuspensionIndiv& f) {
    // The guard opens the transaction that the frame joins; the rows become final with the commit
    // here, not inside the frame's save.
    WriteGuard g(connexion());
    f.Enregistrer(CDM2()->SuspensionIndivCDS, Marc);
    g.commit();
  }
  // Grouping 2 is a division, with its identifier as the value.
  void chargerDivision(TFSuspension& f, int division) {
    TZylClientDataSet& ds = CDM2()->SuspensionCDS;
    ds.Close();
    ds.SetText(U("select * from SUSPENSION where regroupement = 2 and valeur = ") + QString::number(division));
    ds.Open();
    f.Charger(ds);
  }
  // Setting the index in code does not emit activated, which Qt keeps for a user's choice, so the
  // signal is sent by hand.
  void choisirService(QComboBox* cb, const QString& texte) {
    const int i = cb->findText(texte);
    // A caption that isn't found ends this helper only; the calling test runs on with the failure
    // recorded.
    ASSERT_GE(i, 0) << texte.toStdString();
    cb->setCurrentIndex(i);
    emit cb->activated(i);
  }
  // Types as a user would. After the deletion the cursor goes back to 0, because a masked edit
  // takes characters from the cursor's position on.
  void taper(QLineEdit* e, const QString& texte) {
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    e->setCursorPosition(0);
    QTest::keyClicks(e, texte);
  }
};

TEST_F(SuspensionFramesTest, AMembersFileShowsHisDivisionsRowInOliveAndOnlyItsMarkChanges) {
  TFSuspensionIndiv f;
  f.resize(900, 420);
  f.RemplirServices();
  f.ChargerIndividu(Marc);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  const QTableWidget* g = f.SuspensionGrid;
  // Two inherited rows, his own, and at least one empty row for a new entry.
  EXPECT_GE(g->rowCount(), 2 + Suspensions::NombrePropres + 1) << "the grid grows with the rows";
  // Column 0 is the mark of an active suspension. Inherited rows come first, the division's then
  // the regime's, and column 7 names their origin.
  EXPECT_EQ(cellule(g, 0, 0), U("X"));
  EXPECT_EQ(cellule(g, 0, 1), U("Tous services"));
  EXPECT_EQ(cellule(g, 0, 2), U("Sortie pédagogique"));
  EXPECT_EQ(cellule(g, 0, 7), U("Division"));
  EXPECT_EQ(cellule(g, 1, 7), U("Régime"));
  EXPECT_EQ(cellule(g, 1, 5), U("18:00"));
  // Row 2 is the first of his own, which the school's data already switches off for him.
  EXPECT_EQ(cellule(g, 2, 0), QString()) << "switched off";
  EXPECT_EQ(cellule(g, 2, 7), QString());
  // The olive of the inherited rows; his own must have another colour.
  EXPECT_EQ(g->item(0, 2)->foreground().color(), QColor(128, 128, 0));
  EXPECT_NE(g->item(2, 2)->foreground().color(), QColor(128, 128, 0));
  EXPECT_EQ(f.ServiceCB->itemText(0), U("Tous services"));
  EXPECT_TRUE(SaveScreenshot(SkinProgramme::Habiller(f), U("suspension_indiv.png")));

  f.SetEditable(true);
  // Rows 0 and 1 are inherited, so the first one he can edit is 2.
  EXPECT_EQ(f.LigneCourante(), 2) << "editing starts on his own rows";
  f.SelectionnerLigne(0);
  EXPECT_EQ(f.CauseE->text(), U("Sortie pédagogique"));
  EXPECT_FALSE(f.CauseE->isEnabled());
  EXPECT_FALSE(f.DFinME->isEnabled());
  // The edits are disabled, so their signals are sent directly: the frame itself must refuse the
  // change, whatever the state of its controls.
  emit f.CauseE->textEdited(U("changée"));
  emit f.ServiceCB->activated(1);
  QTest::keyClick(f.SuspensionGrid, Qt::Key_Delete);
  EXPECT_EQ(cellule(g, 0, 2), U("Sortie pédagogique")) << "an inherited row is not written nor emptied";
  EXPECT_EQ(cellule(g, 0, 1), U("Tous services"));
  ASSERT_TRUE(f.CheckBox1->isEnabled());
  // The mark is the one thing that can change on an inherited row: unticking it switches the
  // suspension off for this member alone.
  QTest::mouseClick(f.CheckBox1, Qt::LeftButton);
  EXPECT_EQ(cellule(g, 0, 0), QString());
  EXPECT_TRUE(SaveScreenshot(SkinProgramme::Habiller(f), U("suspension_indiv_edition.png")));

  enregistrer(f);
  // The division's row has joined the one that was already off.
  EXPECT_EQ(inactifs(Marc), (QSet<int>{Suspensions::DeDivision, Suspensions::PremierePropre}));
  // The division's suspension itself is untouched. Its service is still null, whereas a rewritten
  // row would hold 6.
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where ID = ? and SERVICE is null and CAUSE = 'Sortie pédagogique'"),
                   {Suspensions::DeDivision}),
            1);
}

TEST_F(SuspensionFramesTest, OwnRowsAreTypedEmptiedWithDeleteWhileEditingAndTheirLongCauseShown) {
  TFSuspensionIndiv f;
  f.RemplirServices();
  f.ChargerIndividu(Marc);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // Own rows start after the two inherited ones, and the empty entry row follows the last of them.
  const int premiere = 2, nouvelle = 2 + Suspensions::NombrePropres;
  f.SelectionnerLigne(premiere + 4);
  // Delete must do nothing until the frame is editable; the same key on the same row empties it
  // below.
  QTest::keyClick(f.SuspensionGrid, Qt::Key_Delete);
  EXPECT_EQ(cellule(f.SuspensionGrid, premiere + 4, 2), U("Cafétéria 05")) << "not editing: nothing emptied";

  f.SetEditable(true);
  f.SelectionnerLigne(premiere + 4);
  QTest::keyClick(f.SuspensionGrid, Qt::Key_Delete);
  EXPECT_EQ(cellule(f.SuspensionGrid, premiere + 4, 2), QString());
  // The edit follows the emptied row, not only the grid.
  EXPECT_TRUE(f.CauseE->text().isEmpty());

  f.SelectionnerLigne(premiere + 1);
  const QString longue = U("Comportement inadapte a la cafeteria, rappel au reglement interieur");
  // Makes sure the text is long enough to need the memo checked further down.
  ASSERT_GT(longue.size(), 50);
  taper(f.CauseE, longue);
  // Blanks under the mask mean no date: the end is cleared, and saved as null below.
  taper(f.DFinME, U("  /  /    "));
  EXPECT_EQ(cellule(f.SuspensionGrid, premiere + 1, 4), QString());
  // Leaving the row and coming back shows that the memo depends on the current row: hidden for a
  // short cause, visible with the full text for a long one.
  f.SelectionnerLigne(premiere + 2);
  EXPECT_TRUE(f.MemoCause->isHidden());
  f.SelectionnerLigne(premiere + 1);
  EXPECT_FALSE(f.MemoCause->isHidden());
  EXPECT_EQ(f.MemoCause->toPlainText(), longue);

  f.SelectionnerLigne(nouvelle);
  // Unticked first, so that the check after the choice proves that choosing a service on a new row
  // turns the mark on.
  f.CheckBox1->setChecked(false);
  choisirService(f.ServiceCB, U("Restauration"));
  EXPECT_TRUE(f.CheckBox1->isChecked()) << "a new row is active";
  taper(f.CauseE, U("Retards repetes"));
  // The mask supplies the separators: 02062025 becomes 02/06/2025, stored as 2 June 2025.
  taper(f.DDebutME, U("02062025"));
  taper(f.HDebutME, U("1"));
  // Moving the focus away is what completes the hour: the lone 1 becomes 10:00 in the edit and in
  // the grid.
  f.HFinME->setFocus();
  EXPECT_EQ(f.HDebutME->text(), U("10:00")) << "completed on leaving";
  EXPECT_EQ(cellule(f.SuspensionGrid, nouvelle, 5), U("10:00"));
  // Rows 0 to nouvelle make nouvelle + 1 lines, and the fresh empty one adds another.
  EXPECT_EQ(f.SuspensionGrid->rowCount(), nouvelle + 2) << "a new empty row under the one typed";

  enregistrer(f);
  // The emptied row was the fifth of his own, hence the first identifier plus 4. Emptying a row
  // deletes it on saving.
  const int id = Suspensions::PremierePropre + 4;
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where ID = ?"), {id}), 0);
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where ID = ? and FIN is null and CAUSE = ?"),
                   {Suspensions::PremierePropre + 1, longue}),
            1);
  // Grouping 5 is an individual. The hour is stored as a timestamp on the day 1899-12-30, so the
  // comparison must include that date.
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where REGROUPEMENT = 5 and VALEUR = ? and SERVICE = 1 and "
                     "DEBUT = '2025-06-02' and HEURE_DEBUT = '1899-12-30 10:00:00' and CAUSE = 'Retards repetes'"),
                   {Marc}),
            1);
  // One row deleted and one added leave the count as it was.
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where REGROUPEMENT = 5 and VALEUR = ?"), {Marc}),
            Suspensions::NombrePropres);
}

TEST_F(SuspensionFramesTest, ALockedFrameIsDisabledWholeAndNeverEditable) {
  // Both frames take the lock from their common base, so the same checks run on each through a
  // base pointer.
  for (bool indiv : {false, true}) {
    SCOPED_TRACE(indiv ? "individual" : "owner");
    std::unique_ptr<TSuspensionGrille> f;
    if (indiv) f = std::make_unique<TFSuspensionIndiv>();
    else f = std::make_unique<TFSuspension>();
    // The lock is set before editing is asked for: the request must be remembered, yet have no
    // effect until the lock is lifted.
    f->SetVerrouille(true);
    f->SetEditable(true);
    EXPECT_FALSE(f->Editable());
    EXPECT_FALSE(f->isEnabled());
    EXPECT_FALSE(f->CauseE->isEnabled());
    f->SetVerrouille(false);
    EXPECT_TRUE(f->Editable()) << "the host's wish comes back with the lock lifted";
    EXPECT_TRUE(f->isEnabled());
  }
}

TEST_F(SuspensionFramesTest, ADivisionsGridWritesEveryServiceAsSixAndAClearedEndAsNull) {
  TFSuspension f;
  f.resize(760, 330);
  f.RemplirServices();
  // The owner's frame lists the every-service entry last, while the individual's frame lists it
  // first.
  EXPECT_EQ(f.ServiceCB->itemText(f.ServiceCB->count() - 1), U("Tous services"));
  chargerDivision(f, Suspensions::Division);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // The null service in the database is displayed as every service, though the row has not been
  // written yet.
  EXPECT_EQ(cellule(f.SuspensionGrid, 0, 0), U("Tous services")) << "stored without service";
  EXPECT_EQ(cellule(f.SuspensionGrid, 0, 6), QString::number(Suspensions::DeDivision));
  f.SetEditable(true);
  // No row is selected beforehand: loading has left row 0 current, so this clears the end of the
  // division's existing suspension.
  taper(f.DFinME, U("  /  /    "));
  f.SelectionnerLigne(1);
  // Row 1 is the empty line below it; choosing a service there starts a new suspension.
  choisirService(f.ServiceCB, U("Cafétéria"));
  taper(f.CauseE, U("Inventaire"));
  taper(f.DDebutME, U("07042025"));
  EXPECT_TRUE(SaveScreenshot(SkinProgramme::Habiller(f), U("suspension.png")));
  // No transaction is running, so the frame opens and commits its own.
  f.Enregistrer(CDM2()->SuspensionCDS, 2, Suspensions::Division);
  EXPECT_TRUE(prompts.texts().isEmpty());
  // Clearing the end made this an edited row, and saving turned its null service into 6. The row
  // left unedited in the member's test kept its null.
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where ID = ? and SERVICE = 6 and FIN is null"),
                   {Suspensions::DeDivision}),
            1)
      << "an edited row without service is written as every service";
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where REGROUPEMENT = 2 and VALEUR = ? and SERVICE = 5 and "
                     "DEBUT = '2025-04-07'"),
                   {Suspensions::Division}),
            1);
  // Column 6 holds the identifier, which a new row shows only after the save has given it one and
  // the grid has been read again.
  EXPECT_FALSE(cellule(f.SuspensionGrid, 1, 6).isEmpty()) << "reloaded with its id";
}

// Alone, the frame writes in its own transaction: a refused row undoes it
// all, says so and shows what the database holds.
// A date or an hour the mask lets through but no calendar has is said on
// leaving its edit and not taken: the row, the grid and the save keep what
// was there (it used to be dropped without a word, a new row saved without
// its bound).
TEST_F(SuspensionFramesTest, AnImpossibleDateOrHourIsSaidAndNotTaken) {
  TFSuspension f;
  f.RemplirServices();
  chargerDivision(f, Suspensions::Division);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  f.SetEditable(true);
  f.SelectionnerLigne(0);
  // One impossible entry: the edit, the grid column it feeds, the digits typed and the message
  // expected with the mask's separators in place.
  struct Cas {
    QLineEdit* edit;
    int colonne;
    const char* tape;
    const char* message;
  };
  // 31 February, month 13 and hour 25 all fit the digit masks, so only the check on leaving the
  // edit can refuse them.
  const Cas cas[] = {{f.DDebutME, 2, "31022025", "Date incorrecte : 31/02/2025"},
                     {f.DFinME, 3, "14132025", "Date incorrecte : 14/13/2025"},
                     {f.HDebutME, 4, "2500", "Heure incorrecte : 25:00"}};
  for (const Cas& c : cas) {
    // The cell is noted before typing, since the refused entry must leave exactly this text
    // behind.
    const QString avant = cellule(f.SuspensionGrid, 0, c.colonne);
    taper(c.edit, U(c.tape));
    // Return ends the entry and sets off the check, without moving to another control.
    QTest::keyClick(c.edit, Qt::Key_Return);
    EXPECT_EQ(prompts.lastText(), U(c.message)) << c.tape;
    EXPECT_EQ(cellule(f.SuspensionGrid, 0, c.colonne), avant) << c.tape;
    EXPECT_EQ(c.edit->text(), avant.isEmpty() ? c.edit->text() : avant) << c.tape << ": shown as the row keeps it";
  }
  const int messages = int(prompts.texts().size());
  // One message for each refused entry, none repeated by the restored text.
  EXPECT_EQ(messages, 3);
  f.Enregistrer(CDM2()->SuspensionCDS, 2, Suspensions::Division);
  // The save writes the bounds the row had from the start; the refused hour leaves a null, not a
  // partial value.
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where ID = ? and DEBUT = '2025-03-10' and FIN = '2025-03-14' "
                     "and HEURE_DEBUT is null"),
                   {Suspensions::DeDivision}),
            1);
}

TEST_F(SuspensionFramesTest, ARefusedRowAloneRollsBackShowsTheMessageAndReloads) {
  TFSuspension f;
  f.RemplirServices();
  chargerDivision(f, Suspensions::Division);
  f.SetEditable(true);
  // A valid change to the stored row goes into the same save as the refused one, to show that both
  // are undone together.
  taper(f.CauseE, U("Nouvelle cause"));
  f.SelectionnerLigne(1);
  choisirService(f.ServiceCB, U("Restauration"));
  // This cause makes the trigger raise when the new row is inserted.
  taper(f.CauseE, U("REFUS"));
  f.Enregistrer(CDM2()->SuspensionCDS, 2, Suspensions::Division);
  EXPECT_EQ(prompts.texts(), QStringList{U("Toutes les modifications n'ont pu être validées.")});
  // Only the row that was there before remains.
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where REGROUPEMENT = 2 and VALEUR = ?"), {Suspensions::Division}),
            1);
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where CAUSE = 'Nouvelle cause'")), 0);
  // The reload has put back the stored cause and emptied the second line, so the grid no longer
  // shows either entry.
  EXPECT_EQ(cellule(f.SuspensionGrid, 0, 1), U("Sortie pédagogique"));
  EXPECT_EQ(cellule(f.SuspensionGrid, 1, 0), QString());
  // The frame's own transaction must not stay open after the failure.
  EXPECT_FALSE(connexion().InTransaction());

  // Inside the host's transaction the error is the host's.
  f.SelectionnerLigne(1);
  choisirService(f.ServiceCB, U("Restauration"));
  taper(f.CauseE, U("REFUS"));
  prompts.shown.clear();
  // With a transaction already running, the frame joins it and neither shows a message nor decides
  // the outcome.
  connexion().StartTransaction();
  EXPECT_NE(MessageErreur([&] { f.Enregistrer(CDM2()->SuspensionCDS, 2, Suspensions::Division); }).indexOf(U("refusée")),
            -1);
  // The transaction is still open after the error; ending it is left to the host, played here by
  // the rollback.
  EXPECT_TRUE(connexion().InTransaction());
  connexion().Rollback();
  EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST_F(SuspensionFramesTest, DeletingTheOwnerDeletesItsSuspensionsAndTheirSwitchOffs) {
  // Gives the division's suspension a switch-off for this member, beside the one he has on a
  // suspension of his own.
  exec(U("insert into SUSPENSION_INACTIF (ID, INDIVIDU, SUSPENSION) values (14299, ?, ?)"), {Marc, Suspensions::DeDivision});
  TFSuspension f;
  // Nothing is loaded into the grid: the deletion works from the grouping and value alone.
  f.SupprimerSuspensions(2, Suspensions::Division);
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where REGROUPEMENT = 2 and VALEUR = ?"), {Suspensions::Division}),
            0);
  // Only the switch-off tied to the deleted suspension has gone; the one on his own row stays.
  EXPECT_EQ(inactifs(Marc), QSet<int>{Suspensions::PremierePropre});
  // A suspension under another grouping is untouched, so the deletion is limited to the owner
  // given.
  EXPECT_EQ(compte(U("select count(*) from SUSPENSION where REGROUPEMENT = 3 and VALEUR = ?"), {Suspensions::QfMois}), 1);
}
}  // namespace
