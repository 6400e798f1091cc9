/*
 * Checks the two computed maintenance passes and the permanent one against fixed expected values.
 * Each test runs on installation settings injected by the fixture, which the pass classes read
 * again at every call, so a test can change them midway with configurer. Fixed instants replace
 * the clock, except where the default "now" is itself under test.
 */
#include "app/session/installation_settings.h"
#include "app/session/maintenance_test_support.h"
#include "app/session/password_hash.h"
#include "app/session/zyl_password.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>
#include <climits>

namespace {

class ZylPasswordTest : public ::testing::Test {
protected:
  // An empty text is not a null one: "" stores the hash of the empty text, while QString() stores
  // no permanent pass at all.
  void SetUp() override { configurer(true, ""); }
  void TearDown() override { InjecterReglagesInstallation(std::nullopt); }
  void configurer(bool avecConstantes, const QString& passPermanent) {
    ReglagesInstallation r;
    if (avecConstantes) r.Constantes = constantesEssai();
    if (!passPermanent.isNull()) r.PassPermanent = PasswordHash::Hash(passPermanent);
    InjecterReglagesInstallation(r);
  }
};

DateTime at(int h, int m, int s) { return DateTime::fromDateTime(2025, 1, 15, h, m, s); }

}  // namespace

// Expected values computed apart with unbounded integers reduced modulo 2^32.
TEST_F(ZylPasswordTest, ChallengeWrapsAsASigned32BitNumber) {
  // The 1 is below the threshold of 5 and adds 49 x 7919 = 388031; each 9 then multiplies by 57.
  // The product 4096055624031 leaves 2951790943 modulo 2^32, which reads as -1343176353 when
  // signed.
  EXPECT_EQ(TZylPassword::Calculer(19999), "-1343176353");
  EXPECT_EQ(TZylPassword::Calculer(123456789), "-535788896");
  EXPECT_EQ(TZylPassword::Calculer(40000), "1932236");  // every digit below 5: (52 + 4 x 48) x 7919
  EXPECT_EQ(TZylPassword::Calculer(2024123), "2771650");
  EXPECT_TRUE(TZylPassword::Verifier("-1343176353", 19999));
  EXPECT_FALSE(TZylPassword::Verifier("-1343176353", 19998));
  EXPECT_FALSE(TZylPassword::Verifier("", 19999));
}

TEST_F(ZylPasswordTest, ChallengeCodeIsPositiveAndFitsAnIntUpToYear9999) {
  ASSERT_TRUE(constantesEssai().Valides());
  // The sum is 2071768. It holds digits below 5 and its pass is not 0, so the code of this very
  // second is kept and no later one is tried.
  EXPECT_EQ(TZylPassword::CodeDefi(at(12, 13, 5)), 1000 * 2025 + 31000 * 1 + 1000 * 15 + 60 * 12 + 13 + 7 * 5);
  const int max = TZylPassword::CodeDefi(DateTime::fromDateTime(9999, 12, 31, 23, 59, 59));
  EXPECT_GT(max, 0);
  ConstantesMaintenance tropGrand = constantesEssai();
  // 2147483647 / 9999 + 1 is 214770, and 214770 x 9999 = 2147485230 is above INT_MAX: the year's
  // share alone would overflow in 9999.
  tropGrand.PoidsAnnee = INT_MAX / 9999 + 1;
  EXPECT_FALSE(tropGrand.Valides());
  ConstantesMaintenance diviseurNul = constantesEssai();
  diviseurNul.DiviseurAnnee = 0;
  EXPECT_FALSE(diviseurNul.Valides());
  ConstantesMaintenance negatif = constantesEssai();
  negatif.PoidsJour = -1;
  EXPECT_FALSE(negatif.Valides());
  // A threshold or a factor of 0 makes every pass 0.
  for (auto [seuil, facteur] : {std::pair{0, 7919u}, std::pair{5, 0u}}) {
    ConstantesMaintenance passNul = constantesEssai();
    passNul.Seuil = seuil;
    passNul.Facteur = facteur;
    EXPECT_FALSE(passNul.Valides()) << seuil << " " << facteur;
  }
}

// At 12:13 with a window of 2, (21 + 289.2857 + 195 + 1 + 12) x 189.75 = 98344.71, which rounds to
// 98345. The year's quotient keeps its fraction: a whole 289 would give 98290.5.
TEST_F(ZylPasswordTest, DateTimeFormulaRoundsHalfToEven) {
  // (R x 3.5 + year / 7 + day x 13 + month + hour) x 17.25 x 11, R = minutes / window half to even.
  EXPECT_EQ(TZylPassworddateTime::Calculer2(at(12, 13, 0)), "98345");  // R = 6 (6.5)
  EXPECT_EQ(TZylPassworddateTime::Calculer2(at(12, 14, 0)), "99009");  // R = 7
  EXPECT_EQ(TZylPassworddateTime::Calculer30(at(12, 45, 0)), "95688");  // R = 2 (1.5)
  {
    // Seconds do not enter the formula, so 12:13:30 gives the pass of 12:13:00.
    ClockScope clock(at(12, 13, 30));
    EXPECT_EQ(TZylPassworddateTime::Calculer2(), "98345");  // no instant: now
  }
}

struct Boundary {
  const char* nom;
  int fenetre;
  DateTime avant, apres;
  // True when both instants must give the same pass.
  bool meme;
};

class DateTimeBoundaryTest : public ZylPasswordTest, public ::testing::WithParamInterface<Boundary> {};

TEST_P(DateTimeBoundaryTest, ChangesOnlyWhereTheRoundedWindowChanges) {
  const Boundary& b = GetParam();
  const QString avant = TZylPassworddateTime::Calculer(b.fenetre, b.avant);
  const QString apres = TZylPassworddateTime::Calculer(b.fenetre, b.apres);
  EXPECT_EQ(avant == apres, b.meme) << avant.toStdString() << " / " << apres.toStdString();
  // Both windows answer at any moment.
  EXPECT_TRUE(TZylPassworddateTime::Verifier(TZylPassworddateTime::Calculer2(b.avant), b.avant));
  EXPECT_TRUE(TZylPassworddateTime::Verifier(TZylPassworddateTime::Calculer30(b.apres), b.apres));
  // One more than a valid pass must match neither window, since Verifier tries both.
  EXPECT_FALSE(TZylPassworddateTime::Verifier(QString::number(avant.toLongLong() + 1), b.avant));
}

// The half cases decide: 13 / 2 = 6.5 goes down to 6 and keeps the pass of minute 12, while 15 / 2
// = 7.5 goes up to 8. With 30, minute 15 gives 0 and minute 45 gives 2.
INSTANTIATE_TEST_SUITE_P(
    Windows, DateTimeBoundaryTest,
    ::testing::Values(Boundary{"Two13To14", 2, at(12, 13, 57), at(12, 14, 2), false},
                      Boundary{"Two14To15", 2, at(12, 14, 58), at(12, 15, 3), false},
                      Boundary{"Two12To13HalfToEvenKeeps", 2, at(12, 12, 56), at(12, 13, 4), true},
                      Boundary{"Thirty44To45", 30, at(12, 44, 57), at(12, 45, 2), false},
                      Boundary{"Thirty15To16", 30, at(12, 15, 58), at(12, 16, 1), false},
                      Boundary{"Thirty14To15HalfToEvenKeeps", 30, at(12, 14, 55), at(12, 15, 5), true},
                      Boundary{"ThirtyHourChange", 30, at(12, 59, 59), at(13, 0, 1), false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(ZylPasswordTest, PermanentPassIsCheckedByItsHashAndNeverEmpty) {
  configurer(true, "Maintenance!42");
  EXPECT_TRUE(TZylPass::LirePassPermanent().startsWith("$argon2id$"));
  EXPECT_TRUE(TZylPass::EstPassPermanent("Maintenance!42"));
  EXPECT_FALSE(TZylPass::EstPassPermanent("maintenance!42"));
  // The stored hash is no pass itself: only the text it was made from is.
  EXPECT_FALSE(TZylPass::EstPassPermanent(TZylPass::LirePassPermanent()));
  EXPECT_TRUE(TZylPassword::Verifier("Maintenance!42", 1));
  EXPECT_TRUE(TZylPassworddateTime::Verifier("Maintenance!42", at(1, 2, 3)));
  // A hash of the empty text stored: the empty text is still no pass.
  configurer(true, "");
  // The refusal comes before any hashing; compared with this stored hash, the empty text would
  // match.
  EXPECT_FALSE(TZylPass::EstPassPermanent(""));
  EXPECT_FALSE(TZylPassword::Verifier("", 19999));
}

TEST_F(ZylPasswordTest, WithoutConstantsNothingIsAccepted) {
  configurer(false, QString());
  EXPECT_FALSE(TZylPass::Configure());
  EXPECT_EQ(TZylPassword::CodeDefi(), 0);
  EXPECT_EQ(TZylPassword::Calculer(19999), "");
  EXPECT_FALSE(TZylPassword::Verifier("", 19999));
  EXPECT_FALSE(TZylPassword::Verifier("0", 0));
  // Without constants Calculer2 returns an empty string, equal to the text given here, so only the
  // Configure() check made first refuses it.
  EXPECT_FALSE(TZylPassworddateTime::Verifier("", at(12, 0, 0)));
  EXPECT_FALSE(TZylPassworddateTime::Verifier("0", at(12, 0, 0)));
  // A permanent pass alone does not open the scheme either.
  configurer(false, "Maintenance!42");
  EXPECT_FALSE(TZylPassword::Verifier("Maintenance!42", 19999));
  EXPECT_FALSE(TZylPassworddateTime::Verifier("Maintenance!42", at(12, 0, 0)));
}
