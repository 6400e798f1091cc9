// One badge number, one individual: the rules every path asks
// (TUniciteBadges) and the database's own refusal of a new duplicate written
// straight by SQL, within the file's rules (another model may repeat a
// number; BADGE_TEMPO_AND_BADGE1 lets a temporary badge equal a badge); the
// duplicates already held stay and are listed.
#include "terminals/badges/unicite_badges.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/db/db_error.h"
#include "terminals/badges/badges_test_support.h"
#include <gtest/gtest.h>

namespace {

namespace Ind = Ecole::Individu;

// Turns the optional refusal into plain text, so that a test can compare "no refusal" with an
// empty QString and a refusal with its full wording, holder included.
class UniciteBadgesTest : public BadgesTest {
protected:
  // The refusal of the routine, as its message with who holds the number ("" none).
  QString refus(const std::optional<BadgeRefuse>& r) { return r ? r->Detail() : QString(); }
};

// One row of the table of direct writes. The strings must never be null, as the test reads their
// first character to tell an empty one; `nom` ends up in the test's name, so it holds letters and
// digits only and is not repeated.
struct CasEcriture {
  const char* nom;
  bool ensemble;     // PARAM_APPLI.BADGE_TEMPO_AND_BADGE1 = 1
  const char* prealable;  // written first ("" none)
  const char* sql;   // written straight to the database
  const char* refus; // the start of the database's message, "" when written
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const CasEcriture& c, std::ostream* os) { *os << c.nom; }

class EcritureDirecteTest : public UniciteBadgesTest, public ::testing::WithParamInterface<CasEcriture> {};

}  // namespace

// DUPONT Chloé (3): barcode badge 1003, temporary badge 30001. BERNARD Emma
// (5): barcode badge 1005. GIRARD Lina (20): none.
TEST_P(EcritureDirecteTest, TheDatabaseRefusesANewDuplicateWithinTheFilesRules) {
  const CasEcriture& c = GetParam();
  // Set before the preparatory write, so that this write too goes through the rules of the case.
  exec(U("update PARAM_APPLI set BADGE_TEMPO_AND_BADGE1 = ?"), {c.ensemble ? 1 : 0});
  if (*c.prealable) exec(U(c.prealable));
  // A picture of all individuals in one string, each as ID:BADGE:MODELEBADGE:BADGE_TEMPO; Chloé's
  // part starts with 3:1003: and ends with :30001. A null becomes '-', since joining a null in SQL
  // would make the whole entry null and drop it from the list. The sorted subquery keeps the order
  // the same between the two readings.
  const QString avant = colonne(U("select list(ID || ':' || coalesce(BADGE, '-') || ':' || coalesce(MODELEBADGE, '-') || "
                                  "':' || coalesce(BADGE_TEMPO, '-'), ' ') from (select * from INDIVIDU order by ID)"))
                            .join(QString());
  // An accepted write is checked only for raising nothing; the rows are not compared.
  if (!*c.refus) {
    EXPECT_NO_THROW(exec(U(c.sql)));
    return;
  }
  try {
    exec(U(c.sql));
    // FAIL records the failure and returns from the test, so the comparison below runs only after
    // a refusal.
    FAIL() << "written: " << c.sql;
  } catch (const DbError& e) {
    // The expected words may stand anywhere in the message, so a case can give only its beginning
    // and leave out the number and the holder.
    EXPECT_TRUE(e.message().contains(U(c.refus))) << e.message().toStdString();
  }
  // A refused statement must leave no trace: neither a changed number nor, for the insert, a new
  // row 9001.
  EXPECT_EQ(colonne(U("select list(ID || ':' || coalesce(BADGE, '-') || ':' || coalesce(MODELEBADGE, '-') || "
                      "':' || coalesce(BADGE_TEMPO, '-'), ' ') from (select * from INDIVIDU order by ID)"))
                .join(QString()),
            avant);
}

// Where a rule depends on BADGE_TEMPO_AND_BADGE1, the same write appears with the setting off and
// on: 1003 as Emma's temporary badge is refused, then accepted. BarcodeModelGivenToARepeatedNumber
// first repeats 1003 under model 1, which is allowed, then turns that badge into a barcode one:
// the number does not move, yet the change of model must be refused. NoTemporaryIsNoNumber gives 0
// to two individuals at once, as 0 counts as no badge.
INSTANTIATE_TEST_SUITE_P(
    Cas, EcritureDirecteTest,
    ::testing::Values(
        CasEcriture{"BarcodeHeldByAnother", false, "", "update INDIVIDU set BADGE = 1003 where ID = 5",
                    "Badge déjà existant : 1003 (DUPONT Chloé)"},
        CasEcriture{"BarcodeOnANewIndividual", false, "", "insert into INDIVIDU (ID, NOM, BADGE) values (9001, 'NEUF', 1003)",
                    "Badge déjà existant"},
        CasEcriture{"BarcodeModelGivenToARepeatedNumber", false,
                    "update INDIVIDU set BADGE = 1003, MODELEBADGE = 1 where ID = 5",
                    "update INDIVIDU set MODELEBADGE = 0 where ID = 5",
                    "Badge déjà existant"},
        CasEcriture{"AnotherModelMayRepeat", false, "", "update INDIVIDU set BADGE = 1003, MODELEBADGE = 1 where ID = 5", ""},
        CasEcriture{"TemporaryHeldByAnother", false, "", "update INDIVIDU set BADGE_TEMPO = 30001 where ID = 5",
                    "Badge temporaire déjà existant : 30001 (DUPONT Chloé)"},
        CasEcriture{"TemporaryHeldByAnotherEvenWhenBothGoTogether", true, "",
                    "update INDIVIDU set BADGE_TEMPO = 30001 where ID = 5", "Badge temporaire déjà existant"},
        CasEcriture{"TemporaryEqualToAnothersBadge", false, "", "update INDIVIDU set BADGE_TEMPO = 1003 where ID = 5",
                    "Badge temporaire est identique à un badge existant : 1003 (DUPONT Chloé)"},
        CasEcriture{"TemporaryEqualToAnothersBadgeWhenBothGoTogether", true, "",
                    "update INDIVIDU set BADGE_TEMPO = 1003 where ID = 5", ""},
        CasEcriture{"BadgeEqualToAnothersTemporary", false, "", "update INDIVIDU set BADGE = 30001 where ID = 5",
                    "Badge identique au badge temporaire d'un autre individu : 30001 (DUPONT Chloé)"},
        CasEcriture{"BadgeEqualToAnothersTemporaryWhenBothGoTogether", true, "",
                    "update INDIVIDU set BADGE = 30001 where ID = 5", ""},
        CasEcriture{"OwnBadgeAsTemporary", false, "", "update INDIVIDU set BADGE_TEMPO = 1005 where ID = 5", ""},
        CasEcriture{"NoTemporaryIsNoNumber", false, "", "update INDIVIDU set BADGE_TEMPO = 0 where ID in (5, 20)", ""}),
    [](const auto& info) { return std::string(info.param.nom); });

// A database holding duplicates from before keeps them: their rows are
// saved as before, only a new number is checked; none is listed twice.
TEST_F(UniciteBadgesTest, DuplicatesHeldStayUsableAndAreListed) {
  // The test data starts without duplicates, so each line listed further down comes from the
  // writes of this test.
  EXPECT_EQ(DoublonsBadges(*db), QStringList());
  // Both guards have to go before duplicates can be planted: the trigger, and the unique index on
  // the temporary badge. Only the trigger comes back afterwards, as the index could not be rebuilt
  // over two rows holding 30001.
  exec(U("alter trigger INDIVIDU_BADGES_UNIQUES inactive"));
  exec(U("drop index UNQ_INDIVIDU_BADGE_TEMPO"));
  // Emma takes both of Chloé's numbers, Lina's temporary badge becomes Nathan's badge 1004, and a
  // card already linked to 2000123 is linked to 1005 as well: one duplicate of each kind.
  exec(U("update INDIVIDU set BADGE = 1003, BADGE_TEMPO = 30001 where ID = 5"));
  exec(U("update INDIVIDU set BADGE_TEMPO = 1004 where ID = 20"));
  exec(U("insert into BADGE (BADGE, BADGE_NUM) values (1005, '0A0004A1B2C3D4')"));
  exec(U("alter trigger INDIVIDU_BADGES_UNIQUES active"));
  // With the trigger active again, a row that holds duplicates is saved with its numbers
  // unchanged; this must pass, and the new first name must then show in the list.
  exec(U("update INDIVIDU set PRENOM = 'Emma-Louise', MODELEBADGE = 0 where ID = 5"));
  EXPECT_EQ(DoublonsBadges(*db),
            (QStringList{U("Badge 1003 attribué à plusieurs individus : DUPONT Chloé (3), BERNARD Emma-Louise (5)"),
                         U("Badge temporaire 30001 attribué à plusieurs individus : DUPONT Chloé (3), "
                           "BERNARD Emma-Louise (5)"),
                         U("Carte 0A0004A1B2C3D4 liée à plusieurs badges : 1005, 2000123"),
                         U("Badge temporaire 1004 identique au badge d'un autre individu : GIRARD Lina (20), badge de DUPONT Nathan (4)")}));
  // Together, a temporary badge may equal a badge: not listed.
  exec(U("update PARAM_APPLI set BADGE_TEMPO_AND_BADGE1 = 1"));
  // Of the four lines, only the one about temporary badge 1004 goes away; the shared badge, the
  // shared temporary badge and the card remain.
  EXPECT_EQ(DoublonsBadges(*db).size(), 3);
}

TEST_F(UniciteBadgesTest, TheRoutineNamesWhoHoldsTheNumber) {
  TZylClientDataSet requete;
  BindToGlobalConnection(requete);
  TUniciteBadges u(requete);
  EXPECT_EQ(refus(u.RefusBadge(Ind::BernardEmma, 1003)), U("Badge déjà existant (DUPONT Chloé)"));
  EXPECT_EQ(refus(u.RefusBadge(Ind::DupontChloe, 1003)), QString()) << "his own";
  // Chloé's 1003 is still a barcode badge here, so for model 1 it is neither a refusal nor a
  // repeat within the model.
  EXPECT_EQ(refus(u.RefusBadge(Ind::BernardEmma, 1003, 1)), QString()) << "another model: asked";
  EXPECT_FALSE(u.RepeteDansSonModele(Ind::BernardEmma, 1003, 1));
  // Once Chloé's badge is of model 1 too, the same question finds a repeat. Her 1003 keeps this
  // model for the rest of the test.
  exec(U("update INDIVIDU set MODELEBADGE = 1 where ID = ?"), {Ind::DupontChloe});
  EXPECT_TRUE(u.RepeteDansSonModele(Ind::BernardEmma, 1003, 1));
  EXPECT_EQ(refus(u.RefusBadge(Ind::BernardEmma, 30001)),
            U("Badge identique au badge temporaire d'un autre individu (DUPONT Chloé)"));
  EXPECT_EQ(refus(u.RefusBadgeTempo(Ind::BernardEmma, 30001)), U("Badge temporaire déjà existant (DUPONT Chloé)"));
  EXPECT_EQ(refus(u.RefusBadgeTempo(Ind::BernardEmma, 1004)),
            U("Badge temporaire est identique à un badge existant (DUPONT Nathan)"));
  EXPECT_EQ(refus(u.RefusBadgeTempo(0, 1005)), U("Badge temporaire est identique à un badge existant (BERNARD Emma)"))
      << "an individual not saved yet";
  // The answer depends on the badge asked about: the card is linked to 2000123, which is another
  // number for 1005 but the same one for 2000123 itself.
  EXPECT_EQ(u.AutreBadgeDeCarte(U("0A0004A1B2C3D4"), 1005), 2000123);
  EXPECT_EQ(u.AutreBadgeDeCarte(U("0A0004A1B2C3D4"), 2000123), 0);
  // The setting is given by the caller here, so PARAM_APPLI stays unchanged and `u` goes on
  // applying the strict rule beside it, through the same dataset.
  TUniciteBadges ensemble(requete, true);
  EXPECT_EQ(refus(ensemble.RefusBadgeTempo(Ind::BernardEmma, 1004)), QString());
  EXPECT_EQ(refus(ensemble.RefusBadge(Ind::BernardEmma, 30001)), QString());
  // 1004 is a badge and nobody's temporary one, so it is in the set only under the strict rule.
  EXPECT_FALSE(ensemble.NumerosPrisPourBadgeTempo().contains(1004));
  EXPECT_TRUE(u.NumerosPrisPourBadgeTempo().contains(1004));
  EXPECT_TRUE(u.NumerosPrisPourBadge().contains(30001));
}
