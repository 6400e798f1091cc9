// PARAMETERS and PARAMS against a real database, on the program's connection.
#include "foundation/data/parameters_test_support.h"
#include "foundation/data/params_table.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
// Gives each test a TParameters of its own, built directly and not through EnsureParameters, so no
// test depends on the program's shared instance.
class foundation_parameters : public ParametersDbTest {
protected:
  void SetUp() override {
    ParametersDbTest::SetUp();
    // Built after the base SetUp because the constructor binds to whatever global connection
    // exists at that moment.
    params = std::make_unique<TParameters>();
  }
  void TearDown() override {
    // Released before the base TearDown, so that its dataset does not outlive what the base
    // fixture takes down.
    params.reset();
    ParametersDbTest::TearDown();
  }
  int paramsRows(const QString& section, const QString& designation) {
    // Counts in PARAMS, not PARAMETERS. The texts go as bound parameters, so a section such as
    // VIE'SCOLAIRE is matched without relying on the quoting under test.
    return scalar(U("select count(*) from PARAMS where SECTION = ? and DESIGNATION = ?"), {section, designation})
        .toInt();
  }

  std::unique_ptr<TParameters> params;
};
}  // namespace

// Follows one setting from a template holding 15, through the workstation's first copy, to a value
// of its own, 20, that later reads must not overwrite.
TEST_F(foundation_parameters, LocalRowIsCopiedFromTheModel) {
  row(U("encaissement"), U("retard"), model, U("Retard autorisé"), U("Entier"), U("15"));
  // The template exists, yet the answer is empty: without create the getter looks only at this
  // computer's row.
  EXPECT_EQ(params->GetLocalValue(U("encaissement"), U("retard"), false), QString());
  EXPECT_EQ(count(U("encaissement"), U("retard"), here), 0);  // reading alone creates nothing

  EXPECT_EQ(params->GetLocalValue(U("encaissement"), U("retard"), true), U("15"));
  // The three texts are designation, type and content, all taken from the template rather than
  // from the defaults of a new row.
  EXPECT_EQ(stored(U("encaissement"), U("retard"), here), (QStringList{U("Retard autorisé"), U("Entier"), U("15")}));
  EXPECT_TRUE(params->ExistsForComputer(U("encaissement"), U("retard")));

  // The copy is made once: the computer's own value is then kept.
  params->SetLocalValue(U("encaissement"), U("retard"), U("20"));
  // Asking for creation again finds the row present and skips the copy; a second copy would bring
  // back 15.
  EXPECT_EQ(params->GetLocalValue(U("encaissement"), U("retard"), true), U("20"));
  // Writing the local value leaves the template at 15 for the workstations that have not copied it
  // yet.
  EXPECT_EQ(params->GetModelValue(U("encaissement"), U("retard")), U("15"));
  EXPECT_EQ(count(U("encaissement"), U("retard"), here), 1);
}

// Creation runs in two steps here: the template gets its name as designation, the type "unknown"
// and an empty content, then the workstation's row is copied from it. Both rows therefore read the
// same.
TEST_F(foundation_parameters, WithoutModelAnEmptyTemplateIsMadeFirst) {
  EXPECT_EQ(params->GetLocalValue(U("photos"), U("webcam_direct"), true), QString());
  EXPECT_EQ(stored(U("photos"), U("webcam_direct"), model), (QStringList{U("webcam_direct"), U("unknown"), QString()}));
  EXPECT_EQ(stored(U("photos"), U("webcam_direct"), here), (QStringList{U("webcam_direct"), U("unknown"), QString()}));
}

// The same setting is stored for three computers, none of them this one, with a different year in
// each, so that a getter reading the wrong row would show it by its value.
TEST_F(foundation_parameters, GettersNeverFallBackOnAnotherComputer) {
  row(U("general"), U("annee"), global, U("Année"), U("Entier"), U("2024"));
  row(U("general"), U("annee"), model, U("Année"), U("Entier"), U("2023"));
  row(U("general"), U("annee"), U("AUTRE-POSTE"), U("Année"), U("Entier"), U("2022"));
  EXPECT_EQ(params->GetLocalValue(U("general"), U("annee")), QString());
  EXPECT_EQ(params->GetGlobalValue(U("general"), U("annee")), U("2024"));
  EXPECT_EQ(params->GetModelValue(U("general"), U("annee")), U("2023"));
  EXPECT_EQ(params->GetColumnValue(U("general"), U("annee"), U("AUTRE-POSTE"), U("CONTENT")), U("2022"));
  // The column is passed already quoted; columnSQL strips the quotes before checking the name and
  // puts them back.
  EXPECT_EQ(params->GetColumnValue(U("general"), U("annee"), global, U("\"TYPE\"")), U("Entier"));

  // Creating the global row touches neither the model nor this computer.
  EXPECT_EQ(params->GetGlobalValue(U("general"), U("nouveau"), true), QString());
  EXPECT_EQ(stored(U("general"), U("nouveau"), global), (QStringList{U("nouveau"), U("unknown"), QString()}));
  EXPECT_EQ(count(U("general"), U("nouveau"), model), 0);
  EXPECT_EQ(count(U("general"), U("nouveau"), here), 0);
}

// One call to a setter: which setter, the designation passed, and the designation expected in the
// rows it creates. The last two differ only when the designation is empty, where the parameter's
// name takes its place.
struct SetCase {
  const char* label;
  bool local;
  const char* designation;
  const char* expectedDesignation;
};

class foundation_parameters_Set : public foundation_parameters, public ::testing::WithParamInterface<SetCase> {};

// No row exists beforehand, so the setter has to create what it writes to. The counts of zero
// check that a local setting makes no global row and a global one makes neither template nor local
// row.
TEST_P(foundation_parameters_Set, NewRowCarriesTheDesignation) {
  const SetCase& c = GetParam();
  const QString section = U("Etats");
  if (c.local) params->SetLocalValue(section, U("EtabEnTete"), U("1"), U(c.designation));
  else params->SetGlobalValue(section, U("EtabEnTete"), U("1"), U(c.designation));
  if (c.local) {
    // The value goes to the workstation's row alone: the template made on the way keeps an empty
    // content while the copy holds "1".
    EXPECT_EQ(stored(section, U("EtabEnTete"), model), (QStringList{U(c.expectedDesignation), U("unknown"), QString()}));
    EXPECT_EQ(stored(section, U("EtabEnTete"), here), (QStringList{U(c.expectedDesignation), U("unknown"), U("1")}));
    EXPECT_EQ(count(section, U("EtabEnTete"), global), 0);
  } else {
    EXPECT_EQ(stored(section, U("EtabEnTete"), global), (QStringList{U(c.expectedDesignation), U("unknown"), U("1")}));
    EXPECT_EQ(count(section, U("EtabEnTete"), model), 0);
    EXPECT_EQ(count(section, U("EtabEnTete"), here), 0);
  }
}

// The label becomes the end of the test's name, so labels must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(, foundation_parameters_Set,
                         ::testing::Values(SetCase{"LocalNamed", true, "En-tête établissement", "En-tête établissement"},
                                           SetCase{"LocalUnnamed", true, "", "EtabEnTete"},
                                           SetCase{"GlobalNamed", false, "En-tête établissement", "En-tête établissement"},
                                           SetCase{"GlobalUnnamed", false, "", "EtabEnTete"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(foundation_parameters, QuotesInEveryTextAreKept) {
  // Once the C++ escapes are read, the value holds a backslash right before a quote, then a
  // semicolon and a comment mark. It comes back intact only if quotes are doubled and backslashes
  // are left as ordinary characters.
  const QString section = U("l'export"), name = U("chemin d'accès"), value = U("C:\\Dossier d'O'Neil\\'; drop table PARAMS --");
  params->SetLocalValue(section, name, value, U("Chemin d'export"));
  EXPECT_EQ(params->GetLocalValue(section, name), value);
  // The quoted texts pass through the template's insert and then the insert by select, so both
  // statements are exercised; the value itself does not reach the template.
  EXPECT_EQ(stored(section, name, model), (QStringList{U("Chemin d'export"), U("unknown"), QString()}));
  EXPECT_TRUE(params->RowExists(section, name, here));
  params->SetGlobalValue(section, name, value);
  EXPECT_EQ(params->GetGlobalValue(section, name), value);

  TParamsTable::SetValue(U("VIE'SCOLAIRE"), U("l'option"), value);
  EXPECT_EQ(TParamsTable::GetValue(U("VIE'SCOLAIRE"), U("l'option")), value);
  EXPECT_EQ(paramsRows(U("VIE'SCOLAIRE"), U("l'option")), 1);
  // A count of one shows that the table still exists and that the quotes did not split the write
  // into other rows.
  EXPECT_EQ(scalar(U("select count(*) from PARAMS")).toInt(), 1);  // nothing else was written nor lost
}

TEST_F(foundation_parameters, ColumnNamesAreCheckedAndWriteErrorsReachTheCaller) {
  row(U("general"), U("pass"), global, U("Mot de passe"), U("unknown"), U("secret"));
  // This text and the next are not plain identifiers, so columnSQL raises while the statement is
  // being built and nothing reaches the database.
  EXPECT_THROW(params->GetColumnValue(U("general"), U("pass"), global, U("CONTENT from RDB$DATABASE --")), Error);
  EXPECT_THROW(params->SetColumnValue(U("general"), U("pass"), global, U("CONTENT='' --"), U("x")), Error);
  // Here the column name is valid but the text is too long for it, so the refusal comes from the
  // database and any standard exception is accepted.
  EXPECT_THROW(params->SetColumnValue(U("general"), U("pass"), global, U("TYPE"), QString(30, u'x')), std::exception);
  // Checked after the three failures together: none of them may have altered the row.
  EXPECT_EQ(stored(U("general"), U("pass"), global), (QStringList{U("Mot de passe"), U("unknown"), U("secret")}));
  // A lower-case name is accepted because columnSQL raises it to upper case before quoting.
  params->SetColumnValue(U("general"), U("pass"), global, U("type"), U("Texte"));
  EXPECT_EQ(params->GetColumnValue(U("general"), U("pass"), global, U("TYPE")), U("Texte"));
}

TEST_F(foundation_parameters, ReadsWithoutConnectionGiveNothingAndEnsuringSwallowsErrors) {
  // Cleared before the next object is built, since binding happens in the constructor; the
  // fixture's own params was bound earlier and is not used here.
  SetGlobalConnection(static_cast<SqlConnection*>(nullptr));
  TParameters unbound;
  // The count raises without a connection and RowExists turns that into false.
  EXPECT_FALSE(unbound.RowExists(U("general"), U("annee"), global));
  unbound.EnsureRowFromModel(U("general"), U("annee"), here, U("Année"));  // no throw
  EXPECT_EQ(TParamsTable::GetValue(U("GUI"), U("x")), QString());
  EXPECT_FALSE(TParamsTable::GetBool(U("GUI"), U("x")));
  // A setter must not lose a value silently, so the same missing connection that
  // EnsureRowFromModel only logs is raised here.
  EXPECT_THROW(unbound.SetLocalValue(U("general"), U("annee"), U("2024")), std::exception);
  // The fixture's helper still reaches the database, so zero rows means that nothing was written
  // and not that nothing could be read.
  EXPECT_EQ(scalar(U("select count(*) from PARAMETERS")).toInt(), 0);
}

// Covers two cases in one copy: "a" has a template holding 1 and a local 9, which becomes 1; "b"
// exists only on another workstation and has no template, so both an empty template and an empty
// local row are made.
TEST_F(foundation_parameters, DefaultGivesThisComputerTheModelValueOfEachRowShown) {
  row(U("calendrier"), U("a"), model, U("Premier"), U("Entier"), U("1"));
  row(U("calendrier"), U("a"), here, U("Premier"), U("Entier"), U("9"));
  row(U("calendrier"), U("b"), U("AUTRE-POSTE"), U("Second"), U("Entier"), U("7"));  // no template yet
  TZylClientDataSet shown;
  BindToGlobalConnection(shown);
  // Templates are filtered out, leaving "a" of this computer and "b" of the other one, which gives
  // the count of two below.
  shown.OpenSQL(ParametersSelectSQL({U("SECTION='calendrier'"), U("COMPUTER<>'<MODEL>'")}));
  ASSERT_EQ(shown.RecordCount(), 2);
  params->CopyModelValues(shown);
  EXPECT_EQ(params->GetLocalValue(U("calendrier"), U("a")), U("1"));
  EXPECT_EQ(stored(U("calendrier"), U("b"), model), (QStringList{U("b"), U("unknown"), QString()}));
  // The template made on the way is named after the parameter, and the copy follows it.
  EXPECT_EQ(stored(U("calendrier"), U("b"), here), (QStringList{U("b"), U("unknown"), QString()}));
  // The row shown belongs to the other workstation, but only its section and name direct the copy;
  // its own value stays 7.
  EXPECT_EQ(params->GetColumnValue(U("calendrier"), U("b"), U("AUTRE-POSTE"), U("CONTENT")), U("7"));
}

// ---------------------------------------------------------------- PARAMS

TEST_F(foundation_parameters, ParamsValueStoredEmptyIsUpdatedNotDoubled) {
  // A stored empty value reads the same as a missing row, so a writer that decided by the value
  // would insert a second one. The count of one rules that out.
  exec(U("insert into PARAMS values ('GUI', 'cafet_allowed', '')"));
  TParamsTable::SetValue(U("GUI"), U("cafet_allowed"), U("1"));
  EXPECT_EQ(paramsRows(U("GUI"), U("cafet_allowed")), 1);
  EXPECT_TRUE(TParamsTable::GetBool(U("GUI"), U("cafet_allowed")));

  // Duplicates already stored all take the value.
  exec(U("insert into PARAMS values ('BJ', 'BJTicket', '')"));
  // The two duplicates differ, one empty and one "1", so finding "0" twice afterwards proves that
  // the update reached both.
  exec(U("insert into PARAMS values ('BJ', 'BJTicket', '1')"));
  TParamsTable::SetBool(U("BJ"), U("BJTicket"), false);
  EXPECT_EQ(paramsRows(U("BJ"), U("BJTicket")), 2);
  EXPECT_EQ(scalar(U("select count(*) from PARAMS where DESIGNATION = 'BJTicket' and VALEUR = '0'")).toInt(), 2);

  // A missing row is inserted; its value is read back, and "1" alone is true.
  TParamsTable::SetValue(U("OGIL"), U("SIGNATURES"), U("oui"));
  EXPECT_EQ(paramsRows(U("OGIL"), U("SIGNATURES")), 1);
  EXPECT_EQ(TParamsTable::GetValue(U("OGIL"), U("SIGNATURES")), U("oui"));
  EXPECT_FALSE(TParamsTable::GetBool(U("OGIL"), U("SIGNATURES")));
  EXPECT_EQ(TParamsTable::GetValue(U("OGIL"), U("absent")), QString());
}

TEST_F(foundation_parameters, ParamsWriteErrorReachesTheCaller) {
  EXPECT_THROW(TParamsTable::SetValue(U("GUI"), U("trop_long"), QString(300, u'x')), std::exception);
  // The row did not exist before, so a refused insert must leave none behind, not even an empty or
  // shortened one.
  EXPECT_EQ(paramsRows(U("GUI"), U("trop_long")), 0);
}

// "Defaut" over four rows whose third one the database refuses, on the
// update of an existing row or on the insert of a missing copy: no row is
// changed and the refusal reaches the caller.
struct CopyFailure {
  const char* label;
  bool thirdRowExists;  // false: the copy of the template must be inserted
  // Full text of the statement creating the trigger that refuses "c", either on update or on
  // insert.
  const char* trigger;
};

class foundation_parameters_CopyFailure : public foundation_parameters,
                                          public ::testing::WithParamInterface<CopyFailure> {};

// Rows "a" and "b" are written successfully before "c" is refused, and "d" is not reached. The
// test passes only if those two writes are undone along with the third.
TEST_P(foundation_parameters_CopyFailure, NothingIsCopiedWhenTheThirdRowFails) {
  const CopyFailure& c = GetParam();
  const QStringList names{U("a"), U("b"), U("c"), U("d")};
  for (const QString& n : names) {
    // Contents tell the origin: the template of "a" holds Ma and the local row La, so a value that
    // was copied and not undone would be seen at once.
    row(U("calendrier"), n, model, n, U("Entier"), U("M") + n);
    // In the insert case "c" gets no local row, which forces the copy to create it and so meet the
    // insert trigger.
    if (n != U("c") || c.thirdRowExists) row(U("calendrier"), n, here, n, U("Entier"), U("L") + n);
  }
  exec(U("create exception E_REFUS 'Valeur refusée'"));
  exec(U(c.trigger));
  TZylClientDataSet shown;
  BindToGlobalConnection(shown);
  // The order places "c" third. Without it the refusal might come first, with nothing yet written
  // to undo. The rows shown are the templates themselves, yet the copy still targets this
  // computer.
  shown.OpenSQL(ParametersSelectSQL({U("SECTION='calendrier'"), U("COMPUTER='<MODEL>'")}) + U(" order by NAME"));
  ASSERT_EQ(shown.RecordCount(), 4);

  EXPECT_THROW(params->CopyModelValues(shown), std::exception);
  // The failure must also close the transaction, or later work on the connection would run inside
  // it.
  EXPECT_FALSE(sql.InTransaction());
  for (const QString& n : names) {
    SCOPED_TRACE(n.toStdString());
    // Where the copy was to be inserted, the right outcome is no row at all, so there is no
    // earlier value to compare.
    if (n == U("c") && !c.thirdRowExists) {
      EXPECT_EQ(count(U("calendrier"), n, here), 0);
      continue;
    }
    EXPECT_EQ(params->GetLocalValue(U("calendrier"), n), U("L") + n);
  }
  // Four templates plus four local rows make 8; without the local "c" the start was 7, and the
  // failed copy may not change either total.
  EXPECT_EQ(scalar(U("select count(*) from PARAMETERS")).toInt(), c.thirdRowExists ? 8 : 7);
}

// The update trigger stops SetColumnValue on an existing "c"; the insert trigger stops the copy
// made by ensureRowFromModel. Both let "<MODEL>" rows through, so the failure comes from the
// workstation's row and not from the template.
INSTANTIATE_TEST_SUITE_P(
    , foundation_parameters_CopyFailure,
    ::testing::Values(
        CopyFailure{"UpdateRefused", true,
                    "create trigger PARAMETERS_REFUS for PARAMETERS before update as begin "
                    "if (new.NAME = 'c' and new.COMPUTER <> '<MODEL>') then exception E_REFUS; end"},
        CopyFailure{"InsertRefused", false,
                    "create trigger PARAMETERS_REFUS for PARAMETERS before insert as begin "
                    "if (new.NAME = 'c' and new.COMPUTER <> '<MODEL>') then exception E_REFUS; end"}),
    [](const auto& info) { return std::string(info.param.label); });
