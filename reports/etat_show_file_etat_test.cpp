// "Voir un état archivé": the chosen file previewed, a file of another
// program refused with its message and the window kept.
#include "reports/etat_show_file_etat.h"
#include "foundation/ui/chooser_scope.h"
#include "foundation/ui/modal_script.h"
#include "platform/report_ui/preview_sample.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/screenshot.h"
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {
// One window takes three clicks in a row, and the chooser answers them in order: the good file,
// the foreign one, then an empty path standing for a cancel.
TEST(reports_EtatShowFileEtat, TheChosenFileIsPreviewedAndAForeignOneRefused) {
  LocaleScope locale;
  RecordingUserInteraction ui;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  PreviewSample sample;
  const QString rpp = dir.filePath(QStringLiteral("liste.rpp"));
  sample.report->prepare().saveToFile(rpp);
  const QString foreign = dir.filePath(QStringLiteral("ancien.frp"));
  {
    // The inner block closes the file, so its bytes are on disk before the window reads it.
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("FRF2 prepared");
  }

  TEtatShowFileEtat window;
  RenderScreenshot(window, QStringLiteral("etat_show_file_etat.png"));
  ChooserScope chooser({rpp, foreign, QString()});
  int pages = 0;
  // Starts true so that the EXPECT_FALSE below passes only if the script really questioned the
  // preview.
  bool pageSetup = true;
  ModalScript script;
  script.then("ReportPreview", [&](QWidget* w) {
    auto* preview = static_cast<ReportPreview*>(w);
    pages = preview->pageCount();
    pageSetup = preview->canSetUpPage();
    // The preview is modal: it has to be closed from the script for click() to return.
    preview->reject();
  });
  window.ButtonChoisir->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(pages, 3);
  EXPECT_FALSE(pageSetup);
  ASSERT_EQ(chooser.requests.size(), 1);
  EXPECT_EQ(chooser.requests[0].kind, FileDialogs::Request::Open);

  window.ButtonChoisir->click();
  // The refused file adds one message, and the cancelled click after it leaves that count at one.
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].text, U("Format d'état archivé non pris en charge"));
  window.ButtonChoisir->click();  // cancelled: nothing
  EXPECT_EQ(ui.shown.size(), 1);
}
}  // namespace
