/*
 * Checks accent folding in two ways. A table lists inputs with their expected upper-case and
 * case-kept forms, and a sweep over the upper half of the Windows-1252 code page checks that its
 * letters end up as plain A to Z.
 */
#include "platform/base/text_fold.h"
#include "platform/base/win1252.h"
#include <gtest/gtest.h>

namespace {
struct FoldCase {
  const char* name;   // for the test's name
  const char* in;     // UTF-8
  const char* upper;  // foldUpper
  const char* plain;  // foldAccents
};

// GoogleTest finds this overload by argument type and prints the name instead of the struct's
// bytes.
void PrintTo(const FoldCase& c, std::ostream* os) { *os << c.name; }

class TextFold : public ::testing::TestWithParam<FoldCase> {};

TEST_P(TextFold, FoldsAsListed) {
  const FoldCase& c = GetParam();
  const QString in = QString::fromUtf8(c.in);
  EXPECT_EQ(foldUpper(in), QString::fromUtf8(c.upper));
  EXPECT_EQ(foldAccents(in), QString::fromUtf8(c.plain));
}

// In the row from outside the code page, Ł and Ǆ stay because neither has a canonical
// decomposition, whereas ź and ă lose their marks.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFold,
    ::testing::Values(FoldCase{"french_and_ligature", "Hélène Œuvre", "HELENE OEUVRE", "Helene OEuvre"},
                      FoldCase{"a_family", "ÀÁÂÃÄÅàáâãäå", "AAAAAAAAAAAA", "AAAAAAaaaaaa"},
                      FoldCase{"c_n_y", "Çç Ññ Ýýÿ Ÿ", "CC NN YYY Y", "Cc Nn Yyy Y"},
                      FoldCase{"e_and_i", "ÈÉÊËèéêë ÌÍÎÏìíîï", "EEEEEEEE IIIIIIII", "EEEEeeee IIIIiiii"},
                      FoldCase{"o_and_u", "ÒÓÔÕÖØòóôõöø ÙÚÛÜùúûü", "OOOOOOOOOOOO UUUUUUUU", "OOOOOOoooooo UUUUuuuu"},
                      FoldCase{"ligatures_eszett_thorn_eth", "Æsop æ Straße Þór ðÐ", "AESOP AE STRASSE THOR DD", "AEsop ae Strasse THor dD"},
                      FoldCase{"cp1252_extras", "Šš Žž œ ƒ", "SS ZZ OE F", "Ss Zz oe f"},
                      // Signs stay, the micro sign is not turned into a Greek capital.
                      FoldCase{"signs_stay", "2×3÷µ € « » 'O''Neil'", "2×3÷µ € « » 'O''NEIL'", "2×3÷µ € « » 'O''Neil'"},
                      // Letters from outside the code page fold to their base letter.
                      FoldCase{"outside_cp1252", "Łódź Ǆ ă", "ŁODZ Ǆ A", "Łodz Ǆ a"},
                      FoldCase{"empty", "", "", ""}));

TEST(TextFoldAll, EveryWin1252LetterFoldsToAscii) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    // Decoding is needed because byte and code point differ in 0x80..0x9F: byte 0x8A is Š, U+0160.
    const QString ch = Win1252::decode(QByteArray(1, char(b)));
    // Modifier letters (ˆ), ordinal indicators and the micro sign are signs here.
    if (!ch[0].isLetter() || ch[0].category() == QChar::Letter_Modifier || ch[0].unicode() == 0xB5 ||
        ch[0].unicode() == 0xAA || ch[0].unicode() == 0xBA)
      continue;
    SCOPED_TRACE(b);
    const QString folded = foldUpper(ch);
    // An empty result would pass the loop below without a single check.
    ASSERT_FALSE(folded.isEmpty());
    for (QChar c : folded) EXPECT_TRUE(c >= QLatin1Char('A') && c <= QLatin1Char('Z')) << qPrintable(folded);
    // Ties the two routines together: ß folds to "ss", whose capitals must equal foldUpper's "SS".
    EXPECT_EQ(foldAccents(ch).toUpper(), folded);
  }
}
}  // namespace
