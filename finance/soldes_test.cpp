// The balances engine: wallet objects and their figures as the wallet
// module loads them for the school and the engine completes them.
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/monnaie_test_support.h"
#include "finance/porte_monnaie.h"
#include <gtest/gtest.h>

using namespace Ecole;

static void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString(); }

namespace {
Money M(const char* text) { return Money::fromString(QString::fromLatin1(text)); }
// Takes the Money as it is when the query result can give one; only other numbers go through a
// double.
Money enMonnaie(const QVariant& v) { return v.canConvert<Money>() ? v.value<Money>() : Money::fromDouble(v.toDouble()); }
}  // namespace

// ---------------------------------------------------------------- the objects alone

TEST(PorteMonnaieTest, CreditOfMealsByPriceOverdraftAndAid) {
  // The expected credit is the number of whole meals that the balance plus the overdraft buys: (10
  // + 2) / 3 gives 4, and 8.99 / 3 gives 2. It is 0 for a negative balance, a past quarter or an
  // aid that covers the whole price, and -1 when several prices make a count meaningless.
  struct Case {
    const char* solde;
    const char* decouvert;
    const char* prix;
    const char* aide;
    bool multiple;
    bool courant;
    int credit;
  };
  const Case cases[] = {
      {"10", "0", "3", "0", false, true, 3},   {"10", "2", "3", "0", false, true, 4},
      {"10", "0", "3", "3", false, true, 0},   {"10", "0", "3", "0", true, true, -1},
      {"10", "0", "3", "0", false, false, 0},  {"-1", "0", "3", "0", false, true, 0},
      {"8.99", "0", "3", "0", false, true, 2}, {"9", "0", "3", "0", false, true, 3},
  };
  for (const Case& c : cases) {
    TPorteMonnaieTicket t;
    t.Paye = M(c.solde);
    t.Decouvert = M(c.decouvert);
    t.SetMontant(M(c.prix));
    t.AideQuotientRepas = M(c.aide);
    t.TarifMultiple = c.multiple;
    t.Courant = c.courant;
    EXPECT_EQ(t.GetMontant(), Money()) << "a ticket's amount is its price";
    EXPECT_EQ(t.GetCreditRepas(), c.credit) << c.solde << " " << c.decouvert << " " << c.prix << " " << c.aide;
  }
  TPorteMonnaieTicket t;
  t.Paye = M("10");
  EXPECT_EQ(t.GetCreditRepasPrix(M("2.5")), 4);
  // A zero price must give no meals instead of a division by zero.
  EXPECT_EQ(t.GetCreditRepasPrix(Money()), 0);
}

// Every figure has its own value, so one that is wrongly counted, left out or given the wrong sign
// changes the result.
TEST(PorteMonnaieTest, BalancesOfEachKind) {
  TPorteMonnaieForfait f;
  f.Paye = M("100");
  f.SetMontant(M("90"));
  f.MontantCloture = M("80");
  f.SoldeAnterieur = M("5");
  f.Aides = M("1");
  f.Consomme = M("50");  // counted as the row says
  // What was paid, carried over and granted, less the amount and the consumption: 100 + 5 + 1 - 90
  // - 50 = -34.
  EXPECT_EQ(f.GetSolde(), M("-34"));
  f.Courant = false;  // a past quarter is valued at its closing amount
  EXPECT_EQ(f.GetMontant(), M("80"));
  // The closing amount replaces the 90: 106 - 80 - 50 = -24. Leaving out the 5 carried over then
  // gives -29 below.
  EXPECT_EQ(f.GetSolde(), M("-24"));
  f.AvecSoldeAnterieur = false;
  EXPECT_EQ(f.GetSolde(), M("-29"));

  TPorteMonnaieFrais p;  // neither consumption nor remittance orders on products
  p.Paye = M("20");
  p.Aides = M("2");
  p.Consomme = M("7");
  p.RemiseOrdre = M("3");
  p.SetMontant(M("5"));
  // 20 + 2 - 5 = 17; the 7 consumed and the 3 of remittance orders must not move it.
  EXPECT_EQ(p.GetSolde(), M("17"));

  TPorteMonnaieCafet c;
  c.Paye = M("20");
  c.Consomme = M("8");
  c.RemiseOrdre = M("1");
  // Here both count, with opposite signs: 20 - 8 + 1 = 13.
  EXPECT_EQ(c.GetSolde(), M("13"));

  // The two prepayment flags disagree on purpose, so the result shows which one was read: the
  // regime's while RespectRegime is set, the wallet's own otherwise.
  TPorteMonnaieResto r;
  r.RespectRegime = true;
  r.PrepaiementRegime = false;
  r.Prepaiement = true;
  EXPECT_FALSE(r.IsPrepaiement());
  r.RespectRegime = false;
  EXPECT_TRUE(r.IsPrepaiement());
}

// A new wallet is not in use, and a single non-zero figure is enough to change that: a remittance
// order, a ticket price, or one cent paid.
TEST(PorteMonnaieTest, InUseByKind) {
  TPorteMonnaieForfait f;
  EXPECT_FALSE(f.EstUtiliseForfait());
  f.RemiseOrdre = M("1");
  EXPECT_TRUE(f.EstUtiliseForfait());
  TPorteMonnaieTicket t;
  EXPECT_FALSE(t.EstUtilise());
  t.SetMontant(M("4.2"));
  EXPECT_TRUE(t.EstUtilise());
  TPorteMonnaieFrais p;
  EXPECT_FALSE(p.EstUtilise());
  p.Paye = M("0.01");
  EXPECT_TRUE(p.EstUtilise());
}

TEST(PorteMonnaieTest, CombinedWalletAddsBothAndDiffersByTheUnpaidFlatRate) {
  TPorteMonnaieForfait f;
  f.Paye = M("30");
  f.SetMontant(M("100"));
  // Makes the wallet's own Prepaiement flag decide, so that the test can switch the flat rate from
  // postpaid to prepaid further down.
  f.RespectRegime = false;
  f.Prepaiement = false;
  TPorteMonnaieTicket t;
  t.Paye = M("10");
  t.Consomme = M("4");
  t.SetMontant(M("4"));
  TPorteMonnaieOneServiceFinance o;
  o.Vider();
  o.AjouterTicket(t);
  o.AjouterForfait(f);
  // Only the flat rate's 100 is an amount due; the ticket's 4 is a price per meal and is not
  // added.
  EXPECT_EQ(o.GetMontant(), M("100"));
  // The flat rate stands at 30 - 100 = -70 and the tickets at 10 - 4 = 6, together -64. With true,
  // the postpaid flat rate of 100 is not held against the balance: -64 + 100 = 36.
  EXPECT_EQ(o.GetSolde(false), M("-64"));
  EXPECT_EQ(o.GetSolde(true), M("36"));
  f.Prepaiement = true;
  // The combined wallet accumulates what is added to it, so it is emptied before the same two
  // wallets go in again. Once the flat rate is prepaid, both readings of the balance must agree.
  o.Vider();
  o.AjouterTicket(t);
  o.AjouterForfait(f);
  EXPECT_EQ(o.GetSolde(true), o.GetSolde(false));
}

// ---------------------------------------------------------------- on the school's wallets

class SoldesTest : public MonnaieTest {
protected:
  // Builds the wallet module and the engine on first use. Tests that change a setting such as
  // FINANCE_ONE_SERVICE or GESTION_DECOUVERT do so before the first call, or reset calcul_ so that
  // the next call builds both again.
  TCalculSoldes& calcul() {
    if (!calcul_) {
      creer();
      calcul_ = std::make_unique<TCalculSoldes>();
      calcul_->SetCDMMonnaie(monnaie.get());
    }
    return *calcul_;
  }
  void TearDown() override {
    // The engine was given a raw pointer to the wallet module, so it goes before the base fixture
    // cleans up.
    calcul_.reset();
    MonnaieTest::TearDown();
  }
  std::unique_ptr<TCalculSoldes> calcul_;
};

// One person's expected figures. Amounts are decimal texts read by M(), which keeps them exact. A
// tCredit of -1 stands for tickets at several prices. fBourses comes last with a default, so that
// only rows with scholarships to distribute have to give it.
struct WalletFigures {
  const char* name;
  int individu;
  // Flat rate: exists, balance, in use, tariff exists, several tariffs, prepaid.
  bool fExiste;
  const char* fSolde;
  bool fUtilise, fTarif, fMultiple, fPrepaye;
  // Ticket: exists, balance, in use, tariff, several prices, price, credit, prepaid.
  bool tExiste;
  const char* tSolde;
  bool tUtilise, tTarif, tMultiple;
  const char* tPrix;
  int tCredit;
  bool tPrepaye;
  // Products: balance, not assigned; services 5, 7, 9.
  const char* pSolde;
  const char* pNonAffecte;
  const char* s5;
  const char* s7;
  const char* s9;
  // Scholarships the distribution puts on the flat rate.
  const char* fBourses = "0";
};

class SoldesFiguresTest : public SoldesTest, public ::testing::WithParamInterface<WalletFigures> {};

TEST_P(SoldesFiguresTest, FromTheRowsOfTheCurrentQuarterAndYear) {
  const WalletFigures& c = GetParam();
  TCalculSoldes& s = calcul();
  s.CalculSoldeIndividu(c.individu);
  const TPorteMonnaieForfait& f = *s.GetPorteMonnaieForfait();
  EXPECT_EQ(f.Existe, c.fExiste);
  EXPECT_EQ(f.GetSolde(), M(c.fSolde));
  EXPECT_EQ(f.EstUtiliseForfait(), c.fUtilise);
  EXPECT_EQ(f.TarifExiste, c.fTarif);
  EXPECT_EQ(f.TarifMultiple, c.fMultiple);
  EXPECT_EQ(f.IsPrepaiement(), c.fPrepaye);
  EXPECT_EQ(f.BoursesCalcul, M(c.fBourses));
  const TPorteMonnaieTicket& t = *s.GetPorteMonnaieTicket();
  EXPECT_EQ(t.Existe, c.tExiste);
  EXPECT_EQ(t.GetSolde(), M(c.tSolde));
  EXPECT_EQ(t.EstUtilise(), c.tUtilise);
  EXPECT_EQ(t.TarifExiste, c.tTarif);
  EXPECT_EQ(t.TarifMultiple, c.tMultiple);
  EXPECT_EQ(t.PrixRepas, M(c.tPrix));
  EXPECT_EQ(t.GetCreditRepas(), c.tCredit);
  EXPECT_EQ(t.IsPrepaiement(), c.tPrepaye);
  EXPECT_EQ(s.GetPorteMonnaieFrais()->GetSolde(), M(c.pSolde));
  EXPECT_EQ(s.GetPorteMonnaieFrais()->PayeNonAffecte, M(c.pNonAffecte));
  // Service 2 is the products wallet seen through the per-service entry point, so it must equal
  // the balance read from the object above.
  EXPECT_EQ(s.GetSoldeService(2), M(c.pSolde));
  EXPECT_EQ(s.GetSoldeService(5), M(c.s5));
  EXPECT_EQ(s.GetSoldeService(7), M(c.s7));
  EXPECT_EQ(s.GetSoldeService(9), M(c.s9));
  // Service 1 is the restaurant, which has two wallets; its balance is their sum, for instance
  // -72.50 + 9 = -63.50 for LambertRose.
  EXPECT_EQ(s.GetSoldeService(1), f.GetSolde() + t.GetSolde());
  EXPECT_EQ(s.GetPorteMonnaieOneService(), nullptr) << "single-service finance is off";
}

// Each row runs as a test of its own, named after the person. Two results are worth following. For
// DupontChloe, 30 / 4.20 is 7.14, hence 7 meals. For BernardEmma, 240 + 190 - 192 leaves 238 owed;
// her lines come to 192 + 47.60 = 239.60, but only the 238 owed is put on the flat rate, which
// ends at zero.
INSTANTIATE_TEST_SUITE_P(
    Ecole, SoldesFiguresTest,
    ::testing::Values(
        // Paid up her flat rate of 170.40; the closed first quarter is not read; a ticket
        // wallet made for the quarter; 120.00 of fees due this year.
        WalletFigures{"MartinLea", Individu::MartinLea, true, "0", true, true, false, true,
                      true, "0", false, false, false, "0", 0, true, "-120", "0", "0", "0", "0"},
        // 12.60 carried and eaten, 30 paid; tickets at 4.20; products paid 20 for 5.00 due, 15 of
        // them unassigned; an empty flat-rate wallet made for the quarter.
        WalletFigures{"DupontChloe", Individu::DupontChloe, true, "0", false, false, false, true,
                      true, "30", true, true, false, "4.20", 7, true, "15", "15", "0", "0", "0"},
        // Two flat rates (lunch 240.00 and dinner 190.00) on the boarders' regime; 192.00 of
        // scholarships stored; her unprocessed lines of the quarter (4 parts of 48.00, a remise
        // of 20 % on the 238.00 left: 47.60) cover the 238.00 still owed.
        WalletFigures{"BernardEmma", Individu::BernardEmma, true, "0", true, true, true, true,
                      true, "0", false, false, false, "0", 0, true, "0", "0", "0", "0", "0", "238"},
        // Postpaid tickets followed from the regime; 13 eaten unpaid; the cafeteria wallet.
        WalletFigures{"SimonCamille", Individu::SimonCamille, true, "0", false, false, false, true,
                      true, "-13", true, true, false, "6.50", 0, false, "0", "0", "12", "0", "0"},
        // No wallet at all: the quarter's and the year's are made, the flat rate owing 213.00.
        WalletFigures{"GirardLina", Individu::GirardLina, true, "-213", true, true, false, true,
                      true, "0", false, false, false, "0", 0, true, "-120", "0", "0", "0", "0"},
        // Flat rate not paid up; tickets at two prices, own prepayment off; every yearly wallet.
        WalletFigures{"LambertRose", Soldes::LambertRose, true, "-72.50", true, true, false, true,
                      true, "9", true, true, true, "4", -1, false, "0", "0", "1.25", "-2", "10.50"}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks that each column of the row reaches its own field, then that the stored overdraft of 3
// stays out of the ticket wallet until the setting turns it on.
TEST_F(SoldesTest, RowColumnsIntoFieldsAndTheOverdraftOnlyWhenManaged) {
  TCalculSoldes& s = calcul();
  s.CalculSoldeIndividu(Soldes::LambertRose);
  const TPorteMonnaieForfait& f = *s.GetPorteMonnaieForfait();
  EXPECT_EQ(f.Id, Soldes::ForfaitLambert);
  EXPECT_EQ(f.Individu, Soldes::LambertRose);
  EXPECT_EQ(f.Service, 1);
  EXPECT_EQ(f.Annee, Annee);
  EXPECT_EQ(f.Trimestre, Trimestre);
  EXPECT_EQ(f.GetMontant(), M("140"));
  EXPECT_EQ(f.SoldeAnterieur, M("10"));
  EXPECT_EQ(f.Aides, M("5"));
  EXPECT_EQ(f.RemiseOrdre, M("2.5"));
  EXPECT_TRUE(f.Prelevement);
  EXPECT_TRUE(f.Courant);
  const TPorteMonnaieTicket& t = *s.GetPorteMonnaieTicket();
  EXPECT_EQ(t.RepasConsommes, 2);
  EXPECT_FALSE(t.RespectRegime);
  EXPECT_EQ(t.Decouvert, Money());
  // The price is passed in because her tickets have several prices: 9 / 4 gives 2 whole meals.
  EXPECT_EQ(t.GetCreditRepasPrix(M("4")), 2);

  exec(QStringLiteral("update PARAM_APPLI set GESTION_DECOUVERT = 1"));
  // Drops the engine so that calcul() makes a new module and engine after the setting has changed.
  calcul_.reset();
  TCalculSoldes& avec = calcul();
  avec.CalculSoldeIndividu(Soldes::LambertRose);
  EXPECT_EQ(avec.GetPorteMonnaieTicket()->Decouvert, M("3"));
  // With the overdraft, (9 + 3) / 4 gives 3 meals, one more than before.
  EXPECT_EQ(avec.GetPorteMonnaieTicket()->GetCreditRepasPrix(M("4")), 3);
}

// The datasets carry computed columns next to the stored ones. These must agree with the wallet
// objects, and must follow when another person is calculated or when nobody is.
TEST_F(SoldesTest, CalculatedFieldsOfTheWalletRows) {
  TCalculSoldes& s = calcul();
  TCDMMonnaie& m = *monnaie;
  s.CalculSoldeIndividu(Individu::DupontChloe);
  ASSERT_EQ(m.PorteMonnaieTicketCDS.RecordCount(), 1);
  EXPECT_EQ(m.PorteMonnaieTicketCDS.FieldByName(U("Solde")).AsMoney(), M("30"));
  EXPECT_EQ(m.PorteMonnaieTicketCDS.FieldByName(U("montant")).AsMoney(), M("4.20"));
  // Whole meals again: 30 / 4.20, rounded down.
  EXPECT_EQ(m.PorteMonnaieTicketCDS.FieldByName(U("creditRepas")).AsInteger(), 7);
  EXPECT_TRUE(m.PorteMonnaieTicketCDS.FieldByName(U("IsPrepaiement")).AsBoolean());
  ASSERT_EQ(m.PorteMonnaieForfaitCDS.RecordCount(), 1);  // made for the quarter, nothing due
  EXPECT_EQ(m.PorteMonnaieForfaitCDS.FieldByName(U("Solde")).AsMoney(), Money());
  EXPECT_EQ(m.PMFraisCDS.FieldByName(U("Solde")).AsMoney(), M("15"));
  EXPECT_EQ(m.PMFraisCDS.FieldByName(U("NonAffecte")).AsMoney(), M("15"));
  EXPECT_EQ(m.GetSoldeTicket(), M("30"));

  s.CalculSoldeIndividu(Soldes::LambertRose);
  EXPECT_EQ(m.PorteMonnaieForfaitCDS.FieldByName(U("Solde")).AsMoney(), M("-72.50"));
  EXPECT_EQ(m.PorteMonnaieForfaitCDS.FieldByName(U("montant")).AsMoney(), M("140"));
  // Prepaid and half paid: covered up to a day inside the quarter.
  const Field& fin = m.PorteMonnaieForfaitCDS.FieldByName(U("finDroits"));
  ASSERT_FALSE(fin.IsNull());
  // The column must give the same day as the wallet object. The bounds below then show that it is
  // a real partial cover: 67.50 of the 140 due is there, so the day falls strictly between the
  // quarter's start and end.
  EXPECT_EQ(fin.AsDateTime(), m.PMForfait->GetFinDroits(m.TrimestreInfo));
  EXPECT_GT(fin.AsDateTime(), m.TrimestreInfo.DebutT);
  EXPECT_LT(fin.AsDateTime(), m.TrimestreInfo.FinT);
  EXPECT_EQ(m.GetSoldeForfait(), M("-72.50"));
  // Two ticket prices: neither an amount nor a credit.
  EXPECT_TRUE(m.PorteMonnaieTicketCDS.FieldByName(U("montant")).IsNull());
  EXPECT_TRUE(m.PorteMonnaieTicketCDS.FieldByName(U("creditRepas")).IsNull());
  EXPECT_FALSE(m.PorteMonnaieTicketCDS.FieldByName(U("IsPrepaiement")).AsBoolean());

  // Zero means nobody: the datasets are closed and the wallet objects go back to empty, so no
  // figure of the previous person can be read afterwards.
  s.CalculSoldeIndividu(0);  // forgets him
  EXPECT_EQ(m.IndividuCourant, 0);
  EXPECT_FALSE(m.PorteMonnaieForfaitCDS.Active());
  EXPECT_EQ(s.GetPorteMonnaieForfait()->GetSolde(), Money());
  EXPECT_FALSE(s.GetPorteMonnaieTicket()->Existe);
}

TEST_F(SoldesTest, CombinedWalletInSingleServiceFinance) {
  // Set before calcul() builds the module and the engine; with the setting off,
  // GetPorteMonnaieOneService() gives nullptr.
  exec(QStringLiteral("update PARAMETRES_GENERAUX set FINANCE_ONE_SERVICE = 1"));
  TCalculSoldes& s = calcul();
  s.CalculSoldeIndividu(Soldes::LambertRose);
  const TPorteMonnaieOneServiceFinance* o = s.GetPorteMonnaieOneService();
  ASSERT_NE(o, nullptr);
  // Both restaurant wallets and the year's 5, 7, 9: the sum of every balance.
  EXPECT_EQ(o->GetMontant(), M("140"));
  EXPECT_EQ(o->Paye, M("88"));
  EXPECT_EQ(o->GetConsomme(), M("20.50"));
  EXPECT_EQ(o->SoldeAnterieur, M("11.25"));
  EXPECT_TRUE(o->ForfaitPrepaye);
  // The sum of the five balances: -72.50 + 9 + 1.25 - 2 + 10.50 = -53.75. The flat rate is
  // prepaid, so the other reading gives the same.
  EXPECT_EQ(o->GetSolde(false), M("-53.75"));
  EXPECT_EQ(o->GetSolde(true), M("-53.75"));

  exec(QStringLiteral("update TARIF set PREPAIEMENT = 0 where ID = 250"));  // the flat rate no longer prepaid
  s.CalculSoldeIndividu(Soldes::LambertRose);
  o = s.GetPorteMonnaieOneService();
  EXPECT_FALSE(o->ForfaitPrepaye);
  // Now postpaid, the flat rate's 140 is no longer held against her: -53.75 + 140 = 86.25.
  EXPECT_EQ(o->GetSolde(true), M("86.25"));
}

TEST_F(SoldesTest, RegimeChangePricesByTheNewRegimeAndTheRecordBeingEdited) {
  TCalculSoldes& s = calcul();
  s.CalculSoldeIndividu(Individu::GirardLina);
  EXPECT_TRUE(s.GetPorteMonnaieForfait()->TarifExiste);
  EXPECT_FALSE(s.GetPorteMonnaieTicket()->TarifExiste);
  // Puts the id, paid and consumed figures of all wallet rows into one text. It is read after the
  // first calculation and compared after the recalculations, which must change prices in memory
  // only.
  const QString lignes = U("select list(ID || ':' || coalesce(PAYE, 0) || ':' || coalesce(CONSOMME, 0)) from PORTE_MONNAIE");
  const QVariant avant = scalar(lignes);
  s.RecalculerRegime(Regime::Ticket, Division::SecondeA);
  EXPECT_FALSE(s.GetPorteMonnaieForfait()->TarifExiste);
  EXPECT_EQ(s.GetPorteMonnaieTicket()->PrixRepas, M("4.20"));
  // The expected fees come from the database procedure, called with the same person, regime and
  // division, so the test holds no fee amount of its own.
  EXPECT_EQ(s.GetPorteMonnaieFrais()->GetMontant(),
            enMonnaie(scalar(U("select mt from MtFraisIndiv(?, ?, ?)"),
                             {Individu::GirardLina, Regime::Ticket, Division::SecondeA})));
  // A change of division prices the fees only: the flat rate stays the
  // ticket regime's, whatever regime comes with the division.
  s.RecalculerDivision(Division::PremiereB, Regime::Interne);
  // Regime::Interne has two flat rates, so TarifMultiple would be true if the division change had
  // also repriced the restaurant. The RecalculerRegime() call below, with the same regime and
  // division, does make it true.
  EXPECT_FALSE(s.GetPorteMonnaieForfait()->TarifMultiple);
  EXPECT_EQ(s.GetPorteMonnaieTicket()->PrixRepas, M("4.20"));
  EXPECT_EQ(s.GetPorteMonnaieFrais()->GetMontant(),
            enMonnaie(scalar(U("select mt from MtFraisIndiv(?, ?, ?)"),
                             {Individu::GirardLina, Regime::Interne, Division::PremiereB})));
  s.RecalculerRegime(Regime::Interne, Division::PremiereB);
  EXPECT_TRUE(s.GetPorteMonnaieForfait()->TarifMultiple);
  EXPECT_EQ(scalar(lignes), avant);  // nothing written

  // The file's record (not saved yet) gives the regime.
  TZylClientDataSet record;
  record.SetConnection(&sql);
  record.OpenSQL(QStringLiteral("select * from INDIVIDU where ID = 20"));
  record.Edit();
  // The new regime exists only in this edited record and is never posted, so the mixed tariff
  // found below can only have come from it.
  record.FieldByName(U("REGIME")).SetAsInteger(Soldes::RegimeMixte);
  monnaie->SetIndividuDataSet(&record);
  s.CalculSoldeIndividu(Individu::GirardLina);
  EXPECT_TRUE(s.GetPorteMonnaieTicket()->TarifMultiple);
  // The module holds the address of a local dataset; it is detached before that dataset goes out
  // of scope.
  monnaie->SetIndividuDataSet(nullptr);
  record.Cancel();
}

// A regime changed in the file and not saved yet prices the quarter anew;
// what the quarter's wallet rows hold (paid, scholarships, remittance
// orders, the balance brought forward) stays theirs.
TEST_F(SoldesTest, RegimeChangeKeepsWhatTheWalletRowsHold) {
  TCalculSoldes& s = calcul();
  s.CalculSoldeIndividu(Individu::DAlembertZoe);
  ASSERT_EQ(s.GetPorteMonnaieForfait()->GetMontant(), M("213"));
  // Changes the rows behind the engine's back, so the next CalculSoldeIndividu() has to read them
  // again. The three amounts differ, to show which one is missing if the balance comes out wrong.
  exec(U("update PORTE_MONNAIE set PAYE = 213, SOLDE_ANTERIEUR = 1.10, REMISE_ORDRE = 0.50 where INDIVIDU = ?"
         " and SERVICE = 1 and SOUS_SERVICE = 1 and ANNEE = 2024 and TRIMESTRE = 2"),
       {Individu::DAlembertZoe});
  // A very large amount, which must come through the regime change exact to the cent.
  exec(U("update PORTE_MONNAIE set PAYE = 9999999999999.99 where INDIVIDU = ? and SERVICE = 1 and SOUS_SERVICE = 2"
         " and ANNEE = 2024 and TRIMESTRE = 2"),
       {Individu::DAlembertZoe});
  s.CalculSoldeIndividu(Individu::DAlembertZoe);
  // 213 + 1.10 + 0.50 - 213 = 1.60.
  ASSERT_EQ(s.GetPorteMonnaieForfait()->GetSolde(), M("1.60"));
  const int division = scalar(U("select DIVISION from INDIVIDU where ID = ?"), {Individu::DAlembertZoe}).toInt();
  s.RecalculerRegime(Regime::Forfait4, division);
  const TPorteMonnaieForfait& f = *s.GetPorteMonnaieForfait();
  const Money montant = f.GetMontant();
  EXPECT_NE(montant, M("213")) << "priced by the new regime";
  EXPECT_EQ(f.Paye, M("213"));
  // 214.60 is 213 + 1.10 + 0.50, all that the row holds in her favour; only the amount taken off
  // it may change with the regime.
  EXPECT_EQ(f.GetSolde(), M("214.60") - montant);
  EXPECT_EQ(s.GetPorteMonnaieTicket()->GetSolde(), M("9999999999999.99"));
  EXPECT_EQ(s.GetPorteMonnaieForfait()->Individu, Individu::DAlembertZoe);
}

TEST_F(SoldesTest, KindsOfRestaurantTariffOfARegime) {
  TCDMMonnaie& m = creer();
  // The result is a set of flags: 1 for a flat rate, 2 for tickets, 3 for both and 0 for neither.
  // Several flat rates, as in Regime::Interne, still give 1.
  const std::pair<int, int> cases[] = {{Regime::Forfait4, 1}, {Regime::Ticket, 2}, {Regime::Interne, 1},
                                       {Regime::Commensal, 2}, {Regime::Externe, 0}, {Soldes::RegimeMixte, 3}};
  for (auto [regime, types] : cases) EXPECT_EQ(m.GetTypesTarifRegime(regime), types) << regime;
}

TEST_F(SoldesTest, EditRestaurantWalletCreatesThenEditsTheRow) {
  TCDMMonnaie& m = creer();
  const auto lignes = [&] {
    return nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ? and SERVICE = 1 and SOUS_SERVICE = 1"),
                  {Individu::GirardLina});
  };
  ASSERT_EQ(lignes(), 0);
  // With no row yet, the dataset is left in insert state with the key columns and defaults filled
  // in. Nothing reaches the table until the caller posts and applies the updates.
  m.EditPorteMonnaieResto(Individu::GirardLina, 1, m.PorteMonnaieForfaitCDS);
  ASSERT_EQ(m.PorteMonnaieForfaitCDS.State(), DataSetState::Insert);
  m.PorteMonnaieForfaitCDS.FieldByName(U("PREPAIEMENT")).SetAsInteger(0);
  m.PorteMonnaieForfaitCDS.Post();
  ASSERT_EQ(m.PorteMonnaieForfaitCDS.ApplyUpdates(0), 0);
  EXPECT_EQ(lignes(), 1);
  const int id = m.PorteMonnaieForfaitCDS.FieldByName(U("ID")).AsInteger();
  const auto colonne = [&](const char* nom) {
    // A column name cannot be a bound parameter, so it is put into the text; the id is bound.
    return nombre(U("select %1 from PORTE_MONNAIE where ID = ?").arg(QString::fromLatin1(nom)), {id});
  };
  EXPECT_EQ(colonne("TRIMESTRE"), Trimestre);
  EXPECT_EQ(colonne("ANNEE"), Annee);
  EXPECT_EQ(colonne("RESPECT_REGIME"), 1);
  EXPECT_EQ(colonne("PREPAIEMENT"), 0);
  EXPECT_EQ(colonne("REPAS_CONSOMMES"), 0);

  // The same call now finds the row and opens it for editing. The unchanged id and the count of 1
  // show that no second wallet was made.
  m.EditPorteMonnaieResto(Individu::GirardLina, 1, m.PorteMonnaieForfaitCDS);
  ASSERT_EQ(m.PorteMonnaieForfaitCDS.State(), DataSetState::Edit);
  EXPECT_EQ(m.PorteMonnaieForfaitCDS.FieldByName(U("ID")).AsInteger(), id);
  m.PorteMonnaieForfaitCDS.FieldByName(U("PRELEVEMENT")).SetAsInteger(1);
  m.PorteMonnaieForfaitCDS.Post();
  ASSERT_EQ(m.PorteMonnaieForfaitCDS.ApplyUpdates(0), 0);
  EXPECT_EQ(lignes(), 1);
  EXPECT_EQ(colonne("PRELEVEMENT"), 1);
}

TEST_F(SoldesTest, ClosedQuartersAndTheCombinedWalletsQuarters) {
  exec(QStringLiteral("update PARAMETRES_GENERAUX set FINANCE_ONE_SERVICE = 1"));
  TCalculSoldes& s = calcul();
  TCDMMonnaie& m = *monnaie;
  m.ListerTrimestresClotures(Soldes::LambertRose, Annee, 2);
  ASSERT_EQ(m.ListPMClotureCDS.RecordCount(), 1);
  EXPECT_EQ(m.ListPMClotureCDS.FieldByName(U("ID")).AsInteger(), Soldes::TicketLambertT1);

  m.ListerTrimestresOneService(Soldes::LambertRose, Annee);
  ASSERT_EQ(m.ListPMOneServiceCDS.RecordCount(), 1);  // the first quarter; yearly sums added
  EXPECT_EQ(m.ListPMOneServiceCDS.FieldByName(U("PAYE")).AsMoney(), M("26"));
  EXPECT_EQ(m.ListPMOneServiceCDS.FieldByName(U("CONSOMME")).AsMoney(), M("17.50"));
  // The current quarter's line is taken from the calculated wallets, so the calculation comes
  // before the line is added. Its 88 paid is the figure of the combined wallet in
  // CombinedWalletInSingleServiceFinance.
  s.CalculSoldeIndividu(Soldes::LambertRose);
  m.AjouterTrimestreCourantOneService();
  ASSERT_EQ(m.ListPMOneServiceCDS.RecordCount(), 2);
  ASSERT_TRUE(m.ListPMOneServiceCDS.Locate(U("TRIMESTRE"), Trimestre));
  EXPECT_EQ(m.ListPMOneServiceCDS.FieldByName(U("PAYE")).AsMoney(), M("88"));
}

TEST_F(SoldesTest, NextFlatRateCarriesTheGivenBalance) {
  TPorteMonnaiesSuivant suivant(nullptr, nullptr);
  suivant.Calculer(Individu::MartinLea, false, Money(), M("3"), M("-12.30"));
  // Her regime's flat rate of the third quarter, 120.00, is due on top.
  EXPECT_EQ(suivant.GetPorteMonnaieForfait()->GetSolde(), M("-132.30"));
  EXPECT_EQ(suivant.GetPorteMonnaieTicket()->GetSolde(), M("3"));
}
