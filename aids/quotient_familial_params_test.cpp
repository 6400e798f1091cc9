/*
 * Checks how the single settings object turns database columns into switches, lists and limits. A
 * case first changes its database copy with exec or pg, then calls charge() or Instance(), which
 * reads the tables through the global connection, and lastly compares the public fields or the
 * static helpers. Order matters: a value written after the object is loaded stays unseen until it
 * is freed or recreated. The parameterised suites cover combinations of switches, and the later
 * cases cover the object's lifetime: owner, replacement and lack of a connection.
 */
#include "aids/quotient_familial_params.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

// Each case loads the settings of its own copy of the school, often
// altered first (columns dropped or added, values set): the object is
// freed around every case.
class QfParamsTest : public SchoolDbTest {
protected:
  // The base class must come first, because it supplies the database that sql attaches to. Liberer
  // drops an object left over from earlier code in the same process, which would hold another
  // database's values. The global connection has to be set before a case calls Instance, which
  // throws without one.
  void SetUp() override {
    SchoolDbTest::SetUp();
    TQuotientfamilialParams::Liberer();
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
  }
  // Undoes SetUp in reverse. The global pointer is cleared before sql closes, so nobody can reach
  // a closed connection through it, and the base class goes last because sql is attached to its
  // database.
  void TearDown() override {
    TQuotientfamilialParams::Liberer();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  // A freshly loaded object, as the start-up's first reader gets it.
  TQuotientfamilialParams& charge() {
    // Without this, Instance would hand back the object already loaded and the case would test
    // stale values. A reference from an earlier charge() is dangling after this call.
    TQuotientfamilialParams::Liberer();
    return TQuotientfamilialParams::Instance();
  }
  // The text is pasted into the statement as SQL, so strings need their own quotes. There is no
  // where clause: every row of the table takes the values.
  void pg(const QString& assignments) { exec(QStringLiteral("update PARAMETRES_GENERAUX set ") + assignments); }

  SqlConnection sql;
};

// ---------------------------------------------------------------- switches

TEST_F(QfParamsTest, TheSchoolHasEveryFamilyQuotientSwitchOff) {
  // The untouched school is the baseline: the later cases change one or more of these values and
  // expect a different result.
  const TQuotientfamilialParams& p = charge();
  EXPECT_FALSE(p.UseQuotientFamilial);
  EXPECT_FALSE(p.UseOGIL);
  EXPECT_FALSE(p.UseQuotientFamilialMois);
  EXPECT_FALSE(p.QuotientDate);
  EXPECT_EQ(p.OgilUseCollege, 2);  // the column exists and is Null: set, but off
  EXPECT_FALSE(p.ModeAide);
  EXPECT_TRUE(p.AideDesignation.isEmpty());
  EXPECT_TRUE(p.ColonneAidePassage);
  EXPECT_TRUE(p.ColonneOgilAnnee);
  EXPECT_TRUE(p.RegimesInternesOGIL.isEmpty());
  EXPECT_EQ(p.MtMaxInterneTrancheJ, Money());
}

// One row of the three-state test. The result is 0 when the column is missing, 1 when it holds 1,
// and 2 when it exists with another content.
struct CollegeCase {
  const char* name;
  const char* ddl;    // run on the copy first (nullptr: none)
  const char* value;  // OGIL_USE_COLLEGE (nullptr: left alone)
  int expected;
};

class QfCollegeTest : public QfParamsTest, public ::testing::WithParamInterface<CollegeCase> {};

TEST_P(QfCollegeTest, ThreeStates) {
  const CollegeCase& c = GetParam();
  // Both changes go in before charge(), which reads the column once. In the "Missing" case value
  // is nullptr, since an update naming the dropped column would fail.
  if (c.ddl) exec(QString::fromLatin1(c.ddl));
  if (c.value) pg(QStringLiteral("OGIL_USE_COLLEGE = ") + QString::fromLatin1(c.value));
  EXPECT_EQ(charge().OgilUseCollege, c.expected);
}

// "Two" shows that the stored number is not simply passed on: 0, 2 and Null all end as 2, and only
// 1 gives 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, QfCollegeTest,
    ::testing::Values(CollegeCase{"One", nullptr, "1", 1}, CollegeCase{"Zero", nullptr, "0", 2},
                      CollegeCase{"Two", nullptr, "2", 2}, CollegeCase{"Null", nullptr, "null", 2},
                      CollegeCase{"Missing", "alter table PARAMETRES_GENERAUX drop OGIL_USE_COLLEGE", nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The three stored switches and the combined result expected from them.
struct OnCase {
  int use, mois, ogil;
  bool expected;
};

class QfOnTest : public QfParamsTest, public ::testing::WithParamInterface<OnCase> {};

// The monthly mode and the OGIL link price by the family quotient whatever
// USE_QUOTIENT_FAMILIAL says.
TEST_P(QfOnTest, FamilyQuotientOn) {
  const OnCase& c = GetParam();
  pg(QStringLiteral("USE_QUOTIENT_FAMILIAL = %1, USE_QUOTIENT_FAMILIAL_MOIS = %2, USE_QUOTIENT_FAMILIAL_OGIL = %3")
         .arg(c.use)
         .arg(c.mois)
         .arg(c.ogil));
  const TQuotientfamilialParams& p = charge();
  // The loaded switch is the "or" of the three columns: with 0, 1, 0 the column itself is 0, yet
  // the field is true because the monthly mode is on. The two other fields follow their own column
  // alone.
  EXPECT_EQ(p.UseQuotientFamilial, c.expected);
  EXPECT_EQ(p.UseQuotientFamilialMois, c.mois == 1);
  EXPECT_EQ(p.UseOGIL, c.ogil == 1);
}

// The last row checks that a switch is on at exactly 1: a stored 2 counts as off, not as
// "non-zero".
INSTANTIATE_TEST_SUITE_P(Cases, QfOnTest,
                         ::testing::Values(OnCase{0, 0, 0, false}, OnCase{1, 0, 0, true}, OnCase{0, 1, 0, true},
                                           OnCase{0, 0, 1, true}, OnCase{2, 0, 0, false}));

TEST_F(QfParamsTest, EachOtherSwitchIsReadFromItsColumn) {
  // All these switches are off in the school or left unchecked there, so a true below comes from
  // the value written here. Setting them together does not show a mix-up between two columns.
  pg(QStringLiteral("QUOTIENT_FAMILIAL_DATE = 1, OGIL_INTERNELIMITED = 1, OGIL_NEWCALCULRESA = 1, OGIL_2019 = 1, "
                    "INTERNETARIFLASTYEAR = 1"));
  exec(QStringLiteral("update PARAM_APPLI set DUZUDARIDUR93 = 1, QF_AIDE_DESIGNATION = 'Aide QF '"));
  // The cap lives in a table of its own, read apart from the switches; the first case shows it as
  // zero without this row.
  exec(QStringLiteral("insert into QUOTIENT_FAMILIAL_PARAMS (MT_MAX_INTERNE_TRANCHEJ) values (12.50)"));
  const TQuotientfamilialParams& p = charge();
  EXPECT_TRUE(p.QuotientDate);
  EXPECT_TRUE(p.InterneLimited);
  EXPECT_TRUE(p.NewCalculResa);
  EXPECT_TRUE(p.Ogil2019);
  EXPECT_TRUE(p.InterneTarifLastYear);
  EXPECT_TRUE(p.TarifBaseCollege93);
  // The trailing blank comes back too: the designation is kept as stored, not trimmed. Aid mode
  // has no column here; it follows from the designation being filled.
  EXPECT_EQ(p.AideDesignation, U("Aide QF "));
  EXPECT_TRUE(p.ModeAide);
  EXPECT_EQ(p.MtMaxInterneTrancheJ, *Money::parse(u"12.50"));
}

// A database from before the family quotient: every column and the table
// of the caps are missing; loading goes through and leaves everything off.
TEST_F(QfParamsTest, AnOlderSchemaLeavesEverythingOff) {
  // The drops run one by one before loading, so the loader meets all the gaps at once. A read of
  // one absent column that threw would end the case at charge().
  for (const char* ddl : {"alter table PARAMETRES_GENERAUX drop QUOTIENT_FAMILIAL_DATE",
                          "alter table PARAMETRES_GENERAUX drop USE_QUOTIENT_FAMILIAL",
                          "alter table PARAMETRES_GENERAUX drop USE_QUOTIENT_FAMILIAL_OGIL",
                          "alter table PARAMETRES_GENERAUX drop OGIL_USE_COLLEGE",
                          "alter table PARAMETRES_GENERAUX drop USE_QUOTIENT_FAMILIAL_MOIS",
                          "alter table PARAMETRES_GENERAUX drop OGIL_INTERNELIMITED",
                          "alter table PARAMETRES_GENERAUX drop OGIL_NEWCALCULRESA",
                          "alter table PARAMETRES_GENERAUX drop OGIL_2019",
                          "alter table PARAMETRES_GENERAUX drop INTERNETARIFLASTYEAR",
                          "alter table PARAM_APPLI drop QF_AIDE_DESIGNATION", "alter table PARAM_APPLI drop DUZUDARIDUR93",
                          "alter table INDIVIDU drop OGIL_ANNEE", "alter table REGIME drop REGIME_OGIL",
                          "drop table QUOTIENT_FAMILIAL_PARAMS"})
    exec(QString::fromLatin1(ddl));
  const TQuotientfamilialParams& p = charge();
  EXPECT_FALSE(p.UseQuotientFamilial);
  // 0, not the 2 of the unaltered school: callers can tell a missing column from one that is
  // switched off.
  EXPECT_EQ(p.OgilUseCollege, 0);
  EXPECT_FALSE(p.ModeAide);
  EXPECT_FALSE(p.TarifBaseCollege93);
  EXPECT_FALSE(p.ColonneOgilAnnee);
  EXPECT_TRUE(p.RegimesInternesOGIL.isEmpty());
  EXPECT_EQ(p.MtMaxInterneTrancheJ, Money());
  EXPECT_EQ(p.DerniereTranche, 100);  // the tranches themselves are still read
}

// ---------------------------------------------------------------- aid per passage

struct PassageCase {
  // One row of the aid-per-passage test: the column present or not, two numeric switches, and the
  // designation, where nullptr stands for a database Null.
  const char* name;
  bool colonneAide;
  int newCalculResa, ogil;
  const char* designation;
  bool expected;
};

class QfAideParPassageTest : public QfParamsTest, public ::testing::WithParamInterface<PassageCase> {};

TEST_P(QfAideParPassageTest, NeedsTheColumnAndThreeSwitches) {
  const PassageCase& c = GetParam();
  if (!c.colonneAide) {
    // The deleted-passage record names the column: it goes first.
    exec(QStringLiteral("alter procedure INSERT_PASSAGE_DELETED (PASSAGE_ID integer) as begin end"));
    exec(QStringLiteral("alter table PASSAGE drop AIDE"));
  }
  pg(QStringLiteral("OGIL_NEWCALCULRESA = %1, USE_QUOTIENT_FAMILIAL_OGIL = %2").arg(c.newCalculResa).arg(c.ogil));
  // The designation is bound as a parameter so that nullptr becomes a real Null while "" stays an
  // empty string; the two rows at the end of the table need that difference.
  exec(QStringLiteral("update PARAM_APPLI set QF_AIDE_DESIGNATION = ?"),
       {c.designation ? QVariant(QString::fromLatin1(c.designation)) : QVariant()});
  // Called for its effect only: it reloads the object, and the static calls below then read that
  // same instance.
  charge();
  EXPECT_EQ(TQuotientfamilialParams::Instance().ColonneAidePassage, c.colonneAide);
  EXPECT_EQ(TQuotientfamilialParams::UseAideParPassage(), c.expected);
}

// "All" meets each condition; the rows after it take away one at a time, so a condition left out
// of the rule would make its own row fail. The designation is taken away in two ways, Null and
// empty.
INSTANTIATE_TEST_SUITE_P(Cases, QfAideParPassageTest,
                         ::testing::Values(PassageCase{"All", true, 1, 1, "QF", true},
                                           PassageCase{"NoColumn", false, 1, 1, "QF", false},
                                           PassageCase{"NoNewCalcul", true, 0, 1, "QF", false},
                                           PassageCase{"NoOgil", true, 1, 0, "QF", false},
                                           PassageCase{"NoDesignation", true, 1, 1, nullptr, false},
                                           PassageCase{"EmptyDesignation", true, 1, 1, "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- boarding regimes

TEST_F(QfParamsTest, BoardingRegimesAreThoseWithTheTwoOgilCodesExactly) {
  // Two regimes get accepted codes and two get near or foreign ones. The lower-case 'interne'
  // proves that the match depends on case, in the loaded list as well as in the static test on an
  // id.
  exec(QStringLiteral("update REGIME set REGIME_OGIL = 'INTERNE' where ID = ?"), {Ecole::Regime::Interne});
  exec(QStringLiteral("update REGIME set REGIME_OGIL = 'INT-EXTERN' where ID = ?"), {Ecole::Regime::Forfait5});
  exec(QStringLiteral("update REGIME set REGIME_OGIL = 'interne' where ID = ?"), {Ecole::Regime::Forfait4});
  exec(QStringLiteral("update REGIME set REGIME_OGIL = 'DP4' where ID = ?"), {Ecole::Regime::Ticket});
  const TQuotientfamilialParams& p = charge();
  QList<int> ids = p.RegimesInternesOGIL;
  // The loading order is no part of the contract, so the ids are sorted before the comparison. The
  // expected list relies on Forfait5 having the smaller id.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (QList<int>{Ecole::Regime::Forfait5, Ecole::Regime::Interne}));
  EXPECT_TRUE(TQuotientfamilialParams::IsRegimeInterneOGIL(Ecole::Regime::Interne));
  EXPECT_TRUE(TQuotientfamilialParams::IsRegimeInterneOGIL(Ecole::Regime::Forfait5));
  EXPECT_FALSE(TQuotientfamilialParams::IsRegimeInterneOGIL(Ecole::Regime::Forfait4));
  // An individual without a regime may be passed as 0; it must not match.
  EXPECT_FALSE(TQuotientfamilialParams::IsRegimeInterneOGIL(0));
}

// Needs no fixture, as these are static functions on text. The SQL condition and the C++ test have
// to accept the same two codes, otherwise a query and a check in memory would disagree.
TEST(QuotientFamilialOGILTest, InternalRegimeCodes) {
  // The blanks at both ends belong to the result: the condition can be put between other pieces of
  // SQL. The brackets keep the "or" from spreading over conditions joined with "and".
  EXPECT_EQ(TQuotientFamilialOGIL::GetConditionRegimeInterne(),
            U(" (REGIME_OGIL = 'INTERNE' or REGIME_OGIL = 'INT-EXTERN') "));
  EXPECT_TRUE(TQuotientFamilialOGIL::IsRegimeOgilInterne(U("INTERNE")));
  EXPECT_TRUE(TQuotientFamilialOGIL::IsRegimeOgilInterne(U("INT-EXTERN")));
  // These near misses rule out a comparison that ignores case, trims blanks or looks only at the
  // start of the code.
  for (const char* other : {"interne", "INTERNE ", "INT-EXTERNE", "", "EXTERNE"})
    EXPECT_FALSE(TQuotientFamilialOGIL::IsRegimeOgilInterne(QString::fromLatin1(other))) << other;
}

// Labels count letters from 1: 1 gives A, 3 gives C, 14 gives N. The flag puts "TRANCHE " in
// front, except for 0, which stays empty even with it.
TEST(QuotientFamilialParamsTest, TrancheLabels) {
  EXPECT_EQ(TQuotientfamilialParams::LibelleTranche(0, true), QString());
  EXPECT_EQ(TQuotientfamilialParams::LibelleTranche(1, false), U("A"));
  EXPECT_EQ(TQuotientfamilialParams::LibelleTranche(3, true), U("TRANCHE C"));
  EXPECT_EQ(TQuotientfamilialParams::LibelleTranche(14, false), U("N"));
}

// ---------------------------------------------------------------- highest tranches

// The start-up's first reader goes through Instance: the highest ids must
// be there too, else the family-quotient default tranche of a new
// individual is 0 all run.
TEST_F(QfParamsTest, HighestTranchesByBothPaths) {
  // The two ids separate the two maxima. The school already has tranche 100, yet the ordinary
  // maximum must be 12, so 100 and 103 are left out of it; the overall maximum moves from 100 to
  // 103.
  exec(QStringLiteral("insert into QUOTIENT_FAMILIAL (ID, ANNEE, MONTANT) values (12, 2023, 1)"));   // another year counts
  exec(QStringLiteral("insert into QUOTIENT_FAMILIAL (ID, ANNEE, MONTANT) values (103, 2023, 1)"));
  {
    // The block ends the life of this reference before Recreer replaces the object it points to.
    const TQuotientfamilialParams& p = charge();
    EXPECT_EQ(p.DerniereTrancheOrdinaire, 12);
    EXPECT_EQ(p.DerniereTranche, 103);
  }
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  // Declared after ds, so destroyed before it: the settings object, a child of owner, goes while
  // the dataset it was loaded with still exists.
  QObject owner;
  TQuotientfamilialParams::Recreer(&owner, &ds);
  EXPECT_EQ(TQuotientfamilialParams::Instance().DerniereTrancheOrdinaire, 12);
  EXPECT_EQ(TQuotientfamilialParams::Instance().DerniereTranche, 103);
  EXPECT_EQ(TQuotientfamilialParams::Instance().parent(), &owner);
}

// The maximum over an empty table is Null in SQL; both fields must turn it into 0.
TEST_F(QfParamsTest, NoTrancheGivesZero) {
  exec(QStringLiteral("delete from QUOTIENT_FAMILIAL"));
  EXPECT_EQ(charge().DerniereTranche, 0);
  EXPECT_EQ(charge().DerniereTrancheOrdinaire, 0);
}

// ---------------------------------------------------------------- the single object

TEST_F(QfParamsTest, SettingsAreReadOnceUntilRecreated) {
  // This first call loads the object while the switch is still off. The pointer is good only until
  // Recreer below, which puts another object in its place.
  TQuotientfamilialParams* premier = &TQuotientfamilialParams::Instance();
  EXPECT_FALSE(premier->UseQuotientFamilial);
  pg(QStringLiteral("USE_QUOTIENT_FAMILIAL = 1"));
  EXPECT_FALSE(TQuotientfamilialParams::Instance().UseQuotientFamilial);

  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  TQuotientfamilialParams::Initialiser(nullptr, &ds);  // exists: kept as it is
  EXPECT_FALSE(TQuotientfamilialParams::Instance().UseQuotientFamilial);
  TQuotientfamilialParams::Recreer(nullptr, &ds);
  EXPECT_TRUE(TQuotientfamilialParams::Instance().UseQuotientFamilial);
}

TEST_F(QfParamsTest, AnOwnerFreesItsObjectAndTheNextReaderLoadsAgain) {
  {
    // The object becomes a Qt child of owner and is deleted with it at the end of the block. No
    // dataset is passed: loading has to work without one.
    QObject owner;
    TQuotientfamilialParams::Initialiser(&owner, nullptr);
    EXPECT_EQ(TQuotientfamilialParams::Instance().parent(), &owner);
  }
  // Deleting the object through its parent must also clear the single reference, otherwise
  // Instance would return freed memory instead of loading again.
  EXPECT_FALSE(TQuotientfamilialParams::Existe());
  pg(QStringLiteral("USE_QUOTIENT_FAMILIAL_OGIL = 1"));
  EXPECT_TRUE(TQuotientfamilialParams::Instance().UseOGIL);
}

// Without a connection there is nothing to read: an object of switches all
// off would be kept for the whole run.
TEST_F(QfParamsTest, WithoutConnectionNothingIsKept) {
  // SetUp has already freed the object, so the next Instance has to load and cannot fall back on
  // an older one.
  SetGlobalConnection(nullptr);
  EXPECT_THROW(TQuotientfamilialParams::Instance(), Error);
  EXPECT_FALSE(TQuotientfamilialParams::Existe());
  // A failed load is not remembered: once the connection is back, the same call succeeds.
  SetGlobalConnection(&sql);
  EXPECT_NO_THROW(TQuotientfamilialParams::Instance());
}
