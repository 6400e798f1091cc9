// The products of a division or regime (the editors' products grid) on
// copies of the school: the catalogue's amounts, the checks, and what a
// save leaves in FRAIS_LIEN.
#include "app/data/cdm_test_support.h"
#include "finance/frais_grille.h"
#include "foundation/common/constants.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
using namespace Ecole;

Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

constexpr int CarteSelf = 1;       // FRAIS 5,00
constexpr int Voyage = 2;          // FRAIS 120,00
constexpr int FraisFixe = 3;       // FRAIS 0: typed per attachment
constexpr int LienVoyage2A = 1;    // FRAIS_LIEN: the trip of 2NDE A

// Shared set-up: the catalogue is loaded once per test, `liens` stays closed until ouvrir picks a
// division or regime, and `scratch` serves ids and direct SQL. All three datasets use the global
// connection, so what a test writes through one is visible to the others inside the same
// transaction.
class FraisGrilleTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    demarrer();
    BindToGlobalConnection(frais);
    frais.OpenSQL(U("select * from FRAIS order by designation"));
    catalogue.Charger(frais);
    BindToGlobalConnection(liens);
    BindToGlobalConnection(scratch);
  }
  void TearDown() override {
    // The datasets are members, destroyed only after TearDown; closing them here keeps them from
    // being open while the base class takes its set-up apart.
    liens.Close();
    frais.Close();
    scratch.Close();
    CdmTest::TearDown();
  }
  // May be called again for another holder, hence the close first. The sort order decides which
  // grid row each link lands on, and the tests rely on it when they address rows by index.
  void ouvrir(int regroupement, int valeur) {
    liens.Close();
    liens.OpenSQL(U(" select * from FRAIS_LIEN where regroupement = ") + QString::number(regroupement) +
                  U(" and valeur = ") + QString::number(valeur) + U(" order by DATE_FRAIS, MONTANT_REEL"));
  }
  // Goes through `scratch` because Enregistrer asks for the id while `liens` is in the middle of
  // an append.
  int generateur() { return Identifiers::GetNewId(scratch, U("FRAIS_LIEN")).toInt(); }
  int nombre(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  TZylClientDataSet frais, liens, scratch;
  TCatalogueFrais catalogue;
};

// ------------------------------------------------------------- catalogue amounts

struct CasProduit {
  // Becomes the last part of the test's name, where gtest accepts only letters, digits and
  // underscores.
  const char* nom;
  int frais;
  const char* montant;
  bool modifiable;
};

class ProduitCatalogue : public FraisGrilleTest, public ::testing::WithParamInterface<CasProduit> {};

TEST_P(ProduitCatalogue, FillsTheAmountOrLeavesItToType) {
  TFraisGrille g(catalogue);
  const DateTime jour = DateTime::fromDate(2025, 1, 6);
  g.ChoisirProduit(2, GetParam().frais, jour);
  // An empty optional never equals a Money, so the "0" case also proves that the amount is set to
  // zero and not left empty.
  ASSERT_EQ(g.Ligne(2).Montant, M(GetParam().montant));
  EXPECT_EQ(g.Ligne(2).Date, jour);
  EXPECT_EQ(g.MontantModifiable(2), GetParam().modifiable);
  EXPECT_EQ(g.Ligne(2).Id, 0);
}

INSTANTIATE_TEST_SUITE_P(Frais, ProduitCatalogue,
                         ::testing::Values(CasProduit{"PresetAmount", CarteSelf, "5.00", false},
                                           CasProduit{"TypedAmount", FraisFixe, "0", true}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(FraisGrilleTest, ANegativeAmountIsRefusedAndBecomesZero) {
  TFraisGrille g(catalogue);
  g.ChoisirProduit(0, FraisFixe, DateTime::fromDate(2025, 1, 6));
  EXPECT_FALSE(g.SetMontant(0, M("-3.00")));
  EXPECT_EQ(g.Ligne(0).Montant, Money());
  EXPECT_TRUE(g.SetMontant(0, M("7.50")));
  EXPECT_EQ(g.Ligne(0).Montant, M("7.50"));
}

// ------------------------------------------------------------- checks

struct CasVerification {
  const char* nom;
  bool date;
  // Null empties the cell, which the grid keeps apart from a typed "0".
  const char* montant;
  // Null means that Verifier must accept the grid.
  const char* controle;
  const char* message;
};

class Verification : public FraisGrilleTest, public ::testing::WithParamInterface<CasVerification> {};

// Row 0 is complete, rows 1 and 2 are blank and row 3 carries the case. Expecting row 3 as the
// faulty one shows that blank rows are passed over but still counted in the index.
TEST_P(Verification, TheFirstIncompleteRowRaisesOnItsControl) {
  const CasVerification& c = GetParam();
  TFraisGrille g(catalogue);
  g.ChoisirProduit(0, CarteSelf, DateTime::fromDate(2025, 1, 6));
  // The catalogue amount of this product is 0, so the amount checked comes from the case alone.
  g.ChoisirProduit(3, FraisFixe, DateTime::fromDate(2025, 1, 6));
  if (!c.date) g.SetDate(3, std::nullopt);
  // No amount: the cell emptied.
  g.SetMontant(3, c.montant ? std::optional<Money>(M(c.montant)) : std::nullopt);
  if (!c.controle) {
    EXPECT_NO_THROW(g.Verifier());
    return;
  }
  try {
    g.Verifier();
    FAIL() << "no input error";
  } catch (const TSaisieException& e) {
    EXPECT_EQ(e.NomControle(), U(c.controle));
    EXPECT_EQ(QString::fromUtf8(e.what()), U(c.message));
  }
  EXPECT_EQ(g.LigneEnErreur(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Frais, Verification,
    ::testing::Values(CasVerification{"Complete", true, "12.00", nullptr, nullptr},
                      CasVerification{"NoDate", false, "12.00", "DateDE", "Date non renseignée"},
                      CasVerification{"ZeroAmount", true, "0", "FraisGrid", "Produit annexe : montant non renseigné"},
                      CasVerification{"EmptyAmount", true, nullptr, "FraisGrid",
                                      "Produit annexe : montant non renseigné"}),
    [](const auto& i) { return std::string(i.param.nom); });

// ------------------------------------------------------------- saving

TEST_F(FraisGrilleTest, AnotherProductOnASavedRowReplacesItsLink) {
  // The division starts with link 1 on row 0. Choosing another product queues "1" for deletion and
  // resets the row's id, so the save removes one record and inserts one.
  ouvrir(2, Division::SecondeA);
  TFraisGrille g(catalogue);
  g.Charger(liens);
  ASSERT_EQ(g.Ligne(0).Id, LienVoyage2A);
  g.ChoisirProduit(0, CarteSelf, DateTime::fromDate(2025, 1, 6));
  EXPECT_EQ(g.FraisSupprimes(), QStringList{U("1")});
  g.Enregistrer(liens, 2, Division::SecondeA, [this] { return generateur(); });
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = 1")), 0);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where REGROUPEMENT = 2 and VALEUR = ? and FRAIS = ?"),
                   {Division::SecondeA, CarteSelf}),
            1);
  // The original date is kept with the new product.
  EXPECT_EQ(scalar(U("select cast(DATE_FRAIS as varchar(10)) from FRAIS_LIEN where REGROUPEMENT = 2 and VALEUR = ?"),
                   {Division::SecondeA})
                .toString(),
            U("2024-11-15"));
  // An emptied list means that a second save would not delete again.
  EXPECT_TRUE(g.FraisSupprimes().isEmpty());
}

// Ids must be drawn one at a time. If our first row draws 100, the other workstation takes 101 and
// our second row gets 102; a save that counted up from its first id would collide on 101.
TEST_F(FraisGrilleTest, EveryRowTakesItsOwnGeneratorValueWhileOthersDrawToo) {
  ouvrir(3, Regime::Forfait4);
  TFraisGrille g(catalogue);
  g.Charger(liens);
  // Two rows with the same product are allowed and become two separate links.
  for (int i = 0; i < 3; ++i) g.ChoisirProduit(i, i == 2 ? Voyage : CarteSelf, DateTime::fromDate(2025, 1, 6));
  // Another workstation inserts a link between each of ours, with the id
  // that follows ours.
  QList<int> nosIds;
  g.Enregistrer(liens, 3, Regime::Forfait4, [&] {
    const int id = generateur();
    nosIds << id;
    // Drawn and inserted before our own row is posted, on the same connection and so within the
    // save's transaction.
    const int autre = generateur();
    scratch.ExecuteSQL(U("insert into FRAIS_LIEN (ID, REGROUPEMENT, VALEUR, FRAIS, DATE_FRAIS, MONTANT) values (") +
                       QString::number(autre) + U(", 3, ") + QString::number(Regime::Interne) +
                       U(", 1, '2025-01-06', 5)"));
    return id;
  });
  // The generator is called exactly once for each inserted row.
  ASSERT_EQ(nosIds.size(), 3);
  for (int id : nosIds)
    EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = ? and VALEUR = ?"), {id, Regime::Forfait4}), 1);
  // The three foreign links are still there, so the save overwrote none of them.
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where REGROUPEMENT = 3 and VALEUR = ?"), {Regime::Interne}), 3);
}

TEST_F(FraisGrilleTest, TwelveLinksAreAllShownAndKept) {
  // Twelve is more than the nine rows a grid shows at least. Dates run from 1 to 12 September, so
  // the link numbered 13600 + i sorts onto row i, and the last one, 13611, onto row 11.
  for (int i = 0; i < 12; ++i)
    exec(U("insert into FRAIS_LIEN (ID, REGROUPEMENT, VALEUR, FRAIS, DATE_FRAIS, MONTANT, MONTANT_REEL) "
           "values (?, 2, ?, 3, ?, ?, ?)"),
         {13600 + i, Division::TermC, QDate(2024, 9, 1 + i), 10 + i, 10 + i});
  ouvrir(2, Division::TermC);
  TFraisGrille g(catalogue);
  g.Charger(liens);
  ASSERT_EQ(g.NbLignes(), 12);
  EXPECT_EQ(g.Ligne(11).Id, 13611);
  // Its amount was 10 + 11 = 21. The count of 12 below shows that the save updated the record in
  // place without adding a copy.
  g.SetMontant(11, M("99.00"));
  g.Enregistrer(liens, 2, Division::TermC, [this] { return generateur(); });
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where REGROUPEMENT = 2 and VALEUR = ?"), {Division::TermC}), 12);
  EXPECT_EQ(scalar(U("select cast(MONTANT as varchar(20)) from FRAIS_LIEN where ID = 13611")).toString(), U("99.00"));
}

// The grid sends no statement to PM_FRAIS_DETAIL: the foreign key empties the reference when the
// link goes, and the amount paid stays on the line.
TEST_F(FraisGrilleTest, ADeletedLinkLeavesItsPaidLineUnassigned) {
  // DUPONT Chloé's products wallet holds 40,00 paid on the trip.
  exec(U("insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE, FRAIS_LIEN, PAYE, ACTIF) values (13600, 5, 1, 40, 1)"));
  ouvrir(2, Division::SecondeA);
  TFraisGrille g(catalogue);
  g.Charger(liens);
  g.Supprimer(0);
  g.Enregistrer(liens, 2, Division::SecondeA, [this] { return generateur(); });
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = 1")), 0);
  EXPECT_TRUE(scalar(U("select FRAIS_LIEN from PM_FRAIS_DETAIL where ID = 13600")).isNull());
  EXPECT_EQ(scalar(U("select cast(PAYE as varchar(20)) from PM_FRAIS_DETAIL where ID = 13600")).toString(), U("40.00"));
}

// The deletion of link 1 has already run when the insert on row 1 is refused. Finding link 1 and
// the old division name afterwards proves that the inner save and the host's own update are undone
// together.
TEST_F(FraisGrilleTest, ARefusedRowRaisesAndTheHostRollsEverythingBack) {
  ouvrir(2, Division::SecondeA);
  TFraisGrille g(catalogue);
  g.Charger(liens);
  g.Supprimer(0);
  g.ChoisirProduit(1, CarteSelf, DateTime::fromDate(2025, 1, 6));
  // The host writes its own row first, in the transaction it holds.
  EXPECT_THROW(liens.InWriteTransaction([&] {
                 scratch.ExecuteSQL(U("update DIVISION set DESIGNATION = 'CHANGEE' where ID = ") +
                                    QString::number(Division::SecondeA));
                 // An id already taken: the insert is refused.
                 g.Enregistrer(liens, 2, Division::SecondeA, [] { return 2; });
               }),
               std::exception);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = 1")), 1);
  EXPECT_EQ(nombre(U("select count(*) from DIVISION where DESIGNATION = 'CHANGEE'")), 0);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where REGROUPEMENT = 2 and VALEUR = ?"), {Division::SecondeA}), 1);
}

// Link 2 belongs to another holder and must survive, which checks that the delete filters on its
// two columns.
TEST_F(FraisGrilleTest, DeletingTheDivisionsProductsLeavesTheOthers) {
  SupprimerFraisLien(scratch, 2, Division::SecondeA);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where REGROUPEMENT = 2 and VALEUR = ?"), {Division::SecondeA}), 0);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where ID = 2")), 1);
}

}  // namespace
