// The money checks of the decision on the school's copy, with the real
// balances engine: the ticket and flat-rate wallets of the restaurant, the
// cafeteria and common-room wallets, the photocopier's counters, the
// pending pre-receipts, and what a paid reservation shows without a charge.
#include "access/acces_exception.h"
#include "access/decision_test_support.h"
#include "aids/bourse_dm.h"
#include "aids/bourses.h"
#include "aids/quotient_familial_aide.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/limite_conso.h"
#include "finance/porte_monnaie.h"
#include "finance/pre_encaissement_dm.h"
#include "foundation/common/amount_routines.h"
#include "foundation/data/logger.h"
#include "platform/testing/qt_printers.h"
#include <functional>
#include <gtest/gtest.h>
#include <optional>

// Runs access decisions against a seeded database and compares the outcome left on the engine
// (permission, refusal code, wallet used, balance shown) with amounts worked out by hand. A test
// first inserts wallet rows and settings, then presents Tom or Flore at the self's reader or
// directly at a service, adjusts public fields such as the price or the forced flag, and calls
// Decider(). That order matters, because the decision reads the rows and fields as they stand when
// it runs. The fixture seeds the tariffs and individuals and releases the pre-receipt module
// around each test; the parameterised suites share one test body and differ by their case tables.
static void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString(); }

namespace {

// Amounts are written as text and can carry four decimals, as 3.4150 does. Half a cent is 50 raw
// units in the money check, so one raw unit is 0.0001 and the sub-cent cases are held without a
// floating-point literal.
Money M(const char* texte) { return Money::fromString(QString::fromLatin1(texte)); }

// Tuesday 18 March 2025 at noon, away from the weeks the other tests count.
const DateTime Mardi = DateTime::fromDateTime(2025, 3, 18, 12, 0);

namespace Coin {
// The same number serves as Tom's ID, his badge and his regime in the seeded rows, so changing it
// here means changing the SQL texts too: they spell the numbers out.
constexpr int Tom = 12900;    // regime 12900: tickets at 3.10, cafeteria at 1.20, copies at 0.10, all prepaid
constexpr int Flore = 12901;  // regime 12901: a flat rate of 95.00 for the 95 days of the quarter, prepaid
// Equal to Flore's ID without clashing with it: each constant is a key in its own table, here
// PRESTATION. The same goes for the tariffs and wallets below.
constexpr int Cafeteria = 12901;
constexpr int Photocopieur = 12902;
constexpr int TarifTicket = 12900;
constexpr int TarifCafeteria = 12901;
constexpr int TarifForfait = 12903;
// Wallets each case inserts as it needs them.
constexpr int TicketTom = 12900;
constexpr int ForfaitFlore = 12901;
// Flore's cafeteria wallet also takes this ID in the single-account flat-rate test; the row's
// INDIVIDU column decides whose wallet it is, not the constant.
constexpr int CafetTom = 12902;
constexpr int PhotocopieTom = 12903;
// Tom's ticket wallets for the first and third quarters. They need IDs of their own because they
// stand beside the current quarter's wallet in the same test.
constexpr int TicketTomT1 = 12904;
constexpr int TicketTomT3 = 12906;
constexpr int CompteurTom = 12900;
constexpr int PreEncaissement = 12900;
}  // namespace Coin

// The lunch (prestation 1, at the self's reader 1) priced for two regimes;
// a cafeteria and a photocopier open every day, without reader.
const std::vector<const char*> CoinMonnaie = {
    "insert into PRESTATION (ID, DESIGNATION, SERVICE, NB_PLACE, NB_RESERVATION) values (12901, 'Cafétéria monnaie', 5,"
    " 0, 0)",
    "insert into PRESTATION (ID, DESIGNATION, SERVICE, NB_PLACE, NB_RESERVATION) values (12902, 'Copies monnaie', 7,"
    " 0, 0)",
    "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
    " SAMEDI, DIMANCHE) values (12901, 1, 12901, 1, 12901, 1, 1, 1, 1, 1, 1, 1)",
    "insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) values (12901, 12901, '1899-12-30 07:00:00',"
    " '1899-12-30 19:00:00')",
    "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
    " SAMEDI, DIMANCHE) values (12902, 1, 12902, 1, 12902, 1, 1, 1, 1, 1, 1, 1)",
    "insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) values (12902, 12902, '1899-12-30 07:00:00',"
    " '1899-12-30 19:00:00')",
    "insert into REGIME (ID, DESIGNATION, NPASSAGERESTO, NPASSAGESCAFETERIA, NPASSAGESACCES, NPASSAGESPHOTOCOPIE,"
    " N_PRE_ENCAISSEMENT) values (12900, 'MONNAIE TICKET', 5, 5, 100, 5, 2)",
    "insert into REGIME (ID, DESIGNATION, NPASSAGERESTO, NPASSAGESCAFETERIA, NPASSAGESACCES, NPASSAGESPHOTOCOPIE,"
    " N_PRE_ENCAISSEMENT) values (12901, 'MONNAIE FORFAIT', 5, 5, 100, 5, 2)",
    "insert into TARIF (ID, PRESTATION, REGIME, TARIF1, TARIF2, TARIF3, FORFAIT_TICKET, PREPAIEMENT, NB_JOUR_SEM, ANNEE)"
    " values (12900, 1, 12900, 3.10, 3.10, 3.10, 2, 1, 0, 2024)",
    "insert into TARIF (ID, PRESTATION, REGIME, TARIF1, TARIF2, TARIF3, FORFAIT_TICKET, PREPAIEMENT, NB_JOUR_SEM, ANNEE)"
    " values (12901, 12901, 12900, 1.20, 1.20, 1.20, 2, 1, 0, 2024)",
    "insert into TARIF (ID, PRESTATION, REGIME, TARIF1, TARIF2, TARIF3, FORFAIT_TICKET, PREPAIEMENT, PHOTOCOPIES_GRATUIT,"
    " ANNEE) values (12902, 12902, 12900, 0.10, 0.10, 0.10, 2, 1, 4, 2024)",
    "insert into TARIF (ID, PRESTATION, REGIME, TARIF1, TARIF2, TARIF3, JOUR1, JOUR2, JOUR3, FORFAIT_TICKET, PREPAIEMENT,"
    " NB_JOUR_SEM, ANNEE) values (12903, 1, 12901, 95.00, 95.00, 95.00, 95, 95, 95, 1, 1, 0, 2024)",
    "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
    " SAMEDI, DIMANCHE, DEBUT, FIN, TARIF) values (12903, 1, 1, 3, 12900, 1, 1, 1, 1, 1, 1, 1,"
    " '1899-12-30 11:00:00', '1899-12-30 14:00:00', 12900)",
    "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
    " SAMEDI, DIMANCHE, DEBUT, FIN, TARIF) values (12904, 1, 12901, 3, 12900, 1, 1, 1, 1, 1, 1, 1,"
    " '1899-12-30 07:00:00', '1899-12-30 19:00:00', 12901)",
    "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
    " SAMEDI, DIMANCHE, DEBUT, FIN, TARIF) values (12905, 1, 12902, 3, 12900, 1, 1, 1, 1, 1, 1, 1,"
    " '1899-12-30 07:00:00', '1899-12-30 19:00:00', 12902)",
    "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
    " SAMEDI, DIMANCHE, DEBUT, FIN, TARIF) values (12906, 1, 1, 3, 12901, 1, 1, 1, 1, 1, 1, 1,"
    " '1899-12-30 11:00:00', '1899-12-30 14:00:00', 12903)",
    "insert into INDIVIDU (ID, NOM, PRENOM, BADGE, MODELEBADGE, REGIME, STATUT, ETABLISSEMENT)"
    " values (12900, 'MONNAIE', 'Tom', 12900, 0, 12900, 1, 1)",
    "insert into INDIVIDU (ID, NOM, PRENOM, BADGE, MODELEBADGE, REGIME, STATUT, ETABLISSEMENT)"
    " values (12901, 'MONNAIE', 'Flore', 12901, 0, 12901, 1, 1)",
};

// A wallet row: restaurant ones (services 1 and 4) of a quarter, the others of the year.
struct Porte {
  int id;
  int individu;
  int service;
  int sousService;  // 0: none
  // Amount paid in, as text for M(). Nothing is consumed when the row is inserted, so this is also
  // the starting balance of a ticket or yearly wallet.
  const char* paye;
  // With 1 the tariff's PREPAIEMENT decides whether a shortage refuses the passage; with 0 the
  // wallet's own flag below decides.
  int respectRegime = 1;
  // Has an effect only when respectRegime is 0. A wallet that follows its regime may hold the
  // opposite value without changing the outcome.
  int prepaiement = 1;
  // Authorised overdraft. It adds to what the ticket wallet can pay only when
  // PARAM_APPLI.GESTION_DECOUVERT is 1, and it never appears in the balance shown.
  const char* decouvert = "0";
  // Quarter of a restaurant wallet, written for services 1 and 4 only; the helper stores null for
  // the others. The default is the quarter the decisions run in until a test changes
  // TRIMESTRECOURANT.
  int trimestre = 2;
};

// Common ground of the money tests: the base fixture supplies the database, the datasets and the
// engine, and this one adds the priced prestations, the two individuals and helpers to insert
// wallets and present someone.
class MonnaieTest : public DecisionTest {
protected:
  // The base comes first, since seeding needs its database. The pre-receipt module is reached
  // through a free function and so outlives a test; releasing it here keeps a module left by an
  // earlier test from answering in this one.
  void SetUp() override {
    DecisionTest::SetUp();
    LibererPreEncaissementDM();
    semer(CoinMonnaie);
  }
  // Reverse order of SetUp: the pre-receipt module goes while the base fixture is still standing.
  void TearDown() override {
    LibererPreEncaissementDM();
    DecisionTest::TearDown();
  }
  // Inserts one wallet for school year 2024, the one that contains March 2025. A sub-service of 0
  // is stored as null, and CONSOMME is left out, so a test that needs past consumption updates the
  // row afterwards.
  void porteMonnaie(const Porte& p) {
    // The quarter is part of a restaurant wallet's identity, while the cafeteria, common-room and
    // photocopier wallets run for the whole year and must carry a null quarter.
    const bool resto = p.service == 1 || p.service == 4;
    exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, PAYE, RESPECT_REGIME,"
           " PREPAIEMENT, DECOUVERT) values (?, ?, ?, ?, ?, 2024, ?, ?, ?, ?)"),
         {p.id, p.individu, p.service, p.sousService ? QVariant(p.sousService) : QVariant(),
          resto ? QVariant(p.trimestre) : QVariant(), M(p.paye).toString(), p.respectRegime, p.prepaiement,
          M(p.decouvert).toString()});
  }
  // The individual presented by hand at the self's reader.
  TAllowAcces& auSelf(int individu, DateTime moment = Mardi) {
    TAllowAcces& a = moteur();
    a.SetIndividu(individu);
    // Type 1 is a passage entered by hand. The restaurant's money check does not look at it, but
    // the photocopier's does when it weighs the number of copies asked.
    a.TypePassage = 1;
    a.SetLecteur(1);
    a.SetDateHeure(moment);
    return a;
  }
  // Names the service directly, because the seeded cafeteria and photocopier have no reader.
  // TypePassage is left alone here, which is why the photocopier case entered by hand sets it
  // through its own adjustment.
  TAllowAcces& auService(int individu, int service, DateTime moment = Mardi) {
    TAllowAcces& a = moteur();
    a.SetIndividu(individu);
    a.SetService(service);
    a.SetDateHeure(moment);
    return a;
  }
  // The module is released after the switch is set, so that one built before it cannot go on being
  // used. Without this call preEncaissementPossible() answers no at its first test and a shortage
  // stays a refusal.
  void preEncaissementsActifs() {
    TPreEncaissementDM::SetPreEncaissementActiver(true);
    LibererPreEncaissementDM();
  }
  int nombre(const QString& sql, const QVariantList& valeurs = {}) { return scalar(sql, valeurs).toInt(); }
};

// ------------------------------------------------------------------ tickets

struct CasTicket {
  const char* nom;
  const char* paye;
  // SQL run after the wallet is inserted and before the decision, so a case can change the tariff
  // or the general settings on top of the common seed.
  std::vector<const char*> reglages;
  // Adjusts the engine once the individual is presented and before Decider(); left empty when the
  // case needs no change.
  std::function<void(TAllowAcces&)> regler;
  bool autorise;
  // Without a value the balance is not compared. For a refusal it is the untouched balance, since
  // ControleSolde() throws before it consumes anything.
  std::optional<const char*> solde;  // after the passage
  // Whole meals the remaining balance still pays, compared for allowed passages only:
  // CheckFinance() sets it to 0 at its start and ControleSolde() fills it as its last step.
  int creditRepas = 0;
  // The wallet's rules. The amount written here is never used: the test replaces it with the
  // case's own paye, so a case overrides this member only for the regime flag, the prepayment flag
  // or the overdraft.
  Porte porte{Coin::TicketTom, Coin::Tom, 1, 2, "0"};
};
// Gives GoogleTest the case's name to print in a failure instead of the raw bytes of the struct.
// It is found through the argument's namespace, so it must stay beside the struct; the other case
// types follow the same pattern.
void PrintTo(const CasTicket& c, std::ostream* os) { *os << c.nom; }

class TicketTest : public MonnaieTest, public ::testing::WithParamInterface<CasTicket> {};

TEST_P(TicketTest, WalletPaysTheMeal) {
  const CasTicket& c = GetParam();
  // The parameter is const and shared, so the wallet is copied before its amount is filled in.
  Porte porte = c.porte;
  porte.paye = c.paye;
  porteMonnaie(porte);
  semer(c.reglages);
  TAllowAcces& a = auSelf(Coin::Tom);
  if (c.regler) c.regler(a);
  a.Decider();
  EXPECT_EQ(a.Autorise, c.autorise) << a.Message.toStdString();
  EXPECT_EQ(int(a.CodeRefus), c.autorise ? 0 : 1);
  // ControleSolde() throws the refusal with an empty text, so these words and their trailing space
  // are added on the way out of the decision. An allowed passage must leave no message at all.
  EXPECT_EQ(a.Message, c.autorise ? QString() : U("Droits épuisés. "));
  EXPECT_TRUE(a.FinanceControlee);
  // Expected for refusals too, because the wallet is identified before the balance is compared
  // with the price.
  EXPECT_EQ(a.IdPorteMonnaie, Coin::TicketTom);
  if (c.solde) {
    EXPECT_EQ(a.Solde, M(*c.solde));
  }
  if (c.autorise) {
    EXPECT_EQ(a.CreditRepas, c.creditRepas);
  }
  // The consumption is taken in memory only: the row is as it was.
  EXPECT_EQ(scalar(U("select CONSOMME from PORTE_MONNAIE where ID = ?"), {Coin::TicketTom}).value<Money>(), Money());
  // Deciding writes no passage; that is left to a separate ValiderPassage() call, which this test
  // does not make.
  EXPECT_EQ(nombre(U("select count(*) from PASSAGE where INDIVIDU = ?"), {Coin::Tom}), 0);
}

// Builds an adjustment that sets a price before the decision. The money check takes the tariff's
// price only when PrixUnitaire is zero, so a price set here is kept. The captured pointer must
// outlive the case, which a string literal does.
const auto prix = [](const char* p) { return [p](TAllowAcces& a) { a.PrixUnitaire = M(p); }; };
// Forces the passage: the check still works out and consumes the balance but skips the refusal,
// which is how a case can end on a negative amount.
const auto sansRefus = [](TAllowAcces& a) { a.SansRefusFinance = true; };

// The tariff is 3.10. From 10.00, 6.90 is left, which pays two more whole meals. With an overdraft
// of 1.50, 2.00 can pay up to 3.50 and passes showing -1.10, while 1.00 reaches 2.50 and is
// refused. The two own-rule cases set the tariff and the wallet against each other to show that
// the wallet's flag wins when it does not follow the regime. A price of zero skips the shortage
// test.
INSTANTIATE_TEST_SUITE_P(
    Cas, TicketTest,
    ::testing::Values(
        CasTicket{"enough_for_two_more", "10.00", {}, {}, true, "6.90", 2},
        CasTicket{"exactly_the_price", "3.10", {}, {}, true, "0", 0},
        CasTicket{"short_of_money", "2.00", {}, {}, false, "2.00"},
        // Not refused: the balance shown is the debt, no credit making up for it.
        CasTicket{"short_but_forced", "2.00", {}, sansRefus, true, "-1.10", 0},
        CasTicket{"overdraft_covers_the_shortage", "2.00", {"update PARAM_APPLI set GESTION_DECOUVERT = 1"}, {}, true,
                  "-1.10", 0, Porte{Coin::TicketTom, Coin::Tom, 1, 2, "0", 1, 1, "1.50"}},
        CasTicket{"overdraft_too_small", "1.00", {"update PARAM_APPLI set GESTION_DECOUVERT = 1"}, {}, false, "1.00", 0,
                  Porte{Coin::TicketTom, Coin::Tom, 1, 2, "0", 1, 1, "1.50"}},
        CasTicket{"overdraft_not_managed", "2.00", {"update PARAM_APPLI set GESTION_DECOUVERT = 0"}, {}, false, "2.00",
                  0, Porte{Coin::TicketTom, Coin::Tom, 1, 2, "0", 1, 1, "1.50"}},
        CasTicket{"postpaid_tariff", "0", {"update TARIF set PREPAIEMENT = 0 where ID = 12900"}, {}, true, "-3.10", 0},
        CasTicket{"wallet_with_its_own_postpaid_rule", "0", {}, {}, true, "-3.10", 0,
                  Porte{Coin::TicketTom, Coin::Tom, 1, 2, "0", 0, 0}},
        CasTicket{"wallet_with_its_own_prepaid_rule", "0", {"update TARIF set PREPAIEMENT = 0 where ID = 12900"}, {},
                  false, "0", 0, Porte{Coin::TicketTom, Coin::Tom, 1, 2, "0", 0, 1}},
        CasTicket{"free_meal_never_short", "0", {"update TARIF set TARIF1 = 0, TARIF2 = 0, TARIF3 = 0 where ID = 12900"},
                  {}, true, "0", 0}),
    [](const ::testing::TestParamInfo<CasTicket>& i) { return std::string(i.param.nom); });

// ------------------------------------------------------------------ prices below the cent

// A price with digits below the cent is checked as it will be charged: at
// the installation's cent (general/ArrondiVrai: the nearest cent, a half to
// the even cent, or the cent below). What the decision shows after the passage is then what
// the wallet holds once the passage is recorded, and never less than zero
// when the check let the passage through on a prepaid wallet.
struct CasCentime {
  const char* nom;
  // First argument of SetReglesArrondi(): true rounds to the nearest cent, false drops to the cent
  // below. Every price is tried under both rules.
  bool auCentLePlusProche;
  int service;  // 1 the ticket wallet, 5 the cafeteria's
  const char* paye;
  const char* prix;
  bool autorise;
  const char* solde;    // shown after the decision
  // Read for allowed cases only, as a refused one ends before anything is recorded.
  const char* montant;  // recorded on the passage when allowed
};
void PrintTo(const CasCentime& c, std::ostream* os) { *os << c.nom; }

class CentimeTest : public MonnaieTest, public ::testing::WithParamInterface<CasCentime> {};

// Compares three figures for one price: the balance shown by the decision, the amount written on
// the passage, and what the wallet row holds afterwards. A check and a recording that rounded
// differently would make them disagree.
TEST_P(CentimeTest, ThePriceIsCheckedAtTheCentItIsCharged) {
  const CasCentime& c = GetParam();
  // Must precede the decision, since both ControleSolde() and controleCafeteria() round the price
  // with the rule in force when they run.
  SetReglesArrondi(c.auCentLePlusProche, false);
  const bool ticket = c.service == 1;
  const int id = ticket ? Coin::TicketTom : Coin::CafetTom;
  // Sub-service 2 marks a ticket wallet of the restaurant, as 1 marks a flat-rate one; the
  // cafeteria has none.
  porteMonnaie({id, Coin::Tom, c.service, ticket ? 2 : 0, c.paye});
  TAllowAcces& a = ticket ? auSelf(Coin::Tom) : auService(Coin::Tom, c.service);
  a.PrixUnitaire = M(c.prix);
  a.Decider();
  EXPECT_EQ(a.Autorise, c.autorise) << a.Message.toStdString();
  EXPECT_EQ(int(a.CodeRefus), c.autorise ? 0 : 1);
  EXPECT_EQ(a.IdPorteMonnaie, id);
  EXPECT_EQ(a.Solde, M(c.solde));
  if (!a.Autorise) return;
  // Unlike in the other suites the passage is really recorded, and the ID returned is that of the
  // new PASSAGE row.
  const int passage = a.ValiderPassage();
  if (c.autorise) {
    EXPECT_EQ(scalar(U("select MONTANT from PASSAGE where ID = ?"), {passage}).value<Money>(), M(c.montant));
  }
  // The wallet's own balance, through the database's triggers.
  const Money reste =
      scalar(U("select PAYE - coalesce(CONSOMME, 0) from PORTE_MONNAIE where ID = ?"), {id}).value<Money>();
  // The decision took the price in memory, while this figure comes from the consumption stored
  // after the recording. For 3.42 paid and 3.4150 at the cent below, both must give 0.01.
  EXPECT_EQ(reste, a.Solde) << "shown after the passage";
  EXPECT_GE(reste.sign(), 0) << reste.toString().toStdString();
}

// Once the price is rounded, a shortage is a whole number of cents. For 3.41 against 3.42 the
// difference is -100 raw units, under the tolerance of -50, so it refuses. Unrounded, 3.41 against
// 3.4150 would give exactly -50 and pass. The same boundaries are tried on the cafeteria because
// it rounds in a method of its own.
INSTANTIATE_TEST_SUITE_P(
    Cas, CentimeTest,
    ::testing::Values(
        // 3.4150 against 3.41 left: charged 3.42 at the nearest cent, so refused; 3.41 at the cent below.
        CasCentime{"ticket_a_cent_short_nearest", true, 1, "3.41", "3.4150", false, "3.41", ""},
        CasCentime{"ticket_a_cent_short_cent_below", false, 1, "3.41", "3.4150", true, "0", "3.41"},
        // Less than half a cent short: 3.10 under either rule, which the wallet pays.
        CasCentime{"ticket_short_by_less_than_half_a_cent_nearest", true, 1, "3.10", "3.104", true, "0", "3.10"},
        CasCentime{"ticket_short_by_less_than_half_a_cent_cent_below", false, 1, "3.10", "3.104", true, "0", "3.10"},
        // More than half a cent short: 3.11 at the nearest cent, 3.10 at the cent below.
        CasCentime{"ticket_short_by_more_than_half_a_cent_nearest", true, 1, "3.10", "3.106", false, "3.10", ""},
        CasCentime{"ticket_short_by_more_than_half_a_cent_cent_below", false, 1, "3.10", "3.106", true, "0", "3.10"},
        CasCentime{"ticket_leaves_a_cent_nearest", true, 1, "3.42", "3.4150", true, "0", "3.42"},
        CasCentime{"ticket_leaves_a_cent_cent_below", false, 1, "3.42", "3.4150", true, "0.01", "3.41"},
        CasCentime{"cafeteria_a_cent_short_nearest", true, 5, "1.21", "1.2150", false, "1.21", ""},
        CasCentime{"cafeteria_a_cent_short_cent_below", false, 5, "1.21", "1.2150", true, "0", "1.21"},
        CasCentime{"cafeteria_short_by_more_than_half_a_cent_nearest", true, 5, "1.20", "1.206", false, "1.20", ""},
        CasCentime{"cafeteria_short_by_more_than_half_a_cent_cent_below", false, 5, "1.20", "1.209", true, "0",
                   "1.20"}),
    [](const ::testing::TestParamInfo<CasCentime>& i) { return std::string(i.param.nom); });

// The tariff of 3.10 would pass both times, so the refusal at 5.50 can come only from the price
// given by hand.
TEST_F(MonnaieTest, ManualPriceIsChargedInsteadOfTheTariff) {
  porteMonnaie({Coin::TicketTom, Coin::Tom, 1, 2, "5.00"});
  TAllowAcces& a = auSelf(Coin::Tom);
  a.PrixUnitaire = M("4.50");
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  EXPECT_EQ(a.PrixUnitaire, M("4.50"));
  EXPECT_EQ(a.Solde, M("0.50"));
  // The first decision recorded nothing, so the wallet still holds 5.00 here and not 0.50; it is
  // short because the new price is 5.50.
  TAllowAcces& b = auSelf(Coin::Tom);
  b.PrixUnitaire = M("5.50");
  b.Decider();
  EXPECT_EQ(int(b.CodeRefus), 1);
}

// A workstation left open across a change of quarter: the next decision
// prices the meal at the new quarter's tariff and checks the new quarter's
// wallet, as its balances do.
TEST_F(MonnaieTest, TheNextDecisionAfterAChangeOfQuarterUsesTheNewQuarter) {
  // Only the third quarter's price is moved away from 3.10, so the price found after the change
  // shows which of the three tariff columns was read.
  exec(U("update TARIF set TARIF3 = 9.99 where ID = ?"), {Coin::TarifTicket});
  porteMonnaie({Coin::TicketTom, Coin::Tom, 1, 2, "5.00"});
  // A wallet of the same individual and sub-service for the next quarter. Its balance is large
  // enough for the new price, so a refusal would point at the wrong wallet.
  porteMonnaie({Coin::TicketTomT3, Coin::Tom, 1, 2, "20.00", 1, 1, "0", 3});
  TAllowAcces& avant = auSelf(Coin::Tom);
  avant.Decider();
  ASSERT_TRUE(avant.Autorise) << avant.Message.toStdString();
  EXPECT_EQ(avant.PrixUnitaire, M("3.10"));
  EXPECT_EQ(avant.IdPorteMonnaie, Coin::TicketTom);
  EXPECT_EQ(avant.Solde, M("1.90"));

  // Moves the current quarter in the database alone; no engine is told of it. The second decision
  // must read it again, and then 20.00 less 9.99 leaves 10.01 on the third quarter's wallet.
  exec(U("update PARAMETRES_GENERAUX set TRIMESTRECOURANT = 3"));
  TAllowAcces& apres = auSelf(Coin::Tom);
  apres.Decider();
  ASSERT_TRUE(apres.Autorise) << apres.Message.toStdString();
  EXPECT_EQ(apres.PrixUnitaire, M("9.99"));
  EXPECT_EQ(apres.IdPorteMonnaie, Coin::TicketTomT3);
  EXPECT_EQ(apres.Solde, M("10.01"));
}

// ------------------------------------------------------------------ the credit of the distribution

// A scholarship module whose individual has capped aids the wallets did
// not need (their balances are not negative): the distribution leaves them over.
class AidesPlafonneesRestantes : public TBourseDM {
public:
  explicit AidesPlafonneesRestantes(Money montant) : TBourseDM(nullptr, nullptr, false), montant_(montant) {}
  // The amount is set after the base has loaded the individual, so that nothing the base does
  // while loading can replace the scripted figure.
  void ChargerIndividu(int individu) override {
    TBourseDM::ChargerIndividu(individu);
    AidesPlafonnees = montant_;
  }

private:
  Money montant_;
};

struct CasCredit {
  const char* nom;
  // Capped aids given to the scholarship module. As no wallet starts below zero, the distribution
  // has nothing to fill and the whole amount comes back as CreditSupplementaire.
  const char* aides;
  const char* paye;
  bool autorise;
  const char* solde;
};
void PrintTo(const CasCredit& c, std::ostream* os) { *os << c.nom; }

class CreditTest : public MonnaieTest, public ::testing::WithParamInterface<CasCredit> {};

TEST_P(CreditTest, CreditOfTheDistributionCoversTheTicket) {
  const CasCredit& c = GetParam();
  porteMonnaie({Coin::TicketTom, Coin::Tom, 1, 2, c.paye});
  // Declared before the balances engine, which keeps a pointer to it: locals are destroyed in
  // reverse order, so the module outlives the engine that uses it.
  AidesPlafonneesRestantes bourses(M(c.aides));
  TCalculSoldes calcul;
  calcul.SetBourseDM(&bourses);
  TAllowAcces& a = auSelf(Coin::Tom);
  // Binding an engine makes the money check use it instead of building its own, which is how the
  // scripted aids reach the decision.
  a.SetCalculSoldes(&calcul);
  a.Decider();
  EXPECT_EQ(a.CreditSupplementaire, M(c.aides));
  EXPECT_EQ(a.Autorise, c.autorise) << a.Message.toStdString();
  EXPECT_EQ(a.Solde, M(c.solde));
  // The engine's own wallets are the ones the decision consumed on.
  EXPECT_EQ(a.PMTicket, calcul.GetPorteMonnaieTicket());
}

INSTANTIATE_TEST_SUITE_P(
    Cas, CreditTest,
    ::testing::Values(
        // 2.00 + 1.50 - 3.10 leaves 0.40: the debt of 1.10 is covered, nothing shown owing.
        CasCredit{"credit_covers_the_shortage", "1.50", "2.00", true, "0"},
        CasCredit{"credit_covers_part_of_the_debt", "1.20", "1.90", true, "0"},
        CasCredit{"credit_too_small", "1.00", "2.00", false, "2.00"},
        CasCredit{"no_credit", "0", "2.00", false, "2.00"},
        CasCredit{"credit_not_needed", "1.50", "5.00", true, "1.90"}),
    [](const ::testing::TestParamInfo<CasCredit>& i) { return std::string(i.param.nom); });

// ------------------------------------------------------------------ the yearly ceiling

struct CasLimite {
  const char* nom;
  std::vector<const char*> reglages;
  const char* prixUnitaire;  // what the passage is charged
};
void PrintTo(const CasLimite& c, std::ostream* os) { *os << c.nom; }

class LimiteTest : public MonnaieTest, public ::testing::WithParamInterface<CasLimite> {};

// ControleSolde() sets aside the full price before applying the ceiling to PrixUnitaire, so the
// two diverge: what the passage is charged may drop to 2.00 or 0 while the wallet is still asked
// for 3.10.
TEST_P(LimiteTest, CeilingLowersTheChargeNotTheCheck) {
  const CasLimite& c = GetParam();
  porteMonnaie({Coin::TicketTom, Coin::Tom, 1, 2, "5.00"});
  // 8.00 eaten on the first quarter's tickets.
  porteMonnaie({Coin::TicketTomT1, Coin::Tom, 1, 2, "8.00", 1, 1, "0", 1});
  // Consumption from an earlier quarter of the same year, written straight to the row. It counts
  // against the yearly ceiling without touching the current quarter's balance.
  exec(U("update PORTE_MONNAIE set CONSOMME = 8.00 where ID = ?"), {Coin::TicketTomT1});
  semer(c.reglages);
  TAllowAcces& a = auSelf(Coin::Tom);
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  EXPECT_EQ(a.PrixUnitaire, M(c.prixUnitaire));
  // The wallet is checked and consumed for the meal's whole price.
  EXPECT_EQ(a.Solde, M("1.90"));
}

// With 8.00 already eaten, a ceiling of 10 leaves 2.00 to charge and a ceiling of 6 leaves
// nothing. Limits of 4 for the individual and 8 for the regime add up to 12, leaving 4.00, more
// than the 3.10 price, which is then charged whole. A ceiling of zero in total means no ceiling,
// not a free meal.
INSTANTIATE_TEST_SUITE_P(
    Cas, LimiteTest,
    ::testing::Values(
        CasLimite{"ceiling_not_in_use", {"update INDIVIDU set LIMITE_CONSO = 10 where ID = 12900"}, "3.10"},
        CasLimite{"ceiling_leaves_part_of_the_price",
                  {"update PARAM_APPLI set LIMITE_CONSO = 1", "update INDIVIDU set LIMITE_CONSO = 10 where ID = 12900"},
                  "2.00"},
        CasLimite{"ceiling_sums_the_three_limits",
                  {"update PARAM_APPLI set LIMITE_CONSO = 1", "update INDIVIDU set LIMITE_CONSO = 4 where ID = 12900",
                   "update REGIME set LIMITE_CONSO = 8 where ID = 12900"},
                  "3.10"},
        CasLimite{"ceiling_passed", {"update PARAM_APPLI set LIMITE_CONSO = 1",
                                     "update INDIVIDU set LIMITE_CONSO = 6 where ID = 12900"},
                  "0"},
        CasLimite{"no_ceiling_set", {"update PARAM_APPLI set LIMITE_CONSO = 1"}, "3.10"}),
    [](const ::testing::TestParamInfo<CasLimite>& i) { return std::string(i.param.nom); });

// ------------------------------------------------------------------ family-quotient price

class QuotientScripte : public TQuotientFamilialAide {
public:
  // Deliberately different from the prestation's price below, so the test can tell the amount
  // charged (2.00) from the amount the wallet must pay (2.40).
  Money GetPrixTicket() const override { return M("2.00"); }
  // Answers for the lunch alone; another prestation would get zero, and the balance expected by
  // the test would no longer match.
  Money GetPrixTicketPrestation(int prestation) const override { return prestation == 1 ? M("2.40") : Money(); }
};

// The engine of a workstation whose ticket wallet the family quotient prices.
class DecisionAuQuotient : public TClientAllowAcces {
public:
  // The flag is set after the base call, because that call is what provides PMTicket.
  // CheckFinance() runs ControleSolde() right afterwards, in time for it to see the flag.
  void ChargerSoldes() override {
    TClientAllowAcces::ChargerSoldes();
    PMTicket->TarifQuotient = true;
  }
};

TEST_F(MonnaieTest, FamilyQuotientPricesTheTicket) {
  porteMonnaie({Coin::TicketTom, Coin::Tom, 1, 2, "2.50"});
  TCalculSoldes calcul;
  // The modules must exist before the money module is reached on the next line. The decision calls
  // CreerModules() again on this engine, and the test relies on that second call keeping the
  // scripted quotient.
  calcul.CreerModules();
  calcul.CDMMonnaie()->QuotientAide = std::make_unique<QuotientScripte>();
  // Built by hand instead of through the fixture's helper, because a subclass is needed; the three
  // datasets therefore have to be bound here before the decision.
  DecisionAuQuotient a;
  a.DataSet = &q;
  a.DataSetAux = &aux;
  a.PassageDataSet = &passages;
  a.SetCalculSoldes(&calcul);
  a.SetIndividu(Coin::Tom);
  a.SetLecteur(1);
  a.SetDateHeure(Mardi);
  a.Decider();
  // 2.50 pays the prestation's quotient price (2.40), not the tariff's 3.10.
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  EXPECT_EQ(a.PrixUnitaire, M("2.00"));
  // 2.50 less 2.40: the wallet is consumed for the prestation's price, although the passage is
  // charged 2.00.
  EXPECT_EQ(a.Solde, M("0.10"));
}

// ------------------------------------------------------------------ single account

struct CasCompteUnique {
  const char* nom;
  int financeOneService;
  bool autorise;
  const char* solde;
};
void PrintTo(const CasCompteUnique& c, std::ostream* os) { *os << c.nom; }

class CompteUniqueTest : public MonnaieTest, public ::testing::WithParamInterface<CasCompteUnique> {};

// The ticket wallet alone is too small in both cases, so the outcome depends on whether the
// cafeteria's 5.00 is counted with it: 1.00 + 5.00 - 3.10 leaves 2.90, otherwise 1.00 stands and
// the meal is refused.
TEST_P(CompteUniqueTest, EveryServicePaysFromOneAccount) {
  const CasCompteUnique& c = GetParam();
  exec(U("update PARAMETRES_GENERAUX set FINANCE_ONE_SERVICE = ?"), {c.financeOneService});
  porteMonnaie({Coin::TicketTom, Coin::Tom, 1, 2, "1.00"});
  porteMonnaie({Coin::CafetTom, Coin::Tom, 5, 0, "5.00"});
  TAllowAcces& a = auSelf(Coin::Tom);
  a.Decider();
  EXPECT_EQ(a.Autorise, c.autorise) << a.Message.toStdString();
  EXPECT_EQ(a.Solde, M(c.solde));
  // The pointer is the switch the restaurant check reads to choose between the single account and
  // the separate wallets, so it must be null when the setting is off.
  EXPECT_EQ(a.PMOneService != nullptr, c.financeOneService == 1);
}

INSTANTIATE_TEST_SUITE_P(Cas, CompteUniqueTest,
                         ::testing::Values(CasCompteUnique{"single_account_adds_the_cafeteria", 1, true, "2.90"},
                                           CasCompteUnique{"wallet_per_service", 0, false, "1.00"}),
                         [](const ::testing::TestParamInfo<CasCompteUnique>& i) { return std::string(i.param.nom); });

TEST_F(MonnaieTest, SingleAccountPaysTheCafeteria) {
  exec(U("update PARAMETRES_GENERAUX set FINANCE_ONE_SERVICE = 1"));
  porteMonnaie({Coin::TicketTom, Coin::Tom, 1, 2, "1.00"});
  porteMonnaie({Coin::CafetTom, Coin::Tom, 5, 0, "0.50"});
  TAllowAcces& a = auService(Coin::Tom, 5);
  a.Decider();
  // 0.50 on the cafeteria alone would not pay 1.20; the account holds 1.50.
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  // Single account or not, the passage is attached to the cafeteria's own wallet. The check looks
  // that wallet up first and then replaces only the balance with the account's: 1.50 less 1.20
  // leaves 0.30.
  EXPECT_EQ(a.IdPorteMonnaie, Coin::CafetTom);
  EXPECT_EQ(a.Solde, M("0.30"));
}

struct CasForfaitCompteUnique {
  const char* nom;
  int financeOneService;
  bool autorise;
  // Last day covered by what is paid, one day for each euro from 6 January: 72.00 leads to 19
  // March and 50.00 to 25 February.
  DateTime finDroits;
  const char* solde;
};
void PrintTo(const CasForfaitCompteUnique& c, std::ostream* os) { *os << c.nom; }

class ForfaitCompteUniqueTest : public MonnaieTest, public ::testing::WithParamInterface<CasForfaitCompteUnique> {};

TEST_P(ForfaitCompteUniqueTest, RightsLastAsLongAsTheAccount) {
  const CasForfaitCompteUnique& c = GetParam();
  exec(U("update PARAMETRES_GENERAUX set FINANCE_ONE_SERVICE = ?"), {c.financeOneService});
  porteMonnaie({Coin::ForfaitFlore, Coin::Flore, 1, 1, "50.00"});
  porteMonnaie({Coin::CafetTom, Coin::Flore, 5, 0, "22.00"});
  // The very day the single account runs out. The check compares whole days and refuses only a
  // later one, so noon on 19 March still passes with 72.00 and is long past the end with 50.00.
  TAllowAcces& a = auSelf(Coin::Flore, DateTime::fromDateTime(2025, 3, 19, 12, 0));
  a.Decider();
  EXPECT_EQ(a.Autorise, c.autorise) << a.Message.toStdString();
  EXPECT_EQ(a.FinDroits, c.finDroits);
  EXPECT_EQ(a.Solde, M(c.solde));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ForfaitCompteUniqueTest,
    // 50.00 on the flat rate and 22.00 at the cafeteria: 72 of the quarter's 95 days on one account.
    ::testing::Values(CasForfaitCompteUnique{"single_account", 1, true, DateTime::fromDate(2025, 3, 19), "-23.00"},
                      CasForfaitCompteUnique{"wallet_per_service", 0, false, DateTime::fromDate(2025, 2, 25),
                                             "-45.00"}),
    [](const ::testing::TestParamInfo<CasForfaitCompteUnique>& i) { return std::string(i.param.nom); });

// ------------------------------------------------------------------ flat rate

struct CasForfait {
  const char* nom;
  const char* paye;
  DateTime moment;
  std::vector<const char*> reglages;
  std::function<void(TAllowAcces&)> regler;
  bool autorise;
  // A null date is expected when the tariff is not prepaid or the passage is forced, because
  // ControleSolde() returns before it works out the end of the rights.
  DateTime finDroits;
  // Forcing does not turn this off: the wallet stays prepaid and only the refusal is skipped.
  bool prepaye = true;
};
void PrintTo(const CasForfait& c, std::ostream* os) { *os << c.nom; }

class ForfaitTest : public MonnaieTest, public ::testing::WithParamInterface<CasForfait> {};

// A flat-rate passage consumes nothing, so the balance is the same whatever the outcome; only the
// day of the passage against the end of the rights decides.
TEST_P(ForfaitTest, EndOfRightsRefusesTheNextDays) {
  const CasForfait& c = GetParam();
  porteMonnaie({Coin::ForfaitFlore, Coin::Flore, 1, 1, c.paye});
  semer(c.reglages);
  TAllowAcces& a = auSelf(Coin::Flore, c.moment);
  if (c.regler) c.regler(a);
  a.Decider();
  EXPECT_EQ(a.Autorise, c.autorise) << a.Message.toStdString();
  EXPECT_EQ(int(a.CodeRefus), c.autorise ? 0 : 1);
  // Checked before it is dereferenced on the next line. The tariff's ID shows that the flat-rate
  // branch was taken and not the ticket one.
  ASSERT_TRUE(a.Tarif);
  EXPECT_EQ(a.Tarif->ID, Coin::TarifForfait);
  EXPECT_EQ(a.IdPorteMonnaie, Coin::ForfaitFlore);
  EXPECT_EQ(a.Prepaye, c.prepaye);
  EXPECT_EQ(a.FinDroits, c.finDroits);
  // The flat rate's balance: what was paid less the quarter's 95.00.
  EXPECT_EQ(a.Solde, M(c.paye) - M("95.00"));
}

// 72.00 paid of 95.00 for the 95 days from 6 January: the rights end on 19 March.
const DateTime Fin19Mars = DateTime::fromDate(2025, 3, 19);
// The whole 95.00 leads to 11 April. Nothing paid gives 6 January itself, a real date and not a
// null one, so the passage is refused instead of being taken for one without an end. The last two
// cases also hold nothing and pass because the refusal is skipped.
INSTANTIATE_TEST_SUITE_P(
    Cas, ForfaitTest,
    ::testing::Values(
        CasForfait{"rights_ended_yesterday", "72.00", DateTime::fromDateTime(2025, 3, 20, 12, 0), {}, {}, false,
                   Fin19Mars},
        CasForfait{"rights_end_today", "72.00", DateTime::fromDateTime(2025, 3, 19, 12, 0), {}, {}, true, Fin19Mars},
        CasForfait{"nothing_paid", "0", Mardi, {}, {}, false, DateTime::fromDate(2025, 1, 6)},
        CasForfait{"whole_quarter_paid", "95.00", Mardi, {}, {}, true, DateTime::fromDate(2025, 4, 11)},
        CasForfait{"forced_never_refused", "0", Mardi, {}, sansRefus, true, DateTime()},
        CasForfait{"not_prepaid_never_refused", "0", Mardi, {"update TARIF set PREPAIEMENT = 0 where ID = 12903"}, {},
                   true, DateTime(), false}),
    [](const ::testing::TestParamInfo<CasForfait>& i) { return std::string(i.param.nom); });

// ------------------------------------------------------------------ cafeteria and common room

struct CasCafet {
  const char* nom;
  const char* paye;
  // As in the wallet row: 1 leaves the decision to the tariff's prepayment, 0 to the prepaiement
  // value that follows.
  int respectRegime;
  int prepaiement;
  std::vector<const char*> reglages;
  std::function<void(TAllowAcces&)> regler;
  bool autorise;
  const char* solde;
  // 5 is the cafeteria and 9 the common room; both go through the same yearly-wallet check.
  int service = 5;
};
void PrintTo(const CasCafet& c, std::ostream* os) { *os << c.nom; }

class CafeteriaTest : public MonnaieTest, public ::testing::WithParamInterface<CasCafet> {};

TEST_P(CafeteriaTest, YearlyWalletPaysTheTill) {
  const CasCafet& c = GetParam();
  semer(c.reglages);
  porteMonnaie({Coin::CafetTom, Coin::Tom, c.service, 0, c.paye, c.respectRegime, c.prepaiement});
  // The common-room case moves the same prestation to service 9, so the service asked here and the
  // wallet's service must both follow the case, while the prestation found stays the same.
  TAllowAcces& a = auService(Coin::Tom, c.service);
  if (c.regler) c.regler(a);
  a.Decider();
  EXPECT_EQ(a.Autorise, c.autorise) << a.Message.toStdString();
  EXPECT_EQ(int(a.CodeRefus), c.autorise ? 0 : 1);
  EXPECT_EQ(a.Prestation, Coin::Cafeteria);
  EXPECT_EQ(a.IdPorteMonnaie, Coin::CafetTom);
  EXPECT_EQ(a.Solde, M(c.solde));
  // As for the tickets, the decision lowers the balance in memory and leaves the stored
  // consumption at zero.
  EXPECT_EQ(scalar(U("select CONSOMME from PORTE_MONNAIE where ID = ?"), {Coin::CafetTom}).value<Money>(), Money());
}

// The price is 1.20. With 1.00 the shortage is 0.20: refused when the rule in force is prepaid,
// shown as -0.20 when it is postpaid or the passage is forced. Several cases give the wallet a
// flag contrary to the tariff, so that reading the wrong one would change the result. A price of
// 2.50 given by hand replaces the tariff's.
INSTANTIATE_TEST_SUITE_P(
    Cas, CafeteriaTest,
    ::testing::Values(
        CasCafet{"regime_rule_short", "1.00", 1, 0, {}, {}, false, "1.00"},
        CasCafet{"regime_rule_exact", "1.20", 1, 0, {}, {}, true, "0"},
        CasCafet{"regime_rule_postpaid_tariff", "1.00", 1, 1, {"update TARIF set PREPAIEMENT = 0 where ID = 12901"},
                 {}, true, "-0.20"},
        CasCafet{"own_rule_short", "1.00", 0, 1, {}, {}, false, "1.00"},
        CasCafet{"own_rule_postpaid", "1.00", 0, 0, {}, {}, true, "-0.20"},
        CasCafet{"own_rule_forced", "1.00", 0, 1, {}, sansRefus, true, "-0.20"},
        // Forcing is never refused for money, whichever rule the wallet follows.
        CasCafet{"regime_rule_forced", "1.00", 1, 1, {}, sansRefus, true, "-0.20"},
        CasCafet{"manual_price", "2.00", 1, 1, {}, prix("2.50"), false, "2.00"},
        CasCafet{"manual_price_paid", "2.50", 1, 1, {}, prix("2.50"), true, "0"},
        CasCafet{"common_room", "1.00", 1, 1,
                 {"update PRESTATION set SERVICE = 9 where ID = 12901"}, {}, false, "1.00", 9}),
    [](const ::testing::TestParamInfo<CasCafet>& i) { return std::string(i.param.nom); });

// Looking the wallet up creates the year's row when there is none. The row is still found after
// the refusal, so an individual turned away for lack of money has a wallet that can be paid into.
TEST_F(MonnaieTest, CafeteriaWalletIsMadeWhenMissing) {
  TAllowAcces& a = auService(Coin::Tom, 5);
  a.Decider();
  // A new wallet follows the regime: the prepaid tariff finds nothing on it.
  EXPECT_EQ(int(a.CodeRefus), 1);
  ASSERT_GT(a.IdPorteMonnaie, 0);
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where ID = ? and INDIVIDU = ? and SERVICE = 5 and ANNEE = 2024"),
                   {a.IdPorteMonnaie, Coin::Tom}),
            1);
}

// A zero price makes controleCafeteria() return before it looks for a wallet, which would
// otherwise create one. The check still counts as run, because FinanceControlee is set before the
// service is examined.
TEST_F(MonnaieTest, FreeArticleLooksAtNoWallet) {
  exec(U("update TARIF set TARIF1 = 0, TARIF2 = 0, TARIF3 = 0 where ID = ?"), {Coin::TarifCafeteria});
  TAllowAcces& a = auService(Coin::Tom, 5);
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  EXPECT_TRUE(a.FinanceControlee);
  EXPECT_EQ(a.IdPorteMonnaie, 0);
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ?"), {Coin::Tom}), 0);
}

// When the cafeteria is linked, CheckFinance() sends service 5 through the restaurant's balances
// at the cafeteria's price: 5.00 less 1.20 leaves 3.80. The cafeteria wallet is left empty so that
// using it by mistake would refuse.
TEST_F(MonnaieTest, LinkedCafeteriaPaysFromTheTicketWallet) {
  exec(U("update PARAMETRES_GENERAUX set CAFET_LIEE = 1"));
  porteMonnaie({Coin::TicketTom, Coin::Tom, 1, 2, "5.00"});
  porteMonnaie({Coin::CafetTom, Coin::Tom, 5, 0, "0"});
  TAllowAcces& a = auService(Coin::Tom, 5);
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  EXPECT_EQ(a.IdPorteMonnaie, Coin::TicketTom);
  EXPECT_EQ(a.Solde, M("3.80"));
}

// ------------------------------------------------------------------ photocopier

struct CasCopies {
  const char* nom;
  // 0 means that no number was given, as when someone only presents himself: one possible copy is
  // then enough to pass.
  int demandees;
  // When true, the passage is refused unless every copy asked can be made; when false, fewer
  // copies than asked are accepted.
  bool impose;
  int gratuitesConsommees;  // of the tariff's 4
  const char* paye;
  bool autorise;
  // Whole copies the balance pays, leaving out the free ones.
  int nbPayables;
  int gratuitRestant;
  // The wallet keeps its own rule by default here, the opposite of the other suites, so
  // prepaiement below decides unless a case says otherwise.
  int respectRegime = 0;
  int prepaiement = 1;
  std::function<void(TAllowAcces&)> regler = {};
};
void PrintTo(const CasCopies& c, std::ostream* os) { *os << c.nom; }

class PhotocopieurTest : public MonnaieTest, public ::testing::WithParamInterface<CasCopies> {};

TEST_P(PhotocopieurTest, CountersAndBalanceLimitTheCopies) {
  const CasCopies& c = GetParam();
  porteMonnaie({Coin::PhotocopieTom, Coin::Tom, 7, 0, c.paye, c.respectRegime, c.prepaiement});
  // The counter row holds the free copies already used. With the tariff's 4 free copies and none
  // granted to the individual himself, the free copies left are 4 less this number.
  exec(U("insert into PHOTOCOPIEUR_INDIV (ID, INDIVIDU, PRESTATION, GRATUITES, GRATUITCONSO) values (?, ?, ?, 0, ?)"),
       {Coin::CompteurTom, Coin::Tom, Coin::Photocopieur, c.gratuitesConsommees});
  TAllowAcces& a = auService(Coin::Tom, 7);
  a.SetPhotocopies(c.demandees, c.impose);
  if (c.regler) c.regler(a);
  a.Decider();
  EXPECT_EQ(a.Autorise, c.autorise) << a.Message.toStdString();
  EXPECT_EQ(int(a.CodeRefus), c.autorise ? 0 : 1);
  EXPECT_EQ(a.IdPorteMonnaie, Coin::PhotocopieTom);
  // The counters are expected after a refusal as well, since controlePhotocopieur() fills them
  // before it decides whether to throw.
  ASSERT_TRUE(a.Photocopie);
  EXPECT_EQ(a.Photocopie->NbPayables, c.nbPayables);
  EXPECT_EQ(a.Photocopie->GratuitRestant, c.gratuitRestant);
  EXPECT_EQ(a.Photocopie->TarifUnitaire, M("0.10"));
}

// Separates a passage by hand from a reader's. With no copy possible and 3 asked without being
// required, the check refuses only when the passage is by hand.
const auto manuel = [](TAllowAcces& a) { a.TypePassage = 1; };

// At 0.10 a copy, 0.50 pays 5 and 0.09 pays none, as the division drops the remainder. 10 required
// copies fail against 9 possible, but pass when fewer are accepted. A wallet that is not prepaid,
// or a forced passage, goes through with nothing left.
INSTANTIATE_TEST_SUITE_P(
    Cas, PhotocopieurTest,
    ::testing::Values(
        // 4 free and 5 paid (0.50 at 0.10): 9 of the 10 asked.
        CasCopies{"whole_number_required", 10, true, 0, "0.50", false, 5, 4},
        CasCopies{"fewer_than_asked_allowed", 10, false, 0, "0.50", true, 5, 4},
        CasCopies{"whole_number_possible", 9, true, 0, "0.50", true, 5, 4},
        CasCopies{"reader_with_nothing_left", 0, false, 4, "0", false, 0, 0},
        CasCopies{"reader_with_one_copy_paid", 0, false, 4, "0.10", true, 1, 0},
        CasCopies{"balance_short_of_a_copy", 0, false, 4, "0.09", false, 0, 0},
        CasCopies{"by_hand_with_nothing_left", 3, false, 4, "0", false, 0, 0, 0, 1, manuel},
        CasCopies{"not_controlled", 0, false, 4, "0", true, 0, 0, 0, 0},
        CasCopies{"forced", 0, false, 4, "0", true, 0, 0, 0, 1, sansRefus},
        // The wallet follows the regime: the tariff's prepayment decides.
        CasCopies{"regime_rule_prepaid", 0, false, 4, "0", false, 0, 0, 1, 0}),
    [](const ::testing::TestParamInfo<CasCopies>& i) { return std::string(i.param.nom); });

// Without a row in PHOTOCOPIEUR_INDIV the counters cannot be read, and the check throws a plain
// error instead of a money refusal. The passage is still denied, under code 37 with the
// system-error text, although the wallet holds 5.00.
TEST_F(MonnaieTest, PhotocopierWithoutCounterIsAnError) {
  porteMonnaie({Coin::PhotocopieTom, Coin::Tom, 7, 0, "5.00"});
  TAllowAcces& a = auService(Coin::Tom, 7);
  a.SetPhotocopies(1, false);
  a.Decider();
  EXPECT_FALSE(a.Autorise);
  EXPECT_EQ(int(a.CodeRefus), 37);
  EXPECT_EQ(a.Message, U(" Erreur système:Erreur dans le controle des passage à la photocopieuse"));
  // The error must not leave the decision's transaction open, or the next work on this connection
  // would run inside it.
  EXPECT_FALSE(sql.InTransaction());
}

// ------------------------------------------------------------------ pre-receipts

// Meal reservations in use at lunch.
const std::vector<const char*> ReservationsEnUsage = {
    "update SERVICE set ACTIF = 1 where ID = 4",
    "update REPAS set RESA_POSSIBLE = 1 where ID = 2",
};

struct CasPreEncaissement {
  const char* nom;
  bool actif;
  // Sub-service 2 is for tickets and 1 for the flat rate. A pre-receipt without one is accepted
  // for a ticket as well.
  std::optional<int> sousService;  // of the pending pre-receipt, none when nullopt
  // Passages already counted on the pre-receipt. The seeded regimes allow 2, so 0 and 1 still let
  // one through and 2 does not.
  int npassage;
  bool autorise;
  // 1 when a flat-rate pre-receipt carried the passage, 2 for a ticket one, 0 when none did.
  int genre;  // what the decision keeps for the recording
  int individu = Coin::Tom;
  const char* finances = nullptr;
};
void PrintTo(const CasPreEncaissement& c, std::ostream* os) { *os << c.nom; }

class PreEncaissementTest : public MonnaieTest, public ::testing::WithParamInterface<CasPreEncaissement> {};

// Both wallets are empty, so neither Tom's ticket nor Flore's flat rate can pass on its balance;
// an allowed case is due to the pre-receipt alone.
TEST_P(PreEncaissementTest, PendingPreReceiptLetsTheShortPassageThrough) {
  const CasPreEncaissement& c = GetParam();
  porteMonnaie({Coin::TicketTom, Coin::Tom, 1, 2, "0"});
  porteMonnaie({Coin::ForfaitFlore, Coin::Flore, 1, 1, "0"});
  exec(U("insert into PRE_ENCAISSEMENT (ID, INDIVIDU, DATE_PRE, MONTANT, SERVICE, SOUS_SERVICE, NPASSAGE)"
         " values (?, ?, '2025-03-17 07:50:00', 10.00, 1, ?, ?)"),
       {Coin::PreEncaissement, c.individu, c.sousService ? QVariant(*c.sousService) : QVariant(), c.npassage});
  if (c.actif) preEncaissementsActifs();
  TAllowAcces& a = auSelf(c.individu);
  a.Decider();
  EXPECT_EQ(a.Autorise, c.autorise) << a.Message.toStdString();
  EXPECT_EQ(int(a.CodeRefus), c.autorise ? 0 : 1);
  EXPECT_EQ(a.GenrePreEncaissement, c.genre);
  // Asking counts nothing: a decision that is not recorded leaves the allowance.
  EXPECT_EQ(nombre(U("select NPASSAGE from PRE_ENCAISSEMENT where ID = ?"), {Coin::PreEncaissement}), c.npassage);
}

// A pre-receipt serves only its own kind: a flat-rate one does not help a ticket passage, nor the
// reverse. With pre-receipts switched off, a row that would have helped is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cas, PreEncaissementTest,
    ::testing::Values(
        CasPreEncaissement{"ticket_none_counted", true, 2, 0, true, 2},
        CasPreEncaissement{"ticket_one_counted", true, 2, 1, true, 2},
        CasPreEncaissement{"ticket_threshold_reached", true, 2, 2, false, 0},
        CasPreEncaissement{"restaurant_without_sub_service", true, std::nullopt, 0, true, 2},
        CasPreEncaissement{"flat_rate_pre_receipt_for_a_ticket", true, 1, 0, false, 0},
        CasPreEncaissement{"workstation_without_pre_receipts", false, 2, 0, false, 0},
        CasPreEncaissement{"flat_rate", true, 1, 0, true, 1, Coin::Flore},
        CasPreEncaissement{"ticket_pre_receipt_for_a_flat_rate", true, 2, 0, false, 0, Coin::Flore}),
    [](const ::testing::TestParamInfo<CasPreEncaissement>& i) { return std::string(i.param.nom); });

// Plays three lunches in a row on one pre-receipt, with the test standing in for the recording
// that counts each allowed passage.
TEST_F(MonnaieTest, PreReceiptAllowsAsManyPassagesAsTheThreshold) {
  porteMonnaie({Coin::TicketTom, Coin::Tom, 1, 2, "0"});
  exec(U("insert into PRE_ENCAISSEMENT (ID, INDIVIDU, DATE_PRE, MONTANT, SERVICE, SOUS_SERVICE, NPASSAGE)"
         " values (?, ?, '2025-03-17 07:50:00', 10.00, 1, 2, 0)"),
       {Coin::PreEncaissement, Coin::Tom});
  preEncaissementsActifs();
  QList<int> codes, comptes;
  for (int jour = 18; jour <= 20; ++jour) {
    TAllowAcces& a = auSelf(Coin::Tom, DateTime::fromDateTime(2025, 3, jour, 12, 0));
    a.Decider();
    codes << int(a.CodeRefus);
    // The recording counts the passage on the kind the decision kept.
    if (a.Autorise) GetPreEncaissementDM()->PreEncaissementPossible(Coin::Tom, a.GenrePreEncaissement, 1, true);
    comptes << nombre(U("select NPASSAGE from PRE_ENCAISSEMENT where ID = ?"), {Coin::PreEncaissement});
  }
  // The count goes from 0 to 1, then to 2. The third decision finds the threshold of 2 reached and
  // refuses with code 1, and the count stays at 2 because a refused passage is not recorded.
  EXPECT_EQ(codes, (QList<int>{0, 0, 1}));
  EXPECT_EQ(comptes, (QList<int>{1, 2, 2}));
}

TEST_F(MonnaieTest, EngineDecidingAgainForgetsThePreReceipt) {
  // Without reservations in use, the booking inserted later would not be taken into account by the
  // second decision.
  semer(ReservationsEnUsage);
  porteMonnaie({Coin::TicketTom, Coin::Tom, 1, 2, "0"});
  exec(U("insert into PRE_ENCAISSEMENT (ID, INDIVIDU, DATE_PRE, MONTANT, SERVICE, SOUS_SERVICE, NPASSAGE)"
         " values (?, ?, '2025-03-17 07:50:00', 10.00, 1, 2, 0)"),
       {Coin::PreEncaissement, Coin::Tom});
  preEncaissementsActifs();
  TAllowAcces& a = auSelf(Coin::Tom);
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  ASSERT_EQ(a.GenrePreEncaissement, 2);
  // Booked and paid meanwhile: the next decision has no money to check.
  exec(U("insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, REFUS, FORCED, IDREPAS,"
         " DATE_REPAS_RESA, MONTANT) values (12900, '2025-03-14', '1899-12-30 09:00:00', ?, 4, 1, 0, 0, 2,"
         " '2025-03-18', 3.10)"),
       {Coin::Tom});
  // The first decision left this at true. Clearing it makes the later assertion tell whether the
  // second decision ran the money check.
  a.FinanceControlee = false;
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  EXPECT_FALSE(a.FinanceControlee);
  // CheckFinance() clears this value, but it does not run this time. The decision must therefore
  // clear it by itself, or the recording would count a paid meal on the pre-receipt.
  EXPECT_EQ(a.GenrePreEncaissement, 0);
}

// ------------------------------------------------------------------ a paid reservation


struct CasReservation {
  const char* nom;
  const char* montant;  // of the reservation
  // False when the booking already carries a price: the decision then shows the wallet without
  // running the money check.
  bool financeControlee;
  const char* solde;
  int creditRepas;
};
void PrintTo(const CasReservation& c, std::ostream* os) { *os << c.nom; }

class ReservationPayeeTest : public MonnaieTest, public ::testing::WithParamInterface<CasReservation> {};

// Both cases end on 6.90 by different routes. The paid booking has already lowered the stored
// balance, which is shown as read; the unpaid one leaves 10.00, from which the check takes 3.10 in
// memory. FinanceControlee tells them apart.
TEST_P(ReservationPayeeTest, PaidReservationIsNotChargedAgain) {
  const CasReservation& c = GetParam();
  semer(ReservationsEnUsage);
  porteMonnaie({Coin::TicketTom, Coin::Tom, 1, 2, "10.00"});
  // Booked on Friday for Tuesday's lunch, paid from the ticket wallet.
  exec(U("insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, REFUS, FORCED, IDREPAS,"
         " DATE_REPAS_RESA, MONTANT, PORTE_MONNAIE) values (12900, '2025-03-14', '1899-12-30 09:00:00', ?, 4, 1, 0,"
         " 0, 2, '2025-03-18', ?, ?)"),
       {Coin::Tom, M(c.montant).toString(), Coin::TicketTom});
  TAllowAcces& a = auSelf(Coin::Tom);
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  ASSERT_TRUE(a.ResaDone);
  EXPECT_EQ(a.ResaDone->ID, 12900);
  EXPECT_EQ(a.FinanceControlee, c.financeControlee);
  EXPECT_EQ(a.IdPorteMonnaie, Coin::TicketTom);
  EXPECT_EQ(a.Solde, M(c.solde));
  // 6.90 at 3.10 a meal leaves two whole meals in either case, so the display after a paid booking
  // agrees with the one after a charged meal.
  EXPECT_EQ(a.CreditRepas, c.creditRepas);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ReservationPayeeTest,
    ::testing::Values(
        // 10.00 less the 3.10 of the booking: shown as it is, nothing taken again.
        CasReservation{"paid_booking_shows_the_wallet", "3.10", false, "6.90", 2},
        // A booking without a price leaves the meal to be paid now.
        CasReservation{"unpaid_booking_charges_the_meal", "0", true, "6.90", 2}),
    [](const ::testing::TestParamInfo<CasReservation>& i) { return std::string(i.param.nom); });

// A flat rate has no per-meal balance to display, so a paid booking loads no wallet at all: no
// wallet ID, no ticket wallet, and no money check, even though Flore's quarter is fully paid.
TEST_F(MonnaieTest, PaidReservationOnAFlatRateShowsNothing) {
  semer(ReservationsEnUsage);
  porteMonnaie({Coin::ForfaitFlore, Coin::Flore, 1, 1, "95.00"});
  exec(U("insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, REFUS, FORCED, IDREPAS,"
         " DATE_REPAS_RESA, MONTANT) values (12900, '2025-03-14', '1899-12-30 09:00:00', ?, 4, 1, 0, 0, 2,"
         " '2025-03-18', 3.10)"),
       {Coin::Flore});
  TAllowAcces& a = auSelf(Coin::Flore);
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  EXPECT_FALSE(a.FinanceControlee);
  EXPECT_EQ(a.IdPorteMonnaie, 0);
  EXPECT_FALSE(a.PMTicket);
}

// A balances engine that cannot be reached.
class SoldesIndisponibles : public TClientAllowAcces {
public:
  // Fails where the wallets are loaded, the step that both the money check and the display after a
  // paid booking go through.
  void ChargerSoldes() override { throw Error(QStringLiteral("Soldes indisponibles")); }
};

// With the meal already paid, the balance is for display only. LoadPMTicketInfos() catches the
// failure and logs it, and the passage stays allowed; the same failure inside CheckFinance() would
// not be caught there.
TEST_F(MonnaieTest, FiguresOfAPaidReservationAreOnlyLogged) {
  semer(ReservationsEnUsage);
  exec(U("insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, REFUS, FORCED, IDREPAS,"
         " DATE_REPAS_RESA, MONTANT) values (12900, '2025-03-14', '1899-12-30 09:00:00', ?, 4, 1, 0, 0, 2,"
         " '2025-03-18', 3.10)"),
       {Coin::Tom});
  TLogger log(nullptr, tmp.path() + U("/log.txt"), 1);
  SetApplicationLog(&log);
  SoldesIndisponibles a;
  a.DataSet = &q;
  a.DataSetAux = &aux;
  a.PassageDataSet = &passages;
  a.SetIndividu(Coin::Tom);
  a.SetLecteur(1);
  a.SetDateHeure(Mardi);
  a.Decider();
  // The application log keeps a pointer to a local object, so it is detached right after the
  // decision, before any assertion can leave the test early.
  SetApplicationLog(nullptr);
  EXPECT_TRUE(a.Autorise) << a.Message.toStdString();
  EXPECT_EQ(int(a.CodeRefus), 0);
  // Guards the call to last() below, which needs at least one line.
  ASSERT_FALSE(log.GetLines().isEmpty());
  EXPECT_TRUE(log.GetLines().last().contains(U("Erreur dans : LoadPMTicketInfos :Soldes indisponibles")))
      << log.GetLines().last().toStdString();
}

// ------------------------------------------------------------------ outside a decision

TEST_F(MonnaieTest, CheckRunAfterTheDecisionLeavesTheOutcomeAlone) {
  porteMonnaie({Coin::TicketTom, Coin::Tom, 1, 2, "2.00"});
  TAllowAcces& a = auSelf(Coin::Tom);
  a.SansRefusFinance = true;
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  // What the recording does when the decision's check did not run.
  a.FinanceControlee = false;
  // Cleared by hand so that the assertions after each check can show that CheckFinance() does not
  // touch it, whether it throws or succeeds.
  a.Autorise = false;
  // With the passage no longer forced, 2.00 against 3.10 must now refuse. No decision is running,
  // so the check opens a reading of its own and drops it even when it leaves by the exception.
  a.SansRefusFinance = false;
  EXPECT_THROW(a.CheckFinance(), EFinanceException);
  // The flag is set before any wallet is examined, so a check that refuses still counts as having
  // run.
  EXPECT_TRUE(a.FinanceControlee);
  EXPECT_FALSE(a.Autorise);
  a.Autorise = false;
  exec(U("update PORTE_MONNAIE set PAYE = 10 where ID = ?"), {Coin::TicketTom});
  // A price left from the previous check would be kept, so it is put back to zero to have the
  // tariff's 3.10 read again.
  a.PrixUnitaire = Money();
  a.CheckFinance();
  EXPECT_FALSE(a.Autorise) << "the check never authorises";
  // 10.00 less one meal. The wallets are loaded afresh by each check, so what the earlier ones
  // consumed in memory is not taken a second time.
  EXPECT_EQ(a.Solde, M("6.90"));
  EXPECT_FALSE(sql.InTransaction());
}

}  // namespace
