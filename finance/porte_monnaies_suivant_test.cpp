#include "finance/porte_monnaies_suivant.h"
#include "aids/bourses.h"
#include "aids/quotient_familial_aide.h"
#include "finance/monnaie_test_support.h"

namespace {

using namespace Ecole;

Money M(const char* text) { return Money::fromString(QString::fromLatin1(text)); }

class SuivantTest : public MonnaieTest {
protected:
  // What the wallet rows and the scholarship lines hold, to show that the
  // computation writes nothing.
  QString empreinte() {
    return scalar(U("select count(*) || '/' || coalesce(sum(ID), 0) || '/' || coalesce(sum(PAYE), 0) || '/' || "
                    "coalesce(sum(BOURSES), 0) || '/' || coalesce(sum(AIDES), 0) from PORTE_MONNAIE"))
               .toString() +
           scalar(U("select count(*) || '/' || coalesce(sum(MONTANT), 0) from BOURSES")).toString();
  }
};

// ---------------------------------------------------------------- the next period

struct Periode {
  const char* nom;
  int trimestre, annee;
  int trimestreSuivant, anneeSuivante;
};

class NextPeriodTest : public SuivantTest, public ::testing::WithParamInterface<Periode> {};

TEST_P(NextPeriodTest, RowsOfTheNextQuarterAndSchoolYear) {
  const Periode& p = GetParam();
  exec(U("update PARAMETRES_GENERAUX set TRIMESTRECOURANT = ?, ANNEECOURANTE = ?"), {p.trimestre, p.annee});
  // A flat-rate and a ticket row of the next period, and a ticket row of the
  // same quarter another year that must not be read.
  exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, PAYE, REMISE_ORDRE) "
         "values (12100, ?, 1, 1, ?, ?, 40.00, 2.50)"),
       {Individu::GirardLina, p.trimestreSuivant, p.anneeSuivante});
  exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, PAYE, CONSOMME, "
         "CONSOMME_REMISEPRINCIPE) values (12101, ?, 1, 2, ?, ?, 10.00, 4.20, 4.20)"),
       {Individu::GirardLina, p.trimestreSuivant, p.anneeSuivante});
  exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, PAYE) "
         "values (12102, ?, 1, 2, ?, ?, 99.00)"),
       {Individu::GirardLina, p.trimestreSuivant, p.anneeSuivante + 1});
  TPorteMonnaiesSuivant s(nullptr, nullptr);
  s.Calculer(Individu::GirardLina, false, Money(), Money(), Money());
  EXPECT_EQ(s.TrimestreSuivant, p.trimestreSuivant);
  EXPECT_EQ(s.AnneeSuivante, p.anneeSuivante);
  EXPECT_EQ(s.GetPorteMonnaieForfait()->Id, 12100);
  EXPECT_EQ(s.GetPorteMonnaieForfait()->Paye, M("40"));
  EXPECT_EQ(s.GetPorteMonnaieForfait()->RemiseOrdre, M("2.50"));
  EXPECT_EQ(s.GetPorteMonnaieTicket()->Id, 12101);
  EXPECT_EQ(s.GetPorteMonnaieTicket()->GetSolde(), M("5.80"));
  EXPECT_EQ(s.GetPorteMonnaieTicket()->ConsommeRemisePrincipe, M("4.20"));
}

INSTANTIATE_TEST_SUITE_P(Quarters, NextPeriodTest,
                         ::testing::Values(Periode{"ThirdGivesTheFirstOfNextYear", 3, 2024, 1, 2025},
                                           Periode{"FirstGivesTheSecond", 1, 2024, 2, 2024},
                                           Periode{"SecondGivesTheThird", 2, 2024, 3, 2024}),
                         [](const auto& info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------- the next flat rate

struct Tarif {
  const char* nom;
  QVariant regime;          // INDIVIDU.REGIME of GIRARD Lina
  QVariant regimeSuivant;   // REGIME_NEXT_TRIMESTRE
  const char* montant;      // third-quarter flat rate
};

class NextFlatRateTest : public SuivantTest, public ::testing::WithParamInterface<Tarif> {};

TEST_P(NextFlatRateTest, PricedByTheNextRegimeElseThePresentOne) {
  const Tarif& t = GetParam();
  exec(U("update INDIVIDU set REGIME = ?, REGIME_NEXT_TRIMESTRE = ? where ID = ?"),
       {t.regime, t.regimeSuivant, Individu::GirardLina});
  TPorteMonnaiesSuivant s(nullptr, nullptr);
  s.Calculer(Individu::GirardLina, false, Money(), Money(), M("-12.30"));
  const TPorteMonnaieForfait& f = *s.GetPorteMonnaieForfait();
  EXPECT_EQ(f.GetMontant(), M(t.montant));
  EXPECT_EQ(f.MontantRemisePrincipe, M(t.montant));  // lunch bears the remise
  // No row of the next quarter: nothing paid, the balance is what is
  // carried over less what is due.
  EXPECT_EQ(f.Id, 0);
  EXPECT_EQ(f.GetSolde(), M("-12.30") - M(t.montant));
  EXPECT_EQ(s.GetPorteMonnaieTicket()->Id, 0);
  EXPECT_EQ(s.GetPorteMonnaieFrais()->Id, 0);
  // Neither scholarship nor aid: no distribution at all.
  EXPECT_EQ(s.Ventilation->SoldeForfait, Money());
  EXPECT_EQ(f.BoursesCalcul, Money());
  EXPECT_EQ(f.AidesCalcul, Money());
}

INSTANTIATE_TEST_SUITE_P(
    Regimes, NextFlatRateTest,
    ::testing::Values(Tarif{"NextRegime", Regime::Forfait4, Regime::Forfait5, "150"},
                      Tarif{"PresentRegime", Regime::Forfait4, QVariant(), "120"},
                      Tarif{"NoRegime", QVariant(), QVariant(), "0"},
                      Tarif{"TicketRegimeHasNoFlatRate", Regime::Ticket, QVariant(), "0"}),
    [](const auto& info) { return std::string(info.param.nom); });

// The family-quotient boarders' flat rate: 40 days at the family's bracket
// (1.80 for MARTIN Léa), which the regime's plain tariff leaves out.
TEST_F(SuivantTest, FamilyQuotientPricesByItsBracketInBothCalls) {
  exec(U("update INDIVIDU set REGIME = 1153 where ID = ?"), {Individu::MartinLea});
  TPorteMonnaiesSuivant s(nullptr, nullptr);
  s.Calculer(Individu::MartinLea, false, Money(), Money(), Money());
  EXPECT_EQ(s.GetPorteMonnaieForfait()->GetMontant(), Money());
  s.Calculer(Individu::MartinLea, true, Money(), Money(), Money());
  EXPECT_EQ(s.GetPorteMonnaieForfait()->GetMontant(), M("72"));
  EXPECT_TRUE(s.QuotientFamilial);

  TQuotientFamilialAide quotient;
  quotient.TarifsForfait.TarifQuotient = true;
  s.CalculerQuotient(Individu::MartinLea, quotient, Money(), Money(), Money());
  EXPECT_EQ(s.GetPorteMonnaieForfait()->GetMontant(), M("72"));
  quotient.TarifsForfait.TarifQuotient = false;
  s.CalculerQuotient(Individu::MartinLea, quotient, Money(), Money(), Money());
  EXPECT_EQ(s.GetPorteMonnaieForfait()->GetMontant(), Money());
}

// ---------------------------------------------------------------- products

TEST_F(SuivantTest, ProductsOfTheSchoolYearWithTheirUnassignedPayments) {
  TPorteMonnaiesSuivant s(nullptr, nullptr);
  // DUPONT Chloé: her self card (5.00) due, 20.00 paid of which 15.00 on no product.
  s.Calculer(Individu::DupontChloe, false, M("7"), Money(), Money());
  const TPorteMonnaieFrais& f = *s.GetPorteMonnaieFrais();
  EXPECT_EQ(f.Id, 5);
  EXPECT_EQ(f.Paye, M("20"));
  EXPECT_EQ(f.GetMontant(), M("5"));
  EXPECT_EQ(f.PayeNonAffecte, M("15"));
  EXPECT_EQ(f.SoldeAnterieur, M("7"));
  // In the third quarter the next products wallet is next year's: none yet.
  exec(U("update PARAMETRES_GENERAUX set TRIMESTRECOURANT = 3"));
  s.Calculer(Individu::DupontChloe, false, M("7"), Money(), Money());
  EXPECT_EQ(s.GetPorteMonnaieFrais()->Id, 0);
  EXPECT_EQ(s.GetPorteMonnaieFrais()->PayeNonAffecte, Money());
}

// ---------------------------------------------------------------- scholarships and aids

// BERNARD Emma, boarder: next quarter's flat rate 170.00 + 135.00 = 305.00,
// all bearing the remise; national scholarship 192.00 and remise line 48.00,
// both deducted; a remise rate of 20 % on 305.00 - 192.00 adds 22.60.
struct Distribution {
  const char* nom;
  int deductionType;
  const char* deductionMontant;
  int payeExcedant;
  const char* aides;  // next quarter's aid
  bool aidesApresBourses;
  const char* boursesForfait;
  const char* aidesForfait;
};

class NextDistributionTest : public SuivantTest, public ::testing::WithParamInterface<Distribution> {};

TEST_P(NextDistributionTest, ScholarshipsRemiseAndAidsOnTheNextWallets) {
  const Distribution& d = GetParam();
  exec(U("update BOURSE_INDIV set DEDUCTION_TYPE = ?, DEDUCTION_MONTANT = ?, PAYE_EXCEDANT = ? where INDIVIDU = ?"),
       {d.deductionType, QString::fromLatin1(d.deductionMontant), d.payeExcedant, Individu::BernardEmma});
  exec(U("update PARAM_BOURSES set AIDES_DEDUIT_APRES_BOURSES = ?"), {d.aidesApresBourses ? 1 : 0});
  if (M(d.aides).sign() != 0)
    exec(U("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, MONTANT, TRIMESTRE, ANNEE) values (12100, 1, ?, ?, 3, 2024)"),
         {Individu::BernardEmma, QString::fromLatin1(d.aides)});
  const QString avant = empreinte();
  TPorteMonnaiesSuivant s(nullptr, nullptr);
  s.Calculer(Individu::BernardEmma, false, Money(), Money(), Money());
  EXPECT_EQ(s.GetPorteMonnaieForfait()->GetMontant(), M("305"));
  EXPECT_EQ(s.BourseIndiv->SommeTypes, M("192"));
  EXPECT_EQ(s.BourseIndiv->NonPayees, M("262.60"));
  EXPECT_EQ(s.GetPorteMonnaieForfait()->BoursesCalcul, M(d.boursesForfait));
  EXPECT_EQ(s.GetPorteMonnaieForfait()->AidesCalcul, M(d.aidesForfait));
  EXPECT_EQ(s.GetPorteMonnaieTicket()->BoursesCalcul, Money());
  EXPECT_EQ(empreinte(), avant);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NextDistributionTest,
    ::testing::Values(Distribution{"AllOnTheFlatRateDebt", 0, "0", 1, "0", false, "262.60", "0"},
                      Distribution{"LimitedDeductionExcessPaidOut", 1, "200", 1, "0", false, "200", "0"},
                      Distribution{"LimitedDeductionExcessKept", 1, "200", 0, "0", false, "262.60", "0"},
                      Distribution{"ImposedDeduction", 2, "200", 1, "0", false, "200", "0"},
                      // Aids first lower the debt the scholarships find.
                      Distribution{"AidsBeforeScholarships", 0, "0", 1, "50", false, "255", "50"},
                      Distribution{"ScholarshipsBeforeAids", 0, "0", 1, "50", true, "262.60", "50"}),
    [](const auto& info) { return std::string(info.param.nom); });

// An older database may hold two scholarship records for one pupil: the
// next quarter is computed with the one his file shows and saves, the first
// by ID (here one made after his own, without remise, an imposed deduction
// of 100.00: 192.00 + 48.00 unpaid, 100.00 of it on the flat rate).
TEST_F(SuivantTest, TheFirstOfTwoScholarshipRecordsIsTheOneComputedWith) {
  exec(U("insert into BOURSE_INDIV (ID, INDIVIDU, REMISE_PRINCIPE, DEDUCTION_TYPE, DEDUCTION_MONTANT, PAYE_EXCEDANT)"
         " values (0, ?, 0, 2, 100, 1)"),
       {Individu::BernardEmma});
  exec(U("update PARAM_BOURSES set AIDES_DEDUIT_APRES_BOURSES = 0"));
  TPorteMonnaiesSuivant s(nullptr, nullptr);
  s.Calculer(Individu::BernardEmma, false, Money(), Money(), Money());
  EXPECT_EQ(s.BourseIndiv->NonPayees, M("240"));
  EXPECT_EQ(s.GetPorteMonnaieForfait()->BoursesCalcul, M("100"));
}

// The aids of the next quarter and those of this quarter carried over
// automatically count; this quarter's other aids do not.
TEST_F(SuivantTest, NextAidsAndCarriedOverOnes) {
  const int i = Individu::GirardLina;
  exec(U("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, MONTANT, TRIMESTRE, ANNEE) values (12100, 1, ?, 11.00, 3, 2024)"), {i});
  exec(U("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, MONTANT, TRIMESTRE, ANNEE) values (12101, 2, ?, 7.00, 2, 2024)"), {i});
  exec(U("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, MONTANT, TRIMESTRE, ANNEE) values (12102, 1, ?, 100.00, 2, 2024)"), {i});
  exec(U("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, MONTANT, TRIMESTRE, ANNEE) values (12103, 1, ?, 100.00, 3, 2023)"), {i});
  TPorteMonnaiesSuivant s(nullptr, nullptr);
  s.Calculer(i, false, Money(), Money(), Money());
  EXPECT_EQ(s.Aides, M("18"));
  // GIRARD Lina's flat rate of 150.00 is in use: the aids all go to it.
  EXPECT_EQ(s.GetPorteMonnaieForfait()->AidesCalcul, M("18"));
  EXPECT_EQ(s.GetPorteMonnaieForfait()->GetSolde(), M("-132"));
}

// One object for one individual then another: the second's figures are
// those a fresh object gives, nothing left of the first's scholarships.
TEST_F(SuivantTest, TwoIndividualsInTurn) {
  TPorteMonnaiesSuivant s(nullptr, nullptr);
  s.Calculer(Individu::BernardEmma, false, Money(), Money(), M("4"));
  ASSERT_GT(s.GetPorteMonnaieForfait()->BoursesCalcul, Money());
  s.Calculer(Individu::MartinLea, false, M("1"), M("3"), M("-12.30"));
  TPorteMonnaiesSuivant neuf(nullptr, nullptr);
  neuf.Calculer(Individu::MartinLea, false, M("1"), M("3"), M("-12.30"));
  EXPECT_EQ(s.Individu, Individu::MartinLea);
  EXPECT_EQ(s.BourseIndiv->NonPayees, Money());
  EXPECT_EQ(s.BourseIndiv->SommeTypes, Money());
  EXPECT_EQ(s.BourseIndiv->TauxRemisePrincipe, 0);
  for (auto [a, b] : {std::pair{static_cast<TPorteMonnaie*>(s.GetPorteMonnaieForfait()),
                                static_cast<TPorteMonnaie*>(neuf.GetPorteMonnaieForfait())},
                      std::pair{static_cast<TPorteMonnaie*>(s.GetPorteMonnaieTicket()),
                                static_cast<TPorteMonnaie*>(neuf.GetPorteMonnaieTicket())},
                      std::pair{static_cast<TPorteMonnaie*>(s.GetPorteMonnaieFrais()),
                                static_cast<TPorteMonnaie*>(neuf.GetPorteMonnaieFrais())}}) {
    EXPECT_EQ(a->GetSolde(), b->GetSolde());
    EXPECT_EQ(a->BoursesCalcul, Money());
  }
  EXPECT_EQ(s.GetPorteMonnaieForfait()->AidesCalcul, Money());
  EXPECT_EQ(s.GetPorteMonnaieForfait()->GetSolde(), M("-132.30"));  // 120.00 due next quarter
  EXPECT_EQ(s.GetPorteMonnaieTicket()->GetSolde(), M("3"));
}

}  // namespace
