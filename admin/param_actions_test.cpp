// The general parameters' immediate actions on a copy of the school, with a
// letters and a reports database made beside it: the remittance slip's
// modes and numbering, the purges and their backups, the card terminal's
// payment mode, the skin type, the quotient dates, the further options and
// the deleted-passage trigger.
#include "admin/data_mod_module.h"
#include "admin/param_actions.h"
#include "foundation/data/parameters.h"
#include "letters/courriers_test_support.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/testing/test_support.h"
#include "reports/framework/etats_test_support.h"
#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------- remittance slip modes

struct CasModes {
  // When true, the result is NULL whatever coches holds.
  bool toutOuRien;
  const char* coches;
  const char* attendu;  // nullptr: NULL
};

class ModesBordereauTest : public ::testing::TestWithParam<CasModes> {};

TEST_P(ModesBordereauTest, AllOrNoneIsNull) {
  // The value is meant for a nullable column, so "no value" is an invalid QVariant. An empty
  // string would still be a valid one and would fail the null cases.
  const QVariant v = ParamActions::ModesBordereau(GetParam().toutOuRien, U(GetParam().coches));
  if (!GetParam().attendu)
    EXPECT_FALSE(v.isValid());
  else
    EXPECT_EQ(v.toString(), U(GetParam().attendu));
}

// The first two cases show the flag overriding the list, full or empty. The third shows that an
// empty list gives NULL even without the flag. Only "3,5" with the flag off comes back, unchanged.
INSTANTIATE_TEST_SUITE_P(Cas, ModesBordereauTest,
                         ::testing::Values(CasModes{true, "1,2,3,4,5", nullptr}, CasModes{true, "", nullptr},
                                           CasModes{false, "", nullptr}, CasModes{false, "3,5", "3,5"}));

// The prefix is kept as given, with its case and its final dot. Month and day are padded to two
// digits, so 2 January 2025 gives 2025.01.02, and the time part is 00H00 in both names.
TEST(NomSauvegardePurge, StampsThePurgeDate) {
  EXPECT_EQ(ParamActions::NomSauvegardePurge(U("courriers."), QDate(2024, 6, 30)), U("courriers.2024.06.30_00H00.gdb"));
  EXPECT_EQ(ParamActions::NomSauvegardePurge(U("Etats."), QDate(2025, 1, 2)), U("Etats.2025.01.02_00H00.gdb"));
}

// ---------------------------------------------------------------- on the school

class ParamActionsTest : public EtatsTest {
protected:
  void SetUp() override {
    EtatsTest::SetUp();
    creer();
  }
  // The letters module goes first: it holds a connection opened from the options in ini, which
  // must not outlive the base fixture's own teardown.
  void TearDown() override {
    courriers.reset();
    EtatsTest::TearDown();
  }
  // Creates the letters database before the module, which connects to it as it is built. Tests
  // call this before troisLettres(), whose inserts need ARCHIVE_COURRIER to exist. The check is an
  // EXPECT because an ASSERT cannot be used in a function that returns a value.
  TDataModCourrier& connecterCourriers() {
    BaseCourriers::CreerBase(*ini);
    courriers = std::make_unique<TDataModCourrier>(nullptr, TDataModCourrier::OptionsBaseCourriers(*ini));
    EXPECT_TRUE(courriers->Connectee());
    return *courriers;
  }
  // Letters of 608001 (before the purge date), 608002 (the date itself) and 608003 (after).
  void troisLettres() {
    // The days also serve the tests that purge at 3 September 2024: that is one day after the last
    // letter, so all three rows qualify there.
    const QList<std::pair<int, QDate>> lettres{
        {608001, QDate(2024, 6, 29)}, {608002, QDate(2024, 6, 30)}, {608003, QDate(2024, 9, 2)}};
    for (const auto& [id, jour] : lettres)
      BaseCourriers::Exec(*ini,
                          U("insert into ARCHIVE_COURRIER (ID, INDIVIDU, NOM, PRENOM, JOUR, NOM_LETTRE) "
                            "values (?, 1, 'MARTIN', 'Léa', ?, 'Relance')"),
                          {id, QVariant::fromValue(DateTime::fromQDate(jour))});
  }
  // Reads the ids over an attachment of its own, so it sees what was really committed rather than
  // the module's view. Only the path changes from the letters options, which lets the same query
  // run on the live database and on a backup copy.
  QStringList idsLettres(const QString& base) {
    ConnectionOptions o = TDataModCourrier::OptionsBaseCourriers(*ini);
    o.database = base;
    auto att = Attachment::attach(o);
    QStringList ids;
    {
      // The inner block ends the statement and the transaction before the attachment they depend
      // on is detached.
      Transaction tr(*att, Isolation::ReadOnly);
      Statement s(tr, U("select ID from ARCHIVE_COURRIER order by ID"));
      s.open();
      while (s.next()) ids << s.value(0).toString();
      tr.commit();
    }
    att->detach();
    return ids;
  }
  // Reads the engine's own catalogue, where 1 means inactive and 0 active, so the check does not
  // rely on the module under test.
  int triggerInactif() {
    return scalar(U("select RDB$TRIGGER_INACTIVE from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'DELETE_PASSAGE_SAVE'")).toInt();
  }
  // Null until connecterCourriers() is called; the tests that need no letters leave it so.
  std::unique_ptr<TDataModCourrier> courriers;
};

// The sign holds the switch and the absolute value holds the number, so switching off and on again
// resumes where it was: 7, then -7, then 7. Zero has no sign to invert, hence it stays 0 and reads
// as off.
TEST_F(ParamActionsTest, NumberingSignIsTheSwitchAndZeroStaysZero) {
  exec(U("update PARAM_APPLI set NUM_BORDEREAU_CHEQUE = 7"));
  EXPECT_TRUE(ParamActions::NumeroBordereauActif());
  ParamActions::InverserNumeroBordereau();
  EXPECT_EQ(scalar(U("select NUM_BORDEREAU_CHEQUE from PARAM_APPLI")).toInt(), -7);
  EXPECT_FALSE(ParamActions::NumeroBordereauActif());
  ParamActions::InverserNumeroBordereau();
  EXPECT_EQ(scalar(U("select NUM_BORDEREAU_CHEQUE from PARAM_APPLI")).toInt(), 7);
  exec(U("update PARAM_APPLI set NUM_BORDEREAU_CHEQUE = 0"));
  ParamActions::InverserNumeroBordereau();
  EXPECT_EQ(scalar(U("select NUM_BORDEREAU_CHEQUE from PARAM_APPLI")).toInt(), 0);
  EXPECT_FALSE(ParamActions::NumeroBordereauActif()) << "shown unchecked at the next opening";
}

TEST_F(ParamActionsTest, LettersPurgeBacksUpTheLettersDatabaseThenDeletesTheOlderRows) {
  TDataModCourrier& m = connecterCourriers();
  troisLettres();
  const QString copie = tmp.filePath(ParamActions::NomSauvegardePurge(U("courriers."), QDate(2024, 6, 30)));
  // The result is the number of letters deleted. The limit is strict: 29 June is before 30 June
  // and goes, while the letter of 30 June itself stays, hence 1.
  EXPECT_EQ(ParamActions::PurgerCourriers(m, ini->GetLettersDatabase(), QDate(2024, 6, 30), copie), 1);
  // The engine's copy opens as a database and holds the rows purged since.
  EXPECT_EQ(idsLettres(copie), (QStringList{U("608001"), U("608002"), U("608003")}));
  EXPECT_EQ(idsLettres(ini->GetLettersDatabase()), (QStringList{U("608002"), U("608003")}));
}

TEST_F(ParamActionsTest, LettersPurgeWithoutBackupStillPurges) {
  TDataModCourrier& m = connecterCourriers();
  troisLettres();
  int copies = 0;
  // This copier replaces the real one and counts its calls. The empty path passed below must keep
  // it from being called, so the counter stays at 0 while the purge still deletes all three
  // letters.
  const auto compter = [&](const QString&, const QString&) { return ++copies > 0; };
  EXPECT_EQ(ParamActions::PurgerCourriers(m, ini->GetLettersDatabase(), QDate(2024, 9, 3), QString(), compter), 3);
  EXPECT_EQ(copies, 0) << "declined: no copy";
  EXPECT_TRUE(idsLettres(ini->GetLettersDatabase()).isEmpty());
}

TEST_F(ParamActionsTest, AFailedBackupPurgesNothing) {
  TDataModCourrier& m = connecterCourriers();
  troisLettres();
  // A copier that reports failure without touching the disk. The purge date would take all three
  // letters, so finding three afterwards proves that the copy is tried, and its result checked,
  // before any deletion.
  const auto echec = [](const QString&, const QString&) { return false; };
  try {
    ParamActions::PurgerCourriers(m, ini->GetLettersDatabase(), QDate(2024, 9, 3), tmp.filePath(U("x.gdb")), echec);
    FAIL() << "the purge ran";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().contains(U("Impossible de sauvegarder"))) << e.message().toStdString();
  }
  EXPECT_EQ(idsLettres(ini->GetLettersDatabase()).size(), 3);
  // A copy into a folder that cannot be made fails as well.
  EXPECT_FALSE(ParamActions::CopierBaseArchive(ini->GetLettersDatabase(), U("/proc/nulle/part/x.gdb")));
}

TEST_F(ParamActionsTest, ReportsPurgeKeepsValidatedSheetsAndNeedsTheDatabase) {
  TDataModEtat& e = connecter();
  // 608001 and 608002 bear the same day, before the limit, so a count of 1 shows that the date
  // alone does not decide: the kDesignationFQE copy is kept. 608003 is kept by its date, 1 July.
  copieDatee(608001, U("Passages"), 1, DateTime::fromDate(2024, 6, 1));
  copieDatee(608002, kDesignationFQE, 2, DateTime::fromDate(2024, 6, 1));
  copieDatee(608003, U("Passages"), 2, DateTime::fromDate(2024, 7, 1));
  const QString copie = tmp.filePath(ParamActions::NomSauvegardePurge(U("Etats."), QDate(2024, 6, 30)));
  EXPECT_EQ(ParamActions::PurgerEtats(e, cheminEtats(), QDate(2024, 6, 30), copie), 1);
  EXPECT_EQ(copies(), (QStringList{kDesignationFQE + U("|2"), U("Passages|2")}));
  EXPECT_TRUE(QFile::exists(copie));
  // After this call the reports database counts as not accessible. The second purge uses 1
  // September, which would also cover the copy of 1 July, so two copies left at the end prove that
  // the refusal came before any deletion.
  e.ConnecterBaseEtats(false, false);
  try {
    ParamActions::PurgerEtats(e, cheminEtats(), QDate(2024, 9, 1), QString());
    FAIL();
  } catch (const Error& err) {
    EXPECT_EQ(err.message(), U("La base des états n'est pas accessible"));
  }
  EXPECT_EQ(copies().size(), 2);
}

TEST_F(ParamActionsTest, CardTerminalModeIsCreatedOnce) {
  // The school's card mode is renamed: this installation has none yet.
  exec(U("update MODE_REGLEMENT set DESIGNATION = 'Carte' where DESIGNATION = '<CARTE BANCAIRE>'"));
  const QString compte = U("select count(*) from MODE_REGLEMENT where DESIGNATION = '<CARTE BANCAIRE>'");
  EXPECT_EQ(scalar(compte).toInt(), 0);
  // The first call finds no row with this designation, adds one and returns true; the second finds
  // it and returns false, so calling it repeatedly adds no duplicate.
  EXPECT_TRUE(ParamActions::AssurerModeCarteBancaire());
  EXPECT_FALSE(ParamActions::AssurerModeCarteBancaire());
  EXPECT_EQ(scalar(compte).toInt(), 1);
  // In SQL a NULL makes the whole concatenation NULL, so this single comparison also proves that
  // the three columns are filled.
  EXPECT_EQ(scalar(U("select RECU || '/' || RECU_BADGE || '/' || TYPE_REGT from MODE_REGLEMENT "
                     "where DESIGNATION = '<CARTE BANCAIRE>'"))
                .toString(),
            U("2/2/3"));
}

TEST_F(ParamActionsTest, SkinRowIsMadeFromParamAppliOnlyWhenTheColumnExists) {
  TParameters& p = EnsureParameters();
  // An ASSERT, because with a row already there the next read would not have to fall back on
  // PARAM_APPLI and the test would prove nothing.
  ASSERT_FALSE(p.ExistsForComputer(U("general"), U("TYPE_SKIN")));
  exec(U("update PARAM_APPLI set TYPE_SKIN = 1"));
  // Reading has a side effect: with no row for the computer, the value 1 is taken from PARAM_APPLI
  // and a row is created from it, as the next check shows.
  EXPECT_EQ(ParamActions::TypeSkinPoste(), std::optional<bool>(true));
  EXPECT_TRUE(p.ExistsForComputer(U("general"), U("TYPE_SKIN")));
  ParamActions::SetTypeSkinPoste(false);
  EXPECT_EQ(ParamActions::TypeSkinPoste(), std::optional<bool>(false)) << "the computer's row, not PARAM_APPLI";
  // Both sources must go: a remaining row could still give an answer without the column. With
  // neither, the result is nullopt, distinct from false, and no row is created.
  exec(U("delete from PARAMETERS where SECTION = 'general' and NAME = 'TYPE_SKIN'"));
  execSchema(U("alter table PARAM_APPLI drop TYPE_SKIN"), *GetGlobalConnection());
  EXPECT_EQ(ParamActions::TypeSkinPoste(), std::nullopt);
  EXPECT_FALSE(p.ExistsForComputer(U("general"), U("TYPE_SKIN")));
}

TEST_F(ParamActionsTest, LateTicketIsAGlobalValue) {
  ParamActions::SetRetardTicket(true);
  EXPECT_TRUE(ParamActions::RetardTicket());
  EXPECT_EQ(EnsureParameters().GetGlobalValue(U("general"), U("retard_ticket")), U("1"));
  ParamActions::SetRetardTicket(false);
  EXPECT_FALSE(ParamActions::RetardTicket());
}

TEST_F(ParamActionsTest, QuotientDatesOfEveryIndividual) {
  ParamActions::DefinirDateQuotientTous(QDate(2025, 3, 31));
  // "is distinct from" also counts the rows whose date is NULL, which a plain <> would leave out.
  // A count of 0 therefore means that each individual received the date.
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where QUOTIENT_FAMILIAL_DATE is distinct from date '2025-03-31'"))
                .toInt(),
            0);
  ParamActions::ValiderQuotientTous();
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where QUOTIENT_FAMILIAL_DATE is not null")).toInt(), 0);
}

// ---------------------------------------------------------------- further options, trigger

TEST_F(ParamActionsTest, FurtherOptionsAreWrittenInTheSingleRow) {
  // Starts from an empty table: reading must still return an entry for each option column, and the
  // first save has to create the row that the second one then updates.
  exec(U("delete from MODULE_OPTIONS"));
  TDataModModule& m = *DataModModule();
  QHash<QString, bool> o = m.LireOptions();
  EXPECT_EQ(o.size(), TDataModModule::ColonnesOptions().size());
  EXPECT_FALSE(o.value(U("ETATAJOUTERDATE")));
  o[U("ETATAJOUTERDATE")] = true;
  m.EnregistrerOptions(o);
  o[U("DIVISIONANNEEPRECEDENTE")] = true;
  m.EnregistrerOptions(o);
  EXPECT_EQ(scalar(U("select count(*) from MODULE_OPTIONS")).toInt(), 1);
  // REMBOURSEMENTMOTIF was never set here, yet it must be stored as 0: a NULL would turn the whole
  // string into NULL.
  EXPECT_EQ(scalar(U("select ETATAJOUTERDATE || '/' || DIVISIONANNEEPRECEDENTE || '/' || REMBOURSEMENTMOTIF "
                     "from MODULE_OPTIONS"))
                .toString(),
            U("1/1/0"));
  EXPECT_TRUE(m.LireOptions().value(U("DIVISIONANNEEPRECEDENTE")));
}

TEST_F(ParamActionsTest, PassageDeletionsLeaveTheTriggerAsTheyFoundIt) {
  // Both starting states are tried, since a deletion that simply ended with the trigger active, or
  // inactive, would pass one of them. The flag also picks the passages, 1 and 3 then 2 and 4, so
  // none is deleted twice.
  for (int inactif : {1, 0}) {
    exec(QStringLiteral("alter trigger DELETE_PASSAGE_SAVE ") + (inactif ? U("inactive") : U("active")));
    arreter();
    Tcdm& c = creer();
    EXPECT_EQ(DataModModule()->TriggerSuppressionPassagesActif(), inactif == 0);
    c.SupprimerPassage(inactif ? 1 : 2);
    // A second deletion in the same session checks that the first one left a state from which the
    // next can start.
    c.SupprimerPassage(inactif ? 3 : 4);
    EXPECT_EQ(triggerInactif(), inactif);
  }
  // A trigger that does not exist is reported as not active, without an exception.
  exec(U("drop trigger DELETE_PASSAGE_SAVE"));
  EXPECT_FALSE(DataModModule()->TriggerSuppressionPassagesActif());
}

}  // namespace
