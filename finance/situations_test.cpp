// The wallet situations on copies of the school: the quarter grid, the
// balances strip, the cafeteria wallet, the consumption limit and the
// spreading of a receipt over the quarters left in debt.
#include "access/acces_class.h"
#include "app/data/cdm.h"
#include "app/data/cdm_test_support.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/limite_conso.h"
#include "finance/limite_conso_affichage.h"
#include "finance/porte_monnaie.h"
#include "finance/porte_monnaie_cafet_model.h"
#include "finance/porte_monnaie_non_solder_model.h"
#include "finance/situation_resto_grille.h"
#include "finance/solde_affichage.h"
#include "foundation/common/amount_routines.h"
#include "foundation/data/global_connection.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
using namespace Ecole;
namespace Si = Ecole::Situations;
using G = TSituationRestoGrille;

// Amounts are given with a decimal point, as in "-7.25", while the displayed texts expected below
// have a comma.
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

class SituationsTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    demarrer();
  }
  void TearDown() override {
    // ds is bound to the global connection, so it is closed before the base class takes down what
    // it set up.
    ds.Close();
    CdmTest::TearDown();
  }
  // `lignes` are select lists over RDB$DATABASE, one a row.
  DataSet& lignes(const QStringList& selects) {
    // One dataset serves every call, so a new call replaces the rows behind a reference returned
    // earlier. Finish with one result before asking for the next.
    ds.Close();
    BindToGlobalConnection(ds);
    QStringList q;
    for (const QString& s : selects) q << U("select ") + s + U(" from RDB$DATABASE");
    // RDB$DATABASE has a single row, so each select gives exactly one, and union all keeps
    // identical ones. The column names come from the first select, so all the lists need the same
    // columns in the same order.
    ds.OpenSQL(q.join(U(" union all ")));
    return ds;
  }
  int nombre(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  TZylClientDataSet ds;
  LocaleScope locale;
};

// ---------------------------------------------------------------- the quarter grid

// One closed row of one quarter: the cells of its column (rows 1 to 8).
struct CasGrille {
  const char* nom;
  int trimestre, sousService, cloture;
  QStringList attendu;  // empty: the row is not shown at all
};

class GrilleTest : public SituationsTest, public ::testing::WithParamInterface<CasGrille> {};

TEST_P(GrilleTest, AClosedRowFillsItsQuarterColumn) {
  // Each amount in the row has its own value, so a figure written to the wrong row of the grid is
  // noticed.
  const CasGrille& c = GetParam();
  DataSet& d = lignes({U("%1 as TRIMESTRE, %2 as SOUS_SERVICE, cast(1.50 as numeric(15,2)) as SOLDE_ANTERIEUR,"
                         " cast(140 as numeric(15,2)) as MONTANT_CLOTURE, cast(11 as numeric(15,2)) as CONSOMME,"
                         " cast(2.50 as numeric(15,2)) as REMISE_ORDRE, cast(50 as numeric(15,2)) as PAYE,"
                         " cast(30 as numeric(15,2)) as BOURSES, cast(5 as numeric(15,2)) as AIDES,"
                         " cast(-72.50 as numeric(15,2)) as SOLDECLOTURER, %3 as ISCLOTURER")
                           .arg(c.trimestre)
                           .arg(c.sousService)
                           .arg(c.cloture)});
  G g;
  g.InitGrille();
  g.Afficher(d, false);
  for (int col = 1; col < G::Colonnes; ++col)
    for (int r = 1; r < G::Lignes; ++r) {
      // The expected texts start at index 0 and the figures at row 1, so Solde, row 8, is
      // attendu[7]. The other quarter columns must stay empty.
      const QString attendu = col == c.trimestre && !c.attendu.isEmpty() ? c.attendu[r - 1] : QString();
      EXPECT_EQ(g.Cellule(col, r), attendu) << "column " << col << ", " << G::TitresLignes()[r].toStdString();
    }
  EXPECT_EQ(g.Cellule(0, G::Solde), U("Solde")) << "titles stay";
}

// The amounts stay the same and only quarter, sub-service and closing flag vary. Sub-service 1
// turns 140 into "- 140,00" and leaves the consumption blank, sub-service 2 shows "- 11,00" and
// leaves the amount blank, and a closing flag of 0 leaves the balance blank. Quarters 0 and 4 lie
// just outside the accepted range of 1 to 3.
INSTANTIATE_TEST_SUITE_P(
    Cas, GrilleTest,
    ::testing::Values(
        CasGrille{"flat_rate_amount_no_consumption", 1, 1, 1,
                  {U("1,50"), U("- 140,00"), QString(), U("2,50"), U("50,00"), U("30,00"), U("5,00"), U("-72,50")}},
        CasGrille{"ticket_consumption_no_amount", 2, 2, 1,
                  {U("1,50"), QString(), U("- 11,00"), U("2,50"), U("50,00"), U("30,00"), U("5,00"), U("-72,50")}},
        CasGrille{"not_closed_shows_no_balance", 3, 2, 0,
                  {U("1,50"), QString(), U("- 11,00"), U("2,50"), U("50,00"), U("30,00"), U("5,00"), QString()}},
        CasGrille{"quarter_0_skipped", 0, 1, 1, {}}, CasGrille{"quarter_4_skipped", 4, 2, 1, {}}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(SituationsTest, TheOpenQuarterIsWrittenOverTheClosedOnesWithItsComputedFigures) {
  // The flat-rate wallet is loaded and its dataset updated before the grid reads it, because
  // Afficher computes nothing itself and copies the fields it finds.
  monnaie->ChargerForfait(Soldes::LambertRose);
  monnaie->UpdateSoldesCDS();
  G g;
  g.InitGrille();
  // A closed first quarter, shown first; then the open second one over it.
  g.Afficher(lignes({U("1 as TRIMESTRE, 1 as SOUS_SERVICE, cast(120 as numeric(15,2)) as MONTANT_CLOTURE,"
                       " cast(-20 as numeric(15,2)) as SOLDECLOTURER, 1 as ISCLOTURER")}),
             false);
  // With courant true the grid is not emptied, so column 1 keeps the closed quarter and only the
  // quarter found in this dataset is rewritten.
  g.Afficher(monnaie->PorteMonnaieForfaitCDS, true);
  EXPECT_EQ(g.Cellule(1, G::Montant), U("- 120,00"));
  EXPECT_EQ(g.Cellule(1, G::Solde), U("-20,00")) << "the overlay keeps the closed quarter";
  // The expected texts come from the wallet object while the grid read the dataset, so these
  // checks also show that the two agree. The fixed -72,50 and 10,00 catch an error common to both.
  const TPorteMonnaieForfait& f = *monnaie->PMForfait;
  EXPECT_EQ(g.Cellule(2, G::Montant), U("- ") + MontantToStr(f.GetMontant())) << "the computed amount";
  EXPECT_EQ(g.Cellule(2, G::Solde), MontantToStr(f.GetSolde()));
  EXPECT_EQ(g.Cellule(2, G::Solde), U("-72,50"));
  EXPECT_EQ(g.Cellule(2, G::Aides), MontantToStr(monnaie->PorteMonnaieForfaitCDS.FieldByName(U("AidesCalcul")).AsMoney()));
  EXPECT_EQ(g.Cellule(2, G::Anterieur), U("10,00"));

  // Shown again without the overlay, the grid is emptied first.
  g.Afficher(lignes({U("3 as TRIMESTRE, 1 as SOUS_SERVICE, 1 as ISCLOTURER")}), false);
  EXPECT_EQ(g.Cellule(1, G::Montant), QString());
  EXPECT_EQ(g.Cellule(2, G::Solde), QString());
  // The row has no MONTANT_CLOTURE field. It reads as zero, and sub-service 1 still writes the
  // cell with its sign.
  EXPECT_EQ(g.Cellule(3, G::Montant), U("- 0,00"));
}

TEST_F(SituationsTest, AllServicesTheCurrentQuarterShowsItsAmountAndBalanceTheClosedTheirClosingOnes) {
  // arg replaces the lowest placeholder left, so the chained calls fill in order: quarter, balance
  // brought forward, computed amount, closing amount, computed balance, closing balance.
  const QString ligne = U("%1 as TRIMESTRE, 2024 as ANNEE, cast(%2 as numeric(15,2)) as SOLDE_ANTERIEUR,"
                          " cast(%3 as numeric(15,2)) as montant, cast(%4 as numeric(15,2)) as MONTANT_CLOTURE,"
                          " cast(7 as numeric(15,2)) as CONSOMME, cast(0 as numeric(15,2)) as REMISE_ORDRE,"
                          " cast(60 as numeric(15,2)) as PAYE, cast(0 as numeric(15,2)) as BOURSES,"
                          " cast(0 as numeric(15,2)) as AIDES, cast(%5 as numeric(15,2)) as solde,"
                          " cast(%6 as numeric(15,2)) as SOLDECLOTURER");
  G g;
  g.InitGrille();
  // The freshly opened dataset stands on quarter 1, which is not the current one, so the grid is
  // emptied before both rows are written. Quarter 1 takes 100 and -47 from its closing fields,
  // quarter 2 takes 90 and -84 from the computed ones.
  g.AfficherUnService(lignes({ligne.arg(1).arg(0).arg(0).arg(100).arg(0).arg(-47),
                              ligne.arg(2).arg(-47).arg(90).arg(0).arg(-84).arg(0)}),
                      2, 2024);
  EXPECT_EQ(g.Cellule(1, G::Montant), U("- 100,00")) << "closed: the closing amount";
  EXPECT_EQ(g.Cellule(1, G::Solde), U("-47,00"));
  EXPECT_EQ(g.Cellule(2, G::Montant), U("- 90,00")) << "current: the computed amount";
  EXPECT_EQ(g.Cellule(2, G::Solde), U("-84,00"));
  EXPECT_EQ(g.Cellule(2, G::Consomme), U("- 7,00"));

  // Standing on the current quarter's row, what is shown stays; elsewhere it goes.
  DataSet& d = lignes({ligne.arg(2).arg(0).arg(10).arg(0).arg(-3).arg(0)});
  // The new dataset has no row for quarter 1, so its -47,00 can only be left from the previous
  // call.
  g.AfficherUnService(d, 2, 2024);
  EXPECT_EQ(g.Cellule(1, G::Solde), U("-47,00"));
  EXPECT_EQ(g.Cellule(2, G::Solde), U("-3,00"));
  // The same row of quarter 2 is read again, but with quarter 3 as the current one: column 1 is
  // emptied and the closing 0 takes the place of the computed -3.
  g.AfficherUnService(d, 3, 2024);
  EXPECT_EQ(g.Cellule(1, G::Solde), QString());
  EXPECT_EQ(g.Cellule(2, G::Solde), U("0,00")) << "no longer current: its closing balance";

  g.MasquerPayeSolde();
  for (int c = 0; c < G::Colonnes; ++c) {
    EXPECT_EQ(g.Cellule(c, G::Paye), QString());
    EXPECT_EQ(g.Cellule(c, G::Solde), QString());
  }
  // Bourses, row 6, lies between the two masked rows 5 and 8, so its title shows that the rows
  // between them are left alone.
  EXPECT_EQ(g.Cellule(0, G::Bourses), U("Bourses"));
}

// ---------------------------------------------------------------- the balances strip

TEST_F(SituationsTest, TheStripShowsEachServicesBalanceFeesIncluded) {
  TCalculSoldes calcul;
  // The calculation works on the module given here, which is why the fees balance can be compared
  // with monnaie's own wallet below.
  calcul.SetCDMMonnaie(monnaie.get());
  const TSoldeAffichage a = CalculerSoldeAffichage(calcul, Soldes::LambertRose);
  EXPECT_FALSE(a.OneService);
  EXPECT_EQ(a.Forfait, U("-72,50"));
  EXPECT_EQ(a.Ticket, U("9,00"));
  EXPECT_EQ(a.Cafet, U("1,25"));
  EXPECT_EQ(a.Photocop, U("-2,00"));
  EXPECT_EQ(a.Boissons, U("0,00"));
  // The calculator keeps the individual and the fees setting of the last calculation;
  // CalculerSoldeAffichage passes false for the latter.
  EXPECT_EQ(calcul.Individu(), Soldes::LambertRose);
  EXPECT_FALSE(calcul.SansFrais()) << "fees included";
  EXPECT_EQ(a.Frais, MontantToStr(monnaie->PMFrais->GetSolde()));

  // Dupont Chloé's products wallet (paid 20.00) is hers, not Lambert's.
  const TSoldeAffichage b = CalculerSoldeAffichage(calcul, Individu::DupontChloe);
  EXPECT_EQ(b.Frais, MontantToStr(monnaie->PMFrais->GetSolde()));
  // A different flat-rate balance shows that the second call did calculate for the other
  // individual.
  EXPECT_NE(b.Forfait, a.Forfait);
}

TEST_F(SituationsTest, TheStripInSingleServiceFinanceShowsTheAllServicesBalance) {
  // The setting is changed in the database before the stop and start, so that the module starts
  // with it. The first assertion ends the test if the module did not take it up.
  exec(U("update PARAMETRES_GENERAUX set FINANCE_ONE_SERVICE = 1"));
  arreter();
  demarrer();
  ASSERT_TRUE(monnaie->FinanceOneService);
  TCalculSoldes calcul;
  calcul.SetCDMMonnaie(monnaie.get());
  const TSoldeAffichage a = CalculerSoldeAffichage(calcul, Soldes::LambertRose);
  ASSERT_TRUE(a.OneService);
  ASSERT_TRUE(calcul.GetPorteMonnaieOneService());
  // GetSolde gets the same false as in CalculerSoldeAffichage; the two texts are comparable only
  // with the same argument.
  const QString tous = U("Solde tous services : ") + MontantToStr(calcul.GetPorteMonnaieOneService()->GetSolde(false));
  // The products part appears only when that wallet is in use. The test accepts either form for
  // this individual, and the second individual below settles the longer one.
  if (monnaie->PMFrais->EstUtilise())
    EXPECT_EQ(a.TexteOneService, tous + U("              Solde produits : ") + MontantToStr(monnaie->PMFrais->GetSolde()));
  else
    EXPECT_EQ(a.TexteOneService, tous);
  // Dupont Chloé has products: their balance follows.
  const TSoldeAffichage d = CalculerSoldeAffichage(calcul, Individu::DupontChloe);
  // Without this assertion the longer text could go unchecked, since the branch above may take the
  // short form.
  ASSERT_TRUE(calcul.GetPorteMonnaieFrais()->EstUtilise());
  EXPECT_EQ(d.TexteOneService, U("Solde tous services : ") +
                                   MontantToStr(calcul.GetPorteMonnaieOneService()->GetSolde(false)) +
                                   U("              Solde produits : ") +
                                   MontantToStr(calcul.GetPorteMonnaieFrais()->GetSolde()));
}

// ---------------------------------------------------------------- cafeteria and "Foyer"

struct CasCafet {
  // nom becomes the end of the test's name; individu, service and regime are the input, and the
  // fields after them are what the model must hold once loaded.
  const char* nom;
  int individu, service, regime;  // regime 0: his own
  bool existe;
  const char* solde;
  bool negatif, utilise, respectRegime, prepaiement;
};

class CafetTest : public SituationsTest, public ::testing::WithParamInterface<CasCafet> {};

TEST_P(CafetTest, TheYearsWalletAndWhetherItIsInUse) {
  const CasCafet& c = GetParam();
  // The regime is changed before Charger, because the model's flags depend on it; 0 leaves the
  // individual's row as it is.
  if (c.regime) exec(U("update INDIVIDU set REGIME = ? where ID = ?"), {c.regime, c.individu});
  PorteMonnaieCafetModel m(c.service, monnaie.get());
  m.Charger(c.individu);
  EXPECT_EQ(m.Existe, c.existe);
  EXPECT_EQ(m.Solde, M(c.solde));
  EXPECT_EQ(m.SoldeNegatif, c.negatif);
  EXPECT_EQ(m.Utilise, c.utilise);
  EXPECT_EQ(m.RespectRegime, c.respectRegime);
  EXPECT_EQ(m.Prepaiement, c.prepaiement);
  // In every case the prepayment choice is visible exactly when the wallet does not follow the
  // regime.
  EXPECT_EQ(m.PrepaiementVisible(), !c.respectRegime);
  // Loading must not mark the model as changed, or a later Enregistrer would write a wallet nobody
  // asked for.
  EXPECT_FALSE(m.Modifie);
}

// The cases work in pairs for Robin Chloé. A debt of -5 alone does not count as use, but the same
// debt under the cafeteria tariff does. Without a row the balance is 0, the regime is followed and
// prepayment is off, and there too the tariff alone makes the wallet count as used.
INSTANTIATE_TEST_SUITE_P(
    Cas, CafetTest,
    ::testing::Values(
        CasCafet{"brought_forward_in_use", Soldes::LambertRose, 5, 0, true, "1.25", false, true, false, true},
        CasCafet{"foyer_paid_and_eaten", Soldes::LambertRose, 9, 0, true, "10.50", false, true, false, true},
        CasCafet{"only_a_debt_not_in_use", Si::RobinChloe, 5, 0, true, "-5", true, false, true, false},
        CasCafet{"only_a_debt_cafeteria_tariff", Si::RobinChloe, 5, Tarifs::RegimeCafetForfait, true, "-5", true, true,
                 true, false},
        CasCafet{"no_row", Si::RobinChloe, 9, 0, false, "0", false, false, true, false},
        CasCafet{"no_row_foyer_asks_the_cafeteria_tariff", Si::RobinChloe, 9, Tarifs::RegimeCafetForfait, false, "0",
                 false, true, true, false}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(SituationsTest, TheFlagsAreWrittenOnlyAfterAClickAndInTheCallersTransaction) {
  creer();
  // Counts the rows of service 9 for all years, so a wallet made under a wrong year would be seen
  // as well.
  const auto foyers = [this] {
    return nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ? and SERVICE = 9"), {Si::RobinChloe});
  };
  PorteMonnaieCafetModel m(9, monnaie.get());
  m.Charger(Si::RobinChloe);
  m.Enregistrer(Si::RobinChloe);
  EXPECT_EQ(foyers(), 0) << "nothing clicked: no wallet made";

  m.Prelevement = true;
  m.RespectRegime = false;
  m.Prepaiement = true;
  // Enregistrer writes only when this is set. The three flags above do not set it, so the test
  // does by hand what a click does.
  m.Modifie = true;
  {
    // The guard leaves its scope without a commit, which undoes the insert. This holds only as
    // long as Enregistrer does not commit on its own.
    WriteGuard transaction(*GlobalSQLConnection());
    m.Enregistrer(Si::RobinChloe);
  }  // a later step failed: rolled back
  EXPECT_EQ(foyers(), 0) << "the wallet made is rolled back with the rest";

  // The same model saves again, so the save that was rolled back must not have used up its
  // changes: this one still has to create the wallet.
  WriteGuard::run(*GlobalSQLConnection(), [&] { m.Enregistrer(Si::RobinChloe); });
  ASSERT_EQ(foyers(), 1);
  // The flags are joined in the order regime, prepayment, direct debit, so "011" means 0, 1 and 1.
  // A null among them would make the whole result null and fail the comparison.
  const QVariant drapeaux = scalar(U("select RESPECT_REGIME || PREPAIEMENT || PRELEVEMENT from PORTE_MONNAIE"
                                     " where INDIVIDU = ? and SERVICE = 9 and ANNEE = 2024"),
                                   {Si::RobinChloe});
  EXPECT_EQ(drapeaux.toString(), U("011"));
  // A new model is loaded so that the values come from the database and not from the object that
  // was just saved.
  PorteMonnaieCafetModel relu(9, monnaie.get());
  relu.Charger(Si::RobinChloe);
  EXPECT_TRUE(relu.Existe);
  EXPECT_FALSE(relu.RespectRegime);
  EXPECT_TRUE(relu.Prepaiement);
  EXPECT_TRUE(relu.Prelevement);
}

// ---------------------------------------------------------------- consumption limit

TEST_F(SituationsTest, TheLimitAddsRegimeDivisionAndIndividualLessWhatWasEaten) {
  // Declared before l, which is built on it, and so destroyed after it.
  TZylClientDataSet sds;
  BindToGlobalConnection(sds);
  TLimiteConso l(Annee, Si::RousselBruno, sds);
  // The three parts add up to 100 - 20 + 5 = 85, the limit checked below. With 90 eaten the rest
  // is 85 - 90 = -5, so an overrun shows as a negative figure and is not cut off at zero.
  EXPECT_EQ(l.LimiteRegime, M("100"));
  EXPECT_EQ(l.LimiteDivision, M("-20"));
  EXPECT_EQ(l.LimiteIndividu, M("5"));
  const TLimiteConsoTextes t = TextesLimiteConso(l);
  EXPECT_EQ(t.Regime, l.FormaterMontant(M("100")));
  EXPECT_EQ(t.Division, l.FormaterMontant(M("-20")));
  EXPECT_EQ(t.Consomme, l.FormaterMontant(M("90")));
  EXPECT_EQ(t.Limite, l.FormaterMontant(M("85")));
  EXPECT_EQ(t.Reste, l.FormaterMontant(M("-5")));
}

struct CasVariation {
  // The text as typed, before NormaliserSaisieVariation has treated it.
  const char* tape;
  bool lu;
  const char* variation;  // after the key
};

class VariationTest : public ::testing::TestWithParam<CasVariation> {};

TEST_P(VariationTest, ATypedVariationIsReadOrKeepsTheFigures) {
  const CasVariation& c = GetParam();
  TLimiteConso l;
  l.LimiteRegime = M("100");
  // Starts at 5, neither zero nor one of the values typed, so that a refused text, which keeps 5,
  // can be told from an empty one, which sets 0.
  l.LimiteIndividu = M("5");
  // The text is normalised first and then applied: "12.5" becomes "12,5" and is read as 12.5. The
  // result says whether the text could be read.
  EXPECT_EQ(AppliquerVariationSaisie(l, NormaliserSaisieVariation(QString::fromUtf8(c.tape))), c.lu);
  EXPECT_EQ(l.LimiteIndividu, M(c.variation));
}

INSTANTIATE_TEST_SUITE_P(Cas, VariationTest,
                         ::testing::Values(CasVariation{"12.5", true, "12.5"}, CasVariation{"-7,25", true, "-7.25"},
                                           CasVariation{"", true, "0"}, CasVariation{"abc", false, "5"},
                                           CasVariation{"1.2.3", false, "5"}));

TEST(LimiteSaisie, ATypedPointBecomesAComma) {
  EXPECT_EQ(NormaliserSaisieVariation(U("12.5")), U("12,5"));
  // A text without a point comes back unchanged, its minus sign included.
  EXPECT_EQ(NormaliserSaisieVariation(U("-3")), U("-3"));
}

// ---------------------------------------------------------------- quarters left in debt

class NonSolderTest : public SituationsTest {
protected:
  // A wallet of the current quarter (2024 T2) of Renaud Anaïs.
  void courant(int sousService, const char* paye, const char* consomme) {
    // The balance brought forward is 0, so what is paid less what is eaten decides the debt: paid
    // 0 and eaten 12 on sub-service 2 gives the -12 used further down. Service, quarter and year
    // are fixed; only the sub-service and the two amounts vary.
    exec(U("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, SOLDE_ANTERIEUR, PAYE,"
           " CONSOMME, RESPECT_REGIME, PREPAIEMENT, PRELEVEMENT) values (gen_id(PORTE_MONNAIE, 1), ?, 1, ?, 2, 2024, 0,"
           " ?, ?, 1, 1, 0)"),
         {Si::RenaudAnais, sousService, QString::fromLatin1(paye), QString::fromLatin1(consomme)});
  }
  // To be called before Charger, so that the model loads with the new regime.
  void regime(int r) { exec(U("update INDIVIDU set REGIME = ? where ID = ?"), {r, Si::RenaudAnais}); }
  // "T1 2023/1=30.00" per row: quarter, sub-service, ventilated amount.
  static QStringList ventilation(const PorteMonnaieNonSolderModel& m) {
    QStringList out;
    // The rows keep the model's order, so comparing the whole list checks that order as well as
    // the amounts.
    for (const TLigneNonSoldee& l : m.Lignes())
      out << U("T%1 %2/%3=%4").arg(l.Trimestre).arg(l.Annee).arg(l.SousService).arg(l.VentilationMt.toString(2));
    return out;
  }
};

TEST_F(NonSolderTest, TheCurrentRowsComeFirstThenTheClosedQuartersInDebtFromTheOldest) {
  PorteMonnaieNonSolderModel m;
  EXPECT_EQ(m.TrimestreCourant(), Trimestre);
  EXPECT_EQ(m.AnneeCourante(), Annee);
  // Charger answers 1 when there are rows to settle, 2 when there are none and 0 when the
  // individual is already loaded. Solde is true in the cases that give 2 for an individual.
  EXPECT_EQ(m.Charger(Si::RenaudAnais, true), 1);
  EXPECT_FALSE(m.Solde);
  ASSERT_EQ(m.Lignes().size(), 4) << "2024's first quarter only carried the debt";
  EXPECT_EQ(m.Lignes()[2].Id, Si::ForfaitRenaud2023T1);
  EXPECT_EQ(m.Lignes()[3].Id, Si::ForfaitRenaud2023T3);
  EXPECT_EQ(m.Lignes()[3].Solde, M("-40")) << "without what it brought forward";
  EXPECT_EQ(m.Lignes()[0].Designation, U("Trim. courant  - Ticket - Solde = 0,00 €"));
  EXPECT_EQ(m.Lignes()[1].Designation, U("Trim. courant  - Forfait - Solde = 0,00 €"));
  EXPECT_EQ(m.Lignes()[2].Designation, U("T1 2023 - Forfait - Solde = -30,00 €"));

  // The current rows owe nothing, so the money goes to the oldest debt first: 30 clears the first
  // quarter of 2023, and the 20 left cover half of the 40 owed for the third.
  m.SetMontant(M("50"));
  EXPECT_EQ(ventilation(m), (QStringList{U("T2 2024/2=0.00"), U("T2 2024/1=0.00"), U("T1 2023/1=30.00"),
                                         U("T3 2023/1=20.00")}));
  // The amount spread is added to the row's text, so Designation changes with every spreading; the
  // balance shown stays -40,00.
  EXPECT_EQ(m.Lignes()[3].Designation, U("T3 2023 - Forfait - Solde = -40,00 € - Ventil : 20,00 €"));
  EXPECT_EQ(m.MontantEncaissement, M("50"));

  EXPECT_EQ(m.Charger(Si::RenaudAnais, true), 0) << "the same individual: nothing read again";
  EXPECT_FALSE(m.Solde);
  // The spreading made before the second Charger is still there, as a call that answers 0 leaves
  // the rows untouched.
  EXPECT_EQ(m.Lignes()[3].VentilationMt, M("20"));
  // Individual 0 stands for nobody: the rows are emptied and there is nothing to settle.
  EXPECT_EQ(m.Charger(0, true), 2);
  EXPECT_TRUE(m.Lignes().isEmpty());
  EXPECT_EQ(m.Charger(Soldes::LambertRose, false), 2) << "no closed quarter in debt";
  EXPECT_TRUE(m.Solde);
  // Another individual was loaded in between, so this is a real load again. With false as second
  // argument only the two closed quarters of 2023 remain.
  EXPECT_EQ(m.Charger(Si::RenaudAnais, false), 1);
  EXPECT_EQ(m.Lignes().size(), 2) << "without the current quarter's wallets";
}

struct CasReste {
  const char* nom;
  int regime;
  int sousService;  // the current row that receives the rest
};

class ResteTest : public NonSolderTest, public ::testing::WithParamInterface<CasReste> {};

TEST_P(ResteTest, WhatIsLeftGoesToTheCurrentRowOfTheRegimesKind) {
  // Current wallets paid well ahead: not in debt whatever the regime's price.
  courant(1, "1000", "0");
  // Wallets of both sub-services exist, so only the regime decides which one takes the rest.
  courant(2, "1000", "0");
  regime(GetParam().regime);
  PorteMonnaieNonSolderModel m;
  ASSERT_EQ(m.Charger(Si::RenaudAnais, true), 1);
  // The closed debts take 30 + 40 = 70 of the 100, and the 30 left must land on a single current
  // row instead of being lost or split.
  m.Ventiler(M("100"));
  const QString reste = U("=30.00");
  EXPECT_EQ(ventilation(m), (QStringList{U("T2 2024/2") + (GetParam().sousService == 2 ? reste : U("=0.00")),
                                         U("T2 2024/1") + (GetParam().sousService == 1 ? reste : U("=0.00")),
                                         U("T1 2023/1=30.00"), U("T3 2023/1=40.00")}));
}

// The rest goes to the flat-rate row only for a regime with the flat rate alone; with tickets,
// with both or with no tariff it goes to the ticket row.
INSTANTIATE_TEST_SUITE_P(Cas, ResteTest,
                         ::testing::Values(CasReste{"no_tariff", Regime::Externe, 2},
                                           CasReste{"flat_rate_only", Historiques::RegimeForfaitsMixtes, 1},
                                           CasReste{"ticket_only", Historiques::RegimeTicketSeul, 2},
                                           CasReste{"both", Soldes::RegimeMixte, 2}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(NonSolderTest, ACurrentTicketDeficitIsCoveredFirst) {
  // Paid 0 and eaten 12 leaves the current ticket wallet 12 in debt.
  courant(2, "0", "12");
  PorteMonnaieNonSolderModel m;
  ASSERT_EQ(m.Charger(Si::RenaudAnais, true), 1);
  EXPECT_EQ(m.Lignes()[0].Solde, M("-12"));
  // The closed quarters are left out; with them the sum would be 12 + 30 + 40 = 82.
  EXPECT_EQ(m.GetMontantDu(), M("12")) << "the current debts only";
  // The current debt takes 12 and the oldest closed one 30, which leaves 50 - 42 = 8 for the last,
  // short of its 40.
  m.Ventiler(M("50"));
  EXPECT_EQ(ventilation(m), (QStringList{U("T2 2024/2=12.00"), U("T2 2024/1=0.00"), U("T1 2023/1=30.00"),
                                         U("T3 2023/1=8.00")}));
}

TEST_F(NonSolderTest, OpeningAndAffecterSpreadTheRightAmount) {
  courant(2, "0", "12");
  PorteMonnaieNonSolderModel m;
  ASSERT_EQ(m.Charger(Si::RenaudAnais, true), 1);
  // Opening with zero spreads the 12 due as a proposal, but MontantEncaissement stays zero, so the
  // amount does not count as remembered.
  m.Ouvrir(Money());
  EXPECT_EQ(m.Lignes()[0].VentilationMt, M("12")) << "nothing remembered: the amount due";
  EXPECT_TRUE(m.MontantEncaissement.isZero());

  // Cancelling the question spreads nothing.
  int questions = 0;
  // Clears the 12 proposed by Ouvrir; otherwise the check after the cancelled question would find
  // it still on the first row.
  m.Ventiler(Money());
  // The callback receives the amount due and cancels by throwing. The exception must pass through
  // Affecter before an amount is stored or spread.
  EXPECT_THROW(m.Affecter([&](Money du) -> Money {
                 ++questions;
                 EXPECT_EQ(du, M("12"));
                 throw Error(U("Saisie annulée"));
               }),
               Error);
  EXPECT_EQ(questions, 1);
  EXPECT_TRUE(m.MontantEncaissement.isZero());
  for (const TLigneNonSoldee& l : m.Lignes()) EXPECT_TRUE(l.VentilationMt.isZero());

  // The answer of 42 is remembered and covers 12 and 30 exactly, leaving nothing for the third
  // quarter of 2023.
  m.Affecter([&](Money) { ++questions; return M("42"); });
  EXPECT_EQ(m.MontantEncaissement, M("42"));
  EXPECT_EQ(ventilation(m), (QStringList{U("T2 2024/2=12.00"), U("T2 2024/1=0.00"), U("T1 2023/1=30.00"),
                                         U("T3 2023/1=0.00")}));
  // The 42 is still remembered, so this callback must not run. Had its 1 been used, the third row
  // would no longer hold 30.
  m.Affecter([&](Money) { ++questions; return M("1"); });
  EXPECT_EQ(questions, 2) << "a remembered amount is not asked again";
  EXPECT_EQ(m.Lignes()[2].VentilationMt, M("30"));

  // An amount passed to Ouvrir replaces the one remembered: 20 gives 12 to the current debt and
  // the remaining 8 to the oldest closed one.
  m.Ouvrir(M("20"));
  EXPECT_EQ(m.MontantEncaissement, M("20"));
  EXPECT_EQ(m.Lignes()[0].VentilationMt, M("12"));
  EXPECT_EQ(m.Lignes()[2].VentilationMt, M("8"));
  // The same call as at the start of the test, with another result: an amount is remembered this
  // time, so the spreading goes back to zero and the amount due is not proposed.
  m.Ouvrir(Money());
  for (const TLigneNonSoldee& l : m.Lignes()) EXPECT_TRUE(l.VentilationMt.isZero()) << "remembered: reset";
}

TEST_F(NonSolderTest, AnErrorWhileLoadingReportsNothingToSettle) {
  // The test has a connection of its own on the fixture's database, so closing it leaves the
  // fixture's connection alone. It is declared before the module that uses it and is therefore
  // destroyed after it.
  SqlConnection connexion;
  connexion.UseAttachment(db.get());
  auto module = std::make_unique<TCDMMonnaie>(nullptr, &connexion, ini.get(), false);
  TCalculSoldes calcul;
  calcul.SetCDMMonnaie(module.get());
  PorteMonnaieNonSolderModel m(&calcul);
  // Read while the connection is still open, so that the failure below comes from loading the
  // wallets and not from building the model.
  ASSERT_EQ(m.AnneeCourante(), Annee);
  connexion.Close();  // every statement fails from here on
  // The error is not passed on to the caller: Charger gives the same answer as for an individual
  // with nothing to settle.
  EXPECT_EQ(m.Charger(Si::RenaudAnais, true), 2);
  EXPECT_TRUE(m.Solde);
  EXPECT_TRUE(m.Lignes().isEmpty());
  // Had the individual been kept, the next Charger for the same one would answer 0 and read
  // nothing.
  EXPECT_EQ(m.Individu(), 0) << "tried again at the next load";
}
}  // namespace
