// The family-quotient computation of one individual on a copy of the school
// with the family-quotient rows of platform/testing/school_quotient_aide.h
// (year 2024, quarter 2): base 3.50 a day and 3.00 a meal, tranche 2 at
// 2.00 and 1.60, aid mode on ("Aide QF").
#include "aids/quotient_familial_aide.h"
#include "aids/quotient_familial_params.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/named_lock.h"
#include "platform/base/program_state.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_quotient_aide.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <vector>

namespace {
namespace Q = Ecole::QuotientAide;
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

class QuotientAideTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    ResetProgramState();
    Q::Ajouter(*db);
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    TQuotientfamilialParams::Recreer(nullptr, nullptr);
  }
  void TearDown() override {
    ResetProgramState();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  TQuotientfamilialParams& params() { return TQuotientfamilialParams::Instance(); }
  int entier(const QString& q, const QVariantList& p = {}) { return scalar(q, p).toInt(); }
  // "aide:montant" of the individual's family-quotient aid rows of the quarter, by id.
  QString aides(int individu) {
    return scalar(S("select list(AIDE || ':' || MONTANT, ' ') from (select AIDE, MONTANT from AIDE_INDIV"
                    " where INDIVIDU = ? and ANNEE = 2024 and TRIMESTRE = 2 and PRESTATION_QUOTIENT_F is not null"
                    " order by ID)"),
                  {individu})
        .toString();
  }

  SqlConnection sql;
};

// ---------------------------------------------------------------- the edge cases, one table

struct Cas {
  const char* nom;
  int individu;
  std::function<void(TQuotientfamilialParams&)> reglages;
  const char *forfait, *aideForfait, *ticket, *aideTicket, *prixTicket;
  int jours;
};

// The individuals of the fixture with their settings and figures.
std::vector<Cas> casIndividus() {
  const auto ogil = [](TQuotientfamilialParams& p) { p.UseOGIL = true; };
  return {
      // 40 days at max(2.00, 3.50), aid 1.50 x (40 - 5 days of remittance order).
      {"aid mode", Q::Aide, nullptr, "140.00", "52.50", "0", "0", "0", 40},
      // Without aid mode the days are priced at the tranche, no aid.
      {"no aid mode", Q::Aide, [](TQuotientfamilialParams& p) { p.ModeAide = false; }, "80.00", "0", "0", "0", "0", 40},
      // 20 days of regime 21004 and 30 of 21007: one grouped row of 50 days.
      {"regime change", Q::Changement, nullptr, "175.00", "75.00", "0", "0", "0", 50},
      // The tranche's meal above the base: that price, no aid (wallet: 10 meals, 42.00).
      {"ticket tranche above base", Q::TicketHaut, nullptr, "0", "0", "42.00", "0", "4.20", 0},
      // The base meal, aid 1.40 a meal over the wallet's 10 meals.
      {"ticket from the wallet", Q::TicketTranche, nullptr, "0", "0", "30.00", "14.00", "3.00", 0},
      // DEBIT_RESA: the paid accepted passages counted (3 of 5).
      {"ticket counted", Q::Resa, nullptr, "0", "0", "9.00", "4.20", "3.00", 0},
      // Two ticket rows: counted too; the first row's price is the ticket price.
      {"two ticket rows", Q::DeuxLignes, nullptr, "0", "0", "6.00", "2.80", "5.10", 0},
      // A dated OGIL registration: each passage against its tranche.
      {"ticket from the passages", Q::Passages, ogil, "0", "0", "9.00", "4.20", "3.00", 0},
      // A boarder of the last ordinary tranche (10): the cap 2.80 a day.
      {"boarder capped", Q::Interne, ogil, "112.00", "0", "0", "0", "0", 40},
      // A limited boarder: the base meal, not his tranche's 4.20, and no aid.
      {"limited boarder", Q::InterneTicket, [](TQuotientfamilialParams& p) { p.UseOGIL = p.InterneLimited = true; },
       "0", "0", "15.00", "0", "3.00", 0},
      {"boarder not limited", Q::InterneTicket, ogil, "0", "0", "15.00", "0", "4.20", 0},
      {"next year only", Q::AnneeSuivante, nullptr, "0", "0", "0", "0", "0", 40},
      // Collège: his tranche 102 (2.20) for 40 days without aid; the aid of
      // his two dinners at 3.00 against 2.00 stays.
      {"college", Q::Collegien, [](TQuotientfamilialParams& p) { p.UseOGIL = true; p.OgilUseCollege = 1; },
       "88.00", "0", "6.00", "2.00", "2.00", 40},
      // Tranche 7 missing in 2024: the base, no aid.
      {"missing tranche", Q::TrancheAbsente, nullptr, "140.00", "0", "0", "0", "0", 40},
      {"no tariff", Q::SansTarif, nullptr, "0", "0", "0", "0", "0", 0},
  };
}

void verifier(const TQuotientFamilialAide& qf, const Cas& c) {
  EXPECT_EQ(qf.GetMontantForfait(), M(c.forfait));
  EXPECT_EQ(qf.GetAideForfait(), M(c.aideForfait));
  EXPECT_EQ(qf.GetMontantTicket(), M(c.ticket));
  EXPECT_EQ(qf.GetAideTicket(), M(c.aideTicket));
  EXPECT_EQ(qf.GetPrixTicket(), M(c.prixTicket));
  EXPECT_EQ(qf.GetNbJoursForfait(), c.jours);
}

TEST_F(QuotientAideTest, EdgeCasesOfOneIndividual) {
  for (const Cas& c : casIndividus()) {
    SCOPED_TRACE(c.nom);
    TQuotientfamilialParams::Recreer(nullptr, nullptr);
    if (c.reglages) c.reglages(params());
    TQuotientFamilialAide qf;
    qf.CalculerIndividu(c.individu);
    verifier(qf, c);
  }
}

// One object computes individual after individual, as the wallet module
// does: each gets the figures a fresh object gives him, in either order,
// and nothing of the one before is left on him, nor on an id without
// individual (his next-year-only mark included).
TEST_F(QuotientAideTest, OneObjectComputesEachIndividualOnHisOwnData) {
  std::vector<Cas> cas = casIndividus();
  TQuotientFamilialAide qf;
  int calcules = 0;
  for (int sens = 0; sens < 2; ++sens) {
    for (const Cas& c : cas) {
      SCOPED_TRACE(c.nom);
      TQuotientfamilialParams::Recreer(nullptr, nullptr);
      if (c.reglages) c.reglages(params());
      qf.CalculerIndividu(c.individu);
      verifier(qf, c);
      EXPECT_EQ(qf.AnneeSuivanteSeule, c.individu == Q::AnneeSuivante);
      qf.CalculerIndividu(21999);  // no such individual
      EXPECT_FALSE(qf.AnneeSuivanteSeule);
      EXPECT_EQ(qf.GetMontantForfait(), Money());
      EXPECT_EQ(qf.GetAideTicket(), Money());
      EXPECT_TRUE(qf.Prestations.isEmpty());
      ++calcules;
    }
    std::reverse(cas.begin(), cas.end());
  }
  EXPECT_EQ(calcules, 2 * int(cas.size()));
}

// The days of his remittance orders that his flat-rate aid leaves out:
// each order of his regime reaching his wallets of the quarter counted
// once, whatever its lines; a line taken off its order (SUPPRESSION) and an
// order marked deleted refund nothing. QF Aide: 5 days, aid 1.50 a day of
// his 40 less those days.
TEST_F(QuotientAideTest, RemittanceOrderDaysOfEachLiveOrderOnce) {
  exec(S("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE)"
         " values (21090, 21001, 1, 2, 2, 2024)"));
  const auto ordre = [&](int id, int jours, int supprime) {
    exec(S("insert into FINANCES (ID, INDIVIDU, MONTANT, TYPE_ENREG, NB_JOURS, REGIME, TRIMESTRE, ANNEE,"
           " DATE_ENCAISSEMENT, SUPPRESSION) values (?, 21001, ?, 2, ?, 21001, 2, 2024, '2025-01-21 10:00:00', ?)"),
         {id, 3.5 * jours, jours, supprime});
  };
  const auto ligne = [&](int id, int finance, int porteMonnaie, double montant, int supprime) {
    exec(S("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, VENTIL_ON, SUPPRESSION)"
           " values (?, ?, ?, ?, 1, ?)"),
         {id, finance, porteMonnaie, montant, supprime});
  };
  struct {
    const char* nom;
    std::function<void()> ajout;
    int jours;
    const char* aide;
  } cas[] = {
      {"the order of the fixture", [] {}, 5, "52.50"},
      {"that order over two of his wallets",
       [&] {
         exec(S("update VENTILATION set MONTANT = 10.00 where ID = 21001"));
         ligne(21090, 21001, 21090, 7.50, 0);
       },
       5, "52.50"},
      {"an order whose only line was taken off",
       [&] {
         ordre(21091, 3, 0);
         ligne(21091, 21091, 21001, 10.50, 1);
       },
       5, "52.50"},
      {"an order marked deleted",
       [&] {
         ordre(21092, 4, 1);
         ligne(21092, 21092, 21001, 14.00, 0);
       },
       5, "52.50"},
      {"another order of 2 days, one of its two lines taken off",
       [&] {
         ordre(21093, 2, 0);
         ligne(21093, 21093, 21001, 7.00, 0);
         ligne(21094, 21093, 21090, 7.00, 1);
       },
       7, "49.50"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    c.ajout();
    TQuotientFamilialAide qf;
    qf.CalculerIndividu(Q::Aide);
    ASSERT_EQ(qf.Prestations.size(), 1);
    EXPECT_EQ(qf.Prestations[0].JoursRemiseOrdre, c.jours);
    EXPECT_EQ(qf.GetAideForfait(), M(c.aide));
  }
}

TEST_F(QuotientAideTest, RowsFlagsAndTheWalletModuleFields) {
  TQuotientFamilialAide qf;
  qf.CalculerIndividu(Q::Changement);
  ASSERT_EQ(qf.Prestations.size(), 2);
  EXPECT_EQ(qf.Prestations[0].Regime, Q::RegimeDP4);
  EXPECT_EQ(qf.Prestations[0].Quantite, 20);
  EXPECT_EQ(qf.Prestations[1].Quantite, 30);
  ASSERT_EQ(qf.PrestationsRegroupees.size(), 1);
  const TQFPrestation& g = qf.PrestationsRegroupees[0];
  EXPECT_EQ(g.Regime, 0);
  EXPECT_EQ(g.Quantite, 50);
  EXPECT_EQ(g.Montant, M("175.00"));
  EXPECT_EQ(g.Aide, M("75.00"));
  ASSERT_EQ(qf.MontantsForfait.size(), 2);
  EXPECT_EQ(qf.MontantsForfait[0].Regime, Q::RegimeDP4);
  EXPECT_EQ(qf.MontantsForfait[0].Montant, M("70.00"));
  EXPECT_EQ(qf.MontantsForfait[1].Montant, M("105.00"));
  EXPECT_EQ(qf.GetMontantRemisePrincipe(), M("175.00"));  // the lunch is a remise-de-principe prestation
  EXPECT_TRUE(qf.TarifsForfait.TarifQuotient);
  EXPECT_TRUE(qf.TarifsForfait.TarifExiste);
  EXPECT_TRUE(qf.TarifsForfait.PrepaiementRegime);
  EXPECT_FALSE(qf.TarifsForfait.TarifMultiple);
  EXPECT_FALSE(qf.TarifsTicket.TarifExiste);
  EXPECT_EQ(qf.TrancheForfait, 2);
  EXPECT_EQ(qf.IndividuCalcule, Q::Changement);

  // The flags of the last regime priced stay.
  qf.CalculerIndividu(Q::DeuxLignes);
  EXPECT_TRUE(qf.TarifsTicket.TarifQuotient);
  EXPECT_TRUE(qf.TarifsTicket.TarifExiste);
  EXPECT_TRUE(qf.TarifsTicket.TarifMultiple);
  EXPECT_FALSE(qf.TarifsForfait.TarifExiste);
  EXPECT_FALSE(qf.TarifsForfait.TarifQuotient);
  EXPECT_TRUE(qf.PlusieursLignes);

  // Nothing to price: every flag false.
  qf.CalculerIndividu(Q::SansTarif);
  EXPECT_FALSE(qf.TarifsTicket.TarifExiste || qf.TarifsTicket.TarifQuotient || qf.TarifsForfait.TarifExiste ||
               qf.TarifsForfait.TarifQuotient || qf.PlusieursLignes);
  EXPECT_TRUE(qf.Prestations.isEmpty());
}

TEST_F(QuotientAideTest, TicketReaders) {
  struct {
    int individu;
    const char *regime, *parRepas, *prestation1, *zeroTicket;
  } cas[] = {
      // Base 3.00, tranche 1.60: 1.40 a meal; a passage costs the tranche price.
      {Q::TicketTranche, "1.60", "1.40", "1.60", "3.00"},
      // The tranche above the base: its own price, nothing per meal.
      {Q::TicketHaut, "4.20", "0", "4.20", "4.20"},
      // 5.10 without quotient and 1.60 with: no common price; the last row prices the passage.
      {Q::DeuxLignes, "0", "0", "1.60", "5.10"},
      // No ticket row: the base meal of tranche 0.
      {Q::Aide, "0", "0", "0", "3.00"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.individu);
    TQuotientFamilialAide qf;
    qf.CalculerIndividu(c.individu);
    EXPECT_EQ(qf.GetPrixTicketRegime(), M(c.regime));
    EXPECT_EQ(qf.GetAideParRepas(), M(c.parRepas));
    EXPECT_EQ(qf.GetPrixTicketPrestation(1), M(c.prestation1));
    EXPECT_EQ(qf.GetPrixTicketPrestation(2), Money());
    EXPECT_EQ(qf.GetMontantTrancheZero(2), M(c.zeroTicket));
    EXPECT_EQ(qf.GetMontantTrancheZero(1), M("3.50"));
  }
}

TEST_F(QuotientAideTest, CachedFiguresLastUntilReset) {
  TQuotientFamilialAide qf;
  qf.CalculerIndividu(Q::TicketTranche);
  EXPECT_EQ(qf.GetPrixTicket(), M("3.00"));
  EXPECT_EQ(qf.GetNbJoursForfait(), 0);
  // Changing the rows does not move the kept figures...
  qf.Prestations[0].PrixUnitaire = M("9.99");
  EXPECT_EQ(qf.GetPrixTicket(), M("3.00"));
  // ...a new computation does.
  exec(S("update QUOTIENT_FAMILIAL set MONTANT_TICKET = 3.30 where ID = 0 and ANNEE = 2024"));
  TQuotientFamilialAide neuf;
  neuf.CalculerIndividu(Q::TicketTranche);
  EXPECT_EQ(neuf.GetPrixTicket(), M("3.30"));
}

TEST_F(QuotientAideTest, TariffOfTheQuarterExists) {
  struct {
    int regime, genre;
    bool existe;
  } cas[] = {
      {Q::RegimeDP, 0, true},          {Q::RegimeDP, 1, true},          {Q::RegimeDP, 2, false},
      {Q::RegimeTicket, 2, false},     // TARIF2 0
      {Q::RegimeTicketResa, 2, true},  // TARIF2 1
      {Q::RegimeDPSansQF, 1, false},   {Q::RegimeSansTarif, 0, false},
  };
  TQuotientFamilialAide qf;
  for (const auto& c : cas) EXPECT_EQ(qf.RegimeTarifQuotientExiste(c.regime, c.genre), c.existe) << c.regime << "/" << c.genre;
  EXPECT_TRUE(qf.TarifQuotientTrimestreExiste());
  exec(S("update TARIF set USE_QUOTIENT_FAMILIAL = 0"));
  EXPECT_FALSE(qf.TarifQuotientTrimestreExiste());
}

TEST_F(QuotientAideTest, DatedModeTakesTheMostRecentYear) {
  exec(S("insert into QUOTIENT_FAMILIAL_INDIVIDU (INDIVIDU, QUOTIENT, REGIME, OGIL_ANNEE) values (?, 2, ?, 2024)"),
       {Q::SansTarif, Q::RegimeDP});
  exec(S("insert into QUOTIENT_FAMILIAL_INDIVIDU (INDIVIDU, QUOTIENT, REGIME, OGIL_ANNEE) values (?, 4, ?, 2023)"),
       {Q::SansTarif, Q::RegimeSansTarif});
  params().QuotientDate = true;
  TQuotientFamilialAide qf;
  qf.CalculerIndividu(Q::SansTarif);
  EXPECT_EQ(qf.TrancheForfait, 2);
  EXPECT_EQ(qf.Regime, Q::RegimeDP);
  EXPECT_EQ(qf.GetMontantForfait(), M("140.00"));
  EXPECT_EQ(qf.GetAideForfait(), M("60.00"));  // no remittance order for him
}

// ---------------------------------------------------------------- mends

TEST_F(QuotientAideTest, MissingTrancheGivesNoAidAndAWarning) {
  TQuotientFamilialAide qf;
  qf.CalculerIndividu(Q::TrancheAbsente);
  ASSERT_EQ(qf.Prestations.size(), 1);
  EXPECT_EQ(qf.Prestations[0].PrixUnitaire, M("3.50"));
  EXPECT_EQ(qf.GetAideForfait(), Money());
  EXPECT_EQ(qf.GetAvertissements(), QStringList{S("Tranche 7 absente de l'année 2024")});
  qf.CalculerIndividu(Q::Aide);
  EXPECT_TRUE(qf.GetAvertissements().isEmpty());
}

TEST_F(QuotientAideTest, ProratedTariffRoundedOnce) {
  // 213.00 for 70 days over 23 days: 69.9857... to the cent by the installation's rule.
  exec(S("update INDIVIDU set REGIME = ? where ID = ?"), {Q::RegimeDPSansQF, Q::SansTarif});
  exec(S("insert into RECONSTATATION (ID, INDIVIDU, ANNEE, TRIMESTRE, REGIME1, JOUR1, REGIME2, JOUR2, REGIME3, JOUR3)"
         " values (21900, ?, 2024, 2, ?, 23, 0, 0, 0, 0)"),
       {Q::SansTarif, Q::RegimeDPSansQF});
  TQuotientFamilialAide qf;
  qf.CalculerIndividu(Q::SansTarif);
  EXPECT_EQ(qf.GetMontantForfait(), M("69.98"));
  EXPECT_EQ(qf.GetMontantForfait().raw() % 100, 0);
}

TEST_F(QuotientAideTest, AidDifferenceOfHalfACent) {
  struct {
    const char *stockee, *calculee;
    bool reecrite;
  } cas[] = {{"52.50", "52.504", false}, {"52.50", "52.5049", false}, {"52.50", "52.505", false},
             {"52.50", "52.506", true},  {"52.50", "52.494", true},   {"52.50", "52.496", false}, {"52.49", "52.50", true}};
  for (const auto& c : cas)
    EXPECT_EQ(TQuotientFamilialAide::AideDifferente(M(c.stockee), M(c.calculee)), c.reecrite) << c.calculee;
}

// ---------------------------------------------------------------- the aid rows

TEST_F(QuotientAideTest, AidRowsWrittenUpdatedAndRemoved) {
  TQuotientFamilialAide::SetEcrireAidesIndiv(true);
  // A stale family-quotient aid of the dinner (no aid now): removed.
  exec(S("insert into AIDES (ID, DESIGNATION, PRESTATION_QUOTIENT_F, SOUS_SERVICE_QUOTIENT_F) values (21901, 'x', 2, 1)"));
  exec(S("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, TRIMESTRE, ANNEE, MONTANT, PRESTATION_QUOTIENT_F, QF_SOUS_SERVICE)"
         " values (21901, 21901, ?, 2, 2024, 5.00, 2, 1)"),
       {Q::Aide});
  // Another quarter's row stays.
  exec(S("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, TRIMESTRE, ANNEE, MONTANT, PRESTATION_QUOTIENT_F, QF_SOUS_SERVICE)"
         " values (21902, 21901, ?, 1, 2024, 5.00, 2, 1)"),
       {Q::Aide});
  TQuotientFamilialAide qf;
  qf.CalculerIndividu(Q::Aide);
  // The catalogue aid of the lunch's flat rate exists (21001): used.
  EXPECT_EQ(aides(Q::Aide), S("21001:52.50"));
  EXPECT_EQ(entier(S("select count(*) from AIDE_INDIV where ID = 21902")), 1);
  const QVariant date = scalar(S("select DATE_ATTRIBUTION from AIDE_INDIV where INDIVIDU = ? and AIDE = 21001"), {Q::Aide});

  // Computed again: the same row, untouched.
  qf.CalculerIndividu(Q::Aide);
  EXPECT_EQ(aides(Q::Aide), S("21001:52.50"));
  EXPECT_EQ(scalar(S("select DATE_ATTRIBUTION from AIDE_INDIV where INDIVIDU = ? and AIDE = 21001"), {Q::Aide}), date);
  // A cent away: rewritten. A second row of the same aid: removed.
  exec(S("update AIDE_INDIV set MONTANT = 52.49 where INDIVIDU = ? and AIDE = 21001"), {Q::Aide});
  exec(S("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, TRIMESTRE, ANNEE, MONTANT, PRESTATION_QUOTIENT_F, QF_SOUS_SERVICE)"
         " values (21990, 21001, ?, 2, 2024, 52.50, 1, 1)"),
       {Q::Aide});
  qf.CalculerIndividu(Q::Aide);
  EXPECT_EQ(aides(Q::Aide), S("21001:52.50"));

  // A ticket aid: its catalogue aid created with its name.
  qf.CalculerIndividu(Q::TicketTranche);
  const int aide = entier(S("select ID from AIDES where PRESTATION_QUOTIENT_F = 1 and SOUS_SERVICE_QUOTIENT_F = 2"));
  EXPECT_GT(aide, 0);
  EXPECT_EQ(scalar(S("select DESIGNATION from AIDES where ID = ?"), {aide}).toString(), S("Aide QF - Déjeuner - Ticket"));
  EXPECT_EQ(aides(Q::TicketTranche), QString::number(aide) + S(":14.00"));

  // Collège: every family-quotient aid row of the quarter goes.
  params().OgilUseCollege = 1;
  ASSERT_EQ(aides(Q::Collegien), S("21001:12.00"));
  qf.CalculerIndividu(Q::Collegien);
  EXPECT_EQ(aides(Q::Collegien), QString());
}

// A catalogue aid's name keeps its prestation and kind whatever the length
// of the aid designation typed (the column keeps 100 characters).
TEST_F(QuotientAideTest, ALongAidDesignationLeavesTheCatalogueNameItsPrestationAndKind) {
  TQuotientFamilialAide::SetEcrireAidesIndiv(true);
  const QString longue = S("Aide à la restauration scolaire de l'établissement Jean-Moulin — quotient familial départemental");
  ASSERT_LE(longue.size(), 100);
  ASSERT_GT(longue.size(), 90);
  params().AideDesignation = longue;
  TQuotientFamilialAide qf;
  qf.CalculerIndividu(Q::TicketTranche);
  const QString nom =
      scalar(S("select DESIGNATION from AIDES where PRESTATION_QUOTIENT_F = 1 and SOUS_SERVICE_QUOTIENT_F = 2")).toString();
  EXPECT_TRUE(nom.endsWith(S(" - Déjeuner - Ticket"))) << nom.toStdString();
  EXPECT_TRUE(longue.startsWith(nom.chopped(int(S(" - Déjeuner - Ticket").size())))) << nom.toStdString();
  EXPECT_EQ(nom.size(), 100);
}

TEST_F(QuotientAideTest, AidRowsOnlyOutsideTransactionsAndPeriods) {
  // Switch off: nothing written.
  TQuotientFamilialAide qf;
  qf.CalculerIndividu(Q::Aide);
  EXPECT_EQ(aides(Q::Aide), QString());
  TQuotientFamilialAide::SetEcrireAidesIndiv(true);
  // Period mode: nothing.
  qf.Reinitialiser();
  qf.IndividuCalcule = Q::Aide;
  qf.Calculer(DateTime::fromDate(2025, 1, 6), DateTime::fromDate(2025, 2, 28));
  EXPECT_EQ(qf.GetAideForfait(), M("52.50"));
  EXPECT_EQ(aides(Q::Aide), QString());
  // Inside a transaction of the connection (a decision, a run): nothing.
  sql.StartTransaction();
  qf.CalculerIndividu(Q::Aide);
  sql.Commit();
  EXPECT_EQ(aides(Q::Aide), QString());
  // Another workstation holds the individual's aids: left to it.
  SqlConnection autre;
  auto attachement = attachAgain();
  autre.UseAttachment(attachement.get());
  TLock verrou(S("QuotientFamilialAides"), &autre);
  verrou.AddLockRow(S("QF_AIDES"), QString::number(Q::Aide));
  ASSERT_TRUE(verrou.Acquire());
  qf.CalculerIndividu(Q::Aide);
  EXPECT_EQ(aides(Q::Aide), QString());
  verrou.Release();
  // Then written, once, from either workstation.
  qf.CalculerIndividu(Q::Aide);
  EXPECT_EQ(aides(Q::Aide), S("21001:52.50"));
  SetGlobalConnection(&autre);
  {
    TQuotientFamilialAide surAutre;
    surAutre.CalculerIndividu(Q::Aide);
  }
  SetGlobalConnection(&sql);
  EXPECT_EQ(aides(Q::Aide), S("21001:52.50"));
  autre.Close();
}

// ---------------------------------------------------------------- periods

TEST_F(QuotientAideTest, TicketAidOfAPeriod) {
  const DateTime janvier = DateTime::fromDate(2025, 1, 1), fevrier = DateTime::fromDate(2025, 2, 5),
                 mars = DateTime::fromDate(2025, 3, 31);
  TQuotientFamilialAide qf;
  // Passages counted within the days (15/01 and 05/02, whole days).
  EXPECT_EQ(qf.GetAideTicketPeriode(Q::Resa, janvier, fevrier), M("2.80"));
  EXPECT_EQ(qf.GetAideTicketPeriode(Q::Resa, janvier, mars), M("4.20"));
  // After a collège pupil, the period's individual is not one.
  params().OgilUseCollege = 1;
  qf.CalculerIndividu(Q::Collegien);
  ASSERT_TRUE(qf.Collegien);
  EXPECT_EQ(qf.GetAideTicketPeriode(Q::Resa, janvier, fevrier), M("2.80"));
  EXPECT_FALSE(qf.Collegien);
  // The aids the passages carry.
  EXPECT_EQ(qf.GetSommeAidePassages(Q::Passages, janvier, fevrier), M("2.80"));
  EXPECT_EQ(qf.GetSommeAidePassages(Q::Passages, janvier, mars), M("4.20"));
  TQuotientfamilialParams& p = params();
  p.ColonneAidePassage = p.NewCalculResa = p.UseOGIL = true;
  EXPECT_EQ(qf.GetAideTicketPeriode(Q::Passages, janvier, DateTime::fromDate(2025, 1, 31)), M("1.40"));
}
}  // namespace
