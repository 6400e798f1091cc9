// The wallet module's tariffs, accounts and combined wallet on a copy of
// the school.
#include "aids/quotient_familial_aide.h"
#include "aids/quotient_familial_params.h"
#include "finance/cdm_monnaie.h"
#include "finance/monnaie_test_support.h"
#include "foundation/common/amount_routines.h"
#include "platform/base/errors.h"
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

using namespace Ecole;

namespace {
// Builds an amount from its decimal text, so an expected value such as 15.21 never goes through a
// floating-point literal. The text has to be Latin-1.
Money M(const char* text) { return Money::fromString(QString::fromLatin1(text)); }

// The family-quotient computation as a test scripts it.
class AideScriptee : public TQuotientFamilialAide {
public:
  // Amounts for one day, keyed by individual. An individual the test did not script gets the
  // default Money that QMap::value returns, not an error.
  QMap<int, Money> tranche;
  QMap<int, Money> tranchePrecedente;
  QSet<int> colleges;
  // A single amount for tranche zero, whoever is being priced; the getter takes no individual.
  Money zero;
  // The individuals in the order they were computed. Tests compare the whole list to tell a reused
  // computation from a repeated one.
  QList<int> calcules;

  // The base computation runs first, so the scripted Collegien overwrites whatever it set.
  // Reversing the two lines would let the base class decide who is a collège pupil. The set is
  // read at this moment: changing it later has no effect until the individual is computed again.
  void CalculerIndividu(int individu) override {
    TQuotientFamilialAide::CalculerIndividu(individu);
    Collegien = colleges.contains(individu);
    calcules << individu;
  }
  // The getters answer for genre 1 alone. Code asking with another genre receives a default Money,
  // so its expected amount fails instead of passing by chance.
  Money GetMontantTrancheZero(int genre) const override { return genre == 1 ? zero : Money(); }
  Money GetMontantTrancheIndividu(int individu, int genre) const override {
    return genre == 1 ? tranche.value(individu) : Money();
  }
  Money GetMontantTrancheIndividuAnneePrecedente(int individu, int genre) const override {
    return genre == 1 ? tranchePrecedente.value(individu) : Money();
  }
};
}  // namespace

class TarifsTest : public MonnaieTest {
protected:
  // Family-quotient pricing on, the computation scripted.
  AideScriptee& quotient(TCDMMonnaie& m) {
    // The switch lives in a singleton and not in m, so it is not tied to the life of this wallet
    // object.
    TQuotientfamilialParams::Instance().UseQuotientFamilial = true;
    auto aide = std::make_unique<AideScriptee>();
    // The reference is taken before the move because aide is empty afterwards. The wallet owns the
    // object, so the returned reference holds as long as QuotientAide is not replaced.
    AideScriptee& a = *aide;
    m.QuotientAide = std::move(aide);
    return a;
  }
};

// ---------------------------------------------------------------- kinds of tariff

TEST_F(TarifsTest, KindsOfRestaurantTariffByRegimeAndByIndividual) {
  TCDMMonnaie& m = creer();
  // The expected value is a bit mask: 1 for a flat rate, 2 for tickets, 3 for both and 0 for
  // neither. Several rows of one kind set their bit once, so 1, 1, 2, 2 gives 3 and not 6.
  const std::pair<int, int> regimes[] = {
      {Regime::Forfait4, 1},
      {Regime::Ticket, 2},
      {Regime::Externe, 0},
      {FinanceAcces::RegimeDemiPension3J, 3},  // flat rates 1, 1 then tickets 2, 2
      {Tarifs::RegimeCafetForfait, 2},         // its flat rate is the cafeteria's
      {Tarifs::RegimeDemiCentime, 1},          // last year's dinner left out
  };
  for (auto [regime, types] : regimes) {
    EXPECT_EQ(m.TypesTarifRegime(regime), types) << regime;
    // Both entry points have to give the same mask for the same regime.
    EXPECT_EQ(m.GetTypesTarifRegime(regime), types) << regime;
  }
  const std::pair<int, int> individus[] = {{FinanceAcces::BlancHugo, 3},
                                           {Individu::MartinLea, 1},
                                           {Individu::DupontChloe, 2},
                                           {Individu::LefevreEloise, 0},
                                           {Individu::GirardLina, 1}};
  for (auto [individu, types] : individus) EXPECT_EQ(m.TypesTarifIndividu(individu), types) << individu;
}

TEST_F(TarifsTest, TariffOfAPrestationOrPasDeTarif) {
  TCDMMonnaie& m = creer();
  // The regime has two flat-rate rows, 60 and 30. Asking for lunch has to bring back the single
  // row of 60, not the 90 that the flat-rate calculation adds up.
  const std::unique_ptr<TTarif> dejeuner = m.GetTarif(FinanceAcces::RegimeDemiPension3J, Prestation::Dejeuner, 1);
  EXPECT_EQ(dejeuner->ID, FinanceAcces::TarifForfaitDejeuner);
  EXPECT_TRUE(dejeuner->FORFAIT_TICKET);
  EXPECT_EQ(dejeuner->Tarif, M("60"));
  const std::unique_ptr<TTarif> forfait = m.GetTarif(Regime::Forfait4, Prestation::Dejeuner, 1);
  EXPECT_EQ(forfait->Tarif, M("170.40")) << "the current quarter's price";
  EXPECT_EQ(m.GetTarif(Regime::Commensal, Prestation::Cafeteria, 5)->Tarif, M("8"));
  // A try block instead of EXPECT_THROW, because the message is checked as well as the type. FAIL
  // leaves the test if nothing is thrown.
  try {
    m.GetTarif(Regime::Externe, Prestation::Dejeuner, 1);
    FAIL() << "no tariff";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Pas de tarif"));
  }
}

TEST_F(TarifsTest, FlatRateOfAQuarterFromTheDatabaseAndTheRestaurantPrices) {
  TCDMMonnaie& m = creer();
  // Zero as year or quarter stands for the current one. The two amounts are obtained separately,
  // one by the database procedure and one from the restaurant prices, and have to agree in each
  // case. The 2023 row shows that the year selects the tariff: 50 for 10 days, where the current
  // price of that regime is 60.30 for 20.
  struct Case {
    int regime, annee, trimestre;
    const char* procedure;
    const char* montant;
    int jours;
    bool multiple;
  };
  const Case cases[] = {
      {FinanceAcces::RegimeDemiPension3J, 0, 0, "90", "90", 20, true},
      {Regime::Forfait4, 0, 1, "180", "180", 60, false},
      {Regime::Forfait4, Annee, 3, "120", "120", 40, false},
      {Tarifs::RegimeCafetForfait, 0, 0, "0", "0", 0, false},  // the cafeteria's flat rate is no flat rate here
      {Tarifs::RegimeDemiCentime, 2023, 2, "50", "50", 10, false},
      {Regime::Ticket, 0, 0, "0", "0", 0, false},
  };
  for (const Case& c : cases) {
    // A new object for each case, so a regime without a flat rate cannot show the amounts of the
    // case before it.
    TtarifForfait t;
    m.ChargerTarifForfaitTrimestre(FinanceAcces::GrisMalo, c.regime, t, c.annee, c.trimestre);
    EXPECT_EQ(t.Individu, FinanceAcces::GrisMalo);
    EXPECT_EQ(t.MontantProcedure, M(c.procedure)) << c.regime;
    EXPECT_EQ(t.Montant, M(c.montant)) << c.regime;
    // For the regime with two rows this is 20, while CTFJours gives 10 for the same rows in the
    // cases below. The two day counts are not interchangeable.
    EXPECT_EQ(t.Jours, c.jours) << c.regime;
    EXPECT_EQ(t.TarifMultiple, c.multiple) << c.regime;
  }
}

// ---------------------------------------------------------------- flat rate of a number of days

struct ForfaitCase {
  const char* name;
  int individu;
  // Zero means the individual's own regime; another value replaces it for this calculation.
  int regime;
  int trimestre;
  // When true, the share is rounded to the nearest cent with halves to even, whatever rule the
  // database holds.
  bool arrondiExact;
  // The days being charged, not the days the flat rate covers.
  int jours;
  bool trouve;
  const char* montant;
  // The full price, added over the rows found: 60 + 30 gives 90.
  const char* tarif;
  int joursLigne;
  // The day count shared by the rows, or -1 when they differ, as with 20 and 10. It is 0 when no
  // row is found.
  int joursCommun;
  bool multiple;
  // The regime that was looked up. It is filled in even when that regime has no flat rate, so it
  // does not show that a tariff was found.
  int regimeUtilise;
};

class CalculTarifForfaitTest : public TarifsTest, public ::testing::WithParamInterface<ForfaitCase> {};

TEST_P(CalculTarifForfaitTest, AmountOfDays) {
  const ForfaitCase& c = GetParam();
  TCDMMonnaie& m = creer();
  // The rule is set before the calculation because the amount is rounded there. Under this rule
  // 15.2142 gives 15.21 and 3.015 gives 3.01.
  SetReglesArrondi(false, false);  // the cent below
  EXPECT_EQ(m.CalculTarifForfait(c.individu, c.trimestre, c.arrondiExact, c.jours, c.regime), c.trouve);
  EXPECT_EQ(m.CTFTrouve, c.trouve);
  EXPECT_EQ(m.CTFMontant, M(c.montant));
  EXPECT_EQ(m.CTFTarif, M(c.tarif));
  // Without family-quotient pricing the two prices are the same.
  EXPECT_EQ(m.CTFTarifQuotient, m.CTFTarif);
  EXPECT_EQ(m.CTFJours, c.joursLigne);
  EXPECT_EQ(m.CTFJoursCommun, c.joursCommun);
  EXPECT_EQ(m.CTFMultiple, c.multiple);
  // Not the plain opposite of CTFMultiple: when nothing is found, both are false.
  EXPECT_EQ(m.CTFUnique, c.trouve && !c.multiple);
  EXPECT_EQ(m.CTFRegime, c.regimeUtilise);
}

// With several rows, each one contributes days x price / its own days: 15 + 15 = 30 for five days.
// Dividing the total of 90 by a single day count would give another amount. A price of 100 over 0
// days yields 0, so the division has to be skipped there. The names become test names, so they
// must be unique and limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalculTarifForfaitTest,
    ::testing::Values(
        // 5 x 60.00 / 20 + 5 x 30.00 / 10
        ForfaitCase{"TwoFlatRatesOfTheIndividualsRegime", FinanceAcces::BlancHugo, 0, 2, false, 5, true, "30", "90",
                    10, -1, true, FinanceAcces::RegimeDemiPension3J},
        ForfaitCase{"TheGivenRegimeNotHisOwn", Individu::MartinLea, FinanceAcces::RegimeDemiPension3J, 2, false, 5,
                    true, "30", "90", 10, -1, true, FinanceAcces::RegimeDemiPension3J},
        ForfaitCase{"ZeroDaysOnSeveralRows", FinanceAcces::BlancHugo, 0, 2, false, 0, true, "0", "90", 10, -1, true,
                    FinanceAcces::RegimeDemiPension3J},
        // 5 x 170.40 / 56 = 15.2142...
        ForfaitCase{"OneFlatRate", Individu::MartinLea, 0, 2, false, 5, true, "15.21", "170.40", 56, 56, false,
                    Regime::Forfait4},
        ForfaitCase{"ZeroDaysOnOneRow", Individu::MartinLea, 0, 2, false, 0, true, "0", "170.40", 56, 56, false,
                    Regime::Forfait4},
        ForfaitCase{"TheQuartersColumns", Individu::MartinLea, 0, 1, false, 60, true, "180", "180", 60, 60, false,
                    Regime::Forfait4},
        ForfaitCase{"HundredForNoDays", Individu::MartinLea, Tarifs::RegimeSansJours, 2, false, 5, true, "0", "100",
                    0, 0, false, Tarifs::RegimeSansJours},
        // 60.30 / 20 = 3.015: the cent below by the rule, the even cent by the flag;
        // last year's dinner is not a second tariff
        ForfaitCase{"HalfCentByTheRule", Individu::MartinLea, Tarifs::RegimeDemiCentime, 2, false, 1, true, "3.01",
                    "60.30", 20, 20, false, Tarifs::RegimeDemiCentime},
        ForfaitCase{"HalfCentByTheFlag", Individu::MartinLea, Tarifs::RegimeDemiCentime, 2, true, 1, true, "3.02",
                    "60.30", 20, 20, false, Tarifs::RegimeDemiCentime},
        ForfaitCase{"NoFlatRate", Individu::LefevreEloise, 0, 2, false, 5, false, "0", "0", 0, 0, false,
                    Regime::Externe},
        ForfaitCase{"NoFlatRateOfTheGivenRegime", Individu::MartinLea, Regime::Ticket, 2, false, 5, false, "0", "0",
                    0, 0, false, Regime::Ticket}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TarifsTest, TheDatabasesRuleRoundsEachShareOnce) {
  TCDMMonnaie& m = creer();
  // Changed on a wallet that already exists, with the exact flag left false, so the 3.02 comes
  // from the database's rule.
  SetReglesArrondi(true, false);  // the nearest cent, halves to even
  m.CalculTarifForfait(Individu::MartinLea, 2, false, 1, Tarifs::RegimeDemiCentime);
  EXPECT_EQ(m.CTFMontant, M("3.02"));
  // 7 x 60.30 / 20 = 21.105: one rounding of the exact share, not 7 x 3.02
  m.CalculTarifForfait(Individu::MartinLea, 2, false, 7, Tarifs::RegimeDemiCentime);
  // 21.105 lies halfway between 21.10 and 21.11 and goes to the even cent. Rounding the day price
  // first would give 7 x 3.02 = 21.14.
  EXPECT_EQ(m.CTFMontant, M("21.10"));
  SetReglesArrondi(false, false);
  m.CalculTarifForfait(Individu::MartinLea, 2, true, 7, Tarifs::RegimeDemiCentime);
  // The flag and the rule of the cent below agree on 21.10 here. Seven shares of 3.01 would give
  // 21.07, so this too shows a single rounding at the end.
  EXPECT_EQ(m.CTFMontant, M("21.10"));
}

TEST_F(TarifsTest, AQuarterWithoutPriceColumnIsRefused) {
  TCDMMonnaie& m = creer();
  // A quarter outside the price columns throws, unlike a regime without a flat rate, which makes
  // the function return false. Callers have to handle both.
  EXPECT_THROW(m.CalculTarifForfait(Individu::MartinLea, 4, false, 5), Error);
  // 0 is the current quarter
  m.CalculTarifForfait(Individu::MartinLea, 0, false, 56);
  // Charging the full 56 days returns the whole price, without a cent lost in the division.
  EXPECT_EQ(m.CTFMontant, M("170.40"));
}

// The day's amount of a family-quotient flat rate (REGIME INTERNE QUOTIENT,
// 40 days, priced for GRIS Malo moved onto it).
struct QuotientCase {
  const char* name;
  // Whether the aid designation mode is on. Without it, tranche zero plays no part in the amount.
  bool modeAide;
  bool college;
  // Whether the regime is listed among the boarding regimes. The regime itself stays the same;
  // only the setting changes.
  bool interne;
  bool anneePrecedente;
  bool limite;
  // The cap on a boarder's day amount. It matters only when his tranche equals
  // DerniereTrancheOrdinaire, set to 10 in the test.
  const char* plafond;
  int tranche;  // GRIS Malo's INDIVIDU.QUOTIENT_FAMILIAL
  // The amount of tranche zero. It is set above or below his 2.50 so that the result tells which
  // of the two was taken.
  const char* zero;
  // The expected amount of one day; the flat rate and the charged share are derived from it.
  const char* attendu;
};

class QuotientTest : public TarifsTest, public ::testing::WithParamInterface<QuotientCase> {};

TEST_P(QuotientTest, DayAmount) {
  const QuotientCase& c = GetParam();
  // The regime is changed in his row, so the calculation below can leave out the regime argument
  // and still price him by the boarding one.
  exec(U("update INDIVIDU set REGIME = ?, QUOTIENT_FAMILIAL = ? where ID = ?"),
       {Tarifs::RegimeInterneQuotient, c.tranche, FinanceAcces::GrisMalo});
  TCDMMonnaie& m = creer();
  AideScriptee& aide = quotient(m);
  aide.tranche[FinanceAcces::GrisMalo] = M("2.50");
  // Three different amounts, 2.50, 2.80 and tranche zero, let the result identify the rule that
  // was applied.
  aide.tranchePrecedente[FinanceAcces::GrisMalo] = M("2.80");
  aide.zero = M(c.zero);
  if (c.college) aide.colleges << FinanceAcces::GrisMalo;
  TQuotientfamilialParams& p = TQuotientfamilialParams::Instance();
  p.ModeAide = c.modeAide;
  // An empty list turns the same regime into an ordinary one. BoarderAtLastYearsTranche and
  // LastYearOnlyForBoarders differ in this setting alone and give 2.80 and 2.50.
  p.RegimesInternesOGIL = c.interne ? QList<int>{Tarifs::RegimeInterneQuotient} : QList<int>{};
  p.InterneTarifLastYear = c.anneePrecedente;
  p.InterneLimited = c.limite;
  p.MtMaxInterneTrancheJ = M(c.plafond);
  p.DerniereTrancheOrdinaire = 10;

  ASSERT_TRUE(m.CalculTarifForfait(FinanceAcces::GrisMalo, 2, false, 3));
  const Money q = M(c.attendu);
  EXPECT_EQ(m.CTFJours, 40);
  EXPECT_EQ(m.CTFJoursCommun, 40);
  // The flat rate is rebuilt from the day amount and the row's 40 days. At 2.50 a day it is 100,
  // and three days cost 7.50.
  EXPECT_EQ(m.CTFTarif, q * 40);
  EXPECT_EQ(m.CTFTarifQuotient, q * 40);
  EXPECT_EQ(m.CTFMontant, q * 3);
  EXPECT_TRUE(m.CTFUnique);
  // The individual has to be computed exactly once, although the calculation uses several of his
  // amounts.
  EXPECT_EQ(aide.calcules, QList<int>{FinanceAcces::GrisMalo});
}

// With the aid mode on, the larger of his tranche and tranche zero is taken. The cap comes after
// that choice: in CapOfTheHighestTranche the larger of 2.50 and 2 is 2.50, brought down to 1.90. A
// limited boarder pays tranche zero even when his own tranche is larger, hence 2 in
// OgilLimitedBoarder.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuotientTest,
    ::testing::Values(
        // His tranche 2.50, last year's 2.80. Without aid designation, or for
        // a collège pupil: his tranche, whatever tranche zero is.
        QuotientCase{"NoAidDesignation", false, false, true, true, true, "0", 2, "3.40", "2.50"},
        QuotientCase{"College", true, true, true, true, true, "0", 2, "3.40", "2.50"},
        QuotientCase{"TrancheZeroLarger", true, false, false, false, false, "0", 2, "3.40", "3.40"},
        QuotientCase{"TrancheLarger", true, false, false, false, false, "0", 2, "2", "2.50"},
        QuotientCase{"BoarderAtLastYearsTranche", true, false, true, true, false, "0", 2, "2", "2.80"},
        QuotientCase{"LastYearOnlyForBoarders", true, false, false, true, false, "0", 2, "2", "2.50"},
        QuotientCase{"OgilLimitedBoarder", true, false, true, true, true, "0", 2, "2", "2"},
        QuotientCase{"LimitedOnlyForBoarders", true, false, false, false, true, "0", 2, "2", "2.50"},
        QuotientCase{"CapOfTheHighestTranche", true, false, true, false, false, "1.90", 10, "2", "1.90"},
        QuotientCase{"CapOnlyForTheHighestTranche", true, false, true, false, false, "1.90", 2, "2", "2.50"},
        QuotientCase{"CapOnlyForBoarders", false, false, false, false, false, "1.90", 10, "2", "2.50"}),
    [](const auto& info) { return std::string(info.param.name); });

// The boarding regime given for an individual of another regime counts as his.
TEST_F(TarifsTest, TheGivenRegimeDecidesTheBoardingRules) {
  TCDMMonnaie& m = creer();
  AideScriptee& aide = quotient(m);
  aide.tranche[FinanceAcces::GrisMalo] = M("2.50");
  // Well above the other two amounts, so 4.10 can only come from last year's tranche.
  aide.tranchePrecedente[FinanceAcces::GrisMalo] = M("4.10");
  aide.zero = M("2");
  TQuotientfamilialParams& p = TQuotientfamilialParams::Instance();
  p.ModeAide = true;
  p.RegimesInternesOGIL = {Tarifs::RegimeInterneQuotient};
  p.InterneTarifLastYear = true;
  ASSERT_TRUE(m.CalculTarifForfait(FinanceAcces::GrisMalo, 2, false, 1, Tarifs::RegimeInterneQuotient));
  EXPECT_EQ(m.CTFMontant, M("4.10"));
  EXPECT_EQ(m.CTFRegime, Tarifs::RegimeInterneQuotient);
  // Same wallet, same individual and same settings; only the regime argument differs. The price
  // falls back to 2.50, the larger of his tranche and tranche zero, so the boarding rules must not
  // stay on from the previous call.
  m.CalculTarifForfait(FinanceAcces::GrisMalo, 2, false, 1, FinanceAcces::RegimeQuotient);
  EXPECT_EQ(m.CTFMontant, M("2.50"));
}

// A boarder priced at tranche zero, then a half-boarder of another tranche:
// she is priced by her own regime and her own computation.
TEST_F(TarifsTest, TwoIndividualsInARow) {
  exec(U("update INDIVIDU set REGIME = ? where ID = ?"), {Tarifs::RegimeInterneQuotient, FinanceAcces::GrisMalo});
  TCDMMonnaie& m = creer();
  AideScriptee& aide = quotient(m);
  aide.tranche[FinanceAcces::GrisMalo] = M("2.00");
  aide.tranche[FinanceAcces::NoirInes] = M("1.80");
  aide.zero = M("1.50");
  // As a collège pupil he escapes the limit to tranche zero, which would otherwise make him pay
  // 1.50.
  aide.colleges << FinanceAcces::GrisMalo;
  TQuotientfamilialParams& p = TQuotientfamilialParams::Instance();
  p.ModeAide = true;
  p.RegimesInternesOGIL = {Tarifs::RegimeInterneQuotient};
  p.InterneLimited = true;

  m.CalculTarifForfait(FinanceAcces::GrisMalo, 2, false, 1);
  EXPECT_EQ(m.CTFRegime, Tarifs::RegimeInterneQuotient);
  EXPECT_EQ(m.CTFMontant, M("2.00")) << "a collège pupil pays his tranche";
  // The set changes but the computed result does not: Collegien keeps its value until
  // CalculerIndividu runs again.
  aide.colleges.clear();
  m.CalculTarifForfait(FinanceAcces::GrisMalo, 2, false, 1);
  EXPECT_EQ(m.CTFMontant, M("2.00")) << "computed once for the same individual";

  // A different individual forces a new computation. Her own regime is not a boarding one, so she
  // pays the larger of 1.80 and 1.50, and 40 days make 72.
  m.CalculTarifForfait(FinanceAcces::NoirInes, 2, false, 1);
  EXPECT_EQ(m.CTFRegime, FinanceAcces::RegimeQuotient);
  EXPECT_EQ(m.CTFMontant, M("1.80")) << "not limited as the boarder before her";
  EXPECT_EQ(m.CTFTarif, M("72"));
  // Just the last individual's computation is kept, so returning to him runs it again. This time
  // he is not in the set, and the boarder's limit applies.
  m.CalculTarifForfait(FinanceAcces::GrisMalo, 2, false, 1);
  EXPECT_EQ(m.CTFMontant, M("1.50")) << "his own computation again: no longer a collège pupil";
  // Four calls with two individuals leave three computations: his second call in a row reused the
  // first.
  EXPECT_EQ(aide.calcules, (QList<int>{FinanceAcces::GrisMalo, FinanceAcces::NoirInes, FinanceAcces::GrisMalo}));
}

TEST_F(TarifsTest, FamilyQuotientRowsWithoutPricingOnArePlainPrices) {
  TCDMMonnaie& m = creer();
  // Checked first because the switch is shared through the singleton; if it were on, the amounts
  // below would test something else.
  ASSERT_FALSE(m.UseQuotientFamilial());
  m.CalculTarifForfait(FinanceAcces::NoirInes, 2, false, 4);
  EXPECT_EQ(m.CTFTarif, M("40"));
  // The price of 40 is still reported, but four days cost nothing because there is no day count to
  // divide by.
  EXPECT_EQ(m.CTFMontant, Money()) << "a row without days";
  EXPECT_FALSE(m.QuotientAide) << "nothing computed";
}

// ---------------------------------------------------------------- accounts

class GetCompteTest : public TarifsTest {
protected:
  // The accounts of the copied school are removed after the base set-up, so an ID returned by
  // GetCompte can only be a row the test inserted.
  void SetUp() override {
    TarifsTest::SetUp();
    exec(U("delete from COMPTE"));
  }
  // The optional columns are QVariant so that a test can store a real null, which GetCompte treats
  // as a row open to anyone and not as a value of 0.
  void compte(int id, int service, QVariant sousService, QVariant statut, QVariant trimestre, QVariant etablissement,
              QVariant frais = {}) {
    exec(U("insert into COMPTE (ID, NUMERO, DESIGNATION, SERVICE, SOUS_SERVICE, STATUT, TRIMESTRE_COMPTE,"
           " ETABLISSEMENT, FRAIS) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {id, QString::number(7000 + id), U("COMPTE %1").arg(id), service, sousService, statut, trimestre,
          etablissement, frais});
  }
  // Removing the row that just won brings the next candidate forward, which is how the tests read
  // the order of preference.
  void supprimer(int id) { exec(U("delete from COMPTE where ID = ?"), {id}); }
  const QVariant nul;
};

// MARTIN Léa: statut 1, the lycée (1). Quarter 1 is an earlier quarter of an
// earlier budget year; quarter 3 a later one.
TEST_F(GetCompteTest, RestaurantTriesInTheirOrder) {
  // For an earlier quarter, code 3 is tried before code 1, and his statut before no statut. Rows
  // without a code come last, so row 4, with no statut but a code, beats row 5, which has his
  // statut and no code.
  compte(1, 1, 1, 1, 3, nul);
  compte(2, 1, 1, 1, 1, nul);
  compte(3, 1, 1, nul, 3, nul);
  compte(4, 1, 1, nul, 1, nul);
  compte(5, 1, 1, 1, nul, nul);
  compte(6, 1, 1, nul, nul, nul);
  compte(7, 1, 2, 1, 1, nul);  // the ticket's
  compte(8, 1, 1, 1, 2, nul);  // a later quarter's
  compte(9, 1, 1, 2, 1, nul);  // another statut's
  TCDMMonnaie& m = creer();
  ASSERT_TRUE(m.ComptesParService);
  const auto restaurant = [&](int trimestre) {
    return m.GetCompte(Individu::MartinLea, 1, nullptr, 0, Annee, trimestre, 1);
  };
  // A later quarter looks for code 2, which row 8 alone carries.
  EXPECT_EQ(restaurant(3), 8);
  EXPECT_EQ(restaurant(2), 5) << "no row of code 0";
  for (int attendu : {1, 2, 3, 4, 5, 6}) {
    EXPECT_EQ(restaurant(1), attendu);
    supprimer(attendu);
  }
  // Rows 7, 8 and 9 are still there, but a wrong sub-service, quarter code or statut excludes a
  // row entirely; it is not kept as a last resort.
  EXPECT_EQ(restaurant(1), 0);
  EXPECT_EQ(monnaie->GetCompte(Individu::MartinLea, 1, nullptr, 0, Annee, 1, 2), 7);
}

TEST_F(GetCompteTest, TheEstablishmentsRowsThenThoseOfNoneOrIt) {
  // Inserted so that the right row is never the first by ID for MARTIN Léa; taking the first match
  // would return 1.
  compte(1, 1, 1, nul, nul, 2);
  compte(2, 1, 1, nul, nul, nul);
  compte(3, 1, 1, nul, nul, 1);
  compte(4, 5, nul, nul, nul, 2);
  TCDMMonnaie& m = creer();
  EXPECT_EQ(m.GetCompte(Individu::MartinLea, 1, nullptr, 0, 0, 0, 1), 3);
  EXPECT_EQ(m.GetCompte(Individu::MartinHugo, 1, nullptr, 0, 0, 0, 1), 1);
  EXPECT_EQ(m.GetCompte(Individu::MartinLea, 5, nullptr, 0), 0) << "the collège's account is not the lycée's";
  EXPECT_EQ(m.GetCompte(Individu::MartinHugo, 5, nullptr, 0), 4);
  supprimer(3);
  EXPECT_EQ(m.GetCompte(Individu::MartinLea, 1, nullptr, 0, 0, 0, 1), 2);
  // Without an establishment, rows 1 and 2 both remain, and the one tied to no establishment has
  // to win over the one of establishment 2.
  exec(U("update INDIVIDU set ETABLISSEMENT = null where ID = ?"), {Individu::MartinLea});
  EXPECT_EQ(m.GetCompte(Individu::MartinLea, 1, nullptr, 0, 0, 0, 1), 2);
  // The work dataset's next query does not meet the establishment's filter.
  EXPECT_FALSE(m.SelectCDS().Filtered());
  EXPECT_EQ(m.TypesTarifRegime(Regime::Forfait4), 1);
}

TEST_F(GetCompteTest, ProductsAndOtherServices) {
  // Row 1 holds the wanted product but another statut, so it must be passed over for row 2, which
  // has none.
  compte(1, 2, nul, 2, nul, nul, 1);
  compte(2, 2, nul, nul, nul, nul, 1);
  compte(3, 2, nul, 1, nul, nul, nul);
  compte(4, 2, nul, nul, nul, nul, nul);
  compte(5, 9, nul, 1, nul, nul);
  compte(6, 9, nul, nul, nul, nul);
  compte(7, 5, nul, nul, nul, nul);
  TCDMMonnaie& m = creer();
  EXPECT_EQ(m.GetCompte(Individu::MartinLea, 2, nullptr, 1), 2) << "his product, any statut";
  // With no product asked for, rows that carry one are left aside, and his statut in row 3 goes
  // before the open row 4.
  EXPECT_EQ(m.GetCompte(Individu::MartinLea, 2, nullptr, 0), 3) << "no product";
  // An unknown product does not fall back on the rows without a product.
  EXPECT_EQ(m.GetCompte(Individu::MartinLea, 2, nullptr, 3), 0) << "another product";
  EXPECT_EQ(m.GetCompte(Individu::MartinLea, 9, nullptr, 0), 5);
  EXPECT_EQ(m.GetCompte(Individu::MartinLea, 5, nullptr, 0), 7);
  EXPECT_EQ(m.GetCompte(Individu::MartinLea, 7, nullptr, 0), 0);
  supprimer(5);
  EXPECT_EQ(m.GetCompte(Individu::MartinLea, 9, nullptr, 0), 6);
}

// A given dataset without the optional columns: no establishment filter, no quarter code.
TEST_F(GetCompteTest, GivenDatasetWithoutTheOptionalColumnsKeepsItsFilter) {
  // On the full table both rows would be refused to MARTIN Léa, being of establishment 2, and the
  // quarter code would put row 1 first. The query below selects neither column, so the statut of
  // row 2 decides.
  compte(1, 1, 1, nul, 1, 2);
  compte(2, 1, 1, 1, nul, 2);
  compte(3, 5, nul, nul, nul, nul);
  TCDMMonnaie& m = creer();
  TZylClientDataSet comptes;
  comptes.SetConnection(&sql);
  comptes.OpenSQL(U("select ID, SERVICE, SOUS_SERVICE, STATUT, FRAIS from COMPTE"));
  // The caller's own filter, which GetCompte has to put back after using the dataset for its
  // searches.
  comptes.SetFilter(U("ID > 0"));
  comptes.SetFiltered(true);
  EXPECT_EQ(m.GetCompte(Individu::MartinLea, 1, &comptes, 0, Annee, 1, 1), 2);
  supprimer(2);
  // The dataset keeps the rows it has read, so it has to be reopened for the deletion to show.
  comptes.Close();
  comptes.Open();
  EXPECT_EQ(m.GetCompte(Individu::MartinLea, 1, &comptes, 0, Annee, 1, 1), 1);
  EXPECT_EQ(comptes.Filter(), U("ID > 0"));
  EXPECT_TRUE(comptes.Filtered());
}

TEST_F(GetCompteTest, NoAccountPerServiceOrAnErrorGivesZero) {
  compte(1, 5, nul, nul, nul, nul);
  exec(U("update COMPTE set SERVICE = null"));
  TCDMMonnaie& m = creer();
  EXPECT_FALSE(m.ComptesParService);
  EXPECT_EQ(m.GetCompte(Individu::MartinLea, 5, nullptr, 0), 0);
  // Forced on, to show that the search itself also gives 0 when no row carries the service.
  m.ComptesParService = true;
  EXPECT_EQ(m.GetCompte(Individu::MartinLea, 5, nullptr, 0), 0);
  TZylClientDataSet ferme;
  EXPECT_EQ(m.GetCompte(Individu::MartinLea, 5, &ferme, 0), 0) << "a closed dataset is an error, caught";
}

// ---------------------------------------------------------------- the combined wallet

class OneServiceTest : public TarifsTest {
protected:
  void SetUp() override {
    TarifsTest::SetUp();
    // Both settings are written before the tests call creer(), so the wallet module starts with
    // the combined wallet and the two yearly services in use.
    exec(U("update PARAMETRES_GENERAUX set FINANCE_ONE_SERVICE = 1"));
    exec(U("update SERVICE set ACTIF = 1 where ID in (7, 9)"));
  }
};

TEST_F(OneServiceTest, SumsOfTheRestaurantAndTheYearlyServices) {
  TCDMMonnaie& m = creer();
  // The combined sums are taken from the restaurant wallets already in memory, so these two loads
  // have to come first.
  m.ChargerForfait(Soldes::LambertRose);
  m.ChargerTicket(Soldes::LambertRose);
  m.CalculerPorteMonnaieOneService(Soldes::LambertRose);
  // The first calculation made both objects. Dropping them shows that the second one creates them
  // again instead of relying on them.
  m.PMOneService.reset();
  m.PMCafeteria.reset();
  m.CalculerPorteMonnaieOneService(Soldes::LambertRose);
  ASSERT_TRUE(m.PMOneService);
  const TPorteMonnaieOneServiceFinance& o = *m.PMOneService;
  // 50 + 20 paid on the restaurant, 3 + 15 on the photocopier and the common room
  EXPECT_EQ(o.Paye, M("88"));
  EXPECT_EQ(o.GetConsomme(), M("20.50"));
  // 10 from the restaurant wallets plus 1.25 from the cafeteria.
  EXPECT_EQ(o.SoldeAnterieur, M("11.25"));
  // The flat-rate amount comes from the flat-rate wallet alone; the yearly services add nothing to
  // it.
  EXPECT_EQ(o.GetMontant(), m.PMForfait->GetMontant());
  EXPECT_EQ(o.Aides, M("5"));
  EXPECT_EQ(o.RemiseOrdre, M("2.50"));
  EXPECT_EQ(o.ForfaitPrepaye, m.PMForfait->IsPrepaiement());
  ASSERT_TRUE(m.PMCafeteria) << "made when missing";
  EXPECT_EQ(m.PMCafeteria->SoldeAnterieur, M("1.25"));
  EXPECT_EQ(m.PMPhotocopie->Paye, M("3"));
  EXPECT_EQ(m.PMPhotocopie->GetConsomme(), M("5"));
  EXPECT_EQ(m.PMFoyer->Paye, M("15"));
  EXPECT_EQ(m.PMFoyer->Id, Soldes::FoyerLambert);

  // Another individual without those wallets: zeros, not LAMBERT Rose's figures.
  m.CalculerPorteMonnaieOneService(Individu::GirardLina);
  EXPECT_EQ(m.PMFoyer->Paye, Money());
  EXPECT_FALSE(m.PMFoyer->Existe);
  EXPECT_EQ(m.PMCafeteria->SoldeAnterieur, Money());
  EXPECT_EQ(m.PMOneService->SoldeAnterieur, M("10")) << "the restaurant wallets still loaded";
}

TEST_F(OneServiceTest, YearlyWalletsOfServicesNotInUseAreLeftAlone) {
  TCDMMonnaie& m = creer();
  m.Services = {1, 2, 5};
  // A value set by hand shows that the load returns without touching the wallet; resetting it to
  // zero would fail as well.
  m.PMFoyer->Paye = M("7");
  m.ChargerPorteMonnaieFoyer(Soldes::LambertRose);
  m.ChargerPorteMonnaiePhotocopie(Soldes::LambertRose);
  EXPECT_EQ(m.PMFoyer->Paye, M("7"));
  EXPECT_EQ(m.PMPhotocopie->Paye, Money());
  // The cafeteria's service is still in the list, so its wallet is loaded as usual.
  m.ChargerPorteMonnaieCafet(Soldes::LambertRose);
  EXPECT_EQ(m.PMCafeteria->SoldeAnterieur, M("1.25"));
}

TEST_F(OneServiceTest, QuarterListWithYearlySumsAndTheCurrentQuarter) {
  TCDMMonnaie& m = creer();
  m.ChargerForfait(Soldes::LambertRose);
  m.ChargerTicket(Soldes::LambertRose);
  m.CalculerPorteMonnaieOneService(Soldes::LambertRose);
  // Comes after the combined calculation, which has loaded the yearly wallets whose sums go into
  // the listed quarter.
  m.ChargerListePMOneService(Soldes::LambertRose, Annee);
  DataSet& l = m.ListPMOneServiceCDS;
  ASSERT_EQ(l.RecordCount(), 1) << "the first quarter; the current one left out";
  EXPECT_EQ(l.FieldByName(U("TRIMESTRE")).AsInteger(), 1);
  // its ticket wallet paid 6 and ate 8, with the yearly 18 paid and 9.50 eaten
  EXPECT_EQ(l.FieldByName(U("PAYE")).AsMoney(), M("26"));
  EXPECT_EQ(l.FieldByName(U("CONSOMME")).AsMoney(), M("17.50"));
  // The amount is left null in a listed quarter, whereas the row added for the current quarter
  // receives it.
  EXPECT_TRUE(l.FieldByName(U("montant")).IsNull());

  const TPorteMonnaieOneServiceFinance& o = *m.PMOneService;
  // The second pass has to find the row it added and update it, so the count stays at 2.
  for (int fois = 0; fois < 2; ++fois) {
    m.MajListePMOneService(o);
    ASSERT_EQ(l.RecordCount(), 2);
    ASSERT_TRUE(l.Locate(U("ANNEE;TRIMESTRE"), QVariantList{Annee, Trimestre}));
    EXPECT_EQ(l.FieldByName(U("PAYE")).AsMoney(), M("88"));
    EXPECT_EQ(l.FieldByName(U("CONSOMME")).AsMoney(), o.GetConsomme());
    EXPECT_EQ(l.FieldByName(U("montant")).AsMoney(), o.GetMontant());
    EXPECT_EQ(l.FieldByName(U("solde")).AsMoney(), o.GetSolde(false));
    EXPECT_EQ(l.FieldByName(U("AIDES")).AsMoney(), o.GetAidesTotal());
    EXPECT_EQ(l.FieldByName(U("MONTANT_CLOTURE")).AsMoney(), Money());
  }
  // The added row is for display. Left as a pending change, it could be written to PORTE_MONNAIE
  // when the dataset is applied.
  EXPECT_EQ(m.ListPMOneServiceCDS.ChangeCount(), 0) << "nothing to send to the database";

  // The names the balances engine calls answer the same.
  m.ListerTrimestresOneService(Soldes::LambertRose, Annee);
  m.AjouterTrimestreCourantOneService();
  EXPECT_EQ(l.RecordCount(), 2);
}

TEST_F(OneServiceTest, APastYearsListKeepsItsQuarterOfTheSameNumber) {
  // A closed ticket wallet with the current quarter's number but in the year before, so that the
  // two rows differ by year alone.
  exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, PAYE, ISCLOTURER)"
         " values (gen_id(PORTE_MONNAIE, 1), ?, 1, 2, ?, ?, 12, 1)"),
       {Soldes::LambertRose, Trimestre, Annee - 1});
  TCDMMonnaie& m = creer();
  m.ChargerForfait(Soldes::LambertRose);
  m.ChargerTicket(Soldes::LambertRose);
  m.CalculerPorteMonnaieOneService(Soldes::LambertRose);
  m.ChargerListePMOneService(Soldes::LambertRose, Annee - 1);
  DataSet& l = m.ListPMOneServiceCDS;
  ASSERT_EQ(l.RecordCount(), 1) << "every quarter of a past year";
  // The current quarter is added beside the old one. Searching by quarter number alone would
  // overwrite the 12 with this year's figures.
  m.MajListePMOneService(*m.PMOneService);
  ASSERT_EQ(l.RecordCount(), 2);
  ASSERT_TRUE(l.Locate(U("ANNEE;TRIMESTRE"), QVariantList{Annee - 1, Trimestre}));
  // The 12 stands alone: this year's 18 paid on the yearly services is not added to a past year.
  EXPECT_EQ(l.FieldByName(U("PAYE")).AsMoney(), M("12"));
}

TEST_F(OneServiceTest, SumOfTheRestaurantRowsTakesTheirCalculatedFields) {
  TCDMMonnaie& m = creer();
  m.ChargerForfait(Soldes::LambertRose);
  m.ChargerTicket(Soldes::LambertRose);
  m.CalculerPorteMonnaieOneService(Soldes::LambertRose);
  m.ChargerSommePorteMonnaie(Soldes::LambertRose);
  DataSet& s = m.SommePorteMonnaieCDS;
  ASSERT_EQ(s.RecordCount(), 1);
  // 50 + 20 from the two restaurant wallets; the 18 of the yearly services belongs to the combined
  // wallet and is left out.
  EXPECT_EQ(s.FieldByName(U("PAYE")).AsMoney(), M("70"));
  EXPECT_EQ(s.FieldByName(U("montant")).AsMoney(), m.PMForfait->GetMontant());
  // The calculated fields add up both wallets, while the amount above comes from the flat-rate
  // wallet only.
  EXPECT_EQ(s.FieldByName(U("solde")).AsMoney(), m.PMForfait->GetSolde() + m.PMTicket->GetSolde());
  EXPECT_EQ(s.FieldByName(U("AidesCalcul")).AsMoney(), m.PMForfait->GetAidesTotal() + m.PMTicket->GetAidesTotal());
  EXPECT_EQ(s.FieldByName(U("BoursesCalcul")).AsMoney(),
            m.PMForfait->GetBoursesTotal() + m.PMTicket->GetBoursesTotal());
}

// ---------------------------------------------------------------- the current period

TEST_F(TarifsTest, CurrentPeriodFromTheQuarterRecordElseTheSettings) {
  TCDMMonnaie& m = creer();
  EXPECT_EQ(m.GetAnneeCourante(), Annee);
  EXPECT_EQ(m.GetTrimestreCourant(), Trimestre);
  // Once filled, the quarter record takes precedence over the settings, which gave the first two
  // answers.
  m.TrimestreInfo.Annee = 2030;
  m.TrimestreInfo.Trimestre = 3;
  EXPECT_EQ(m.GetAnneeCourante(), 2030);
  EXPECT_EQ(m.GetTrimestreCourant(), 3);
}

// The remittance-order forms price a whole class in a row: statements per
// individual, the current period being read once.
TEST_F(TarifsTest, StatementsPerCall) {
  TCDMMonnaie& m = creer();
  // An uncounted first call, so that reading the current period does not weigh on the figures
  // below.
  m.CalculTarifForfait(FinanceAcces::BlancHugo, 2, false, 5);
  // Returns how many statements the call sent, as the difference between two readings of the
  // connection's counter.
  const auto compter = [&](const std::function<void()>& appel) {
    const auto avant = db->statementCount();
    appel();
    return db->statementCount() - avant;
  };
  const auto parRegime = compter([&] { m.CalculTarifForfait(FinanceAcces::GrisMalo, 2, false, 5, 900); });
  const auto parIndividu = compter([&] { m.CalculTarifForfait(FinanceAcces::GrisMalo, 2, false, 5); });
  const auto sansTarif = compter([&] { m.CalculTarifForfait(Individu::LefevreEloise, 2, false, 5); });
  const auto compte = compter([&] { m.GetCompte(Individu::MartinLea, 1, nullptr, 0, 0, 0, 1); });
  const auto oneService = compter([&] { m.CalculerPorteMonnaieOneService(Individu::MartinLea); });
  std::cout << "statements: regime " << parRegime << ", individual " << parIndividu << ", without tariff "
            << sansTarif << ", account " << compte << ", combined wallet " << oneService << '\n';
  EXPECT_EQ(parRegime, 1u);
  // His regime and its tariffs have to come from one query; a separate read of the regime would
  // double the cost over a whole class.
  EXPECT_EQ(parIndividu, 1u);
  EXPECT_EQ(sansTarif, 2u) << "his regime read as well";
  EXPECT_LE(compte, 2u);
  EXPECT_LE(oneService, 3u);  // the sums and the cafeteria in use
}

// ---------------------------------------------------------------- the year of the tariffs

// A new school year before the regimes are saved again: every read counts
// the same rows, last year's in none of them, the undated ones in all.
TEST_F(TarifsTest, EveryTariffReadCountsTheSameRowsInANewYear) {
  // Written before the first lire(), so the wallets it creates start in the new year while the
  // tariffs still carry the old one.
  exec(U("update PARAMETRES_GENERAUX set ANNEECOURANTE = ?"), {Annee + 1});
  // One field or more for each way of reading a tariff. The defaulted comparison covers them all,
  // so a single read that counts different rows makes the test fail.
  struct Lu {
    int types;
    bool calcule;
    Money trimestre, procedure, forfait, ticket;
    bool operator==(const Lu&) const = default;
  };
  auto lire = [this] {
    // A fresh wallet for each reading, so the second one cannot reuse the period or tariffs of the
    // first.
    TCDMMonnaie& m = creer();
    Lu lu;
    // The two masks are joined with a bitwise or, so 0 proves that neither read found a row.
    lu.types = m.TypesTarifRegime(Regime::Forfait4) | m.TypesTarifIndividu(Individu::MartinLea);
    // Zero days are enough here, since only whether a tariff was found is kept.
    m.CalculTarifForfait(Individu::MartinLea, 2, false, 0, Regime::Forfait4);
    lu.calcule = m.CTFTrouve;
    TtarifForfait t;
    m.ChargerTarifForfaitTrimestre(Individu::MartinLea, Regime::Forfait4, t, 0, 2);
    lu.trimestre = t.Montant;
    lu.procedure = t.MontantProcedure;
    TPorteMonnaieForfait f;
    m.TarifForfaitRegime(Regime::Forfait4, f);
    lu.forfait = f.GetMontant();
    bool plusieurs = false;
    lu.ticket = m.PrixTicketRegime(Regime::Ticket, plusieurs);
    return lu;
  };
  const Lu rien = lire();
  EXPECT_EQ(rien, (Lu{0, false, Money(), Money(), Money(), Money()}))
      << rien.types << " " << rien.calcule << " " << rien.trimestre.toString().toStdString() << " "
      << rien.procedure.toString().toStdString() << " " << rien.forfait.toString().toStdString() << " "
      << rien.ticket.toString().toStdString();
  // Without a year the same rows count again for all the reads. The mask is 1 and not 3 because it
  // covers the flat-rate regime only; the ticket's 4.20 is read separately.
  exec(U("update TARIF set ANNEE = null where REGIME in (?, ?)"), {Regime::Forfait4, Regime::Ticket});
  const Lu sansAnnee = lire();
  EXPECT_EQ(sansAnnee, (Lu{1, true, M("170.40"), M("170.40"), M("170.40"), M("4.20")}))
      << sansAnnee.types << " " << sansAnnee.calcule << " " << sansAnnee.trimestre.toString().toStdString() << " "
      << sansAnnee.procedure.toString().toStdString() << " " << sansAnnee.forfait.toString().toStdString() << " "
      << sansAnnee.ticket.toString().toStdString();
}
