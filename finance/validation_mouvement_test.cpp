// A movement and its lines stored together, or not at all; the labels of
// the lines.
#include "finance/validation_mouvement.h"
#include "app/data/cdm.h"
#include "app/data/cdm2_test_support.h"
#include "finance/mouvements.h"
#include "foundation/common/montants_saisis_cas.h"
#include "foundation/data/global_connection.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

Money M(const char* texte) { return Money::fromString(QString::fromLatin1(texte)); }

constexpr int TicketChloe = 4;    // DUPONT Chloé's ticket wallet of the quarter
constexpr int ProduitsChloe = 5;  // and her products wallet

// Fixture for the validation tests. It fills the module's two datasets as an entry form would,
// then compares the tables and the datasets' pending changes before and after ValiderMouvement.
class ValiderMouvementTest : public Cdm2Test {
protected:
  // Installs a switchable failure. With TEST_REFUS empty the trigger lets every line pass; one row
  // with ACTIF = 1 makes an insert of 20.00 fail while a 30.00 line of the same receipt is
  // accepted.
  void prepare() override {
    // A refusal of lines of 20.00 that the test switches on and off.
    exec(U("create table TEST_REFUS (ACTIF smallint)"));
    exec(U("create exception E_TEST_REFUS 'ligne refusée par le test'"));
    exec(U("create trigger TEST_REFUS_VENTILATION for VENTILATION active before insert position 0 as begin "
           "if (new.MONTANT = 20 and exists(select 1 from TEST_REFUS where ACTIF = 1)) then exception E_TEST_REFUS; "
           "end"));
  }
  void SetUp() override {
    Cdm2Test::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so without this check
    // module() would run on a fixture that is half set up.
    if (HasFatalFailure()) return;
    module();
  }
  TZylClientDataSet& mouvements() { return cdm2->FinancesCDS; }
  TZylClientDataSet& lignes() { return cdm2->VentilationCDS; }
  // Points the lines dataset at one movement. The parameter is set after the text that declares
  // it. For a new receipt the query finds nothing, so the dataset opens empty and the lines are
  // appended to it.
  void ouvrirLignes(int finance) {
    lignes().Close();
    lignes().SetText(U("select * from VENTILATION where ENCAISSEMENT = :ENCAISSEMENT order by ID"));
    lignes().Params().ParamByName(U("ENCAISSEMENT")).SetAsInteger(finance);
    lignes().Open();
  }
  // A new receipt of DUPONT Chloé in cash, with its lines (wallet, amount).
  int nouveauReglement(const char* montant, const QList<std::pair<int, const char*>>& ventilation) {
    // A test may call this several times, so the movements stay open and later receipts are
    // appended to the same dataset.
    if (!mouvements().Active()) mouvements().Open();
    // The id is taken before anything is stored because each line needs it as its ENCAISSEMENT.
    const int id = serveur->GetNewId(U("FINANCES")).toInt();
    mouvements().Append();
    mouvements().FieldByName(U("ID")).SetAsInteger(id);
    mouvements().FieldByName(U("INDIVIDU")).SetAsInteger(Ecole::Individu::DupontChloe);
    mouvements().FieldByName(U("MONTANT")).SetAsMoney(M(montant));
    mouvements().FieldByName(U("TYPE_ENREG")).SetAsInteger(1);
    mouvements().FieldByName(U("MODE")).SetAsInteger(Ecole::Mode::Especes);
    mouvements().FieldByName(U("NOM_PRENOM")).SetAsString(U("DUPONT Chloé"));
    mouvements().FieldByName(U("DATE_ENCAISSEMENT")).SetAsDateTime(DateTime::fromDate(2025, 3, 14));
    // Post keeps the row in the dataset as a pending change; FINANCES receives it when
    // ValiderMouvement runs.
    mouvements().Post();
    ouvrirLignes(id);
    for (const auto& [porteMonnaie, m] : ventilation) {
      lignes().Append();
      lignes().FieldByName(U("ID")).SetAsInteger(serveur->GetNewId(U("VENTILATION")).toInt());
      lignes().FieldByName(U("ENCAISSEMENT")).SetAsInteger(id);
      lignes().FieldByName(U("PORTE_MONNAIE")).SetAsInteger(porteMonnaie);
      lignes().FieldByName(U("MONTANT")).SetAsMoney(M(m));
      lignes().FieldByName(U("PRELEVEMENT")).SetAsInteger(0);
      lignes().FieldByName(U("VENTIL_ON")).SetAsInteger(0);
      lignes().Post();
    }
    return id;
  }
  // Read from the table and not from a dataset, so the tests see what the database holds for the
  // wallet.
  Money paye(int porteMonnaie) {
    return scalar(U("select PAYE from PORTE_MONNAIE where ID = ?"), {porteMonnaie}).value<Money>();
  }
  int nombre(const char* sql) { return scalar(QString::fromLatin1(sql)).toInt(); }
};

TEST_F(ValiderMouvementTest, ANewReceiptStoresItsLinesAndMovesTheWallets) {
  // The wallets are compared with their earlier amounts, so the test does not depend on what the
  // sample data has already paid into them.
  const Money ticket = paye(TicketChloe), produits = paye(ProduitsChloe);
  const int id = nouveauReglement("50.00", {{TicketChloe, "30.00"}, {ProduitsChloe, "20.00"}});
  // The third argument is false for a new movement and true for one that is already stored, which
  // also gets its history written.
  ValiderMouvement(mouvements(), lignes(), false);
  EXPECT_EQ(scalar(U("select MONTANT from FINANCES where ID = ?"), {id}).value<Money>(), M("50.00"));
  EXPECT_EQ(scalar(U("select count(*) from VENTILATION where ENCAISSEMENT = ?"), {id}).toInt(), 2);
  EXPECT_EQ(paye(TicketChloe), ticket + M("30.00"));
  EXPECT_EQ(paye(ProduitsChloe), produits + M("20.00"));
  EXPECT_EQ(scalar(U("select count(*) from H_FINANCE where ID = ?"), {id}).toInt(), 0) << "no history of a new one";
  // No pending change may remain in either dataset, or a later validation would send the same rows
  // again.
  EXPECT_EQ(mouvements().ChangeCount(), 0);
  EXPECT_EQ(lignes().ChangeCount(), 0);
}

// What is checked is what is stored: the amount and each line go to the
// cent by the installation's rule before the check, never by the binding.
TEST_F(ValiderMouvementTest, DigitsBelowTheCentAreStoredAsTheInstallationRounds) {
  for (const bool vrai : {false, true}) {
    // The rule is set for the program here and for the database in PARAMETERS below; the two must
    // agree, since the wallets and ARRONDI_MONTANT are checked against the same expected amount.
    RegleArrondiPour regle(vrai);
    // The matching clause makes the second turn rewrite the row of the first instead of adding
    // another.
    exec(U("update or insert into PARAMETERS (\"SECTION\", NAME, COMPUTER, CONTENT) values ('general', "
           "'ArrondiVrai', '<GLOBAL>', ?) matching (\"SECTION\", NAME, COMPUTER)"),
         {vrai ? U("1") : U("0")});
    // Read again on each turn, because the first one has already added its 10.00 to this wallet.
    const Money ticket = paye(TicketChloe);
    const int id = nouveauReglement("10.009", {{TicketChloe, "10.009"}});
    ValiderMouvement(mouvements(), lignes(), false);
    // 10.009 becomes 10.01 when the installation rounds and 10.00 when it cuts.
    const Money attendu = M(vrai ? "10.01" : "10.00");
    EXPECT_EQ(scalar(U("select MONTANT from FINANCES where ID = ?"), {id}).value<Money>(), attendu) << vrai;
    EXPECT_EQ(scalar(U("select MONTANT from VENTILATION where ENCAISSEMENT = ?"), {id}).value<Money>(), attendu);
    EXPECT_EQ(paye(TicketChloe), ticket + attendu);
    EXPECT_EQ(scalar(U("select ARRONDI_MONTANT(10.009) from RDB$DATABASE")).value<Money>(), attendu)
        << "the database's rule";
  }
  // Lines of thirds are stored 3.33 each: they no longer pass for 10.00.
  const int avant = nombre("select count(*) from FINANCES");
  // The typed lines add up to exactly 10.00, but to the cent they make 3 x 3.33 = 9.99. Both rules
  // give 3.33 for each, so the result does not depend on the setting the loop leaves behind.
  nouveauReglement("10.00", {{TicketChloe, "3.3333"}, {TicketChloe, "3.3333"}, {ProduitsChloe, "3.3334"}});
  EXPECT_EQ(MessageErreur([&] { ValiderMouvement(mouvements(), lignes(), false); }),
            U("Montants encaissé et ventilé différents"));
  EXPECT_EQ(nombre("select count(*) from FINANCES"), avant);
}

TEST_F(ValiderMouvementTest, AMismatchWritesNothing) {
  const int avant = nombre("select count(*) from FINANCES");
  // The lines add up to 50.00, one cent more than the movement: the smallest difference that must
  // be refused.
  const int id = nouveauReglement("49.99", {{TicketChloe, "30.00"}, {ProduitsChloe, "20.00"}});
  EXPECT_EQ(MessageErreur([&] { ValiderMouvement(mouvements(), lignes(), false); }),
            U("Montants encaissé et ventilé différents"));
  EXPECT_EQ(nombre("select count(*) from FINANCES"), avant);
  EXPECT_EQ(mouvements().FieldByName(U("ID")).AsInteger(), id);
  // The movement and its two lines are still pending, so the user can correct the amount and
  // validate again.
  EXPECT_EQ(mouvements().ChangeCount(), 1);
  EXPECT_EQ(lignes().ChangeCount(), 2);
}

// The stored receipt starts at 50.00 with two lines. Its 20.00 line is withdrawn and its amount
// lowered to 30.00, so that the remaining line matches it.
TEST_F(ValiderMouvementTest, AChangedReceiptDropsItsWithdrawnLineAndKeepsTwoVersions) {
  const Money produits = paye(ProduitsChloe);
  mouvements().Open();
  ASSERT_TRUE(mouvements().Locate(U("ID"), Ecole::Finances::EspecesDupont));
  ouvrirLignes(Ecole::Finances::EspecesDupont);
  // The edit is not posted by the test: the validation receives the movement while it is still
  // being edited and has to include the new amount.
  mouvements().Edit();
  mouvements().FieldByName(U("MONTANT")).SetAsMoney(M("30.00"));
  ASSERT_TRUE(lignes().Locate(U("ID"), 3));  // the 20.00 on the products
  RetirerLigne(lignes());
  // The frame shows the lines kept only.
  lignes().SetFilter(U("SUPPRESSION = 0"));
  // The filter hides the withdrawn line, yet the validation still has to find it and delete it
  // from the table, as the first count below checks.
  lignes().SetFiltered(true);
  ValiderMouvement(mouvements(), lignes(), true);

  EXPECT_EQ(nombre("select count(*) from VENTILATION where ID = 3"), 0);
  EXPECT_EQ(nombre("select count(*) from VENTILATION where ENCAISSEMENT = 2"), 1);
  EXPECT_EQ(paye(ProduitsChloe), produits - M("20.00")) << "the wallet gives the withdrawn line back";
  // TYPE_MODIF 0 is the version before the change and 1 the one after. The inner query sorts by
  // ID_MODIF so that the list comes out in the order of writing.
  EXPECT_EQ(scalar(U("select list(TYPE_MODIF || ':' || MONTANT, ' ') from (select TYPE_MODIF, MONTANT from H_FINANCE "
                     "where ID = 2 order by ID_MODIF)"))
                .toString(),
            U("0:50.00 1:30.00"));
  EXPECT_EQ(nombre("select count(*) from H_VENTILATION where H_FINANCE = 2"), 3) << "two lines before, one after";
  // With the filter still on, a withdrawn line left in the dataset would not be counted.
  lignes().SetFiltered(false);
  EXPECT_EQ(lignes().RecordCount(), 1) << "the withdrawn line left the dataset";
  EXPECT_EQ(lignes().ChangeCount(), 0);
}

TEST_F(ValiderMouvementTest, ARefusedLineLeavesEverythingAsItWasAndASecondValidationStoresOnce) {
  exec(U("insert into TEST_REFUS (ACTIF) values (1)"));
  const int finances = nombre("select count(*) from FINANCES"), ventilations = nombre("select count(*) from VENTILATION"),
            historique = nombre("select count(*) from H_FINANCE");
  const Money ticket = paye(TicketChloe);
  const int id = nouveauReglement("50.00", {{TicketChloe, "30.00"}, {ProduitsChloe, "20.00"}});
  // The cursor is placed on the 30.00 line, which is not the refused one, to check further down
  // that a failed validation brings it back there.
  ASSERT_TRUE(lignes().Locate(U("MONTANT"), QVariant::fromValue(M("30.00"))));
  const QString message = MessageErreur([&] { ValiderMouvement(mouvements(), lignes(), false); });
  // The database may add its own text around the exception's message, hence a search and not an
  // equality.
  EXPECT_TRUE(message.contains(U("ligne refusée par le test"))) << message.toStdString();
  EXPECT_EQ(nombre("select count(*) from FINANCES"), finances);
  EXPECT_EQ(nombre("select count(*) from VENTILATION"), ventilations);
  EXPECT_EQ(nombre("select count(*) from H_FINANCE"), historique);
  EXPECT_EQ(paye(TicketChloe), ticket);
  EXPECT_EQ(mouvements().FieldByName(U("ID")).AsInteger(), id) << "the movement stays in the form";
  EXPECT_EQ(mouvements().ChangeCount(), 1);
  EXPECT_EQ(lignes().ChangeCount(), 2);
  EXPECT_EQ(lignes().FieldByName(U("MONTANT")).AsMoney(), M("30.00")) << "on the same line";
  EXPECT_TRUE(prompts.shown.isEmpty()) << "raised, not shown by the dataset";

  // The refusal is lifted and the same datasets are validated again without being refilled.
  // Exactly one more movement and two more lines show that the first attempt left nothing behind.
  exec(U("delete from TEST_REFUS"));
  ValiderMouvement(mouvements(), lignes(), false);
  EXPECT_EQ(nombre("select count(*) from FINANCES"), finances + 1);
  EXPECT_EQ(nombre("select count(*) from VENTILATION"), ventilations + 2);
  EXPECT_EQ(paye(TicketChloe), ticket + M("30.00"));
}

TEST_F(ValiderMouvementTest, ACallersTransactionIsJoinedAndLeftOpen) {
  SqlConnection* connexion = GlobalSQLConnection();
  ASSERT_NE(connexion, nullptr);
  const int id = nouveauReglement("30.00", {{TicketChloe, "30.00"}});
  // The caller opens the transaction on the global connection first, so the validation finds one
  // running and must neither commit it nor roll it back.
  connexion->StartTransaction();
  ValiderMouvement(mouvements(), lignes(), false);
  EXPECT_TRUE(connexion->InTransaction());
  // scalar() does not see the uncommitted work of this connection, so a count of 0 shows that
  // nothing has been committed.
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where ID = ?"), {id}).toInt(), 0) << "not committed yet";
  EXPECT_EQ(mouvements().ChangeCount(), 1) << "stored once the caller commits";
  // The test calls nothing between the commit and the checks: the commit itself has to clear the
  // pending changes of both datasets.
  connexion->Commit();
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where ID = ?"), {id}).toInt(), 1);
  EXPECT_EQ(mouvements().ChangeCount(), 0);
  EXPECT_EQ(lignes().ChangeCount(), 0);
}

TEST_F(ValiderMouvementTest, TheReceiptNumberIsTakenWhenAsked) {
  const int id = nouveauReglement("30.00", {{TicketChloe, "30.00"}});
  mouvements().Edit();
  mouvements().FieldByName(U("MODE")).SetAsInteger(Ecole::Mode::Cheque);
  mouvements().FieldByName(U("TIRE")).SetAsString(U("dupont marc"));
  mouvements().Post();
  // A step of 0 reads the generator without advancing it, so the validation must take the very
  // next value.
  const int numero = scalar(U("select gen_id(NUMRECU, 0) from rdb$database")).toInt();
  // The fourth argument asks for the receipt number; the other tests leave it out.
  ValiderMouvement(mouvements(), lignes(), false, true);
  EXPECT_EQ(scalar(U("select RECU from FINANCES where ID = ?"), {id}).toInt(), numero + 1);
  // The drawer typed in small letters is stored in capitals.
  EXPECT_EQ(scalar(U("select TIRE from FINANCES where ID = ?"), {id}).toString(), U("DUPONT MARC"));
}

// Runs on a FINANCES table without three optional columns. They are dropped after the parent's
// preparation, which still creates the refusal trigger.
class SansColonnesOptionnellesTest : public ValiderMouvementTest {
protected:
  void prepare() override {
    ValiderMouvementTest::prepare();
    exec(U("alter table FINANCES drop BIC, drop MONTANT_PRELEV_REJETER, drop NON_MODIFIABLE"));
  }
};

TEST_F(SansColonnesOptionnellesTest, AnOlderFinancesTableStillStores) {
  const int id = nouveauReglement("30.00", {{TicketChloe, "30.00"}});
  // The dataset keeps a BIC field although the column is gone; it is marked as not stored, and the
  // validation must leave it out of its insert.
  EXPECT_FALSE(mouvements().FieldByName(U("BIC")).IsStored());
  ValiderMouvement(mouvements(), lignes(), false);
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where ID = ?"), {id}).toInt(), 1);
}

// ------------------------------------------------------------------ labels

struct CasLibelle {
  // Used as the suffix of the test's name, so it must be unique and made of letters and digits, as
  // googletest requires.
  const char* nom;
  // A quarter of 0 goes with the services whose label names no quarter. The year is the one in
  // which the school year starts: 2024 gives 24/25.
  int service, sousService, trimestre, annee;
  const char* produit;
  bool serviceUnique;
  const char* attendu;
};

class LibelleServiceVentileTest : public Cdm2Test, public ::testing::WithParamInterface<CasLibelle> {};

TEST_P(LibelleServiceVentileTest, TheLineNamesItsTarget) {
  const CasLibelle& c = GetParam();
  // Written before the modules are created, so that they start with the single-service setting in
  // place.
  if (c.serviceUnique) exec(U("update PARAMETRES_GENERAUX set FINANCE_ONE_SERVICE = 1"));
  module();
  centraux = creerModulesCentraux();
  EXPECT_EQ(LibelleServiceVentile(c.service, c.sousService, c.trimestre, c.annee, U(c.produit)), U(c.attendu));
}

// The cases cover each form of label: service with sub-service and quarter, the single service
// that drops the sub-service, a product by name, a product line without one, and a service that
// stands alone.
INSTANTIATE_TEST_SUITE_P(
    Cas, LibelleServiceVentileTest,
    ::testing::Values(CasLibelle{"FlatRate", 1, 1, 2, 2024, "", false, "Restauration - Forfait - T2 24/25"},
                      CasLibelle{"Ticket", 1, 2, 2, 2024, "", false, "Restauration - Ticket - T2 24/25"},
                      CasLibelle{"SingleService", 1, 2, 3, 2024, "", true, "Service unique - T3 24/25"},
                      CasLibelle{"Product", 2, 0, 0, 2024, "Carte de self", false, "Produits - Carte de self"},
                      CasLibelle{"Unassigned", 2, 0, 0, 2024, "", false, "Produits - <Non ventilé>"},
                      CasLibelle{"Cafeteria", 5, 0, 0, 2024, "", false, "Cafétéria"}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
