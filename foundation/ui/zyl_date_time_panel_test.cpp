/*
 * Drives the date and time panels as a user would, by moving the focus, typing and closing
 * calendars, and checks the resulting messages, corrections and SQL. A fixture opens a real window
 * with a second control to receive the focus, and records messages so that none waits for an
 * answer. Because the panels correct themselves from the event loop, each focus change must be
 * followed by a settling step before anything is checked. Other tests measure that no text is cut
 * at several font sizes, and cover the date editor alone, including its blank state.
 */
#include "platform/testing/screenshot.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_mask_edit.h"
#include "foundation/ui/skin_unit.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include "platform/testing/wait.h"
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>
#include <gtest/gtest.h>
#include <algorithm>

namespace {
// These repeat the panel's messages word for word, so both places must change together.
const QString kOrdreHeures = QStringLiteral("L'heure de début doit être inférieure à l'heure de fin");
const QString kOrdreDates = QStringLiteral("La date de fin doit être supérieure ou égale à la date de début");

// A window with the panel and another control to move the focus to.
template <class Panel>
class PanelWindow : public ::testing::Test {
protected:
  void SetUp() override {
    window.resize(300, 120);
    panel = new Panel(&window);
    other = new QLineEdit(&window);
    other->move(10, 80);
    window.show();
    window.activateWindow();
    // Without an active window Qt gives no control the focus, and the leave callbacks would not
    // run.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  // The order checks run from the event loop once the focus has settled: a
  // call queued now runs after them.
  void settle() {
    // The flag is set by a call queued behind the panel's own, so waiting for it lets a pending
    // check finish first.
    bool settled = false;
    QMetaObject::invokeMethod(&window, [&settled] { settled = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(WaitUntil([&settled] { return settled; }));
  }

  // The window is the parent of the panel and the other edit and destroys them; the two pointers
  // own nothing.
  QWidget window;
  Panel* panel = nullptr;
  QLineEdit* other = nullptr;
  RecordingUserInteraction ui;
};
}  // namespace

using TimePanel = PanelWindow<TZylTimeBetweenPanel>;
using DatePanel = PanelWindow<TZylDateBetweenPanel>;

TEST_F(TimePanel, EndNotAfterStartIsEmptiedAndRefocused) {
  panel->Fieldname = QStringLiteral("HEURE");
  panel->SetHeureDebut(DateTime::fromTime(12, 0));
  TZylHeureEdit* fin = panel->EditFin();
  fin->setFocus();
  // Typing fills the mask from the cursor, so it has to start at the first place for 1130 to read
  // as 11:30.
  fin->setCursorPosition(0);
  QTest::keyClicks(fin, "1130");
  other->setFocus();
  settle();
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].kind, "system");
  EXPECT_EQ(ui.shown[0].text, kOrdreHeures);
  // Only the blanks of the mask are left, which means no time rather than midnight.
  EXPECT_EQ(fin->displayText(), "__:__");
  EXPECT_TRUE(fin->hasFocus());
  // With the end emptied, the start alone restricts, as a strict comparison.
  EXPECT_EQ(panel->GetSQLCondition(false), " (  cast(HEURE as TIME)  > '12:00')");
}

TEST_F(TimePanel, TheStartLeftLastIsTheOneEmptied) {
  panel->Fieldname = QStringLiteral("HEURE");
  panel->SetHeureFin(DateTime::fromTime(12, 0));
  TZylHeureEdit* debut = panel->EditDebut();
  debut->setFocus();
  debut->setCursorPosition(0);
  // Typing only the hour is enough: it counts as 12:00, equal to the end, and so triggers the
  // message.
  QTest::keyClicks(debut, "12");  // equal is not before
  other->setFocus();
  settle();
  ASSERT_EQ(ui.texts(), QStringList{kOrdreHeures});
  EXPECT_FALSE(panel->HeureDebut().has_value());
  EXPECT_EQ(panel->HeureFin(), DateTime::fromTime(12, 0));
  EXPECT_TRUE(debut->hasFocus());

  // No cursor move is needed here: after the correction, typing begins at the first place again.
  QTest::keyClicks(debut, "0815");
  other->setFocus();
  settle();
  EXPECT_EQ(ui.shown.size(), 1);  // in order now: nothing said
  EXPECT_EQ(panel->GetSQLCondition(true), " AND  (  cast(HEURE as TIME)  BETWEEN '08:15' AND '12:00')");
}

TEST_F(DatePanel, EndBeforeStartTakesTheStart) {
  panel->EditDebut()->SetDate(DateTime::fromDate(2024, 1, 10));
  // Setting the dates from code checks nothing; the message waits until the end date loses the
  // focus.
  panel->EditFin()->SetDate(DateTime::fromDate(2024, 1, 5));
  panel->EditFin()->setFocus();
  other->setFocus();
  settle();
  ASSERT_EQ(ui.texts(), QStringList{kOrdreDates});
  EXPECT_EQ(ui.shown[0].kind, "system");
  EXPECT_EQ(panel->EditFin()->Date(), DateTime::fromDate(2024, 1, 10));
  EXPECT_TRUE(panel->EditFin()->hasFocus());
  // The SQL date is month first and has no day added, unlike the upper bound of the condition.
  EXPECT_EQ(panel->SQLdateFin(), "'01-10-2024'");

  // Leaving the start date checks nothing.
  panel->EditDebut()->setFocus();
  settle();
  // The end is put before the start again while the focus is in the start date. Moving on from
  // there must leave the message count at one.
  panel->EditFin()->SetDate(DateTime::fromDate(2024, 1, 5));
  other->setFocus();
  settle();
  EXPECT_EQ(ui.shown.size(), 1);
}

TEST_F(DatePanel, ClosingACalendarRaisesOnDateChange) {
  QList<TZylDateBetweenPanel*> senders;
  panel->OnDateChange = [&](TZylDateBetweenPanel& sender) { senders << &sender; };
  for (TZyldateEdit* edit : {panel->EditDebut(), panel->EditFin()}) {
    QWidget* popup = edit->calendarWidget()->window();
    // The calendar must be a window of its own; otherwise hiding it below would hide the form.
    ASSERT_NE(popup, edit->window());
    popup->show();
    popup->hide();
  }
  // One call for each closing, in order, both naming the panel rather than the edit.
  EXPECT_EQ(senders, (QList<TZylDateBetweenPanel*>{panel, panel}));
}

TEST_F(DatePanel, DisabledStillRestrictsAndLaysOutAsDesigned) {
  panel->Fieldname = QStringLiteral("JOUR");
  panel->EditDebut()->SetDate(DateTime::fromDate(2024, 1, 1));
  panel->EditFin()->SetDate(DateTime::fromDate(2024, 1, 31));
  panel->setEnabled(false);
  EXPECT_FALSE(panel->EditDebut()->isEnabled());
  EXPECT_FALSE(panel->EditFin()->isEnabled());
  EXPECT_EQ(panel->GetSQLCondition(true), " AND (JOUR >= '01-01-2024' AND JOUR < '02-01-2024')");
  // The field passed in is used for this one condition, and the next check shows that the panel's
  // own field has not changed.
  EXPECT_EQ(panel->GetSQLConditionForField(QStringLiteral("P.JOUR"), false),
            "(P.JOUR >= '01-01-2024' AND P.JOUR < '02-01-2024')");
  EXPECT_EQ(panel->Fieldname, "JOUR");
  EXPECT_EQ(panel->SQLDateDebut(), "'01-01-2024'");
  EXPECT_EQ(panel->SQLdateFin(), "'01-31-2024'");
  // The label was never set, so its default single blank comes first, followed by the blank before
  // "du".
  EXPECT_EQ(panel->GetSelectionLabel(QStringLiteral(".")), "  du 01/01/2024 au 31/01/2024.");

  // The design positions and sizes are the least they get.
  EXPECT_GE(panel->width(), 240);
  EXPECT_GE(panel->height(), 30);
  EXPECT_GE(panel->EditDebut()->x(), 30);
  // The top is compared exactly because larger fonts move the edits only to the right.
  EXPECT_EQ(panel->EditDebut()->y(), 5);
  EXPECT_GE(panel->EditFin()->x(), 140);
  EXPECT_GE(panel->EditDebut()->width(), 90);
  // Found by the object name the panel's constructor gives it, so renaming that breaks this
  // lookup.
  auto* du = panel->template findChild<QLineEdit*>(QStringLiteral("LabelDu"));
  ASSERT_NE(du, nullptr);
  EXPECT_EQ(du->x(), 7);
  EXPECT_GE(du->y(), 8);
  EXPECT_GE(du->width(), 17);
  EXPECT_GE(du->height(), 15);
  EXPECT_EQ(du->focusPolicy(), Qt::NoFocus);
}

namespace {
// The width in which a line edit draws its text, as its painting finds it:
// the style's contents rectangle less the text margins and the 2 pixels kept
// on each side.
int LargeurDessin(const QLineEdit& edit) {
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.rect = edit.rect();
  // Captions have no frame, so no frame width may be taken off for them.
  option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
  const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
  return contents.marginsRemoved(edit.textMargins()).width() - 2 * 2;
}

// Every caption and value of a panel shows whole: each control as wide as
// its text, none over the next one, all inside the panel.
void ExpectNothingCut(QWidget& panel, const char* font) {
  SCOPED_TRACE(font);
  QList<QWidget*> row1, row2;
  // Direct children only: the line edit inside a date edit would otherwise be measured as a
  // caption.
  for (QWidget* w : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    EXPECT_TRUE(QRect(QPoint(0, 0), panel.size()).contains(w->geometry())) << w->objectName().toStdString();
    if (auto* date = qobject_cast<TZyldateEdit*>(w)) {
      EXPECT_GE(date->width(), date->sizeHint().width()) << w->objectName().toStdString();
      // The text's own part of the edit, beside the calendar button.
      auto* inner = date->findChild<QLineEdit*>();
      ASSERT_NE(inner, nullptr);
      EXPECT_GE(inner->width(), LargeurPourTexte(*inner, date->text())) << w->objectName().toStdString();
      EXPECT_GE(LargeurDessin(*inner), inner->fontMetrics().horizontalAdvance(date->text()));
    } else if (auto* heure = qobject_cast<TZylHeureEdit*>(w)) {
      // Measured against a sample time because the edit may be empty when this runs.
      EXPECT_GE(heure->width(), LargeurPourTexte(*heure, QStringLiteral("23:59"))) << w->objectName().toStdString();
      EXPECT_GE(LargeurDessin(*heure), heure->fontMetrics().horizontalAdvance(QStringLiteral("23:59")));
      EXPECT_GE(heure->height(), heure->sizeHint().height());
    } else if (auto* label = qobject_cast<QLineEdit*>(w)) {
      // Time edits are line edits too, so their cast has to be tried before this one.
      EXPECT_GE(label->width(), LargeurPourTexte(*label, label->text())) << label->text().toStdString();
      EXPECT_GE(LargeurDessin(*label), label->fontMetrics().horizontalAdvance(label->text())) << label->text().toStdString();
      EXPECT_GE(label->height(), label->fontMetrics().height()) << label->text().toStdString();
    }
    (w->y() < 20 ? row1 : row2) << w;
  }
  // The time panel has two rows and the date panel one, in which case the second list stays empty.
  for (QList<QWidget*>* row : {&row1, &row2}) {
    // Children come in creation order, so they are sorted from left to right to make neighbours in
    // the list neighbours on screen.
    std::sort(row->begin(), row->end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    for (int i = 1; i < row->size(); ++i) {
      // A caption's text ends before the next control begins.
      QWidget* before = (*row)[i - 1];
      // A caption's box may be wider than its text because of the design width, so only the end of
      // the text must clear the next control. Other controls count to their full right edge.
      const int end = qobject_cast<QLineEdit*>(before) && !qobject_cast<TZylHeureEdit*>(before)
                          ? before->x() + LargeurPourTexte(*static_cast<QLineEdit*>(before), static_cast<QLineEdit*>(before)->text())
                          : before->geometry().right() + 1;
      EXPECT_LE(end, (*row)[i]->x()) << before->objectName().toStdString() << " / "
                                     << (*row)[i]->objectName().toStdString();
    }
  }
}
}  // namespace

TEST(Panels, NothingIsCutWhateverTheFont) {
  // Zero keeps the default font; 14 forces the controls past their design positions.
  for (const int points : {0, 14}) {
    QWidget form;
    if (points) {
      QFont f = form.font();
      f.setPointSize(points);
      form.setFont(f);
    }
    auto* dates = new TZylDateBetweenPanel(&form);
    dates->EditDebut()->SetDate(DateTime::fromDate(2024, 12, 28));
    auto* heures = new TZylTimeBetweenPanel(&form);
    heures->move(0, dates->height());
    heures->SetHeureDebut(DateTime::fromTime(23, 59));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ExpectNothingCut(*dates, points ? "14 points" : "default font");
    ExpectNothingCut(*heures, points ? "14 points" : "default font");
    // The design sizes stay the least.
    EXPECT_GE(heures->width(), 145);
    EXPECT_GE(heures->height(), 57);
    EXPECT_GE(heures->EditDebut()->x(), 100);
    // The panel takes exactly the minimum it asks for, so it has no spare room and is not
    // squeezed.
    EXPECT_EQ(heures->minimumSize(), heures->size());
    EXPECT_EQ(dates->minimumSize(), dates->size());
  }
  // A font set later moves the controls again: in Qt's own look (under the
  // program's skin the form's new font does not reach the panel).
  ResetSkins();
  qApp->setStyleSheet(QString());
  QWidget form;
  auto* heures = new TZylTimeBetweenPanel(&form);
  // Read before the font changes, since the comparison below needs the position at the default
  // font.
  const int before = heures->EditDebut()->x();
  QFont f = form.font();
  f.setPointSize(18);
  // The form is not shown and no events are processed: Qt passes the font change to the panel
  // within this call.
  form.setFont(f);
  EXPECT_GT(heures->EditDebut()->x(), before);
  ExpectNothingCut(*heures, "18 points, set afterwards");
}

TEST(DateEdit, StartsOnTodayAndWritesItsDates) {
  // The clock stands on the last second of the day, so the comparison also shows that the editor
  // keeps the date without the time.
  const ClockScope clock(DateTime::fromDateTime(2031, 5, 17, 23, 59, 59));
  TZyldateEdit edit;
  EXPECT_EQ(edit.Date(), DateTime::fromDate(2031, 5, 17));
  edit.SetDate(DateTime::fromDate(2024, 3, 9));
  EXPECT_EQ(edit.GetDateTexte(), "09/03/2024");
  EXPECT_EQ(edit.GetSQLDate(), "'03-09-2024'");
}

// A window whose date may be blank turns the empty state on: a null date
// shows nothing and reads back null.
TEST(DateEdit, TheEmptyStateShowsNothingAndReadsNull) {
  const ClockScope clock(DateTime::fromDateTime(2031, 5, 17, 10, 0, 0));
  TZyldateEdit edit;
  EXPECT_FALSE(edit.EstVide());
  edit.AutoriserVide();
  // Turning the blank state on does not clear the editor; it keeps today's date until a null date
  // is set.
  EXPECT_EQ(edit.Date(), DateTime::fromDate(2031, 5, 17));
  edit.SetDate(DateTime());
  EXPECT_TRUE(edit.EstVide());
  EXPECT_TRUE(edit.Date().isNull());
  // Trimmed because the text shown on the lowest date is a single blank, not an empty string.
  EXPECT_TRUE(edit.text().trimmed().isEmpty()) << edit.text().toStdString();
  EXPECT_TRUE(edit.GetDateTexte().isEmpty());
  edit.SetDate(DateTime::fromDate(2024, 3, 9));
  EXPECT_FALSE(edit.EstVide());
  EXPECT_EQ(edit.GetDateTexte(), "09/03/2024");
}

// The panels and a check list as a report form shows them, for a reviewer.
TEST(FilterScreenshots, PanelsAndCheckList) {
  QWidget form;
  form.resize(420, 120);
  auto* dates = new TZylDateBetweenPanel(&form);
  dates->move(5, 5);
  dates->EditDebut()->SetDate(DateTime::fromDate(2024, 12, 28));
  dates->EditFin()->SetDate(DateTime::fromDate(2024, 12, 31));
  auto* heures = new TZylTimeBetweenPanel(&form);
  // Placed from the first panel's real bottom edge, as its height depends on the font; the form is
  // then enlarged to hold both.
  heures->move(5, dates->geometry().bottom() + 10);
  form.resize(std::max(420, dates->width() + 10), heures->geometry().bottom() + 10);
  heures->SetHeureDebut(DateTime::fromTime(11, 30));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Only the saving is checked, so a change in appearance does not fail this test.
  ASSERT_TRUE(SaveScreenshot(form, QStringLiteral("filter_panels.png")));
}
