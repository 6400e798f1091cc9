/*
 * Exercises the guardian row functions on a school database, checking the datasets' state in
 * memory and what the tables hold afterwards. The fixture binds three datasets to one connection:
 * the individual, the guardian under test and a scratch one for drawing ids. A typical test opens
 * an individual, loads or creates the guardian through a role column, acts on it, then queries
 * RESPONSABLE to see what was written. Two parameterised fixtures near the end add a BIC module,
 * which some cases leave out on purpose.
 */
#include "individuals/responsables/donnees_responsable.h"
#include "banking/bic_data_module.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

// Emma Bernard has her five guardians; Gabriel Dubois none.
class DonneesResponsableTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    // The datasets work on the attachment the fixture's database already holds. The global
    // connection must be set before BindToGlobalConnection is called on them.
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    for (TZylClientDataSet* ds : {&individu, &responsable, &scratch}) BindToGlobalConnection(*ds);
  }
  void TearDown() override {
    // Datasets are closed before the connection they are bound to goes away.
    for (TZylClientDataSet* ds : {&individu, &responsable, &scratch}) ds->Close();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  void ouvrirIndividu(int id) {
    individu.OpenSQL(QStringLiteral("select * from INDIVIDU where ID = ") + QString::number(id));
  }
  // Counts the whole table, so a row written under an unexpected id would show too.
  int responsables() { return scalar(QStringLiteral("select count(*) from RESPONSABLE")).toInt(); }

  SqlConnection sql;
  TZylClientDataSet individu, responsable, scratch;
};

TEST_F(DonneesResponsableTest, ChargerReadsTheLinkedRowOrNone) {
  // Gabriel's link is null, so the query asks for ID 0: the dataset is open but has no row.
  ouvrirIndividu(Ecole::Individu::DuboisGabriel);
  ChargerResponsable(responsable, individu, QStringLiteral("RESPONSABLE"));
  EXPECT_TRUE(responsable.Active());
  EXPECT_TRUE(responsable.IsEmpty());
  ouvrirIndividu(Ecole::Individu::BernardEmma);
  // The column name is given in lower case here, and the lookup still finds it. The same dataset
  // is opened again without being closed first.
  ChargerResponsable(responsable, individu, QStringLiteral("responsable_prelev2"));
  EXPECT_EQ(responsable.FieldByName(QStringLiteral("ID")).AsInteger(), Ecole::Responsable::BernardOlivier);
}

struct CreerCase {
  const char* colonne;
  // Expected NoPrintCourrier; only RESPONSABLE2 is created with 1.
  int noPrint;
};

class CreerResponsableTest : public DonneesResponsableTest, public ::testing::WithParamInterface<CreerCase> {};

// A new individual: each role gets a new row whose id the individual's column takes.
TEST_P(CreerResponsableTest, ForcedCreationLinksANewId) {
  const CreerCase& c = GetParam();
  ouvrirIndividu(Ecole::Individu::DuboisGabriel);
  // The individual must be in edit, because creation writes the new id into its column.
  individu.Edit();
  // Taken before creation, so that an id above it cannot belong to a row already stored.
  const int maxId = scalar(QStringLiteral("select max(ID) from RESPONSABLE")).toInt();
  EXPECT_TRUE(EditerOuCreerResponsable(responsable, individu, U(c.colonne), true, scratch));
  const int id = responsable.FieldByName(QStringLiteral("ID")).AsInteger();
  EXPECT_GT(id, maxId);
  EXPECT_EQ(individu.FieldByName(U(c.colonne)).AsInteger(), id);
  // Creation does not post: the row stays in insert until EnregistrerResponsable is called.
  EXPECT_EQ(responsable.State(), DataSetState::Insert);
  EXPECT_EQ(responsable.FieldByName(QStringLiteral("NOPRINTCOURRIER")).AsInteger(), c.noPrint);
}

INSTANTIATE_TEST_SUITE_P(Cases, CreerResponsableTest,
                         ::testing::Values(CreerCase{"RESPONSABLE", 0}, CreerCase{"RESPONSABLE2", 1},
                                           CreerCase{"RESPONSABLE_BOURSE", 0}, CreerCase{"RESPONSABLE_PRELEV", 0},
                                           CreerCase{"RESPONSABLE_PRELEV2", 0}));

TEST_F(DonneesResponsableTest, WithoutForceTheLinkedRowIsEdited) {
  ouvrirIndividu(Ecole::Individu::BernardEmma);
  ChargerResponsable(responsable, individu, QStringLiteral("RESPONSABLE"));
  // False means no row was made. The existing row went into edit, and the link still names the
  // same guardian.
  EXPECT_FALSE(EditerOuCreerResponsable(responsable, individu, QStringLiteral("RESPONSABLE"), false, scratch));
  EXPECT_EQ(responsable.State(), DataSetState::Edit);
  EXPECT_EQ(responsable.FieldByName(QStringLiteral("ID")).AsInteger(), Ecole::Responsable::BernardClaire);
  EXPECT_EQ(individu.FieldByName(QStringLiteral("RESPONSABLE")).AsInteger(), Ecole::Responsable::BernardClaire);
}

TEST_F(DonneesResponsableTest, EnregistrerFillsTheDraweeAndStoresTheRib) {
  ouvrirIndividu(Ecole::Individu::DuboisGabriel);
  individu.Edit();
  EditerOuCreerResponsable(responsable, individu, QStringLiteral("RESPONSABLE"), true, scratch);
  const int id = responsable.FieldByName(QStringLiteral("ID")).AsInteger();
  // The drawee is left empty here, so saving copies this name into TIRE_BENEFICIAIRE.
  responsable.FieldByName(QStringLiteral("RESPONSABLE")).SetAsString(QStringLiteral("DUBOIS Paul"));
  EXPECT_TRUE(EnregistrerResponsable(responsable, QStringLiteral("FR7620041000010123456789063")));
  // No change is left in the log, which shows the row was applied and not just posted.
  EXPECT_EQ(responsable.ChangeCount(), 0);
  EXPECT_EQ(scalar(QStringLiteral("select TIRE_BENEFICIAIRE from RESPONSABLE where ID = ?"), {id}).toString(),
            QStringLiteral("DUBOIS Paul"));
  EXPECT_EQ(scalar(QStringLiteral("select RIB from RESPONSABLE where ID = ?"), {id}).toString(),
            QStringLiteral("FR7620041000010123456789063"));
  // A drawee name of its own is kept.
  ouvrirIndividu(Ecole::Individu::BernardEmma);
  ChargerResponsable(responsable, individu, QStringLiteral("RESPONSABLE"));
  responsable.Edit();
  // A non-empty drawee must survive saving, although RESPONSABLE holds another name. The RIB
  // passed to the save is written in either case.
  responsable.FieldByName(QStringLiteral("TIRE_BENEFICIAIRE")).SetAsString(QStringLiteral("M. et Mme BERNARD"));
  EXPECT_TRUE(EnregistrerResponsable(responsable, QStringLiteral("FR7618206000010555566667778")));
  EXPECT_EQ(scalar(QStringLiteral("select TIRE_BENEFICIAIRE from RESPONSABLE where ID = ?"),
                   {Ecole::Responsable::BernardClaire}).toString(),
            QStringLiteral("M. et Mme BERNARD"));
}

// The empty row of an individual without guardian is never written.
TEST_F(DonneesResponsableTest, NoGuardianRowIsNeverWritten) {
  ouvrirIndividu(Ecole::Individu::DuboisGabriel);
  ChargerResponsable(responsable, individu, QStringLiteral("RESPONSABLE"));
  const int avant = responsables();
  // Appended directly, not through EditerOuCreerResponsable, so ID stays null. Saving must then
  // cancel the insert, even though a name was typed.
  responsable.Append();
  responsable.FieldByName(QStringLiteral("RESPONSABLE")).SetAsString(QStringLiteral("saisi sans fiche"));
  EXPECT_FALSE(EnregistrerResponsable(responsable, QString()));
  EXPECT_FALSE(responsable.IsEditing());
  EXPECT_EQ(responsable.ChangeCount(), 0);
  EXPECT_EQ(responsables(), avant);
}

// A guardian made for an empty role when the file went into edit and left
// blank is not written, and the individual's role stays empty; one typed in is.
TEST_F(DonneesResponsableTest, ABlankGuardianMadeForAnEmptyRoleIsDropped) {
  ouvrirIndividu(Ecole::Individu::DuboisGabriel);
  individu.Edit();
  const QString role = QStringLiteral("RESPONSABLE");
  ASSERT_TRUE(individu.FieldByName(role).IsNull());
  const int avant = responsables();
  // force is false, but the role's column is null, so a row is created all the same.
  ASSERT_TRUE(EditerOuCreerResponsable(responsable, individu, role, false, scratch));
  EXPECT_FALSE(individu.FieldByName(role).IsNull());
  EXPECT_TRUE(AbandonnerResponsableVide(responsable, individu, role, QString()));
  // Cancelling the row is not enough: the id written into the individual must go too, or it would
  // point to a guardian that was never stored.
  EXPECT_TRUE(individu.FieldByName(role).IsNull());
  // After the cancel, the dataset is open, not in edit and empty, so saving finds no row and
  // returns false.
  EXPECT_FALSE(EnregistrerResponsable(responsable, QString()));
  EXPECT_EQ(responsables(), avant);
  // The dataset is still open and the individual still in edit, so the same role can be given a
  // new row at once.
  ASSERT_TRUE(EditerOuCreerResponsable(responsable, individu, role, false, scratch));
  // The row's own fields are still blank; the identifier passed in is enough to keep it. It stays
  // in insert for the next steps.
  EXPECT_FALSE(AbandonnerResponsableVide(responsable, individu, role, QStringLiteral("FR7620041000010123456789063")))
      << "a bank identifier typed";
  responsable.FieldByName(QStringLiteral("VILLE")).SetAsString(QStringLiteral("NANTES"));
  // Now the identifier is empty and VILLE alone keeps the row.
  EXPECT_FALSE(AbandonnerResponsableVide(responsable, individu, role, QString()));
  EXPECT_TRUE(EnregistrerResponsable(responsable, QString()));
  EXPECT_EQ(responsables(), avant + 1);
}

TEST_F(DonneesResponsableTest, AnnulerDropsPendingChanges) {
  ouvrirIndividu(Ecole::Individu::BernardEmma);
  ChargerResponsable(responsable, individu, QStringLiteral("RESPONSABLE"));
  responsable.Edit();
  responsable.FieldByName(QStringLiteral("VILLE")).SetAsString(QStringLiteral("NANTES"));
  // Posting puts VILLE in the change log, while ADRESSE1 below stays in the open edit. Cancel
  // drops the second and CancelUpdates the first, so both steps of AnnulerResponsable are needed.
  responsable.Post();
  responsable.Edit();
  responsable.FieldByName(QStringLiteral("ADRESSE1")).SetAsString(QStringLiteral("1 rue Neuve"));
  AnnulerResponsable(responsable);
  EXPECT_FALSE(responsable.IsEditing());
  EXPECT_EQ(responsable.ChangeCount(), 0);
  EXPECT_EQ(responsable.FieldByName(QStringLiteral("VILLE")).AsString(), QStringLiteral("PARIS"));
  EXPECT_EQ(responsable.FieldByName(QStringLiteral("ADRESSE1")).AsString(), U("4 place d'Italie"));
}

// The individual's validation runs in one transaction: rolled back, it
// leaves no guardian row behind.
TEST_F(DonneesResponsableTest, CallersTransactionRolledBackLeavesNoRow) {
  ouvrirIndividu(Ecole::Individu::DuboisGabriel);
  individu.Edit();
  const int avant = responsables();
  // Opened before the guardian is created, so the applied row belongs to this transaction.
  sql.StartTransaction();
  EditerOuCreerResponsable(responsable, individu, QStringLiteral("RESPONSABLE"), true, scratch);
  responsable.FieldByName(QStringLiteral("RESPONSABLE")).SetAsString(QStringLiteral("DUBOIS Paul"));
  EXPECT_TRUE(EnregistrerResponsable(responsable, QString()));
  // Saving must leave the transaction open. A commit inside it would make the rollback below come
  // too late to remove the row.
  EXPECT_TRUE(sql.InTransaction());
  sql.Rollback();
  EXPECT_EQ(responsables(), avant);
}

// One guardian read by two roles' datasets: the second takes what the
// first changed, its own changes kept, the bank identifier left to the edit.
TEST_F(DonneesResponsableTest, ReprendreTakesTheOtherRolesChangesKeepingItsOwn) {
  const int garcia = Ecole::Responsable::GarciaJose;
  TZylClientDataSet autre;
  // This dataset is not in the fixture's list, so the test binds it here and closes it itself at
  // the end.
  BindToGlobalConnection(autre);
  ouvrirIndividu(Ecole::Individu::GarciaInes);
  ChargerResponsable(responsable, individu, QStringLiteral("RESPONSABLE"));
  ChargerResponsable(autre, individu, QStringLiteral("RESPONSABLE_BOURSE"));
  // Both roles must lead to the same guardian, otherwise the merge below would mix two people's
  // data.
  ASSERT_EQ(autre.FieldByName(QStringLiteral("ID")).AsInteger(), garcia);

  EXPECT_FALSE(ReprendreModifications(autre, responsable)) << "nothing changed there";
  // A merge with nothing to take must not open an edit on the target.
  EXPECT_FALSE(responsable.IsEditing());

  autre.Edit();
  autre.FieldByName(QStringLiteral("TELEPHONE")).SetAsString(QStringLiteral("0611223344"));
  autre.FieldByName(QStringLiteral("VILLE")).SetAsString(QStringLiteral("PARIS XI"));
  autre.FieldByName(QStringLiteral("RIB")).SetAsString(QStringLiteral("FR7618206000010555566667776"));
  autre.Post();  // posted, not applied: still a change of that role
  responsable.Edit();
  // Both datasets now differ from the stored VILLE. The target's own PARIS 11E wins over PARIS XI,
  // while TELEPHONE, changed in the source alone, is taken.
  responsable.FieldByName(QStringLiteral("VILLE")).SetAsString(QStringLiteral("PARIS 11E"));
  EXPECT_TRUE(ReprendreModifications(autre, responsable));
  EXPECT_EQ(responsable.FieldByName(QStringLiteral("TELEPHONE")).AsString(), QStringLiteral("0611223344"));
  EXPECT_EQ(responsable.FieldByName(QStringLiteral("VILLE")).AsString(), QStringLiteral("PARIS 11E"));
  // The source's RIB did change, but it is passed over, so the target's stays null.
  EXPECT_TRUE(responsable.FieldByName(QStringLiteral("RIB")).IsNull());

  // Only this dataset is applied. The other one's posted changes reach the table through the merge
  // alone, which is why its PARIS XI is not stored.
  ASSERT_TRUE(EnregistrerResponsable(responsable, QString()));
  EXPECT_EQ(scalar(QStringLiteral("select TELEPHONE || '/' || VILLE from RESPONSABLE where ID = ?"), {garcia}).toString(),
            QStringLiteral("0611223344/PARIS 11E"));
  autre.Close();
}

struct AppliquerCase {
  const char* name;
  bool enSaisie;   // the row is being edited already
  bool moduleBIC;  // the program has its BIC table
  const char* bicAttendu;
};

class AppliquerRIBTest : public DonneesResponsableTest, public ::testing::WithParamInterface<AppliquerCase> {};

// Sophie Martin (IBAN of 20041, BIC PSSTFRPPPAR) reads another IBAN of branch
// 20041/00001, which the BIC table gives as PSSTFRPPNCE.
TEST_P(AppliquerRIBTest, BrowsedRowIsAppliedAtOnce) {
  const AppliquerCase& c = GetParam();
  // Inserted in the case without a module as well, so an unchanged BIC there comes from the
  // missing module and not from a missing row.
  exec(QStringLiteral("insert into BIC_CODE_BANQUE (CODE_BANQUE, CODE_GUICHET, BIC) values (20041, 1, 'PSSTFRPPNCE')"));
  std::unique_ptr<TBIC_DataModule> module;
  // Built before the call that looks it up, and destroyed when the test body ends, before TearDown
  // clears the global connection.
  if (c.moduleBIC) module = std::make_unique<TBIC_DataModule>();
  ouvrirIndividu(Ecole::Individu::MartinLea);
  ChargerResponsable(responsable, individu, QStringLiteral("RESPONSABLE"));
  if (c.enSaisie) responsable.Edit();
  const QString iban = QStringLiteral("FR7620041000010987654321042");
  AppliquerRIBResponsable(responsable, iban);
  EXPECT_EQ(responsable.FieldByName(QStringLiteral("RIB")).AsString(), iban);
  EXPECT_EQ(responsable.FieldByName(QStringLiteral("BIC")).AsString(), U(c.bicAttendu));
  // The function gives the row back in the state it found it: browsed or still in edit.
  EXPECT_EQ(responsable.IsEditing(), c.enSaisie);
  const QString stocke =
      scalar(QStringLiteral("select RIB from RESPONSABLE where ID = ?"), {Ecole::Responsable::MartinSophie}).toString();
  // The stored RIB equals the new one exactly when the row was browsed. For EnSaisie the new text
  // is in the dataset only, so the comparison is false and so is !enSaisie.
  EXPECT_EQ(stocke == iban, !c.enSaisie);
}

// SansTableBIC takes the new RIB but keeps PSSTFRPPPAR, since no proposal is asked for without a
// module.
INSTANTIATE_TEST_SUITE_P(Cases, AppliquerRIBTest,
                         ::testing::Values(AppliquerCase{"Parcouru", false, true, "PSSTFRPPNCE"},
                                           AppliquerCase{"EnSaisie", true, true, "PSSTFRPPNCE"},
                                           AppliquerCase{"SansTableBIC", false, false, "PSSTFRPPPAR"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessagesIdentifiant, RefusedAndAskedBack) {
  EXPECT_EQ(MessageIdentifiantInvalide(QStringLiteral("l'IBAN")), U("l'IBAN du responsable est invalide"));
  // The first message is passed into the second function, which adds the question on a new line.
  EXPECT_EQ(QuestionModifierIdentifiant(MessageIdentifiantInvalide(QStringLiteral("le RIB"))),
            U("le RIB du responsable est invalide\nVoulez vous le modifier ?"));
}

struct ProposerCase {
  const char* name;
  const char* bicAvant;
  const char* texte;
  bool ecraser;
  // Serves for two checks: the value returned, and whether the row is in edit afterwards.
  bool ecrit;
  const char* bicApres;
};

class ProposerBICTest : public DonneesResponsableTest, public ::testing::WithParamInterface<ProposerCase> {};

// Sophie Martin's row (BIC PSSTFRPPPAR) after an identifier was typed; the
// table knows 20041/00001 as PSSTFRPPNCE and nothing of 30004.
TEST_P(ProposerBICTest, FillsAnEmptyBICOrReplacesWhenAsked) {
  const ProposerCase& c = GetParam();
  exec(QStringLiteral("insert into BIC_CODE_BANQUE (CODE_BANQUE, CODE_GUICHET, BIC) values (20041, 1, 'PSSTFRPPNCE')"));
  // Declared in the test body, so it is gone before TearDown closes the connection.
  TBIC_DataModule module;
  ouvrirIndividu(Ecole::Individu::MartinLea);
  ChargerResponsable(responsable, individu, QStringLiteral("RESPONSABLE"));
  responsable.Edit();
  responsable.FieldByName(QStringLiteral("BIC")).SetAsString(U(c.bicAvant));
  // Posted so that the row is browsed when ProposerBIC is called; any edit seen afterwards was
  // opened by that call.
  responsable.Post();
  EXPECT_EQ(ProposerBIC(responsable, U(c.texte), c.ecraser), c.ecrit);
  EXPECT_EQ(responsable.FieldByName(QStringLiteral("BIC")).AsString(), U(c.bicApres));
  EXPECT_EQ(responsable.IsEditing(), c.ecrit);
}

// VideRempli and PresentGarde use the same identifier and differ in the BIC already there, which
// blocks the fill in the second. VideInconnu and InconnuEfface share the unknown 30004: without
// ecraser nothing is touched, with it the old BIC is replaced by an empty one. RIBRemplace gives
// the identifier without its FR76 prefix and still reaches branch 20041/00001. IllisibleRien
// checks that a text too short to hold a branch neither throws nor opens an edit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProposerBICTest,
    ::testing::Values(ProposerCase{"VideRempli", "", "FR7620041000010123456789063", false, true, "PSSTFRPPNCE"},
                      ProposerCase{"VideInconnu", "", "FR7630004000031234567890143", false, false, ""},
                      ProposerCase{"PresentGarde", "PSSTFRPPPAR", "FR7620041000010123456789063", false, false,
                                   "PSSTFRPPPAR"},
                      ProposerCase{"RIBRemplace", "PSSTFRPPPAR", "20041000010123456789063", true, true, "PSSTFRPPNCE"},
                      ProposerCase{"InconnuEfface", "PSSTFRPPPAR", "FR7630004000031234567890143", true, true, ""},
                      ProposerCase{"IllisibleRien", "", "FR00", false, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });
