// The account position of the flat-rate wallets on the position
// establishment: the display filter, the statements, a date that leaves out
// later receipts, orders and aids, and a past quarter.
#include "reports/finance/position_comptes.h"
#include "finance/monnaie_test_support.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_balances_etats.h"
#include "reports/finance/soldes_generaux.h"
#include <gtest/gtest.h>

// Checks the display filter on hand-made rows, then the statements and computed lines on a test
// database. The fixture adds the balances data to the one MonnaieTest prepares and builds a new
// TPositionComptes for each test. Tests start from the selection given by courant() and change
// only what they examine, refilling the same dataset when they compare two runs.
static void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString(); }

namespace {
namespace So = Ecole::BalancesEtats;
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

class PositionComptesTest : public MonnaieTest {
protected:
  // The base class goes first because So::Ajouter writes into its db; the position object is made
  // once the data is there.
  void SetUp() override {
    MonnaieTest::SetUp();
    So::Ajouter(*db);
    position = std::make_unique<TPositionComptes>();
  }
  // The position object is released before the base class takes down what it worked on.
  void TearDown() override {
    position.reset();
    MonnaieTest::TearDown();
  }
  TSelectionPosition courant() {
    TSelectionPosition sel;
    sel.Annee = 2024;
    sel.Trimestre = 2;
    // Shows zero balances, so that the display filter cannot hide the line under test.
    sel.SoldesNuls = true;
    sel.ConditionsIndividus = S(" and INDIVIDU.ETABLISSEMENT in (515001)");
    return sel;
  }
  std::unique_ptr<TPositionComptes> position;
  ClientDataSet lignes;
};
}  // namespace

// Needs no database, since CreerLignes is static and the rows are typed in. The ids 1 to 4 stand
// for -0.01, 0, 0.01 and 3.
TEST(PositionComptesRegles, CreditorsKeepACentAndMoreUnlessZeroBalancesAreShown) {
  ClientDataSet l;
  TPositionComptes::CreerLignes(l);
  int id = 0;
  for (const char* v : {"-0.01", "0", "0.01", "3"}) {
    l.Append();
    l.FieldByName(S("INDIVIDU")).SetAsInteger(++id);
    l.FieldByName(S("solde")).SetAsMoney(M(v));
    l.Post();
  }
  struct Cas {
    int debiteur;
    bool nuls;
    QList<int> gardes;
  };
  // Creditors without zero balances keep 0.01 and 3, ids 3 and 4; showing zero balances adds id 2.
  const Cas cas[] = {{1, false, {3, 4}}, {1, true, {2, 3, 4}}, {0, false, {1}}, {0, true, {1, 2}},
                     {2, false, {1, 3, 4}}, {2, true, {1, 2, 3, 4}}};
  for (const Cas& c : cas) {
    l.SetFilter(FiltreLignes(AffichagePosition(c.debiteur, c.nuls)));
    l.SetFiltered(true);
    QList<int> gardes;
    for (l.First(); !l.Eof(); l.Next()) gardes << l.FieldByName(S("INDIVIDU")).AsInteger();
    EXPECT_EQ(gardes, c.gardes) << c.debiteur << " " << c.nuls;
  }
}

TEST_F(PositionComptesTest, StatementsOfEveryVariantArePreparedByTheServer) {
  QStringList requetes;
  // Each bit switches one option: 1 the date, 2 the past quarter, 4 the PRELEVEMENT condition, 8
  // the sort. Variants 1 and 3 thus cover the two ways of reading dated aids.
  for (int variante = 0; variante < 16; ++variante) {
    TSelectionPosition sel = courant();
    sel.ADate = variante & 1;
    sel.Trimestre = variante & 2 ? 1 : 2;
    sel.NePasAfficherPreleves = variante & 4;
    sel.Tri = variante & 8 ? 3 : 0;
    sel.Date = DateTime::fromDate(2025, 2, 19);
    requetes << position->RequeteLignes(sel);
  }
  EXPECT_EQ(PreparerRequetes(*db, requetes), QStringList());
}

TEST_F(PositionComptesTest, AtADateLaterReceiptsOrdersAndAidsAreLeftOut) {
  TSelectionPosition sel = courant();
  sel.ADate = true;
  sel.Date = DateTime::fromDate(2025, 2, 19);
  ASSERT_EQ(position->Remplir(sel, lignes, {}), 1);
  EXPECT_EQ(lignes.FieldByName(S("ENCAISSE")).AsMoney(), Money());
  EXPECT_EQ(lignes.FieldByName(S("REMISE_ORDRE")).AsMoney(), Money());
  EXPECT_EQ(lignes.FieldByName(S("AIDES")).AsMoney(), Money());
  // The difference between two runs is compared, so the grants and the amount due, the same in
  // both, cancel out.
  const Money avant = lignes.FieldByName(S("solde")).AsMoney();
  sel.Date = DateTime::fromDate(2025, 2, 22);  // the whole day: the aid at 9:00 counts
  position->Remplir(sel, lignes, {});
  EXPECT_EQ(lignes.FieldByName(S("ENCAISSE")).AsMoney(), M("20"));
  EXPECT_EQ(lignes.FieldByName(S("REMISE_ORDRE")).AsMoney(), M("6"));
  EXPECT_EQ(lignes.FieldByName(S("AIDES")).AsMoney(), M("7"));
  // 20 received, 6 of orders and 7 of aids make 33.
  EXPECT_EQ(lignes.FieldByName(S("solde")).AsMoney() - avant, M("33"));
}

TEST_F(PositionComptesTest, APastQuarterCreatesNothingAndLeavesThePrepaymentMarkEmpty) {
  TSelectionPosition sel = courant();
  sel.Trimestre = 1;
  const int avant = nombre(S("select count(*) from PORTE_MONNAIE"));
  // Asks for creation with writing allowed, so the 0 comes from the period alone.
  EXPECT_EQ(position->CreerPorteMonnaiesManquants(sel, false, {}), 0);
  EXPECT_EQ(nombre(S("select count(*) from PORTE_MONNAIE")), avant);
  ASSERT_EQ(position->Remplir(sel, lignes, {}), 1);
  // The stored closing balance, with nothing taken off since both signs of previous balance are
  // ticked by default.
  EXPECT_EQ(lignes.FieldByName(S("solde")).AsMoney(), M("4"));
  EXPECT_TRUE(lignes.FieldByName(S("NePasAfficher")).IsNull());
  EXPECT_EQ(lignes.FieldByName(S("montant_calc")).AsMoney(), M("176"));
  // The current quarter: the engine's flat rate, the mark set.
  position->Remplir(courant(), lignes, {});
  EXPECT_FALSE(lignes.FieldByName(S("NePasAfficher")).IsNull());
  EXPECT_EQ(lignes.FieldByName(S("PMID")).AsInteger(), 515017);
}
