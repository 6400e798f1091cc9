// The windows of the Word letters: the letter of the individual's file
// previewed as its PDF and printed, the PDF print on a printer, and the
// token picker.
#include "app/data/cdm_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "individuals/photos/data_mod_photos.h"
#include "letters/choix_apercu.h"
#include "letters/choix_jetons.h"
#include "letters/convertisseur_documents.h"
#include "letters/docx_test_support.h"
#include "letters/form_preview.h"
#include "letters/impression_lettre.h"
#include "letters/jetons_lettre.h"
#include "letters/lettre_builder_word.h"
#include "letters/lettres_dm.h"
#include "letters/page_pdf_test_support.h"
#include "platform/db/schema_runner.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/wait.h"
#include "platform/testing/school_word.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtGui/QClipboard>
#include <QtGui/QPainter>
#include <QtPdf/QPdfDocument>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

namespace {
using namespace Ecole;

// EXPECT records the failure but lets the function return, so the caller can leave the test on an
// empty path. A machine without the converter thus shows the reason and does not pass silently.
QString Soffice() {
  const QString p = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  EXPECT_FALSE(p.isEmpty()) << "soffice is missing: install libreoffice-writer-nogui (scripts/install-deps.sh)";
  return p;
}

// The pages of a PDF and whether each has something printed on it.
QList<bool> PagesEncrees(const QString& pdf) {
  QPdfDocument d;
  // A file that cannot be loaded gives an empty list, which differs from any list with a page in
  // it and so fails the caller's comparison.
  if (d.load(pdf) != QPdfDocument::Error::None) return {};
  QList<bool> pages;
  for (int i = 0; i < d.pageCount(); ++i) {
    const QImage image = d.render(i, QSize(300, 420)).convertToFormat(QImage::Format_RGB32);
    int sombres = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) ++sombres;
    // Of the 300 x 420 = 126000 pixels of a page, more than 50 must be darker than mid-grey; a few
    // stray dots do not count as print.
    pages << (sombres > 50);
  }
  return pages;
}

// Fixture for the Word letters: the sample data, a home folder, a PDF folder and a converter
// profile all under the test's temporary folder. The viewers, the converter and the print function
// are installed for the whole program, so TearDown removes them after each test.
class WordUiTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    Word::Ajouter(*db);
    qputenv("VARNOKE_HOME", tmp.path().toLocal8Bit());
    // A LibreOffice profile of the test's own: two programs converting at
    // once never share one.
    auto soffice = std::make_unique<ConvertisseurSoffice>();
    soffice->DossierProfil = tmp.path() + U("/soffice");
    // Ownership passes to the program's converter slot, so the profile folder has to be set before
    // this call.
    InstallerConvertisseur(std::move(soffice));
    demarrer();
    creer();
    lettres = std::make_unique<TLettresDM>();
    lettres->PdfDirectory = tmp.path() + U("/pdf");
  }
  void TearDown() override {
    InstallerVisualiseurs(nullptr, nullptr);
    // The print function a test installs captures that test's local variables by reference, so it
    // must not stay installed once the test is over.
    InstallerImpressionPdf(nullptr);
    InstallerConvertisseur(nullptr);
    // The photo module is created without an owner and has to be deleted by hand. Its global
    // pointer is then cleared so that nothing finds the freed object; deleting a null pointer is
    // harmless for a test that set none.
    delete DataModPhotos();
    SetDataModPhotos(nullptr);
    lettres.reset();
    CdmTest::TearDown();
  }
  std::unique_ptr<TLettresDM> lettres;
};

// Runs the whole path with the real converter: template and photo in the databases, merge,
// conversion to PDF, preview, then printing. Only the user and the printer are replaced, by a
// script and by a function that prints into a file.
TEST_F(WordUiTest, TheIndividualsWordLetterIsPreviewedAsItsPdfThenPrinted) {
  if (Soffice().isEmpty()) GTEST_SKIP() << "no document converter";
  SkinProgramme skin;
  // Léa's photo and the model's template.
  const QString chemin = tmp.path() + U("/photosdb/photos.gdb");
  QDir().mkpath(QFileInfo(chemin).path());
  Schema::createPhotosDatabase(TestDb::optionsFor(chemin))->detach();
  SetDataModPhotos(new TDataModPhotos(nullptr, true, TestDb::optionsFor(chemin)));
  QImage photo(150, 200, QImage::Format_RGB32);
  photo.fill(QColor(70, 130, 180));
  // The painter is a temporary that ends with this statement, so the image is no longer being
  // painted on when it is saved.
  QPainter(&photo).fillRect(30, 40, 90, 120, QColor(240, 200, 160));
  DataModPhotos()->EnregistrerPhoto(photo, Word::Lea);
  // The tokens stand alone, side by side, in bold runs and in mixed case: [Cla] has to come out as
  // 2NDE A just as a token in capitals would.
  const QByteArray modele = DocxDeTest(
      {P({R("[RSP]", true)}), P({R("[AD1]")}), P({R("[CP] [VIL]")}), P({R("")}),
       P({R("Objet : inscription de "), R("[PRENOM] [NOM]", true), R(" en [Cla]")}), P({R("[PHOTO80]")}),
       P({R("Madame, Monsieur, nous vous confirmons l'inscription de votre enfant au service de restauration.")})},
      {P({R("[ETA]")})});
  exec(U("update LETTRES set WORDFILE = ? where ID = ?"), {modele, Word::Lettre});

  InstallerApercuCourrier();
  const QString imprime = tmp.path() + U("/imprime.pdf");
  // Starts as "?" so that the empty name expected at the end proves the print function was called.
  QString imprimante = U("?");
  // Stands in for the printer but still goes through ImprimerPagesPdf, so the file checked at the
  // end holds pages drawn by the real print code.
  InstallerImpressionPdf([&](const QString& pdf, const QString& nom, const QString&) {
    imprimante = nom;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(imprime);
    ImprimerPagesPdf(pdf, printer);
  });
  QString texteApercu;
  {
    // Set up before the letter is built, because LettreIndividuWord does not return until the
    // modal preview has been closed; the script has to act from inside that call.
    ModalScript script(180000);
    script.then("TFormPreview", [&](QWidget* w) {
      auto* f = qobject_cast<TFormPreview*>(w);
      EXPECT_EQ(f->Notebook->currentWidget(), f->PageWord);
      EXPECT_TRUE(f->WordContainer1->isVisible());
      EXPECT_FALSE(f->PanelShowWordFile->isVisible());
      EXPECT_EQ(f->windowTitle(), U("DUPONT Léa"));
      ASSERT_EQ(f->WordContainer1->Document()->pageCount(), 1);
      // Copied while the window exists; the checks on it come after the preview is gone.
      texteApercu = f->WordContainer1->Document()->getAllText(0).text();
      f->resize(900, 700);
      // Waits for the page to be drawn, otherwise the screenshot could show an empty view.
      EXPECT_TRUE(AttendrePageDessinee(*f->WordContainer1->Vue()));
      EXPECT_TRUE(SaveScreenshot(*f, U("apercu_courrier_word.png")));
      f->BoutonsMail->button(1)->click();  // not mailed
      f->ButtonValider->click();
    });
    TDMLettreBuilder_Word b;
    b.LettreIndividuWord(Word::Lettre, Word::Lea, true);
    // Nothing left in the script means that the preview did appear and was dealt with.
    EXPECT_EQ(script.pending(), 0);
    EXPECT_FALSE(b.DocumentOuvert());
  }
  EXPECT_TRUE(texteApercu.contains(U("Objet : inscription de Léa DUPONT en 2NDE A"))) << texteApercu.toStdString();
  EXPECT_TRUE(texteApercu.contains(U("DUPONT Marc")));
  // With no bracket left in the text, no token was missed, the photo's included.
  EXPECT_FALSE(texteApercu.contains(U("[")));
  // Printed on the current printer (no name from the file): one page, printed on.
  EXPECT_EQ(imprimante, QString());
  EXPECT_EQ(PagesEncrees(imprime), QList<bool>{true});
}

// The document view takes a word document: converted to PDF into the
// user's cache folder first.
TEST_F(WordUiTest, TheDocumentViewShowsAWordDocumentThroughItsPdf) {
  // A converter that notes each call and writes a real one-page PDF, so the view can load its
  // result without LibreOffice.
  class VersPdf : public ConvertisseurDocuments {
  public:
    QStringList appels;
    QStringList Convertir(const QStringList& sources, const QString& format, const QString& dossier) override {
      appels << sources[0] + U(" -> ") + format;
      QDir().mkpath(dossier);
      const QString f = QDir(dossier).filePath(QFileInfo(sources[0]).completeBaseName() + U(".pdf"));
      QPrinter w(QPrinter::HighResolution);
      w.setOutputFormat(QPrinter::PdfFormat);
      w.setOutputFileName(f);
      QPainter p(&w);
      p.drawText(QPointF(300, 600), U("Converti"));
      // Ending the painter completes the PDF; the view reads the file as soon as its path is
      // returned.
      p.end();
      dossiers << dossier;
      return {f};
    }
    QStringList dossiers;
  };
  // The raw pointer is kept to read the recorded calls after ownership has passed to the program.
  // It is valid until the converter is removed at the end of the test.
  auto* v = new VersPdf;
  InstallerConvertisseur(std::unique_ptr<ConvertisseurDocuments>(v));
  const QString docx = tmp.path() + U("/lettre.docx");
  QFile f(docx);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(DocxDeTest({P({R("Lettre")})}));
  f.close();
  TWordContainer vue;
  vue.SetCurrentDocFile(docx);
  // The view goes on naming the Word document it was given, not the PDF it displays.
  EXPECT_EQ(vue.CurrentDocFile(), docx);
  EXPECT_EQ(vue.Document()->pageCount(), 1);
  // Comparing the whole list also proves there was just one conversion.
  EXPECT_EQ(v->appels, QStringList{docx + U(" -> pdf")});
  ASSERT_EQ(v->dossiers.size(), 1);
  EXPECT_TRUE(v->dossiers[0].startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                                         U("/VarnokeCSv2/conversions/")))
      << v->dossiers[0].toStdString();
  InstallerConvertisseur(nullptr);
}

TEST_F(WordUiTest, PdfPagesPrintOnAPrinterAndAnUnknownPrinterIsRefused) {
  // A PDF of two pages of different sizes.
  const QString source = tmp.path() + U("/deux.pdf");
  {
    // The braces matter: the painter and then the printer are destroyed at the closing one, which
    // completes the file before it is read.
    QPrinter w(QPrinter::HighResolution);
    w.setOutputFormat(QPrinter::PdfFormat);
    w.setOutputFileName(source);
    w.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&w);
    p.setFont(QFont(U("Liberation Sans"), 40));
    p.drawText(QPointF(300, 600), U("Page un"));
    // A new page size applies from the next page, so it is set before newPage.
    w.setPageSize(QPageSize(QPageSize::A5));
    w.newPage();
    p.drawText(QPointF(300, 600), U("Page deux"));
  }
  const QString sortie = tmp.path() + U("/sortie.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(sortie);
  ImprimerPagesPdf(source, printer);
  EXPECT_EQ(PagesEncrees(sortie), QList<bool>({true, true}));
  QPdfDocument d;
  ASSERT_EQ(d.load(sortie), QPdfDocument::Error::None);
  // Widths in points, at 72 to the inch: A4 is 210 mm, about 595, and A5 is 148 mm, about 420.
  // Each printed page must keep the size of its source page and not take that of the first.
  EXPECT_NEAR(d.pagePointSize(0).width(), 595, 2);
  EXPECT_NEAR(d.pagePointSize(1).width(), 420, 2);

  // Both failures reach the user as a message naming what was not found, the printer here and the
  // file below.
  EXPECT_EQ(MessageErreur([&] { ImprimerPdf(source, U("Imprimante absente"), U("Courrier")); }),
            U("Imprimante introuvable : Imprimante absente"));
  EXPECT_EQ(MessageErreur([&] { ImprimerPagesPdf(tmp.path() + U("/absent.pdf"), printer); }),
            U("Impossible de lire le fichier « ") + tmp.path() + U("/absent.pdf »"));
}

// The letters editor is shown modally: the picker opened from its Word page
// takes the user's clicks, whatever window was active a moment before.
TEST_F(WordUiTest, ThePickerOfAWindowShownModallyTakesTheUsersClicks) {
  SkinProgramme skin;
  QDialog editeur;
  editeur.setWindowModality(Qt::ApplicationModal);
  auto* page = new QFrame(&editeur);
  editeur.resize(400, 300);
  editeur.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editeur));
  // The message shown before the picker was closed: no window is active.
  QApplication::setActiveWindow(nullptr);
  auto* c = new TInsererTokensControler(page);
  int fins = 0;
  c->OnFin = [&] { ++fins; };
  c->Lancer();
  TFormChoixJetons* f = c->Fenetre();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
  // A modal window blocks every other window but its own children.
  ASSERT_NE(f->parentWidget(), nullptr);
  // The controller was given a frame inside the editor, yet the picker must belong to the editor's
  // window, or the modal editor would block it.
  EXPECT_EQ(f->parentWidget()->window(), &editeur);
  QTest::mouseClick(f->BoutonFermer, Qt::LeftButton);
  EXPECT_TRUE(WaitUntil([&] { return fins == 1; }));
  EXPECT_FALSE(c->EnCours());

  // The editor closed while its picker is open: both go.
  auto* autre = new QDialog;
  auto* c2 = new TInsererTokensControler(new QFrame(autre));
  c2->Lancer();
  // A QPointer turns null when its object is destroyed, which is how the test sees the picker go.
  QPointer<TFormChoixJetons> f2 = c2->Fenetre();
  ASSERT_FALSE(f2.isNull());
  delete autre;
  EXPECT_TRUE(WaitUntil([&] { return f2.isNull(); }));
}

// Here the controller has no owner window: the picker stands alone, is not modal, and puts the
// token on the clipboard in its shown form with brackets.
TEST_F(WordUiTest, TheTokenPickerCopiesWordTokensAndTellsWhenItCloses) {
  SkinProgramme skin;
  TInsererTokensControler c;
  int fins = 0;
  c.OnFin = [&] { ++fins; };
  c.Lancer();
  TFormChoixJetons* f = c.Fenetre();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isVisible());
  EXPECT_FALSE(f->isModal());
  c.Lancer();  // at most one picker
  EXPECT_EQ(c.Fenetre(), f);

  QTreeWidgetItem* prenom = f->Element(U("CLASSIFICATION.Prénom"));
  ASSERT_NE(prenom, nullptr);
  f->Arbre->setCurrentItem(prenom);
  f->Arbre->scrollToItem(prenom);
  // Emptied first, so that the text read next can only come from the double click.
  QApplication::clipboard()->clear();
  emit f->Arbre->itemDoubleClicked(prenom, 0);
  EXPECT_EQ(QApplication::clipboard()->text(), U("[PRENOM]"));
  QTreeWidgetItem* ville = f->Element(U("CLASSIFICATION.Responsable.Ville"));
  ASSERT_NE(ville, nullptr);
  f->Arbre->setCurrentItem(ville);
  f->BoutonCopier->click();
  EXPECT_EQ(QApplication::clipboard()->text(), U("[VILLE]"));
  // A branch copies nothing.
  f->Arbre->setCurrentItem(f->Element(U("CLASSIFICATION.Responsable")));
  f->BoutonCopier->click();
  EXPECT_EQ(QApplication::clipboard()->text(), U("[VILLE]"));
  f->Arbre->setCurrentItem(ville);
  EXPECT_TRUE(SaveScreenshot(*f, U("choix_jetons_word.png")));

  // Every token of the tree merges: its Word name has a code.
  int feuilles = 0;
  // Only the leaves carry tokens, so items with children are passed over. The second column holds
  // the name in brackets: "[VILLE]" has 7 characters, and mid(1, 5) gives VILLE, the form CodeWord
  // looks up.
  for (QTreeWidgetItemIterator it(f->Arbre); *it; ++it) {
    if ((*it)->childCount() > 0) continue;
    ++feuilles;
    const QString jeton = (*it)->text(1);
    EXPECT_NE(TTokenTranformer::CodeWord(jeton.mid(1, jeton.size() - 2)), CodesJeton::Inconnu) << jeton.toStdString();
  }
  // Keeps the loop from passing on an empty or nearly empty tree, where it would have checked
  // little or nothing.
  EXPECT_GT(feuilles, 100);

  c.Arreter();
  EXPECT_TRUE(WaitUntil([&] { return !c.EnCours() && fins >= 1; }));
  EXPECT_FALSE(c.EnCours());
  // One closing gives one end event, even though the wait above would accept more.
  EXPECT_EQ(fins, 1);
  // Closed by the user: the end event too.
  c.Lancer();
  ASSERT_TRUE(c.EnCours());
  c.Fenetre()->BoutonFermer->click();
  // Checked without waiting: when the user closes the picker, the controller is free again and the
  // event sent before click returns.
  EXPECT_FALSE(c.EnCours());
  EXPECT_EQ(fins, 2);
}
}  // namespace
