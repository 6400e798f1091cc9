/*
 * Tests TIBAN against a remainder worked out separately by resteReference. Most made-up IBANs are
 * first asserted to leave the remainder 1, so that a refusal must come from the rule being tested
 * and not from bad check digits. The registry examples run through parameterised tests of writings
 * and typing errors; the later tests cover country codes, the range of the check digits, and the
 * conversions between RIB and IBAN with the errors they raise.
 */
#include "foundation/common/iban.h"

#include "foundation/common/bank_settings.h"
#include "platform/testing/qt_printers.h"
#include "foundation/common/iban_registry.h"
#include "platform/base/errors.h"

#include <gtest/gtest.h>

namespace {
// ISO 7064 MOD 97-10 done the long way, apart from the code under test:
// country and check digits moved to the end, letters as 10..35, the whole
// number divided by 97.
int resteReference(const QString& iban) {
  const QString deplace = iban.mid(4) + iban.left(4);
  QString nombre;
  // Expects a compact IBAN in capitals: a lower-case 'a' would become 42 instead of 10, and a
  // blank has no digit value.
  for (QChar c : deplace) nombre += c.isLetter() ? QString::number(c.unicode() - u'A' + 10) : QString(c);
  int reste = 0;
  for (QChar c : nombre) reste = (reste * 10 + c.digitValue()) % 97;
  return reste;
}

// The message raised for the text, or an empty one when it is accepted, so that a single
// comparison checks both the refusal and its reason.
QString raisonDe(const QString& text) {
  try {
    TIBAN::CreateFromIBAN(text);
    return QString();
  } catch (const Error& e) {
    return e.message();
  }
}

// The examples of the SWIFT IBAN registry.
const char* const ExemplesRegistre[] = {
    "DE89370400440532013000",       "GB29NWBK60161331926819",      "FR1420041010050500013M02606",
    "ES9121000418450200051332",     "IT60X0542811101000000123456", "NL91ABNA0417164300",
    "BE68539007547034",             "CH9300762011623852957",       "AT611904300234573201",
    "LU280019400644750000",         "PT50000201231234567890154",   "IE29AIBK93115212345678",
    "DK5000400440116243",           "SE4550000000058398257466",    "NO9386011117947",
    "FI2112345600000785",           "PL61109010140000071219812874", "MC5811222000010123456789030",
    "GR1601101250000000012300695",  "CZ6508000000192000145399",    "HR1210010051863000160",
    "HU42117730161111101800000000", "SI56263300012039086",         "SK3112000000198742637541",
    "LT121000011101001000",         "LV80BANK0000435195001",       "EE382200221020145685",
    "BG80BNBG96611020345678",       "RO49AAAA1B31007593840000",    "CY17002001280000001200527600",
    "MT84MALT011000012345MTLCAST001S", "IS140159260076545510730339", "LI21088100002324013AA",
    "SM86U0322509800000000270100",  "AD1200012030200359100100",    "GI75NWBK000000007099453",
    "TR330006100519786457841326",   "SA0380000000608010167519",    "VA59001123000012345678",
};

// Each registry example becomes a test case of its own, so a failure names the country's example.
class RegistreTest : public ::testing::TestWithParam<const char*> {
protected:
  QString iban() const { return QString::fromLatin1(GetParam()); }
};
}  // namespace

TEST_P(RegistreTest, ExampleIsValidInEveryWriting) {
  // These two assertions check the example itself and the length table; if either is wrong, the
  // expectations below would prove nothing about TIBAN.
  ASSERT_EQ(resteReference(iban()), 1);
  ASSERT_EQ(IbanRegistryLength(QStringView(iban()).left(2)), iban().size());
  EXPECT_EQ(TIBAN::ModuloIBAN(iban()), 1);
  EXPECT_TRUE(TIBAN::IsIBANValide(iban()));
  EXPECT_TRUE(TIBAN::IsIBANValide(TIBAN::Grouper(iban())));
  EXPECT_TRUE(TIBAN::IsIBANValide(iban().toLower()));
  EXPECT_TRUE(TIBAN::IsIBANValide("IBAN " + TIBAN::Grouper(iban())));

  // Parsed from lower case with blanks, yet the parts must come out compact and in capitals: the
  // object keeps the normalised form beside the text as typed.
  const TIBAN lu = TIBAN::CreateFromIBAN(TIBAN::Grouper(iban().toLower()));
  EXPECT_EQ(lu.CodePays(), iban().left(2));
  EXPECT_EQ(lu.CleIBAN(), iban().mid(2, 2));
  EXPECT_EQ(lu.GetIBAN(false), iban());
  EXPECT_EQ(lu.GetIBAN(true), TIBAN::Grouper(iban()));
  EXPECT_EQ(lu.HasRIB(), iban().startsWith("FR"));
}

TEST_P(RegistreTest, OneDigitChangedIsInvalid) {
  // Starts at 2 to leave the country letters alone; the check digits are altered as well as the
  // account number.
  for (qsizetype i = 2; i < iban().size(); ++i) {
    if (!iban()[i].isDigit()) continue;
    QString faux = iban();
    // The next digit up, 9 wrapping to 0. The number changes by at most 9 times a power of ten,
    // which the prime 97 cannot divide, so the remainder must move away from 1.
    faux[i] = QChar(u'0' + (iban()[i].digitValue() + 1) % 10);
    EXPECT_FALSE(TIBAN::IsIBANValide(faux)) << faux.toStdString();
  }
}

TEST_P(RegistreTest, TwoNeighbourDigitsSwappedAreInvalid) {
  int essais = 0;
  for (qsizetype i = 2; i + 1 < iban().size(); ++i) {
    // Equal neighbours are skipped, since swapping them changes nothing. Within the account
    // number, swapping a and b shifts the number by 9 × (a - b) times a power of ten, again no
    // multiple of 97.
    if (!iban()[i].isDigit() || !iban()[i + 1].isDigit() || iban()[i] == iban()[i + 1]) continue;
    QString faux = iban();
    std::swap(faux[i], faux[i + 1]);
    EXPECT_FALSE(TIBAN::IsIBANValide(faux)) << faux.toStdString();
    ++essais;
  }
  // Without this an example that has no suitable pair would pass with nothing tested.
  EXPECT_GT(essais, 0);
}

INSTANTIATE_TEST_SUITE_P(Pays, RegistreTest, ::testing::ValuesIn(ExemplesRegistre));

TEST(IBANTest, EveryCountryIsCheckedByItsDigits) {
  // Any other country than FR used to pass unchecked.
  EXPECT_FALSE(TIBAN::IsIBANValide("DE88370400440532013000"));
  EXPECT_FALSE(TIBAN::IsIBANValide("GB29NWBK60161331926818"));
  EXPECT_EQ(raisonDe("DE88370400440532013000"), "IBAN invalide");
  // Three refusals before the remainder is reached: no country letters, dashes (which Normaliser
  // keeps, unlike blanks and dots), and a text too short to hold any account number.
  EXPECT_FALSE(TIBAN::IsIBANValide("1234567890123456"));
  EXPECT_FALSE(TIBAN::IsIBANValide("DE89-3704-0044-0532-0130-00"));
  EXPECT_FALSE(TIBAN::IsIBANValide(""));
}

TEST(IBANTest, RegistryLengthIsRequiredUnknownCountriesGetTheCheckOnly) {
  // Builds an IBAN with right check digits for any country and account number: the remainder r
  // with 00 in their place gives 98 - r, padded to two digits.
  const auto avecCle = [](const QString& pays, const QString& bban) {
    const int r = resteReference(pays + "00" + bban);
    return pays + QStringLiteral("%1").arg(98 - r, 2, 10, QChar(u'0')) + bban;
  };
  // 16 characters of account number make an IBAN of 20 where DE requires 22; only the length is
  // wrong.
  const QString allemandCourt = avecCle("DE", "3704004405320130");
  ASSERT_EQ(resteReference(allemandCourt), 1);
  EXPECT_FALSE(TIBAN::IsIBANValide(allemandCourt));
  // US is an assigned code without a registry length, so 12 characters are accepted on the check
  // digits.
  const QString inconnu = avecCle("US", "12345ABC");
  ASSERT_EQ(resteReference(inconnu), 1);
  EXPECT_TRUE(TIBAN::IsIBANValide(inconnu));
  // With no length of its own, the country leaves the general limit of 34 as the one rule that can
  // refuse this.
  const QString tropLong = avecCle("US", QString(31, u'7'));
  ASSERT_EQ(resteReference(tropLong), 1);
  EXPECT_FALSE(TIBAN::IsIBANValide(tropLong));  // 35 characters
}

// Two letters that name no country are refused even when the check digits
// agree; assigned countries outside the registry keep the check alone, and
// registry countries their length.
struct PaysCas {
  // Becomes the test's name through the generator below, so it must be unique and made of letters
  // and digits.
  const char* nom;
  const char* pays;
  // The account number without check digits; the test computes them.
  const char* bban;
  bool valide;
};
class IBANPays : public ::testing::TestWithParam<PaysCas> {};

TEST_P(IBANPays, CountryCodeDecides) {
  const PaysCas& c = GetParam();
  const QString sansCle = QString::fromLatin1(c.pays) + "00" + QString::fromLatin1(c.bban);
  const QString iban = QString::fromLatin1(c.pays) + QStringLiteral("%1").arg(98 - resteReference(sansCle), 2, 10, QChar(u'0')) +
                       QString::fromLatin1(c.bban);
  // The check digits agree in every case, refused ones included, so the verdict rests on the
  // country code or the length.
  ASSERT_EQ(resteReference(iban), 1) << iban.toStdString();
  EXPECT_EQ(TIBAN::IsIBANValide(iban), c.valide) << iban.toStdString();
  // Blanks and lower case must not change the verdict.
  EXPECT_EQ(TIBAN::IsIBANValide(TIBAN::Grouper(iban).toLower()), c.valide);
  if (!c.valide) EXPECT_EQ(raisonDe(iban), "IBAN invalide");
}

// The lengths sit right at the border: FR has 23 characters behind the check digits when accepted
// and 22 when refused, DE has 18 when accepted and 19 when refused.
INSTANTIATE_TEST_SUITE_P(
    Cas, IBANPays,
    ::testing::Values(PaysCas{"QQ", "QQ", "12345678", false}, PaysCas{"XY", "XY", "12345ABC", false},
                      PaysCas{"ZZ", "ZZ", "0000000000000", false}, PaysCas{"AA", "AA", "123456789", false},
                      PaysCas{"EU", "EU", "123456789", false},  // reserved, not a country
                      PaysCas{"UK", "UK", "NWBK60161331926818", false},  // reserved: GB is the code
                      PaysCas{"US", "US", "12345678", true}, PaysCas{"JP", "JP", "0001234567", true},
                      PaysCas{"XKRegistry", "XK", "1212012345678906", true},
                      PaysCas{"FRRegistryLength", "FR", "30006000011234567890189", true},
                      PaysCas{"FRTooShort", "FR", "3000600001123456789018", false},
                      PaysCas{"DERegistryLength", "DE", "370400440532013000", true},
                      PaysCas{"DETooLong", "DE", "3704004405320130001", false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(IBANTest, CheckDigitsOutsideTwoToNinetyEightAreRefused) {
  // 99 passes the remainder wherever 02 would, 00 and 01 wherever 97 and 98
  // would; the standard never issues them.
  bool vu99 = false, vu00 = false;
  // Walks through account numbers until one has needed 02 and another 97; the loop stops as soon
  // as both have been seen.
  for (int n = 0; n < 5000 && !(vu99 && vu00); ++n) {
    const QString bban = QStringLiteral("%1").arg(n, 10, 10, QChar(u'0'));
    const int cle = 98 - resteReference("US00" + bban);
    if (cle == 2) {
      // 99 is 02 + 97, so both leave the remainder 1 and nothing but the range check tells them
      // apart.
      ASSERT_EQ(resteReference("US99" + bban), 1);
      EXPECT_TRUE(TIBAN::IsIBANValide("US02" + bban));
      EXPECT_FALSE(TIBAN::IsIBANValide("US99" + bban));
      vu99 = true;
    } else if (cle == 97) {
      // The same at the other end: 00 is 97 - 97.
      ASSERT_EQ(resteReference("US00" + bban), 1);
      EXPECT_TRUE(TIBAN::IsIBANValide("US97" + bban));
      EXPECT_FALSE(TIBAN::IsIBANValide("US00" + bban));
      vu00 = true;
    }
  }
  // Fails if the search ended without meeting both cases, when the expectations inside the loop
  // would not all have run.
  EXPECT_TRUE(vu99 && vu00);
}

TEST(IBANTest, ModuloIBAN) {
  // Digits in front of the country and a dash inside both give 0, while lower case is accepted.
  // FR77 is one above the right FR76, so its remainder is 2.
  EXPECT_EQ(TIBAN::ModuloIBAN("12FR7630006000011234567890189"), 0);
  EXPECT_EQ(TIBAN::ModuloIBAN("FR76-30006000011234567890189"), 0);
  EXPECT_EQ(TIBAN::ModuloIBAN("fr7630006000011234567890189"), 1);
  EXPECT_EQ(TIBAN::ModuloIBAN("FR7730006000011234567890189"), resteReference("FR7730006000011234567890189"));
  // A becomes 10 and Z 35; digits and the lower-case m pass through unchanged.
  EXPECT_EQ(TIBAN::LettresEnChiffres("AZ09m"), "1035" "09m");
}

TEST(IBANTest, FrenchIBANCarriesItsRIB) {
  const TIBAN iban = TIBAN::CreateFromIBAN("FR14 2004 1010 0505 0001 3M02 606");
  ASSERT_TRUE(iban.HasRIB());
  // The 23 characters after FR14 split into 5, 5, 11 and 2, across the printed groups of 4.
  EXPECT_EQ(iban.RIB().Banque(), "20041");
  EXPECT_EQ(iban.RIB().Guichet(), "01005");
  EXPECT_EQ(iban.RIB().Compte(), "0500013M026");
  EXPECT_EQ(iban.RIB().Cle(), "06");
  // The typed text is kept with its blanks, unlike the parts.
  EXPECT_EQ(iban.Texte(), "FR14 2004 1010 0505 0001 3M02 606");
}

TEST(IBANTest, FrenchIBANWithRightCheckDigitsButWrongRIBKey) {
  // RIB key 88 instead of 89, IBAN check digits made to fit.
  const QString bban = QStringLiteral("30006000011234567890188");
  const QString iban = "FR" + QStringLiteral("%1").arg(98 - resteReference("FR00" + bban), 2, 10, QChar(u'0')) + bban;
  // The IBAN alone is valid; the refusal below comes from the RIB parse that SetIBAN adds for
  // France, as its message shows.
  ASSERT_TRUE(TIBAN::IsIBANValide(iban));
  EXPECT_EQ(raisonDe(iban), "RIB invalide");
}

TEST(IBANTest, AFailedParseLeavesTheIBANAsItWas) {
  TIBAN iban = TIBAN::CreateFromIBAN("DE89370400440532013000");
  // The last digit is changed, so the validity check raises before any member is assigned.
  EXPECT_THROW(iban.SetIBAN("DE89370400440532013001"), Error);
  EXPECT_EQ(iban.GetIBAN(false), "DE89370400440532013000");
}

namespace {
// A RIB as typed, with blanks or dots, and the grouped IBAN expected from it.
struct RIBImprime {
  const char* rib;
  const char* iban;
};
// RIBs and the IBANs their banks print for them.
const RIBImprime RIBsImprimes[] = {
    {"30006 00001 12345678901 89", "FR76 3000 6000 0112 3456 7890 189"},
    {"20041 01005 0500013M026 06", "FR14 2004 1010 0505 0001 3M02 606"},
    {"30004.00003.12345678901.43", "FR76 3000 4000 0312 3456 7890 143"},
    {"30006 00001 00000000083 97", "FR76 3000 6000 0100 0000 0008 397"},
};
}  // namespace

TEST(IBANTest, FrenchRIBGivesThePrintedIBAN) {
  for (const RIBImprime& r : RIBsImprimes) {
    const QString imprime = QString::fromLatin1(r.iban);
    EXPECT_EQ(TIBAN::RIBToIBAN(r.rib, true, "FR"), imprime);
    // 27 characters in 7 groups, hence 6 blanks.
    EXPECT_EQ(imprime.size(), 33);
    EXPECT_EQ(TIBAN::RIBToIBAN(r.rib, false, "FR"), QString(imprime).remove(u' '));
    // The way back: both sides must reach the same dotted RIB, from the IBAN and from the RIB as
    // typed.
    EXPECT_EQ(TIBAN::IBANToRIB(imprime, true), TRIB::FormatRIB(r.rib, true));
  }
  // The key 00, congruent to the right key 97, is no key: no IBAN is made of it.
  try {
    TIBAN::RIBToIBAN("30006 00001 00000000083 00", false, "FR");
    ADD_FAILURE() << "an IBAN was made of the RIB key 00";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "RIB invalide");
  }
}

TEST(IBANTest, CheckDigitsOfARIB) {
  const TRIB rib = TRIB::CreateFromRIB("11222 00001 01234567890 30");
  // For France the first candidate from 2 that makes the IBAN valid.
  int premier = 0;
  // Tries the check digits one by one instead of computing them. The 97 values from 02 to 98 each
  // give a different remainder, so exactly one fits.
  for (int n = 2; n <= 98 && premier == 0; ++n)
    if (resteReference(QStringLiteral("FR%1").arg(n, 2, 10, QChar(u'0')) + rib.GetRIB(false)) == 1) premier = n;
  EXPECT_EQ(TIBAN::CalculeCleIBAN(rib, "FR"), premier);
  // The country code is upper-cased before use.
  EXPECT_EQ(TIBAN::CalculeCleIBAN(rib, "fr"), premier);
  // Every other country gets its real digits: the registry's Monaco example.
  EXPECT_EQ(TIBAN::CalculeCleIBAN(rib, "MC"), 58);
  EXPECT_EQ(TIBAN::RIBToIBAN("11222 00001 01234567890 30", false, "MC"), "MC5811222000010123456789030");
  // 0 is the answer for a code that is not two letters; real check digits start at 2.
  EXPECT_EQ(TIBAN::CalculeCleIBAN(rib, "1X"), 0);
}

TEST(IBANTest, RIBToIBANUsesTheDefaultCountryAndRefusesAnImpossibleOne) {
  {
    // Makes MC the default country within this block. A country left out and an empty one must
    // both lead to it.
    ScopedBankSettings settings(false, "MC");
    EXPECT_EQ(TIBAN::RIBToIBAN("11222 00001 01234567890 30", false), "MC5811222000010123456789030");
    EXPECT_EQ(TIBAN::RIBToIBAN("11222 00001 01234567890 30", false, ""), "MC5811222000010123456789030");
  }
  // The default is FR again once the scoped settings are gone.
  EXPECT_EQ(CodePaysDefaut(), "FR");
  // A French RIB cannot be a German account: 27 characters, not 22.
  try {
    TIBAN::RIBToIBAN("30006 00001 12345678901 89", false, "DE");
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "IBAN invalide");
  }
  // "F1" is no pair of letters: CalculeCleIBAN gives 0, which SetFromRIB turns into an error.
  EXPECT_THROW(TIBAN::RIBToIBAN("30006 00001 12345678901 89", false, "F1"), Error);
  try {
    // The wrong key is found while the RIB is parsed, before any IBAN is built, hence the RIB's
    // message and not the IBAN's.
    TIBAN::RIBToIBAN("30006 00001 12345678901 88", false, "FR");
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "RIB invalide");
  }
}

TEST(IBANTest, IBANToRIB) {
  EXPECT_EQ(TIBAN::IBANToRIB("", true), "");
  EXPECT_EQ(TIBAN::IBANToRIB("FR7630006000011234567890189", false), "30006000011234567890189");
  EXPECT_EQ(TIBAN::IBANToRIB("FR76 3000 6000 0112 3456 7890 189", false), "30006000011234567890189");
  // A text that starts with a digit is taken as the RIB itself, so nothing is cut from its front.
  EXPECT_EQ(TIBAN::IBANToRIB("30006000011234567890189", true), "30006.00001.12345678901.89");
  // Unformatted, the domestic part of any country comes back as it is; formatting demands a real
  // RIB, which these 18 characters are not.
  EXPECT_EQ(TIBAN::IBANToRIB("DE89370400440532013000", false), "370400440532013000");
  EXPECT_THROW(TIBAN::IBANToRIB("DE89370400440532013000", true), Error);
}

TEST(IBANTest, SmallTextHelpers) {
  EXPECT_TRUE(TIBAN::IsIBANFrancais("fr76"));
  EXPECT_FALSE(TIBAN::IsIBANFrancais("DE89"));
  // Case is kept, and é goes with the blanks, dash and dot because it is not ASCII.
  EXPECT_EQ(TIBAN::Nettoyer(" fr76-3000.é6000 "), "fr7630006000");
  // 15 characters: the last group holds the 3 that remain.
  EXPECT_EQ(TIBAN::Grouper("NO9386011117947"), "NO93 8601 1117 947");
}
