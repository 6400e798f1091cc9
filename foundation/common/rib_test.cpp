/*
 * Checks TRIB, which reads, validates and formats French bank account identifiers, against a key
 * worked out here without its help. Rows of known identifiers feed the parameterised tests; their
 * fixture turns the current row into strings and has cleAttendue compute a key the row leaves
 * empty. The plain tests take what the rows don't show: malformed texts, the IBAN prefix, the
 * state after a failed parse, formatting and raw splitting. Where the message matters, a refusal
 * is read through raisonDe.
 */
#include "foundation/common/rib.h"

#include "platform/testing/qt_printers.h"
#include "platform/base/errors.h"

#include <QtCore/QStringList>
#include <gtest/gtest.h>

namespace {
// The key as bank offices compute it: 97 - (89 bank + 15 branch + 3 account)
// mod 97, the account letters first turned into digits by the RIB table.
QString cleAttendue(const QString& banque, const QString& guichet, const QString& compte) {
  static const QString table = QStringLiteral("123456789123456789234567891");  // A..Z, from the printed table
  QString chiffres;
  for (QChar c : compte) chiffres += c.isLetter() ? table[c.unicode() - u'A'] : c;
  // For 30006, 00001, 12345678901 the sum is 2670534 + 15 + 37037036703 = 37039707252, which
  // leaves 8, so the key is 97 - 8 = 89. The largest sum stays far below the 64-bit limit.
  const qint64 r = (89 * banque.toLongLong() + 15 * guichet.toLongLong() + 3 * chiffres.toLongLong()) % 97;
  // The remainder runs from 0 to 96, so the key runs from 01 to 97, padded to two digits; 00 never
  // comes out.
  return QStringLiteral("%1").arg(97 - r, 2, 10, QChar(u'0'));
}

// Gives the message of the Error raised by SetRIB, or an empty string when the text is accepted,
// so one comparison checks both the refusal and its wording. An exception of another type passes
// through and fails the test.
QString raisonDe(const QString& text) {
  try {
    TRIB rib;
    rib.SetRIB(text);
    return QString();
  } catch (const Error& e) {
    return e.message();
  }
}

// One identifier in its four parts, kept as text because the leading zeros count. An empty cle
// asks the fixture to compute the key.
struct RIBConnu {
  const char* banque;
  const char* guichet;
  const char* compte;
  const char* cle;
};

// Published specimen RIBs; the last, with letters in its account, takes its
// key from the office formula. An account whose bank, branch and account
// make a multiple of 97 takes the key 97: 00, congruent to it, is another
// key, refused like any other.
const RIBConnu Connus[] = {
    {"30006", "00001", "12345678901", "89"},
    {"30006", "00001", "00000000083", "97"},
    {"20041", "01005", "0500013M026", "06"},
    {"30004", "00003", "12345678901", "43"},
    {"11222", "00001", "01234567890", "30"},
    {"10278", "06123", "ABCDEFGHIJK", ""},
};

// Gives the tests the current row as QStrings. Use cle() rather than the row's own field, which
// may be empty: for 10278 06123 ABCDEFGHIJK it computes 80.
class RIBValideTest : public ::testing::TestWithParam<RIBConnu> {
protected:
  QString banque() const { return QString::fromLatin1(GetParam().banque); }
  QString guichet() const { return QString::fromLatin1(GetParam().guichet); }
  QString compte() const { return QString::fromLatin1(GetParam().compte); }
  QString cle() const {
    const QString c = QString::fromLatin1(GetParam().cle);
    return c.isEmpty() ? cleAttendue(banque(), guichet(), compte()) : c;
  }
};
}  // namespace

// Holds the helper to the keys written in the table, so that the tests below can lean on it for
// computed ones.
TEST_P(RIBValideTest, KeyAgreesWithTheBankFormula) { EXPECT_EQ(cle(), cleAttendue(banque(), guichet(), compte())); }

TEST_P(RIBValideTest, ReadsAlikeWithBlanksDotsOrRunTogether) {
  // The last form mixes blanks and dots and doubles a dot: a run of separators has to count as
  // one, and blanks at either end as nothing.
  const QStringList ecritures = {
      banque() + " " + guichet() + " " + compte() + " " + cle(),
      banque() + "." + guichet() + "." + compte() + "." + cle(),
      banque() + guichet() + compte() + cle(),
      "  " + banque() + " . " + guichet() + ".." + compte() + " " + cle() + " ",
  };
  for (const QString& texte : ecritures) {
    SCOPED_TRACE(texte.toStdString());
    TRIB rib;
    ASSERT_NO_THROW(rib.SetRIB(texte));
    EXPECT_EQ(rib.Banque(), banque());
    EXPECT_EQ(rib.Guichet(), guichet());
    EXPECT_EQ(rib.Compte(), compte());
    EXPECT_EQ(rib.Cle(), cle());
    EXPECT_TRUE(rib.PrefixeIBAN().isEmpty());
    EXPECT_EQ(rib.GetRIB(true), banque() + "." + guichet() + "." + compte() + "." + cle());
    EXPECT_EQ(rib.GetRIB(false), banque() + guichet() + compte() + cle());
  }
}

TEST_P(RIBValideTest, EveryOtherKeyIsRefused) {
  // Goes through the hundred two-digit keys, including 00, 98 and 99, which the formula never
  // gives. A test by remainder alone would take 00 for 97, as the row with account 00000000083
  // shows.
  for (int k = 0; k < 100; ++k) {
    const QString autre = QStringLiteral("%1").arg(k, 2, 10, QChar(u'0'));
    if (autre == cle()) continue;
    EXPECT_EQ(raisonDe(banque() + guichet() + compte() + autre), "RIB invalide") << autre.toStdString();
  }
}

// Matters for the rows with letters in the account; toLower leaves the others unchanged.
TEST_P(RIBValideTest, LowerCaseAccountLettersAreTheSameAccount) {
  EXPECT_TRUE(TRIB::IsRIBValide((banque() + guichet() + compte() + cle()).toLower()));
}

// Runs each TEST_P above once per row, so a new row in Connus is covered without further code.
INSTANTIATE_TEST_SUITE_P(Specimens, RIBValideTest, ::testing::ValuesIn(Connus));

TEST(RIBTest, AccountLettersCountAsTheirTableDigits) {
  // ABCDEFGHIJK counts as 12345678912: the same key serves both.
  const QString cle = cleAttendue("10278", "06123", "12345678912");
  EXPECT_TRUE(TRIB::IsRIBValide("10278 06123 ABCDEFGHIJK " + cle));
  EXPECT_TRUE(TRIB::IsRIBValide("10278 06123 12345678912 " + cle));
  // Each letter alone, against its digit: A J → 1, B K S → 2 ... I R Z → 9.
  const QString chiffres = QStringLiteral("123456789123456789234567891");
  for (int i = 0; i < 26; ++i) {
    const QChar lettre(u'A' + i);
    const QString compte = QStringLiteral("0000000000") + lettre;
    // The account handed to cleAttendue is already in digits, so its letter table plays no part.
    // Digits 1 to 9 in last place give nine different keys, so a letter read as the wrong digit is
    // refused.
    const QString avecChiffre = QStringLiteral("0000000000") + chiffres[i];
    EXPECT_TRUE(TRIB::IsRIBValide("30006 00001 " + compte + " " + cleAttendue("30006", "00001", avecChiffre)))
        << QString(lettre).toStdString();
  }
}

// A fault of form gives the same message as a wrong key, so callers can't tell the two apart by
// it.
TEST(RIBTest, MalformedTextsAreRefusedWhateverTheirRemainder) {
  const char* textes[] = {
      "",
      "3000600001123456789018",          // 22 characters run together
      "30006.00001.1234567890.89",       // 5, 5, 10 and 2
      "30006.00001.12345678901.8",       // short key
      "30006 00001 12345678901 899",     // a third key character
      "30006 00001 12345678901 8.9",     // a '.' in the key
      "3000A 00001 12345678901 89",      // a letter in the bank code
      "00000 00000 00000000000 00",      // all zero, although its remainder is 0
      "30006-00001-12345678901-89",
  };
  for (const char* t : textes) EXPECT_EQ(raisonDe(QString::fromLatin1(t)), "RIB invalide") << t;
}

TEST(RIBTest, FrenchIBANPrefixIsKeptApart) {
  TRIB rib;
  // Once the four characters of the prefix are set aside, 23 remain. The blanks of the IBAN
  // grouping cut across the bank, branch and account, so here the parts are found by place and not
  // by blank.
  rib.SetRIB("FR76 3000 6000 0112 3456 7890 189");
  EXPECT_EQ(rib.PrefixeIBAN(), "FR76");
  EXPECT_EQ(rib.GetRIB(false), "30006000011234567890189");
}

TEST(RIBTest, AFailedParseLeavesTheRIBAsItWas) {
  TRIB rib;
  rib.SetRIB("30006 00001 12345678901 89");
  // Key 88 is well formed but wrong, so the parse fails late, after the split; the account read
  // before must still be there.
  EXPECT_THROW(rib.SetRIB("30006 00001 12345678901 88"), Error);
  EXPECT_EQ(rib.GetRIB(false), "30006000011234567890189");
  EXPECT_THROW(TRIB::CreateFromRIB("garbage"), Error);
}

// The first flag puts dots between the parts and the second leaves out the key, which takes 23
// digits down to 21. The text is validated on the way: the last case, with key 88, raises.
TEST(RIBTest, FormatRIB) {
  EXPECT_EQ(TRIB::FormatRIB("30006000011234567890189", true), "30006.00001.12345678901.89");
  EXPECT_EQ(TRIB::FormatRIB("30006 00001 12345678901 89", false), "30006000011234567890189");
  EXPECT_EQ(TRIB::FormatRIB("30006000011234567890189", true, true), "30006.00001.12345678901");
  EXPECT_EQ(TRIB::FormatRIB("30006000011234567890189", false, true), "300060000112345678901");
  EXPECT_THROW(TRIB::FormatRIB("30006000011234567890188", true), Error);
}

// DecoupeRIB cuts and pads but does not check the key: padded, 123.45.6789.1 is accepted with key
// 01 although the formula gives 21. Without padding a short part makes it fail, and a 24th
// character is refused even with it.
TEST(DecoupeRIBTest, SplitsByPlacesAndSeparators) {
  struct Cas {
    const char* texte;
    bool pad;
    bool ok;
    const char* parts[4];
  };
  const Cas cas[] = {
      {"30006000011234567890189", false, true, {"30006", "00001", "12345678901", "89"}},
      {"  30006 00001 12345678901 89", false, true, {"30006", "00001", "12345678901", "89"}},
      {"30006..00001. 12345678901 . 89", false, true, {"30006", "00001", "12345678901", "89"}},
      {"30006 00001 12345678901 8 9", false, true, {"30006", "00001", "12345678901", "89"}},
      {"123.45.6789.1", false, false, {"123", "45", "6789", "1"}},
      {"123.45.6789.1", true, true, {"00123", "00045", "00000006789", "01"}},
      {"30006000011234567890189X", true, false, {"", "", "", ""}},
      {"", true, true, {"00000", "00000", "00000000000", "00"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.texte);
    QString b, g, compte, cle;
    ASSERT_EQ(TRIB::DecoupeRIB(QString::fromLatin1(c.texte), b, g, compte, cle, c.pad), c.ok);
    // What a refused split leaves in the four strings is not pinned down, so the parts of those
    // rows are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(b, c.parts[0]);
    EXPECT_EQ(g, c.parts[1]);
    EXPECT_EQ(compte, c.parts[2]);
    EXPECT_EQ(cle, c.parts[3]);
  }
}
