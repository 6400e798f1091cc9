// The wallet objects alone: balances under each rounding rule, credit of
// meals, end of rights, "in use", the combined wallet, copies and the
// identity of a wallet row.
#include "finance/porte_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>
#include <functional>

namespace {
// Amounts are written as text, so a value such as 10.006 does not pass through a double on its way
// to Money.
Money M(const char* text) { return Money::fromString(QString::fromLatin1(text)); }

// Resets the program state on both sides of a test, because rounding rules set by SetReglesArrondi
// are not held by a wallet and would outlast the test that chose them.
class PorteMonnaieObjetsTest : public ::testing::Test {
protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }
};
}  // namespace

// 10.006 of previous balance: the cent below under rule "0", the nearest
// under rule "1"; without the previous balance both give the same.
TEST_F(PorteMonnaieObjetsTest, BalancesOfEachKindUnderEachRuleWithAndWithoutPreviousBalance) {
  struct Case {
    const char* genre;
    bool avecSA;
    bool arrondiVrai;
    const char* solde;
  };
  // Without the previous balance the three kinds come to 3, 16 and 17. Adding 10.006 gives 13.006,
  // 26.006 and 27.006, where the two rules part by one cent.
  const Case cases[] = {
      {"base", true, false, "13.00"},   {"base", true, true, "13.01"},   {"base", false, false, "3.00"},
      {"base", false, true, "3.00"},    {"resto", true, false, "26.00"}, {"resto", true, true, "26.01"},
      {"resto", false, false, "16.00"}, {"resto", false, true, "16.00"}, {"frais", true, false, "27.00"},
      {"frais", true, true, "27.01"},   {"frais", false, false, "17.00"}, {"frais", false, true, "17.00"},
  };
  for (const Case& c : cases) {
    // Set before the balance is computed, as the wallet has no rounding setting of its own in this
    // test.
    SetReglesArrondi(c.arrondiVrai, false);
    std::unique_ptr<TPorteMonnaie> w;
    const QString genre = QString::fromLatin1(c.genre);
    if (genre == "base") {
      // bourses 2 + calc 1 + paid 20 + orders 1 - consumed 8 - due 13
      w = std::make_unique<TPorteMonnaieCafet>();
      w->SetMontant(M("13"));
    } else if (genre == "resto") {
      auto r = std::make_unique<TPorteMonnaieTicket>();
      r->Aides = M("3");
      r->AidesCalcul = M("1");
      w = std::move(r);
      // a ticket's amount is never due: 20 + 2 + 3 + 1 + 1 + 1 - 12
      w->SetMontant(M("13"));
      w->Consomme = M("12");
    } else {
      // The expected 17 is 20 + 2 + 1 + 4 - 10: paid, the two grants and the aid, less the amount.
      auto f = std::make_unique<TPorteMonnaieFrais>();
      f->Aides = M("4");
      w = std::move(f);
      w->SetMontant(M("10"));
      w->Consomme = M("99");  // products know neither consumption
      w->RemiseOrdre = M("50");  // nor remittance orders
    }
    w->Bourses = M("2");
    w->BoursesCalcul = M("1");
    w->Paye = M("20");
    // The product wallet keeps the 50 given above, and its 99 of consumption, so a formula that
    // counted either would miss 17.
    if (genre != "frais") w->RemiseOrdre = M("1");
    if (genre == "base") w->Consomme = M("8");
    w->SoldeAnterieur = M("10.006");
    w->AvecSoldeAnterieur = c.avecSA;
    EXPECT_EQ(w->GetSolde(), M(c.solde)) << c.genre << " SA " << c.avecSA << " rule " << c.arrondiVrai;
  }
}

// Once a flat-rate wallet is no longer current, GetMontant answers with the closing amount, kept
// to its three decimals, instead of the 90 set before. A ticket treats SetMontant as the price of
// a meal, so its own amount stays at zero.
TEST_F(PorteMonnaieObjetsTest, PastFlatRateAndTicketAmount) {
  TPorteMonnaieForfait f;
  f.SetMontant(M("90"));
  f.MontantCloture = M("75.555");
  f.Courant = false;
  TTrimestreInfo info;
  info.DebutT = DateTime::fromDate(2025, 1, 6);
  info.FinT = info.DebutT.addDays(90);
  EXPECT_EQ(f.GetMontant(), M("75.555")) << "the closing amount, as recorded";
  EXPECT_FALSE(f.Courant);
  // Day number -1 stands for "no end of rights"; a past wallet gets it whatever the balance passed
  // in, here a debt of 45.
  EXPECT_EQ(f.GetFinDroitsSolde(info, M("-45")), DateTime::fromDayNumber(-1));

  TPorteMonnaieTicket t;
  t.SetMontant(M("3.20"));
  EXPECT_EQ(t.PrixRepas, M("3.20"));
  EXPECT_EQ(t.Montant, Money());
  EXPECT_EQ(t.GetMontant(), Money());
}

TEST_F(PorteMonnaieObjetsTest, CreditOfMeals) {
  // solde goes in through Paye. The other figures of the balance stay at zero and a ticket's price
  // is not deducted, so the wallet's balance is exactly that value.
  struct Case {
    const char* name;
    const char* solde;
    const char* decouvert;
    const char* prix;
    const char* aide;
    bool multiple;
    bool courant;
    int credit;
  };
  // The credit is balance plus overdraft, divided by the price less the aid, rounded down: 10 / 3
  // gives 3, 12 / 3 gives 4, 8.99 / 3 gives 2 and 10 / (3.50 - 1) gives 4. A net price of zero
  // gives 0 instead of a division. Several prices give -1 even on a wallet that is not current, so
  // that test takes precedence.
  const Case cases[] = {
      {"10.00 at 3.00", "10", "0", "3", "0", false, true, 3},
      {"overdraft 2.00", "10", "2", "3", "0", false, true, 4},
      {"aid per meal 3.00", "10", "0", "3", "3", false, true, 0},
      {"several prices", "10", "0", "3", "0", true, true, -1},
      {"several prices, not current", "10", "0", "3", "0", true, false, -1},
      {"not current", "10", "0", "3", "0", false, false, 0},
      {"balance 0", "0", "0", "3", "0", false, true, 0},
      {"balance below 0", "-5", "0", "3", "0", false, true, 0},
      {"9.00 at 3.00", "9", "0", "3", "0", false, true, 3},
      {"8.99 at 3.00", "8.99", "0", "3", "0", false, true, 2},
      {"net price after aid", "10", "0", "3.50", "1", false, true, 4},
  };
  for (const Case& c : cases) {
    TPorteMonnaieTicket t;
    t.Paye = M(c.solde);
    t.Decouvert = M(c.decouvert);
    t.SetMontant(M(c.prix));
    t.AideQuotientRepas = M(c.aide);
    t.TarifMultiple = c.multiple;
    t.Courant = c.courant;
    EXPECT_EQ(t.GetCreditRepas(), c.credit) << c.name;
  }
  TPorteMonnaieTicket t;
  t.Paye = M("10");
  t.Decouvert = M("0.50");
  t.TarifMultiple = true;  // the given price ignores the tariffs
  // (10 + 0.50) / 2.10 is exactly 5; without the overdraft the result would be 4.
  EXPECT_EQ(t.GetCreditRepasPrix(M("2.10")), 5);
  // A price of zero gives no credit rather than a division by zero.
  EXPECT_EQ(t.GetCreditRepasPrix(Money()), 0);
  // A given price bypasses the check on several tariffs, but not the one on the current quarter.
  t.Courant = false;
  EXPECT_EQ(t.GetCreditRepasPrix(M("2.10")), 0);
}

// 90.00 over the 90 days from 6 January.
TEST_F(PorteMonnaieObjetsTest, EndOfRights) {
  // At 90.00 for 90 days a day costs 1.00, so the amounts in the table can be read directly as
  // days.
  TTrimestreInfo info;
  info.DebutT = DateTime::fromDate(2025, 1, 6);
  info.FinT = info.DebutT.addDays(90);
  const DateTime aucune = DateTime::fromDayNumber(-1);
  struct Case {
    const char* name;
    const char* montant;
    const char* solde;
    const char* decouvert;
    bool prepaye;
    bool courant;
    DateTime attendu;
  };
  // The days covered are (amount + balance + overdraft) / amount * 90, counted from the start and
  // kept within the quarter. Half paid: 90 - 45 = 45 days; with an overdraft of 15, 60 days.
  // Halves go to the even day: 45.5 becomes 46 and 44.5 becomes 44. For an amount of -90, a
  // balance of 180 gives -90 days, held at the start, and a balance of -45 gives 135 days, held at
  // the end.
  const Case cases[] = {
      {"half paid", "90", "-45", "0", true, true, info.DebutT.addDays(45)},
      {"more than paid", "90", "10", "0", true, true, info.FinT},
      {"nothing paid", "90", "-90", "0", true, true, info.DebutT},
      {"all paid", "90", "0", "0", true, true, info.FinT},
      {"overdraft counts", "90", "-45", "15", true, true, info.DebutT.addDays(60)},
      {"45.5 days: even 46", "90", "-44.50", "0", true, true, info.DebutT.addDays(46)},
      {"44.5 days: even 44", "90", "-45.50", "0", true, true, info.DebutT.addDays(44)},
      {"not prepaid", "90", "-45", "0", false, true, aucune},
      {"not current", "90", "-45", "0", true, false, aucune},
      {"stored amount 0", "0", "-45", "0", true, true, aucune},
      {"negative flat rate, clamped to the start", "-90", "180", "0", true, true, info.DebutT},
      {"negative flat rate, clamped to the end", "-90", "-45", "0", true, true, info.FinT},
      // The largest balances a NUMERIC(15,2) holds cover far more days than
      // a date can count: still the quarter's end, or its start for a debt.
      {"largest credit", "213", "9999999999786.99", "0", true, true, info.FinT},
      {"largest credit on a cent's flat rate", "0.01", "9999999999999.99", "0", true, true, info.FinT},
      {"largest debt", "213", "-9999999999999.99", "0", true, true, info.DebutT},
      {"largest debt on a cent's flat rate", "0.01", "-9999999999999.99", "0", true, true, info.DebutT},
  };
  for (const Case& c : cases) {
    TPorteMonnaieForfait f;
    f.Montant = M(c.montant);
    // With the regime's rule switched off, the wallet's own Prepaiement flag decides, which lets
    // the table control it.
    f.RespectRegime = false;
    f.Prepaiement = c.prepaye;
    f.Courant = c.courant;
    f.Decouvert = M(c.decouvert);
    EXPECT_EQ(f.GetFinDroitsSolde(info, M(c.solde)), c.attendu) << c.name;
  }
  // The wallet's own balance: 45 paid of the 90 due.
  TPorteMonnaieForfait f;
  // Neither flag is set here, so this also relies on a new wallet being current and prepaid. The
  // balance is 45 - 90 = -45, hence 45 days.
  f.SetMontant(M("90"));
  f.Paye = M("45");
  EXPECT_EQ(f.GetFinDroits(info), info.DebutT.addDays(45));
  // The stored amount decides, not the closing one GetMontant would give.
  f.MontantCloture = Money();
  // A balance of 0 on the stored 90 covers the whole quarter; an amount of 0 would have given no
  // date, as in the table.
  EXPECT_EQ(f.GetFinDroitsSolde(info, Money()), info.FinT);
}

TEST_F(PorteMonnaieObjetsTest, InUseEachFigureAlone) {
  using Reglage = std::function<void(TPorteMonnaieForfait&)>;
  // Each entry sets up one reason for the wallet to count as used, and its name is printed when
  // that reason is missed.
  const std::pair<const char*, Reglage> forfait[] = {
      {"montant", [](TPorteMonnaieForfait& f) { f.Montant = M("1"); }},
      {"solde (bourses)", [](TPorteMonnaieForfait& f) { f.Bourses = M("1"); }},
      {"solde anterieur hors solde", [](TPorteMonnaieForfait& f) {
         // With the previous balance left out, the wallet's balance is 0, so the brought-forward
         // figure has to be looked at for itself.
         f.SoldeAnterieur = M("1");
         f.AvecSoldeAnterieur = false;
       }},
      {"paye", [](TPorteMonnaieForfait& f) { f.Paye = M("1"); }},
      {"aides calcul", [](TPorteMonnaieForfait& f) { f.AidesCalcul = M("1"); }},
      {"bourses calcul", [](TPorteMonnaieForfait& f) { f.BoursesCalcul = M("1"); }},
      {"consomme", [](TPorteMonnaieForfait& f) { f.Consomme = M("1"); }},
      {"remise ordre", [](TPorteMonnaieForfait& f) { f.RemiseOrdre = M("1"); }},
  };
  // An untouched wallet is not in use, so a true result below comes from what the entry set.
  EXPECT_FALSE(TPorteMonnaieForfait().EstUtiliseForfait());
  for (const auto& [nom, regler] : forfait) {
    TPorteMonnaieForfait f;
    regler(f);
    EXPECT_TRUE(f.EstUtiliseForfait()) << nom;
  }
  using ReglageT = std::function<void(TPorteMonnaieTicket&)>;
  const std::pair<const char*, ReglageT> ticket[] = {
      {"prix", [](TPorteMonnaieTicket& t) { t.SetMontant(M("3")); }},
      // Each with a balance of 0 beside it.
      {"consomme", [](TPorteMonnaieTicket& t) {
         // 3 of aid less 3 consumed leaves a balance of 0, so consumption itself must mark the
         // wallet as used.
         t.Consomme = M("3");
         t.Aides = M("3");
       }},
      {"paye", [](TPorteMonnaieTicket& t) {
         // The payment of 3 is cancelled by the -3 brought forward, which leaves Paye as the sign
         // of use.
         t.Paye = M("3");
         t.SoldeAnterieur = M("-3");
       }},
      {"solde", [](TPorteMonnaieTicket& t) { t.Aides = M("2"); }},
  };
  EXPECT_FALSE(TPorteMonnaieTicket().EstUtilise());
  for (const auto& [nom, regler] : ticket) {
    TPorteMonnaieTicket t;
    regler(t);
    EXPECT_TRUE(t.EstUtilise()) << nom;
  }
  using ReglageF = std::function<void(TPorteMonnaieFrais&)>;
  const std::pair<const char*, ReglageF> frais[] = {
      {"montant", [](TPorteMonnaieFrais& p) {
         // The aid cancels the amount, so the balance is 0 and the amount has to count by itself.
         p.SetMontant(M("5"));
         p.Aides = M("5");
       }},
      {"solde", [](TPorteMonnaieFrais& p) { p.Bourses = M("5"); }},
      {"paye", [](TPorteMonnaieFrais& p) {
         p.Paye = M("5");
         p.SetMontant(M("5"));
       }},
  };
  TPorteMonnaieFrais vide;
  vide.Consomme = M("7");  // nothing a product wallet counts
  EXPECT_FALSE(vide.EstUtilise());
  for (const auto& [nom, regler] : frais) {
    TPorteMonnaieFrais p;
    regler(p);
    EXPECT_TRUE(p.EstUtilise()) << nom;
  }
}

// Merges a flat-rate wallet, a ticket wallet and loose yearly figures into one, then checks the
// totals and the two readings of the balance. It runs for both prepayment settings because
// GetSolde(true) depends on them.
TEST_F(PorteMonnaieObjetsTest, CombinedWallet) {
  for (bool prepaye : {false, true}) {
    TPorteMonnaieForfait f;
    f.Paye = M("30");
    f.SetMontant(M("100"));
    f.Bourses = M("5");
    f.AidesCalcul = M("2");
    f.RemiseOrdre = M("1");
    // Needed for Prepaiement to have its effect: ForfaitPrepaye is expected to follow the loop's
    // value below.
    f.RespectRegime = false;
    f.Prepaiement = prepaye;
    TPorteMonnaieTicket t;
    t.Paye = M("10");
    t.Consomme = M("4");
    t.ConsommeRemisePrincipe = M("3");
    // The price of a meal is not an amount due, so the combined amount stays at the flat rate's
    // 100.
    t.SetMontant(M("4"));
    TPorteMonnaieOneServiceFinance o;
    // A large value that Vider has to remove; were it to remain, the expected total of 60 paid
    // would be far off.
    o.Paye = M("999");  // emptied first
    o.Vider();
    o.AjouterTicket(t);
    o.AjouterForfait(f);
    // The year's services 5, 7, 8 and 9.
    o.AjouterConsomme(M("6"));
    o.AjouterPaye(M("20"));
    o.AjouterSoldeAnterieur(M("2"));
    EXPECT_EQ(o.GetMontant(), M("100"));
    // 10 from the ticket, 30 from the flat rate and 20 from the other services.
    EXPECT_EQ(o.Paye, M("60"));
    EXPECT_EQ(o.GetConsomme(), M("10"));
    EXPECT_EQ(o.SoldeAnterieur, M("2"));
    EXPECT_EQ(o.ConsommeRemisePrincipe, M("3"));
    EXPECT_EQ(o.ForfaitPrepaye, prepaye);
    // 60 + 5 + 2 + 1 + 2 - 10 - 100
    EXPECT_EQ(o.GetSolde(false), M("-40"));
    // A flat rate that is not prepaid is not held against the available balance: -40 + 100 = 60.
    // When prepaid it is, and both calls give -40.
    EXPECT_EQ(o.GetSolde(true) - o.GetSolde(false), prepaye ? Money() : o.GetMontant()) << prepaye;
    EXPECT_EQ(o.GetSoldeDisponible(), o.GetSolde(true));
  }
}

// The money fields set directly on the source have different values, so one copied into another's
// place would show. The checks cover fields that must be copied, fields that must not, and sources
// that must be refused.
TEST_F(PorteMonnaieObjetsTest, AssignCopiesTheFieldsOfEachLevel) {
  TPorteMonnaieForfait s;
  s.Prepaiement = false;
  s.Montant = M("90");
  s.Consomme = M("1");
  s.Prelevement = true;
  s.Decouvert = M("7");
  s.Id = 5;
  s.Individu = 6;
  s.Service = 1;
  s.Annee = 2024;
  s.SoldeAnterieur = M("2");
  s.RemiseOrdre = M("3");
  s.Paye = M("4");
  s.Bourses = M("5");
  s.BoursesCalcul = M("6");
  s.MontantCloture = M("8");
  s.Courant = false;
  s.AvecSoldeAnterieur = false;
  s.RespectRegime = false;
  s.PrepaiementRegime = false;
  s.Trimestre = 2;
  s.RepasConsommes = 9;
  s.Aides = M("10");
  s.AidesCalcul = M("11");
  s.TarifMultiple = true;
  s.MontantRemisePrincipe = M("60");
  // The second argument creates the period when it is absent; period 1 is left uncreated on
  // purpose for the check on the copy.
  TReconstatation* p2 = s.Reconstatations.GetPeriode(2, true);
  p2->Regime = 900;
  p2->Montant = M("60");
  p2->Jours = 10;
  // Gives the source period an order, without which the empty list expected in the copy would
  // prove nothing.
  p2->RemisesOrdre.push_back(std::make_unique<TRemiseOrdre>());

  TPorteMonnaieForfait d;
  d.Assign(s);
  EXPECT_FALSE(d.Prepaiement);
  EXPECT_EQ(d.Montant, M("90"));
  EXPECT_EQ(d.Consomme, M("1"));
  EXPECT_EQ(d.Id, 5);
  EXPECT_EQ(d.Individu, 6);
  EXPECT_EQ(d.Service, 1);
  EXPECT_EQ(d.Annee, 2024);
  EXPECT_EQ(d.SoldeAnterieur, M("2"));
  EXPECT_EQ(d.RemiseOrdre, M("3"));
  EXPECT_EQ(d.Paye, M("4"));
  EXPECT_EQ(d.Bourses, M("5"));
  EXPECT_EQ(d.BoursesCalcul, M("6"));
  EXPECT_EQ(d.MontantCloture, M("8"));
  EXPECT_FALSE(d.Courant);
  EXPECT_FALSE(d.AvecSoldeAnterieur);
  EXPECT_FALSE(d.RespectRegime);
  EXPECT_FALSE(d.PrepaiementRegime);
  EXPECT_EQ(d.Trimestre, 2);
  EXPECT_EQ(d.RepasConsommes, 9);
  EXPECT_EQ(d.Aides, M("10"));
  EXPECT_EQ(d.AidesCalcul, M("11"));
  EXPECT_TRUE(d.TarifMultiple);
  EXPECT_EQ(d.MontantRemisePrincipe, M("60"));
  EXPECT_FALSE(d.Prelevement) << "never the direct debit";
  EXPECT_EQ(d.Decouvert, Money()) << "never the overdraft";
  // Without the second argument a missing period comes back as null, so this reading does not
  // create it.
  EXPECT_EQ(d.Reconstatations.GetPeriode(1), nullptr);
  // An ASSERT rather than an EXPECT, because a line below dereferences the period and the test has
  // to stop if it is null.
  ASSERT_NE(d.Reconstatations.GetPeriode(2), nullptr);
  EXPECT_EQ(d.Reconstatations.GetRegime(2), 900);
  EXPECT_EQ(d.Reconstatations.GetMontant(2), M("60"));
  EXPECT_EQ(d.Reconstatations.GetPeriode(2)->Jours, 10);
  EXPECT_TRUE(d.Reconstatations.GetPeriode(2)->RemisesOrdre.empty()) << "periods without their orders";

  TPorteMonnaieTicket ts;
  ts.PrixRepas = M("3.20");
  ts.ConsommeRemisePrincipe = M("1.5");
  ts.Paye = M("12");
  TPorteMonnaieOneServiceFinance o;  // a descendant is a ticket too
  TPorteMonnaieTicket td;
  td.Assign(ts);
  EXPECT_EQ(td.PrixRepas, M("3.20"));
  EXPECT_EQ(td.ConsommeRemisePrincipe, M("1.5"));
  EXPECT_EQ(td.Paye, M("12"));
  o.PrixRepas = M("4");
  // The second Assign overwrites the first, the price going from 3.20 to 4: a source of a derived
  // class is accepted where a ticket is.
  td.Assign(o);
  EXPECT_EQ(td.PrixRepas, M("4"));

  TPorteMonnaieFrais fs;
  // PayeNonAffecte and Paye are set together to check that both come across in one Assign.
  fs.PayeNonAffecte = M("7");
  fs.Paye = M("8");
  TPorteMonnaieFrais fd;
  fd.Assign(fs);
  EXPECT_EQ(fd.PayeNonAffecte, M("7"));
  EXPECT_EQ(fd.Paye, M("8"));

  // Another kind of wallet raises and changes nothing.
  TPorteMonnaieForfait f2;
  // The kind is checked before anything is copied: the source has 12 paid, yet the target still
  // shows zero afterwards.
  EXPECT_THROW(f2.Assign(ts), Error);
  EXPECT_EQ(f2.Paye, Money());
  EXPECT_THROW(td.Assign(s), Error);
  EXPECT_THROW(fd.Assign(ts), Error);
  // The source must be of the target's kind or derived from it: this wallet refuses the product
  // wallet but takes the ticket, and with it the 12 paid.
  TPorteMonnaieResto r;
  EXPECT_THROW(r.Assign(fs), Error);
  r.Assign(ts);
  EXPECT_EQ(r.Paye, M("12"));
}

TEST_F(PorteMonnaieObjetsTest, IdentityOfAWalletRowByService) {
  struct Case {
    int service;
    TIdentitePorteMonnaie::Genre genre;
    const char* colonnes;
  };
  // The columns are compared as one joined string, so their order counts as well as their names.
  // Services 1 and 4 are identified by quarter and sub-service, the other non-zero ones listed by
  // year, and service 0 has no service column.
  const Case cases[] = {
      {0, TIdentitePorteMonnaie::SansService, "INDIVIDU,TRIMESTRE,ANNEE"},
      {1, TIdentitePorteMonnaie::ParTrimestre, "INDIVIDU,SERVICE,SOUS_SERVICE,TRIMESTRE,ANNEE"},
      {4, TIdentitePorteMonnaie::ParTrimestre, "INDIVIDU,SERVICE,SOUS_SERVICE,TRIMESTRE,ANNEE"},
      {2, TIdentitePorteMonnaie::ParAnnee, "INDIVIDU,SERVICE,ANNEE"},
      {5, TIdentitePorteMonnaie::ParAnnee, "INDIVIDU,SERVICE,ANNEE"},
      {7, TIdentitePorteMonnaie::ParAnnee, "INDIVIDU,SERVICE,ANNEE"},
      {8, TIdentitePorteMonnaie::ParAnnee, "INDIVIDU,SERVICE,ANNEE"},
      {9, TIdentitePorteMonnaie::ParAnnee, "INDIVIDU,SERVICE,ANNEE"},
  };
  for (const Case& c : cases) {
    const TIdentitePorteMonnaie id = IdentitePorteMonnaie(c.service);
    EXPECT_EQ(id.genre, c.genre) << c.service;
    EXPECT_EQ(id.colonnes.join(','), QString::fromLatin1(c.colonnes)) << c.service;
  }
  // Numbers outside the table, including the gaps 3 and 6, must raise rather than fall back on a
  // default identity.
  for (int service : {3, 6, 10, 11, 42}) {
    // A try block instead of EXPECT_THROW, because the message is checked too; reaching
    // ADD_FAILURE means that nothing was raised.
    try {
      IdentitePorteMonnaie(service);
      ADD_FAILURE() << service;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Service %1 non traité").arg(service));
    }
  }
}
