// The rules every writer of a movement keeps: the lines against the amount,
// the row made ready to be stored, the withdrawal of a line.
#include "finance/mouvements.h"
#include "app/data/cdm2_test_support.h"
#include "foundation/data/global_connection.h"
#include "platform/data/field.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>
#include <optional>

namespace {

// Amounts are given as text rather than as double literals, whose binary value would be slightly
// off for a case such as 5.005.
Money M(const char* texte) { return Money::fromString(QString::fromLatin1(texte)); }

// ------------------------------------------------------------------ lines against the amount

struct CasVentilation {
  // Becomes the suffix of the test's name through the generator of the suite, so it must be unique
  // in the table and hold only letters and digits.
  const char* nom;
  const char* montant;
  std::vector<std::pair<const char*, bool>> lignes;  // amount, debit
  bool accepte;
};

class VentilationTest : public ::testing::TestWithParam<CasVentilation> {};

TEST_P(VentilationTest, TheLinesOfEachDirectionAddUpToTheAmount) {
  const CasVentilation& c = GetParam();
  QList<TLigneMontant> lignes;
  for (const auto& [montant, debit] : c.lignes) lignes << TLigneMontant{M(montant), debit};
  const QString message = MessageErreur([&] { VerifierVentilation(M(c.montant), lignes); });
  // An accepted case must raise nothing, hence the empty message. A refused one must give this
  // exact text, so an error of another kind fails the test too.
  EXPECT_EQ(message, c.accepte ? QString() : U("Montants encaissé et ventilé différents"));
}

// The transfers hold both directions, each summed on its own: a debit of 40.00 against credits of
// 25.00 + 15.00 passes, while credits of 35.00 fail even though the debit is right. An amount of
// 50.004 is first rounded to 50.00 and so matches 30.00 + 20.00. For an amount of 0, a line of 0
// and no line at all both pass, but through different branches of the check.
INSTANTIATE_TEST_SUITE_P(
    Cas, VentilationTest,
    ::testing::Values(CasVentilation{"ReceiptOverTwoWallets", "50.00", {{"30.00", false}, {"20.00", false}}, true},
                      CasVentilation{"RefundDebitLines", "50.00", {{"30.00", true}, {"20.00", true}}, true},
                      CasVentilation{"TransferBothSides", "40.00", {{"40.00", true}, {"25.00", false}, {"15.00", false}}, true},
                      CasVentilation{"TransferShortCredit", "40.00", {{"40.00", true}, {"35.00", false}}, false},
                      CasVentilation{"TransferShortDebit", "40.00", {{"39.00", true}, {"40.00", false}}, false},
                      CasVentilation{"RejectedDirectDebit", "0", {{"0", false}}, true},
                      CasVentilation{"OneCentShort", "49.99", {{"30.00", false}, {"20.00", false}}, false},
                      CasVentilation{"WithinTheCent", "50.004", {{"30.00", false}, {"20.00", false}}, true},
                      // Each line counts as stored: 3.33 three times is no 10.00, 5.00 twice no 10.01.
                      CasVentilation{"ThirdsOfTen", "10.00", {{"3.3333", false}, {"3.3333", false}, {"3.3334", false}}, false},
                      CasVentilation{"HalfCentDebits", "10.01", {{"5.005", true}, {"5.005", true}, {"10.01", false}}, false},
                      CasVentilation{"HalfCentLines", "10.01", {{"5.005", false}, {"5.005", false}}, false},
                      CasVentilation{"NoLineForAnAmount", "10.00", {}, false},
                      CasVentilation{"NoLineForNothing", "0", {}, true}),
    [](const auto& info) { return std::string(info.param.nom); });

// ------------------------------------------------------------------ a new amount over the lines' shares

struct CasRepartition {
  const char* nom;
  std::vector<const char*> parts;
  const char* montant;
  // One expected share for each entry of parts, in the same order.
  std::vector<const char*> attendu;
};
class RepartitionTest : public ::testing::TestWithParam<CasRepartition> {};

TEST_P(RepartitionTest, TheLinesKeepTheirSharesAndAddUpToTheAmount) {
  const CasRepartition& c = GetParam();
  QList<Money> parts;
  for (const char* p : c.parts) parts << M(p);
  const QList<Money> obtenu = RepartirSelonParts(parts, M(c.montant));
  // Fatal on purpose: the loop indexes attendu by the positions of obtenu, and a longer result
  // would read past its end.
  ASSERT_EQ(obtenu.size(), qsizetype(c.attendu.size()));
  Money somme;
  for (qsizetype i = 0; i < obtenu.size(); ++i) {
    EXPECT_EQ(obtenu[i], M(c.attendu[std::size_t(i)])) << i;
    somme += obtenu[i];
  }
  // Checked apart from the shares because this total is what VerifierVentilation asks of the lines
  // of one direction.
  EXPECT_EQ(somme, M(c.montant));
}

// OneLine has only a last line, so 7.77 passes through without any product. In NoShareToFollow the
// parts add up to 0, so the first line stays at 0 and the last takes the whole 5.00.
INSTANTIATE_TEST_SUITE_P(
    Cas, RepartitionTest,
    ::testing::Values(
        // 6 : 4 of 15.21: 9.126 to the cent below, the last line the rest.
        CasRepartition{"SixToFour", {"6.00", "4.00"}, "15.21", {"9.12", "6.09"}},
        CasRepartition{"Thirds", {"1.00", "1.00", "1.00"}, "10.00", {"3.33", "3.33", "3.34"}},
        CasRepartition{"OneLine", {"10.00"}, "7.77", {"7.77"}},
        CasRepartition{"NoShareToFollow", {"0", "0"}, "5.00", {"0", "5.00"}}),
    [](const auto& info) { return std::string(info.param.nom); });

// ------------------------------------------------------------------ the row made ready

class PreparerMouvementTest : public Cdm2Test {
protected:
  void SetUp() override {
    Cdm2Test::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so without this line the
    // dataset would be bound on a fixture that is not ready.
    if (HasFatalFailure()) return;
    BindToGlobalConnection(ds);
    // The false condition brings the columns of FINANCES without any row, so each test works on
    // the row it appends.
    ds.OpenSQL(U("select * from FINANCES where 1=2"));
  }
  void TearDown() override {
    ds.Close();
    Cdm2Test::TearDown();
  }
  // A new movement of DUPONT Chloé with the values given.
  void nouveau(const QVariantMap& valeurs) {
    // The row is left in insert state, which PreparerMouvement takes as new and does not post. A
    // test that wants it posted calls Post() itself.
    ds.Append();
    ds.FieldByName(U("ID")).SetAsInteger(99001);
    ds.FieldByName(U("INDIVIDU")).SetAsInteger(Ecole::Individu::DupontChloe);
    ds.FieldByName(U("MONTANT")).SetAsMoney(M("12.00"));
    // Applied after the fixed values, so an entry of the map can replace one of them, such as the
    // amount of 12.00.
    for (auto it = valeurs.begin(); it != valeurs.end(); ++it) ds.FieldByName(it.key()).SetValue(it.value());
  }
  // A step of 0 reads the generator without moving it. A step of 1 would use up a number and upset
  // the comparisons before and after a call.
  int numeroCourant() { return scalar(U("select gen_id(NUMRECU, 0) from rdb$database")).toInt(); }

  TZylClientDataSet ds;
};

TEST_F(PreparerMouvementTest, ZeroIdsBecomeNullAndTextsAreCleaned) {
  nouveau({{U("MODE"), 0}, {U("ORGANISME"), 0}, {U("COMPENSATION"), 0}, {U("TIRE"), U("dupont marc")},
           {U("REFERENCE"), U("chq 0012")}, {U("RIB"), U("10278.06000.00012345678.72")},
           {U("NOM_PRENOM"), QString(70, QLatin1Char('x'))}});
  // numeroRecu keeps its default of false here, which alone is enough to leave RECU Null.
  PreparerMouvement(ds);
  EXPECT_EQ(ds.State(), DataSetState::Insert) << "left being edited, as given";
  for (const char* nom : {"MODE", "ORGANISME", "COMPENSATION"}) EXPECT_TRUE(ds.FieldByName(U(nom)).IsNull()) << nom;
  EXPECT_EQ(ds.FieldByName(U("TIRE")).AsString(), U("DUPONT MARC"));
  EXPECT_EQ(ds.FieldByName(U("REFERENCE")).AsString(), U("CHQ 0012"));
  // The dots go and the 23 digits stay, in groups of 5, 5, 11 and 2.
  EXPECT_EQ(ds.FieldByName(U("RIB")).AsString(), U("10278060000001234567872"));
  EXPECT_EQ(ds.FieldByName(U("NOM_PRENOM")).AsString(), QString(60, QLatin1Char('x'))) << "cut to its column";
  EXPECT_TRUE(ds.FieldByName(U("RECU")).IsNull()) << "no receipt number unless asked";
}

TEST_F(PreparerMouvementTest, AnIdOfAnotherValueStays) {
  nouveau({{U("MODE"), Ecole::Mode::Especes}, {U("ORGANISME"), 2}, {U("COMPENSATION"), 1}});
  // Posting first takes the other path through PreparerMouvement: it finds the row in browse
  // state, opens the edit itself and posts it again.
  ds.Post();
  PreparerMouvement(ds);
  EXPECT_EQ(ds.State(), DataSetState::Browse) << "posted again, as given";
  EXPECT_EQ(ds.FieldByName(U("MODE")).AsInteger(), Ecole::Mode::Especes);
  EXPECT_EQ(ds.FieldByName(U("ORGANISME")).AsInteger(), 2);
  EXPECT_EQ(ds.FieldByName(U("COMPENSATION")).AsInteger(), 1);
}

struct CasRecu {
  const char* nom;
  // When empty, MODE stays Null and there is no rule to look up, so no number is drawn.
  std::optional<int> mode;
  int typeEnreg;
  bool regleDemandee;
  bool numerote;
};

// The fixture already derives from gtest's Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class RecuTest : public PreparerMouvementTest, public ::testing::WithParamInterface<CasRecu> {};

TEST_P(RecuTest, ANewMovementTakesANumberWhenItsModeAlwaysPrints) {
  const CasRecu& c = GetParam();
  nouveau({{U("TYPE_ENREG"), c.typeEnreg}});
  if (c.mode) ds.FieldByName(U("MODE")).SetAsInteger(*c.mode);
  // Read just before the call, so that a difference afterwards comes from PreparerMouvement and
  // not from building the row.
  const int avant = numeroCourant();
  PreparerMouvement(ds, c.regleDemandee);
  if (c.numerote) {
    EXPECT_EQ(ds.FieldByName(U("RECU")).AsInteger(), avant + 1) << "the next number of NUMRECU";
    EXPECT_EQ(numeroCourant(), avant + 1);
  } else {
    EXPECT_TRUE(ds.FieldByName(U("RECU")).IsNull());
    EXPECT_EQ(numeroCourant(), avant) << "no number drawn";
  }
}

// The receipt and the refund by cheque, kinds 1 and 3, both take a number because the rule reads
// the mode and not TYPE_ENREG. RuleNotAsked repeats the first case with only the flag changed,
// which shows that the flag alone holds the number back.
INSTANTIATE_TEST_SUITE_P(Cas, RecuTest,
                         ::testing::Values(CasRecu{"ChequeReceipt", Ecole::Mode::Cheque, 1, true, true},
                                           CasRecu{"ChequeRefund", Ecole::Mode::Cheque, 3, true, true},
                                           CasRecu{"CashAsks", Ecole::Mode::Especes, 1, true, false},
                                           CasRecu{"CardNever", Ecole::Mode::CarteBancaire, 1, true, false},
                                           CasRecu{"NoMode", std::nullopt, 1, true, false},
                                           CasRecu{"RuleNotAsked", Ecole::Mode::Cheque, 1, false, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(PreparerMouvementTest, AStoredMovementOrOneNumberedAlreadyKeepsItsNumber) {
  TZylClientDataSet stocke;
  BindToGlobalConnection(stocke);
  stocke.OpenSQL(U("select * from FINANCES where ID = 3"));  // cheque mode, RECU 0, stored
  const int avant = numeroCourant();
  // The row was read from the database and not inserted, so it is not new and keeps its 0 although
  // its mode always prints.
  PreparerMouvement(stocke, true);
  EXPECT_EQ(stocke.FieldByName(U("RECU")).AsInteger(), 0);

  // This row is new and its mode always prints, so only the 77 already in RECU prevents a draw.
  nouveau({{U("MODE"), Ecole::Mode::Cheque}, {U("RECU"), 77}});
  PreparerMouvement(ds, true);
  EXPECT_EQ(ds.FieldByName(U("RECU")).AsInteger(), 77);
  // Covers both calls at once, since avant was read before the first.
  EXPECT_EQ(numeroCourant(), avant);
}

TEST_F(PreparerMouvementTest, AWithdrawnLineIsMarkedWithTodaysDate) {
  // Fixes the day DateTime::today() returns, so that DATE_DELETE can be compared exactly whenever
  // the test runs.
  ClockScope horloge(DateTime::fromDate(2025, 3, 14));
  TZylClientDataSet lignes;
  BindToGlobalConnection(lignes);
  lignes.OpenSQL(U("select * from VENTILATION where ENCAISSEMENT = 2 order by ID"));
  lignes.Last();
  // The dataset is not being edited, so RetirerLigne opens and posts the edit itself. That changes
  // the row in the dataset only: the database still reads SUPPRESSION 0 below.
  RetirerLigne(lignes);
  EXPECT_EQ(lignes.FieldByName(U("SUPPRESSION")).AsInteger(), 1);
  EXPECT_EQ(lignes.FieldByName(U("DATE_DELETE")).AsDateTime(), DateTime::fromDate(2025, 3, 14));
  EXPECT_EQ(lignes.GetUpdateStatus(), UpdateStatus::Modified) << "written with the movement, not before";
  EXPECT_EQ(scalar(U("select SUPPRESSION from VENTILATION where ID = 3")).toInt(), 0);
}

// A code is used directly as an index into the table, so 42, past its end, falls back to entry 0.
TEST(DesignationTypeEnregTest, KindsAreNamedAndUnknownCodesFallBack) {
  EXPECT_EQ(DesignationTypeEnreg(1), U("Règlement"));
  EXPECT_EQ(DesignationTypeEnreg(9), U("Virement produit non affecté"));
  EXPECT_EQ(DesignationTypeEnreg(42), U("Type Inconnu"));
}

}  // namespace
