// The division frame under offscreen Qt, on the school (TEMPO_2024 is
// division 6).
#include "reports/frame_list_box_division.h"
#include "app/data/cdm_test_support.h"
#include "foundation/ui/zyl_check_list_box_tree_view.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/dm.h"
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

class FrameDivisionTest : public CdmTest {
protected:
  // Writes both settings, then sets LookVersion to 1 when roza3 is 1 and to 2 otherwise, and only
  // then calls demarrer(). A test calls it before building its frame, because the frame reads the
  // rules in its constructor.
  void regle(int roza3, int sansTempo) {
    exec(U("update PARAM_APPLI set ROZA3 = ?, ETAT_NO_DISPLAY_TEMPO = ?"), {roza3, sansTempo});
    ini->LookVersion = roza3 == 1 ? 1 : 2;
    demarrer();
  }
  // IndexOfID gives a negative index for an absent ID, so only the presence of division 6 counts,
  // not its row.
  static bool tempoListe(TFrameListBox_Division& f) { return f.ListBox->Items().IndexOfID(U("6")) >= 0; }
};

TEST_F(FrameDivisionTest, BoxTickedShowsTheTempoDivisionsAndDropsTheCondition) {
  regle(1, 1);
  TFrameListBox_Division f;
  f.resize(460, 220);
  f.show();
  EXPECT_TRUE(f.Checkbox_displayTempo->isVisible());
  EXPECT_FALSE(f.Checkbox_displayTempo->isChecked());
  EXPECT_TRUE(f.ButtonETAT_NO_DISPLAY_TEMPO->isVisible());
  EXPECT_EQ(f.ButtonETAT_NO_DISPLAY_TEMPO->toolTip(), U("Afficher les divisions TEMPO dans tous les états "));
  EXPECT_FALSE(tempoListe(f));
  EXPECT_TRUE(f.GetWhere(false).startsWith(U(" (INDIVIDU.DIVISION is null or ")));
  RenderScreenshot(f, U("reports_frame_divisions_tempo.png"));
  // A real click is needed, since setChecked() does not emit clicked and the list would not
  // reload. The point is near the left edge, where the box itself is drawn.
  QTest::mouseClick(f.Checkbox_displayTempo, Qt::LeftButton, {}, QPoint(4, f.Checkbox_displayTempo->height() / 2));
  EXPECT_TRUE(f.Checkbox_displayTempo->isChecked());
  EXPECT_TRUE(tempoListe(f));
  EXPECT_TRUE(f.GetWhere(true).isEmpty());
  f.Button4->click();
  EXPECT_TRUE(f.ListBox->IsNoneChecked());
  // Nothing ticked counts as no selection at all, just like everything ticked.
  EXPECT_TRUE(f.EstToutOuRien());
  f.Button1->click();
  EXPECT_TRUE(f.ListBox->IsAllChecked());
}

TEST_F(FrameDivisionTest, NotHiddenWithoutVersion3) {
  regle(0, 1);
  TFrameListBox_Division f;
  f.show();
  EXPECT_FALSE(f.Checkbox_displayTempo->isVisible());
  EXPECT_FALSE(f.ButtonETAT_NO_DISPLAY_TEMPO->isVisible());
  EXPECT_TRUE(tempoListe(f));
  EXPECT_TRUE(f.GetWhere(false).isEmpty());
}

// The frame's window closed (the frame gone) while the choice shows: the
// choice is kept for every report, and nothing of the frame is touched.
TEST_F(FrameDivisionTest, TheFrameGoneWhileTheChoiceShows) {
  regle(1, 0);
  // The frame is on the heap so that it can be deleted during the question, and the QPointer then
  // becomes null instead of dangling.
  QPointer<TFrameListBox_Division> f = new TFrameListBox_Division;
  f->show();
  // 1: "NE PAS AFFICHER les divisions TEMPO dans tous les états"
  EXPECT_TRUE(SupprimePendantQuestion(ui, f, 1, [&] { f->ButtonETAT_NO_DISPLAY_TEMPO->click(); }));
  EXPECT_EQ(scalar(U("select ETAT_NO_DISPLAY_TEMPO from PARAM_APPLI")).toInt(), 1);
}

TEST_F(FrameDivisionTest, TheButtonsChoiceReloadsAndItsCancelChangesNothing) {
  regle(1, 0);
  TFrameListBox_Division f;
  f.show();
  EXPECT_FALSE(f.Checkbox_displayTempo->isVisible());
  // Row 2 is unticked as a marker: a reload would tick it again, so it shows below whether the
  // list was reloaded.
  f.ListBox->Items().SetChecked(2, false);
  ui.answers = {2};  // "Annuler"
  f.ButtonETAT_NO_DISPLAY_TEMPO->click();
  EXPECT_FALSE(f.Checkbox_displayTempo->isVisible());
  EXPECT_TRUE(tempoListe(f));
  // Still unticked, so the cancelled choice did not reload the list.
  EXPECT_FALSE(f.ListBox->Items().IsChecked(2));
  EXPECT_EQ(scalar(U("select ETAT_NO_DISPLAY_TEMPO from PARAM_APPLI")).toInt(), 0);

  ui.answers = {1};  // "NE PAS AFFICHER les divisions TEMPO dans tous les états"
  f.ButtonETAT_NO_DISPLAY_TEMPO->click();
  EXPECT_EQ(scalar(U("select ETAT_NO_DISPLAY_TEMPO from PARAM_APPLI")).toInt(), 1);
  EXPECT_TRUE(f.Checkbox_displayTempo->isVisible());
  EXPECT_FALSE(tempoListe(f));
  // The marker is gone: the accepted choice reloaded the list with every row ticked.
  EXPECT_TRUE(f.ListBox->IsAllChecked());
  EXPECT_TRUE(f.GetWhere(false).startsWith(U(" (INDIVIDU.DIVISION is null or ")));
}

}  // namespace
