/*
 * Checks the selection from the settings text to the SQL it produces, mostly through tables of
 * cases. The parsing cases need no database; the others use a school database with four
 * establishments and a settings file per test. A test stores its keys, builds the object with
 * make(), then compares lists or condition texts character by character. One test also runs the
 * condition in a real join, and others cover saving, rebuilding and a failing select.
 */
#include "app/session/etab_selected.h"
#include "foundation/common/ini_file.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/dataset_check_list.h"
#include "platform/base/errors.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {
// The comma texts other workstations may have written.
struct CommaCase {
  const char* name;
  QString text;
  QStringList expected;
};
// GoogleTest finds this overload through the argument's type and prints the case name instead of
// the raw bytes of the structure.
void PrintTo(const CommaCase& c, std::ostream* os) { *os << c.name; }

// Parsing is pure text work, so this suite does without the database fixture.
class EtabCommaText : public ::testing::TestWithParam<CommaCase> {};

TEST_P(EtabCommaText, ReadsTheIdentifiers) {
  EXPECT_EQ(EtabCommaTextToList(GetParam().text), GetParam().expected);
  // What is written reads back the same.
  EXPECT_EQ(EtabCommaTextToList(EtabListToCommaText(GetParam().expected)), GetParam().expected);
}

// OuterQuotesTakenOff covers both tolerant paths: in -1", "1" , "2 the first item is unquoted and
// drops its stray quote, the second is quoted normally, and the last opens a quote that is never
// closed and runs to the end. Blanks separate items just as commas do, so 3 5 and a tab before 7
// give three items.
INSTANTIATE_TEST_SUITE_P(
    Cases, EtabCommaText,
    ::testing::Values(CommaCase{"Empty", QString(), {}}, CommaCase{"Plain", U("-1,3,5"), {U("-1"), U("3"), U("5")}},
                      CommaCase{"Quoted", U("\"3\",\"5\""), {U("3"), U("5")}},
                      CommaCase{"SpacesAroundCommas", U(" 3 , 5 "), {U("3"), U("5")}},
                      CommaCase{"BlanksAsSeparators", U("3 5\t7"), {U("3"), U("5"), U("7")}},
                      CommaCase{"QuotedWithBlanksInside", U("\" 3\" , \"-1\""), {U("3"), U("-1")}},
                      CommaCase{"OuterQuotesTakenOff", U("-1\", \"1\" , \"2"), {U("-1"), U("1"), U("2")}},
                      CommaCase{"EmptyItemsDropped", U(",,3,,\"\","), {U("3")}}),
    [](const auto& info) { return std::string(info.param.name); });

// The school fixture with establishments 3 and 5 beside the lycée (1) and
// the collège (2), and a settings file of its own.
class EtabSelectedTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    qputenv("VARNOKE_HOME", QFile::encodeName(tmp.path() + U("/home")));
    EcrireRegistreStr(RacineRegistre::CurrentUser, CleVarnokeCSv2, U("InstallPath"), tmp.path() + U("/home"));
    iniPath = tmp.path() + U("/") + TVarnokeCSv2Ini::IniFileName;
    // The empty file makes every key absent until a test stores one, which is what the cases with
    // a null stored value rely on.
    QFile f(iniPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, tmp.path(), true);
    // With rows 3 and 5 added, excluding 1 and 2 still leaves two identifiers, so the conditions
    // show how the list is joined.
    exec(U("insert into ETABLISSEMENT (ID, DESIGNATION) values (3, 'Ecole Jules Ferry')"));
    exec(U("insert into ETABLISSEMENT (ID, DESIGNATION) values (5, 'Annexe')"));
    sql.UseAttachment(db.get());
  }
  // The selections are locals of the tests and are gone by now, so the connection and the settings
  // can be released.
  void TearDown() override {
    sql.Close();
    ini.reset();
    SchoolDbTest::TearDown();
  }
  void store(const char* key, const QString& value) { IniFile(iniPath).writeString(U("Options"), U(key), value); }
  QString stored(const char* key) { return IniFile(iniPath).readString(U("Options"), U(key), U("<absent>")); }
  // The returned object owns the data set but only points to `sql` and `ini`, which the fixture
  // keeps alive. Keys must be stored before this call, because the constructor reads them.
  std::unique_ptr<TEtabSelected> make() {
    auto* ds = new TZylClientDataSet;
    ds->SetConnection(&sql);
    return std::make_unique<TEtabSelected>(nullptr, ds, ini.get());
  }

  QString iniPath;
  std::unique_ptr<TVarnokeCSv2Ini> ini;
  SqlConnection sql;
};

struct ConditionCase {
  const char* name;
  QString stored;  // Options/ListEtabNotSelected; null: key absent
  QString condition;
  bool filtreActif;
  // Whether "-1" is among the shown identifiers; the test checks it through both SansEtabSelected
  // and EstSelectionne.
  bool sansEtab;
};
void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.name; }

// Joins the database fixture with the parameter interface, which TEST_P needs to hand out its
// cases.
class EtabConditions : public EtabSelectedTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(EtabConditions, StoredChoiceGivesTheCondition) {
  const ConditionCase& c = GetParam();
  // A null text skips the write and leaves the key absent; an empty text would store an empty
  // value instead.
  if (!c.stored.isNull()) store("ListEtabNotSelected", c.stored);
  auto etab = make();
  EXPECT_EQ(etab->GetFiltreEtab(U("F")), c.condition);
  // With an empty column the text only says whether a condition applies.
  EXPECT_EQ(etab->GetFiltreEtab(QString()).isEmpty(), c.condition.isEmpty());
  EXPECT_EQ(etab->FiltreActif(), c.filtreActif);
  EXPECT_EQ(etab->SansEtabSelected(), c.sansEtab);
  EXPECT_EQ(etab->EstSelectionne(U("-1")), c.sansEtab);
}

// With establishments 1, 2, 3 and 5, excluding -1, 1 and 2 leaves 3 and 5 and no null test.
// Excluding all four but not -1 keeps only "Aucun". EverythingUnticked is the case where
// FiltreActif is true and yet the condition is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, EtabConditions,
    ::testing::Values(
        ConditionCase{"NothingStored", QString(), QString(), false, true},
        ConditionCase{"ThreeAndFive", U("-1,1,2"), U("((F in (3,5)))"), true, false},
        ConditionCase{"AucunThreeAndFive", U("1,2"), U("((F in (-1,3,5))or(F is null))"), true, true},
        ConditionCase{"OnlyAucun", U("1,2,3,5"), U("((F in (-1))or(F is null))"), true, true},
        ConditionCase{"EverythingUnticked", U("-1,1,2,3,5"), QString(), true, false},
        ConditionCase{"QuotedAndSpaced", U("\"-1\", \"1\" , \"2\""), U("((F in (3,5)))"), true, false},
        ConditionCase{"BlankSeparated", U(" -1 1\t2 "), U("((F in (3,5)))"), true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EtabSelectedTest, FreshWorkstationShowsEverythingAndTheCommensals) {
  auto etab = make();
  EXPECT_TRUE(etab->ListeNonSelectionnes.isEmpty());
  EXPECT_EQ(etab->ListeSelectionnes, (QStringList{U("-1"), U("1"), U("2"), U("3"), U("5")}));
  EXPECT_TRUE(etab->AfficheCommensaux);
  // The commensals option is on here, but with nothing excluded there is no condition to widen, so
  // the text stays empty.
  EXPECT_EQ(etab->GetFiltreEtabCommensaux(U("INDIVIDU.ETABLISSEMENT")), QString());
}

TEST_F(EtabSelectedTest, EstablishmentCreatedAfterTheChoiceIsSelected) {
  store("ListEtabNotSelected", U("1"));
  auto etab = make();
  EXPECT_FALSE(etab->EstSelectionne(U("7")));
  exec(U("insert into ETABLISSEMENT (ID, DESIGNATION) values (7, 'Nouveau')"));
  // The insert alone changes nothing in memory; this call reruns the select. Since 7 is not in the
  // stored exclusions, it joins the shown list, while 1 stays out.
  etab->SetNonSelectionnes(ini->ReadString(U("Options"), U("ListEtabNotSelected"), QString()));
  EXPECT_TRUE(etab->EstSelectionne(U("7")));
  EXPECT_FALSE(etab->EstSelectionne(U("1")));
  EXPECT_EQ(etab->GetFiltreEtab(U("F")), U("((F in (-1,2,3,5,7))or(F is null))"));
}

TEST_F(EtabSelectedTest, FailingSelectPropagatesAndKeepsTheChoice) {
  auto etab = make();
  etab->SetNonSelectionnes(U("1"));
  sql.Close();
  // The select fails before either list is assigned, so the earlier exclusion of 1 must still be
  // there.
  EXPECT_THROW(etab->SetNonSelectionnes(U("2")), Error);
  EXPECT_EQ(etab->ListeNonSelectionnes, QStringList{U("1")});
  // Nor can an object be made on a dataset bound to nothing.
  EXPECT_THROW(TEtabSelected(nullptr, new TZylClientDataSet, ini.get()), Error);
}

// These cases vary only the option and the column; the test always excludes -1, 1 and 2, leaving 3
// and 5 shown.
struct CommensauxCase {
  const char* name;
  QString stored;  // Options/AfficheCommensaux; null: key absent
  QString champ;
  QString expected;
};
void PrintTo(const CommensauxCase& c, std::ostream* os) { *os << c.name; }

class EtabCommensaux : public EtabSelectedTest, public ::testing::WithParamInterface<CommensauxCase> {};

TEST_P(EtabCommensaux, WidensTheCondition) {
  const CommensauxCase& c = GetParam();
  store("ListEtabNotSelected", U("-1,1,2"));
  if (!c.stored.isNull()) store("AfficheCommensaux", c.stored);
  auto etab = make();
  EXPECT_EQ(etab->GetFiltreEtabCommensaux(c.champ), c.expected);
}

// The value oui counts as off, since only the text 1 turns the option on, so e.id gets the plain
// condition. When on, the part of the column up to its last dot is put before STATUT:
// i.etablissement gives i.STATUT, and a bare ETABLISSEMENT gives a bare STATUT.
INSTANTIATE_TEST_SUITE_P(
    Cases, EtabCommensaux,
    ::testing::Values(
        CommensauxCase{"OffIsThePlainCondition", U("0"), U("INDIVIDU.ETABLISSEMENT"),
                       U("((INDIVIDU.ETABLISSEMENT in (3,5)))")},
        CommensauxCase{"OnlyOneMeansOn", U("oui"), U("e.id"), U("((e.id in (3,5)))")},
        CommensauxCase{"DefaultOnQualified", QString(), U("INDIVIDU.ETABLISSEMENT"),
                       U("(((INDIVIDU.ETABLISSEMENT in (3,5))) or (INDIVIDU.STATUT=2))")},
        CommensauxCase{"OnAlias", U("1"), U("i.etablissement"), U("(((i.etablissement in (3,5))) or (i.STATUT=2))")},
        CommensauxCase{"OnUnqualified", U("1"), U("ETABLISSEMENT"),
                       U("(((ETABLISSEMENT in (3,5))) or (STATUT=2))")}),
    [](const auto& info) { return std::string(info.param.name); });

// Two tables with a STATUT column in the same query: the condition must
// name the one of the individual.
TEST_F(EtabSelectedTest, CommensalsConditionRunsInAJoin) {
  // Only establishment 2 is left shown, so a row can come back either for belonging to it or for
  // being a commensal.
  store("ListEtabNotSelected", U("-1,1,3,5"));
  auto etab = make();
  // Every copied row gets STATUT 1, so a condition reading this table's column would find no
  // commensal and the comparison would fail.
  exec(U("insert into SUP_INDIVIDU (ID, NOM, STATUT) select ID, NOM, 1 from INDIVIDU"));
  const QString condition = etab->GetFiltreEtabCommensaux(U("i.ETABLISSEMENT"));
  TZylClientDataSet ds;
  ds.SetConnection(&sql);
  const QStringList joined = ds.GetSQLStringList(
      U("select i.ID from INDIVIDU i join SUP_INDIVIDU s on s.ID = i.ID where ") + condition + U(" order by i.ID"));
  // The expected rows come from a query on INDIVIDU alone, written without the code under test.
  const QStringList expected =
      ds.GetSQLStringList(U("select ID from INDIVIDU where ETABLISSEMENT = 2 or STATUT = 2 order by ID"));
  EXPECT_EQ(joined, expected);
  EXPECT_TRUE(joined.contains(QString::number(Ecole::Individu::SimonCamille)));   // commensal
  EXPECT_TRUE(joined.contains(QString::number(Ecole::Individu::MartinHugo)));     // collège
  EXPECT_FALSE(joined.contains(QString::number(Ecole::Individu::MartinLea)));     // lycée
  // The condition as it was written, unqualified, is refused by the engine.
  EXPECT_THROW(ds.GetSQLStringList(U("select i.ID from INDIVIDU i join SUP_INDIVIDU s on s.ID = i.ID where (") +
                                   etab->GetFiltreEtab(U("i.ETABLISSEMENT")) + U(" or (STATUT=2))")),
               Error);
}

TEST_F(EtabSelectedTest, SavesBothKeys) {
  auto etab = make();
  // The excluded list is set directly, without the rebuild, because saving reads only this list
  // and the flag.
  etab->ListeNonSelectionnes = QStringList{U("-1"), U("3")};
  etab->AfficheCommensaux = false;
  etab->EnregistrerSelection();
  EXPECT_EQ(stored("ListEtabNotSelected"), U("-1,3"));
  EXPECT_EQ(stored("AfficheCommensaux"), U("0"));
  etab->AfficheCommensaux = true;
  etab->EnregistrerSelection();
  EXPECT_EQ(stored("AfficheCommensaux"), U("1"));
  // A second object reads the file afresh, which proves the round trip and not just the text
  // written.
  auto again = make();
  EXPECT_EQ(again->ListeNonSelectionnes, (QStringList{U("-1"), U("3")}));
  EXPECT_TRUE(again->AfficheCommensaux);
}

struct ListCase {
  const char* name;
  QString storedNotSelected;
  QStringList checked;  // of the list (with "Aucun" as -1)
  QString where;
  QString expected;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class EtabCheckList : public EtabSelectedTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(EtabCheckList, AddsTheRightCondition) {
  const ListCase& c = GetParam();
  store("ListEtabNotSelected", c.storedNotSelected);
  auto etab = make();
  TZylClientDataSet ref;
  ref.SetConnection(&sql);
  // "Aucun" is not in this select; loading with true adds it, which is why the ticks below can
  // name -1.
  ref.SetText(U("select ID, DESIGNATION from ETABLISSEMENT order by ID"));
  DatasetCheckList list;
  list.Fieldname = U("i.ETABLISSEMENT");
  list.LoadDataset(ref, true);
  // Each row is ticked or unticked explicitly, so the case does not depend on the state the load
  // leaves.
  for (int row = 0; row < list.Items().Count(); ++row)
    list.Items().SetChecked(row, c.checked.contains(list.Items().ID(row)));
  QString where = c.where;
  etab->AjouterFiltreCheckListBox(where, list);
  EXPECT_EQ(where, c.expected);
}

// All five entries ticked means the list restricts nothing, so the workstation's condition takes
// over.
const QStringList kAll{U("-1"), U("1"), U("2"), U("3"), U("5")};
const QString kWorkstation = U("(((i.ETABLISSEMENT in (3,5))) or (i.STATUT=2))");

// In RestrictingListWins the list's condition brings its own blanks at both ends, hence the two
// spaces after "and" and the trailing one. The workstation's condition is not added to it. With
// nothing stored neither side restricts, and `where` comes back unchanged, even when empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, EtabCheckList,
    ::testing::Values(
        ListCase{"NothingRestrictedEmptyWhere", U("-1,1,2"), kAll, QString(), kWorkstation},
        ListCase{"NothingRestrictedFilledWhere", U("-1,1,2"), kAll, U("i.NOM > ''"), U("i.NOM > '' and ") + kWorkstation},
        ListCase{"RestrictingListWins", U("-1,1,2"), {U("2")}, U("X=1"), U("X=1 and  (i.ETABLISSEMENT in (2)) ")},
        ListCase{"NoWorkstationCondition", QString(), kAll, U("X=1"), U("X=1")},
        ListCase{"NoWorkstationConditionEmptyWhere", QString(), kAll, QString(), QString()}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
