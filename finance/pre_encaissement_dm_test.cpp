// The pre-receipts: the workstation's switch, the list, the passages they
// allow and their validation into receipts.
#include "finance/pre_encaissement_dm.h"
#include "app/data/cdm2_test_support.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/parameters.h"
#include "platform/data/field.h"
#include "platform/data/field_value.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace Ecole;
// Amounts are built from text, so the expected values do not pass through a floating-point
// literal.
Money M(const char* texte) { return Money::fromString(QString::fromLatin1(texte)); }

class PreEncaissementTest : public Cdm2Test {
protected:
  void TearDown() override {
    // The module goes before the base fixture is torn down, since its datasets are bound to the
    // global server. The same call clears the IsActif answer and MontrerListe for the next test.
    LibererPreEncaissementDM();
    Cdm2Test::TearDown();
  }
  // Creates the module on first use, so a test can still change the tables or the settings before
  // the constructor looks at them.
  TPreEncaissementDM& dm() { return *GetPreEncaissementDM(); }
  int nombre(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }
  // Runs one statement committed on another workstation's attachment.
  void ailleurs(const QString& sql) {
    // The second attachment is opened only by tests that need it, then kept for the rest of the
    // test. The commit at the end makes the change visible to the module's next statement.
    if (!autre) autre = attachAgain();
    Transaction tr(*autre);
    Statement(tr, sql).execute();
    tr.commit();
  }
  // Moves the list's cursor as well as answering: the tests use it to choose the row that a
  // validation or deletion will act on. A row hidden by the filter is not found.
  bool surLaLigne(int id) { return dm().CDS.Locate(U("ID"), id); }
  std::unique_ptr<Attachment> autre;
};

// ------------------------------------------------------------------ the switch

struct CasActif {
  // One case of the switch: whether the table exists, what the workstation's setting is (no value:
  // left unwritten), and the answer expected from IsActif.
  const char* nom;
  bool table;
  std::optional<bool> interrupteur;
  bool actif;
};

class IsActifTest : public PreEncaissementTest, public ::testing::WithParamInterface<CasActif> {
protected:
  void prepare() override {
    if (!GetParam().table) exec(U("drop table PRE_ENCAISSEMENT"));
  }
};

TEST_P(IsActifTest, TheTableAndThisWorkstationsSwitch) {
  const CasActif& c = GetParam();
  // The setting has to be written before IsActif is asked, because the first answer is the one
  // kept.
  if (c.interrupteur) TPreEncaissementDM::SetPreEncaissementActiver(*c.interrupteur);
  EXPECT_EQ(TPreEncaissementDM::IsActif(), c.actif);
  // Checks the stored text itself, "1" or "0", not what GetPreEncaissementActiver makes of it.
  if (c.interrupteur)
    EXPECT_EQ(EnsureParameters().GetLocalValue(U("PreEncaissement"), U("Activer")), *c.interrupteur ? U("1") : U("0"));
}

// NoTable has the switch on, so its false can come only from the failing count and not from the
// setting.
INSTANTIATE_TEST_SUITE_P(Cas, IsActifTest,
                         ::testing::Values(CasActif{"NoTable", false, true, false},
                                           CasActif{"NeverSet", true, std::nullopt, false},
                                           CasActif{"Off", true, false, false},
                                           CasActif{"On", true, true, true}),
                         [](const auto& info) { return std::string(info.param.nom); });

// The first call stores false. Switching on changes the setting but not that answer; after the
// reset the setting, still stored, is read afresh and gives true.
TEST_F(PreEncaissementTest, TheAnswerIsKeptUntilTheReset) {
  EXPECT_FALSE(TPreEncaissementDM::IsActif());
  TPreEncaissementDM::SetPreEncaissementActiver(true);
  EXPECT_TRUE(TPreEncaissementDM::GetPreEncaissementActiver());
  EXPECT_FALSE(TPreEncaissementDM::IsActif()) << "read once for the process";
  LibererPreEncaissementDM();
  EXPECT_TRUE(TPreEncaissementDM::IsActif());
}

// ------------------------------------------------------------------ the list

TEST_F(PreEncaissementTest, TheListHoldsThePendingOnesWithTheirIndividual) {
  // Fifty characters is the longest name that calculer keeps whole, so this shows the first name
  // is still appended after a name of full length.
  exec(U("update INDIVIDU set NOM = ? where ID = ?"), {QString(50, QLatin1Char('B')), FinanceAcces::BlancHugo});
  int changements = 0;
  dm().OnChange = [&] { ++changements; };
  // Taken after dm() has been called above: the constructor's probe of the table is itself a
  // statement and would otherwise be counted with the list's.
  const std::uint64_t avant = GetGlobalConnection()->statementCount();
  dm().OuvrirPreEncaissements();
  EXPECT_EQ(GetGlobalConnection()->statementCount() - avant, 1u) << "one statement for the list";
  EXPECT_EQ(changements, 1);
  EXPECT_TRUE(dm().CDS.Filtered());
  EXPECT_EQ(dm().CDS.Filter().trimmed(), U("FINANCES is null"));
  // The list is already open, so this counts its rows without reading them again.
  EXPECT_EQ(dm().NbPreEncaissements(), PreEncaissements::EnAttente);
  EXPECT_FALSE(surLaLigne(PreEncaissements::ValideDupont)) << "validated: filtered out";

  ASSERT_TRUE(surLaLigne(PreEncaissements::BlancTicket));
  auto texte = [&](const char* nom) { return dm().CDS.FieldByName(U(nom)).AsString(); };
  EXPECT_EQ(texte("reference"), U("PRE-ENCAISSEMENT 900"));
  EXPECT_EQ(texte("serviceStr"), U("Restauration Ticket"));
  // 50 characters, a blank and "Hugo" make 55, within the 100 of the calculated field.
  EXPECT_EQ(texte("NomPrenom"), QString(50, QLatin1Char('B')) + U(" Hugo")) << "a name of its column's 50 characters and the first name, whole";
  EXPECT_EQ(dm().CDS.FieldByName(U("NPassageMax")).AsInteger(), 2);
  EXPECT_EQ(dm().CDS.FieldByName(U("badge")).AsInteger(), 1900);

  ASSERT_TRUE(surLaLigne(PreEncaissements::ChequeDupont));
  EXPECT_EQ(texte("reference"), U("CHQ 0012300"));
  EXPECT_EQ(texte("serviceStr"), U("Restauration"));
  EXPECT_EQ(texte("NomPrenom"), U("DUPONT Chloé"));
  // Null and not 0: a zero would read as a threshold allowing no passage, where the regime in fact
  // has none set.
  EXPECT_TRUE(dm().CDS.FieldByName(U("NPassageMax")).IsNull()) << "no threshold for her regime";

  const Field& total = dm().CDS.FieldByName(U("total_montant"));
  EXPECT_EQ(total.Title(), U("Montant total"));
  // The cheque row accounts for 12.50 of this sum, as its validation below shows, which leaves
  // 15.00 for the other pending rows.
  EXPECT_EQ(FieldValue::toMoney(total.Value()), M("27.50"));
}

TEST_F(PreEncaissementTest, TheListShowsItsWindowAndIsReadAgainWhenOpen) {
  int montrees = 0, changements = 0;
  TPreEncaissementDM::MontrerListe = [&] { ++montrees; };
  dm().OnChange = [&] { ++changements; };
  // The list is closed here, so the window is shown without a reading and OnChange stays silent.
  dm().AfficherPreEncaissements();
  EXPECT_EQ(montrees, 1);
  EXPECT_EQ(changements, 0) << "not open: not read";
  dm().OuvrirPreEncaissements();
  // Deleted directly in the table, behind the dataset's back, so only a new reading can bring the
  // count down by one.
  exec(U("delete from PRE_ENCAISSEMENT where ID = ?"), {PreEncaissements::BlancTicket});
  dm().AfficherPreEncaissements();
  EXPECT_EQ(montrees, 2);
  // One call from the explicit opening and one from showing the window while the list was open.
  EXPECT_EQ(changements, 2);
  EXPECT_EQ(dm().NbPreEncaissements(), PreEncaissements::EnAttente - 1);
}

TEST_F(PreEncaissementTest, AnErrorOfTheHandlerIsIgnored) {
  // Stands for a faulty indicator. The opening comes before the handler is called, so the dataset
  // remains open and usable.
  dm().OnChange = [] { throw Error(U("panne de l'indicateur")); };
  EXPECT_NO_THROW(dm().OuvrirPreEncaissements());
  EXPECT_TRUE(dm().CDS.Active());
}

TEST_F(PreEncaissementTest, ADeletionIsWrittenAndSignalled) {
  int changements = 0;
  dm().OuvrirPreEncaissements();
  // Set after the opening, so the single change counted below belongs to the deletion.
  dm().OnChange = [&] { ++changements; };
  ASSERT_TRUE(surLaLigne(PreEncaissements::ChequeDupont));
  dm().SupprimerPreEncaissement();
  EXPECT_EQ(nombre(U("select count(*) from PRE_ENCAISSEMENT where ID = ?"), {PreEncaissements::ChequeDupont}), 0);
  EXPECT_EQ(changements, 1);
  EXPECT_EQ(dm().NbPreEncaissements(), PreEncaissements::EnAttente - 1);
  // A deletion that succeeds shows no message.
  EXPECT_TRUE(prompts.shown.isEmpty());
}

// Has the server itself refuse the deletion, so the failure arises when the change is sent and not
// when the row leaves the local dataset.
class SuppressionRefuseeTest : public PreEncaissementTest {
protected:
  void prepare() override {
    // The exception must exist before the trigger, whose body names it.
    exec(U("create exception E_TEST_REFUS 'suppression refusée par le test'"));
    exec(U("create trigger TEST_REFUS_PRE for PRE_ENCAISSEMENT active before delete position 0 as begin "
           "exception E_TEST_REFUS; end"));
  }
};

TEST_F(SuppressionRefuseeTest, ARefusalIsShownBrieflyAndTheRowStays) {
  int changements = 0;
  dm().OuvrirPreEncaissements();
  dm().OnChange = [&] { ++changements; };
  ASSERT_TRUE(surLaLigne(PreEncaissements::ChequeDupont));
  dm().SupprimerPreEncaissement();
  ASSERT_EQ(prompts.shown.size(), 1);
  // The user sees the module's own short text, not the message raised by the trigger.
  EXPECT_EQ(prompts.shown[0].text, U("Impossible de supprimer le pré-encaissement"));
  EXPECT_EQ(prompts.shown[0].timeoutMs, 650);
  EXPECT_EQ(nombre(U("select count(*) from PRE_ENCAISSEMENT where ID = ?"), {PreEncaissements::ChequeDupont}), 1);
  EXPECT_EQ(dm().NbPreEncaissements(), PreEncaissements::EnAttente) << "back in the list";
  // An empty change log shows that the refused deletion will not be sent again with a later
  // change.
  EXPECT_EQ(dm().CDS.ChangeCount(), 0);
  // OnChange is called after a refusal too, not only after a success.
  EXPECT_EQ(changements, 1);
}

// ------------------------------------------------------------------ passages

class PassagesTest : public PreEncaissementTest {
protected:
  // A count never written is null in the table; it is read here as 0, the way the module's own
  // statements treat it.
  int npassage(int id) { return nombre(U("select coalesce(NPASSAGE, 0) from PRE_ENCAISSEMENT where ID = ?"), {id}); }
  // A pending pre-receipt of GRIS Malo (threshold 2, nothing else of his).
  void pourGris(int id, QVariant sousService, int npassage = 0) {
    // Individual, service and date are fixed, so only the sub-service and the passages already
    // taken vary between tests.
    exec(U("insert into PRE_ENCAISSEMENT (ID, INDIVIDU, DATE_PRE, MONTANT, SERVICE, SOUS_SERVICE, NPASSAGE) "
           "values (?, ?, '2025-03-13 08:00:00', 8.00, 1, ?, ?)"),
         {id, FinanceAcces::GrisMalo, sousService, npassage});
  }
};

// The count goes from 0 to 1, then to 2. At the third call 2 < 2 is false, the row is no longer a
// candidate, and the count stays at 2.
TEST_F(PassagesTest, ThresholdTwoAllowsTwoPassages) {
  pourGris(12310, 2);
  EXPECT_TRUE(dm().PreEncaissementPossible(FinanceAcces::GrisMalo, 2, 1, true));
  EXPECT_EQ(npassage(12310), 1);
  EXPECT_TRUE(dm().PreEncaissementPossible(FinanceAcces::GrisMalo, 2, 1, true));
  EXPECT_EQ(npassage(12310), 2);
  EXPECT_FALSE(dm().PreEncaissementPossible(FinanceAcces::GrisMalo, 2, 1, true));
  EXPECT_EQ(npassage(12310), 2);
}

// The two rows start at 0 and 1 under a threshold of 2, leaving three passages. The first two
// calls fill the older row, the third fills the other, and the fourth finds no candidate.
TEST_F(PassagesTest, TheOldestPendingOneIsConsumedFirst) {
  EXPECT_TRUE(dm().PreEncaissementPossible(FinanceAcces::BlancHugo, 2, 1, true));
  EXPECT_EQ(npassage(PreEncaissements::BlancTicket), 1);
  EXPECT_EQ(npassage(PreEncaissements::BlancTicket2), 1);
  EXPECT_TRUE(dm().PreEncaissementPossible(FinanceAcces::BlancHugo, 2, 1, true));
  EXPECT_TRUE(dm().PreEncaissementPossible(FinanceAcces::BlancHugo, 2, 1, true));
  EXPECT_EQ(npassage(PreEncaissements::BlancTicket), 2);
  EXPECT_EQ(npassage(PreEncaissements::BlancTicket2), 2);
  EXPECT_FALSE(dm().PreEncaissementPossible(FinanceAcces::BlancHugo, 2, 1, true));
}

// Without counting, the method returns as soon as it knows whether a candidate exists, so both
// counts keep their starting values of 0 and 1.
TEST_F(PassagesTest, WithoutCountingNothingChanges) {
  EXPECT_TRUE(dm().PreEncaissementPossible(FinanceAcces::BlancHugo, 2, 1, false));
  EXPECT_EQ(npassage(PreEncaissements::BlancTicket), 0);
  EXPECT_EQ(npassage(PreEncaissements::BlancTicket2), 1);
}

TEST_F(PassagesTest, ARegimeWithoutThresholdAllowsNothing) {
  EXPECT_FALSE(dm().PreEncaissementPossible(Individu::DupontChloe, 2, 1, true));
  // Asked for the other sub-service as well, so the refusal is not merely due to a row of the
  // wrong kind.
  EXPECT_FALSE(dm().PreEncaissementPossible(Individu::DupontChloe, 1, 1, false));
}

TEST_F(PassagesTest, AnotherReaderTakingTheLastPassageWins) {
  // One passage out of two is already taken, so exactly one remains for the two readers to compete
  // for.
  pourGris(12310, 2, 1);
  // The hook runs between the reading of the candidates and the counting. The module has seen a
  // count of 1, the other reader commits 2, and the module's conditional update then changes no
  // row. With no further candidate the answer is false.
  dm().EntreInstructions = [&] {
    ailleurs(U("update PRE_ENCAISSEMENT set NPASSAGE = coalesce(NPASSAGE, 0) + 1 where ID = 12310 "
               "and coalesce(NPASSAGE, 0) < 2"));
  };
  EXPECT_FALSE(dm().PreEncaissementPossible(FinanceAcces::GrisMalo, 2, 1, true));
  EXPECT_EQ(npassage(12310), 2) << "counted once, by the other reader";
}

// ligne is the sub-service written in the row, no value standing for null; demande is the one the
// passage asks for.
struct CasSousService {
  const char* nom;
  std::optional<int> ligne;
  int demande;
  bool possible;
};

class SousServiceTest : public PassagesTest, public ::testing::WithParamInterface<CasSousService> {};

TEST_P(SousServiceTest, TheRestaurantMatchesTheKindAndNoneIsTicket) {
  const CasSousService& c = GetParam();
  pourGris(12310, c.ligne ? QVariant(*c.ligne) : QVariant());
  // Asked without counting, since only the choice of rows is under test.
  EXPECT_EQ(dm().PreEncaissementPossible(FinanceAcces::GrisMalo, c.demande, 1, false), c.possible);
}

// A row with 0 or null answers a request for 2 but not one for 1; rows that name a sub-service
// answer only for their own.
INSTANTIATE_TEST_SUITE_P(Cas, SousServiceTest,
                         ::testing::Values(CasSousService{"FlatRateAskedForTicket", 1, 2, false},
                                           CasSousService{"TicketForTicket", 2, 2, true},
                                           CasSousService{"NoneForTicket", std::nullopt, 2, true},
                                           CasSousService{"NoneForFlatRate", std::nullopt, 1, false},
                                           CasSousService{"ZeroForTicket", 0, 2, true},
                                           CasSousService{"ZeroForFlatRate", 0, 1, false},
                                           CasSousService{"FlatRateForFlatRate", 1, 1, true},
                                           CasSousService{"TicketForFlatRate", 2, 1, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// ------------------------------------------------------------------ validation

class ValidationTest : public PreEncaissementTest {
protected:
  // Finds the receipt just written because the new id, drawn from the generator, is the highest in
  // the table.
  int dernierFinances() { return nombre(U("select max(ID) from FINANCES")); }
  int finances() { return nombre(U("select count(*) from FINANCES")); }
  int ventilations() { return nombre(U("select count(*) from VENTILATION")); }
  // The column name is joined into the text because SQL takes no parameter in that place; the id
  // is bound.
  QVariant colonne(int finance, const char* nom) {
    return scalar(U("select ") + U(nom) + U(" from FINANCES where ID = ?"), {finance});
  }
  Money paye(int porteMonnaie) {
    return scalar(U("select PAYE from PORTE_MONNAIE where ID = ?"), {porteMonnaie}).value<Money>();
  }
  // Opens the list, moves to the row and validates it. A failed ASSERT leaves only this helper,
  // not the test that called it.
  void valider(int preEncaissement) {
    dm().OuvrirPreEncaissements();
    ASSERT_TRUE(surLaLigne(preEncaissement));
    dm().ValiderPreEncaissement();
  }
  // The amount is fixed at 6.00, which is the increase expected in the test of the products line.
  void attendre(int id, int individu, int service, QVariant sousService) {
    exec(U("insert into PRE_ENCAISSEMENT (ID, INDIVIDU, DATE_PRE, MONTANT, SERVICE, SOUS_SERVICE) "
           "values (?, ?, '2025-03-13 09:00:00', 6.00, ?, ?)"),
         {id, individu, service, sousService});
  }
  // The id of Chloé's ticket wallet in the test data, where her restaurant rows are expected to
  // land.
  static constexpr int TicketChloe = 4;
};

TEST_F(ValidationTest, APendingOneBecomesAReceiptOnItsWallet) {
  const Money ticket = paye(TicketChloe);
  const int avant = finances();
  // Sets the workstation's clock to a fixed moment, so a date taken from it can be told apart from
  // one taken from the server.
  ClockScope horloge(DateTime::fromDateTime(2025, 3, 14, 10, 30));
  int changements = 0;
  dm().OnChange = [&] { ++changements; };
  const auto serveur = [&] { return scalar(U("select current_timestamp from rdb$database")).value<DateTime>(); };
  // The server's time is read before and after the validation, and the receipt's date must fall
  // between the two; an exact value could not be foreseen.
  const DateTime avantServeur = serveur();
  valider(PreEncaissements::ChequeDupont);
  const DateTime apresServeur = serveur();
  ASSERT_EQ(finances(), avant + 1);
  const int id = dernierFinances();
  EXPECT_EQ(colonne(id, "INDIVIDU").toInt(), Individu::DupontChloe);
  EXPECT_EQ(colonne(id, "NOM_PRENOM").toString(), U("DUPONT Chloé"));
  EXPECT_EQ(colonne(id, "BADGE").toInt(), 1003);
  EXPECT_EQ(colonne(id, "MONTANT").value<Money>(), M("12.50"));
  // Dated by the server, not by the workstation's clock.
  const DateTime date = colonne(id, "DATE_ENCAISSEMENT").value<DateTime>();
  EXPECT_TRUE(avantServeur <= date && date <= apresServeur) << date.toString(U("yyyy-MM-dd hh:mm:ss")).toStdString();
  EXPECT_EQ(colonne(id, "TYPE_ENREG").toInt(), 1);
  EXPECT_EQ(colonne(id, "ORGANISME").toInt(), 2);
  EXPECT_EQ(colonne(id, "COMPENSATION").toInt(), 1);
  EXPECT_EQ(colonne(id, "TIRE").toString(), U("DUPONT MARC"));
  EXPECT_EQ(colonne(id, "MODE").toInt(), Mode::Cheque);
  EXPECT_EQ(colonne(id, "REFERENCE").toString(), U("CHQ 0012300"));
  EXPECT_TRUE(colonne(id, "RECU").isNull()) << "numbered when printed";
  // Each line is written as wallet, amount, PRELEVEMENT and VENTIL_ON, and list() joins them all.
  // The single group therefore proves at once that there is one line only and that its values are
  // right.
  EXPECT_EQ(scalar(U("select list(PORTE_MONNAIE || ':' || MONTANT || ':' || PRELEVEMENT || ':' || VENTIL_ON) from "
                     "VENTILATION where ENCAISSEMENT = ?"),
                   {id})
                .toString(),
            U("4:12.50:0:0"));
  // The validation sends no statement of its own for PAYE, so this checks that the balance follows
  // from the line it inserts.
  EXPECT_EQ(paye(TicketChloe), ticket + M("12.50"));
  EXPECT_EQ(nombre(U("select FINANCES from PRE_ENCAISSEMENT where ID = ?"), {PreEncaissements::ChequeDupont}), id);
  // The mark, unlike the receipt, is dated by the workstation's clock, hence the exact fixed time.
  EXPECT_EQ(scalar(U("select DATE_TRAITEMENT from PRE_ENCAISSEMENT where ID = ?"), {PreEncaissements::ChequeDupont})
                .value<DateTime>(),
            DateTime::fromDateTime(2025, 3, 14, 10, 30));
  EXPECT_EQ(dm().NbPreEncaissements(), PreEncaissements::EnAttente - 1);
  EXPECT_GE(changements, 1) << "the indicator follows";
}

// No guardian means the left join returns nulls for the payer's columns, and they must reach
// FINANCES as nulls, not as zeros or empty text. The row has no cheque reference either, so the
// receipt takes the one built from its ID.
TEST_F(ValidationTest, WithoutGuardianThePayerIsNull) {
  attendre(12320, Individu::DuboisGabriel, 5, QVariant());
  valider(12320);
  const int id = dernierFinances();
  for (const char* nom : {"MODE", "ORGANISME", "COMPENSATION", "TIRE"}) EXPECT_TRUE(colonne(id, nom).isNull()) << nom;
  EXPECT_EQ(colonne(id, "REFERENCE").toString(), U("PRE-ENCAISSEMENT 12320"));
  EXPECT_EQ(nombre(U("select count(*) from PORTE_MONNAIE where INDIVIDU = ? and SERVICE = 5"), {Individu::DuboisGabriel}),
            1)
      << "his cafeteria wallet, made for the line";
}

struct CasSansSousService {
  const char* nom;
  QVariant sousService;
};

class SansSousServiceTest : public ValidationTest, public ::testing::WithParamInterface<CasSansSousService> {};

// Both forms of a missing sub-service must be turned into 2 before the wallet is looked up; the
// line then lands on the same wallet as a row that names the ticket.
TEST_P(SansSousServiceTest, TheCurrentQuartersTicketWalletTakesIt) {
  exec(U("update PRE_ENCAISSEMENT set SOUS_SERVICE = ? where ID = ?"),
       {GetParam().sousService, PreEncaissements::ChequeDupont});
  valider(PreEncaissements::ChequeDupont);
  EXPECT_EQ(nombre(U("select PORTE_MONNAIE from VENTILATION where ENCAISSEMENT = ?"), {dernierFinances()}),
            TicketChloe);
}

INSTANTIATE_TEST_SUITE_P(Cas, SansSousServiceTest,
                         ::testing::Values(CasSansSousService{"Zero", 0}, CasSansSousService{"Null", QVariant()}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A row aimed at no service would land on a wallet no balance reads.
TEST_F(ValidationTest, ARowOfNoServiceIsRefusedAndStaysPending) {
  // Null is read as 0, so both cases are refused with the same "Service 0" message.
  for (const QVariant& service : {QVariant(0), QVariant()}) {
    exec(U("delete from PRE_ENCAISSEMENT where ID = 12320"));
    attendre(12320, Individu::DupontChloe, 0, QVariant());
    // The helper takes the service as a plain integer and cannot write null, so the value is put
    // in afterwards.
    exec(U("update PRE_ENCAISSEMENT set SERVICE = ? where ID = 12320"), {service});
    const int avant = finances();
    dm().OuvrirPreEncaissements();
    ASSERT_TRUE(surLaLigne(12320));
    EXPECT_EQ(MessageErreur([&] { dm().ValiderPreEncaissement(); }),
              U("Impossible de valider le pré-encaissement : Service 0 non traité"));
    // The refusal comes before the write guard, and the row keeps a null FINANCES, so it can be
    // corrected and validated later.
    EXPECT_EQ(finances(), avant);
    EXPECT_TRUE(scalar(U("select FINANCES from PRE_ENCAISSEMENT where ID = 12320")).isNull());
  }
}

// A products pre-receipt pays the wallet's unassigned line, which the fees
// balance and "<Non ventilé>" read.
TEST_F(ValidationTest, AProductsRowPaysTheUnassignedLine) {
  constexpr int ProduitsChloe = 5;
  const Money nonVentile = scalar(U("select PAYE from PM_FRAIS_DETAIL where ID = 2")).value<Money>();
  attendre(12320, Individu::DupontChloe, 2, QVariant());
  valider(12320);
  const int id = dernierFinances();
  EXPECT_EQ(nombre(U("select PORTE_MONNAIE from VENTILATION where ENCAISSEMENT = ?"), {id}), ProduitsChloe);
  EXPECT_EQ(nombre(U("select PM_FRAIS_DETAIL from VENTILATION where ENCAISSEMENT = ?"), {id}), 2);
  EXPECT_EQ(scalar(U("select PAYE from PM_FRAIS_DETAIL where ID = 2")).value<Money>(), nonVentile + M("6.00"));
}

TEST_F(ValidationTest, AMissingWalletIsCreated) {
  attendre(12320, FinanceAcces::GrisMalo, 1, 2);
  valider(12320);
  // Quarter and year belong to the search, so a wallet made for another period would not pass. A
  // search without result reads as 0, which the next check refuses.
  const int porteMonnaie = nombre(U("select ID from PORTE_MONNAIE where INDIVIDU = ? and SERVICE = 1 and SOUS_SERVICE = 2 "
                                    "and TRIMESTRE = 2 and ANNEE = 2024"),
                                  {FinanceAcces::GrisMalo});
  ASSERT_NE(porteMonnaie, 0);
  EXPECT_EQ(nombre(U("select PORTE_MONNAIE from VENTILATION where ENCAISSEMENT = ?"), {dernierFinances()}), porteMonnaie);
}

TEST_F(ValidationTest, AnotherWorkstationsReceiptsDoNotMixIn) {
  // Moves the FINANCES generator at each pause of the validation, as another till would. Code that
  // read the generator again for the line or the mark would then point to a receipt that does not
  // exist.
  dm().EntreInstructions = [&] { ailleurs(U("select gen_id(FINANCES, 1) from rdb$database")); };
  const int avant = finances();
  valider(PreEncaissements::ChequeDupont);
  ASSERT_EQ(finances(), avant + 1);
  // Found by its reference, independently of the generator's present value.
  const int id = nombre(U("select ID from FINANCES where REFERENCE = 'CHQ 0012300'"));
  EXPECT_EQ(nombre(U("select ENCAISSEMENT from VENTILATION where ENCAISSEMENT = ?"), {id}), id);
  EXPECT_EQ(nombre(U("select FINANCES from PRE_ENCAISSEMENT where ID = ?"), {PreEncaissements::ChequeDupont}), id);
}

TEST_F(ValidationTest, OneValidatedElsewhereIsRefused) {
  dm().OuvrirPreEncaissements();
  ASSERT_TRUE(surLaLigne(PreEncaissements::ChequeDupont));
  // The other workstation validates the row after the list was read. The local check still sees a
  // null FINANCES, so the receipt and its line are written, and only the final mark fails. The
  // unchanged counts and balance below prove that all of it was undone.
  ailleurs(U("update PRE_ENCAISSEMENT set FINANCES = 2 where ID = 12300"));
  const int avantF = finances(), avantV = ventilations();
  const Money ticket = paye(TicketChloe);
  EXPECT_EQ(MessageErreur([&] { dm().ValiderPreEncaissement(); }),
            U("Impossible de valider le pré-encaissement : il a déjà été validé"));
  EXPECT_EQ(finances(), avantF);
  EXPECT_EQ(ventilations(), avantV);
  EXPECT_EQ(paye(TicketChloe), ticket);
}

TEST_F(ValidationTest, AFailureWritesNothing) {
  // Raised at the first pause, when the receipt has been sent but its wallet line has not: the
  // point where a half-written validation would show.
  dm().EntreInstructions = [] { throw Error(U("panne du réseau")); };
  const int avantF = finances(), avantV = ventilations();
  dm().OuvrirPreEncaissements();
  ASSERT_TRUE(surLaLigne(PreEncaissements::ChequeDupont));
  EXPECT_EQ(MessageErreur([&] { dm().ValiderPreEncaissement(); }),
            U("Impossible de valider le pré-encaissement : panne du réseau"));
  EXPECT_EQ(finances(), avantF);
  EXPECT_EQ(ventilations(), avantV);
  EXPECT_TRUE(scalar(U("select FINANCES from PRE_ENCAISSEMENT where ID = 12300")).isNull());
  // The failed validation does not touch the list, which still holds the row as pending.
  EXPECT_EQ(dm().NbPreEncaissements(), PreEncaissements::EnAttente);
}

TEST_F(ValidationTest, NamesAndDrawersAreBoundAndCut) {
  // The apostrophe would break a statement built by joining text; it gets through because the
  // values are bound.
  exec(U("update RESPONSABLE set TIRE_BENEFICIAIRE = ? where ID = ?"),
       {U("d'alembert-de la fontaine hélène marie-jo"), Responsable::DAlembertHelene});
  attendre(12320, Individu::DAlembertZoe, 1, 2);
  valider(12320);
  const int id = dernierFinances();
  EXPECT_EQ(colonne(id, "NOM_PRENOM").toString(), U("D'ALEMBERT Zoé"));
  // The cut counts characters and not bytes: "D'ALEMBERT-DE LA FONTAINE HÉLÈ" is exactly 30 with
  // each accented letter taken as one.
  EXPECT_EQ(colonne(id, "TIRE").toString(), U("D'ALEMBERT-DE LA FONTAINE HÉLÈ")) << "upper case, cut to 30";
}

TEST_F(ValidationTest, TheReceiptFormMarksInItsTransaction) {
  dm().OuvrirPreEncaissements();
  ASSERT_TRUE(surLaLigne(PreEncaissements::ChequeDupont));
  SqlConnection* connexion = GlobalSQLConnection();
  // The transaction belongs to the caller here, so MarquerValide must join it and leave the commit
  // to the caller.
  connexion->StartTransaction();
  dm().MarquerValide(Finances::EspecesDupont);
  EXPECT_TRUE(scalar(U("select FINANCES from PRE_ENCAISSEMENT where ID = 12300")).isNull()) << "not committed yet";
  // The reading is put off until the transaction ends, so the list still shows the row.
  EXPECT_EQ(dm().NbPreEncaissements(), PreEncaissements::EnAttente);
  connexion->Commit();
  EXPECT_EQ(nombre(U("select FINANCES from PRE_ENCAISSEMENT where ID = 12300")), Finances::EspecesDupont);
  // No explicit reopening is needed: the commit ran the callback left by apresValidation, which
  // read the list again.
  EXPECT_EQ(dm().NbPreEncaissements(), PreEncaissements::EnAttente - 1);
}

}  // namespace
