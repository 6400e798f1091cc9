// The texts outside systems read for a badge: the check digit, the
// proximity coding, the Dialog 900 identifier and the virtual card.
#include "terminals/badges/codage_badge.h"
#include "platform/base/errors.h"
#include "platform/testing/test_support.h"
#include "terminals/badge.h"
#include <gtest/gtest.h>

namespace {

struct CasCle {
  const char* chiffres;
  const char* attendu;
};
void PrintTo(const CasCle& c, std::ostream* os) { *os << c.chiffres; }

class AjouterCleZylTest : public ::testing::TestWithParam<CasCle> {};

TEST_P(AjouterCleZylTest, AppendsTheDigitTheBadgeParseAccepts) {
  const QString resultat = AjouterCleZyl(QString::fromLatin1(GetParam().chiffres));
  EXPECT_EQ(resultat, QString::fromLatin1(GetParam().attendu));
  // The badge parse checks the same rule.
  tBadge badge;
  badge.Texte = resultat;
  EXPECT_TRUE(badge.ModuloZylValide());
}

INSTANTIATE_TEST_SUITE_P(
    Cas, AjouterCleZylTest,
    ::testing::Values(CasCle{"7992739871", "79927398713"},  // even length: the Luhn digit
                      CasCle{"22004567", "220045678"},      // even length
                      CasCle{"000010123", "0000101231"},    // odd length
                      CasCle{"5", "55"},                    // odd length, one digit
                      CasCle{"18", "182"}));

}  // namespace

TEST(CodageBadgeTest, ProximityCodingIdentifierAndVirtualCard) {
  EXPECT_EQ(CodageProx(123), U("0000101231"));
  EXPECT_EQ(IdentifiantDialog900(123), 1053233);
  EXPECT_EQ(IdentifiantDialog900(123), 0x101231);
  EXPECT_EQ(CarteVirtuelle(4567), U("220045678"));
  EXPECT_EQ(CodageProx(9999), AjouterCleZyl(U("000019999")));
  // Numbers too long for their field keep their last digits.
  EXPECT_EQ(CodageProx(12345), AjouterCleZyl(U("000012345")));
  EXPECT_EQ(CarteVirtuelle(1234567), AjouterCleZyl(U("22234567")));
}

TEST(CodageBadgeTest, TextHelpersAndTheirRefusals) {
  EXPECT_EQ(PadGaucheCar(U("123"), 6, QLatin1Char('0')), U("000123"));
  EXPECT_EQ(PadGaucheCar(U("12345"), 4, QLatin1Char('0')), U("2345"));
  EXPECT_EQ(PadGaucheCar(U("7"), 3, QLatin1Char('*')), U("**7"));
  EXPECT_EQ(HexVersEntier(U("FF")), 255);
  EXPECT_EQ(HexVersEntier(U("0A")), 10);
  EXPECT_EQ(HexVersEntier(U("")), 0);
  EXPECT_THROW(HexVersEntier(U("ff")), Error) << "upper case only";
  EXPECT_THROW(HexVersEntier(U("1G")), Error);
  EXPECT_THROW(HexVersEntier(U("10000000000000000")), Error) << "past 64 bits";
  EXPECT_THROW(AjouterCleZyl(U("12A")), Error);
  EXPECT_THROW(CodageProx(-5), Error);
}
