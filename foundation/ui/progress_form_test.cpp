/*
 * Checks the shared progress window through its static calls, first alone, then while a report is
 * prepared. The window tests open it, take the raw pointer from Current() and act on it; that
 * pointer dies at the next closing or replacing call. The report tests run a fake report over an
 * in-memory dataset, then look at the bar, at the dataset's own AfterScroll handler and at the
 * window once the run has ended, failed or been cancelled.
 */
#include "platform/testing/screenshot.h"
#include "foundation/ui/progress_form.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/prepared_report.h"
#include "platform/base/errors.h"
#include "platform/data/client_dataset.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {
// Hidden windows are counted too, so a replaced window that was merely hidden instead of deleted
// would show up here.
int openProgressWindows() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (dynamic_cast<TFProgress*>(w)) ++n;
  return n;
}

// Closes the shared window whatever a test leaves behind.
struct CloseAtEnd {
  // A destructor also runs when an ASSERT leaves the test body early, which a closing call on the
  // last line would not.
  ~CloseAtEnd() { TFProgress::CloseProgress(); }
};
}  // namespace

TEST(foundation_progress_Window, SecondCallReplacesTheFirst) {
  CloseAtEnd end;
  TFProgress::ShowWait(U("Ouverture de VarnokeCS en cours ..."));
  TFProgress* first = TFProgress::Current();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->windowTitle(), U("En cours"));
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(first->PanelProgress->isVisibleTo(first));  // min = max: no bar
  EXPECT_FALSE(first->PanelCancel->isVisibleTo(first));
  TFProgress::SetPosition(5);  // harmless without a bar
  // QPointer turns null when its object is destroyed, so this proves that the second ShowWait
  // deletes the first window before it returns.
  QPointer<TFProgress> watch(first);
  TFProgress::ShowWait(U("Chargement des individus"));
  EXPECT_TRUE(watch.isNull());
  EXPECT_EQ(openProgressWindows(), 1);
  EXPECT_EQ(TFProgress::Current()->MessageWait(), U("Chargement des individus"));
  TFProgress::CloseProgress();
  EXPECT_EQ(openProgressWindows(), 0);
  EXPECT_EQ(TFProgress::Current(), nullptr);
}

TEST(foundation_progress_Window, BarRangeAndSteps) {
  CloseAtEnd end;
  TFProgress::ShowWaitMax(0, U("Rien à compter"));
  EXPECT_FALSE(TFProgress::Current()->PanelProgress->isVisibleTo(TFProgress::Current()));
  TFProgress::ShowWaitMax(10, U("Import"));
  TFProgress* w = TFProgress::Current();
  EXPECT_TRUE(w->PanelProgress->isVisibleTo(w));
  EXPECT_EQ(TFProgress::GetMaxGlobal(), 10);
  TFProgress::StepIt();
  TFProgress::StepIt();
  EXPECT_EQ(w->ProgressBar->value(), 2);
  TFProgress::SetMaxGlobal(20);
  EXPECT_EQ(TFProgress::GetMaxGlobal(), 20);
  TFProgress::CloseProgress();
  EXPECT_EQ(TFProgress::GetMaxGlobal(), 0);
  EXPECT_NO_THROW(TFProgress::StepIt());  // harmless once closed
}

TEST(foundation_progress_Window, CancelIsSeenByTheCaller) {
  CloseAtEnd end;
  TFProgress::ShowWaitCancel(0, 100, true);
  TFProgress* w = TFProgress::Current();
  EXPECT_EQ(w->MessageWait(), U("Veuillez patientez ..."));
  ASSERT_TRUE(w->PanelCancel->isVisibleTo(w));
  EXPECT_FALSE(TFProgress::IsCanceled());
  int done = 0;
  // The click is queued and this test runs no event loop of its own: it arrives because
  // SetPosition lets pending events through. Were it not so, the loop below would use up its 1000
  // turns and the checks would fail.
  QTimer::singleShot(0, w->ButtonCancel, [w] { QTest::mouseClick(w->ButtonCancel, Qt::LeftButton); });
  for (; done < 1000 && !TFProgress::IsCanceled(); ++done) TFProgress::SetPosition(done % 100);  // the caller's loop
  EXPECT_TRUE(TFProgress::IsCanceled());
  EXPECT_LT(done, 1000);
  // Cancelling is a flag that the caller's loop reads. The window itself stays, with its button
  // disabled against a second press, until CloseProgress, which also resets the flag.
  EXPECT_EQ(w->MessageWait(), U("Annulation en cours ..."));
  EXPECT_FALSE(w->ButtonCancel->isEnabled());
  TFProgress::CloseProgress();
  EXPECT_FALSE(TFProgress::IsCanceled());
}

TEST(foundation_progress_Window, UserCannotCloseIt) {
  CloseAtEnd end;
  TFProgress::ShowWait(U("Clôture en cours"));
  TFProgress* w = TFProgress::Current();
  // close() returns false when the close event is refused. Escape is tried apart because a QDialog
  // turns it into reject(), not into a close event.
  EXPECT_FALSE(w->close());
  QTest::keyClick(w, Qt::Key_Escape);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(TFProgress::Current(), w);
  EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
}

// While it runs, the other windows take no input: a click on the main
// window cannot start a second command in the middle of the first.
TEST(foundation_progress_Window, OtherWindowsTakeNoInput) {
  CloseAtEnd end;
  QWidget main;
  auto* command = new QPushButton(U("Clôturer"), &main);
  int started = 0;
  QObject::connect(command, &QPushButton::clicked, [&] { ++started; });
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  // As the window system delivers a click, through the modality checks.
  auto click = [&] {
    // A click sent to the button widget itself would reach it even under a modal window. The
    // position is mapped to main because an event of the window counts from the window's corner.
    QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, command->mapTo(&main, command->rect().center()));
  };
  click();
  EXPECT_EQ(started, 1);

  TFProgress::ShowWaitMax(10, U("Clôture en cours"));
  EXPECT_EQ(QApplication::activeModalWidget(), TFProgress::Current());
  click();
  TFProgress::StepIt();
  EXPECT_EQ(started, 1);
  TFProgress::CloseProgress();
  click();
  EXPECT_EQ(started, 2);
}

TEST(foundation_progress_Window, StepsAsideForAMessage) {
  CloseAtEnd end;
  TFProgress::ShowWaitMax(10, U("Import"));
  TFProgress* w = TFProgress::Current();
  bool hiddenDuringMessage = false;
  ModalScript script;
  // information() blocks until the box is answered, so the handler is queued first, and the
  // visibility is noted inside it because the window is back once the call returns.
  script.then("QMessageBox", [&](QWidget* box) {
    hiddenDuringMessage = !w->isVisible();
    static_cast<QMessageBox*>(box)->accept();
  });
  QMessageBox::information(nullptr, U("Import"), U("Fichier incomplet"));
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(hiddenDuringMessage);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(TFProgress::Current(), w);
}

// ---------------------------------------------------------------- report variant

namespace {
// A report engine that walks the dataset as the real one does while preparing.
struct WalkingReport : IPreparedReport {
  DataSet& ds;
  QList<int> barPositions;
  int cancelAt = -1;  // the user presses "Annuler" at that record
  // -1 matches no record, so a report neither cancels nor fails unless a test asks for it.
  int failAt = -1;
  bool shown = false;
  explicit WalkingReport(DataSet& d) : ds(d) {}
  void Prepare() override {
    for (ds.First(); !ds.Eof(); ds.Next()) {
      // Noted before the cancel and the failure, so the record where either happens is counted:
      // cancelAt = 10 leaves ten positions.
      if (TFProgress* w = TFProgress::Current()) barPositions << w->ProgressBar->value();
      if (ds.RecNo() == cancelAt) TFProgress::Current()->ButtonCancel->click();
      if (ds.RecNo() == failAt) throw Error(U("Erreur du moteur d'états"));
    }
  }
  void ShowPrepared() override { shown = true; }
};

void fill(ClientDataSet& ds, int rows) {
  ds.FieldDefs().Add("ID", FieldType::Integer, 0, true);
  ds.CreateDataSet();
  for (int i = 1; i <= rows; ++i) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(i);
    ds.Post();
  }
}

class foundation_progress_Report : public ::testing::Test {
protected:
  void SetUp() override {
    // Stands for a handler that a screen has installed on its dataset: the report run must keep
    // calling it and put it back at the end.
    ds.AfterScroll = [this](DataSet&) { ++ownScrolls; };
  }
  ClientDataSet ds;
  int ownScrolls = 0;
  RecordingUserInteraction ui;
  QWidget reportForm;
};
}  // namespace

TEST_F(foundation_progress_Report, BarFollowsTheRecords) {
  fill(ds, 250);
  WalkingReport report(ds);
  ownScrolls = 0;
  for (ds.First(); !ds.Eof(); ds.Next()) {
  }
  // A bare walk gives the reference, so the test does not depend on how many scroll events a walk
  // raises.
  const int scrollsOfAWalk = ownScrolls;
  ownScrolls = 0;
  TFProgress::ShowReportProgress(&reportForm, ds, &report, U("Préparation de l'état ..."));
  ASSERT_EQ(report.barPositions.size(), 250);
  // The first position is 1, not 0: the bar has already moved when the report reads its first
  // record.
  EXPECT_EQ(report.barPositions.first(), 1);
  EXPECT_EQ(report.barPositions.last(), 250);
  EXPECT_EQ(ownScrolls, scrollsOfAWalk);  // the dataset's own handler still runs
  EXPECT_TRUE(report.shown);
  EXPECT_EQ(TFProgress::Current(), nullptr);
  ds.First();
  EXPECT_EQ(ownScrolls, scrollsOfAWalk + 1);  // and is the one in place afterwards
}

TEST_F(foundation_progress_Report, EmptyDatasetShowsRienAAfficher) {
  fill(ds, 0);
  WalkingReport report(ds);
  TFProgress::ShowReportProgress(&reportForm, ds, &report, U("Préparation"));
  EXPECT_FALSE(report.shown);
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].kind, U("system"));
  EXPECT_EQ(ui.shown[0].text, U("Rien à afficher"));
  EXPECT_EQ(TFProgress::Current(), nullptr);
}

TEST_F(foundation_progress_Report, CancelStopsThePreparation) {
  fill(ds, 50);
  WalkingReport report(ds);
  report.cancelAt = 10;
  // The text is checked as well as the type, since a cancel and an engine failure are both an
  // Error.
  try {
    TFProgress::ShowReportProgressCount(&reportForm, ds, &report, 50, U("Préparation"));
    FAIL() << "not cancelled";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Opération annulée"));
  }
  EXPECT_EQ(report.barPositions.size(), 10);
  EXPECT_FALSE(report.shown);
  EXPECT_EQ(TFProgress::Current(), nullptr);
  ownScrolls = 0;
  ds.Next();
  EXPECT_EQ(ownScrolls, 1);
}

TEST_F(foundation_progress_Report, AfterScrollBackAfterAnError) {
  fill(ds, 20);
  WalkingReport report(ds);
  report.failAt = 5;
  EXPECT_THROW(TFProgress::ShowReportProgress(&reportForm, ds, &report, U("Préparation")), Error);
  EXPECT_EQ(TFProgress::Current(), nullptr);
  ownScrolls = 0;
  ds.Last();
  EXPECT_EQ(ownScrolls, 1);
  // Without a handler of its own, the dataset is left without one.
  ds.AfterScroll = nullptr;
  report.failAt = 3;
  EXPECT_THROW(TFProgress::ShowReportProgress(&reportForm, ds, &report, U("Préparation")), Error);
  EXPECT_FALSE(ds.AfterScroll);
}

TEST(foundation_progress_Screenshot, Window) {
  CloseAtEnd end;
  TFProgress::ShowProgress(nullptr, U("Import des passages en cours ..."), U("Annulation en cours ..."), 0, 100, true);
  // A partly filled bar and the cancel button put both panels in the picture.
  TFProgress::SetPosition(40);
  TFProgress* w = TFProgress::Current();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  EXPECT_TRUE(SaveScreenshot(*w, U("progress_window.png")));
}
