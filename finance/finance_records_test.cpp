// The small records the wallets and the access checks share, in memory and
// read from copies of the school.
#include "finance/limite_conso.h"
#include "finance/monnaie_test_support.h"
#include "finance/param_finance.h"
#include "finance/reconstatation.h"
#include "finance/trimestre_info.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/program_state.h"
#include <gtest/gtest.h>

using namespace Ecole;

namespace {
// Takes text so that the case tables can hold amounts as plain strings, with no floating-point
// literal in the tests.
Money M(const char* text) { return Money::fromString(QString::fromLatin1(text)); }

// Gives the database tests one dataset bound to the global connection, which several loads in a
// test may share. Tests that need no database use plain TEST instead.
class FinanceRecordsTest : public MonnaieTest {
protected:
  void SetUp() override {
    MonnaieTest::SetUp();
    BindToGlobalConnection(ds);
  }
  // Undoes the set-up in reverse: the dataset is closed before the base fixture is torn down. The
  // settings reader is reset as well, because one test installs its own and it would otherwise
  // stay in force for the tests that follow.
  void TearDown() override {
    ds.Close();
    SetLecteurReglagePoste(nullptr);
    MonnaieTest::TearDown();
  }
  // Past the wallet triggers, as a correction typed by hand would be.
  void sansTriggers(const QString& sql) {
    // The flag lives in the transaction's context, so setting it and running the statement in one
    // block guarantees that both share a transaction. The variable b is there to receive the
    // function's result. The text must be a single statement without a final semicolon, since one
    // is appended, and its values must be written inline because no parameters are passed.
    exec(QStringLiteral("execute block as declare variable b integer; begin "
                        "b = rdb$set_context('USER_TRANSACTION', 'SANS_TRIGGERS', '1'); ") +
         sql + QStringLiteral("; end"));
  }
  TZylClientDataSet ds;
};
}  // namespace

// Checks the arithmetic without a database. In the third case the limit is 100 - 20 + 5 = 85, of
// which 75 is consumed, so 10 remains and a request for 12 is cut to 10. In the first case 90 is
// consumed, the remainder is -5, and the authorised amount stops at 0 instead of going negative.
TEST(LimiteConsoTest, ASumOfTheThreeLimitsLessTheYearsConsumption) {
  struct Case {
    const char* regime;
    const char* division;
    const char* individu;
    const char* consomme;
    const char* limite;
    const char* reste;
    const char* demande;
    const char* autorise;
  };
  const Case cases[] = {
      {"100", "-20", "5", "90", "85", "-5", "4", "0"},
      {"100", "-20", "5", "75", "85", "10", "4", "4"},
      {"100", "-20", "5", "75", "85", "10", "12", "10"},
      {"100", "-20", "5", "85", "85", "0", "3", "0"},
      {"10", "0", "0", "0", "10", "10", "10", "10"},
  };
  for (const Case& c : cases) {
    TLimiteConso l;
    l.LimiteRegime = M(c.regime);
    l.LimiteDivision = M(c.division);
    l.LimiteIndividu = M(c.individu);
    l.ConsommeAnnee = M(c.consomme);
    EXPECT_EQ(l.GetLimite(), M(c.limite)) << c.consomme;
    EXPECT_EQ(l.GetReste(), M(c.reste)) << c.consomme;
    EXPECT_EQ(l.GetMontantAutorise(M(c.demande)), M(c.autorise)) << c.consomme << " " << c.demande;
  }
  // Compared with the shared formatting routine, not with a fixed text, so the test holds whatever
  // format that routine applies.
  EXPECT_EQ(TLimiteConso().FormaterMontant(M("1234.5")), MontantToStr2(M("1234.5")));
}

// Splits a request into free and paid copies. In the first case 10 are asked with 3 free, leaving
// 7 to pay at 0.10, or 0.70. The possible copies are 3 + 4 = 7, and the net figure takes off the
// 10 requested, giving -3. Without control both figures are -1, a marker and not a count. In the
// last case a free balance of -2 gives no free copies but still lowers the possible ones to 10 - 2
// = 8.
TEST(PhotocopiePassageTest, FreePayableAndPossibleCopies) {
  struct Case {
    int demandees, gratuit, payables;
    bool controle;
    int gratuits, payants;
    const char* montant;
    int possibles, possiblesNet;
  };
  const Case cases[] = {
      {10, 3, 4, true, 3, 7, "0.70", 7, -3},
      {10, 3, 4, false, 3, 7, "0.70", -1, -1},
      {2, 5, 0, true, 2, 0, "0", 5, 3},
      {4, 0, 10, true, 0, 4, "0.40", 10, 6},
      {4, -2, 10, true, 0, 4, "0.40", 8, 4},
  };
  for (const Case& c : cases) {
    TPhotocopiePassage p;
    p.NbDemandees = c.demandees;
    p.GratuitRestant = c.gratuit;
    p.NbPayables = c.payables;
    p.Controle = c.controle;
    p.TarifUnitaire = M("0.10");
    EXPECT_EQ(p.GetNbGratuits(), c.gratuits) << c.demandees << "/" << c.gratuit;
    EXPECT_EQ(p.GetNbPayants(), c.payants) << c.demandees << "/" << c.gratuit;
    EXPECT_EQ(p.GetMontant(), M(c.montant)) << c.demandees << "/" << c.gratuit;
    EXPECT_EQ(p.GetNbPossibles(false), c.possibles) << c.demandees << "/" << c.gratuit;
    EXPECT_EQ(p.GetNbPossibles(true), c.possiblesNet) << c.demandees << "/" << c.gratuit;
  }
}

TEST(ReconstatationTest, PeriodsTheirOrdersAndTheLastRegime) {
  TReconstatationList l;
  EXPECT_EQ(l.GetDernierRegime(), 0) << "no days";
  EXPECT_EQ(l.GetPeriode(1), nullptr) << "nothing created without days";
  // Periods are numbered 1 to 3: even when creation is requested, 0 and 4 give null, and the
  // getters answer zero for a period that does not exist.
  EXPECT_EQ(l.GetPeriode(0, true), nullptr);
  EXPECT_EQ(l.GetPeriode(4, true), nullptr);
  EXPECT_EQ(l.GetRegime(4), 0);
  EXPECT_EQ(l.GetMontant(2), Money());
  TReconstatation* p1 = l.GetPeriode(1, true);
  p1->Regime = 1;
  p1->Montant = M("50");
  p1->Jours = 7;
  TReconstatation* p2 = l.GetPeriode(2, true);
  p2->Regime = 2;
  p2->Jours = 3;
  EXPECT_TRUE(l.HasJours());
  // Period 2 has a regime and days but was given no amount, so it does not count as the last one
  // and the answer stays with period 1.
  EXPECT_EQ(l.GetDernierRegime(), 1);
  EXPECT_NE(l.GetPeriode(3), nullptr) << "the missing period created on the way";

  // Each order is returned as a unique_ptr and moved into a list, which then owns it.
  const auto ordre = [](int jours, const char* montant, int regime) {
    auto r = std::make_unique<TRemiseOrdre>();
    r->Jours = jours;
    r->Montant = M(montant);
    r->Regime = regime;
    return r;
  };
  p1->RemisesOrdre.push_back(ordre(2, "5", 1));
  p1->RemisesOrdre.push_back(ordre(1, "2.50", 1));
  p2->RemisesOrdre.push_back(ordre(3, "6", 2));
  l.RemisesOrdreSansPeriode.push_back(ordre(4, "100", 0));
  EXPECT_EQ(p1->GetJoursRemisesOrdre(), 3);
  EXPECT_EQ(p1->GetMontantRemisesOrdre(), M("7.50"));
  // 5 + 2.50 from the first period and 6 from the second make 13.50; the order of 100 sits in the
  // separate list.
  EXPECT_EQ(l.GetTotalRemisesOrdre(), M("13.50")) << "orders without period left out";

  TReconstatationList copie;
  // The copy takes regime, amount and days but none of the orders, so its order total is zero
  // while the source keeps its own.
  copie.CopierPeriodes(l);
  EXPECT_EQ(copie.GetRegime(1), 1);
  EXPECT_EQ(copie.GetMontant(1), M("50"));
  EXPECT_EQ(copie.GetPeriode(2)->Jours, 3);
  EXPECT_TRUE(copie.GetPeriode(1)->RemisesOrdre.empty());
  EXPECT_TRUE(copie.RemisesOrdreSansPeriode.empty());
  EXPECT_EQ(copie.GetTotalRemisesOrdre(), Money());

  l.Clear();
  EXPECT_FALSE(l.HasJours());
  EXPECT_EQ(l.GetPeriode(1), nullptr);
}

// BLANC Hugo: 10 days of DEMI-PENSION 3J (60.00) then 20 of QUOTIENT, whose
// amount is 0: its period stays empty though its regime and days are set.
TEST_F(FinanceRecordsTest, ReconstatationLoadKeepsThePeriodsWithAnAmount) {
  TReconstatationList l;
  l.Load(nullptr, FinanceAcces::BlancHugo);
  ASSERT_NE(l.GetPeriode(1), nullptr);
  EXPECT_EQ(l.GetRegime(1), FinanceAcces::RegimeDemiPension3J);
  EXPECT_EQ(l.GetPeriode(1)->Jours, 10);
  EXPECT_EQ(l.GetMontant(1), M("60"));
  EXPECT_EQ(l.GetPeriode(2), nullptr);
  EXPECT_EQ(l.GetPeriode(3), nullptr);
  EXPECT_EQ(l.GetDernierRegime(), FinanceAcces::RegimeDemiPension3J);

  // A third period, then a row of another quarter: read again from scratch.
  sansTriggers(QStringLiteral("update RECONSTATATION set REGIME3 = 901, JOUR3 = 5, MONTANT3 = 12.30 where ID = 900"));
  // The same list is reloaded. Period 3 now carries an amount, so its regime becomes the last one
  // even though period 2 is still empty.
  l.Load(nullptr, FinanceAcces::BlancHugo);
  EXPECT_EQ(l.GetMontant(3), M("12.30"));
  EXPECT_EQ(l.GetDernierRegime(), 901);
  // Moving the current quarter leaves no matching row. The load must then empty the list, or the
  // periods read just before would remain.
  exec(QStringLiteral("update PARAMETRES_GENERAUX set TRIMESTRECOURANT = 3"));
  l.Load(nullptr, FinanceAcces::BlancHugo);
  EXPECT_FALSE(l.HasJours());
  EXPECT_EQ(l.GetPeriode(1), nullptr);
}

TEST_F(FinanceRecordsTest, QuarterInfoOfTheSetQuarterAndOfNone) {
  TTrimestreInfo info;
  info.Load(ds);
  EXPECT_EQ(info.Annee, 2024);
  EXPECT_EQ(info.Trimestre, 2);
  EXPECT_EQ(info.NbJours, 70);
  EXPECT_EQ(info.DebutT, DateTime::fromDate(2025, 1, 6));
  EXPECT_EQ(info.FinT, DateTime::fromDate(2025, 4, 11));
  // The load closes the shared dataset behind it, leaving it free for the next reader.
  EXPECT_FALSE(ds.Active());

  // With no quarter set the year is still read, but the days and dates must be reset: the same
  // object still holds 70 days and both dates from the first load.
  exec(QStringLiteral("update PARAMETRES_GENERAUX set TRIMESTRECOURANT = 0"));
  info.Load(ds);
  EXPECT_EQ(info.Annee, 2024);
  EXPECT_EQ(info.Trimestre, 0);
  EXPECT_EQ(info.NbJours, 0);
  EXPECT_TRUE(info.DebutT.isNull());
  EXPECT_TRUE(info.FinT.isNull());
}

// Limits of the regime 100, the division -20, the individual +5; ticket
// wallets of two quarters of the year 50 + 40, another year's not counted.
TEST_F(FinanceRecordsTest, ConsumptionLimitReadFromTheSchool) {
  exec(QStringLiteral("update REGIME set LIMITE_CONSO = 100 where ID = ?"), {FinanceAcces::RegimeDemiPension3J});
  exec(QStringLiteral("update DIVISION set LIMITE_CONSO = -20 where ID = 1"));
  exec(QStringLiteral("update INDIVIDU set LIMITE_CONSO = 5 where ID = ?"), {FinanceAcces::BlancHugo});
  sansTriggers(QStringLiteral("update PORTE_MONNAIE set CONSOMME = 50 where ID = 901"));
  sansTriggers(QStringLiteral(
      "insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, CONSOMME) "
      "values (1000, 900, 1, 2, 1, 2024, 40)"));
  sansTriggers(QStringLiteral(
      "insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, CONSOMME) "
      "values (1001, 900, 1, 2, 3, 2023, 300)"));
  // Reads the three limits and the year's consumption in one construction: 50 + 40 = 90 against a
  // limit of 85 leaves -5, so the request for 3.20 below is granted nothing.
  TLimiteConso l(2024, FinanceAcces::BlancHugo, ds);
  EXPECT_EQ(l.LimiteRegime, M("100"));
  EXPECT_EQ(l.LimiteDivision, M("-20"));
  EXPECT_EQ(l.LimiteIndividu, M("5"));
  EXPECT_EQ(l.ConsommeAnnee, M("90"));
  EXPECT_EQ(l.GetLimite(), M("85"));
  EXPECT_EQ(l.GetReste(), M("-5"));
  EXPECT_EQ(l.GetMontantAutorise(M("3.20")), Money());

  // An individual without wallets nor limits.
  TLimiteConso vide(2024, FinanceAcces::NoirInes, ds);
  EXPECT_EQ(vide.GetLimite(), Money());
  EXPECT_EQ(vide.ConsommeAnnee, Money());
}

TEST_F(FinanceRecordsTest, ConsumptionLimitOnAFailingQuery) {
  exec(QStringLiteral("update REGIME set LIMITE_CONSO = 100 where ID = ?"), {FinanceAcces::RegimeDemiPension3J});
  // Dropping a column that the limits are read from makes the query fail. The regime's limit of
  // 100 set just above must then read as zero too: a failure yields an entirely zero record, not a
  // partly filled one.
  exec(QStringLiteral("alter table DIVISION drop LIMITE_CONSO"));
  TLimiteConso l(2024, FinanceAcces::BlancHugo, ds);
  EXPECT_EQ(l.LimiteRegime, Money());
  EXPECT_EQ(l.ConsommeAnnee, Money());
  EXPECT_EQ(l.GetReste(), Money());

  // Answers "1" for the debug setting and an empty string for every other key. With it installed,
  // the same failing construction throws instead of giving zeros.
  SetLecteurReglagePoste([](const QString& section, const QString& key) {
    return section == QLatin1String("General") && key == QLatin1String("debug") ? QStringLiteral("1") : QString();
  });
  EXPECT_ANY_THROW(TLimiteConso(2024, FinanceAcces::BlancHugo, ds)) << "raised in debug";
}

TEST_F(FinanceRecordsTest, ScholarshipSettingsWithAndWithoutTheOptionalColumns) {
  // One object serves all three loads, so each load must overwrite what the previous one left.
  TParamBourses p;
  ChargerParamBourses(p, nullptr);
  EXPECT_TRUE(p.FraisPaye);
  EXPECT_FALSE(p.RemisePrincipePaye);
  EXPECT_FALSE(p.UseQuotientBourse);

  exec(QStringLiteral("update PARAM_BOURSES set FRAISPAYE = 2, REMISEPRINCIPEPAYE = 1, USE_QUOTIENT_BOURSE = 1,"
                      " QUOTIENT_BEFORE_VENTIL = 1, FORCERDEDUCTIONQUOTIENT = 1, AIDES_DEDUIT_APRES_BOURSES = 1"));
  ChargerParamBourses(p, nullptr);
  EXPECT_FALSE(p.FraisPaye) << "only 1 is true";
  EXPECT_TRUE(p.RemisePrincipePaye);
  EXPECT_TRUE(p.UseQuotientBourse);
  EXPECT_TRUE(p.QuotientBeforeVentil);
  EXPECT_TRUE(p.ForcerDeductionQuotient);
  EXPECT_TRUE(p.AidesDeduitApresBourses);

  exec(QStringLiteral("alter table PARAM_BOURSES drop USE_QUOTIENT_BOURSE, drop QUOTIENT_BEFORE_VENTIL,"
                      " drop FORCERDEDUCTIONQUOTIENT, drop AIDES_DEDUIT_APRES_BOURSES"));
  // The four flags whose columns are gone were true after the previous load and must fall back to
  // false, while RemisePrincipePaye, whose column remains, is still read as true.
  ChargerParamBourses(p, nullptr);
  EXPECT_TRUE(p.RemisePrincipePaye);
  EXPECT_FALSE(p.UseQuotientBourse);
  EXPECT_FALSE(p.QuotientBeforeVentil);
  EXPECT_FALSE(p.ForcerDeductionQuotient);
  EXPECT_FALSE(p.AidesDeduitApresBourses);
}

TEST_F(FinanceRecordsTest, BatchWalletSettings) {
  TParamCalculPM p;
  ChargerParamCalculPM(p, nullptr);
  EXPECT_TRUE(p.AvecFrais);
  EXPECT_FALSE(p.FinanceOneService);
  exec(QStringLiteral("update PARAMETRES_GENERAUX set FINANCE_ONE_SERVICE = 1"));
  ChargerParamCalculPM(p, nullptr);
  EXPECT_TRUE(p.FinanceOneService);
  // The flag was true just before, so this shows that a missing column resets it to false instead
  // of raising an error or keeping the old value.
  exec(QStringLiteral("alter table PARAMETRES_GENERAUX drop FINANCE_ONE_SERVICE"));
  ChargerParamCalculPM(p, nullptr);
  EXPECT_FALSE(p.FinanceOneService) << "an older database";
  EXPECT_TRUE(p.AvecFrais);
}
