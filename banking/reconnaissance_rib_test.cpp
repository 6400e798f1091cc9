#include "banking/reconnaissance_rib.h"
#include "foundation/common/bank_settings.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
// Feeds the characters as the edit would receive them: a swallowed key
// never lands, a replacement takes the edit's place.
struct Edit {
  explicit Edit(bool iban) : r(iban) {}
  TReconnaissanceRIB r;
  QString texte;
  int armements = 0;
  int premierArmement = -1;
  void taper(const QString& s) {
    for (QChar c : s) {
      const TFrappe f = r.Frappe(texte, c);
      if (f.Armer) {
        if (premierArmement < 0) premierArmement = int(texte.size());
        ++armements;
      }
      if (f.Remplacer) texte = f.Texte;
      // Upper-casing here matches the real edit, whose content Frappe expects. The replacement
      // comes first, so a key that was not swallowed would be added after it.
      if (!f.Avaler) texte += c.toUpper();
    }
  }
};
}  // namespace

// A RIB typed run together arms the validation on its 23rd character, not before.
TEST(ReconnaissanceRIB, AValidRIBArmsOnItsLastDigit) {
  Edit e(false);
  // These are 22 digits, the longest RIB text Frappe lets by without checking it.
  e.taper(U("3000400819000123456011"));
  EXPECT_EQ(e.armements, 0);
  e.taper(U("9"));
  EXPECT_EQ(e.armements, 1);
  EXPECT_EQ(e.texte, U("30004008190001234560119"));
  // The RIB was valid as typed, so nothing was extracted and the entry stays open.
  EXPECT_FALSE(e.r.Verrouille());
}

// The pen reads blanks, dots and words around the identifier: separators
// never land, and once the letters and digits hold a valid identifier it is
// extracted alone and typing is locked.
struct BruitCase {
  const char* name;
  bool iban;
  const char* lu;
  const char* attendu;
};
class ReconnaissanceBruit : public ::testing::TestWithParam<BruitCase> {};

TEST_P(ReconnaissanceBruit, TheIdentifierIsExtractedFromTheNoise) {
  const BruitCase& c = GetParam();
  Edit e(c.iban);
  // In the dotted RIB case the blanks and dots are dropped but the letters "RIB" land, so the last
  // 9 makes a candidate of 3 + 23 = 26 characters. The extraction leaves the 23 digits, and the
  // lock then swallows " cle".
  e.taper(U(c.lu));
  EXPECT_EQ(e.texte, U(c.attendu));
  EXPECT_GE(e.armements, 1);
  // Whatever the pen types next is swallowed.
  const QString avant = e.texte;
  // Letters and digits would land in an open entry, so an unchanged text proves the lock and not
  // just the separator filter.
  e.taper(U("123 ABC"));
  EXPECT_EQ(e.texte, avant);
  EXPECT_TRUE(e.r.Verrouille());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReconnaissanceBruit,
    ::testing::Values(BruitCase{"IbanInWords", true, "IBAN : FR76 3000 4008 1900 0987 6540 282 BIC BNPAFRPP",
                                "FR7630004008190009876540282"},
                      BruitCase{"RibWithDots", false, "RIB. 30004.00819.00012345601.19 cle", "30004008190001234560119"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReconnaissanceRIB, SeparatorsAreSwallowedAndNothingElseHappens) {
  TReconnaissanceRIB r(true);
  for (QChar c : U(" .-/:;,")) {
    const TFrappe f = r.Frappe(U("FR76"), c);
    EXPECT_TRUE(f.Avaler);
    EXPECT_FALSE(f.Armer);
    EXPECT_FALSE(f.Remplacer);
  }
  // Letters, digits and non-printable keys go on.
  EXPECT_FALSE(r.Frappe(U("FR76"), QLatin1Char('a')).Avaler);
  // Character 8 is below the printable range, so the filter must leave it to the edit.
  EXPECT_FALSE(r.Frappe(U("FR76"), QChar(8)).Avaler);
}

TEST(ReconnaissanceRIB, UnlockingLetsKeysThroughAgain) {
  Edit e(true);
  // The leading "xx" matters: a bare IBAN would be valid as typed and would arm without locking,
  // leaving nothing to unlock.
  e.taper(U("xx FR76 3000 4008 1900 0987 6540 282 yy"));
  ASSERT_TRUE(e.r.Verrouille());
  e.r.Deverrouiller();
  EXPECT_FALSE(e.r.Frappe(QString(), QLatin1Char('F')).Avaler);
}

// `resultat` is the expected message when the issue is Invalide, and the expected text otherwise.
struct ValidationCase {
  const char* name;
  bool iban;
  const char* texte;
  TValidation::Issue issue;
  const char* resultat;
};
class ReconnaissanceValidation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(ReconnaissanceValidation, Steps) {
  const ValidationCase& c = GetParam();
  // Set before Valider runs, since turning a RIB into an IBAN asks for the default country code.
  ScopedBankSettings garde(c.iban, QStringLiteral("FR"));
  const TValidation v = TReconnaissanceRIB(c.iban).Valider(U(c.texte));
  EXPECT_EQ(v.issue, c.issue);
  if (c.issue == TValidation::Invalide)
    EXPECT_EQ(v.Message, U(c.resultat));
  else
    EXPECT_EQ(v.Texte, U(c.resultat));
}

// The wrong-key RIB has the full 23 digits, so its length alone cannot explain the refusal. An
// accepted RIB keeps its dots, while an accepted IBAN comes back grouped whatever its typed form.
// The RIB in IBAN mode must first fail the IBAN extraction to reach the conversion.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReconnaissanceValidation,
    ::testing::Values(
        ValidationCase{"Empty", false, "", TValidation::Rien, ""},
        ValidationCase{"ValidRib", false, "30004.00819.00012345601.19", TValidation::Acceptee,
                       "30004.00819.00012345601.19"},
        ValidationCase{"GarbageRib", false, "bonjour 1234", TValidation::Invalide, "RIB invalide"},
        ValidationCase{"WrongKeyRib", false, "30004008190001112223300", TValidation::Invalide, "RIB invalide"},
        ValidationCase{"IbanGrouped", true, "FR7630004008190009876540282", TValidation::Acceptee,
                       "FR76 3000 4008 1900 0987 6540 282"},
        ValidationCase{"RibInIbanMode", true, "30004008190001234560119", TValidation::ConvertieEnIBAN,
                       "FR76 3000 4008 1900 0123 4560 119"},
        ValidationCase{"GarbageIban", true, "FR76 1234", TValidation::Invalide, "IBAN invalide"}),
    [](const auto& info) { return std::string(info.param.name); });
