// The preview of a prepared report on the sample list: navigation, zoom,
// find, exports, prepared files, printing into a PDF-writing printer and
// page setup, every dialog answered by the test.
#include "platform/report_ui/report_preview.h"
#include "platform/report_ui/preview_sample.h"
#include "platform/report_ui/report_printing.h"
#include "platform/report/document_pdf.h"
#include "platform/base/win1252.h"
#include "platform/report/report_export.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPageLayout>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QWheelEvent>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {
// The same expected text serves the exported PDF and the printed one, so a change in the report's
// layout or data must keep both in step with this file.
const QString kGolden = QStringLiteral(VARNOKE_REPORT_UI_SOURCE_DIR) + QStringLiteral("/testdata/preview_list.pdf.txt");

// Reads the count from the "Pages:" line that pdfinfo prints. Without such a line the result is
// -1, which no expected count equals.
int PdfPages(const QString& pdf) {
  const QString info = RunPdfTool(QStringLiteral("pdfinfo"), {pdf});
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A file that cannot be opened and an empty file both give an empty array.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixture answers the dialogs from plain fields, read at the moment a dialog would open: a
// test sets them after open() and just before the action. Previews are locals of the tests, so
// they are destroyed before the sample whose report a live preview refers to.
class ReportPreviewTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    prepared = sample.report->prepare();
    // The tests name pages by number (page 3 is the last, "2 / 3"), so a sample that no longer
    // fills exactly three pages stops here.
    ASSERT_EQ(prepared.pageCount(), 3);
  }

  // A preview on the live report whose dialogs the test answers.
  std::unique_ptr<ReportPreview> open(bool live = true) {
    // Both forms take a copy of the pages, so the fixture's own stay as the reference for later
    // dump() comparisons. Only the live form is tied to the report and its hooks.
    auto p = live ? std::make_unique<ReportPreview>(*sample.report, prepared) : std::make_unique<ReportPreview>(prepared);
    p->setChoices(choices());
    // A fixed size makes the fitted zooms, and which pages are in view, repeatable.
    p->resize(1000, 760);
    p->show();
    // Pages are drawn only when they come into view, so the window must be exposed and its pending
    // events handled before a test asks what was drawn.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(p.get()));
    QApplication::processEvents();
    return p;
  }

  ReportPreviewChoices choices() {
    ReportPreviewChoices c;
    // Each request is recorded, even one then cancelled. Answers are used from the front, one per
    // request, and an empty list stands for a cancelled chooser.
    c.chooseFile = [this](QWidget*, const ReportFileRequest& r) {
      requests << r;
      return answers.isEmpty() ? QString() : answers.takeFirst();
    };
    // An empty printTo means the dialog was abandoned. The counter goes up first, so abandoned
    // dialogs are counted too.
    c.printDialog = [this](QWidget*, QPrinter& printer, int, int pageCount) {
      ++printDialogs;
      dialogPageCount = pageCount;
      if (printTo.isEmpty()) return false;
      // Sending the output to a PDF file lets the tests read back what was printed without a real
      // printer.
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(printTo);
      // With fromPage at 0 the range stays as the preview set it.
      if (fromPage > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(fromPage, toPage);
      }
      printer.setCopyCount(copies);
      // Collated copies come out as whole sets: pages 2 to 3 in two copies give 2, 3, 2, 3 and not
      // 2, 2, 3, 3.
      printer.setCollateCopies(true);
      return true;
    };
    c.pageSetupDialog = [this](QWidget*, QPageLayout& layout) {
      ++pageSetups;
      // Copied before the change below, so that tests see the layout the dialog was opened with
      // and not the answer.
      shownLayout = layout;
      if (!landscape) return false;
      layout.setOrientation(QPageLayout::Landscape);
      return true;
    };
    c.startingPrinter = [] { return QString(); };
    return c;
  }

  // The name is the label's object name. The label must exist, as the result of the search is used
  // at once.
  QString label(ReportPreview& p, const char* name) { return p.findChild<QLabel*>(QLatin1String(name))->text(); }
  QString path(const QString& name) { return dir.filePath(name); }
  // Queues the chooser's answer before exporting, since the request comes during exportAs(). The
  // path returned is the one answered, without any extension the preview adds to it.
  QString exported(ReportPreview& p, ReportExport::Kind kind, const QString& name) {
    answers << path(name);
    p.exportAs(kind);
    return path(name);
  }

  LocaleScope locale;
  RecordingUserInteraction ui;
  QTemporaryDir dir;
  PreviewSample sample;
  PreparedReport prepared;
  QStringList answers;
  QList<ReportFileRequest> requests;
  QString printTo;
  // Pages are 1-based, and fromPage at 0 asks for no range.
  int fromPage = 0, toPage = 0, copies = 1;
  int printDialogs = 0, dialogPageCount = 0, pageSetups = 0;
  // When false, the page setup dialog counts as refused.
  bool landscape = false;
  QPageLayout shownLayout;
};

// ---------------------------------------------------------------- navigation and zoom

TEST_F(ReportPreviewTest, OpensAtFitWidthOnPageOneAndMovesThroughThePages) {
  auto p = open();
  EXPECT_EQ(p->windowTitle(), U("Liste des élèves par division"));
  EXPECT_EQ(p->zoomMode(), ReportPreview::ZoomMode::FitWidth);
  EXPECT_EQ(label(*p, "LabelPage"), U("1 / 3"));
  // Fit width: the page takes the width of the view, give or take the margins.
  auto* view = p->findChild<QScrollArea*>(QStringLiteral("Defilement"))->viewport();
  // The 80 pixels leave room for the margins around the page.
  EXPECT_GT(p->pageSizeOnScreen(1).width(), view->width() - 80);
  EXPECT_LE(p->pageSizeOnScreen(1).width(), view->width());
  // Only what is in view has been drawn.
  EXPECT_TRUE(p->pageDrawn(1));
  // At this zoom one page is higher than the view: an A4 page 930 pixels wide is about 1315 high
  // (930 x 297 / 210), in a window 760 high. Page 3 is thus far below.
  EXPECT_FALSE(p->pageDrawn(3));
  ASSERT_TRUE(SaveScreenshot(*p, QStringLiteral("report_preview.png")));

  p->nextPage();
  EXPECT_EQ(label(*p, "LabelPage"), U("2 / 3"));
  p->lastPage();
  EXPECT_EQ(label(*p, "LabelPage"), U("3 / 3"));
  p->nextPage();  // no page after the last
  EXPECT_EQ(p->currentPage(), 3);
  // repaint() paints at once, without waiting for the event loop, so the next check sees page 3
  // drawn.
  p->repaint();
  EXPECT_TRUE(p->pageDrawn(3));

  // The keys of the tool bar.
  QApplication::setActiveWindow(p.get());
  // Qt matches a window's shortcuts only while that window is active, so the keys must wait for
  // it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.get()));
  auto* scroll = p->findChild<QScrollArea*>(QStringLiteral("Defilement"));
  // The focus goes to the scroll area because a line edit would take Home and End to move its own
  // cursor.
  scroll->setFocus();
  QTest::keyClick(scroll, Qt::Key_Home);
  EXPECT_EQ(label(*p, "LabelPage"), U("1 / 3"));
  QTest::keyClick(scroll, Qt::Key_PageDown);
  EXPECT_EQ(label(*p, "LabelPage"), U("2 / 3"));
  QTest::keyClick(scroll, Qt::Key_End);
  EXPECT_EQ(label(*p, "LabelPage"), U("3 / 3"));
  QTest::keyClick(scroll, Qt::Key_PageUp);
  EXPECT_EQ(label(*p, "LabelPage"), U("2 / 3"));
}

TEST_F(ReportPreviewTest, FitPageAndPercentZoomsChangeThePagesDrawnSize) {
  auto p = open();
  // Sizes follow the zoom in effect, so this one is taken before fitPage() changes it.
  const QSize fitWidth = p->pageSizeOnScreen(1);
  p->fitPage();
  const QSize fitPage = p->pageSizeOnScreen(1);
  auto* view = p->findChild<QScrollArea*>(QStringLiteral("Defilement"))->viewport();
  // The view is wider than high and the page is upright, so the height is what limits the
  // whole-page zoom.
  EXPECT_LT(fitPage.width(), fitWidth.width());
  EXPECT_LE(fitPage.height(), view->height());  // the whole page in view
  EXPECT_GT(fitPage.height(), view->height() - 60);

  p->setZoomPercent(100);
  const QSize real = p->pageSizeOnScreen(1);
  // 210 mm over 25.4 mm per inch, times the dots per inch: at 96 dpi, 8.27 x 96 is about 794
  // pixels. The tolerance of 2 covers rounding.
  EXPECT_NEAR(real.width(), 210.0 / 25.4 * p->logicalDpiX(), 2);  // A4 at its size on the screen
  p->setZoomPercent(200);
  EXPECT_NEAR(p->pageSizeOnScreen(1).width(), 2 * real.width(), 2);
  EXPECT_EQ(p->zoomPercent(), 200);
  // A percentage out of range is brought to the nearest bound, not refused: 1000 gives 400, and 5
  // below gives 25.
  p->setZoomPercent(1000);
  EXPECT_EQ(p->zoomPercent(), 400);
  p->setZoomPercent(5);
  EXPECT_EQ(p->zoomPercent(), 25);

  // Ctrl and the wheel, Ctrl++ and Ctrl+- step through the zooms.
  p->setZoomPercent(100);
  // An angle delta of 120 is one notch of an ordinary wheel, hence a single zoom step, from 100 to
  // 125.
  QWheelEvent up(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &up);
  EXPECT_EQ(p->zoomPercent(), 125);
  QApplication::setActiveWindow(p.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.get()));
  // The wheel left the zoom at 125, so two steps down go through 100 to 75, and one step up comes
  // back to 100.
  QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(p->zoomPercent(), 75);
  QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(p->zoomPercent(), 100);
  // A zoom keeps the page being read.
  p->lastPage();
  // Halving the zoom halves the heights of the pages above, so an unchanged scroll position would
  // fall on another page.
  p->setZoomPercent(50);
  EXPECT_EQ(p->currentPage(), 3);
}

// ---------------------------------------------------------------- find

TEST_F(ReportPreviewTest, FindHighlightsThePageMatchesAndGoesToTheNextAcrossPages) {
  auto p = open();
  // The page being read is part of the search, so the match on page 1 is found before the one on
  // page 3.
  EXPECT_TRUE(p->find(U("durand")));  // case ignored
  EXPECT_EQ(p->currentMatchPage(), 1);
  EXPECT_EQ(p->matchesOn(1).size(), 1);
  EXPECT_TRUE(p->matchesOn(2).isEmpty());
  EXPECT_EQ(p->matchesOn(3).size(), 1);
  EXPECT_EQ(p->currentPage(), 1);
  ASSERT_TRUE(SaveScreenshot(*p, QStringLiteral("report_preview_find.png")));

  EXPECT_TRUE(p->findNext());
  // Page 2 has no match and is passed over.
  EXPECT_EQ(p->currentMatchPage(), 3);
  EXPECT_EQ(label(*p, "LabelPage"), U("3 / 3"));
  // The view has come to the match on page 3.
  auto* scroll = p->findChild<QScrollArea*>(QStringLiteral("Defilement"));
  const QRect item = p->matchesOn(3).first();
  // Pixels per page unit: the drawn width over the page's own width. The vector counts from 0, so
  // pages[2] is page 3.
  const double s = double(p->pageSizeOnScreen(3).width()) / p->prepared().pages[2].width;
  const QWidget* pages = scroll->widget();
  // The top of the stacked pages in the view's coordinates, negative once the view has scrolled
  // down.
  const QPoint top = pages->mapTo(scroll->viewport(), QPoint(0, 0));
  const int yOnPage3 = [&] {
    // There are 12 pixels above the first page and 12 after each one. With pages 1000 pixels high,
    // page 3 would start at 12 + 1012 + 1012 = 2036. A change of spacing in the preview must be
    // made here too.
    int y = 12;
    for (int i = 1; i < 3; ++i) y += p->pageSizeOnScreen(i).height() + 12;
    return y;
  }();
  // Adds the scroll offset, the top of page 3 and the scaled centre of the match, to get its
  // height in the view.
  const int matchY = top.y() + yOnPage3 + int(item.center().y() * s);
  EXPECT_GE(matchY, 0);
  EXPECT_LT(matchY, scroll->viewport()->height());
  // Round again to page 1, then backwards.
  EXPECT_TRUE(p->findNext());
  // After the last match the search goes round to the first, and backwards from the first it goes
  // round to the last.
  EXPECT_EQ(p->currentMatchPage(), 1);
  EXPECT_TRUE(p->findPrevious());
  EXPECT_EQ(p->currentMatchPage(), 3);

  // Accents ignored, and a text that is nowhere.
  EXPECT_TRUE(p->find(U("BENOIT")));
  EXPECT_FALSE(p->find(U("Zorglub")));
  EXPECT_EQ(p->statusText(), U("Texte non trouvé"));
  // A search that fails also drops the matches of the one before, so no old highlight stays on a
  // page.
  EXPECT_EQ(p->currentMatchPage(), 0);
  for (int page = 1; page <= 3; ++page) EXPECT_TRUE(p->matchesOn(page).isEmpty());
}

TEST_F(ReportPreviewTest, FindStartsFromThePageBeingRead) {
  auto p = open();
  p->goToPage(2);
  EXPECT_TRUE(p->find(U("Durand")));
  // Searching from page 2 reaches page 3 first, though page 1 holds a match as well.
  EXPECT_EQ(p->currentMatchPage(), 3);
  // Moving away from the match: the next one is searched from the new page.
  p->firstPage();
  EXPECT_TRUE(p->findNext());
  EXPECT_EQ(p->currentMatchPage(), 1);
  p->goToPage(2);
  EXPECT_TRUE(p->findPrevious());
  // Stepping back from the old match on page 1 would go round to page 3. Page 1 is the answer only
  // because the search starts again from page 2.
  EXPECT_EQ(p->currentMatchPage(), 1);
}

// ---------------------------------------------------------------- exports and prepared files

TEST_F(ReportPreviewTest, ExportsGoWhereTheChooserSaysUnderTheHooksFileName) {
  auto p = open();
  const QString pdf = exported(*p, ReportExport::Kind::Pdf, QStringLiteral("liste.pdf"));
  ASSERT_EQ(requests.size(), 1);
  // The name comes from the report's file name, not from its title, which is also the window's
  // title.
  EXPECT_EQ(requests[0].proposed, U("Liste_14-03-25 09H05.pdf"));
  EXPECT_TRUE(requests[0].save);
  ExpectGoldenText(PdfText(pdf), kGolden);

  const QString csv = exported(*p, ReportExport::Kind::Csv, QStringLiteral("liste"));  // the extension is added
  EXPECT_EQ(requests[1].proposed, U("Liste_14-03-25 09H05.csv"));
  // The CSV is written in Windows-1252, so its bytes are decoded before accented names are
  // compared. The helper returned the path as answered, hence the extension added here.
  const QString text = Win1252::decode(ReadAll(csv + QStringLiteral(".csv")));
  // The 96 numbers run from 10001 to 10096. The semicolon ties each one to the end of its field.
  for (int i = 0; i < 96; ++i) EXPECT_TRUE(text.contains(QString::number(10001 + i) + QLatin1Char(';'))) << i;
  EXPECT_TRUE(text.contains(U("10004;Durand;Loïc;Demi-pension;")));
  EXPECT_TRUE(ui.shown.isEmpty());

  // A cancelled chooser writes nothing; a file already there is replaced only when the user says so.
  p->exportAs(ReportExport::Kind::Html);
  // No answer is queued, so the chooser is cancelled, and only the PDF and the CSV are there.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
  ui.answers.push_back(MsgButton::Non);
  const QByteArray before = ReadAll(pdf);
  // The chosen name is that of the first export, so the preview must ask before replacing it, and
  // the queued answer is no.
  exported(*p, ReportExport::Kind::Rtf, QStringLiteral("liste.pdf"));
  EXPECT_EQ(ReadAll(pdf), before);
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_TRUE(ui.shown[0].text.contains(U("existe déjà")));
}

TEST_F(ReportPreviewTest, WithoutAFileNameTheTitleIsProposed) {
  PreparedReport untitled = prepared;
  untitled.fileName.clear();
  untitled.title = U("Liste : élèves/divisions");
  ReportPreview p(untitled);
  // The forbidden characters are dropped, not replaced: the colon leaves the spaces on both sides
  // of it, and the slash joins its two words.
  EXPECT_EQ(p.proposedFileName(QStringLiteral(".pdf")), U("Liste  élèvesdivisions.pdf"));
}

TEST_F(ReportPreviewTest, SavedPreparedFileReopensInASecondPreviewWithoutPageSetup) {
  auto p = open();
  answers << path(QStringLiteral("liste.rpp"));
  p->saveAs();
  EXPECT_EQ(requests.last().proposed, U("Liste_14-03-25 09H05.rpp"));
  ASSERT_TRUE(QFile::exists(path(QStringLiteral("liste.rpp"))));
  // Exported before the second preview opens, to be compared with the export of the reopened
  // pages.
  const QString first = PdfText(exported(*p, ReportExport::Kind::Pdf, QStringLiteral("premier.pdf")));

  auto second = open(false);
  EXPECT_FALSE(second->canSetUpPage());
  answers << path(QStringLiteral("liste.rpp"));
  second->openFile();
  EXPECT_FALSE(second->canSetUpPage());
  EXPECT_FALSE(second->findChild<QAction*>(QStringLiteral("ActionMiseEnPage"))->isEnabled());
  EXPECT_EQ(second->pageCount(), 3);
  EXPECT_EQ(second->prepared().dump(), p->prepared().dump());
  EXPECT_EQ(PdfText(exported(*second, ReportExport::Kind::Pdf, QStringLiteral("second.pdf"))), first);
  // Calls the method directly, as the action is disabled. The user gets a message and the page
  // setup dialog is not opened.
  second->pageSetup();  // nothing to prepare again
  EXPECT_EQ(pageSetups, 0);
  EXPECT_TRUE(ui.shown.size() == 1 && ui.shown[0].text.contains(U("mise en page")));
}

TEST_F(ReportPreviewTest, AFileOfAnotherEngineIsRefusedAndThePagesStay) {
  auto p = open();
  p->lastPage();
  const QString foreign = path(QStringLiteral("ancien.frp"));
  {
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given so that the three control bytes are written after the 25 characters of
    // text.
    f.write(QByteArray("FastReport prepared pages\x01\x02\x03", 28));
  }
  answers << foreign;
  p->openFile();
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].text, U("Format d'état archivé non pris en charge"));
  // A refused file must leave the pages, the current page and the link to the report as they were.
  EXPECT_EQ(p->prepared().dump(), prepared.dump());
  EXPECT_EQ(p->currentPage(), 3);
  EXPECT_TRUE(p->canSetUpPage());
  EXPECT_TRUE(p->isVisible());
}

// ---------------------------------------------------------------- printing

TEST_F(ReportPreviewTest, PrintingSendsEveryPageToThePrinterAfterItsDialog) {
  auto p = open();
  printTo = path(QStringLiteral("imprime.pdf"));
  p->print();
  EXPECT_EQ(printDialogs, 1);
  EXPECT_EQ(dialogPageCount, 3);
  ASSERT_TRUE(QFile::exists(printTo));
  EXPECT_EQ(PdfPages(printTo), 3);
  // Printing must give the same text as the PDF export, so both are held to one expected file.
  ExpectGoldenText(PdfText(printTo), kGolden);
  EXPECT_TRUE(ui.shown.isEmpty());

  // Copies and a range as asked.
  printTo = path(QStringLiteral("copies.pdf"));
  fromPage = 2, toPage = 3, copies = 2;
  p->print();
  // Two pages in two copies make four. As the copies are collated, printed pages 1 and 3 are both
  // page 2 of the report, which keeps its own number.
  EXPECT_EQ(PdfPages(printTo), 4);
  EXPECT_TRUE(PdfText(printTo, 1, 1).contains(U("Page 2/3")));
  EXPECT_TRUE(PdfText(printTo, 3, 3).contains(U("Page 2/3")));

  // An abandoned dialog leaves the printer untouched.
  printTo.clear();
  p->print();
  // The abandoned dialog is the third one counted, and giving up is not an error: nothing is
  // shown.
  EXPECT_EQ(printDialogs, 3);
  EXPECT_TRUE(ui.shown.isEmpty());
}

// A report printed to a PDF file holds the pupils' data: the file is its
// owner's alone under the usual umask, a new one as well as one printed over.
TEST_F(ReportPreviewTest, APdfPrintedToAFileIsItsOwnersAlone) {
  // With a mask of 022 a new file would ordinarily be readable by everyone, so the narrower rights
  // checked below must come from the printing itself.
  const mode_t masque = ::umask(022);
  // The mask belongs to the whole process. The destructor puts it back even when an ASSERT leaves
  // the test early, so later tests are not affected.
  struct Remise {
    mode_t m;
    ~Remise() { ::umask(m); }
  } remise{masque};
  auto p = open();
  const QString ancien = path(QStringLiteral("ancien.pdf"));
  {
    QFile f(ancien);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ancien");
  }
  // Opens the old file to the group and to others, so that printing over it has rights to take
  // away.
  ASSERT_TRUE(QFile::setPermissions(ancien, QFile::permissions(ancien) | QFileDevice::ReadOther | QFileDevice::ReadGroup));
  for (const QString& chemin : {path(QStringLiteral("nouveau.pdf")), ancien}) {
    printTo = chemin;
    p->print();
    EXPECT_EQ(PdfPages(chemin), 3) << chemin.toStdString();
    // The mask leaves out Qt's separate owner bits and keeps those of the user, the group and
    // others. Only read and write for the user may remain.
    EXPECT_EQ(QFile::permissions(chemin) & 0x0fff, QFileDevice::ReadUser | QFileDevice::WriteUser) << chemin.toStdString();
  }
  EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(ReportPreviewTest, AHookThatRefusesTheprintingKeepsThePrinterEmptyAndThePreviewOpen) {
  int hooks = 0;
  sample.report->onBeforePrint = [&](const PreparedReport&) {
    ++hooks;
    throw Error(U("Impression annulée"));
  };
  auto p = open();
  printTo = path(QStringLiteral("refuse.pdf"));
  p->print();
  EXPECT_EQ(hooks, 1);
  // The hook runs before anything is sent to the printer, so its refusal leaves no file behind.
  EXPECT_FALSE(QFile::exists(printTo));
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].text, U("Impression annulée"));
  EXPECT_TRUE(p->isVisible());
  EXPECT_EQ(p->pageCount(), 3);

  // The hook runs only once the dialog is accepted.
  printTo.clear();
  p->print();
  // Still 1: this dialog was abandoned, so the hook was not called again.
  EXPECT_EQ(hooks, 1);
}

TEST_F(ReportPreviewTest, AHookThatArchivesReceivesThePreparedReport) {
  QByteArray archived;
  sample.report->onBeforePrint = [&](const PreparedReport& r) { archived = r.toBytes(); };
  auto p = open();
  printTo = path(QStringLiteral("archive.pdf"));
  p->print();
  ASSERT_FALSE(archived.isEmpty());
  // The bytes given to the hook must read back as the same pages, since an archive is made from
  // them.
  EXPECT_EQ(PreparedReport::fromBytes(archived).dump(), prepared.dump());
  EXPECT_TRUE(QFile::exists(printTo));

  // An archived copy prints like a fresh one, without the live report's hook.
  archived.clear();
  // The bytes were cleared first, so anything found in them afterwards could only come from this
  // copy calling the hook.
  auto copy = open(false);
  printTo = path(QStringLiteral("copie.pdf"));
  copy->print();
  EXPECT_TRUE(archived.isEmpty());
  EXPECT_EQ(PdfText(printTo), PdfText(path(QStringLiteral("archive.pdf"))));
}

TEST_F(ReportPreviewTest, PrintReportToAnUnknownPrinterPreparesNothing) {
  // SetUp has already prepared the report once, so the count is compared with its value here and
  // not with zero.
  const int before = sample.beginDocs;
  EXPECT_EQ(MessageErreur([&] { printReport(*sample.report, U("Imprimante absente")); }),
            U("Imprimante introuvable : Imprimante absente"));
  EXPECT_EQ(sample.beginDocs, before);
}

TEST_F(ReportPreviewTest, PrintReportWithoutPreviewOnAPrinter) {
  // A sample of its own, whose counter SetUp has not touched: the single preparation expected
  // below is the one made by printReport().
  PreviewSample ticket(3);
  int hooks = 0;
  ticket.report->onBeforePrint = [&](const PreparedReport&) { ++hooks; };
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path(QStringLiteral("ticket.pdf")));
  printReport(*ticket.report, printer);
  EXPECT_EQ(ticket.beginDocs, 1);
  EXPECT_EQ(hooks, 1);
  EXPECT_EQ(PdfPages(path(QStringLiteral("ticket.pdf"))), 1);
  EXPECT_TRUE(PdfText(path(QStringLiteral("ticket.pdf"))).contains(U("10003")));
  // Printing directly must leave no window visible, neither a preview nor a dialog.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
  EXPECT_EQ(printer.docName(), U("Liste des élèves par division"));
}

TEST_F(ReportPreviewTest, ADocumentPrintsOnAPrinterAsItsPdf) {
  QTextDocument doc;
  QTextCursor c(&doc);
  // Enough lines to fill more than one page, so that the comparison of page counts below also
  // covers page breaks.
  for (int i = 1; i <= 150; ++i) c.insertText(QStringLiteral("Ligne %1 de la lettre\n").arg(i));
  DocumentPdf document(true, false);
  document.Source = &doc;
  document.ImprimerPDF(path(QStringLiteral("lettre.pdf")), false);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path(QStringLiteral("lettre_imprimee.pdf")));
  printDocument(printer, document);
  const int pages = PdfPages(path(QStringLiteral("lettre.pdf")));
  ASSERT_GT(pages, 1);
  EXPECT_EQ(PdfPages(path(QStringLiteral("lettre_imprimee.pdf"))), pages);
  EXPECT_EQ(PdfText(path(QStringLiteral("lettre_imprimee.pdf"))), PdfText(path(QStringLiteral("lettre.pdf"))));
}

// A print sent to the workstation's printer where there is none (a letter
// printed at once, a report without its dialog) says so, for a document and
// for a report alike; nothing is half-printed.
TEST_F(ReportPreviewTest, APrintWithNoPrinterSaysThereIsNone) {
  QTextDocument doc;
  doc.setPlainText(QStringLiteral("Lettre"));
  DocumentPdf document(true, false);
  document.Source = &doc;
  QPrinter absente(QPrinter::HighResolution);
  absente.setPrinterName(QStringLiteral("Imprimante absente de ce poste"));
  // The second case has a PDF format but no file name, so it has nowhere to write either.
  QPrinter sansFichier(QPrinter::HighResolution);
  sansFichier.setOutputFormat(QPrinter::PdfFormat);
  int essais = 0;
  for (QPrinter* printer : {&absente, &sansFichier}) {
    ++essais;
    try {
      printDocument(*printer, document);
      // Records the failure without leaving the loop, so the other printer is still tried.
      ADD_FAILURE() << "a document printed with no printer";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), U("Aucune imprimante n'est installée sur ce poste : l'impression est impossible"));
    }
  }
  EXPECT_EQ(essais, 2);
}

// ---------------------------------------------------------------- page setup

TEST_F(ReportPreviewTest, PageSetupInLandscapePreparesTheReportAgain) {
  auto p = open();
  p->goToPage(2);
  // Counted here because SetUp has already prepared the report, and page setup must add exactly
  // one preparation.
  const int begins = sample.beginDocs, ends = sample.endDocs;
  landscape = true;
  p->pageSetup();
  EXPECT_EQ(pageSetups, 1);
  EXPECT_EQ(shownLayout.orientation(), QPageLayout::Portrait);
  EXPECT_EQ(shownLayout.pageSize().id(), QPageSize::A4);
  // The tolerance covers the conversion of the margins between units.
  EXPECT_NEAR(shownLayout.margins(QPageLayout::Millimeter).left(), 10, 0.01);
  EXPECT_EQ(sample.beginDocs, begins + 1);
  EXPECT_EQ(sample.endDocs, ends + 1);
  // A landscape page is less high and holds fewer rows, so the same list needs more pages.
  ASSERT_GT(p->pageCount(), 3);
  for (const PreparedPage& page : p->prepared().pages) EXPECT_GT(page.width, page.height);
  EXPECT_GT(p->pageSizeOnScreen(1).width(), p->pageSizeOnScreen(1).height());
  // The page being read is kept through the new preparation.
  EXPECT_EQ(p->currentPage(), 2);
  EXPECT_EQ(label(*p, "LabelPage"), QStringLiteral("2 / %1").arg(p->pageCount()));
  EXPECT_TRUE(ui.shown.isEmpty());

  // A refused dialog changes nothing.
  landscape = false;
  p->pageSetup();
  EXPECT_EQ(sample.beginDocs, begins + 1);
  // The dialog now starts in landscape: the layout accepted the first time was kept, and this
  // refusal did not undo it.
  EXPECT_EQ(shownLayout.orientation(), QPageLayout::Landscape);
}

TEST_F(ReportPreviewTest, APreparationThatFailsAfterPageSetupKeepsThePages) {
  auto p = open();
  // Set after the preview has opened, so only the preparation started by page setup fails.
  sample.report->onBeginDoc = [](Report&) { throw Error(U("Erreur du modèle")); };
  landscape = true;
  p->pageSetup();
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].text, U("Erreur du modèle"));
  EXPECT_EQ(p->prepared().dump(), prepared.dump());
  // The new orientation is taken back when the preparation fails, so the template still agrees
  // with the pages shown.
  EXPECT_EQ(sample.report->reportTemplate().page.orientation, U("portrait"));
}
}  // namespace
