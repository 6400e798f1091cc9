// The wallets and histories of the individual's file, without a screen: on
// objects given by hand and on the school's wallets.
#include "finance/calcul_soldes.h"
#include "individuals/fiche/fiche_soldes.h"
#include "app/data/cdm2.h"
#include "finance/monnaie_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"
#include <gtest/gtest.h>

using namespace Ecole;
namespace H = Ecole::Historiques;

namespace {
using Opt = std::optional<int>;

// ---------------------------------------------------------------- payment kind

struct PliCase {
  // Becomes part of the generated test's name, so it must be unique in its suite and hold only
  // letters, digits and underscores. The same goes for the name field of the other case structures
  // below.
  const char* name;
  // In the order the query would give the rows. The order counts, because the label folded so far
  // decides what the next row can still change. A nullopt stands for a null column.
  std::vector<std::pair<Opt, Opt>> lignes;  // (PREPAIEMENT, POSTPAIEMENT_IF_PRELEV)
  const char* attendu;
};
// Found by GoogleTest through the argument's namespace; without it a failing case would be printed
// as raw bytes instead of by its name.
void PrintTo(const PliCase& c, std::ostream* os) { *os << c.name; }

class PliTest : public ::testing::TestWithParam<PliCase> {};

TEST_P(PliTest, FoldsTheTariffRowsIntoTheLabel) {
  QString libelle;
  // Each call gets the label returned by the one before, starting from a null string. With {1, 0}
  // then {0, 0} the first row gives "Régime en prépaiement" and the second turns it into "Tarifs
  // multiples". With no row the string stays null, which QString compares equal to the empty text
  // expected.
  for (const auto& [pre, post] : GetParam().lignes) libelle = PlierLibellePaiement(libelle, pre, post);
  EXPECT_EQ(libelle, U(GetParam().attendu));
}

// Two labels are final once reached: "Tarifs multiples" and "Postpaiement si prélèvement". The
// second is reached only from an empty label, so {1, 1} first keeps it whatever follows, while {0,
// 0} then {1, 1} ends as "Tarifs multiples". A row with a null prepayment leaves the label empty,
// and a later row can still set it.
INSTANTIATE_TEST_SUITE_P(
    Lignes, PliTest,
    ::testing::Values(PliCase{"none", {}, ""}, PliCase{"prepaid", {{1, 0}}, "Régime en prépaiement"},
                      PliCase{"postpaid", {{0, 0}}, "Régime en postpaiement"},
                      PliCase{"prepaid_then_postpaid", {{1, 0}, {0, 0}}, "Tarifs multiples"},
                      PliCase{"postpaid_then_prepaid", {{0, 0}, {1, 0}}, "Tarifs multiples"},
                      PliCase{"two_prepaid", {{1, 0}, {1, 0}}, "Régime en prépaiement"},
                      PliCase{"multiple_stays", {{1, 0}, {0, 0}, {1, 0}, {0, 0}}, "Tarifs multiples"},
                      PliCase{"if_debited_first_wins", {{1, 1}}, "Postpaiement si prélèvement"},
                      PliCase{"if_debited_then_anything", {{1, 1}, {0, 0}, {1, 0}}, "Postpaiement si prélèvement"},
                      PliCase{"if_debited_after_a_kind", {{0, 0}, {1, 1}}, "Tarifs multiples"},
                      PliCase{"null_prepayment", {{std::nullopt, 0}}, ""},
                      PliCase{"null_then_prepaid", {{std::nullopt, std::nullopt}, {1, 0}}, "Régime en prépaiement"}),
    [](const auto& info) { return std::string(info.param.name); });

// Adds to the wallet fixture a fixed locale for the formatted amounts and a dataset on the test
// connection, which the label and quotient functions take as their query.
class SoldesTest : public MonnaieTest {
protected:
  void SetUp() override {
    MonnaieTest::SetUp();
    requete.SetConnection(&sql);
  }
  // The dataset is closed before the base class tears down, so no query is left open on the
  // connection at that point.
  void TearDown() override {
    requete.Close();
    MonnaieTest::TearDown();
  }
  // Creates a wallet module and lets the balances engine fill it for one individual. The engine
  // object is local and gone on return; the results stay in the module. School settings a test
  // changes and then expects in the module must be written to the database before this call.
  TCDMMonnaie& charger(int individu) {
    TCDMMonnaie& m = creer();
    TCalculSoldes calcul;
    calcul.SetCDMMonnaie(&m);
    RefreshSoldes(&calcul, &m, individu);
    return m;
  }
  LocaleScope locale;
  TZylClientDataSet requete;
};

struct LibelleCase {
  const char* name;
  int regime;
  // Chooses which wallet object the test builds, and through it the tariff kind that
  // GetLibellePaiementRegime looks for.
  int genre;  // 1 flat rate, 2 ticket
  bool interrupteur;  // PARAMETRES_GENERAUX.POSTPAIEMENT_IF_PRELEV
  bool respect;
  // The wallet's own flag, which decides only when respect is false. "prepaid_ticket" sets it to
  // false and still expects "Régime en prépaiement", because there the regime's tariffs speak.
  bool prepaiement;
  const char* attendu;
};
void PrintTo(const LibelleCase& c, std::ostream* os) { *os << c.name; }

// Uses WithParamInterface because SoldesTest is already a test fixture; TestWithParam would bring
// in a second Test base class.
class LibelleTest : public SoldesTest, public ::testing::WithParamInterface<LibelleCase> {};

TEST_P(LibelleTest, ReadsTheRegimesTariffsOfTheYear) {
  const LibelleCase& c = GetParam();
  exec(U("update PARAMETRES_GENERAUX set POSTPAIEMENT_IF_PRELEV = ?"), {c.interrupteur ? 1 : 0});
  TPorteMonnaieForfait forfait;
  TPorteMonnaieTicket ticket;
  // The cast gives both branches a common base type, so the reference binds to the real wallet and
  // no copy is made. The flags set next therefore land on the object passed to the function.
  TPorteMonnaieResto& w = c.genre == 1 ? static_cast<TPorteMonnaieResto&>(forfait) : ticket;
  w.RespectRegime = c.respect;
  w.Prepaiement = c.prepaiement;
  EXPECT_EQ(GetLibellePaiementRegime(requete, w, c.regime, 2024), U(c.attendu));
}

// RegimeTicketSeul appears with the switch off and on against the same tariffs: off, the
// if-debited flag is ignored and the label is the prepaid one; on, it wins. The last two cases do
// not follow the regime, so neither the switch nor the mixed flat rates change their label.
INSTANTIATE_TEST_SUITE_P(
    Regimes, LibelleTest,
    ::testing::Values(
        LibelleCase{"prepaid_and_postpaid_flat_rates", H::RegimeForfaitsMixtes, 1, false, true, true, "Tarifs multiples"},
        LibelleCase{"if_debited_rows_switch_off", H::RegimeTicketSeul, 2, false, true, true, "Régime en prépaiement"},
        LibelleCase{"if_debited_rows_switch_on", H::RegimeTicketSeul, 2, true, true, true,
                    "Postpaiement si prélèvement"},
        LibelleCase{"no_tariff_of_the_kind", H::RegimeTicketSeul, 1, true, true, true, ""},
        LibelleCase{"prepaid_ticket", Regime::Ticket, 2, false, true, false, "Régime en prépaiement"},
        LibelleCase{"postpaid_ticket", Regime::Commensal, 2, false, true, true, "Régime en postpaiement"},
        LibelleCase{"own_prepayment", H::RegimeTicketSeul, 2, true, false, true, "Individu en prépaiement"},
        LibelleCase{"own_postpayment", H::RegimeForfaitsMixtes, 1, false, false, false, "Individu en postpaiement"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoldesTest, AnErrorLeavesThePaymentKindEmpty) {
  TZylClientDataSet sansConnexion;
  TPorteMonnaieForfait forfait;
  // A dataset without a connection cannot run the query; the failure must come back as an empty
  // label and not as an exception.
  EXPECT_EQ(GetLibellePaiementRegime(sansConnexion, forfait, H::RegimeForfaitsMixtes, 2024), QString());
  // The regime is bound, never written into the text.
  exec(U("update PARAMETRES_GENERAUX set POSTPAIEMENT_IF_PRELEV = null"));
  // A null switch is not an error, which would have given an empty label. The wallet is left at
  // its defaults and so follows the regime, since only tariff rows can give this text.
  EXPECT_EQ(GetLibellePaiementRegime(requete, forfait, H::RegimeForfaitsMixtes, 2024), U("Tarifs multiples"));
}

// ---------------------------------------------------------------- amounts and wallet pages

TEST(SoldeCouleur, RedOnlyWhenTheRoundedBalanceIsNegative) {
  // The limit lies at half a cent: -0.005 still rounds to 0 and stays black, while -0.006 rounds
  // to -0.01 and turns red.
  const std::pair<const char*, bool> cas[] = {{"0", false},     {"12.5", false},  {"-0.004", false},
                                              {"-0.005", false}, {"-0.006", true}, {"-72.50", true}};
  for (const auto& [texte, rouge] : cas) EXPECT_EQ(SoldeEnRouge(Money::fromString(U(texte))), rouge) << texte;
}

TEST(SoldeCouleur, ATableFigureThatRoundsToZeroIsEmpty) {
  LocaleScope locale;
  EXPECT_EQ(TexteMontantTableau(Money()), QString());
  EXPECT_EQ(TexteMontantTableau(Money::fromString(U("-0.004"))), QString());
  // The group separator is taken from the current locale because it may be a no-break space that
  // looks like a plain one; a typed space would then fail the comparison. The replacement is done
  // on the expected text only.
  EXPECT_EQ(TexteMontantTableau(Money::fromString(U("1234.5"))), U("1 234,50").replace(U(" "), QLocale().groupSeparator()));
  EXPECT_EQ(TexteMontantTableau(Money::fromString(U("-72.5"))), U("-72,50"));
}

// Frais and OneService stay null in the input, so DisplayPorteMonnaies has to accept absent
// wallets.
TEST(AffichagePorteMonnaies, ABalanceOfZeroIsBlackANegativeOneRedWithItsWarning) {
  TPorteMonnaieForfait forfait;
  TPorteMonnaieTicket ticket;
  ticket.Paye = Money::fromString(U("-0.006"));  // the wallet's balance: -0.01
  TEntreeAffichage e;
  e.Forfait = &forfait;
  e.Ticket = &ticket;
  TAffichagePorteMonnaies a = DisplayPorteMonnaies(e);
  EXPECT_FALSE(a.Forfait.SoldeRouge);
  EXPECT_FALSE(a.WarningForfait);
  EXPECT_TRUE(a.Ticket.SoldeRouge);
  EXPECT_TRUE(a.WarningTicket);
  e.WarningsEnabled = false;
  a = DisplayPorteMonnaies(e);
  EXPECT_TRUE(a.Ticket.SoldeRouge) << "the colour does not depend on the warnings";
  EXPECT_FALSE(a.WarningTicket);
}

TEST_F(SoldesTest, TheWalletPagesOfTheSchoolsWallets) {
  // Must come before the load, because the overdraft setting reaches the display through the
  // module's GestionDecouvert.
  exec(U("update PARAM_APPLI set GESTION_DECOUVERT = 1"));
  TCDMMonnaie& m = charger(Soldes::LambertRose);
  TEntreeAffichage e;
  e.Forfait = m.PMForfait.get();
  e.Ticket = m.PMTicket.get();
  e.Frais = m.PMFrais.get();
  e.GestionDecouvert = m.GestionDecouvert;
  // Both labels go through the same dataset one after the other, so each call has to leave it
  // ready for the next query.
  e.LibelleForfait = GetLibellePaiementRegime(requete, *m.PMForfait, Soldes::RegimeMixte, 2024);
  e.LibelleTicket = GetLibellePaiementRegime(requete, *m.PMTicket, Soldes::RegimeMixte, 2024);
  const TAffichagePorteMonnaies a = DisplayPorteMonnaies(e);
  EXPECT_EQ(a.Forfait.Libelle, U("Régime en prépaiement"));
  EXPECT_EQ(a.Ticket.Libelle, U("Individu en postpaiement")) << "her ticket does not follow the regime";
  EXPECT_EQ(a.Forfait.Solde, U("-72,50"));
  EXPECT_TRUE(a.Forfait.SoldeRouge);
  EXPECT_TRUE(a.WarningForfait);
  EXPECT_EQ(a.Ticket.Solde, U("9,00"));
  EXPECT_FALSE(a.Ticket.SoldeRouge);
  // The flat rate is prepaid and yet its prepayment mark is hidden, because it follows the regime.
  // The mark shows for the ticket, whose payment kind is its own.
  EXPECT_FALSE(a.Forfait.PrepaiementVisible);
  EXPECT_TRUE(a.Ticket.PrepaiementVisible);
  EXPECT_FALSE(a.Ticket.MontantUnitaireVisible) << "two ticket prices";
  EXPECT_FALSE(a.Ticket.CreditRepasVisible);
  // Two conditions meet here: overdraft management is on and the wallet is prepaid. The ticket is
  // under the same setting but postpaid, so its overdraft stays hidden.
  EXPECT_TRUE(a.Forfait.DecouvertVisible) << "prepaid";
  EXPECT_FALSE(a.Ticket.DecouvertVisible) << "postpaid";

  // The input holds bare pointers, so all three wallets are pointed at the new module. The labels
  // are still those of the first individual, which does no harm as only the ticket's visibility
  // flags are checked from here on.
  TCDMMonnaie& lou = charger(H::MercierLou);
  e.Forfait = lou.PMForfait.get();
  e.Ticket = lou.PMTicket.get();
  e.Frais = lou.PMFrais.get();
  e.FinanceOneService = false;
  EXPECT_TRUE(DisplayPorteMonnaies(e).Ticket.MontantUnitaireVisible);
  EXPECT_TRUE(DisplayPorteMonnaies(e).Ticket.CreditRepasVisible);
  e.FinanceOneService = true;
  EXPECT_TRUE(DisplayPorteMonnaies(e).Ticket.MontantUnitaireVisible);
  // Single-service finance removes the meal credit only; the unit price, which depends on there
  // being one ticket tariff, stays visible.
  EXPECT_FALSE(DisplayPorteMonnaies(e).Ticket.CreditRepasVisible) << "single-service finance";
}

struct PageCase {
  const char* name;
  const char* courante;
  QList<int> services;
  const char* soldeForfait;
  const char* soldeTicket;
  bool tarifForfait, tarifTicket;
  const char* attendue;
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class PageTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageTest, SelectsTheWalletPage) {
  const PageCase& c = GetParam();
  // Only balances and tariff flags are filled in. The "Utilise" flags stay false, so the expected
  // pages do not depend on them.
  TEtatsPorteMonnaie e;
  e.SoldeForfait = Money::fromString(U(c.soldeForfait));
  e.SoldeTicket = Money::fromString(U(c.soldeTicket));
  e.ForfaitTarif = c.tarifForfait;
  e.TicketTarif = c.tarifTicket;
  EXPECT_EQ(SelectPorteMonnaiePage(U(c.courante), c.services, e), U(c.attendue));
}

// A restaurant page with a balance of its own stays, whatever its sign: from PageTicket with 8 and
// -2 the ticket remains. With 0 on the page shown, the other restaurant page is taken if it has a
// balance. When both are 0 the tariffs decide, the flat rate first, and without a tariff the page
// stays. All this needs service 1; with {2, 5} the cafeteria is shown even though the flat rate
// stands at -5.
INSTANTIATE_TEST_SUITE_P(
    Soldes, PageTest,
    ::testing::Values(
        PageCase{"flat_rate_with_balance_stays", "PageForfait", {1, 2}, "-5", "3", true, true, "PageForfait"},
        PageCase{"ticket_balance_wins_over_empty_flat_rate", "PageForfait", {1}, "0", "3", true, true, "PageTicket"},
        PageCase{"from_ticket_page_ticket_balance", "PageTicket", {1}, "8", "-2", true, true, "PageTicket"},
        PageCase{"from_ticket_page_flat_rate_balance_only", "PageTicket", {1}, "8", "0", true, false, "PageForfait"},
        PageCase{"zero_balances_flat_rate_tariff", "PageTicket", {1}, "0", "0", true, true, "PageForfait"},
        PageCase{"zero_balances_ticket_only_regime", "PageForfait", {1}, "0", "0", false, true, "PageTicket"},
        PageCase{"zero_balances_no_tariff", "PageTicket", {1}, "0", "0", false, false, "PageTicket"},
        PageCase{"other_page_stays", "PageProduits", {1, 2}, "0", "5", true, true, "PageProduits"},
        PageCase{"service_1_off_5_on", "PageForfait", {2, 5}, "-5", "0", true, false, "PageCafeteria"},
        PageCase{"service_1_and_5_off", "PageProduits", {2}, "0", "0", false, false, "PageProduits"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PagesPorteMonnaie, TheRegimesTariffKindsDecideAfterAChange) {
  TPlanFiche plan;
  // PageProduits is allowed by the plan but its wallet is not in use, so it appears in no expected
  // list: the plan alone is not enough for a page to show.
  plan.PagesPorteMonnaie = {U("PageForfait"), U("PageTicket"), U("PageProduits"), U("PageCafeteria")};
  TEtatsPorteMonnaie e;
  e.ForfaitUtilise = true;  // the wallets' own flags: the flat rate only
  e.CafetUtilise = true;
  // Kind 2 shows the ticket although its wallet flag is false, and 0 hides the flat rate although
  // its flag is true: a given value replaces the restaurant flags. The cafeteria follows its own
  // flag in every case. Pages come out in the plan's order.
  const std::pair<std::optional<int>, QStringList> cas[] = {
      {std::nullopt, {U("PageForfait"), U("PageCafeteria")}},
      {1, {U("PageForfait"), U("PageCafeteria")}},
      {2, {U("PageTicket"), U("PageCafeteria")}},
      {3, {U("PageForfait"), U("PageTicket"), U("PageCafeteria")}},
      {0, {U("PageCafeteria")}}};
  // The value streamed at the end only identifies the failing case; -1 stands for no regime given.
  for (const auto& [types, pages] : cas) EXPECT_EQ(ShowPorteMonnaiePages(plan, types, e), pages) << types.value_or(-1);
}

// ---------------------------------------------------------------- labels

TEST(LabelBoursier, ShowsTheTotalOnlyWhenAskedAndTheLatenessButtonIsHidden) {
  LocaleScope locale;
  const Money total = Money::fromString(U("240"));
  struct Cas {
    bool affiche, montant, retard;
    Money total;
    const char* texte;
    int largeur;
  };
  // Lateness drops the total but keeps the 230 pixels. When the amount is asked for and lateness
  // is not shown, a total of 0 or below empties the whole label, the word "Boursier" included;
  // with the amount not asked for, the word shows alone.
  const Cas cas[] = {{true, false, false, total, "Boursier", 230},
                     {true, true, false, total, "Boursier - Total bourses = 240,00 €", 230},
                     {true, true, true, total, "Boursier", 230},
                     {false, true, false, total, "", 1},
                     {true, true, false, Money(), "", 1},
                     {true, true, false, Money::fromString(U("-3")), "", 1}};
  for (const Cas& c : cas) {
    const TLabelBoursier l = LabelBoursier(c.affiche, c.montant, c.retard, c.total);
    EXPECT_EQ(l.Texte, U(c.texte));
    EXPECT_EQ(l.Largeur, c.largeur);
  }
}

TEST_F(SoldesTest, TheScholarshipsAndTheNextQuarterFromTheWallets) {
  TCDMMonnaie& m = charger(H::MercierPaul);
  EXPECT_EQ(TotalBoursesIndividu(m), Money::fromString(U("30")));
  EXPECT_EQ(LabelSoldeTrimestreSuivant(requete, m, false), QString()) << "DISPLAY_SOLDE_TSUIVANT is off";
  // The module is not loaded again after this update: the function reads the setting through its
  // query at each call, so the same wallets now give a text.
  exec(U("update PARAM_APPLI set DISPLAY_SOLDE_TSUIVANT = 1"));
  // Flat rates of 150.00 and 110.00 this quarter, 20.00 paid and 30.00 of
  // scholarships: -210.00 carried over; 110.00 and 80.00 due next quarter.
  EXPECT_EQ(LabelSoldeTrimestreSuivant(requete, m, false), U("Solde trim. suivant : -400,00 €"));
  EXPECT_EQ(LabelSoldeTrimestreSuivant(requete, m, true), QString()) << "the OGIL link";
  // The prepaid flat rate is covered up to a day of the quarter; a closed dataset hides it.
  EXPECT_TRUE(FinDroitsVisible(m.PorteMonnaieForfaitCDS));
  m.PorteMonnaieForfaitCDS.Close();
  EXPECT_FALSE(FinDroitsVisible(m.PorteMonnaieForfaitCDS));
}

TEST(QuotientPanels, FollowTheRegimeGivenElseTheWallets) {
  TEntreeQuotient e;
  // The flat rate is set only on the regime's side and the ticket only on the wallets' side, so
  // the panel that shows tells which source was used.
  e.RegimeQuotientForfait = e.QuotientTicket = true;
  EXPECT_FALSE(ShowQuotientFamilialPanels(e).Forfait) << "family quotients off";
  e.UseQuotientFamilial = true;
  TPanneauxQuotient p = ShowQuotientFamilialPanels(e);
  EXPECT_FALSE(p.Forfait);
  EXPECT_TRUE(p.Ticket) << "no regime given: the wallets' flags";
  e.RegimeDonne = true;
  p = ShowQuotientFamilialPanels(e);
  EXPECT_TRUE(p.Forfait);
  EXPECT_FALSE(p.Ticket);
  // The panel is visible but its date is not, since QuotientDate is still false.
  EXPECT_FALSE(p.DateForfait);
  // With the flat rate's tariff flag cleared, no regime tariff asks for a quotient any more; both
  // panels below can only come from RegimeQuotientAffiche.
  e.RegimeQuotientForfait = false;
  e.RegimeQuotientAffiche = true;
  e.QuotientDate = true;
  e.LienOgil = true;
  p = ShowQuotientFamilialPanels(e);
  EXPECT_TRUE(p.Forfait && p.Ticket) << "QUOTIENT_FAMILIAL_DISPLAYED shows both";
  EXPECT_TRUE(p.DateForfait && p.DateTicket);
  EXPECT_TRUE(p.BoutonsOgil && p.CombosFiges);
}

TEST_F(SoldesTest, TheRegimesQuotientTariffsAreRead) {
  // Only this tariff gets the flag. It belongs to the flat rates of RegimeForfaitsMixtes, so the
  // ticket side must stay false for that regime.
  exec(U("update TARIF set USE_QUOTIENT_FAMILIAL = 1 where ID = 551"));
  exec(U("update REGIME set QUOTIENT_FAMILIAL_DISPLAYED = 1 where ID = ?"), {H::RegimeTicketSeul});
  TEntreeQuotient e;
  LireQuotientRegime(requete, H::RegimeForfaitsMixtes, 2024, e);
  EXPECT_TRUE(e.RegimeQuotientForfait);
  EXPECT_FALSE(e.RegimeQuotientTicket);
  EXPECT_FALSE(e.RegimeQuotientAffiche);
  // Reads into the same structure on purpose: RegimeQuotientForfait was true after the first call
  // and must be written back to false, not merely left alone when no row matches.
  LireQuotientRegime(requete, H::RegimeTicketSeul, 2024, e);
  EXPECT_FALSE(e.RegimeQuotientForfait);
  EXPECT_TRUE(e.RegimeQuotientAffiche);
}

// ---------------------------------------------------------------- histories

TEST(VuesHistorique, TheViewsOfEachWorkstation) {
  TEntreeVues e;
  EXPECT_EQ(VuesHistorique(e), (QList<int>{0, 1, 2, 3, 4}));
  e.LimiteConso = e.RetardActif = e.SaveCourrier = e.Service10 = true;
  EXPECT_EQ(VuesHistorique(e), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  // Late tickets (8) remain when lateness (6) goes, so the two views hang on different flags.
  e.RetardActif = false;
  EXPECT_EQ(VuesHistorique(e), (QList<int>{0, 1, 2, 3, 4, 5, 7, 8}));
  // Access-only wins over the options still set above and cuts the list to the passages and the
  // calendar.
  e.AccesSeul = true;
  EXPECT_EQ(VuesHistorique(e), (QList<int>{0, 1}));
  TContexteFiche c;
  c.VieScolaire = true;
  c.ParamsVieScolaire.NoFinances = 1;
  // School life without finances gives the same short list as access-only, even with the three
  // options passed as true. Once NoFinances is 0 the options count again: only saved letters are
  // on, hence 7.
  EXPECT_EQ(VuesHistorique(EntreeVues(c, true, true, true)), (QList<int>{0, 1}));
  c.ParamsVieScolaire.NoFinances = 0;
  EXPECT_EQ(VuesHistorique(EntreeVues(c, false, false, true)), (QList<int>{0, 1, 2, 3, 4, 7}));
  EXPECT_EQ(NomsVuesHistorique[4], U("Situation restauration"));
}

// Expected combo for one view code on one kind of workstation. The Remplir field of the result is
// not compared.
struct ComboCase {
  const char* name;
  int code;
  bool accesSeul, impression;
  QList<int> services;
  const char* champ;
  bool tous, actif;
  int selection;
};
void PrintTo(const ComboCase& c, std::ostream* os) { *os << c.name; }

class ComboTest : public ::testing::TestWithParam<ComboCase> {};

TEST_P(ComboTest, TheServiceChoiceOfEachView) {
  const ComboCase& c = GetParam();
  TContexteFiche contexte;
  // The passages and the calendar offer these without 2, the movements without 3. The letters list
  // still has 4 and 9, so that view does not filter by the services in use.
  contexte.Services = {1, 2, 3, 5, 7};  // 4 and 9 not in use
  contexte.AccesSeul = c.accesSeul;
  contexte.VersionImpression = c.impression;
  const TComboHistorique combo = ComboHistorique(c.code, contexte);
  EXPECT_EQ(combo.Services, c.services);
  EXPECT_EQ(combo.Champ, U(c.champ));
  EXPECT_EQ(combo.TousServices, c.tous);
  EXPECT_EQ(combo.Actif, c.actif);
  EXPECT_EQ(combo.Selection, c.selection);
}

// The views with an empty field have a disabled combo: their services are fixed and give no
// condition to filter on. The "all services" entry disappears from the passages for access-only
// and for the print version, and the latter keeps service 7 alone. The calendar is the one view
// that preselects a service, 1.
INSTANTIATE_TEST_SUITE_P(
    Vues, ComboTest,
    ::testing::Values(ComboCase{"passages", 0, false, false, {1, 3, 5, 7}, "ps.service", true, true, 0},
                      ComboCase{"passages_access_only", 0, true, false, {1, 3, 5, 7}, "ps.service", false, true, 0},
                      ComboCase{"passages_print_version", 0, false, true, {7}, "ps.service", false, true, 0},
                      ComboCase{"calendar", 1, false, false, {1, 3, 5, 7}, "ps.service", true, true, 1},
                      ComboCase{"movements", 2, false, false, {1, 2, 5, 7}, "PORTE_MONNAIE.service", true, true, 0},
                      ComboCase{"financial_table", 3, false, false, {1}, "", false, false, 0},
                      ComboCase{"restaurant_situation", 4, false, false, {1}, "", false, false, 0},
                      ComboCase{"consumption_limit", 5, false, false, {1}, "", false, false, 0},
                      ComboCase{"lateness", 6, false, false, {3}, "", false, false, 0},
                      ComboCase{"letters", 7, false, false, {1, 2, 3, 4, 5, 7, 8, 9, 10}, "", false, false, 0},
                      ComboCase{"late_tickets", 8, false, false, {}, "", false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- passage list

class PassagesTest : public SoldesTest {
protected:
  TListePassages lire(int individu, int premiers = 0) {
    // Has to stay above the next line, where a local string named sql hides the connection of the
    // same name.
    passages.SetConnection(&sql);
    QString sql = TCDM2::RequetePassages();
    // Limits the rows by rewriting the query text. It relies on " Select " standing there with
    // this case and these spaces; otherwise nothing is replaced and all rows come back. 0 means no
    // limit.
    if (premiers) sql.replace(U(" Select "), U(" Select first %1 ").arg(premiers));
    // The condition is appended as text, so the shared query must end where a "where" can follow.
    // Ordering by id makes the first N rows the same on each run.
    passages.OpenSQL(sql + U(" where individu = %1 order by ps.id").arg(individu));
    return RemplirPassages(passages, [](int id) { return id == 2 ? U("Déjeuner") : U("Repas %1").arg(id); });
  }
  // Finds a row by its id, the last of the nine columns, because the position in the list depends
  // on the data. The pointer goes into the list passed in and is valid only as long as that list
  // lives; null when no row has the id.
  const QStringList* ligne(const TListePassages& l, int id) {
    for (const QStringList& r : l.Lignes)
      if (r.value(8) == QString::number(id)) return &r;
    return nullptr;
  }
  TZylClientDataSet passages;
};

TEST_F(PassagesTest, EachColumnOfAPassage) {
  const TListePassages l = lire(H::MercierPaul);
  ASSERT_EQ(l.Lignes.size(), H::NombrePassages);
  EXPECT_EQ(l.Titres, (QStringList{U("Date"), U("Heure"), U("Badge"), U("Service"), U("Prestation"), U("Message"),
                                   U("Montant"), U("Aide"), U("id")}));
  const QStringList* aide = ligne(l, H::PassageAide);
  // A fatal check, since the next line dereferences the pointer.
  ASSERT_TRUE(aide);
  EXPECT_EQ(*aide, (QStringList{U("03/02/2025"), U("12:05:00"), U("1550"), U("Restauration"), U("Déjeuner"),
                                QString(), QString(), U("1,20"), U("550")}))
      << "no amount for 0, the aid of a lunch";
  // The amount column ends with a space, unlike the aid column, whose 1,20 above has none.
  EXPECT_EQ(ligne(l, H::PassagePaye)->value(6), U("3,50 "));
  EXPECT_EQ(ligne(l, H::PassagePaye)->value(7), QString()) << "an aid of 0 shows nothing";
  const QStringList* reservation = ligne(l, H::PassageReservation);
  EXPECT_EQ(reservation->value(0), U("01/02/2025")) << "the day it was reserved";
  EXPECT_EQ(reservation->value(1), QString());
  // A meal taken from a reservation shows the meal's day without a time, and its message is built
  // from the meal's name and the short date.
  const QStringList* repas = ligne(l, H::PassageRepasReserve);
  EXPECT_EQ(repas->value(0), U("10/02/2025")) << "the reserved meal's day";
  EXPECT_EQ(repas->value(1), QString());
  EXPECT_EQ(repas->value(3), U("Réservation"));
  EXPECT_EQ(repas->value(5), U("\"Déjeuner\" réservé pour le 10 févr."));
  EXPECT_EQ(ligne(l, H::PassageRefus)->value(5), U("Pas d'accès ce jour"));
  EXPECT_EQ(ligne(l, H::PassageCafet)->value(7), QString()) << "aids are the restaurant's";
}

TEST_F(PassagesTest, TheServiceConditionNamesThePassagesByTheQuerysAlias) {
  // The passage query names PASSAGE "ps": the table's own name beside it is refused.
  passages.SetConnection(&sql);
  const QString sql = TCDM2::RequetePassages() + U(" where individu = %1 and ").arg(H::MercierPaul);
  EXPECT_THROW(passages.OpenSQL(sql + U("PASSAGE.service=5")), std::exception);
  // The dataset is closed after the refused query so that it can be opened again with the accepted
  // text.
  passages.Close();
  passages.OpenSQL(sql + ChampServicePassage + U("=5"));
  EXPECT_EQ(passages.RecordCount(), 1);
}

TEST_F(PassagesTest, TheGridDoublesAtTheThirdRowFromTheEnd) {
  // The grid starts at 13 rows, 0 to 12, with the titles in row 0. Nine passages fill rows 1 to 9
  // and leave it as it is; the tenth goes into row 10, the third from the end, and doubles it to
  // 26.
  const std::pair<int, int> cas[] = {{0, 13}, {9, 13}, {10, 26}};
  for (const auto& [premiers, lignes] : cas) {
    // For lire a limit of 0 means all rows, so the 0 case uses another individual instead of Paul
    // without passages.
    const TListePassages l =
        premiers == 0 ? lire(Individu::PetitLucas) : lire(H::MercierPaul, premiers);
    EXPECT_EQ(l.LignesGrille, lignes) << premiers;
  }
}

// ---------------------------------------------------------------- financial table

TEST_F(SoldesTest, TheFinancialTableOutsideSingleServiceMode) {
  TCDMMonnaie& m = charger(Soldes::LambertRose);
  const TTableauTextes t = GridTableauFinancier(EntreeTableauFinancier(m));
  ASSERT_EQ(t.Lignes(), 4);
  EXPECT_EQ(t.Cellules[0], TitresTableauFinancier);
  const int f = t.LigneDe(U("Restauration forfait")), k = t.LigneDe(U("Restauration ticket")),
            total = t.LigneDe(U("Total"));
  EXPECT_EQ((QList<int>{f, k, total}), (QList<int>{1, 2, 3}));
  // The row adds up to its last cell: 10.00 - 140.00 + 5.00 + 2.50 + 50.00 = -72.50. Charges are
  // written with a minus and a space, the balance in plain locale form.
  EXPECT_EQ(t.Cellules[f], (QStringList{U("Restauration forfait"), U("10,00"), U("- 140,00"), QString(), QString(),
                                         U("5,00"), U("2,50"), U("50,00"), U("-72,50")}))
      << "nothing consumed, no scholarship: empty cells";
  EXPECT_EQ(t.Texte(k, 3), U("- 11,00"));
  EXPECT_EQ(t.Texte(k, 8), U("9,00"));
  EXPECT_EQ(t.Texte(total, 7), U("70,00"));
  // The sum of the two wallets: -72.50 + 9.00 = -63.50.
  EXPECT_EQ(t.Texte(total, 8), U("-63,50"));
  EXPECT_EQ(t.Texte(total, 1), U("10,00"));
  EXPECT_EQ(t.Styles[0][3], TStyleCellule::Titre);
  EXPECT_EQ(t.Styles[f][0], TStyleCellule::Titre);
  EXPECT_EQ(t.Styles[f][1], TStyleCellule::Normal);
  EXPECT_EQ(t.Styles[f][8], TStyleCellule::Rouge);
  // Charges are red in the Total row too; bold red is kept for its negative balance.
  EXPECT_EQ(t.Styles[total][2], TStyleCellule::Rouge);
  EXPECT_EQ(t.Styles[total][8], TStyleCellule::RougeGras);

  // Balances of exactly 0: the Total row keeps its "0.00".
  TCDMMonnaie& lou = charger(H::MercierLou);
  const TTableauTextes zero = GridTableauFinancier(EntreeTableauFinancier(lou));
  // The same zero is treated in two ways: a wallet's row leaves the cell empty, while the Total
  // row writes a fixed "0.00" with a point, whatever the locale.
  EXPECT_EQ(zero.Texte(2, 8), QString());
  EXPECT_EQ(zero.Texte(3, 8), U("0.00"));
  EXPECT_EQ(zero.Texte(3, 3), U("- 9,00"));
}

TEST_F(SoldesTest, TheFinancialTableInSingleServiceMode) {
  exec(U("update PARAMETRES_GENERAUX set FINANCE_ONE_SERVICE = 1"));
  const std::pair<QString, QStringList> cas[] = {
      {U("(1, 2, 5)"), {U("Cafétéria")}},
      {U("(1, 2, 5, 7, 9)"), {U("Cafétéria"), U("Photocopie"), U("Foyer")}},
      {U("(1, 2)"), {}}};
  for (const auto& [actifs, annuels] : cas) {
    // The services are switched before each load, so that the module and the table both see the
    // set of this case.
    exec(U("update SERVICE set ACTIF = case when ID in %1 then 1 else 0 end").arg(actifs));
    TCDMMonnaie& m = charger(Soldes::LambertRose);
    ASSERT_TRUE(m.FinanceOneService);
    const TTableauTextes t = GridTableauFinancier(EntreeTableauFinancier(m));
    // Five rows are there in each case: titles, flat rate, ticket, "Tous services" and "Total".
    // The yearly wallets in use come between, so (1, 2, 5) gives 6 rows and (1, 2, 5, 7, 9) gives
    // 8.
    EXPECT_EQ(t.Lignes(), 5 + annuels.size()) << actifs.toStdString();
    QStringList titres;
    for (const QStringList& r : t.Cellules) titres << r.first();
    const QStringList attendus = QStringList{QString(), U("Restauration forfait"), U("Restauration ticket")} + annuels +
                                 QStringList{U("Tous services"), U("Total")};
    EXPECT_EQ(titres, attendus);
    // Covers the wallets' own rows and leaves out the titles and the last two. Payments belong to
    // the common wallet in this mode, so a paid figure or balance per wallet is not shown.
    for (int r = 1; r < t.Lignes() - 2; ++r) {
      EXPECT_EQ(t.Texte(r, 7), QString()) << "Payé emptied, row " << r;
      EXPECT_EQ(t.Texte(r, 8), QString()) << "Total emptied, row " << r;
    }
    const TPorteMonnaieOneServiceFinance& o = *m.PMOneService;
    EXPECT_EQ(t.Texte(t.LigneDe(U("Tous services")), 7), TexteMontantTableau(o.Paye));
    EXPECT_EQ(t.Texte(t.Lignes() - 1, 8), TexteMontantTableau(o.GetSolde(false)));
    // Equals the "Tous services" figure, because the rows above contribute no payment.
    EXPECT_EQ(t.Texte(t.Lignes() - 1, 7), TexteMontantTableau(o.Paye));
    if (annuels.size() == 3) {
      EXPECT_EQ(t.Cellules[t.LigneDe(U("Cafétéria"))][1], U("1,25"));
      EXPECT_EQ(t.Cellules[t.LigneDe(U("Photocopie"))][3], U("- 5,00"));
      EXPECT_EQ(t.Cellules[t.LigneDe(U("Foyer"))][3], U("- 4,50"));
      EXPECT_EQ(t.Cellules[t.LigneDe(U("Foyer"))][2], QString()) << "no amount for the yearly wallets";
    }
  }
}

// ---------------------------------------------------------------- restaurant situation

TEST_F(SoldesTest, TheRestaurantSituationThroughATemporaryModule) {
  TCDMMonnaie& m = charger(Soldes::LambertRose);
  QStringList appels;
  // Builds a display target that only writes its calls into a list, so both the calls and their
  // order can be compared. The callbacks outlive this lambda's parameters, hence the name is
  // captured by copy and the list by reference.
  const auto cible = [&](const QString& nom) {
    TCibleSituation c;
    const auto trimestres = [](DataSet& ds) {
      QStringList t;
      // Starts from First, so the result does not depend on where the cursor stood, and leaves the
      // dataset at its end.
      for (ds.First(); !ds.Eof(); ds.Next()) t << ds.FieldByName(U("TRIMESTRE")).AsString();
      return t.join(U(","));
    };
    c.InitGrille = [&appels, nom] { appels << nom + U(".InitGrille"); };
    c.Afficher = [&appels, nom, trimestres](DataSet& ds, bool courant) {
      appels << nom + U(".Afficher(%1:%2)").arg(courant).arg(trimestres(ds));
    };
    c.AfficherUnService = [&appels, nom, trimestres](DataSet& ds, int t, int a) {
      appels << nom + U(".UnService(%1,%2:%3)").arg(t).arg(a).arg(trimestres(ds));
    };
    c.MasquerPayeSolde = [&appels, nom] { appels << nom + U(".MasquerPayeSolde"); };
    return c;
  };
  TOngletsSituation o = AfficherSituationRestauration(Soldes::LambertRose, 2024, m, &sql, ini.get(), cible(U("F")),
                                                      cible(U("T")), cible(U("U")));
  // For each wallet the grid is prepared, then the past quarters are shown (0), then the open one
  // (1). Quarter 2 is open; the ticket has a past quarter 1 and the flat rate has none, yet its
  // empty display is still called. The third target is not touched outside single-service finance.
  EXPECT_EQ(appels, (QStringList{U("F.InitGrille"), U("F.Afficher(0:)"), U("F.Afficher(1:2)"), U("T.InitGrille"),
                                 U("T.Afficher(0:1)"), U("T.Afficher(1:2)")}));
  EXPECT_FALSE(o.TousServicesVisible);
  EXPECT_EQ(o.OngletInitial, U("Ticket"));
  EXPECT_EQ(CDMMonnaie(), &m) << "the temporary module leaves the program's in place";

  appels.clear();
  AfficherSituationRestauration(Soldes::LambertRose, 2023, m, &sql, ini.get(), cible(U("F")), cible(U("T")),
                                cible(U("U")));
  EXPECT_EQ(appels, (QStringList{U("F.InitGrille"), U("F.Afficher(0:)"), U("T.InitGrille"), U("T.Afficher(0:)")}))
      << "another year: no open quarter";

  // Set before the new load, because the routine learns the mode from the module it is given.
  exec(U("update PARAMETRES_GENERAUX set FINANCE_ONE_SERVICE = 1"));
  TCDMMonnaie& un = charger(Soldes::LambertRose);
  appels.clear();
  o = AfficherSituationRestauration(Soldes::LambertRose, 2024, un, &sql, ini.get(), cible(U("F")), cible(U("T")),
                                    cible(U("U")));
  EXPECT_TRUE(o.TousServicesVisible);
  EXPECT_EQ(o.OngletInitial, U("Tous services"));
  // The first six calls, the flat rate's and the ticket's, are skipped. The common grid then gets
  // quarters 1 and 2 in one dataset, along with the open quarter and its year. Only afterwards are
  // the paid and balance figures hidden in the two other grids.
  EXPECT_EQ(appels.mid(6), (QStringList{U("U.InitGrille"), U("U.UnService(2,2024:1,2)"), U("F.MasquerPayeSolde"),
                                        U("T.MasquerPayeSolde")}));
  EXPECT_EQ(CDMMonnaie(), &un);

  // A flat rate only: its tab first.
  exec(U("update PARAMETRES_GENERAUX set FINANCE_ONE_SERVICE = 0"));
  TCDMMonnaie& paul = charger(H::MercierPaul);
  // The targets hold empty functions, and calling an empty std::function throws, so the routine
  // has to test a callback before using it.
  EXPECT_EQ(AfficherSituationRestauration(H::MercierPaul, 2024, paul, &sql, ini.get(), {}, {}, {}).OngletInitial,
            U("Forfait"));
}
}  // namespace
