// The frames of the individual's file for the access calendar, the weekly
// passages and the late arrivals, and the calendar options, offscreen.
#include "access/calendrier_acces.h"
#include "access/calendrier_frame.h"
#include "access/calendrier_options_dialog.h"
#include "access/calendrier_passages_frame.h"
#include "access/pass_semaine.h"
#include "access/pass_semaine_test_lignes.h"
#include "access/retard_frame.h"
#include "access/retards.h"
#include "foundation/common/workstation.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_string_grid.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/recording_user_interaction.h"
#include "foundation/ui/skin_test_support.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace {

namespace Cal = Ecole::Calendriers;

// Base of the three groups of tests below. GoogleTest builds a new object for each test, so the
// answers queued in ui by one test cannot reach the next; a static member of a frame has no such
// protection and must be put back by hand.
class FramesCalendrierTest : public EcoleConnecteeTest {
protected:
  // The program's skin, as the client sets it before any window: the pictures show what the user sees.
  SkinProgramme skin;
  // Number of days stored for one individual, one row per day. The copy test compares it with
  // JoursAnnee to show that a whole year was written.
  int lignes(int individu) {
    return scalar(U("select count(*) from CALENDRIER_ACCES where INDIVIDU = ?"), {individu}).toInt();
  }
  // A click on a cell of the grid, as the mouse gives it.
  static void cliquer(TFrameCalendrier& f, int colonne, int ligne, Qt::MouseButton bouton = Qt::LeftButton) {
    // The cell must be on screen to be hit, which is why the tests that click call SetLeftCol(1)
    // first. Only the press is sent, without a release: the reactions checked afterwards are those
    // to the press.
    const QRect r = f.grid->RectCellule(colonne, ligne);
    QTest::mousePress(f.grid, bouton, {}, r.center());
  }
  // Gives the captions in menu order. The flag belongs to the action, so the menu can be checked
  // without being opened.
  QStringList visibles(QMenu* menu) {
    QStringList l;
    for (QAction* a : menu->actions())
      if (a->isVisible()) l << a->text();
    return l;
  }
  // The expected texts hold French dates, such as "03 févr. 2025", so the locale must not depend
  // on the machine that runs the tests.
  LocaleScope francais;
  // Stands in for the message boxes: a test puts its replies in answers, in the order of the
  // questions, and reads back what was shown with lastText.
  RecordingUserInteraction ui;
};

// ---------------------------------------------------------------- the calendar

TEST_F(FramesCalendrierTest, ShowsTheIndividualOnTodaysWeek) {
  // The clock decides the first column shown. The calendar's first cell is Monday 19 August 2024;
  // 15 January 2025 is 149 days later, and 149 / 7 + 1 gives column 22, with 149 % 7 + 1 giving
  // row 3, Wednesday.
  ClockScope horloge(DateTime::fromDateTime(2025, 1, 15, 10, 0));
  TFrameCalendrier f;
  f.resize(1100, 320);
  f.LoadIndividu(Cal::Complet);
  EXPECT_EQ(f.labelAnnee->text(), U("Année scolaire 2024/2025"));
  EXPECT_EQ(f.PanelDisplayIndividu->text(), U("GARCIA Inès"));
  EXPECT_EQ(f.grid->LeftCol(), 22);
  EXPECT_FALSE(f.BtnEnregistrer->isEnabled());
  // RectCellule and CelluleEn must be inverses even when scrolled. The titles do not scroll: with
  // column 22 leftmost, the top left corner is still cell (0, 0).
  EXPECT_EQ(f.grid->CelluleEn(f.grid->RectCellule(25, 3).center()), QPoint(25, 3));
  EXPECT_EQ(f.grid->CelluleEn(QPoint(10, 10)), QPoint(0, 0));
  // Colours of the three states and of the titles, Windows values read as $00BBGGRR.
  EXPECT_EQ(f.CouleurCellule(22, 1), QColor(0x88, 0xD2, 0x5B));
  // The Windows value $006C80EE, for instance, has blue 6C, green 80 and red EE, hence this order
  // of the bytes in QColor.
  EXPECT_EQ(f.CouleurCellule(22, 3), QColor(0xEE, 0x80, 0x6C));
  EXPECT_EQ(f.CouleurCellule(22, 6), QColor(0xDD, 0xDD, 0xDD));
  // The title column changes colour with the edit state, so the same cell is read before and after
  // SetEditable.
  EXPECT_EQ(f.CouleurCellule(0, 3), QColor(0x73, 0x8D, 0xA8));
  f.SetEditable(true);
  EXPECT_EQ(f.CouleurCellule(0, 3), QColor(0x4A, 0x68, 0xB5));
  EXPECT_EQ(f.CouleurCellule(49, 3), QColor(0xDD, 0xDD, 0xDD));
}

// A new frame is read-only until SetEditable(true). The click must neither toggle the day nor
// leave a selection behind, since the menu's commands act on that selection.
TEST_F(FramesCalendrierTest, ReadOnlyTheMouseChangesNothing) {
  TFrameCalendrier f;
  f.resize(1100, 320);
  f.LoadIndividu(Cal::Complet);
  f.grid->SetLeftCol(1);
  cliquer(f, 2, 3);
  EXPECT_EQ(f.Modele().Etat(2, 3), TCalendrierGrille::PasAcces);
  EXPECT_EQ(f.Modele().Selection, QPoint(-1, -1));
  // PreparerPopup chooses the menu by the edit state. The read-only one offers no command that
  // changes the grid.
  EXPECT_EQ(f.PreparerPopup(), f.PopupMenuNoEditable);
  EXPECT_EQ(visibles(f.PopupMenuNoEditable),
            (QStringList{U("Fermer"), U("calendrier : Copier"),
                         U("calendrier : copier le calendrier courant sur les individus -> "), U("Options")}));
  f.Enregistrer();
  EXPECT_FALSE(f.Modele().Modifie());
}

// Follows one edit from the mouse to the table: clicks change the model, a menu command changes a
// whole row of it, and only Enregistrer writes to CALENDRIER_ACCES.
TEST_F(FramesCalendrierTest, EditableClicksToggleDaysAndKeepTitlesForThePopup) {
  TFrameCalendrier f;
  f.resize(1100, 320);
  f.LoadIndividu(Cal::Complet);
  f.SetEditable(true);
  f.grid->SetLeftCol(1);
  // A toggle goes to "no access" from any state but that one, so this undefined day becomes
  // PasAcces on the first click and Acces on the second. The middle button toggles like the left
  // one.
  cliquer(f, 2, 6);  // a Saturday, not defined
  EXPECT_EQ(f.Modele().Etat(2, 6), TCalendrierGrille::PasAcces);
  cliquer(f, 2, 6, Qt::MiddleButton);
  EXPECT_EQ(f.Modele().Etat(2, 6), TCalendrierGrille::Acces);
  EXPECT_EQ(f.Modele().Selection, QPoint(-1, -1));
  // Column 0 holds the names of the days. A click there selects the title instead of toggling, and
  // row 3 makes the menu speak of Wednesday and hides the week commands.
  cliquer(f, 0, 3);
  EXPECT_EQ(f.Modele().Selection, QPoint(0, 3));
  QMenu* menu = f.PreparerPopup();
  EXPECT_EQ(menu, f.PopupMenu1);
  EXPECT_TRUE(visibles(menu).contains(U("+ Tout acces pour le mercredi")));
  EXPECT_FALSE(visibles(menu).contains(U("Semaine : Copier les accès de la semaine")));
  cliquer(f, 4, 0);
  EXPECT_EQ(f.Modele().Selection, QPoint(4, 0));
  cliquer(f, 4, 2, Qt::RightButton);  // a right click keeps the day selected
  EXPECT_EQ(f.Modele().Selection, QPoint(4, 2));
  // The state is checked as well as the selection: a right click that toggled would change the day
  // each time the user opens the menu.
  EXPECT_EQ(f.Modele().Etat(4, 2), TCalendrierGrille::Acces);
  f.PopupMenu1->hide();
  // The item chosen works on the grid only, then clears the selection.
  f.Modele().Selection = QPoint(0, 3);
  // The selection was set directly on the model, so the menu has to be prepared again for its
  // captions and visible items to match it.
  f.PreparerPopup();
  for (QAction* a : f.PopupMenu1->actions())
    if (a->text() == U("+ Tout acces pour le mercredi")) a->trigger();
  // Cell (30, 3) is 29 * 7 + 2 = 205 days after 19 August 2024, that is 12 March 2025, the day
  // queried in the table just below. The grid has changed but the row still holds 1, no access.
  EXPECT_EQ(f.Modele().Etat(30, 3), TCalendrierGrille::Acces);
  EXPECT_EQ(f.Modele().Selection, QPoint(-1, -1));
  EXPECT_EQ(scalar(U("select NOACCES from CALENDRIER_ACCES where INDIVIDU = 16 and JOUR = '2025-03-12'")), QVariant(1));

  f.Enregistrer();
  // After saving, both edits are in the table: the Wednesday changed by the menu and Saturday 31
  // August, cell (2, 6), changed by the clicks. NOACCES is 0 where access is given.
  EXPECT_EQ(scalar(U("select NOACCES from CALENDRIER_ACCES where INDIVIDU = 16 and JOUR = '2025-03-12'")), QVariant(0));
  EXPECT_EQ(scalar(U("select NOACCES from CALENDRIER_ACCES where INDIVIDU = 16 and JOUR = '2024-08-31'")), QVariant(0));
  EXPECT_FALSE(f.Modele().Modifie());
}

TEST_F(FramesCalendrierTest, AnnulerDropsTheChangesAndAnEmptyCalendarSavesNothing) {
  TFrameCalendrier f;
  f.LoadIndividu(Cal::AvecTrou);
  f.SetEditable(true);
  // The day starts as Acces, so the toggle makes it PasAcces; the cancel button must bring back
  // the state that was loaded.
  f.Modele().Basculer(3, 3);
  f.BtnAnnuler->click();
  EXPECT_EQ(f.Modele().Etat(3, 3), TCalendrierGrille::Acces);
  EXPECT_FALSE(f.Modele().Modifie());
  // The file's "Vider": grey, nobody, nothing to save.
  f.LoadIndividu(0);
  EXPECT_EQ(f.PanelDisplayIndividu->text(), QString());
  // With individual 0 the grid can still be toggled, so there is a change at hand when the save
  // button is clicked. Comparing the row count before and after shows that none of it is written.
  f.Modele().Basculer(3, 3);
  const int avant = scalar(U("select count(*) from CALENDRIER_ACCES")).toInt();
  f.BtnEnregistrer->click();
  EXPECT_EQ(scalar(U("select count(*) from CALENDRIER_ACCES")).toInt(), avant);
}

TEST_F(FramesCalendrierTest, CopiesTheStoredCalendarOntoTheSelection) {
  // ChoisirIndividus is a static function pointer or functor shared by all the frames of the
  // process. It is kept here and put back after the trigger, or later tests would use this stub.
  const auto precedent = TFrameCalendrier::ChoisirIndividus;
  TFrameCalendrier::ChoisirIndividus = [](QWidget*, QString& jointures, QString& condition) {
    jointures.clear();
    // The condition is a piece of SQL that begins with "and", ready to be added to a where clause.
    // It limits the copy to individual 20, so no dialog is needed to choose.
    condition = U(" and INDIVIDU.ID = 20");
    return true;
  };
  TFrameCalendrier f;
  f.LoadIndividu(Cal::Complet);
  f.Modele().Executer(TCalendrierGrille::CalendrierTousAcces);  // unsaved: not copied
  // The copy asks for a confirmation first; without this reply the test would not control what
  // happens next.
  ui.answers = {MsgButton::Oui};
  f.ActionCopierVersIndividus->trigger();
  TFrameCalendrier::ChoisirIndividus = precedent;
  EXPECT_EQ(lignes(Ecole::Individu::GirardLina), Cal::JoursAnnee);
  // The source is the stored calendar: this Wednesday is still without access in the copy,
  // although the grid on screen had just been set to access everywhere.
  EXPECT_EQ(scalar(U("select NOACCES from CALENDRIER_ACCES where INDIVIDU = 20 and JOUR = '2025-03-12'")), QVariant(1));
  EXPECT_EQ(ui.lastText(), U("Traitement terminé"));
}

TEST_F(FramesCalendrierTest, Screenshots) {
  ClockScope horloge(DateTime::fromDateTime(2025, 1, 15, 10, 0));
  TFrameCalendrier f;
  f.resize(1150, 290);
  f.LoadIndividu(Cal::AvecTrou);
  f.grid->SetLeftCol(10);
  RenderScreenshot(SkinProgramme::Habiller(f), U("calendrier_acces_lecture.png"));

  f.SetEditable(true);
  // Two days and a selected week title are set through the model, so that the picture shows edited
  // cells and the menu of column 15 without any mouse event.
  f.Modele().SetEtat(12, 3, TCalendrierGrille::PasAcces);
  f.Modele().SetEtat(14, 1, TCalendrierGrille::PasAcces);
  f.Modele().Selection = QPoint(15, 0);
  SkinProgramme::Appliquer(f);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  QMenu* menu = f.PreparerPopup();
  menu->adjustSize();
  // The menu is a window of its own, which grab() on the frame does not include. It is grabbed
  // separately and painted on the image where a right click on the week title would open it.
  QImage image = f.grab().toImage();
  {
    // The painter lives in its own block so that it has finished with the image before the image
    // is saved.
    QPainter p(&image);
    const QPoint ou = f.grid->mapTo(&f, f.grid->RectCellule(15, 0).center());
    p.drawImage(ou, menu->grab().toImage());
  }
  ASSERT_TRUE(image.save(ScreenshotFolder() + U("/calendrier_acces_edition.png")));
  f.hide();

  TFormCalendrierAccesOptions options(f.Module(), nullptr);
  RenderScreenshot(SkinProgramme::Habiller(options), U("calendrier_acces_options.png"));
}

// ---------------------------------------------------------------- options

TEST_F(FramesCalendrierTest, OptionsChangeTheYearAndDeleteEveryCalendar) {
  // The dialog works on the data module it is given and needs no calendar frame around it.
  TDataModCalendrierAcces dm;
  TFormCalendrierAccesOptions o(dm, nullptr);
  EXPECT_EQ(o.windowTitle(), U("Options du calendrier des accès"));
  EXPECT_EQ(o.LabelCurrentYear->text(), U("2024"));
  EXPECT_EQ(o.EditNewYear->text(), U("2025"));
  EXPECT_TRUE(o.CheckBoxCopier->isChecked());
  o.EditNewYear->setText(U("2025"));
  // Changing the year moves the stored days as well as the parameter. 364 days are exactly 52
  // weeks, so each day keeps its weekday: Monday 19 August 2024 becomes Monday 18 August 2025.
  o.BtnChangerAnnee->click();
  EXPECT_EQ(ui.lastText(), U("Traitement terminé, veuillez relancer l'application pour afficher les nouveaux calendriers"));
  EXPECT_FALSE(o.PanelProgression->isVisible());
  EXPECT_EQ(scalar(U("select CONTENT from PARAMETERS where \"SECTION\" = 'calendrier'")).toString(), U("2025"));
  // Inès's and Alice's calendars moved on 364 days, the 2024 range deleted.
  EXPECT_EQ(scalar(U("select NOACCES from CALENDRIER_ACCES where INDIVIDU = 16 and JOUR = '2025-08-18'")), QVariant(0));
  EXPECT_EQ(scalar(U("select count(*) from CALENDRIER_ACCES where JOUR <= '2025-07-17'")).toInt(), 0);

  // Two clicks, two replies in order: the first is refused and must leave the rows in place, the
  // second is accepted and empties the table.
  ui.answers = {MsgButton::Non, MsgButton::Oui};
  o.BtnSupprimerTout->click();
  EXPECT_GT(scalar(U("select count(*) from CALENDRIER_ACCES")).toInt(), 0);
  o.BtnSupprimerTout->click();
  EXPECT_EQ(scalar(U("select count(*) from CALENDRIER_ACCES")).toInt(), 0);
  EXPECT_EQ(ui.lastText(), U("Traitement terminé"));
}

// ---------------------------------------------------------------- weekly passages

class FramePassagesTest : public FramesCalendrierTest {
protected:
  // The base SetUp comes first because the passages are inserted into the database it prepares.
  void SetUp() override {
    FramesCalendrierTest::SetUp();
    for (const QString& l : LignesSemainePassages()) exec(l);
  }
  // Takes the column first, like the calendar's helpers, while model()->index wants the row first.
  // The point read is near the bottom right corner of the cell, 10 pixels in and 6 up.
  static QColor pixel(TFrameCalendrierPassages& f, int colonne, int ligne) {
    const QImage image = f.Grid->viewport()->grab().toImage();
    const QRect r = f.Grid->visualRect(f.Grid->model()->index(ligne, colonne));
    return image.pixelColor(r.right() - 10, r.bottom() - 6);
  }
};

TEST_F(FramePassagesTest, ShowsTheWeekAndMovesByWeeks) {
  // 5 February 2025 is a Wednesday; the frame must go back to Monday the 3rd, in ISO week 6.
  ClockScope horloge(DateTime::fromDateTime(2025, 2, 5, 12, 0));
  TFrameCalendrierPassages f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  EXPECT_EQ(f.Grid->columnCount(), 10);
  EXPECT_EQ(f.Grid->rowCount(), 6);
  EXPECT_EQ(f.Grid->columnWidth(3), 55);
  EXPECT_EQ(f.Grid->rowHeight(3), 30);
  EXPECT_EQ(f.Precedent->text(), QString());
  // The second argument decides whether the expected presence can be asked for: the check box is
  // hidden with 3 and shown with 1. isHidden() reads the box's own flag.
  f.SetIndividu(Cal::Complet, 3);
  EXPECT_TRUE(f.CBPresencePrevue->isHidden());
  f.SetIndividu(Cal::Complet, 1);
  EXPECT_FALSE(f.CBPresencePrevue->isHidden());
  EXPECT_EQ(f.PanelDisplaySem->text(), U("Semaine 6  : 03 févr. 2025 -> 09 févr. 2025"));
  // The titles are in row 5, below the meals, and column 0 holds the names of the meals; the days
  // therefore start at column 1.
  EXPECT_EQ(f.Grid->item(5, 1)->text(), U("Lun 3"));
  EXPECT_EQ(f.Grid->item(5, 9)->text(), U("Cumul"));
  EXPECT_EQ(f.Grid->item(4, 0)->text(), U(" Autre"));
  EXPECT_EQ(pixel(f, 1, 2), QColor(0x8F, 0xD6, 0x41));  // Monday's lunch
  EXPECT_EQ(pixel(f, 1, 3), QColor(0x55, 0x9B, 0xC1));  // Monday's dinner
  EXPECT_EQ(pixel(f, 5, 1), QColor(0xE4, 0xD9, 0x43));  // Friday's breakfast
  EXPECT_EQ(pixel(f, 4, 4), QColor(0xD5, 0xC8, 0xBF));  // Thursday's afternoon meal
  EXPECT_EQ(pixel(f, 2, 2), QColor(0xCA, 0xCA, 0xCA));  // Tuesday: refused, not counted
  RenderScreenshot(SkinProgramme::Habiller(f), U("calendrier_passages.png"));

  f.Suivant->click();
  EXPECT_EQ(f.PanelDisplaySem->text(), U("Semaine 7  : 10 févr. 2025 -> 16 févr. 2025"));
  // Jour(8) lies beyond the seven days of the week. Its lunch figure is 0 for the following week
  // and 2 again on coming back, which shows that the passages are read anew for each week.
  EXPECT_EQ(f.PassSemaine->Jour(8).Midi, 0);
  f.Precedent->click();
  EXPECT_EQ(f.PassSemaine->Jour(8).Midi, 2);
}

TEST_F(FramePassagesTest, TheSkinOfType1CaptionsTheButtons) {
  // The setting belongs to one workstation, so the row carries this computer's name. It is
  // inserted before the frame is built, because the captions are checked straight after
  // construction.
  exec(U("insert into PARAMETERS (\"SECTION\", NAME, COMPUTER, CONTENT) values ('general', 'TYPE_SKIN', ?, '1')"),
       {GetNomOrdinateur()});
  TFrameCalendrierPassages f;
  EXPECT_EQ(f.Precedent->text(), U("<"));
  EXPECT_EQ(f.Suivant->text(), U(">"));
}

TEST_F(FramePassagesTest, ExpectedPresenceIsDroppedWhenTheWeekChanges) {
  ClockScope horloge(DateTime::fromDateTime(2025, 2, 5, 12, 0));
  TFrameCalendrierPassages f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  f.SetIndividu(Cal::Complet, 1);
  f.CBPresencePrevue->click();
  EXPECT_TRUE(f.PassSemaine->PresencePrevue);
  // Tuesday's lunch goes from 0 to -1, a mark for the display and not a number of passages:
  // Jour(8) stays at 2 and the cell takes another colour.
  EXPECT_EQ(f.PassSemaine->Jour(2).Midi, -1);
  EXPECT_EQ(f.PassSemaine->Jour(8).Midi, 2);
  EXPECT_EQ(pixel(f, 2, 2), QColor(0xDD, 0xDC, 0xCA));
  RenderScreenshot(SkinProgramme::Habiller(f), U("calendrier_passages_presence.png"));
  f.Suivant->click();
  // Moving to another week clears both the box and the flag in PassSemaine; if only one were
  // cleared, the box would no longer tell what the grid shows. Back on the first week, Tuesday is
  // 0 again.
  EXPECT_FALSE(f.CBPresencePrevue->isChecked());
  EXPECT_FALSE(f.PassSemaine->PresencePrevue);
  f.Precedent->click();
  EXPECT_EQ(f.PassSemaine->Jour(2).Midi, 0);
}

// ---------------------------------------------------------------- late arrivals

class FrameRetardTest : public FramesCalendrierTest {
protected:
  // Turns the late arrivals on for all workstations. The tests call it before building the frame;
  // without the row, Actif() is false, as the first test checks.
  void activer() {
    exec(U("insert into PARAMETERS (\"SECTION\", NAME, COMPUTER, CONTENT) values ('general', 'retard', '<GLOBAL>', '1')"));
  }
  // The frame shown with GARCIA Inès's list, in the file's edit state.
  void montrerEnEdition(TFrameRetard& f) {
    // ASSERT_TRUE returns from this helper only, not from the test. Callers therefore wrap the
    // call in ASSERT_NO_FATAL_FAILURE, so that they stop too.
    f.resize(640, 260);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.Charger(Cal::Complet);
    f.SetEdition(true);
  }
};

TEST_F(FrameRetardTest, OffItNeitherReadsNorWrites) {
  TFrameRetard f;
  EXPECT_FALSE(f.Actif());
  f.Charger(Cal::Complet);
  // Switched off, the list is not even opened, and the edit state does not enable the grid. Saving
  // must then pass without an open dataset.
  EXPECT_FALSE(f.Retards->CDS.Active());
  f.SetEdition(true);
  EXPECT_FALSE(f.DBCtrlGrid->isEnabled());
  f.Enregistrer();
}

TEST_F(FrameRetardTest, TheListsFollowTheCurrentPeriod) {
  activer();
  TFrameRetard f;
  EXPECT_EQ(f.ComboTrimestre->currentText(), U("2"));
  EXPECT_EQ(f.ComboAnnee->GetSelectedCaption(), U("2024/2025"));
  // A school year is identified by its first year, so "2024/2025" has the ID 2024.
  EXPECT_EQ(f.ComboAnnee->GetSelectedIntID(), 2024);
  EXPECT_EQ(f.ComboAnnee->itemText(0), U("2003/2004"));
  EXPECT_EQ(f.ComboAnnee->itemText(f.ComboAnnee->count() - 1), U("2025/2026"));
  f.Charger(Cal::Complet);
  EXPECT_EQ(f.LabelNombre->text(), U("3"));
  // Choosing another quarter reads the list again for the same individual: 3 late arrivals become
  // 0, while Individu() does not change.
  f.ComboTrimestre->setCurrentIndex(0);
  EXPECT_EQ(f.LabelNombre->text(), U("0"));
  EXPECT_EQ(f.Retards->Individu(), Cal::Complet);
}

TEST_F(FrameRetardTest, EditingInsertsWithTheKeysAndSaves) {
  activer();
  // The new row takes its day and time from the clock; the query after saving looks for exactly
  // 2025-02-03 and 08:20:00.
  ClockScope horloge(DateTime::fromDateTime(2025, 2, 3, 8, 20));
  TFrameRetard f;
  f.resize(640, 260);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  f.Charger(Cal::Complet);
  EXPECT_FALSE(f.DBCtrlGrid->isEnabled());
  QTest::keyClick(f.DBCtrlGrid, Qt::Key_Insert);
  EXPECT_EQ(f.Retards->CDS.RecordCount(), 3) << "not while the file is not edited";
  f.SetEdition(true);
  EXPECT_TRUE(f.DBCtrlGrid->isEnabled());
  // The plus key of the numeric keypad opens a new row, and the dataset stays in Insert until
  // Post.
  QTest::keyClick(f.DBCtrlGrid, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(f.Retards->CDS.State(), DataSetState::Insert);
  f.Retards->CDS.FieldByName(U("MOTIF")).SetAsString(U("Panne de réveil"));
  f.Retards->CDS.FieldByName(U("RETARD_MINUTES")).SetAsInteger(20);
  f.Retards->CDS.Post();
  EXPECT_EQ(f.Retards->CDS.RecordCount(), 4);
  EXPECT_EQ(f.Retards->CDS.RecNo(), 4);
  EXPECT_EQ(f.LabelNombre->text(), U("4"));
  RenderScreenshot(SkinProgramme::Habiller(f), U("retards_edition.png"));
  f.Enregistrer();
  EXPECT_EQ(scalar(U("select count(*) from RETARD where INDIVIDU = 16 and JOUR = '2025-02-03' and HEURE = '08:20:00'"))
                .toInt(),
            1);
  // The new row is the fourth, so going back to the first one deletes a row that was already
  // stored. Of the 4 saved, 3 remain.
  f.Retards->CDS.First();
  QTest::keyClick(f.DBCtrlGrid, Qt::Key_Delete);
  f.Enregistrer();
  EXPECT_EQ(scalar(U("select count(*) from RETARD where INDIVIDU = 16")).toInt(), 3);
}

// Another quarter or year chosen while rows are typed and not yet saved:
// the list is not read again (it would drop them without a word); the
// period stays and the rows are saved with the file.
TEST_F(FrameRetardTest, APeriodChangeKeepsTheRowsTypedAndNotSaved) {
  activer();
  TFrameRetard f;
  f.Charger(Cal::Complet);
  f.SetEdition(true);
  // The two passes share one frame and one list. The first leaves its row unposted; inserting
  // again in the second posts it, hence 3 rows shown in the first pass and 3 + 2 = 5 in the
  // second.
  for (bool saisieEnCours : {true, false}) {
    SCOPED_TRACE(saisieEnCours ? "row being typed" : "row posted, not saved");
    ui.shown.clear();
    f.BtnInserer->click();
    f.Retards->CDS.FieldByName(U("MOTIF")).SetAsString(saisieEnCours ? U("Grève des bus") : U("Panne de réveil"));
    if (!saisieEnCours) f.Retards->CDS.Post();
    f.ComboTrimestre->setCurrentIndex(0);
    EXPECT_EQ(ui.lastText(), U("Les retards saisis ne sont pas enregistrés : validez ou annulez la fiche avant de "
                               "changer de période."));
    // The combo boxes must return to the period still shown, or the rows would appear under a
    // quarter or a year that is not theirs.
    EXPECT_EQ(f.ComboTrimestre->currentText(), U("2"));
    EXPECT_EQ(f.Retards->Trimestre(), 2);
    f.ComboAnnee->SelectID(U("2023"));
    EXPECT_EQ(f.ComboAnnee->GetSelectedIntID(), 2024);
    EXPECT_EQ(f.LabelNombre->text(), saisieEnCours ? U("3") : U("5")) << "the list as it was";
  }
  // Both rows are found under quarter 2 of 2024, the period in which they were typed, despite the
  // attempts to leave it.
  f.Enregistrer();
  EXPECT_EQ(scalar(U("select count(*) from RETARD where INDIVIDU = ? and TRIMESTRE = 2 and ANNEE = 2024 and "
                     "MOTIF in ('Grève des bus', 'Panne de réveil')"),
                   {Cal::Complet})
                .toInt(),
            2);
  // Saved, the period may change.
  ui.shown.clear();
  f.ComboTrimestre->setCurrentIndex(0);
  EXPECT_TRUE(ui.shown.isEmpty()) << ui.texts().join(U(" | ")).toStdString();
  EXPECT_EQ(f.Retards->Trimestre(), 1);
  EXPECT_EQ(f.LabelNombre->text(), U("0"));
}

// Minutes late are typed without a sign: "-7" gives 7.
TEST_F(FrameRetardTest, MinutesLateCannotBeTypedNegative) {
  activer();
  TFrameRetard f;
  ASSERT_NO_FATAL_FAILURE(montrerEnEdition(f));
  f.BtnInserer->click();
  f.Retards->CDS.FieldByName(U("MOTIF")).SetAsString(U("Panne"));
  f.Retards->CDS.Post();
  // RecNo counts from 1 and the rows of the model from 0, hence the - 1. Column 3 is the minutes.
  const QModelIndex minutes = f.DBCtrlGrid->model()->index(f.Retards->CDS.RecNo() - 1, 3);
  f.DBCtrlGrid->setCurrentIndex(minutes);
  f.DBCtrlGrid->edit(minutes);
  // The view gives no direct access to the editor it opens, but the editor takes the focus. The
  // second check makes sure that it did not stay on the grid.
  QWidget* editeur = QApplication::focusWidget();
  ASSERT_NE(editeur, nullptr);
  ASSERT_NE(editeur, f.DBCtrlGrid) << "the cell's editor";
  // The whole value is selected so that the typed text replaces it. The editor may be a spin box
  // or a line edit; the cast that does not match gives null and is skipped.
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(editeur)) spin->selectAll();
  if (auto* ligne = qobject_cast<QLineEdit*>(editeur)) ligne->selectAll();
  QTest::keyClicks(editeur, U("-7"));
  // What the view does on Return: the cell takes the editor's value.
  f.DBCtrlGrid->itemDelegate()->setModelData(editeur, f.DBCtrlGrid->model(), minutes);
  EXPECT_EQ(minutes.data().toString(), U("7"));
  f.Enregistrer();
  // list() joins the values of all the rows found, so "7" also proves that a single row was saved
  // with this reason.
  EXPECT_EQ(scalar(U("select list(RETARD_MINUTES) from RETARD where INDIVIDU = ? and MOTIF = 'Panne'"), {Cal::Complet})
                .toString(),
            U("7"));
}

// "-" and Delete remove the highlighted row, reached by the keys as by a
// click; the row shown current is the record's.
TEST_F(FrameRetardTest, DeleteRemovesTheHighlightedRowReachedByKeysOrClick) {
  activer();
  TFrameRetard f;
  ASSERT_NO_FATAL_FAILURE(montrerEnEdition(f));
  QAbstractItemModel& modele = *f.DBCtrlGrid->model();
  // Describes each row by its first two columns. Comparing whole lists shows which row went, where
  // a count would accept the removal of the wrong one.
  const auto lignes = [&] {
    QStringList l;
    for (int i = 0; i < modele.rowCount(); ++i)
      l << modele.index(i, 0).data().toString() + U(" ") + modele.index(i, 1).data().toString();
    return l;
  };
  ASSERT_EQ(modele.rowCount(), 3);
  f.DBCtrlGrid->setFocus();
  f.Retards->CDS.First();
  ASSERT_EQ(f.DBCtrlGrid->currentIndex().row(), 0);
  // A key: Down, then Delete.
  QStringList attendues = lignes();
  // The key moves the grid's current row; Delete acts on the dataset's record. Row 1 disappears
  // only if the record followed the highlight.
  QTest::keyClick(f.DBCtrlGrid, Qt::Key_Down);
  ASSERT_EQ(f.DBCtrlGrid->currentIndex().row(), 1);
  attendues.removeAt(1);
  QTest::keyClick(f.DBCtrlGrid, Qt::Key_Delete);
  EXPECT_EQ(lignes(), attendues) << "Delete after Down";
  // A click on the last row, then "-".
  f.Retards->CDS.First();
  // Computed after the first deletion: 2 of the 3 rows remain, so the last one is row 1. The
  // dataset was put back on the first row, so the click really has to move it.
  const QModelIndex derniere = modele.index(modele.rowCount() - 1, 1);
  QTest::mouseClick(f.DBCtrlGrid->viewport(), Qt::LeftButton, {}, f.DBCtrlGrid->visualRect(derniere).center());
  attendues.removeLast();
  f.BtnSupprimer->click();
  EXPECT_EQ(lignes(), attendues) << "\"-\" after a click";
}

}  // namespace
