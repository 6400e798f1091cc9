/*
 * Tests that Rtf::fromPlainText writes pure ASCII RTF, and that toPlainText gives the text back
 * from that output and from a word processor document holding tables, a field and a line break.
 */
#include "foundation/ui/rtf_text.h"
#include <gtest/gtest.h>

TEST(Rtf, WritesWindows1252EscapesAndReadsItsOwnDocumentsBack) {
  // Covers accents, braces, a backslash, a tab, an empty line and a character Windows-1252 lacks.
  const QString text = QStringLiteral("Élève {n°1} \\ 12,50 €\n\tfin\n\nŒuvre ✓");
  const QByteArray rtf = Rtf::fromPlainText(text, true, 10);
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
  EXPECT_TRUE(rtf.contains("Courier New"));
  // RTF counts font sizes in half-points, so 10 points is written as \fs20.
  EXPECT_TRUE(rtf.contains("\\fs20 "));
  // É, °, € and Œ by their Windows-1252 codes; ✓ has none and goes as \u.
  EXPECT_TRUE(rtf.contains("\\'c9l\\'e8ve \\{n\\'b01\\} \\\\ 12,50 \\'80\\par"));
  EXPECT_TRUE(rtf.contains("\\tab fin\\par"));
  EXPECT_TRUE(rtf.contains("\\'8cuvre \\u10003?\\par"));
  for (char c : rtf) EXPECT_LT(uchar(c), 0x80);
  EXPECT_EQ(Rtf::toPlainText(rtf), text);
  EXPECT_EQ(Rtf::toPlainText(Rtf::fromPlainText(QString(), false)), QString());
  // A final line break must survive the round trip as well, not be lost with the last \par.
  EXPECT_EQ(Rtf::toPlainText(Rtf::fromPlainText(QStringLiteral("a\n"), false)), QStringLiteral("a\n"));
}

TEST(Rtf, ReadsTheTextOfAWordProcessorDocument) {
  const QByteArray wordpad =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1036{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}"
      "{\\f1\\fnil Arial;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
      "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
      "\\pard\\sa200\\sl276\\slmult1\\b\\f0\\fs22\\lang12 Relev\\'e9\\b0  du mois\\par\r\n"
      "{\\field{\\*\\fldinst{HYPERLINK \"http://x\"}}{\\fldrslt{lien}}}\\line"
      "\\ldblquote cit\\u233?\\rdblquote\\~fin\\par\r\n}\r\n";
  EXPECT_TRUE(Rtf::looksLikeRtf(wordpad));
  EXPECT_FALSE(Rtf::looksLikeRtf("Relevé du mois"));
  // Only the field's result, "lien", is kept, and the last \par adds no line break.
  EXPECT_EQ(Rtf::toPlainText(wordpad), QStringLiteral("Relevé du mois\nlien\n“cité”\u00A0fin"));
}
