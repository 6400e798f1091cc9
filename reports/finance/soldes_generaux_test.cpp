// The lines of the general balances report on the school and its balances
// establishment: the wallets made before the lines, each service's balance,
// the previous-balance boxes, the balance at a date, the next quarter, the
// filters the report shows and the statements the server must accept.
#include "reports/finance/soldes_generaux.h"
#include "finance/calcul_soldes.h"
#include "finance/monnaie_test_support.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/sql_helpers.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_balances_etats.h"
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

// GoogleTest looks for a PrintTo beside the type, so a failed comparison shows the amount instead
// of raw bytes. Being static, it stays private to this test file, and another test file can define
// its own.
static void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString(); }

namespace {
// Amounts are written as text, since a tie such as 0.135 has no exact binary value and a double
// would blur the rounding cases.
Money M(const char* text) { return Money::fromString(QString::fromLatin1(text)); }

// The visible rows: individual -> balance.
QMap<int, Money> soldes(ClientDataSet& lignes) {
  // Keyed by individual: a second row for the same one overwrites the first, and the keys come out
  // ascending whatever the order of the rows. A test about duplicate rows or about sorting must
  // therefore walk the dataset itself.
  QMap<int, Money> m;
  for (lignes.First(); !lignes.Eof(); lignes.Next())
    m.insert(lignes.FieldByName(S("INDIVIDU")).AsInteger(), lignes.FieldByName(S("solde")).AsMoney());
  return m;
}
}  // namespace

TEST(SoldesGenerauxRegles, RoundingOfBalances) {
  // Exact halves go to the even cent: 0.005 gives 0 and 0.015 gives 0.02, 0.125 gives 0.12 and
  // 0.135 gives 0.14, and the sign changes nothing. 12.3451 is past the half, so it goes up to
  // 12.35.
  const std::pair<const char*, const char*> cas[] = {
      {"0.004", "0"},    {"-0.004", "0"},   {"0.0049", "0"},   {"0.005", "0"},      {"0.015", "0.02"},
      {"0.125", "0.12"}, {"0.135", "0.14"}, {"-0.125", "-0.12"}, {"12.3451", "12.35"}, {"-10", "-10"},
  };
  for (const auto& [p, attendu] : cas) EXPECT_EQ(ArrondirSolde(M(p)), M(attendu)) << p;
}

TEST(SoldesGenerauxRegles, EachFilterCaptionAndFormulaKeepsItsRows) {
  // The formulas are applied to the lines themselves: each must parse and keep what it says.
  ClientDataSet lignes;
  // CreerLignes gives the dataset its columns without a database, so the filters can be tried on
  // rows made by hand.
  TSoldesGeneraux::CreerLignes(lignes);
  const char* valeurs[] = {"-10", "-0.01", "0", "0.01", "5", "25"};
  // The rows are numbered from 1 in the order of the values: 1 is -10, 2 is -0.01, 3 is 0, 4 is
  // 0.01, 5 is 5 and 6 is 25. The expected lists below use these numbers.
  int id = 0;
  for (const char* v : valeurs) {
    lignes.Append();
    lignes.FieldByName(S("INDIVIDU")).SetAsInteger(++id);
    lignes.FieldByName(S("solde")).SetAsMoney(M(v));
    lignes.Post();
  }
  // One choice of filter with its two amounts, whether zero balances stay, then the caption and
  // the rows expected.
  struct Cas {
    int item;
    const char *m1, *m2;
    const char* titre;
    bool nuls;
    QList<int> gardes;
  };
  // The bounds are inclusive: item 3 with 5 keeps row 5, whose balance is exactly 5, and item 1
  // keeps the zero of row 3 when zeros are shown. Item 5 takes its two amounts in either order: 6
  // and -1 keep the same rows as -1 and 6, less row 3, which goes only because zeros are hidden
  // there.
  const Cas cas[] = {
      {0, "0", "0", "Soldes", true, {1, 2, 3, 4, 5, 6}},
      {0, "0", "0", "Soldes", false, {1, 2, 4, 5, 6}},
      {1, "0", "0", "Soldes débiteurs", true, {1, 2, 3}},
      {1, "0", "0", "Soldes débiteurs", false, {1, 2}},
      {2, "0", "0", "Soldes créditeurs", false, {4, 5, 6}},
      {3, "5", "0", "Soldes inférieur à 5", false, {1, 2, 4, 5}},
      {4, "4.5", "0", "Soldes supérieur à 4.5", true, {5, 6}},
      {5, "-1", "6", "Soldes entre -1 et 6", true, {2, 3, 4, 5}},
      {5, "6", "-1", "Soldes entre 6 et -1", false, {2, 4, 5}},
  };
  for (const Cas& c : cas) {
    const TFiltreSolde f = FiltreSolde(c.item, M(c.m1), M(c.m2));
    EXPECT_EQ(f.Titre, S(c.titre));
    // Each case replaces the filter of the one before on the same six rows, so no case depends on
    // an earlier one.
    lignes.SetFilter(FiltreLignes(FormuleAffichage(f.Formule, c.nuls)));
    lignes.SetFiltered(true);
    QList<int> gardes;
    for (lignes.First(); !lignes.Eof(); lignes.Next()) gardes << lignes.FieldByName(S("INDIVIDU")).AsInteger();
    EXPECT_EQ(gardes, c.gardes) << c.titre << " " << c.nuls;
  }
  // The amount enters the formula without its trailing zero, 12.50 becoming 12.5, and the
  // comparison includes the bound.
  EXPECT_EQ(FiltreSolde(3, M("12.50"), Money()).Formule, S("([Solde]<=12.5)"));
}

// Puts the balances school in the test database and builds the report on it. The order matters:
// the base opens the way to db, the school's rows come next, and the report is made last.
class SoldesGenerauxTest : public MonnaieTest {
protected:
  void SetUp() override {
    MonnaieTest::SetUp();
    Ecole::BalancesEtats::Ajouter(*db);
    // The workstation's establishments: the balances school alone in the lines.
    soldes_ = std::make_unique<TSoldesGeneraux>();
  }
  void TearDown() override {
    // Released before the base is torn down, the reverse of SetUp, so the report does not outlive
    // what the base prepared.
    soldes_.reset();
    MonnaieTest::TearDown();
  }
  // The selection the tests start from: 2024, quarter 2, pupils of establishment 515000 only,
  // which lets them compare whole lists of keys. Quarter and sub-service are switched on for
  // service 1 alone. The condition begins with " and " because it continues an existing WHERE.
  TSelectionSoldes courant(int service = 1) {
    TSelectionSoldes sel;
    sel.Service = service;
    sel.Annee = 2024;
    sel.Trimestre = 2;
    sel.TrimestreActif = service == 1;
    sel.SousServiceActif = service == 1;
    sel.ConditionsIndividus = S(" and INDIVIDU.ETABLISSEMENT in (515000)");
    return sel;
  }
  // Fills a new dataset at each call, so two selections compared in one test share no rows.
  QMap<int, Money> lignes(const TSelectionSoldes& sel) {
    ClientDataSet l;
    soldes_->Remplir(sel, l, {});
    return soldes(l);
  }
  // Counts the wallets of the school's whole range of ids for every service and year, so a wallet
  // made in the wrong period shows up too.
  int porteMonnaies() { return nombre(S("select count(*) from PORTE_MONNAIE where INDIVIDU between 515000 and 515999")); }
  std::unique_ptr<TSoldesGeneraux> soldes_;
};

TEST_F(SoldesGenerauxTest, StatementsOfEveryVariantArePreparedByTheServer) {
  QStringList requetes;
  // Six services, three sub-services and eight sets of options give 144 statements. The three low
  // bits of options are the three check boxes; bit 0 also sets the year to 0, so both years are
  // covered without doubling the count.
  for (int service : {1, 2, 5, 6, 7, 9})
    for (int sous : {0, 1, 2})
      for (int options = 0; options < 8; ++options) {
        TSelectionSoldes sel = courant(service);
        sel.SousService = sous;
        sel.NePasAfficherPreleves = options & 1;
        sel.QueRespectRegimeDesactive = options & 2;
        sel.QueBoursiers = options & 4;
        sel.ConditionBoursier = SQLConditionBoursier(false, false, false);
        sel.Annee = options & 1 ? 0 : 2024;
        requetes << soldes_->RequeteLignes(sel);
      }
  const TSelectionSoldes sel = courant();
  requetes << soldes_->RequeteComptage(sel) << soldes_->RequeteManquants(sel, 0) << soldes_->RequeteManquants(sel, 1)
           << soldes_->RequetesCreation() << TSoldesGeneraux::RequeteSoldeService6(true)
           << TSoldesGeneraux::RequeteSoldeService6(false) << TSoldesGeneraux::RequetesSoldeADate();
  // The helper returns one message for each statement the server refuses, so an empty list means
  // that all of them were accepted.
  EXPECT_EQ(PreparerRequetes(*db, requetes), QStringList());
  // Why INDIVIDU is named unaliased: the table's name after its alias is refused.
  const QStringList alias = PreparerRequetes(
      *db, {S("select individu.id from porte_monnaie inner join individu I1 on individu.id=porte_monnaie.individu")});
  // An assertion that stops the test, as the next line reads the first message.
  ASSERT_EQ(alias.size(), 1);
  EXPECT_TRUE(alias[0].contains(S("Column unknown"), Qt::CaseInsensitive)) << alias[0].toStdString();
}

// An older database may hold two scholarship records for one pupil: the
// holders' lines count his wallets once, as the lines of every individual do
// (his previous balance, and the balance left without it).
TEST_F(SoldesGenerauxTest, AHolderWithTwoScholarshipRecordsHasHisWalletsCountedOnce) {
  // Two records for Ana: a plain join on BOURSE_INDIV would match each of her wallets twice and
  // double the sums.
  for (int id : {515990, 515991})
    exec(S("insert into BOURSE_INDIV (ID, INDIVIDU, PART, TAUX, JOURS) values (%1, 515001, 2, 0, 90)").arg(id));
  const auto ligneAna = [&](bool boursiers) {
    TSelectionSoldes sel = courant();
    sel.QueBoursiers = boursiers;
    sel.ConditionBoursier = SQLConditionBoursier(false, false, false);
    // With this box off the previous credit is taken out of the balance, so a doubled previous
    // balance would show in both columns compared.
    sel.SoldeAnterieurCrediteur = false;
    ClientDataSet l;
    soldes_->Remplir(sel, l, {});
    // One text per row rather than a map, so a duplicated line of Ana's would be seen as a second
    // entry.
    QStringList vus;
    for (l.First(); !l.Eof(); l.Next())
      if (l.FieldByName(S("INDIVIDU")).AsInteger() == 515001)
        vus << l.FieldByName(S("SOLDE_ANTERIEUR")).AsMoney().toString() + S(" ") + l.FieldByName(S("solde")).AsMoney().toString();
    return vus;
  };
  const QStringList tous = ligneAna(false);
  // The plain report must give a single line first; the comparison that follows then demands one
  // line of the holders' report as well.
  ASSERT_EQ(tous.size(), 1);
  EXPECT_EQ(ligneAna(true), tous);
}

TEST_F(SoldesGenerauxTest, MissingWalletsOfTheQuarterAreMadeOnceAndNeverFromAConsultationWorkstation) {
  const int avant = porteMonnaies();
  QStringList messages;
  const auto avertir = [&](const QString& m) { messages << m; };
  // With the second argument true the call returns 0 and inserts nothing, although wallets are
  // missing, as the later call that makes six shows.
  EXPECT_EQ(soldes_->CreerPorteMonnaiesManquants(courant(), true, avertir), 0) << "read-only consultation";
  EXPECT_EQ(porteMonnaies(), avant);
  TSelectionSoldes passe = courant();
  passe.Trimestre = 1;
  EXPECT_EQ(soldes_->CreerPorteMonnaiesManquants(passe, false, avertir), 0) << "a past quarter";
  // Flat rate for Ana, Ben, Cléo and Dan; ticket for Cléo and Eve.
  EXPECT_EQ(soldes_->CreerPorteMonnaiesManquants(courant(), false, avertir), 6);
  // Cléo lacked both sub-services, hence two rows. The condition also checks the values a new
  // wallet starts with: regime check on, not debited, not closed.
  EXPECT_EQ(nombre(S("select count(*) from PORTE_MONNAIE where INDIVIDU = 515003 and ANNEE = 2024 and TRIMESTRE = 2"
                     " and SERVICE = 1 and RESPECT_REGIME = 1 and PRELEVEMENT = 0 and ISCLOTURER = 0")),
            2);
  EXPECT_EQ(soldes_->CreerPorteMonnaiesManquants(courant(), false, avertir), 0) << "nothing left";
  // Fees: the year's wallet of each but Dan, who has one.
  EXPECT_EQ(soldes_->CreerPorteMonnaiesManquants(courant(2), false, avertir), 4);
  // Dan still has one fees wallet: the one he had was neither doubled nor replaced.
  EXPECT_EQ(nombre(S("select count(*) from PORTE_MONNAIE where SERVICE = 2 and ANNEE = 2024 and INDIVIDU = 515004")), 1);
  EXPECT_TRUE(messages.isEmpty()) << messages.join(S("\n")).toStdString();
}

TEST_F(SoldesGenerauxTest, AFailedWalletIsToldAndTheOthersStayAndAnotherWorkstationsWalletIsNoError) {
  // Cléo's wallets are refused by the server; Ben's flat rate is made by
  // another workstation between the list and the inserts.
  exec(S("alter table PORTE_MONNAIE add constraint CHK_SOLDES_TEST check (INDIVIDU is null or INDIVIDU <> 515003)"));
  QStringList messages;
  // The hook runs once the list of missing wallets is read and before the first insert, which is
  // the moment another workstation could get in.
  soldes_->AvantCreation = [&] {
    exec(S("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE) values (515900, 515002, 1, 1, 2, 2024)"));
  };
  // Of the six wallets listed, Cléo's two are refused and Ben's is already there, which leaves
  // three made: the flat rates of Ana and Dan and Eve's ticket. Only the refusals give a message,
  // and they do not stop the wallets after them.
  EXPECT_EQ(soldes_->CreerPorteMonnaiesManquants(courant(), false, [&](const QString& m) { messages << m; }), 3);
  EXPECT_EQ(messages, QStringList({S("Impossible de créer le Porte monnaies sous service 1 individu ID : 515003"),
                                   S("Impossible de créer le Porte monnaies sous service 2 individu ID : 515003")}));
  // Four pupils with two sub-services each make eight; Ben's flat rate, inserted by the hook, is
  // one of them.
  EXPECT_EQ(nombre(S("select count(*) from PORTE_MONNAIE where ANNEE = 2024 and TRIMESTRE = 2 and SERVICE = 1"
                     " and INDIVIDU in (515001, 515002, 515004, 515005)")),
            8);
}

TEST_F(SoldesGenerauxTest, RestaurantBalancesWithThePreviousBalanceBoxes) {
  // The wallets come first: the lines are built on them, and a pupil without one for the quarter
  // could be missing from the five expected.
  soldes_->CreerPorteMonnaiesManquants(courant(), false, {});
  TCalculSoldes moteur;
  moteur.CalculSoldeIndividu(Ecole::BalancesEtats::Ana);
  // Ana's figure is taken from the engine, ticket plus flat rate, and rounded after the addition
  // as the report's line is expected to be.
  const Money ana = ArrondirSolde(moteur.GetPorteMonnaieTicket()->GetSolde() + moteur.GetPorteMonnaieForfait()->GetSolde());
  struct Cas {
    bool crediteur, debiteur;
    Money ana, ben;
  };
  // Each box acts on its own sign. Ana carries a credit of 10, so only the first box changes her
  // line; Ben carries a debt of 10, so only the second changes his, from -10 to 0.
  const Cas cas[] = {
      {true, true, ana, M("-10")},
      {false, true, ana - M("10"), M("-10")},
      {true, false, ana, Money()},
      {false, false, ana - M("10"), Money()},
  };
  for (const Cas& c : cas) {
    TSelectionSoldes sel = courant();
    sel.SoldeAnterieurCrediteur = c.crediteur;
    sel.SoldeAnterieurDebiteur = c.debiteur;
    const QMap<int, Money> l = lignes(sel);
    SCOPED_TRACE(testing::Message() << c.crediteur << c.debiteur);
    // The keys are checked before the amounts, because value() returns a zero Money for an absent
    // pupil and would hide a missing line.
    EXPECT_EQ(l.keys(), QList<int>({515001, 515002, 515003, 515004, 515005}));
    EXPECT_EQ(l.value(Ecole::BalancesEtats::Ana), c.ana);
    EXPECT_EQ(l.value(Ecole::BalancesEtats::Ben), c.ben);
    EXPECT_EQ(l.value(Ecole::BalancesEtats::Cleo), Money());
    EXPECT_EQ(l.value(Ecole::BalancesEtats::Dan), Money());
  }
  // The ticket alone, the flat rate alone.
  TSelectionSoldes ticket = courant();
  ticket.SousService = 2;
  // Ben's whole debt sits on his ticket wallet; the flat-rate lines below give him zero.
  EXPECT_EQ(lignes(ticket).value(Ecole::BalancesEtats::Ben), M("-10"));
  TSelectionSoldes forfait = courant();
  forfait.SousService = 1;
  EXPECT_EQ(lignes(forfait).value(Ecole::BalancesEtats::Ben), Money());
}

TEST_F(SoldesGenerauxTest, ZeroBalancesPrepaymentAndFiltersChooseTheRows) {
  soldes_->CreerPorteMonnaiesManquants(courant(), false, {});
  TSelectionSoldes sel = courant();
  // TRUE keeps every row, so the zero balances of Cléo and Dan are the only reason for a line to
  // go.
  sel.Affichage = FormuleAffichage(S("TRUE"), false);
  EXPECT_EQ(lignes(sel).keys(), QList<int>({515001, 515002, 515005})) << "zero balances hidden";
  sel.Affichage = FormuleAffichage(FiltreSolde(1, {}, {}).Formule, false);
  EXPECT_EQ(lignes(sel).keys(), QList<int>({515002, 515005})) << "debtors: Ben, and Eve who owes her flat rate";
  sel.Affichage = S("TRUE");
  sel.TypePaiementVisible = true;
  sel.TypePaiement = 1;
  EXPECT_EQ(lignes(sel).keys(), QList<int>({515002})) << "postpaid";
  sel.TypePaiement = 0;
  EXPECT_EQ(lignes(sel).keys(), QList<int>({515001, 515003, 515004, 515005})) << "prepaid";
  // TypePaiement is still 0 here, yet all five lines come back: the value counts only while its
  // group is visible.
  sel.TypePaiementVisible = false;
  EXPECT_EQ(lignes(sel).size(), 5) << "the group hidden filters nothing";
  // Eve's flat rate is debited: the flat-rate lines leave her out.
  sel.SousService = 1;
  EXPECT_TRUE(lignes(sel).contains(Ecole::BalancesEtats::Eve));
  sel.NePasAfficherPreleves = true;
  EXPECT_FALSE(lignes(sel).contains(Ecole::BalancesEtats::Eve));
  // The previous options are put back first, so the regime check alone chooses the rows.
  sel.SousService = 0;
  sel.NePasAfficherPreleves = false;
  sel.QueRespectRegimeDesactive = true;
  EXPECT_EQ(lignes(sel).keys(), QList<int>({515002, 515004}));
  // Sorted by badge, descending never: the rows follow the chosen fields.
  sel.QueRespectRegimeDesactive = false;
  sel.Tri = 1;
  ClientDataSet l;
  // The dataset is read directly here, since the map built by lignes() would sort the pupils by
  // itself and prove nothing about Tri.
  soldes_->Remplir(sel, l, {});
  QList<int> badges;
  for (l.First(); !l.Eof(); l.Next()) badges << l.FieldByName(S("BADGE")).AsInteger();
  EXPECT_EQ(badges, QList<int>({515001, 515002, 515003, 515004, 515005}));
}

TEST_F(SoldesGenerauxTest, BalanceAtADateLeavesOutLaterPaymentsWithdrawalsAndMeals) {
  soldes_->CreerPorteMonnaiesManquants(courant(), false, {});
  // The balance without a date is the reference, so the cases state only the difference each date
  // makes.
  const Money maintenant = lignes(courant()).value(Ecole::BalancesEtats::Ana);
  struct Cas {
    DateTime jour;
    Money ecart;  // payment 8.00 on the 10th, meal 4.20 on the 11th, refund 3.00 on the 12th
  };
  // What comes after the date is undone and the day itself counts. On the 1st all three go: -8.00
  // + 4.20 + 3.00 = -0.80. On the 10th the payment stays, 4.20 + 3.00 = 7.20; on the 11th only the
  // refund is put back, 3.00; on the 12th nothing is left to undo.
  const Cas cas[] = {
      {DateTime::fromDate(2025, 2, 1), M("-0.80")},
      {DateTime::fromDate(2025, 2, 10), M("7.20")},
      {DateTime::fromDate(2025, 2, 11), M("3")},
      {DateTime::fromDate(2025, 2, 12), Money()},
  };
  for (const Cas& c : cas) {
    TSelectionSoldes sel = courant();
    sel.ADate = true;
    sel.DateSolde = c.jour;
    EXPECT_EQ(lignes(sel).value(Ecole::BalancesEtats::Ana), maintenant + c.ecart) << c.jour.toString(S("dd/MM/yyyy")).toStdString();
  }
}

TEST_F(SoldesGenerauxTest, OtherServicesFeesPastYearsAndAllServices) {
  soldes_->CreerPorteMonnaiesManquants(courant(), false, {});
  // Yearly services: the closed balance of the line.
  const std::pair<int, const char*> annuels[] = {{5, "3"}, {7, "2"}, {9, "1"}};
  for (const auto& [service, attendu] : annuels) {
    TSelectionSoldes sel = courant(service);
    // The whole map is compared, so a line for anyone but Dan would fail as well.
    EXPECT_EQ(lignes(sel), (QMap<int, Money>{{Ecole::BalancesEtats::Dan, M(attendu)}})) << service;
  }
  // Fees: the wallet's balance this year; a past year its closed balance.
  TSelectionSoldes frais = courant(2);
  frais.Trimestre = 0;
  TCalculSoldes moteur;
  moteur.CalculSoldeIndividu(Ecole::BalancesEtats::Dan);
  const Money fraisDan = moteur.GetSoldeService(2);
  EXPECT_EQ(lignes(frais).value(Ecole::BalancesEtats::Dan), ArrondirSolde(fraisDan));
  // A closed fees wallet of 2023, whose SOLDECLOTURER of 4 is the balance expected below.
  exec(S("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, ANNEE, PAYE, SOLDECLOTURER) values (515010, 515004, 2, 2023, 4, 4)"));
  frais.Annee = 2023;
  // Counted after the insert above, so that the comparison sees only what the call itself would
  // add.
  const int avant = porteMonnaies();
  EXPECT_EQ(soldes_->CreerPorteMonnaiesManquants(frais, false, {}), 0);
  EXPECT_EQ(porteMonnaies(), avant);
  EXPECT_EQ(lignes(frais), (QMap<int, Money>{{Ecole::BalancesEtats::Dan, M("4")}}));
  // All services: the restaurant's lines, every balance added.
  TSelectionSoldes tous = courant(6);
  const QMap<int, Money> l = lignes(tous);
  EXPECT_EQ(l.size(), 5);
  // The 6 is the sum of Dan's yearly balances above, 3 + 2 + 1; his fees are added to it and his
  // restaurant wallets bring nothing.
  EXPECT_EQ(l.value(Ecole::BalancesEtats::Dan), ArrondirSolde(M("6") + fraisDan));
  // A past restaurant quarter: the closed balances.
  TSelectionSoldes t1 = courant();
  t1.Trimestre = 1;
  EXPECT_EQ(lignes(t1), (QMap<int, Money>{{Ecole::BalancesEtats::Cleo, M("7.50")}}));
}

TEST_F(SoldesGenerauxTest, NextQuarterCarriesTheBalanceOnlyAsTheBoxesSay) {
  soldes_->CreerPorteMonnaiesManquants(courant(), false, {});
  TSelectionSoldes sel = courant();
  sel.TrimestreSuivant = true;
  sel.FinDroit = true;
  sel.SoldeAnterieurCrediteur = false;
  sel.SoldeAnterieurDebiteur = false;
  // The next quarter with neither box ticked is the baseline; the checks compare with it, so they
  // hold whatever the quarter's other amounts are.
  const QMap<int, Money> sans = lignes(sel);
  sel.SoldeAnterieurCrediteur = true;
  const QMap<int, Money> crediteurs = lignes(sel);
  EXPECT_GT(crediteurs.value(Ecole::BalancesEtats::Ana), sans.value(Ecole::BalancesEtats::Ana)) << "Ana's 25 carried";
  EXPECT_EQ(crediteurs.value(Ecole::BalancesEtats::Ben), sans.value(Ecole::BalancesEtats::Ben)) << "a debtor needs the other box";
  sel.SoldeAnterieurDebiteur = true;
  EXPECT_LT(lignes(sel).value(Ecole::BalancesEtats::Ben), sans.value(Ecole::BalancesEtats::Ben));
  ClientDataSet l;
  soldes_->Remplir(sel, l, {});
  // The end of rights was asked for, but the column must stay empty on every line when the next
  // quarter is shown.
  for (l.First(); !l.Eof(); l.Next()) EXPECT_TRUE(l.FieldByName(S("findroit")).AsString().isEmpty());
}

TEST_F(SoldesGenerauxTest, EndOfRightsAndOverdraftColumns) {
  soldes_->CreerPorteMonnaiesManquants(courant(), false, {});
  exec(S("update PARAM_APPLI set GESTION_DECOUVERT = 1"));
  // Built again after the update, so that no setting taken before it is kept by the report under
  // test.
  soldes_ = std::make_unique<TSoldesGeneraux>();
  TSelectionSoldes sel = courant();
  sel.FinDroit = true;
  ClientDataSet l;
  soldes_->Remplir(sel, l, {});
  // Locate moves to Eve's row and the reads that follow use the current row, so a failed search
  // must stop the test.
  ASSERT_TRUE(l.Locate(S("INDIVIDU"), Ecole::BalancesEtats::Eve));
  const QString fin = l.FieldByName(S("findroit")).AsString();
  EXPECT_TRUE(QRegularExpression(S("^\\d\\d/\\d\\d/\\d\\d$")).match(fin).hasMatch()) << fin.toStdString();
  ASSERT_TRUE(l.Locate(S("INDIVIDU"), Ecole::BalancesEtats::Ben));
  EXPECT_EQ(l.FieldByName(S("decouvert")).AsMoney(), M("5"));
  EXPECT_TRUE(l.FieldByName(S("findroit")).AsString().isEmpty()) << "a ticket has no end of rights";
}
