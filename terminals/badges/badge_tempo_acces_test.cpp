// The temporary access badge: the switch, the number proposed, the card
// binding written all or nothing.
#include "terminals/badges/badge_tempo_acces.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/user_interaction.h"
#include "terminals/badges/badges_test_support.h"
#include <gtest/gtest.h>

namespace {

namespace B = Ecole::Badges;
namespace Ind = Ecole::Individu;

class BadgeTempoAccesTest : public BadgesTest {
protected:
  // The whole card table as sorted "number=card" texts, so that two snapshots can be compared
  // directly to prove that nothing was written.
  QStringList cartes() { return colonne(U("select BADGE || '=' || BADGE_NUM x from BADGE order by BADGE, BADGE_NUM")); }
};

struct CasActif {
  const char* nom;
  const char* reglage;  // statement on PARAM_APPLI
  bool actif;
};
void PrintTo(const CasActif& c, std::ostream* os) { *os << c.nom; }

class BadgeTempoActifTest : public BadgesTest, public ::testing::WithParamInterface<CasActif> {};

TEST_P(BadgeTempoActifTest, BothColumnsMustBeOne) {
  // Looks at the first character: an empty setting leaves the fixture's PARAM_APPLI as it is, with
  // both columns at 1.
  if (*GetParam().reglage) exec(QString::fromUtf8(GetParam().reglage));
  TZylClientDataSet requete;
  BindToGlobalConnection(requete);
  EXPECT_EQ(BadgeTempoActif(requete), GetParam().actif);
}

// A null column must not count as 1, and dropping the column makes the query itself fail, which
// goes through the catch branch and also gives false.
INSTANTIATE_TEST_SUITE_P(
    Cas, BadgeTempoActifTest,
    ::testing::Values(CasActif{"BothOn", "", true},
                      CasActif{"VariantOff", "update PARAM_APPLI set BADGE_TEMPO_VABRUNE = 0", false},
                      CasActif{"VariantNull", "update PARAM_APPLI set BADGE_TEMPO_VABRUNE = null", false},
                      CasActif{"FeatureOff", "update PARAM_APPLI set BADGE_TEMPO_ACTIF = 0", false},
                      CasActif{"ColumnMissing", "alter table PARAM_APPLI drop BADGE_TEMPO_VABRUNE", false}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace

TEST_F(BadgeTempoAccesTest, TheNextNumberFollowsTheLargestOfTheBand) {
  TBadgeTempoAcces b;
  // TANGUY's 30012 is the largest of the band; TARDIEU's 32500 lies outside it.
  EXPECT_EQ(b.ProchainNumero(), 30013);
  // Empties the band only. The 32500 outside it remains, and must not push the proposal above
  // 30000.
  exec(U("update INDIVIDU set BADGE_TEMPO = null where BADGE_TEMPO between 30000 and 32000"));
  EXPECT_EQ(b.ProchainNumero(), 30000);
  exec(U("update INDIVIDU set BADGE_TEMPO = 12 where ID = ?"), {B::Tessier});
  EXPECT_EQ(b.ProchainNumero(), 30000) << "below the band";
}

// Past the band's last number the next one nobody holds, never one given.
TEST_F(BadgeTempoAccesTest, PastTheBandTheNextNumberIsOneNobodyHolds) {
  // One object serves for the whole test: each call reads the table again, so every update below
  // is seen at once.
  TBadgeTempoAcces b;
  exec(U("update INDIVIDU set BADGE_TEMPO = 32000 where ID = ?"), {B::Tanguy});
  EXPECT_EQ(b.ProchainNumero(), 32001);
  // 32001 lies outside the band, so the largest stays 32000. It is the search for a number nobody
  // holds that steps over 32001.
  exec(U("update INDIVIDU set BADGE_TEMPO = 32001 where ID = ?"), {B::Tessier});
  EXPECT_EQ(b.ProchainNumero(), 32002);
  // Another individual's badge is skipped too.
  exec(U("update INDIVIDU set BADGE = 32002 where ID = ?"), {B::Thibault});
  EXPECT_EQ(b.ProchainNumero(), 32003);
  // TARDIEU's 32500 as well.
  exec(U("update INDIVIDU set BADGE_TEMPO = 32499 where ID = ?"), {B::Tessier});
  exec(U("update INDIVIDU set BADGE = 32498 where ID = ?"), {B::Thibault});
  // This takes 32000 out of the band. The largest there falls back to 30001 and the proposal
  // returns to 30002, whatever is held above 32000.
  exec(U("update INDIVIDU set BADGE_TEMPO = 32497 where ID = ?"), {B::Tanguy});
  EXPECT_EQ(b.ProchainNumero(), 30002) << "DUPONT Chloé's 30001 alone left in the band";
  exec(U("update INDIVIDU set BADGE_TEMPO = 32000 where ID = ?"), {B::Talbot});
  exec(U("update INDIVIDU set BADGE_TEMPO = 32001 where ID = ?"), {B::Tavernier});
  // 32002 is free again because the badge that held it became 32498 a few lines above.
  EXPECT_EQ(b.ProchainNumero(), 32002);
  exec(U("update INDIVIDU set BADGE_TEMPO = 32002 where ID = ?"), {B::Tavernier});
  exec(U("update INDIVIDU set BADGE = 32001 where ID = ?"), {B::Tessier});
  exec(U("update INDIVIDU set BADGE_TEMPO = 32003 where ID = ?"), {B::Tissot});
  // Starting from 32001, the search passes a number held as a permanent badge and then two held as
  // temporary ones, so both columns are skipped in a single run.
  EXPECT_EQ(b.ProchainNumero(), 32004);
}

// The dialog applies the file's rules before writing: a number another
// individual holds is refused naming him, nothing written (the cards, the
// individual's temporary badge); a card bound to another badge is taken
// only once the user says so.
struct CasNumeroPris {
  // An attempt to give a number and a card to an individual who has no temporary badge yet. The
  // expected message also tells the test whether anything should have been written.
  const char* nom;
  bool ensemble;        // PARAM_APPLI.BADGE_TEMPO_AND_BADGE1 = 1
  int numero;
  const char* carte;
  int reponse;          // the answer to the card's question (0: none asked)
  const char* message;  // the last message; "Le badge a été enregistré" when written
};
void PrintTo(const CasNumeroPris& c, std::ostream* os) { *os << c.nom; }

class BadgeTempoNumeroPrisTest : public BadgeTempoAccesTest, public ::testing::WithParamInterface<CasNumeroPris> {};

TEST_P(BadgeTempoNumeroPrisTest, OnlyANumberTheFileWouldGiveIsWritten) {
  const CasNumeroPris& c = GetParam();
  exec(U("update PARAM_APPLI set BADGE_TEMPO_AND_BADGE1 = ?"), {c.ensemble ? 1 : 0});
  // These two cards belong to the individual whose numbers the cases try to take, one for each of
  // her badges. Without them a delete that went too far would go unnoticed.
  exec(U("insert into BADGE (BADGE, BADGE_NUM) values (30001, 'C0C0A1')"));
  exec(U("insert into BADGE (BADGE, BADGE_NUM) values (1003, 'C0C0A2')"));
  // Taken after the inserts above, so the comparison on refusal covers those two cards as well.
  const QStringList avant = cartes();
  TBadgeTempoAcces b;
  ASSERT_TRUE(b.Charger(Ind::BernardEmma));
  // An answer is queued only for the cases where the question about the card is expected.
  if (c.reponse) ui.answers = {c.reponse};
  const bool ecrit = b.Enregistrer(U(c.carte), c.numero);
  const bool attendu = QString::fromUtf8(c.message) == U("Le badge a été enregistré");
  EXPECT_EQ(ecrit, attendu);
  EXPECT_EQ(ui.lastText(), U(c.message));
  if (c.reponse)
    EXPECT_TRUE(ui.texts().contains(U("Cette carte est déjà affecté au badge 30002. Confirmer sa nouvelle affectation ? ")));
  const QVariant tempo = scalar(U("select BADGE_TEMPO from INDIVIDU where ID = ?"), {Ind::BernardEmma});
  // On a refusal both tables must be untouched: the cards match the snapshot and the individual
  // still has no temporary badge.
  if (!attendu) {
    EXPECT_EQ(cartes(), avant);
    EXPECT_TRUE(tempo.isNull());
    return;
  }
  EXPECT_EQ(tempo.toInt(), c.numero);
  // The list must hold a single number, which shows that a moved card has lost its former binding.
  EXPECT_EQ(colonne(U("select BADGE x from BADGE where BADGE_NUM = '%1'").arg(U(c.carte))),
            QStringList{QString::number(c.numero)});
  // DUPONT Chloé's cards stay hers.
  EXPECT_EQ(colonne(U("select BADGE || '=' || BADGE_NUM x from BADGE where BADGE_NUM in ('C0C0A1', 'C0C0A2') order by 1")),
            (QStringList{U("1003=C0C0A2"), U("30001=C0C0A1")}));
}

// The setting lets a number be shared with another's permanent badge only: 1003 is refused at 0
// and written at 1, while the temporary 30001 is refused either way. When 1003 is shared, its card
// C0C0A2 stays and 0ABC12 is added beside it. His own badge 1005 is accepted without the setting.
// When the user answers no, the question itself remains the last message.
INSTANTIATE_TEST_SUITE_P(
    Cas, BadgeTempoNumeroPrisTest,
    ::testing::Values(
        CasNumeroPris{"AnothersTemporaryBadge", false, 30001, "0ABC12", 0, "Badge temporaire déjà existant (DUPONT Chloé)"},
        CasNumeroPris{"AnothersTemporaryBadgeWhenBothGoTogether", true, 30001, "0ABC12", 0,
                      "Badge temporaire déjà existant (DUPONT Chloé)"},
        CasNumeroPris{"AnothersBadge", false, 1003, "0ABC12", 0,
                      "Badge temporaire est identique à un badge existant (DUPONT Chloé)"},
        CasNumeroPris{"AnothersBadgeWhenBothGoTogether", true, 1003, "0ABC12", 0, "Le badge a été enregistré"},
        CasNumeroPris{"HisOwnBadge", false, 1005, "0ABC12", 0, "Le badge a été enregistré"},
        CasNumeroPris{"ACardOfAnotherBadgeKept", false, 30013, "04A1B2", MsgButton::Non,
                      "Cette carte est déjà affecté au badge 30002. Confirmer sa nouvelle affectation ? "},
        CasNumeroPris{"ACardOfAnotherBadgeMoved", false, 30013, "04A1B2", MsgButton::Oui, "Le badge a été enregistré"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(BadgeTempoAccesTest, LoadingShowsTheNumberTheCardAndTheIndividual) {
  // Gives the number a card, so that the join in Charger has something to return for Carte.
  exec(U("insert into BADGE (BADGE, BADGE_NUM) values (30012, 'C0FFEE')"));
  TBadgeTempoAcces b;
  ASSERT_TRUE(b.Charger(B::Tanguy));
  EXPECT_EQ(b.Numero, 30012);
  EXPECT_EQ(b.NumeroCharge, 30012);
  EXPECT_EQ(b.Carte, U("C0FFEE"));
  EXPECT_EQ(b.LibelleIndividu, U("Individu : Basile TANGUY"));
  // Without a number: the next free one is proposed, nothing is loaded.
  TBadgeTempoAcces e;
  ASSERT_TRUE(e.Charger(B::Tessier));
  EXPECT_EQ(e.Numero, 30013);
  // The proposed 30013 appears in Numero only. Keeping 0 here is what makes a later save write the
  // number to the individual.
  EXPECT_EQ(e.NumeroCharge, 0);
  EXPECT_EQ(e.Carte, QString());
  TBadgeTempoAcces n;
  EXPECT_FALSE(n.Charger(-1));
}

TEST_F(BadgeTempoAccesTest, ACardMovedToANewNumberKeepsOneBinding) {
  TBadgeTempoAcces b;
  ASSERT_TRUE(b.Charger(B::Tessier));
  ASSERT_EQ(b.Numero, 30013);
  // One answer is enough for the two saves of this test: the second card is bound to no badge, so
  // no question is asked for it.
  ui.answers = {MsgButton::Oui};
  ASSERT_TRUE(b.Enregistrer(U("04A1B2"), 30013));
  EXPECT_EQ(ui.texts(), (QStringList{U("Cette carte est déjà affecté au badge 30002. Confirmer sa nouvelle affectation ? "),
                                     U("Le badge a été enregistré")}));
  EXPECT_EQ(colonne(U("select BADGE x from BADGE where BADGE_NUM = '04A1B2'")), QStringList{U("30013")});
  // The card's former number is left without any card, since the row was removed and not copied.
  EXPECT_EQ(entier(U("select count(*) from BADGE where BADGE = 30002")), 0);
  EXPECT_EQ(entier(U("select BADGE_TEMPO from INDIVIDU where ID = ?"), {B::Tessier}), 30013);
  EXPECT_EQ(b.NumeroCharge, 30013);
  // A quote in a card text is a character like any other.
  ASSERT_TRUE(b.Enregistrer(U("AB'CD"), 30013));
  EXPECT_EQ(colonne(U("select BADGE_NUM x from BADGE where BADGE = 30013")), QStringList{U("AB'CD")});
}

TEST_F(BadgeTempoAccesTest, MissingNumbersWriteNothing) {
  const QStringList avant = cartes();
  TBadgeTempoAcces b;
  b.Charger(B::Tessier);
  EXPECT_FALSE(b.Enregistrer(QString(), 30013));
  // This card is bound to 30002, yet no question appears: the check for missing values comes
  // before the one on the card.
  EXPECT_FALSE(b.Enregistrer(U("04A1B2"), 0));
  EXPECT_EQ(ui.texts(), (QStringList{U("les numéros de badges doivent être renseignés"),
                                     U("les numéros de badges doivent être renseignés")}));
  EXPECT_EQ(cartes(), avant);
  EXPECT_TRUE(scalar(U("select BADGE_TEMPO from INDIVIDU where ID = ?"), {B::Tessier}).isNull());
}

TEST_F(BadgeTempoAccesTest, ARefusedBindingKeepsTheCardsFormerBinding) {
  const QStringList avant = cartes();
  // The trigger fires on the insert, when the delete has already removed the card's old row. The
  // old binding can therefore survive only if the whole transaction is undone.
  refuserSur(U("BADGE"), U("before insert"), U("new.BADGE = 30013"));
  TBadgeTempoAcces b;
  b.Charger(B::Tessier);
  // The user has to accept the move, otherwise the save would stop before writing and the trigger
  // would not be tested.
  ui.answers = {MsgButton::Oui};
  EXPECT_THROW(b.Enregistrer(U("04A1B2"), 30013), std::exception);
  EXPECT_EQ(cartes(), avant);
  EXPECT_EQ(colonne(U("select BADGE x from BADGE where BADGE_NUM = '04A1B2'")), QStringList{U("30002")});
  EXPECT_TRUE(scalar(U("select BADGE_TEMPO from INDIVIDU where ID = ?"), {B::Tessier}).isNull());
  // The number loaded is unchanged after the error, so another attempt would still write it to the
  // individual.
  EXPECT_EQ(b.NumeroCharge, 0);
}

TEST(BadgeTempoToucheTest, OnlyHexadecimalDigitsReachTheCardText) {
  EXPECT_EQ(TBadgeTempoAcces::ToucheCarte(QLatin1Char('a')), QChar(QLatin1Char('A')));
  EXPECT_EQ(TBadgeTempoAcces::ToucheCarte(QLatin1Char('F')), QChar(QLatin1Char('F')));
  EXPECT_EQ(TBadgeTempoAcces::ToucheCarte(QLatin1Char('7')), QChar(QLatin1Char('7')));
  EXPECT_EQ(TBadgeTempoAcces::ToucheCarte(QChar(8)), QChar(8));
  EXPECT_EQ(TBadgeTempoAcces::ToucheCarte(QChar(127)), QChar(127));
  // The letters g and G are the first past the hexadecimal range, in both cases. The quote is
  // refused as a key, although Enregistrer itself accepts one in a text it is given.
  for (const char c : {'g', 'G', ' ', '\'', '-', 'z'})
    EXPECT_FALSE(TBadgeTempoAcces::ToucheCarte(QLatin1Char(c)).has_value()) << c;
}
