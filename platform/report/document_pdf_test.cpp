// A formatted document to PDF: A4 pages, the optional header (text and
// print date) and footer (page numbers and text) on each page, the file
// written whole or not at all.
#include "platform/report/document_pdf.h"
#include "platform/base/date_time.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPdfWriter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextList>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <gtest/gtest.h>

namespace {
int PdfPageCount(const QString& pdf) {
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(RunPdfTool(QStringLiteral("pdfinfo"), {pdf}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text of one page as it is, dates and times unmasked.
QString RawPageText(const QString& pdf, int page) {
  return RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"),
                                                  QString::number(page), QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
}

// Rows of the page picture that are dark across most of the text's width:
// the double lines of the header and footer (text never makes such rows).
QList<double> RulesOnPage(const QString& pdf, int page, const QString& folder) {
  const QString prefix = folder + QStringLiteral("/page");
  RunPdfTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                          QString::number(page), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix});
  const QImage image(prefix + QStringLiteral(".png"));
  EXPECT_FALSE(image.isNull());
  QList<double> rules;  // as a fraction of the page's height
  for (int y = 0; y < image.height(); ++y) {
    int dark = 0;
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 160;
    if (dark > image.width() * 6 / 10) rules << double(y) / image.height();
  }
  return rules;
}

// Enough paragraphs for three pages, each numbered.
void Fill(QTextDocument& doc, int paragraphs) {
  QTextCursor c(&doc);
  for (int i = 1; i <= paragraphs; ++i) {
    if (i > 1) c.insertBlock();
    c.insertText(QStringLiteral("Paragraphe %1 : Madame, Monsieur, nous vous informons que le solde du compte de restauration "
                                "de votre enfant est débiteur. ")
                     .arg(i));
  }
}

class DocumentPdfTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    doc.setDefaultFont(QFont(QStringLiteral("Liberation Serif"), 11));
    Fill(doc, 60);
  }
  QString file(const QString& name) { return dir.filePath(name); }
  QTemporaryDir dir;
  QTextDocument doc;
};

TEST_F(DocumentPdfTest, PageNumbersWithoutHeaderOnEachPage) {
  DocumentPdf pdf(/*afficherPages*/ true, /*afficherDate*/ false);
  pdf.Source = &doc;
  pdf.ImprimerPDF(file(QStringLiteral("lettre.pdf")), false);
  ASSERT_EQ(PdfPageCount(file(QStringLiteral("lettre.pdf"))), 3);
  for (int page = 1; page <= 3; ++page) {
    const QString text = RawPageText(file(QStringLiteral("lettre.pdf")), page);
    EXPECT_TRUE(text.contains(QStringLiteral("Page %1/3").arg(page))) << page;
    // No header: the page starts with the letter's text, and its only double line is the footer's.
    EXPECT_TRUE(text.trimmed().startsWith(U("Paragraphe"))) << page;
    const QList<double> rules = RulesOnPage(file(QStringLiteral("lettre.pdf")), page, dir.path());
    ASSERT_FALSE(rules.isEmpty()) << page;
    for (double r : rules) EXPECT_GT(r, 0.85) << page;
  }
  // Every paragraph is there once, none cut away by the header or footer.
  const QString all = RunPdfTool(QStringLiteral("pdftotext"), {file(QStringLiteral("lettre.pdf")), QStringLiteral("-")});
  for (int i = 1; i <= 60; ++i) EXPECT_EQ(all.count(QStringLiteral("Paragraphe %1 :").arg(i)), 1) << i;
}

TEST_F(DocumentPdfTest, HeaderTextAndPrintDateOnEachPage) {
  ClockScope clock(DateTime::fromDateTime(2025, 3, 14, 9, 5, 30));
  DocumentPdf pdf(false, true);
  pdf.Source = &doc;
  pdf.EnTete = U("Collège Jean Moulin - Service de restauration");
  pdf.ImprimerPDF(file(QStringLiteral("entete.pdf")), false);
  const int pages = PdfPageCount(file(QStringLiteral("entete.pdf")));
  ASSERT_GE(pages, 3);
  for (int page = 1; page <= pages; ++page) {
    const QString text = RawPageText(file(QStringLiteral("entete.pdf")), page);
    EXPECT_TRUE(text.contains(U("Collège Jean Moulin - Service de restauration"))) << page;
    EXPECT_TRUE(text.contains(U("14/03/2025 09:05"))) << page;
    EXPECT_FALSE(text.contains(U("Page "))) << page;
    // The header's double line near the top, no footer's.
    const QList<double> rules = RulesOnPage(file(QStringLiteral("entete.pdf")), page, dir.path());
    ASSERT_FALSE(rules.isEmpty()) << page;
    for (double r : rules) EXPECT_LT(r, 0.15) << page;
  }
}

// An empty text whose only paragraph is a list item (a bullet set on an
// empty letter): copied, printed through a document of its own and drawn
// on a PDF page as any text, its paragraph's format kept but its list.
TEST_F(DocumentPdfTest, AnEmptyTextThatIsAListItemIsCopiedAndPrinted) {
  QTextDocument vide;
  vide.setDefaultFont(QFont(QStringLiteral("Liberation Serif"), 13));
  QTextCursor c(&vide);
  QTextBlockFormat f;
  f.setAlignment(Qt::AlignRight);
  c.setBlockFormat(f);
  c.createList(QTextListFormat::ListDisc);
  ASSERT_TRUE(vide.isEmpty());
  const std::unique_ptr<QTextDocument> copie = CopierDocument(vide);
  EXPECT_TRUE(copie->isEmpty());
  EXPECT_EQ(copie->defaultFont(), vide.defaultFont());
  EXPECT_EQ(copie->firstBlock().blockFormat().alignment(), Qt::AlignRight);
  EXPECT_EQ(copie->firstBlock().textList(), nullptr);
  // A text that is not empty is copied whole, its lists included.
  c.insertText(QStringLiteral("Premier point"));
  EXPECT_NE(CopierDocument(vide)->firstBlock().textList(), nullptr);
  c.select(QTextCursor::Document);
  c.removeSelectedText();
  ASSERT_TRUE(vide.isEmpty());
  ASSERT_NE(vide.firstBlock().textList(), nullptr);
  DocumentPdf pdf;
  pdf.Source = &vide;
  pdf.ImprimerPDF(file(QStringLiteral("vide.pdf")), false);
  EXPECT_EQ(PdfPageCount(file(QStringLiteral("vide.pdf"))), 1);
  QPdfWriter ecrivain(file(QStringLiteral("imprime.pdf")));
  ImprimerDocument(vide, ecrivain);
  EXPECT_EQ(PdfPageCount(file(QStringLiteral("imprime.pdf"))), 1);
}

TEST_F(DocumentPdfTest, FooterTextWithoutPageNumbers) {
  DocumentPdf pdf;
  pdf.Source = &doc;
  pdf.PiedDePage = U("Document à conserver");
  pdf.ImprimerPDF(file(QStringLiteral("pied.pdf")), false);
  const QString text = RawPageText(file(QStringLiteral("pied.pdf")), 2);
  EXPECT_TRUE(text.contains(U("Document à conserver")));
  EXPECT_FALSE(text.contains(U("Page ")));
}

TEST_F(DocumentPdfTest, AnUnwritablePathRaisesAndLeavesNoFile) {
  DocumentPdf pdf(true, true);
  pdf.Source = &doc;
  const QString target = file(QStringLiteral("absent/lettre.pdf"));
  const QString message = MessageErreur([&] { pdf.ImprimerPDF(target, true); });
  EXPECT_TRUE(message.startsWith(U("Impossible d'écrire le fichier"))) << message.toStdString();
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(DocumentPdfTest, OpensTheFileAfterwardsWhenAsked) {
  QStringList opened;
  DocumentPdf::setOuvrirFichier([&](const QString& f) { opened << f; });
  DocumentPdf pdf;
  pdf.Source = &doc;
  pdf.ImprimerPDF(file(QStringLiteral("a.pdf")), false);
  EXPECT_TRUE(opened.isEmpty());
  pdf.ImprimerPDF(file(QStringLiteral("b.pdf")), true);
  EXPECT_EQ(opened, QStringList{file(QStringLiteral("b.pdf"))});
  DocumentPdf::setOuvrirFichier(nullptr);
}
}  // namespace
