// The help browser window on pages of a test help folder and entries of a
// test HELP table, and the help buttons.
#include "platform/testing/screenshot.h"
#include "foundation/data/data_mod_help.h"
#include "foundation/data/help.h"
#include "foundation/data/help_test_support.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/help_bic_frame.h"
#include "foundation/ui/help_browser_window.h"
#include "foundation/ui/help_frame.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/recording_user_interaction.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtPrintSupport/QPrinter>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

// The 200 filler lines push the "intro" anchor far below the first screen. A scroll bar at 0
// therefore means the top of the page, and a value above 0 proves the jump to the anchor. The
// three links cover the three kinds of target: another page, a web address and a document.
QByteArray pageA() {
  QByteArray html = "<html><head><meta charset=\"utf-8\"><title>A</title></head><body><h1>Page A</h1>"
                    "<p><a href=\"b.htm\">Vers B</a> <a href=\"http://www.example.org/aide\">Site</a> "
                    "<a href=\"notice.pdf\">Notice</a></p>";
  for (int i = 0; i < 200; ++i) html += "<p>Ligne " + QByteArray::number(i) + "</p>";
  return html + "<h2><a name=\"intro\"></a>Introduction</h2><p>Fin de la page</p></body></html>";
}

// Gives each test a HELP table of three entries, a help folder with two pages and a document, and
// the help viewer installed. The help window and the help switch are static and outlive a test, so
// TearDown has to put them back.
class HelpBrowserTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    exec("insert into HELP (ID, FILENAME, TITRE) values (1, 'a.htm', 'Page A')");
    // No TITRE here: the caption has to come from the file name.
    exec("insert into HELP (ID, FILENAME) values (2, 'b.htm')");
    // No file is written for this entry, which makes it the missing page of the tests.
    exec("insert into HELP (ID, FILENAME) values (3, 'absent.htm')");
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    pathA = station.write("a.htm", pageA());
    pathB = station.write("b.htm", "<html><body><h1>Page B</h1><p>Deuxième page.</p></body></html>");
    station.write("notice.pdf", "%PDF-1.4");
    // Some tests call THelp before any help button exists, so the viewer can't be left to the
    // frame's constructor.
    InstallerNavigateurAide();
  }
  // The window and the help objects go first, while the connection they may use is still set. The
  // global pointer is cleared before the connection closes, and the base class comes last because
  // the connection works on its database. The switch is turned on again for the tests that follow
  // HelpButtonsIgnoreTheSwitch.
  void TearDown() override {
    TFHelpBroswer::Liberer();
    THelp::Liberer();
    TDataModHelp::Liberer();
    THelp::SetAideActive(true);
    SetGlobalConnection(nullptr);
    sql.Close();
    DbTest::TearDown();
  }
  // Throws because a gtest ASSERT can't be used in a function that returns a value; the exception
  // fails the test instead of a null pointer being followed.
  static TFHelpBroswer& window() {
    TFHelpBroswer* w = TFHelpBroswer::Current();
    if (!w) throw std::runtime_error("no help window");
    return *w;
  }
  // The local path leaves the fragment out, so "a.htm#intro" also compares equal to pathA. Anchors
  // are checked apart, through Source().fragment().
  static QString shown() { return window().Source().toLocalFile(); }

  RecordingUserInteraction ui;
  SqlConnection sql;
  HelpWorkstation station;
  QString pathA, pathB;
};
}  // namespace

TEST_F(HelpBrowserTest, OpensAnEntryFollowsAnchorsAndLinksAndGoesBack) {
  ASSERT_TRUE(TFHelpBroswer::AfficherAideID(1, QString(), false));
  TFHelpBroswer& w = window();
  // The scroll values checked below need a window that is laid out and on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.windowTitle(), "Page A");
  EXPECT_LE(w.width(), 1100);
  EXPECT_EQ(shown(), pathA);
  EXPECT_EQ(w.EditURL->text(), pathA);
  EXPECT_TRUE(w.WebBrowser1->toPlainText().contains("Page A"));
  EXPECT_EQ(w.WebBrowser1->verticalScrollBar()->value(), 0);

  ASSERT_TRUE(TFHelpBroswer::AfficherFichierAncre("a.htm", "intro", false, QString(), QString()));
  EXPECT_EQ(&window(), &w);  // the one window
  EXPECT_EQ(w.Source().fragment(), "intro");
  EXPECT_EQ(w.EditURL->text(), pathA + "#intro");
  EXPECT_GT(w.WebBrowser1->verticalScrollBar()->value(), 0);

  // Emitted by hand, so the test needn't find the link's place on the page. The address is
  // relative, as in the page, and has to end up as the full path of b.htm.
  emit w.WebBrowser1->anchorClicked(QUrl("b.htm"));  // a link of the page
  EXPECT_EQ(shown(), pathB);
  EXPECT_EQ(w.EditURL->text(), pathB);

  // Back through the pages read, then the plain message box.
  w.ButtonForward->click();
  // The pages read are a.htm, a.htm#intro and b.htm. The anchor counts as a step of its own, so
  // the first step back lands on "intro" and the second on a.htm without a fragment.
  EXPECT_EQ(w.Source().fragment(), "intro");
  w.ButtonForward->click();
  EXPECT_EQ(shown(), pathA);
  EXPECT_FALSE(w.Source().hasFragment());
  EXPECT_TRUE(ui.shown.isEmpty());
  // Already on the oldest page: the click gives the message and leaves the page in place.
  w.ButtonForward->click();
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].kind, "system");
  EXPECT_EQ(ui.shown[0].text, "Il n'y a pas d'élément précèdent");
  EXPECT_EQ(shown(), pathA);

  // No title: the file name.
  EXPECT_TRUE(TFHelpBroswer::AfficherAideID(2, QString(), false));
  EXPECT_EQ(w.windowTitle(), "b.htm");
}

TEST_F(HelpBrowserTest, WebAddressesAndDocumentsGoToTheDesktop) {
  ASSERT_TRUE(TFHelpBroswer::AfficherFichierSimple("a.htm"));
  TFHelpBroswer& w = window();
  emit w.WebBrowser1->anchorClicked(QUrl("http://www.example.org/aide"));
  emit w.WebBrowser1->anchorClicked(QUrl("notice.pdf"));
  // The relative link reaches the desktop as a full path in the help folder, while the web address
  // is passed on as it is.
  EXPECT_EQ(station.opened, (QStringList{"http://www.example.org/aide", station.helpFolder() + "/notice.pdf"}));
  EXPECT_EQ(shown(), pathA);

  // An address typed in the address line goes the same way.
  w.EditURL->setText("https://www.example.org/faq");
  w.ButtonNavigate->click();
  EXPECT_EQ(station.opened.last(), "https://www.example.org/faq");
  EXPECT_EQ(shown(), pathA);
}

TEST_F(HelpBrowserTest, PrintsThePageToAPdfFile) {
  ASSERT_TRUE(TFHelpBroswer::AfficherFichierSimple("a.htm"));
  TFHelpBroswer& w = window();

  // The page's menu carries the printing the browser lacks.
  std::unique_ptr<QMenu> menu(w.CreerMenuContextuel(QPoint(10, 10)));
  EXPECT_TRUE(menu->actions().contains(w.ActionImprimer));
  EXPECT_EQ(w.ActionImprimer->text(), "Imprimer");
  EXPECT_EQ(w.ActionImprimer->shortcut(), QKeySequence(QKeySequence::Print));

  const QString pdf = station.tmp.path() + "/aide.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  // The printer is handed over already set to a PDF file, so printing needs neither a real printer
  // nor a choice by the user.
  w.Imprimer(printer);
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF-"));
  // Trimmed because a line end may follow the marker. Header and end marker together show that the
  // file was written to its end.
  EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
  EXPECT_GT(bytes.size(), 2000);
}

TEST_F(HelpBrowserTest, AMissingPageOpensNothingOrTheBareNameAsAsked) {
  EXPECT_FALSE(TFHelpBroswer::AfficherFichierSimple("absent.htm"));
  EXPECT_FALSE(TFHelpBroswer::AfficherFichierAncre("absent.htm", "x", false, "message", "titre"));
  EXPECT_FALSE(THelp::AfficherAideID(3, true));  // through the help rules
  EXPECT_FALSE(THelp::AfficherAideNom("absent", true));
  // Checked after all four calls: neither the message and caption nor the way through THelp may
  // create a window for a missing page.
  EXPECT_EQ(TFHelpBroswer::Current(), nullptr);

  // A page being read stays as it was.
  ASSERT_TRUE(TFHelpBroswer::AfficherFichierSimple("a.htm"));
  EXPECT_FALSE(TFHelpBroswer::AfficherFichierSimple("absent.htm"));
  ASSERT_NE(TFHelpBroswer::Current(), nullptr);
  EXPECT_TRUE(window().isVisible());
  EXPECT_EQ(shown(), pathA);

  // These keep the window, on the bare name.
  TFHelpBroswer::Liberer();
  // The result tells whether the page was found, not whether a window opened: here it is false and
  // the window is visible.
  EXPECT_FALSE(TFHelpBroswer::AfficherFichier("absent.htm", false, QString(), QString()));
  ASSERT_NE(TFHelpBroswer::Current(), nullptr);
  EXPECT_TRUE(window().isVisible());
  EXPECT_EQ(window().EditURL->text(), "absent.htm");
  EXPECT_FALSE(TFHelpBroswer::AfficherAideID(3, "x", false));
  EXPECT_TRUE(window().isVisible());
  // The bare name and the anchor are joined as in a link: "absent.htm" and "x" give
  // "absent.htm#x".
  EXPECT_EQ(window().EditURL->text(), "absent.htm#x");
}

TEST_F(HelpBrowserTest, MessagePanelCaptionAndModalDisplay) {
  ASSERT_TRUE(TFHelpBroswer::AfficherFichier("a.htm", false, "Le fichier de remise a été créé.", "Remise"));
  TFHelpBroswer& w = window();
  // isVisibleTo asks whether the panel would show along with its window, so the check doesn't
  // depend on the window's own state.
  EXPECT_TRUE(w.PanelMsg->isVisibleTo(&w));
  EXPECT_EQ(w.MemoMsg->toPlainText(), "Le fichier de remise a été créé.");
  EXPECT_EQ(w.windowTitle(), "Remise");
  EXPECT_FALSE(w.PanelURL->isVisibleTo(&w));

  ASSERT_TRUE(TFHelpBroswer::AfficherFichierSimple("b.htm"));
  EXPECT_FALSE(w.PanelMsg->isVisibleTo(&w));
  EXPECT_EQ(w.windowTitle(), "Remise");  // an empty caption keeps the last one

  // Modal: returns when the window is closed.
  bool modal = false;
  // Set before the modal call, which returns only once the window is closed. The timer fires in
  // the event loop of that call, notes the modality and clicks Fermer; without it the test would
  // wait forever.
  QTimer::singleShot(0, [&] {
    modal = window().isModal();
    window().Fermer->click();
  });
  EXPECT_TRUE(TFHelpBroswer::AfficherFichier("a.htm", true, QString(), QString()));
  EXPECT_TRUE(modal);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(TFHelpBroswer::Current(), &w);  // closing keeps the window for next time
}

TEST_F(HelpBrowserTest, HelpButtonsIgnoreTheSwitch) {
  THelp::SetAideActive(false);
  // With true the call obeys the switch and is refused. The frame passes false, which is why the
  // same entry opens below.
  EXPECT_FALSE(THelp::AfficherAideID(1, true));
  EXPECT_EQ(TFHelpBroswer::Current(), nullptr);

  TFrameHelp frame;
  EXPECT_EQ(frame.size(), QSize(27, 27));
  frame.setFileName("b.htm");
  QTest::mouseClick(frame.ButtonHelp, Qt::LeftButton);
  ASSERT_NE(TFHelpBroswer::Current(), nullptr);
  EXPECT_EQ(shown(), pathB);

  // Page and entry: both open, the entry last.
  SetHelpContext(&frame, 1);
  frame.ButtonHelpClick();
  // The click opens b.htm first, then entry 1, whose page a.htm replaces it.
  EXPECT_EQ(shown(), pathA);
  EXPECT_EQ(window().windowTitle(), "Page A");
  // The button's own number comes before the frame's.
  frame.setFileName(QString());
  // The frame still carries number 1, so landing on b.htm, the page of entry 2, proves which
  // number won.
  SetHelpContext(frame.ButtonHelp, 2);
  frame.ButtonHelpClick();
  EXPECT_EQ(shown(), pathB);
}

TEST_F(HelpBrowserTest, APageOpenedFromAModalDialogTakesTheClicks) {
  // A dialog's help button (the RIB-IBAN converter's, a settings dialog's)
  // opens the page while the dialog runs modally: the page must still be
  // scrolled, followed and closed.
  QDialog dialogue;
  auto* frame = new TFrameHelp(&dialogue);
  frame->setFileName("a.htm");
  bool montree = false, fermee = false;
  // Runs inside dialogue.exec(), the only moment when a modal dialog is there to block other
  // windows. The results are kept in flags and checked after the loop.
  QTimer::singleShot(0, &dialogue, [&] {
    QTest::mouseClick(frame->ButtonHelp, Qt::LeftButton);
    TFHelpBroswer& w = window();
    montree = QTest::qWaitForWindowExposed(&w);
    // Clicked as the user clicks, through the window system, which gives no
    // click to a window that a modal one blocks.
    QWindow* fenetre = w.windowHandle();
    // The centre of Fermer is turned into screen coordinates, then into those of the window, since
    // the click is sent to the window and not to the button.
    QTest::mouseClick(fenetre, Qt::LeftButton, {}, fenetre->mapFromGlobal(w.Fermer->mapToGlobal(w.Fermer->rect().center())));
    fermee = !w.isVisible();
    // Ends exec(); the test would hang here otherwise.
    dialogue.reject();
  });
  dialogue.exec();
  EXPECT_TRUE(montree);
  EXPECT_TRUE(fermee);
  // Closing only hid the window, so the page can still be asked for.
  EXPECT_EQ(shown(), pathA);
  // Opened again from no dialog, it blocks nothing (the main window stays usable).
  ASSERT_TRUE(TFHelpBroswer::AfficherFichierSimple("b.htm"));
  EXPECT_EQ(window().windowModality(), Qt::NonModal);
  EXPECT_TRUE(window().isVisible());
}

TEST_F(HelpBrowserTest, TheBicHelpButtonShowsTheBicPage) {
  // The delivered page itself is copied, not a made-up one, so its presence and its text are
  // tested too.
  ASSERT_TRUE(QFile::copy(VARNOKE_HELP_PAGES_DIR "/BIC_IBAN.htm", station.helpFolder() + "/BIC_IBAN.htm"));
  TFrameHelpBIC frame;
  EXPECT_EQ(frame.size(), QSize(22, 22));
  QTest::mouseClick(frame.ButtonHelp, Qt::LeftButton);
  // The test sets no file name: the frame brings its own.
  EXPECT_EQ(frame.fileName(), "BIC_IBAN.htm");
  ASSERT_NE(TFHelpBroswer::Current(), nullptr);
  EXPECT_EQ(shown(), station.helpFolder() + "/BIC_IBAN.htm");
  EXPECT_TRUE(window().WebBrowser1->toPlainText().contains("Le BIC"));

  // The message and the size serve the picture saved below, which shows the panel above the page.
  TFHelpBroswer& w = window();
  w.SetMessage("Vérifiez le BIC du responsable avant le prochain prélèvement.");
  w.resize(760, 560);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const QImage image = w.grab().toImage();
  ASSERT_FALSE(image.isNull());
  EXPECT_TRUE(image.save(ScreenshotFolder() + "/help_browser.png"));

  // With its help entry number, the entry's page.
  SetHelpContext(frame.ButtonHelp, 2);
  frame.ButtonHelpClick();
  EXPECT_EQ(shown(), pathB);
}
