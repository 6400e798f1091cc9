#include "terminals/badge.h"
#include "terminals/badge_cryptage.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_support.h"
#include <QtCore/QSet>
#include <gtest/gtest.h>

// The parts of badge numbers that need no database: check digits, the text
// helpers and the scrambles. The global validation tables are absent here.

// ---------------------------------------------------------------- check digits

struct ModuloCase {
  const char* texte;
  int ibm;
  int zyl;
  bool ibmValide;
  bool zylValide;
};

class ModuloTest : public ::testing::TestWithParam<ModuloCase> {};

TEST_P(ModuloTest, WeightsByPositionFromTheLeft) {
  tBadge b;
  b.Texte = QString::fromLatin1(GetParam().texte);
  EXPECT_EQ(b.ChkModuloIBM(), GetParam().ibm);
  EXPECT_EQ(b.ChkModuloZyl(), GetParam().zyl);
  EXPECT_EQ(b.ModuloIBMValide(), GetParam().ibmValide);
  EXPECT_EQ(b.ModuloZylValide(), GetParam().zylValide);
}

INSTANTIATE_TEST_SUITE_P(
    Textes, ModuloTest,
    ::testing::Values(
        // Even length: IBM is Luhn (position 11 weighs 2 for IBM, 1 for Zyl).
        ModuloCase{"000000000018", 8, 9, true, false}, ModuloCase{"000000000019", 8, 9, false, true},
        // Odd length: the maker's rule is Luhn ("79927398713" is the Luhn example).
        ModuloCase{"79927398713", 4, 3, false, true},
        // A one-character text has nothing to weigh: the check is 0.
        ModuloCase{"0", 0, 0, true, true}, ModuloCase{"5", 0, 0, false, false}));

TEST(Modulo, EmptyTextIsAnUninitialisedBadge) {
  tBadge b;
  try {
    b.ChkModuloIBM();
    FAIL();
  } catch (const EInvalidValue& e) {
    EXPECT_EQ(e.Code(), CR_BadgeInvalide);
    EXPECT_EQ(e.message(), U("ChkModuloIBM : Badge non initialisé !"));
  }
  try {
    b.ChkModuloZyl();
    FAIL();
  } catch (const EInvalidValue& e) {
    EXPECT_EQ(e.message(), U("ChkModuloZyl : Badge non initialisé !"));
  }
}

TEST(Modulo, NonDigitIsAPlainConversionError) {
  tBadge b;
  b.Texte = U("00A000000018");
  try {
    b.ChkModuloIBM();
    FAIL();
  } catch (const EAccesException&) {
    FAIL() << "a conversion error is not a refusal of its own";
  } catch (const Error&) {
  }
}

// ---------------------------------------------------------------- text helpers

struct HexCase {
  const char* texte;
  const char* attendu;
};
class HexVersDecimalTest : public ::testing::TestWithParam<HexCase> {};
TEST_P(HexVersDecimalTest, SignedThirtyTwoBits) {
  EXPECT_EQ(tBadge::HexVersDecimal(QString::fromLatin1(GetParam().texte)), QString::fromLatin1(GetParam().attendu));
}
INSTANTIATE_TEST_SUITE_P(
    Textes, HexVersDecimalTest,
    ::testing::Values(HexCase{"1a", "26"}, HexCase{"z1-g2", "18"},  // only 0-9 and A-F count
                      HexCase{"7FFFFFFF", "2147483647"}, HexCase{"80000000", "-2147483648"},
                      HexCase{"FFFFFFFF", "-1"},
                      // beyond eight digits the value wraps; beyond ten the rest is ignored
                      HexCase{"100000001", "1"}, HexCase{"12345678ABCD", "878082219"}, HexCase{"", "0"}));

TEST(TexteBadge, PrefixAddedOnlyWhenAbsent) {
  EXPECT_EQ(tBadge::AjouterPrefixe(U("000001"), 4), U("PROX000001"));
  EXPECT_EQ(tBadge::AjouterPrefixe(U("xxPROX000001"), 4), U("xxPROX000001"));
  EXPECT_EQ(tBadge::AjouterPrefixe(U("123"), 0), U("123"));
  EXPECT_EQ(tBadge::AjouterPrefixe(U("123"), 6), U("CRIC123"));
  EXPECT_EQ(QString::fromLatin1(PrefixesLecteurs[7]).size(), 10);
}

TEST(TexteBadge, NumberOnTwelveDigits) {
  EXPECT_EQ(tBadge::NumeroVersTexte(1234), U("000000012340"));
  // Filling on the left keeps the last characters of a longer text.
  EXPECT_EQ(tBadge::NumeroVersTexte(2147483647), U("021474836470"));
}

struct PocheCase {
  const char* lu;
  int code;
  const char* texte;
};
class PocheTest : public ::testing::TestWithParam<PocheCase> {};
TEST_P(PocheTest, PocketTerminalReading) {
  QString t = QString::fromLatin1(GetParam().lu);
  EXPECT_EQ(tBadge::ConvertirLecturePoche(t), GetParam().code);
  EXPECT_EQ(t, QString::fromLatin1(GetParam().texte));
}
INSTANTIATE_TEST_SUITE_P(Lectures, PocheTest,
                         ::testing::Values(PocheCase{"xxxx600FF1Z", 6, "0000040810"},  // hex 00FF1
                                           PocheCase{"ABC0001234Z", 4, "0050001234"},
                                           PocheCase{"xxxx6GGGGG", 4, ""},  // not hexadecimal
                                           // five hexadecimal digits, nothing else read as a number
                                           PocheCase{"xxxx60x1F2", 4, ""}, PocheCase{"xxxx6 1F2 ", 4, ""},
                                           PocheCase{"xxxx6+1F20", 4, ""}, PocheCase{"xxxx6fffff", 6, "0010485750"},
                                           PocheCase{"ab", 4, ""}));

// ---------------------------------------------------------------- scrambles

namespace {
QStringList douzeChiffres() {
  return {U("000000000000"), U("999999999999"), U("770001200345"), U("123456789012"), U("000000000001"),
          U("100000000000"), U("004510000071"), U("555555555550")};
}
}  // namespace

TEST(BrouillerChiffres, InverseAndSameLength) {
  for (const QString& t : douzeChiffres()) {
    const QString b = tBadge::BrouillerChiffres(t);
    EXPECT_EQ(b.size(), t.size()) << t.toStdString();
    for (QChar c : b) EXPECT_TRUE(c.isDigit()) << b.toStdString();
    EXPECT_NE(b, t) << t.toStdString();
    EXPECT_EQ(tBadge::DebrouillerChiffres(b), t);
  }
}

TEST(BrouillerChiffres, EachDigitDependsOnTheDigitsAfterIt) {
  // Changing one plain digit changes the scrambled digits before its place.
  const QString a = tBadge::BrouillerChiffres(U("123456789012"));
  const QString b = tBadge::BrouillerChiffres(U("123456789112"));
  EXPECT_NE(a.left(8), b.left(8));
  // The last digit chooses the order of the others: same digits, other order.
  EXPECT_NE(tBadge::BrouillerChiffres(U("123456789012")).left(11),
            tBadge::BrouillerChiffres(U("123456789013")).left(11));
}

TEST(BrouillerChiffres, TicketBarcode) {
  const QString code = tBadge::TexteCodeBarreTicket(12, 345);
  EXPECT_EQ(code.size(), 12);
  EXPECT_EQ(tBadge::DebrouillerTexte(code), U("770001200345"));
  // A text that is not all digits is left as it is.
  EXPECT_EQ(tBadge::DebrouillerTexte(U("12A")), U("12A"));
}

TEST(CryptageTableBadge, InverseOnCardTexts) {
  QStringList textes = douzeChiffres();
  textes << U("0A00001234") << U("PROX00012001") << U("abc-def 'x'") << U("Z") << U("MYFARE123456") << U("~}|{ !\"#");
  QSet<QString> vus;
  for (const QString& t : textes) {
    const QString e = TCryptageTableBadge::Encoder(t);
    for (QChar c : e) EXPECT_TRUE(c.isDigit()) << e.toStdString();
    EXPECT_LE(e.size(), 30) << t.toStdString();
    EXPECT_EQ(TCryptageTableBadge::Decoder(e), t.toUpper());
    vus.insert(e);
  }
  EXPECT_EQ(vus.size(), textes.size());
  // Taken in upper case: the same card read either way.
  EXPECT_EQ(TCryptageTableBadge::Encoder(U("0a00001234")), TCryptageTableBadge::Encoder(U("0A00001234")));
}

TEST(CryptageTableBadge, WidthsOfTheColumns) {
  // LU_CRP is varchar(30), NUM_CRP varchar(14).
  EXPECT_LE(TCryptageTableBadge::Encoder(U("ABCDEFGHIJKL")).size(), 30);
  EXPECT_LE(TCryptageTableBadge::Encoder(U("2147483647")).size(), 14);
  EXPECT_TRUE(TCryptageTableBadge::Encoder(QString()).isEmpty());
  EXPECT_TRUE(TCryptageTableBadge::Decoder(QString()).isEmpty());
}

TEST(CryptageTableBadge, TwelveCharactersAtMost) {
  try {
    TCryptageTableBadge::Encoder(U("1234567890123"));
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("12 caractères maxi"));
  }
}

TEST(CryptageTableBadge, RefusesWhatItDidNotMake) {
  const QString e = TCryptageTableBadge::Encoder(U("4321"));
  QString abime = e;
  abime[0] = abime[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
  EXPECT_THROW(TCryptageTableBadge::Decoder(abime), Error);
  EXPECT_THROW(TCryptageTableBadge::Decoder(U("12")), Error);
  EXPECT_THROW(TCryptageTableBadge::Decoder(U("4321x")), Error);
}
