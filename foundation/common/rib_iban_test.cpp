/*
 * Checks how bank details are routed by shape and by mode, along with the input masks, the
 * conversions and the default country. ScopedBankSettings objects choose the mode, and in one case
 * the country, for the block they stand in. Most cases use the account 30006 00001 12345678901,
 * whose key is 89: the run-together number times 100 leaves 8 modulo 97, and 97 - 8 = 89. Variants
 * ending in 88 are therefore well formed but wrong.
 */
#include "foundation/common/rib_iban.h"

#include "foundation/common/bank_settings.h"
#include "platform/testing/qt_printers.h"
#include "foundation/common/iban.h"
#include "platform/base/errors.h"

#include <functional>
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
// Whether a value fits a Qt input mask: each letter or digit of the value
// against the mask's places in turn (literals skipped), as QLineEdit checks.
bool tientDansLeMasque(const QString& masque, const QString& valeur) {
  // Keeps what stands before the first semicolon, which drops the blank character, and removes the
  // capitals mark, which takes no input.
  const QString places = masque.section(u';', 0, 0).remove(u'>');
  qsizetype p = 0;
  for (QChar c : TIBAN::Nettoyer(valeur)) {
    while (p < places.size() && QStringLiteral("aAnN09").indexOf(places[p]) < 0) ++p;
    // The value has more characters than the mask has places.
    if (p == places.size()) return false;
    const QChar place = places[p++];
    const bool lettre = c.isLetter(), chiffre = c.isDigit();
    // Only letter and digit places can refuse a character here; A, N, a and n differ from one
    // another, but an n place takes both kinds.
    if ((place == u'a' || place == u'A') && !lettre) return false;
    if ((place == u'0' || place == u'9') && !chiffre) return false;
  }
  // Places left over are accepted, since those of these masks are optional: a 15-character IBAN
  // fits the 34 places.
  return true;
}

// Dots and the '>' mark are not in the set, so only places that take a character count.
int nombreDePlaces(const QString& masque) {
  int n = 0;
  for (QChar c : masque.section(u';', 0, 0))
    if (QStringLiteral("aAnN09").contains(c)) ++n;
  return n;
}
}  // namespace

TEST(RIB_IBANTest, ShapesDecideBeforeAnyCheck) {
  EXPECT_TRUE(TRIB_IBAN::IsIBAN("FR7630006000011"));
  EXPECT_TRUE(TRIB_IBAN::IsIBAN("DE00999999999999"));  // shape only
  // The shortest length accepted; the next line is one character below it.
  EXPECT_TRUE(TRIB_IBAN::IsIBAN("FR763000600001"));   // 14 characters
  EXPECT_FALSE(TRIB_IBAN::IsIBAN("FR76300060000"));  // 13
  EXPECT_FALSE(TRIB_IBAN::IsIBAN("fr7630006000011"));
  EXPECT_FALSE(TRIB_IBAN::IsIBAN("FRX630006000011"));
  EXPECT_TRUE(TRIB_IBAN::IsRIB("30006000011234567890189"));
  // One character short of a full RIB.
  EXPECT_FALSE(TRIB_IBAN::IsRIB("3000600001123456789018"));
  EXPECT_FALSE(TRIB_IBAN::IsRIB("300A6000011234567890189"));
}

TEST(RIB_IBANTest, IsValideFollowsTheShape) {
  EXPECT_TRUE(TRIB_IBAN::IsValide("FR7630006000011234567890189"));
  EXPECT_TRUE(TRIB_IBAN::IsValide("30006 00001 12345678901 89"));
  EXPECT_TRUE(TRIB_IBAN::IsValide("GB29NWBK60161331926819"));
  // Only the last digit differs from the line above, so the shape still matches and the check
  // digits must refuse it.
  EXPECT_FALSE(TRIB_IBAN::IsValide("GB29NWBK60161331926818"));
  EXPECT_FALSE(TRIB_IBAN::IsValide("30006 00001 12345678901 88"));
}

TEST(RIB_IBANTest, LabelsAndVerifierFollowTheMode) {
  {
    // The inner block ends this RIB setting before the IBAN one is made.
    ScopedBankSettings rib(false);
    EXPECT_EQ(TRIB_IBAN::Libelle(), "RIB");
    EXPECT_EQ(MessageErreur([] { TRIB_IBAN::Verifier("30006 00001 12345678901 88"); }), "RIB incorrect");
    EXPECT_EQ(TRIB_IBAN::Erreur("30006 00001 12345678901 89"), "");
    EXPECT_EQ(TRIB_IBAN::EditMask(), TRIB_IBAN::EditMaskRIB());
  }
  ScopedBankSettings iban(true);
  EXPECT_EQ(TRIB_IBAN::Libelle(), "IBAN");
  EXPECT_EQ(TRIB_IBAN::LibelleRIB(), "RIB");
  // The text is still judged as a RIB, because of its shape; only the label in the message changes
  // with the mode.
  EXPECT_EQ(MessageErreur([] { TRIB_IBAN::Verifier("30006 00001 12345678901 88"); }), "IBAN incorrect");
  EXPECT_EQ(TRIB_IBAN::EditMask(), TRIB_IBAN::EditMaskIBAN());
}

TEST(RIB_IBANTest, EditMasksTakeEveryRegistryLength) {
  EXPECT_EQ(nombreDePlaces(TRIB_IBAN::EditMaskIBAN()), 34);
  EXPECT_EQ(nombreDePlaces(TRIB_IBAN::EditMaskRIB()), 23);
  // Lengths of 31, 27, 15, 32 and 22 characters, with letters in different positions.
  for (const char* iban : {"MT84MALT011000012345MTLCAST001S", "FR1420041010050500013M02606", "NO9386011117947",
                           "LC55HEMM000100010012001200023015", "GB29NWBK60161331926819"})
    EXPECT_TRUE(tientDansLeMasque(TRIB_IBAN::EditMaskIBAN(), QString::fromLatin1(iban))) << iban;
  // A digit stands where the first country letter is due.
  EXPECT_FALSE(tientDansLeMasque(TRIB_IBAN::EditMaskIBAN(), "1R1420041010050500013M02606"));
  EXPECT_TRUE(tientDansLeMasque(TRIB_IBAN::EditMaskRIB(), "20041.01005.0500013M026.06"));
  // The fifth place belongs to the bank code and takes digits only, whereas the M in the account
  // number above is accepted.
  EXPECT_FALSE(tientDansLeMasque(TRIB_IBAN::EditMaskRIB(), "2004A.01005.0500013M026.06"));
}

TEST(RIB_IBANTest, FormaterFollowsTheMode) {
  {
    ScopedBankSettings rib(false);
    EXPECT_EQ(TRIB_IBAN::Formater("30006000011234567890189", true), "30006.00001.12345678901.89");
    // The argument sets the output only: a dotted text is read as well and comes back run
    // together.
    EXPECT_EQ(TRIB_IBAN::Formater("30006.00001.12345678901.89", false), "30006000011234567890189");
  }
  ScopedBankSettings iban(true);
  EXPECT_EQ(TRIB_IBAN::Formater("FR7630006000011234567890189", true), "FR76 3000 6000 0112 3456 7890 189");
  // In IBAN mode a valid RIB is refused, not converted.
  EXPECT_EQ(MessageErreur([] { TRIB_IBAN::Formater("30006000011234567890189", true); }), "IBAN invalide");
}

TEST(RIB_IBANTest, FormatAffichage) {
  EXPECT_EQ(TRIB_IBAN::FormatAffichage("3000600001123456789018"), "3000600001123456789018");  // 22
  EXPECT_EQ(TRIB_IBAN::FormatAffichage("FR7630006000011234567890189"), "FR76 3000 6000 0112 3456 7890 189");
  EXPECT_EQ(TRIB_IBAN::FormatAffichage("30006000011234567890189"), "30006.00001.12345678901.89");
  EXPECT_EQ(TRIB_IBAN::FormatAffichage("GR1601101250000000012300695"), "GR16 0110 1250 0000 0001 2300 695");
  // A correct IBAN, yet left ungrouped because its 22 characters fall below the limit of 23.
  EXPECT_EQ(TRIB_IBAN::FormatAffichage("DE89370400440532013000"), "DE89370400440532013000");  // 22
  // A stored value the rules refuse is shown as it is.
  EXPECT_EQ(TRIB_IBAN::FormatAffichage("FR7730006000011234567890189"), "FR7730006000011234567890189");
  // Long enough to be formatted, but the wrong key raises an error and the text comes back
  // untouched.
  EXPECT_EQ(TRIB_IBAN::FormatAffichage("30006000011234567890188"), "30006000011234567890188");
}

TEST(RIB_IBANTest, ConvertirGivesTheOtherForm) {
  EXPECT_EQ(TRIB_IBAN::Convertir("", true), "");
  EXPECT_EQ(TRIB_IBAN::Convertir("FR7630006000011234567890189", true), "30006.00001.12345678901.89");
  EXPECT_EQ(TRIB_IBAN::Convertir("FR7630006000011234567890189", false), "30006000011234567890189");
  // The country code comes from the default country, FR at this point.
  EXPECT_EQ(TRIB_IBAN::Convertir("30006000011234567890189", false), "FR7630006000011234567890189");
  EXPECT_EQ(TRIB_IBAN::Convertir("30006000011234567890189", true), "FR76 3000 6000 0112 3456 7890 189");
  // Only the country matters to Convertir; the mode given here plays no part.
  ScopedBankSettings monaco(false, "MC");
  EXPECT_EQ(TRIB_IBAN::Convertir("11222 00001 01234567890 30", false), "MC5811222000010123456789030");
}

TEST(RIB_IBANTest, CreateRIB) {
  EXPECT_EQ(TRIB_IBAN::CreateRIB("30006 00001 12345678901 89").GetRIB(false), "30006000011234567890189");
  EXPECT_EQ(TRIB_IBAN::CreateRIB("FR76 3000 6000 0112 3456 7890 189").GetRIB(true), "30006.00001.12345678901.89");
  EXPECT_EQ(MessageErreur([] { TRIB_IBAN::CreateRIB("DE89370400440532013000"); }), "RIB invalide");
  // Refused for its country, although a RIB can be drawn from it: it is the IBAN built in the
  // conversion test above.
  EXPECT_EQ(MessageErreur([] { TRIB_IBAN::CreateRIB("MC5811222000010123456789030"); }), "RIB invalide");
  // Not shaped like an IBAN, so it goes to the RIB parser, which raises the same message.
  EXPECT_EQ(MessageErreur([] { TRIB_IBAN::CreateRIB("garbage"); }), "RIB invalide");
}

TEST(BankSettingsTest, DefaultCountryTakesOnlyTwoLetters) {
  ScopedBankSettings reset(false);
  EXPECT_EQ(CodePaysDefaut(), "FR");
  // Blanks around the code are dropped and the letters become capitals.
  EXPECT_TRUE(SetCodePaysDefaut(" be "));
  EXPECT_EQ(CodePaysDefaut(), "BE");
  // Empty, too short, too long, then a digit in first and in second place. Reading as UTF-8 keeps
  // É a single character, so the last value has the right length and is refused for its content.
  for (const char* mauvais : {"", "B", "BEL", "1E", "É1"}) EXPECT_FALSE(SetCodePaysDefaut(QString::fromUtf8(mauvais)));
  // A refused value leaves the previous country in place.
  EXPECT_EQ(CodePaysDefaut(), "BE");
}
