/*
 * Checks the RTF reader and writer mostly by round trip: a fragment is read, reduced to a line of
 * text per paragraph by signature(), written, read again and compared with the same expected text.
 * Comparing signatures and not bytes leaves the writer free to choose its own RTF, as long as the
 * meaning survives. The tests share a header with two fonts and two colours. Others look at the
 * written source itself, at pictures, at a whole model, and at the page numbers in a printed PDF.
 */
#include "letters/rtf_lettre.h"
#include "platform/report/document_pdf.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_support.h"
#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextList>
#include <gtest/gtest.h>

namespace {

// The text and formats of a document, one line per paragraph: the
// paragraph's own settings between brackets, then each run with the
// formats that differ from plain 12-point text in the document's fonts.
QString signature(const QTextDocument& doc) {
  // Only what differs from the defaults is listed, so plain text gives "[]text" and an expected
  // string shows just what its case is about.
  QStringList lignes;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const QTextBlockFormat f = b.blockFormat();
    QStringList p;
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter) p << "qc";
    else if (a & Qt::AlignRight) p << "qr";
    else if (a & Qt::AlignJustify) p << "qj";
    // Margins appear in pixels and not in twips: \li720 shows as li48, since 15 twips make one
    // pixel.
    if (f.leftMargin() != 0) p << QStringLiteral("li%1").arg(f.leftMargin());
    if (f.textIndent() != 0) p << QStringLiteral("fi%1").arg(f.textIndent());
    if (f.rightMargin() != 0) p << QStringLiteral("ri%1").arg(f.rightMargin());
    if (f.topMargin() != 0) p << QStringLiteral("sb%1").arg(f.topMargin());
    if (f.bottomMargin() != 0) p << QStringLiteral("sa%1").arg(f.bottomMargin());
    for (const QTextOption::Tab& t : f.tabPositions())
      p << QStringLiteral("tab%1%2").arg(t.type == QTextOption::RightTab ? "r" : "").arg(t.position);
    if (const QTextList* l = b.textList())
      p << (l->format().style() == QTextListFormat::ListDecimal ? QStringLiteral("num%1").arg(l->itemNumber(b) + 1)
                                                                 : QStringLiteral("puce"));
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) p << "page";
    QString ligne = "[" + p.join(' ') + "]";
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment fr = it.fragment();
      const QTextCharFormat c = fr.charFormat();
      QStringList q;
      const QStringList familles = c.fontFamilies().toStringList();
      // Arial is font 0 of the test header and 12 points the default size, so neither is shown.
      if (!familles.isEmpty() && familles.first() != "Arial") q << familles.first();
      if (c.fontPointSize() != 12) q << QString::number(c.fontPointSize());
      if (c.fontWeight() >= QFont::Bold) q << "b";
      if (c.fontItalic()) q << "i";
      if (c.fontUnderline()) q << "u";
      if (c.fontStrikeOut()) q << "s";
      if (c.foreground().style() != Qt::NoBrush) q << "fg" + c.foreground().color().name();
      if (c.background().style() != Qt::NoBrush) q << "bg" + c.background().color().name();
      QString texte = fr.text();
      if (c.isImageFormat()) {
        ligne += QStringLiteral("<image %1x%2>").arg(c.toImageFormat().width()).arg(c.toImageFormat().height());
        // A picture shows only its displayed size; the character formats gathered above are not
        // added to it.
        continue;
      }
      // The placeholder character is replaced by a readable mark, so a page field cannot be
      // mistaken for ordinary text.
      if (c.objectType() == ObjetNumeroPage)
        texte = "<page>";
      texte.replace(QChar(QChar::LineSeparator), "<ligne>");
      ligne += q.isEmpty() ? texte : texte + "{" + q.join(',') + "}";
    }
    lignes << ligne;
  }
  return lignes.join('\n');
}

// Colour 1 is red and colour 2 blue, after the empty entry 0; \f1 is Times New Roman. The outer
// brace stays open: each test adds its body and the closing one.
QByteArray enTete() { return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fswiss Times New Roman;}}"
                             "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"; }

// Encodes a plain red picture in the given format and returns it in hexadecimal, the way a \pict
// group carries it.
QByteArray imageHex(const char* format, QSize taille) {
  QImage img(taille, QImage::Format_RGB32);
  img.fill(Qt::red);
  QByteArray octets;
  QBuffer b(&octets);
  b.open(QIODevice::WriteOnly);
  img.save(&b, format);
  return octets.toHex();
}
}  // namespace

TEST(RtfLettreTest, EachConstructReadWrittenAndReadAgain) {
  // Each case is a body and its signature. Two spaces after a control word are deliberate: the
  // first is the delimiter, the second is text. In the indents case \li720, \fi-360, \sb120 and
  // \sa240 divided by 15 give 48, -24, 8 and 16. In the \bin3 case the three skipped bytes include
  // a pair of braces, which must not count as a group. NUMPAGES is not a page number, so its saved
  // result "2" stays as text.
  const struct {
    QByteArray corps;
    QString attendu;
  } cas[] = {
      {"\\b gras\\b0  \\i ital\\i0  \\ul sous\\ulnone  \\strike barre\\strike0\\par", "[]gras{b} ital{i} sous{u} barre{s}"},
      {"\\b\\i\\ul tout\\plain  rien", "[]tout{b,i,u} rien"},
      {"\\f1\\fs32 Grand\\f0\\fs16  petit", "[]Grand{Times New Roman,16} petit{8}"},
      {"\\cf1 rouge\\cf0  \\highlight2 surligne\\highlight0 .", "[]rouge{fg#ff0000} surligne{bg#0000ff}."},
      {"\\pard\\qc centre\\par\\pard\\qr droite\\par\\pard\\qj justifie\\par\\pard\\ql gauche",
       "[qc]centre\n[qr]droite\n[qj]justifie\n[]gauche"},
      {"\\pard\\li720\\ri360\\fi-360\\sb120\\sa240 retrait", "[li48 fi-24 ri24 sb8 sa16]retrait"},
      {"\\pard\\tx1440\\tqr\\tx2880 a\\tab b\\tab c", "[tab96 tabr192]a\tb\tc"},
      {"un\\line deux\\par\\par trois", "[]un<ligne>deux\n[]\n[]trois"},
      {"avant\\page apres\\par\\page encore", "[]avant\n[page]apres\n[page]encore"},
      {"\\'e9t\\'e9 \\'80 \\'93x\\'94 \\u8217? \\uc2\\u10003 ab\\uc1  \\u-4064? fin",
       U("[]été € “x” ’ ✓ \xEF\x80\xA0 fin")},
      {"a\\~b\\-c\\_d \\{x\\} \\\\", U("[]a\xC2\xA0" "b\xC2\xAD" "c\xE2\x80\x91" "d {x} \\")},
      {"\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-720\\li720 un\\par"
       "{\\pntext\\f1\\'B7\\tab}deux\\par\\pard fin",
       "[puce]un\n[puce]deux\n[]fin"},
      {"\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}\\fi-360\\li360 un\\par"
       "{\\pntext 2.\\tab}deux\\par\\pard fin",
       "[num1]un\n[num2]deux\n[]fin"},
      {"\\pard{\\listtext\\f1\\'B7\\tab}\\ls1\\fi-360\\li720 liste\\par\\pard fin", "[puce]liste\n[]fin"},
      {"page \\chpgn  et {\\field{\\*\\fldinst { PAGE }}{\\fldrslt 7}} sur {\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 2}}",
       "[]page <page> et <page> sur 2"},
      {"{\\*\\inconnu texte cache}{\\*\\generator Msftedit;}vu\\bin3 {}x fin", "[]vu fin"},
      {"{\\stylesheet{\\s1\\qc\\b Titre;}}{\\info{\\title T}}corps", "[]corps"},
  };
  // Both halves are needed: the first comparison checks the reader alone, the second that the
  // writer keeps everything the reader understood. A failure prints the RTF concerned.
  for (const auto& c : cas) {
    const QByteArray rtf = enTete() + c.corps + "}";
    const auto lu = LireRtf(rtf);
    EXPECT_EQ(signature(*lu), c.attendu) << rtf.toStdString();
    const QByteArray ecrit = EcrireRtf(*lu);
    EXPECT_EQ(signature(*LireRtf(ecrit)), c.attendu) << ecrit.toStdString();
  }
}

TEST(RtfLettreTest, PicturesPngAndJpegKeptOthersDropped) {
  // The PNG has a goal size, 600 by 300 twips, and is shown at 40 by 20 pixels in place of its own
  // 4 by 2. The JPEG has none and keeps its 3 by 5. The WMF and EMF pictures must vanish without
  // taking the letters around them.
  const QByteArray rtf = enTete() + "a{\\pict\\pngblip\\picw4\\pich2\\picwgoal600\\pichgoal300 " + imageHex("PNG", {4, 2}) +
                         "}b{\\*\\shppict{\\pict\\jpegblip " + imageHex("JPG", {3, 5}) +
                         "}}{\\nonshppict{\\pict\\wmetafile8 0102}}c{\\pict\\emfblip 0102}d}";
  const auto lu = LireRtf(rtf);
  const QString attendu = "[]a<image 40x20>b<image 3x5>cd";
  EXPECT_EQ(signature(*lu), attendu);
  const QByteArray ecrit = EcrireRtf(*lu);
  // Two, because the JPEG is encoded again as PNG: the writer has a single picture format.
  EXPECT_EQ(ecrit.count("\\pngblip"), 2) << "written back as PNG";
  const auto relu = LireRtf(ecrit);
  // The sizes come back unchanged, since 40 pixels are written as 600 twips.
  EXPECT_EQ(signature(*relu), attendu);
  const QTextFragment image = relu->begin().begin().fragment();
  ASSERT_TRUE(image.isValid());
}

// A whole model with its font table, generator mark, raw line breaks and bullets. Words the reader
// has no use for, such as \viewkind4 or \lang1036, must leave no trace in the text.
TEST(RtfLettreTest, ModelWrittenByTheFamilysEditor) {
  const QByteArray rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
      "{\\colortbl ;\\red255\\green0\\blue0;\\red255\\green255\\blue0;}\r\n"
      "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\lang1036\\b\\f0\\fs24 Madame, Monsieur [NOM]\\b0\\par\r\n"
      "\\cf1 Solde : [SLD] \\'80\\cf0  \\'e9t\\'e9 l\\u8217?\\'e9cole\\par\r\n"
      "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-720\\li720 repas\\par\r\n"
      "{\\pntext\\f1\\'B7\\tab}photocopies\\par\r\n"
      "\\pard\\qc\\highlight2\\fs20 Le gestionnaire\\highlight0\\par\r\n"
      "}\r\n";
  const auto lu = LireRtf(rtf);
  // Five paragraphs and no empty sixth: the last \par is followed only by line breaks and the
  // closing brace. The bullet typed in \pntext is absent, \fs20 shows as 10 points, and "repas"
  // and "photocopies" are in a list although only the first has the \pn group.
  EXPECT_EQ(signature(*lu), U("[]Madame, Monsieur [NOM]{b}\n"
                              "[]Solde : [SLD] €{fg#ff0000} été l’école\n"
                              "[puce]repas\n"
                              "[puce]photocopies\n"
                              "[qc]Le gestionnaire{10,bg#ffff00}"));
  // Plain text has neither the bullets nor the formats, one line per paragraph.
  EXPECT_EQ(lu->toPlainText(), U("Madame, Monsieur [NOM]\nSolde : [SLD] € été l’école\nrepas\nphotocopies\nLe gestionnaire"));
}

TEST(RtfLettreTest, WriterKeepsRunsWholeAndOneParagraphPerLine) {
  const auto doc = LireRtf(enTete() + "Votre \\b solde [SLD] au\\b0  \\u10003? jour\\par \\'80 fin}");
  const QByteArray ecrit = EcrireRtf(*doc);
  // The run is found in one piece up to the \plain that opens the next one, with no control word
  // between "solde" and "[SLD]".
  EXPECT_TRUE(ecrit.contains("\\b solde [SLD] au\\plain")) << ecrit.toStdString();
  EXPECT_TRUE(ecrit.contains("\\u10003?")) << "outside Windows-1252";
  EXPECT_TRUE(ecrit.contains("\\'80 fin")) << "the euro sign is in Windows-1252";
  EXPECT_TRUE(ecrit.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
  // One source line per paragraph, after the header's lines.
  const QList<QByteArray> lignes = ecrit.split('\n');
  int paragraphes = 0;
  for (const QByteArray& l : lignes)
    if (l.startsWith("\\pard")) {
      ++paragraphes;
      // Splitting at '\n' leaves the '\r' at the end of each line, hence "\par\r". The header
      // lines do not start with \pard and are not counted.
      EXPECT_TRUE(l.endsWith("\\par\r")) << l.toStdString();
    }
  EXPECT_EQ(paragraphes, 2);
}

// Covers both ways of asking for the number, the \chpgn word and the PAGE field, one on each side
// of a page break.
TEST(RtfLettreTest, PageFieldsPrintTheirPageNumber) {
  const auto doc = LireRtf(enTete() + "Premier feuillet page \\chpgn\\page Second feuillet page {\\field{\\*\\fldinst PAGE}{\\fldrslt 9}}}");
  // The directory and the PDF in it are removed when the test ends.
  QTemporaryDir dir;
  const QString pdf = dir.filePath("lettre.pdf");
  DocumentPdf document;
  // The printer object works on the document through a plain pointer, so doc has to outlive the
  // call that prints.
  document.Source = doc.get();
  document.ImprimerPDF(pdf, false);
  EXPECT_TRUE(PdfText(pdf, 1, 1).contains("Premier feuillet page 1")) << PdfText(pdf).toStdString();
  // Page 2 has to show 2 and not 9: the number comes from the printed page, while the result saved
  // in the field is dropped on reading.
  EXPECT_TRUE(PdfText(pdf, 2, 2).contains("Second feuillet page 2")) << PdfText(pdf).toStdString();
}
