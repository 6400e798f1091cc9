// Badge numbers of a selection on a copy of the school: free numbers, the
// renumbering (reserved numbers, order, all or nothing), the typed and
// automatic attributions and the temporary badges of a range.
#include "terminals/badges/numeros_badges.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/user_interaction.h"
#include "terminals/badges/badges_test_support.h"
#include <gtest/gtest.h>

namespace {

namespace B = Ecole::Badges;
namespace Ind = Ecole::Individu;

const QString LesOutils = QStringLiteral("ID between 11000 and 11006");

// The badges of the tools' individuals, by id.
QStringList badgesDe(BadgesTest& t, const char* colonne) {
  return t.colonne(U("select coalesce(%1, 0) x from INDIVIDU where ID between 11000 and 11006 order by ID")
                       .arg(QLatin1String(colonne)));
}

class NumerosBadgesTest : public BadgesTest {};

}  // namespace

TEST(BadgesLibresTest, ListsTheNumbersNobodyUses) {
  EXPECT_EQ(BadgesLibres(100, 110, {100, 103, 110}), (QList<int>{101, 102, 104, 105, 106, 107, 108, 109}));
  EXPECT_EQ(BadgesLibres(5, 5, {}), QList<int>{5});
  EXPECT_TRUE(BadgesLibres(6, 5, {}).isEmpty());
  EXPECT_EQ(ConditionSelection(0, {}), QString());
  EXPECT_EQ(ConditionSelection(1, {U(""), U("DIVISION in (1)")}), U(" statut = 1 AND DIVISION in (1)"));
  EXPECT_EQ(ConditionSelection(2, {}), U(" statut = 2"));
  EXPECT_EQ(ConditionSelection(0, {U("REGIME in (3)"), U("GROUPE in (1)")}), U("REGIME in (3) AND GROUPE in (1)"));
}

TEST_F(NumerosBadgesTest, FreeNumbersOfARangeAndTheLargestBadge) {
  exec(U("update INDIVIDU set BADGE = 100 where ID = ?"), {B::Tessier});
  exec(U("update INDIVIDU set BADGE = 103 where ID = ?"), {B::Thibault});
  exec(U("update INDIVIDU set BADGE = 110, MODELEBADGE = null where ID = ?"), {Ind::GirardLina});
  // A smart card's number is not a numbered badge.
  exec(U("update INDIVIDU set BADGE = 105, MODELEBADGE = 1 where ID = ?"), {B::Tissot});
  TBadgesLibres libres;
  EXPECT_EQ(libres.Lister(100, 110), (QList<int>{101, 102, 104, 105, 106, 107, 108, 109}));
  EXPECT_TRUE(libres.Lister(110, 110).isEmpty());
  const int plusGrand = entier(U("select max(BADGE) from INDIVIDU where (MODELEBADGE = 0 or MODELEBADGE is null) "
                                 "and BADGE < 999999"));
  const int prochain = libres.ProchainBadge();
  EXPECT_EQ(prochain, plusGrand + 1);
  EXPECT_EQ(TBadgesLibres::LibellePlusGrand(prochain), U("Plus grand badge Zyl = %1").arg(plusGrand));
}

// ---------------------------------------------------------------- renumbering

TEST_F(NumerosBadgesTest, RenumberingSkipsTheNumbersHeldOutsideTheSelection) {
  TRenumerotationBadges r;
  // The commensal TAVERNIER holds 1610001: the pupils go round it.
  const QString condition = ConditionSelection(1, {LesOutils});
  const QSet<int> reserves = r.NumerosReserves(1610000, condition);
  EXPECT_TRUE(reserves.contains(1610001));
  EXPECT_TRUE(reserves.contains(2000123)) << "the smart card, outside the selection";
  EXPECT_FALSE(reserves.contains(1610010)) << "a selected pupil's own number is free";
  EXPECT_EQ(r.NumerosReserves(1610000, QString()).size(),
            entier(U("select count(*) from INDIVIDU where BADGE >= 1610000")));
  ASSERT_TRUE(r.Renumeroter(1610000, condition, true));
  EXPECT_EQ(ui.texts(), QStringList{U("Traitement terminé")});
  // TALBOT, TANGUY (A) then TARDIEU, TISSOT (B); TESSIER and THIBAULT have no badge.
  EXPECT_EQ(badgesDe(*this, "BADGE"),
            (QStringList{U("1610000"), U("1610002"), U("1610003"), U("1610001"), U("0"), U("0"), U("1610004")}));
  EXPECT_EQ(entier(U("select BADGE from INDIVIDU where ID = ?"), {Ind::MartinLea}), 1001) << "outside the selection";
}

// The numbers of the selection are given anew among themselves: TALBOT
// takes TANGUY's number before TANGUY leaves it, which the database's rule
// (one barcode badge, one individual) accepts only once it is free.
TEST_F(NumerosBadgesTest, RenumberingGivesTheSelectionsOwnNumbersAmongItself) {
  TRenumerotationBadges r;
  ASSERT_TRUE(r.Renumeroter(1610020, ConditionSelection(1, {LesOutils}), false));
  EXPECT_EQ(ui.texts(), QStringList{U("Traitement terminé")});
  EXPECT_EQ(badgesDe(*this, "BADGE"),
            (QStringList{U("1610020"), U("1610021"), U("1610022"), U("1610001"), U("0"), U("0"), U("1610023")}));
}

// Another individual's temporary badge is no free badge number, unless the
// two may be equal (BADGE_TEMPO_AND_BADGE1): the renumbering and the
// automatic attribution go round it.
TEST_F(NumerosBadgesTest, RunsGivingBadgesGoRoundAnothersTemporaryBadge) {
  exec(U("update INDIVIDU set BADGE_TEMPO = 1610002 where ID = ?"), {Ind::MartinLea});
  exec(U("update INDIVIDU set BADGE_TEMPO = 1620000 where ID = ?"), {Ind::MartinHugo});
  TRenumerotationBadges r;
  EXPECT_TRUE(r.NumerosReserves(1610000, ConditionSelection(1, {LesOutils})).contains(1610002));
  ASSERT_TRUE(r.Renumeroter(1610000, ConditionSelection(1, {LesOutils}), true));
  EXPECT_EQ(badgesDe(*this, "BADGE"),
            (QStringList{U("1610000"), U("1610003"), U("1610004"), U("1610001"), U("0"), U("0"), U("1610005")}));
  TAttributionAutomatique a;
  EXPECT_EQ(a.Executer(1620000, U(" and INDIVIDU.ID between 11000 and 11006")),
            (QStringList{U("badge 1620001 attribué à TESSIER Eva"), U("badge 1620002 attribué à THIBAULT Félix")}));
  exec(U("update PARAM_APPLI set BADGE_TEMPO_AND_BADGE1 = 1"));
  EXPECT_FALSE(r.NumerosReserves(1610000, ConditionSelection(1, {LesOutils})).contains(1610002));
}

TEST_F(NumerosBadgesTest, AnIndividualWhoseConditionIsUnknownKeepsHisNumberReserved) {
  // Without a division he is neither selected by "DIVISION in (...)" nor
  // free to lose his number.
  exec(U("update INDIVIDU set DIVISION = null where ID = ?"), {B::Tavernier});
  TRenumerotationBadges r;
  EXPECT_TRUE(r.NumerosReserves(1610000, U("DIVISION in (6)")).contains(1610001));
  const QList<BadgeAttribue> plan = r.Calculer(1610000, U("DIVISION in (6)"), true);
  for (const BadgeAttribue& b : plan) EXPECT_NE(b.Badge, 1610001) << b.Nom.toStdString();
}

struct CasOrdre {
  const char* nom;
  bool parDivision;
  const char* ordre;  // the names in the order of the new numbers
};
void PrintTo(const CasOrdre& c, std::ostream* os) { *os << c.nom; }

class OrdreRenumerotationTest : public BadgesTest, public ::testing::WithParamInterface<CasOrdre> {};

TEST_P(OrdreRenumerotationTest, NumbersFollowTheChosenOrder) {
  // TANGUY moves to a division before theirs: the division order puts him first.
  exec(U("update INDIVIDU set DIVISION = 5 where ID = ?"), {B::Tanguy});
  TRenumerotationBadges r;
  const QList<BadgeAttribue> plan = r.Calculer(1610000, ConditionSelection(1, {LesOutils}), GetParam().parDivision);
  QStringList noms;
  QList<int> numeros;
  for (const BadgeAttribue& b : plan) {
    noms << b.Nom;
    numeros << b.Badge;
  }
  EXPECT_EQ(noms.join(QLatin1Char(' ')), QLatin1String(GetParam().ordre));
  EXPECT_EQ(numeros, (QList<int>{1610000, 1610002, 1610003, 1610004}));
}

INSTANTIATE_TEST_SUITE_P(Cas, OrdreRenumerotationTest,
                         ::testing::Values(CasOrdre{"ParDivision", true, "TANGUY TALBOT TARDIEU TISSOT"},
                                           CasOrdre{"ParNom", false, "TALBOT TANGUY TARDIEU TISSOT"}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(NumerosBadgesTest, EveryoneWithoutConditionAvoidsEveryNumberHeldBefore) {
  const QStringList avant = colonne(U("select BADGE x from INDIVIDU where BADGE >= 1610000"));
  const int avecBadge = entier(U("select count(*) from INDIVIDU where BADGE is not null"));
  TRenumerotationBadges r;
  ASSERT_TRUE(r.Renumeroter(1610000, ConditionSelection(0, {}), false));
  EXPECT_EQ(entier(U("select count(*) from INDIVIDU where BADGE is not null")), avecBadge);
  EXPECT_EQ(entier(U("select count(distinct BADGE) from INDIVIDU where BADGE is not null")), avecBadge);
  EXPECT_EQ(entier(U("select min(BADGE) from INDIVIDU")), 1610000);
  for (const QString& b : avant)
    EXPECT_EQ(entier(U("select count(*) from INDIVIDU where BADGE = ?"), {b.toInt()}), 0) << b.toStdString();
}

TEST_F(NumerosBadgesTest, ARefusedRowLeavesEveryBadgeAsItWas) {
  const QStringList avant = colonne(U("select ID || ':' || coalesce(BADGE, 0) x from INDIVIDU order by ID"));
  refuserSur(U("INDIVIDU"), U("before update"), U("new.ID = 11006 and new.BADGE is distinct from old.BADGE"));
  TRenumerotationBadges r;
  EXPECT_FALSE(r.Renumeroter(1610000, ConditionSelection(1, {LesOutils}), true));
  EXPECT_EQ(ui.texts(), QStringList{U("Impossible d'enregistrer les nouveaux badges")});
  EXPECT_EQ(colonne(U("select ID || ':' || coalesce(BADGE, 0) x from INDIVIDU order by ID")), avant);
}

// Numbers past the largest a badge can hold (2147483647) are not given as
// negative badges: the run is refused as a whole and every badge stays.
TEST_F(NumerosBadgesTest, NumbersPastTheLargestBadgeRefuseTheWholeRun) {
  const QStringList avant = colonne(U("select ID || ':' || coalesce(BADGE, 0) x from INDIVIDU order by ID"));
  TRenumerotationBadges r;
  EXPECT_FALSE(r.Renumeroter(2147483646, ConditionSelection(1, {LesOutils}), true));
  EXPECT_EQ(ui.texts(), QStringList{U("Impossible d'enregistrer les nouveaux badges")});
  EXPECT_EQ(colonne(U("select ID || ':' || coalesce(BADGE, 0) x from INDIVIDU order by ID")), avant);
  EXPECT_EQ(entier(U("select count(*) from INDIVIDU where BADGE < 0")), 0);
  ui.shown.clear();
  TAttributionAutomatique a;
  // Two individuals of the tools without badge: the second would be past it.
  a.Executer(2147483647, U(" and ID between 11000 and 11006"));
  EXPECT_EQ(ui.texts(), QStringList{U("Impossible d'enregistrer les nouveaux badges")});
  EXPECT_EQ(colonne(U("select ID || ':' || coalesce(BADGE, 0) x from INDIVIDU order by ID")), avant);
  EXPECT_EQ(entier(U("select count(*) from INDIVIDU where BADGE < 0")), 0);
}

// ---------------------------------------------------------------- attributions

TEST_F(NumerosBadgesTest, TypedBadgeInUseIsGivenOnlyWhenTheUserSaysSo) {
  // Smart cards of one model may repeat a number once the user says so.
  exec(U("update INDIVIDU set MODELEBADGE = 1 where ID in (?, ?)"), {B::Talbot, B::Tessier});
  TAttributionBadges a;
  a.ChargerUtilises();
  ASSERT_TRUE(a.EstUtilise(1610010));
  ui.answers = {MsgButton::Non};
  try {
    a.VerifierSaisie(B::Tessier, 1610010);
    FAIL() << "refused";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Supprimer le numéro attribué"));
  }
  EXPECT_EQ(ui.lastText(), U("Ce numéro est déjà attribué, voulez vous tout de même l'attribuer à cet individu"));
  ui.answers = {MsgButton::Oui};
  EXPECT_NO_THROW(a.VerifierSaisie(B::Tessier, 1610010));
  a.Enregistrer(B::Tessier, 1610010);
  EXPECT_EQ(entier(U("select count(*) from INDIVIDU where BADGE = 1610010")), 2);
  // A free number asks nothing and counts as used once written.
  const int questions = int(ui.shown.size());
  a.VerifierSaisie(B::Thibault, 1620000);
  EXPECT_EQ(int(ui.shown.size()), questions);
  a.Enregistrer(B::Thibault, 1620000);
  EXPECT_TRUE(a.EstUtilise(1620000));
  a.Enregistrer(B::Thibault, std::nullopt);
  EXPECT_TRUE(scalar(U("select BADGE from INDIVIDU where ID = ?"), {B::Thibault}).isNull());
}

// What the individual's file refuses is refused whatever the answer, naming
// who holds the number: another barcode badge, another temporary badge.
TEST_F(NumerosBadgesTest, TypedBadgeTheFileRefusesIsNeverGiven) {
  TAttributionBadges a;
  a.ChargerUtilises();
  for (const auto& [numero, message] :
       {std::pair{1610010, U("Badge déjà existant (TALBOT Anne)")},
        std::pair{30012, U("Badge identique au badge temporaire d'un autre individu (TANGUY Basile)")}}) {
    ui.answers = {MsgButton::Oui};
    try {
      a.VerifierSaisie(B::Tessier, numero);
      ADD_FAILURE() << numero << " given";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), message);
    }
  }
  EXPECT_TRUE(scalar(U("select BADGE from INDIVIDU where ID = ?"), {B::Tessier}).isNull());
  // His own temporary badge may become his badge.
  EXPECT_NO_THROW(a.VerifierSaisie(B::Tanguy, 30012));
  // Together, a badge may equal another's temporary badge.
  exec(U("update PARAM_APPLI set BADGE_TEMPO_AND_BADGE1 = 1"));
  EXPECT_NO_THROW(a.VerifierSaisie(B::Tessier, 30012));
}

// A refused typed number puts back what the database holds.
TEST_F(NumerosBadgesTest, TheBadgeReadBackIsTheOneStoredAndZeroForNone) {
  TAttributionBadges a;
  a.Enregistrer(B::Thibault, 1620000);
  EXPECT_EQ(a.BadgeIndividu(B::Thibault), 1620000);
  a.Enregistrer(B::Thibault, std::nullopt);
  EXPECT_EQ(a.BadgeIndividu(B::Thibault), 0);
}

TEST_F(NumerosBadgesTest, AutomaticAttributionSkipsUsedNumbersAndLogsEachOne) {
  exec(U("update INDIVIDU set BADGE = 1620001 where ID = ?"), {Ind::MartinLea});
  TAttributionAutomatique a;
  const QStringList journal = a.Executer(1620000, U(" and INDIVIDU.ID between 11000 and 11006"));
  EXPECT_EQ(journal, (QStringList{U("badge 1620000 attribué à TESSIER Eva"), U("badge 1620002 attribué à THIBAULT Félix")}));
  EXPECT_EQ(ui.texts(), QStringList{U("Traitement terminé")});
  EXPECT_EQ(badgesDe(*this, "BADGE").mid(4, 2), (QStringList{U("1620000"), U("1620002")}));
  // A second run on the same window does not give them again.
  exec(U("update INDIVIDU set BADGE = null where ID = ?"), {B::Tardieu});
  EXPECT_EQ(a.Executer(1620000, U(" and INDIVIDU.ID between 11000 and 11006")),
            QStringList{U("badge 1620003 attribué à TARDIEU Céline")});
}

// Both attribution windows stay open while others work: each run, and each
// number typed, reads the numbers in use as they are then.
TEST_F(NumerosBadgesTest, AttributionsSeeTheNumbersGivenElsewhereSinceTheWindowOpened) {
  TAttributionAutomatique automatique;  // the window opened
  TAttributionBadges saisie;
  saisie.ChargerUtilises();  // its grid loaded
  // Meanwhile another window gives 1620000 and 1630000.
  exec(U("update INDIVIDU set BADGE = 1620000 where ID = ?"), {Ind::MartinLea});
  exec(U("update INDIVIDU set BADGE = 1630000 where ID = ?"), {Ind::MartinHugo});
  EXPECT_EQ(automatique.Executer(1620000, U(" and INDIVIDU.ID between 11000 and 11006")),
            (QStringList{U("badge 1620001 attribué à TESSIER Eva"), U("badge 1620002 attribué à THIBAULT Félix")}));
  EXPECT_EQ(entier(U("select count(*) from INDIVIDU where BADGE = 1620000")), 1);
  // Given since to another individual as his barcode badge: refused, naming him.
  try {
    saisie.VerifierSaisie(B::Tardieu, 1630000);
    ADD_FAILURE() << "the number given since was accepted";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().startsWith(U("Badge déjà existant (MARTIN"))) << e.message().toStdString();
  }
}

TEST_F(NumerosBadgesTest, AutomaticAttributionRefusedWritesNothing) {
  refuserSur(U("INDIVIDU"), U("before update"), U("new.ID = 11005"));
  TAttributionAutomatique a;
  const QStringList journal = a.Executer(1620000, U(" and INDIVIDU.ID between 11000 and 11006"));
  EXPECT_EQ(journal.size(), 3);
  EXPECT_TRUE(journal.last().startsWith(U("Erreur ...  : "))) << journal.last().toStdString();
  EXPECT_EQ(ui.texts(), QStringList{U("Impossible d'enregistrer les nouveaux badges")});
  EXPECT_EQ(entier(U("select count(*) from INDIVIDU where BADGE between 1620000 and 1629999")), 0);
}

// ---------------------------------------------------------------- temporary badges of a range

TEST_F(NumerosBadgesTest, TemporaryBadgesStopAtTheEndOfTheRange) {
  TRenumerotationBadgesTempo t;
  ParametresBadgesTempo p;
  p.Debut = 1;
  p.Fin = 3;
  p.Condition = U("i.ID in (11002, 11004, 11005, 11006)");
  ui.answers = {MsgButton::Oui};
  const QStringList journal = t.Executer(p);
  EXPECT_EQ(journal, (QStringList{U("Nouveau badge_tempo 1 TARDIEU Céline"), U("Nouveau badge_tempo 2 TESSIER Eva"),
                                  U("Nouveau badge_tempo 3 THIBAULT Félix"), U("FIN DE BADGE ")}));
  EXPECT_EQ(ui.texts(), (QStringList{U("confirmer la numérotation de badge_tempo"), U("Traitement terminé")}));
  EXPECT_EQ(badgesDe(*this, "BADGE_TEMPO"),
            (QStringList{U("0"), U("0"), U("1"), U("0"), U("2"), U("3"), U("0")}));
  // Every other temporary badge of the school is cleared.
  EXPECT_EQ(entier(U("select count(*) from INDIVIDU where BADGE_TEMPO is not null")), 3);
  // The grid lists them.
  EXPECT_EQ(t.Liste().RecordCount(), 3);
  EXPECT_EQ(t.Liste().FieldByName(U("NOMPRENOM")).AsString(), U("TARDIEU Céline"));
}

TEST_F(NumerosBadgesTest, UsedTemporaryNumbersAreSkippedAndTheEndTestedOnTheNumberFound) {
  // Léa's badge 2 lies in the range: it becomes her temporary badge.
  exec(U("update INDIVIDU set BADGE = 2 where ID = ?"), {Ind::MartinLea});
  TRenumerotationBadgesTempo t;
  ParametresBadgesTempo p;
  p.Debut = 1;
  p.Fin = 2;
  p.Condition = U("i.ID in (11002, 11004, 11005, 11006)");
  ui.answers = {MsgButton::Oui};
  EXPECT_EQ(t.Executer(p), (QStringList{U("Nouveau badge_tempo 1 TARDIEU Céline"), U("FIN DE BADGE ")}));
  EXPECT_EQ(entier(U("select BADGE_TEMPO from INDIVIDU where ID = ?"), {Ind::MartinLea}), 2);
  EXPECT_EQ(entier(U("select count(*) from INDIVIDU where BADGE_TEMPO > 2")), 0) << "nothing past the end";
}

TEST_F(NumerosBadgesTest, TemporaryRunWithoutTheRangeCopyNumbersTheSelectionInStatusOrder) {
  exec(U("update INDIVIDU set BADGE = 2 where ID = ?"), {Ind::MartinLea});
  TRenumerotationBadgesTempo t;
  ParametresBadgesTempo p;
  p.Debut = 1;
  p.Fin = 10;
  p.CopierPlage = false;
  p.TrierParDivision = false;
  p.Condition = U("i.ID in (11000, 11001, 11003)");
  ui.answers = {MsgButton::Oui};
  // Pupils (status 1) first, then the commensal; Léa's badge 2 is no
  // temporary number for another individual.
  EXPECT_EQ(t.Executer(p), (QStringList{U("Nouveau badge_tempo 1 TALBOT Anne"), U("Nouveau badge_tempo 3 TANGUY Basile"),
                                        U("Nouveau badge_tempo 4 TAVERNIER David")}));
  EXPECT_TRUE(scalar(U("select BADGE_TEMPO from INDIVIDU where ID = ?"), {Ind::MartinLea}).isNull());
}

TEST_F(NumerosBadgesTest, AFailingTemporaryRunLeavesEveryTemporaryBadgeAsBefore) {
  const QStringList avant = colonne(U("select ID || ':' || coalesce(BADGE_TEMPO, 0) x from INDIVIDU order by ID"));
  refuserSur(U("INDIVIDU"), U("before update"), U("new.ID = 11005 and new.BADGE_TEMPO is not null"));
  TRenumerotationBadgesTempo t;
  ParametresBadgesTempo p;
  p.Debut = 1;
  p.Fin = 3;
  p.Condition = U("i.ID in (11002, 11004, 11005, 11006)");
  ui.answers = {MsgButton::Oui};
  const QStringList journal = t.Executer(p);
  ASSERT_EQ(journal.size(), 1);
  EXPECT_TRUE(journal[0].startsWith(U("Erreur ...  : ")));
  EXPECT_TRUE(journal[0].contains(U("E_REFUS_TEST"), Qt::CaseInsensitive) ||
              journal[0].contains(U("refus du test")))
      << journal[0].toStdString();
  ASSERT_EQ(ui.texts().size(), 3);
  EXPECT_EQ(ui.texts()[1], journal[0]);
  EXPECT_EQ(ui.texts()[2], U("Impossible d'enregistrer les nouveaux badges"));
  EXPECT_EQ(colonne(U("select ID || ':' || coalesce(BADGE_TEMPO, 0) x from INDIVIDU order by ID")), avant);
}

TEST_F(NumerosBadgesTest, TemporaryRunAndDeletionAskFirst) {
  const int avant = entier(U("select count(*) from INDIVIDU where BADGE_TEMPO is not null"));
  ASSERT_GT(avant, 0);
  TRenumerotationBadgesTempo t;
  ui.answers = {MsgButton::Non};
  EXPECT_TRUE(t.Executer(ParametresBadgesTempo{}).isEmpty());
  ui.answers = {MsgButton::Non};
  EXPECT_FALSE(t.SupprimerTout());
  EXPECT_EQ(ui.lastText(), U("Confirmez-vous la suppression de tous les badges tempo ?"));
  EXPECT_EQ(entier(U("select count(*) from INDIVIDU where BADGE_TEMPO is not null")), avant);
  ui.answers = {MsgButton::Oui};
  EXPECT_TRUE(t.SupprimerTout());
  EXPECT_EQ(entier(U("select count(*) from INDIVIDU where BADGE_TEMPO is not null")), 0);
  EXPECT_EQ(t.Liste().RecordCount(), 0);
}

// ---------------------------------------------------------------- first number of a run

// A badge or temporary badge of 0 stands for "none" everywhere (the typed
// attribution refuses it, the file reads 0 as no badge): no run starts at 0
// or below. Each refuses before its question, and nothing is written.
struct PremierNumeroCas {
  const char* nom;
  int premier;
  std::function<void(int)> lancer;
};

class PremierNumeroTest : public BadgesTest, public ::testing::WithParamInterface<PremierNumeroCas> {};

TEST_P(PremierNumeroTest, AFirstNumberBelowOneIsRefusedAndNothingWritten) {
  const QString etat = U("select ID || ':' || coalesce(BADGE, -1) || ':' || coalesce(BADGE_TEMPO, -1) x from INDIVIDU "
                         "order by ID");
  const QStringList avant = colonne(etat);
  ui.answers = {MsgButton::Oui};
  try {
    GetParam().lancer(GetParam().premier);
    ADD_FAILURE() << "accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Le premier numéro de badge doit être supérieur à 0"));
  }
  EXPECT_TRUE(ui.shown.isEmpty()) << ui.texts().join(U(" / ")).toStdString();
  EXPECT_EQ(colonne(etat), avant);
  EXPECT_EQ(entier(U("select count(*) from INDIVIDU where BADGE <= 0 or BADGE_TEMPO <= 0")), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, PremierNumeroTest,
    ::testing::Values(
        PremierNumeroCas{"RenumerotationZero", 0,
                         [](int n) { TRenumerotationBadges().Renumeroter(n, ConditionSelection(2, {}), true); }},
        PremierNumeroCas{"RenumerotationNegative", -1,
                         [](int n) { TRenumerotationBadges().Renumeroter(n, ConditionSelection(0, {}), false); }},
        PremierNumeroCas{"AttributionZero", 0,
                         [](int n) { TAttributionAutomatique().Executer(n, U(" and ID between 11000 and 11006")); }},
        PremierNumeroCas{"TempoZero", 0,
                         [](int n) {
                           ParametresBadgesTempo p;
                           p.Debut = n;
                           p.Condition = U("i.ID in (11002, 11004)");
                           TRenumerotationBadgesTempo().Executer(p);
                         }},
        PremierNumeroCas{"TempoNegative", -3,
                         [](int n) {
                           ParametresBadgesTempo p;
                           p.Debut = n;
                           p.Fin = 2;
                           TRenumerotationBadgesTempo().Executer(p);
                         }}),
    [](const ::testing::TestParamInfo<PremierNumeroCas>& i) { return std::string(i.param.nom); });
