#include "finance/porte_monnaies_indiv.h"
#include "finance/porte_monnaies_indiv_calcul.h"
#include "finance/monnaie_test_support.h"
#include "foundation/common/amount_routines.h"
#include "platform/base/errors.h"
#include <optional>
#include <vector>

namespace {

Money M(const char* text) { return Money::fromString(QString::fromLatin1(text)); }

constexpr int Lot = 12100;  // the individual each case builds on the school

struct Bourse {
  int code;  // BOURSES_DEF: 1 national (bears on the remise), 2 remise, 13 departmental
  int paye;
  const char* montant;
  int traiter = 0;
};

// One individual of the school in the current quarter: his regime, the
// balances his wallet rows carry over, his scholarships and aids.
struct Cas {
  const char* nom;
  int regime;
  std::optional<const char*> soldeForfait;  // no row: created by the computation
  std::optional<const char*> soldeTicket;
  std::vector<Bourse> bourses;
  const char* aides = "0";
  int remisePrincipe = 0;  // BOURSE_INDIV's rate; no row when 0 and no excess flag
  int payeExcedant = -1;   // -1: no BOURSE_INDIV row
  bool aidesApresBourses = false;
  // Expected.
  const char* boursesForfait;
  const char* aidesForfait;
  const char* boursesTicket;
  const char* aidesTicket;
  const char* versees;
};

void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

class PorteMonnaiesIndivTest : public MonnaieTest {
protected:
  void SetUp() override {
    MonnaieTest::SetUp();
    SetReglesArrondi(true, false);
  }
  void TearDown() override {
    SetReglesArrondi(false, false);
    MonnaieTest::TearDown();
  }
  void individu(int id, int regime) {
    exec(U("insert into INDIVIDU (ID, NOM, PRENOM, MODELEBADGE, REGIME, STATUT, ETABLISSEMENT, SEXE) "
           "values (?, 'LOT', 'Rapport', 0, ?, 1, 1, 1)"),
         {id, regime});
  }
  void porteMonnaie(int id, int individu, int sousService, const char* soldeAnterieur) {
    exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, SOLDE_ANTERIEUR, "
           "PREPAIEMENT, RESPECT_REGIME) values (?, ?, 1, ?, 2, 2024, ?, 1, 1)"),
         {id, individu, sousService, QString::fromLatin1(soldeAnterieur)});
  }
  void preparer(const Cas& c) {
    individu(Lot, c.regime);
    if (c.soldeForfait) porteMonnaie(12100, Lot, 1, *c.soldeForfait);
    if (c.soldeTicket) porteMonnaie(12101, Lot, 2, *c.soldeTicket);
    int id = 12100;
    for (const Bourse& b : c.bourses)
      exec(U("insert into BOURSES (ID, INDIVIDU, BOURSE, ACTIF, PAYE, MONTANT, TRAITER) values (?, ?, ?, 1, ?, ?, ?)"),
           {id++, Lot, b.code, b.paye, QString::fromLatin1(b.montant), b.traiter});
    if (Money::fromString(QString::fromLatin1(c.aides)).sign() != 0)
      exec(U("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, MONTANT, TRIMESTRE, ANNEE) values (12100, 1, ?, ?, 2, 2024)"),
           {Lot, QString::fromLatin1(c.aides)});
    if (c.payeExcedant >= 0 || c.remisePrincipe != 0)
      exec(U("insert into BOURSE_INDIV (ID, INDIVIDU, REMISE_PRINCIPE, PAYE_EXCEDANT) values (12100, ?, ?, ?)"),
           {Lot, c.remisePrincipe, std::max(c.payeExcedant, 0)});
    exec(U("update PARAM_BOURSES set AIDES_DEDUIT_APRES_BOURSES = ?"), {c.aidesApresBourses ? 1 : 0});
  }
};

class BatchFiguresTest : public PorteMonnaiesIndivTest, public ::testing::WithParamInterface<Cas> {};

TEST_P(BatchFiguresTest, ScholarshipsAndAidsOverTheWallets) {
  const Cas& c = GetParam();
  preparer(c);
  TPorteMonnaieDM module;
  TZylClientDataSet travail;
  BindToGlobalConnection(travail);
  TPorteMonnaiesIndiv pm(nullptr, &module, &travail);
  pm.Calculer(Lot, false);
  EXPECT_EQ(pm.GetPorteMonnaieForfait()->BoursesCalcul, M(c.boursesForfait));
  EXPECT_EQ(pm.GetPorteMonnaieForfait()->AidesCalcul, M(c.aidesForfait));
  EXPECT_EQ(pm.GetPorteMonnaieTicket()->BoursesCalcul, M(c.boursesTicket));
  EXPECT_EQ(pm.GetPorteMonnaieTicket()->AidesCalcul, M(c.aidesTicket));
  EXPECT_EQ(pm.BoursesVersees, M(c.versees));
  // Nothing is written but the rows found missing: one flat rate, one
  // ticket and one products wallet of the quarter.
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ?"), {Lot}), 3);
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ? and coalesce(BOURSES, 0) = 0 and "
                     "coalesce(AIDES, 0) = 0 and coalesce(PAYE, 0) = 0"),
                   {Lot}),
            3);
}

// Regime 3 has only a ticket tariff; regime 2 a flat rate of 213.00 this
// quarter, all of it bearing the remise de principe.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchFiguresTest,
    ::testing::Values(
        Cas{"TicketTakesTheDebtAndTheRest", 3, std::nullopt, "-10", {{1, 0, "30"}}, "0", 0, 0, false,
            "0", "0", "30", "0", "0"},
        Cas{"ExcessPaidOutToTheFamily", 3, std::nullopt, "-10", {{1, 0, "30"}}, "0", 0, 1, false,
            "0", "0", "10", "0", "20"},
        Cas{"AidsFlatRateDebtFirstThenTicket", 3, "-35", "5", {}, "50", 0, -1, false, "0", "35", "0", "15", "0"},
        Cas{"AidsAllToTheFlatRateWithoutTicket", 3, "-35", std::nullopt, {}, "50", 0, -1, false,
            "0", "50", "0", "0", "0"},
        // A negative base gives no remise: 0 bearing the remise, 30 of national scholarship.
        Cas{"NegativeBaseNoRemise", 3, std::nullopt, "-10", {{1, 0, "30"}}, "0", 20, 0, false,
            "0", "0", "30", "0", "0"},
        // 213.00 at 20 %: 42.60 unpaid, taken by the flat rate's debt.
        Cas{"RemiseOnTheFlatRate", 2, std::nullopt, std::nullopt, {}, "0", 20, 0, false,
            "42.60", "0", "0", "0", "0"},
        // A processed remise line: no remise at all.
        Cas{"ProcessedRemiseLine", 2, std::nullopt, std::nullopt, {{2, 0, "0", 1}}, "0", 20, 0, false,
            "0", "0", "0", "0", "0"},
        // Aids first move the flat-rate balance: the scholarships then find no debt.
        Cas{"AidsBeforeScholarships", 3, "-35", "5", {{1, 0, "20"}}, "50", 0, 0, false,
            "0", "35", "20", "15", "0"},
        // Scholarships first take the flat rate's debt; the aids still see it whole.
        Cas{"ScholarshipsBeforeAids", 3, "-35", "5", {{1, 0, "20"}}, "50", 0, 0, true,
            "20", "35", "0", "15", "0"},
        Cas{"PaidScholarshipsGoToTheFamily", 3, std::nullopt, "-10", {{13, 1, "60"}, {1, 0, "4", 1}}, "0", 0, 0,
            false, "0", "0", "0", "0", "60"},
        // Nothing in use: the ticket counts as in use and takes the rest.
        Cas{"NothingInUseTicketTakesIt", 6, std::nullopt, std::nullopt, {{1, 0, "25"}}, "0", 0, 0, false,
            "0", "0", "25", "0", "0"}),
    [](const auto& info) { return std::string(info.param.nom); });

// An older database may hold two scholarship records for one pupil: the
// batch reads the one his file shows and saves, the first by ID, whatever
// order they were stored in (20 % of the 213.00 flat rate: 42.60).
TEST_F(PorteMonnaiesIndivTest, TheFirstOfTwoScholarshipRecordsGivesTheRemise) {
  individu(Lot, 2);
  exec(U("insert into BOURSE_INDIV (ID, INDIVIDU, REMISE_PRINCIPE, PAYE_EXCEDANT) values (12102, ?, 0, 1)"), {Lot});
  exec(U("insert into BOURSE_INDIV (ID, INDIVIDU, REMISE_PRINCIPE, PAYE_EXCEDANT) values (12101, ?, 20, 0)"), {Lot});
  exec(U("update PARAM_BOURSES set AIDES_DEDUIT_APRES_BOURSES = 0"));
  TPorteMonnaieDM module;
  TZylClientDataSet travail;
  BindToGlobalConnection(travail);
  TPorteMonnaiesIndiv pm(nullptr, &module, &travail);
  pm.Calculer(Lot, false);
  EXPECT_EQ(pm.GetPorteMonnaieForfait()->BoursesCalcul, M("42.60"));
}

// ---------------------------------------------------------------- roundings

struct Arrondi {
  const char* nom;
  bool arrondiVrai;
  bool arrondiVraiRemise;
  const char* remise;    // 170.40 at 7 % (11.928)
  const char* quotient;  // 100.07 at 10 % (10.007), then 50 % of the rest
};

class RemiseRoundingTest : public ::testing::TestWithParam<Arrondi> {
protected:
  void TearDown() override { SetReglesArrondi(false, false); }
};

TEST_P(RemiseRoundingTest, ByTheDatabaseWideRemiseRule) {
  const Arrondi& a = GetParam();
  SetReglesArrondi(a.arrondiVrai, a.arrondiVraiRemise);
  EXPECT_EQ(porte_monnaies_indiv::TRemisePrincipe::GetMontantRemise(M("170.40"), M("7")), M(a.remise));
  porte_monnaies_indiv::TQuotientBourses q;
  q.Quotients[0] = M("10");
  q.Quotients[1] = M("50");
  EXPECT_EQ(q.Calculer(M("100.07")), M(a.quotient));
}

INSTANTIATE_TEST_SUITE_P(Rules, RemiseRoundingTest,
                         ::testing::Values(Arrondi{"RemiseRuleNearestCent", false, true, "11.93", "55.04"},
                                           Arrondi{"InstallationNearestCent", true, false, "11.93", "55.04"},
                                           Arrondi{"CentBelow", false, false, "11.92", "55.03"}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(RemisePrincipeBatch, NoRemiseOnANegativeOrZeroBase) {
  EXPECT_EQ(porte_monnaies_indiv::TRemisePrincipe::GetMontantRemise(M("-5"), M("20")), Money());
  EXPECT_EQ(porte_monnaies_indiv::TRemisePrincipe::GetMontantRemise(Money(), M("20")), Money());
}

TEST(QuotientBoursesBatch, EachPercentageOnWhatRemainsWhileItIsPositive) {
  porte_monnaies_indiv::TQuotientBourses q;
  q.Quotients[0] = M("10");
  q.Quotients[1] = M("0");
  q.Quotients[2] = M("100");
  q.Quotients[3] = M("50");
  EXPECT_EQ(q.Calculer(M("200")), M("200"));
  EXPECT_EQ(q.Deductions[0], M("20"));
  EXPECT_EQ(q.Deductions[1], Money());
  EXPECT_EQ(q.Deductions[2], M("180"));
  EXPECT_EQ(q.Deductions[3], Money());  // nothing left
  EXPECT_EQ(q.Calculer(M("-3")), Money());
}

// The batch's own remise and quotient never deduct more than the base they
// apply to, whatever the rate stored (a rate above 100 % would pay the
// family), nor anything at a negative rate.
TEST(DeductionsBatch, NeverMoreThanTheBase) {
  struct {
    const char* taux;
    const char* deduit;
    const char* total;  // with the second quotient's 50 % of what the first left
  } const cas[] = {{"100", "213", "213"}, {"100.01", "213", "213"}, {"1000", "213", "213"}, {"-10", "0", "106.5"}};
  for (const bool vrai : {false, true}) {
    SetReglesArrondi(vrai, vrai);
    for (const auto& c : cas) {
      SCOPED_TRACE(std::string(c.taux) + (vrai ? " vrai" : ""));
      EXPECT_EQ(porte_monnaies_indiv::TRemisePrincipe::GetMontantRemise(M("213"), M(c.taux)), M(c.deduit));
      porte_monnaies_indiv::TQuotientBourses q;
      q.Quotients[0] = M(c.taux);
      q.Quotients[1] = M("50");
      EXPECT_EQ(q.Calculer(M("213")), M(c.total));
      EXPECT_EQ(q.Deductions[0], M(c.deduit));
    }
  }
  SetReglesArrondi(false, false);
}

// ---------------------------------------------------------------- the wallet rows

TEST_F(PorteMonnaiesIndivTest, ServicesWithoutBatchWalletAreRefused) {
  TPorteMonnaieDM module;
  for (int service : {3, 6, 9, 10}) {
    try {
      module.TrouverOuCreerPorteMonnaie(Ecole::Individu::GirardLina, service, 2024, 2);
      ADD_FAILURE() << "service " << service;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Service %1 non traité").arg(service));
    }
  }
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ?"), {Ecole::Individu::GirardLina}), 0);
}

TEST_F(PorteMonnaiesIndivTest, FindsCreatesAndNeverCreatesForNobody) {
  TPorteMonnaieDM module;
  // DUPONT Chloé's ticket row of this quarter; her products wallet of the year.
  EXPECT_EQ(module.TrouverOuCreerPorteMonnaie(Ecole::Individu::DupontChloe, 1, 2024, 2, 2), 4);
  EXPECT_EQ(module.TrouverOuCreerPorteMonnaie(Ecole::Individu::DupontChloe, 2, 2024, 3), 5);
  EXPECT_EQ(module.TrouverOuCreerPorteMonnaie(0, 5, 2024, 2), 0);
  const int id = module.TrouverOuCreerPorteMonnaie(Ecole::Individu::GirardLina, 5, 2024, 2);
  EXPECT_GT(id, 0);
  EXPECT_EQ(module.TrouverOuCreerPorteMonnaie(Ecole::Individu::GirardLina, 5, 2024, 3), id);
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ? and SERVICE = 5 and ANNEE = 2024 and "
                     "PREPAIEMENT = 1 and RESPECT_REGIME = 1"),
                   {Ecole::Individu::GirardLina}),
            1);
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU is null or INDIVIDU = 0")), 0);
}

// Another workstation inserts the same wallet between this one's look-up and
// its insert (a trigger inserts it first in a transaction of its own): the
// refused insert reads the other row instead of failing the report.
TEST_F(PorteMonnaiesIndivTest, WalletMadeMeanwhileByAnotherWorkstationIsTaken) {
  exec(U("create trigger AUTRE_POSTE for PORTE_MONNAIE active before insert position 10 as "
         "begin "
         "  if (new.INDIVIDU = 20 and rdb$get_context('USER_TRANSACTION', 'AUTRE_POSTE') is null) then "
         "    in autonomous transaction do "
         "    begin "
         "      rdb$set_context('USER_TRANSACTION', 'AUTRE_POSTE', '1'); "
         "      insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, PREPAIEMENT) "
         "        values (5000, new.INDIVIDU, new.SERVICE, new.SOUS_SERVICE, new.TRIMESTRE, new.ANNEE, 0); "
         "    end "
         "end"));
  TPorteMonnaieDM module;
  EXPECT_EQ(module.TrouverOuCreerPorteMonnaie(Ecole::Individu::GirardLina, 1, 2024, 2, 2), 5000);
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ?"), {Ecole::Individu::GirardLina}), 1);
}

TEST_F(PorteMonnaiesIndivTest, AWalletThatCannotBeInsertedIsReported) {
  TPorteMonnaieDM module;
  try {
    module.TrouverOuCreerPorteMonnaie(999999, 1, 2024, 2, 1);  // no such individual
    ADD_FAILURE() << "wallet of nobody made";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Impossible de créer le porte monnaie"));
  }
}

// The flat rate and ticket as the report reads them: the row's figures, the
// amount due by GETMONTANTFORFAIT, the regime's prepayment in single-service
// finance; and the fees wallet only when asked or when products exist.
TEST_F(PorteMonnaiesIndivTest, WalletsOfTheQuarterFromTheRows) {
  exec(U("update PARAMETRES_GENERAUX set FINANCE_ONE_SERVICE = 1"));
  exec(U("update TARIF set PREPAIEMENT = 0 where ID = 2"));  // the flat rate of FORFAIT 5 JOURS
  individu(Lot, Ecole::Regime::Forfait5);
  exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, SOLDE_ANTERIEUR, "
         "PREPAIEMENT, RESPECT_REGIME, AIDES) values (12100, ?, 1, 1, 2, 2024, 13.00, 0, 1, 7.00)"),
       {Lot});
  TPorteMonnaieDM module;
  TZylClientDataSet travail;
  BindToGlobalConnection(travail);
  TPorteMonnaiesIndiv pm(nullptr, &module, &travail);
  pm.Calculer(Lot, false);
  const TPorteMonnaieForfait& f = *pm.GetPorteMonnaieForfait();
  EXPECT_EQ(f.Id, 12100);
  EXPECT_EQ(f.GetMontant(), M("213"));
  EXPECT_EQ(f.MontantRemisePrincipe, M("213"));
  EXPECT_FALSE(f.Prepaiement);
  EXPECT_FALSE(f.PrepaiementRegime);
  EXPECT_EQ(f.GetSolde(), M("-193"));  // 13 carried + 7 aids - 213
  EXPECT_TRUE(pm.GetPorteMonnaieTicket()->Id > 0);
  EXPECT_EQ(pm.GetPorteMonnaieTicket()->GetMontant(), Money());
  ASSERT_NE(pm.GetPorteMonnaieFrais(), nullptr);  // the school has products

  // DUPONT Chloé: her self card is due (5.00), 20.00 paid on the products wallet.
  pm.Calculer(Ecole::Individu::DupontChloe, true);
  EXPECT_EQ(pm.GetPorteMonnaieTicket()->Id, 4);
  // 30.00 paid, 12.60 carried and eaten, and her aid of 25.00 this quarter.
  EXPECT_EQ(pm.GetPorteMonnaieTicket()->AidesCalcul, M("25"));
  EXPECT_EQ(pm.GetPorteMonnaieTicket()->GetSolde(), M("55"));
  EXPECT_EQ(pm.GetPorteMonnaieFrais()->Id, 5);
  EXPECT_EQ(pm.GetPorteMonnaieFrais()->GetMontant(), M("5"));
  EXPECT_EQ(pm.GetPorteMonnaieFrais()->Paye, M("20"));
  EXPECT_TRUE(pm.PrepaiementRegimeForfait() == false);  // a ticket regime has no flat-rate tariff
}

}  // namespace
