// The run of a report from a report form: nothing to show, a cancel under
// the progress window, and the preview with every row, whose file choices
// go through the program's chooser.
#include "foundation/ui/report_run.h"
#include "foundation/ui/chooser_scope.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/printer_choice.h"
#include "foundation/ui/progress_form.h"
#include "platform/report_ui/preview_sample.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {
// The form serves as parent for the windows under test and is not shown itself. The ui member
// records the messages, which the tests read back from ui.shown.
class ReportRunTest : public ::testing::Test {
protected:
  // A fatal failure in SetUp keeps the test body from running without its directory.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  LocaleScope locale;
  RecordingUserInteraction ui;
  QTemporaryDir dir;
  QWidget form;
};

// Every text of the prepared pages, one string.
QString AllTexts(const PreparedReport& r) {
  // Pages are numbered from 1 to pageCount inclusive.
  QStringList all;
  for (int p = 1; p <= r.pageCount(); ++p) all << r.texts(p);
  return all.join(QLatin1Char('\n'));
}

TEST_F(ReportRunTest, AnEmptyDatasetShowsRienAAfficherAndNoPreview) {
  PreviewSample sample(0);
  // A preview that opened by mistake is closed and counted.
  int previews = 0;
  // RunReport would block in the preview's own event loop if one opened, so a timer has to close
  // it from inside that loop; otherwise the failure would be a hang.
  QTimer watcher;
  watcher.setInterval(20);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (auto* w = qobject_cast<ReportPreview*>(QApplication::activeModalWidget())) {
      ++previews;
      w->reject();
    }
  });
  watcher.start();
  RunReport(&form, sample.ds, *sample.report);
  EXPECT_EQ(previews, 0);
  // No document begun means that the preparation did not start at all, which is stronger than the
  // absence of a preview.
  EXPECT_EQ(sample.beginDocs, 0);
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].text, U("Rien à afficher"));
  EXPECT_EQ(TFProgress::Current(), nullptr);
}

TEST_F(ReportRunTest, ACancelUnderTheProgressWindowStopsBeforeThePreview) {
  PreviewSample sample(200);
  QList<int> positions;
  sample.ds.AfterScroll = [&](DataSet& ds) {
    // Scrolls that happen while no progress window exists are left out of the count.
    if (TFProgress* w = TFProgress::Current()) {
      positions << w->ProgressBar->value();
      // The bar's value is noted before the click, so record 50 is itself in the list: 50
      // positions, the last one 50. A walk that went on after the cancel would make the list
      // longer.
      if (ds.RecNo() == 50) w->ButtonCancel->click();
    }
  };
  EXPECT_EQ(MessageErreur([&] { RunReportCount(&form, sample.ds, *sample.report, 200); }), U("Opération annulée"));
  EXPECT_EQ(positions.size(), 50);
  EXPECT_EQ(positions.last(), 50);
  EXPECT_EQ(sample.endDocs, 0);  // no prepared report, so no preview
  EXPECT_EQ(TFProgress::Current(), nullptr);
  // A progress or preview window left on screen by the exception would show up here.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
}

TEST_F(ReportRunTest, ThePreviewShowsEveryRowAndExportsThroughTheProgramsChooser) {
  PreviewSample sample;
  SetImprimanteCourante(U("Imprimante du secrétariat"));
  ReportPreviewChoices plugged = ProgramPreviewChoices();
  EXPECT_EQ(plugged.startingPrinter(), U("Imprimante du secrétariat"));

  const QString csv = dir.filePath(QStringLiteral("liste.csv"));
  // The chooser answers with this path in place of a file dialog.
  ChooserScope chooser({csv});
  QString texts, title;
  int pages = 0;
  bool modal = false, pageSetup = false;
  ModalScript script;
  // The step is registered before RunReport, because that call does not return until the preview
  // is closed. It copies what it needs into locals, as the preview is gone by the time of the
  // checks.
  script.then("ReportPreview", [&](QWidget* w) {
    auto* preview = static_cast<ReportPreview*>(w);
    title = preview->windowTitle();
    modal = preview->isModal();
    pages = preview->pageCount();
    pageSetup = preview->canSetUpPage();
    texts = AllTexts(preview->prepared());
    preview->exportAs(ReportExport::Kind::Csv);
    preview->reject();
  });
  RunReport(&form, sample.ds, *sample.report);
  // Nothing pending proves that the step ran; without it the checks below would read initial
  // values.
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(title, U("Liste des élèves par division"));
  EXPECT_TRUE(modal);
  EXPECT_EQ(pages, 3);
  EXPECT_TRUE(pageSetup);
  // The sample's rows carry the numbers 10001 to 10096, and one missing from the pages names its
  // index in the failure.
  for (int i = 0; i < 96; ++i) EXPECT_TRUE(texts.contains(QString::number(10001 + i))) << i;
  ASSERT_EQ(chooser.requests.size(), 1);
  EXPECT_EQ(chooser.requests[0].kind, FileDialogs::Request::Save);
  EXPECT_EQ(chooser.requests[0].proposed, U("Liste_14-03-25 09H05.csv"));
  EXPECT_TRUE(QFile::exists(csv));
  EXPECT_TRUE(ui.shown.isEmpty());
  // The current printer is program-wide, so it is cleared for the tests that follow.
  SetImprimanteCourante(QString());
}

TEST_F(ReportRunTest, AnArchivedCopyOpensWithoutPageSetup) {
  PreviewSample sample;
  // The trip through bytes leaves pages with no Report behind them, as for a copy read from
  // storage.
  const PreparedReport archived = PreparedReport::fromBytes(sample.report->prepare().toBytes());
  // Starts as true so that the false expected below has to come from the preview.
  bool pageSetup = true;
  int pages = 0;
  ModalScript script;
  script.then("ReportPreview", [&](QWidget* w) {
    auto* preview = static_cast<ReportPreview*>(w);
    pageSetup = preview->canSetUpPage();
    pages = preview->pageCount();
    preview->reject();
  });
  ShowPreparedReport(&form, archived);
  EXPECT_EQ(script.pending(), 0);
  EXPECT_FALSE(pageSetup);
  EXPECT_EQ(pages, 3);
}
}  // namespace
