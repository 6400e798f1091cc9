/*
 * Checks the dataset check list end to end: items loaded from in-memory datasets, checks set by
 * identifier or row, then the SQL conditions, caption texts and saved marks compared with exact
 * expected values. Three table-driven suites cover the conditions, the captions and the types of
 * check field; single tests cover loading, field names, identifier rules and sorting. Loading
 * without a check field checks every item, so the tests load first and set their own checks
 * afterwards.
 */
#include "foundation/ui/dataset_check_list.h"
#include "foundation/ui/filter_test_dataset.h"
#include "platform/base/errors.h"
#include "platform/testing/qt_printers.h"
#include <gtest/gtest.h>

namespace {
// Consecutive identifiers as texts: numbers(6, 5) gives 6, 7, 8, 9, 10.
QStringList numbers(int first, int count) {
  QStringList out;
  for (int i = 0; i < count; ++i) out << QString::number(first + i);
  return out;
}

// A reference dataset: one row per identifier, captioned "C<id>" unless given.
std::unique_ptr<RowsDataSet> reference(const QStringList& ids, bool stringIds = false,
                                       const QStringList& captions = {}) {
  QList<FieldDef> cols = RowsDataSet::ReferenceColumns();
  // Both assignments hang on the if through the comma operator. Column 0 is the identifier, an
  // integer column unless text is asked for.
  if (stringIds) cols[0].type = FieldType::String, cols[0].size = 10;
  QList<QVariantList> rows;
  for (int i = 0; i < ids.size(); ++i) {
    // The value has to suit the column type set above; with integer identifiers a text that is not
    // a number would turn into 0.
    const QVariant id = stringIds ? QVariant(ids[i]) : QVariant(ids[i].toInt());
    rows << QVariantList{id, captions.isEmpty() ? QStringLiteral("C") + ids[i] : captions[i]};
  }
  return std::make_unique<RowsDataSet>(cols, rows);
}

// Checks exactly the listed identifiers ("-1" is the none item).
void checkOnly(DatasetCheckList& list, const QStringList& ids) {
  CheckListItems& items = list.Items();
  // Every row is set one way or the other, so checks left by the load or by an earlier call do not
  // remain.
  for (int row = 0; row < items.Count(); ++row) items.SetChecked(row, ids.contains(items.ID(row)));
}

// Keeps the order of the first list, which matters because the conditions list identifiers in row
// order.
QStringList minus(const QStringList& all, const QStringList& removed) {
  QStringList out;
  for (const QString& s : all)
    if (!removed.contains(s)) out << s;
  return out;
}
}  // namespace

struct ConditionCase {
  // Becomes the suffix of the generated test name, so it must be unique in the suite and made of
  // characters GoogleTest accepts there.
  const char* name;
  QStringList ids;
  QStringList checked;
  bool withNone;
  bool stringIds;
  bool withAnd;
  // Compared character for character, including the blanks around the parentheses.
  QString expected;
};

// GoogleTest calls this to describe a parameter in its output; without it the struct would be
// printed as raw bytes.
void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.name; }

class CheckListCondition : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(CheckListCondition, GivesTheConditionOfTheChecks) {
  const ConditionCase& c = GetParam();
  auto ds = reference(c.ids, c.stringIds);
  DatasetCheckList list;
  list.Fieldname = QStringLiteral("F");
  list.StringIdentifiers = c.stringIds;
  // Must come before checkOnly: loading replaces the items and checks them all.
  list.LoadDataset(*ds, c.withNone);
  checkOnly(list, c.checked);
  EXPECT_EQ(list.GetSQLCondition(c.withAnd), c.expected);
}

// The cases pin both sides of the switch to "not in". Twenty checked of 25 stays positive and 21
// of 25 turns negative. With 21 checked, 41 items leave 20 unchecked and turn negative, while 42
// leave 21 and stay positive. The none item counts as an item with identifier -1 and also adds the
// part about null. All or none checked gives an empty text even when the leading "and" is asked
// for.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckListCondition,
    ::testing::Values(
        ConditionCase{"TwoOfFive", numbers(6, 5), {"7", "9"}, false, false, false, " (F in (7,9)) "},
        ConditionCase{"TwoOfFiveWithAnd", numbers(6, 5), {"7", "9"}, false, false, true, " and  (F in (7,9)) "},
        ConditionCase{"TwentyTwoOfTwentyFive", numbers(1, 25), minus(numbers(1, 25), {"4", "12", "25"}), false,
                      false, false, " (F not in (4,12,25)) "},
        ConditionCase{"TwentyOneOfTwentyFive", numbers(1, 25), numbers(5, 21), false, false, false,
                      " (F not in (1,2,3,4)) "},
        ConditionCase{"ExactlyTwenty", numbers(1, 25), numbers(1, 20), false, false, false,
                      " (F in (1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20)) "},
        // Twenty-one checked but as many unchecked: the positive form stays.
        ConditionCase{"TwentyOneOfFortyTwo", numbers(1, 42), numbers(1, 21), false, false, false,
                      " (F in (1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21)) "},
        ConditionCase{"TwentyOneOfFortyOne", numbers(1, 41), numbers(1, 21), false, false, false,
                      " (F not in (22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39,40,41)) "},
        ConditionCase{"StringIdentifiersQuoted", {"A'B", "C", "D"}, {"A'B", "C"}, false, true, false,
                      " (F in ('A''B','C')) "},
        // Texts that a comma list could not carry stay whole between their quotes.
        ConditionCase{"StringIdentifiersWithCommaAndBlank", {"X,Y", "Z W", "V"}, {"X,Y", "Z W"}, false, true, false,
                      " (F in ('X,Y','Z W')) "},
        ConditionCase{"NoneItemAndOne", numbers(1, 5), {"-1", "3"}, true, false, false, " (F in (-1,3) or F is null) "},
        ConditionCase{"NoneItemOnly", numbers(1, 5), {"-1"}, true, false, false, " (F in (-1) or F is null) "},
        ConditionCase{"NegativeWithNoneUnchecked", numbers(1, 25), minus(numbers(1, 25), {"2", "3"}), true, false,
                      false, " (F not in (-1,2,3) and F is not null ) "},
        ConditionCase{"NegativeWithNoneChecked", numbers(1, 25), minus(QStringList{"-1"} + numbers(1, 25), {"2", "3"}),
                      true, false, true, " and  (F not in (2,3) or F is null ) "},
        ConditionCase{"AllChecked", numbers(1, 5), numbers(1, 5), false, false, true, ""},
        ConditionCase{"AllCheckedWithNone", numbers(1, 5), QStringList{"-1"} + numbers(1, 5), true, false, true, ""},
        ConditionCase{"NoneChecked", numbers(1, 5), {}, true, false, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckListConditionRules, NumericIdentifiersMustBeIntegers) {
  // A text identifier column, so that the dataset can hold an identifier that is not an integer
  // while StringIdentifiers is still false.
  auto ds = reference({"7", "x'; drop table T --", "9"}, true);
  DatasetCheckList list;
  list.Fieldname = QStringLiteral("F");
  list.LoadDataset(*ds, false);
  checkOnly(list, {"7", "x'; drop table T --"});
  // Unquoted identifiers go into the SQL as they are, so a value that is not an integer raises an
  // error instead of being written out.
  EXPECT_THROW(list.GetSQLCondition(false), Error);
  list.StringIdentifiers = true;
  // The same selection is accepted once quoted: the apostrophe is doubled and the whole text
  // remains a single literal.
  EXPECT_EQ(list.GetSQLCondition(false), " (F in ('7','x''; drop table T --')) ");
}

TEST(CheckListConditionRules, AppendAsksForTheAndOnlyAfterSomething) {
  auto ds = reference(numbers(1, 3));
  DatasetCheckList list;
  list.Fieldname = QStringLiteral("DIVISION");
  list.LoadDataset(*ds, false);
  checkOnly(list, {"2"});
  // Empty at first, so the condition is appended without a leading "and"; where2 already holds a
  // condition and gets one.
  QString where;
  list.AppendSQLCondition(where);
  EXPECT_EQ(where, " (DIVISION in (2)) ");
  QString where2 = QStringLiteral("ACTIF=1");
  list.AppendSQLCondition(where2);
  EXPECT_EQ(where2, "ACTIF=1 and  (DIVISION in (2)) ");

  // With everything checked there is no condition, and the where text must not gain even an "and".
  list.Items().CheckAll();
  QString untouched = QStringLiteral("ACTIF=1");
  list.AppendSQLCondition(untouched);
  EXPECT_EQ(untouched, "ACTIF=1");
}

TEST(CheckListConditionRules, ForFieldKeepsAFormerFieldnameOnly) {
  auto ds = reference(numbers(1, 3));
  DatasetCheckList list;
  // Fieldname is left empty on purpose: the first call below then keeps the name it is given.
  list.LoadDataset(*ds, false);
  checkOnly(list, {"1"});
  EXPECT_EQ(list.GetSQLConditionForField(QStringLiteral("I.REGIME"), false), " (I.REGIME in (1)) ");
  EXPECT_EQ(list.Fieldname, "I.REGIME");  // it had none
  list.Fieldname = QStringLiteral("REGIME");
  QString where = QStringLiteral("X=1");
  // Here REGIME is set, so P.REGIME serves for this one call and REGIME is back afterwards.
  list.AppendSQLConditionForField(where, QStringLiteral("P.REGIME"));
  EXPECT_EQ(where, "X=1 and  (P.REGIME in (1)) ");
  EXPECT_EQ(list.Fieldname, "REGIME");
}

struct CaptionsCase {
  const char* name;
  int count;
  int checkedFirst;  // the first `checked` rows are checked
  int checked;
  // Without the field name; the test puts LIB in front for the variant that includes it.
  QString onCaptions;
  QString checkedText;
  QString uncheckedText;
  QString label;
};

void PrintTo(const CaptionsCase& c, std::ostream* os) { *os << c.name; }

class CheckListCaptions : public ::testing::TestWithParam<CaptionsCase> {};

TEST_P(CheckListCaptions, GivesTheCaptionTexts) {
  const CaptionsCase& c = GetParam();
  QStringList captions;
  // The second caption carries an apostrophe, so the quoted texts must show it doubled as 'O''B'
  // and the unquoted ones as O'B.
  for (int i = 1; i <= c.count; ++i) captions << (i == 2 ? QStringLiteral("O'B") : QStringLiteral("L%1").arg(i));
  auto ds = reference(numbers(1, c.count), false, captions);
  DatasetCheckList list;
  list.Fieldname = QStringLiteral("LIB");
  list.FieldLabel = QStringLiteral("Régimes");
  list.LoadDataset(*ds, false);
  // Sets each row, clearing those outside the range, since the load left them all checked.
  for (int row = 0; row < c.count; ++row)
    list.Items().SetChecked(row, row >= c.checkedFirst && row < c.checkedFirst + c.checked);
  // No condition means no field name either: an empty text is expected, not a lone LIB.
  EXPECT_EQ(list.GetSQLConditionOnCaptions(true), c.onCaptions.isEmpty() ? QString() : "LIB" + c.onCaptions);
  EXPECT_EQ(list.GetSQLConditionOnCaptions(false), c.onCaptions);
  EXPECT_EQ(list.GetCheckedCaptionsText(QStringLiteral(";"), true), c.checkedText);
  EXPECT_EQ(list.GetUncheckedCaptionsText(QStringLiteral(";"), false), c.uncheckedText);
  EXPECT_EQ(list.GetSelectionLabel(QStringLiteral(" (2024)")), c.label);
}

// In the second case the checked rows start at index 1, so O'B and L3 to L22 are checked, 21
// captions, and L1, L23, L24 and L25 are not. That is enough for the condition to list the four
// unchecked captions, while the label still lists the checked ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckListCaptions,
    ::testing::Values(
        CaptionsCase{"TwoOfThree", 3, 0, 2, " in ('L1','O''B')", "'L1','O''B';", "L3;", "Régimes : L1,O'B (2024)"},
        CaptionsCase{"TwentyOneOfTwentyFive", 25, 1, 21, " not in ('L1','L23','L24','L25')",
                     "'O''B','L3','L4','L5','L6','L7','L8','L9','L10','L11','L12','L13','L14','L15','L16','L17','L18',"
                     "'L19','L20','L21','L22';",
                     "L1,L23,L24,L25;",
                     "Régimes : O'B,L3,L4,L5,L6,L7,L8,L9,L10,L11,L12,L13,L14,L15,L16,L17,L18,L19,L20,L21,L22 (2024)"},
        CaptionsCase{"All", 3, 0, 3, "", "", "", ""}, CaptionsCase{"None", 3, 0, 0, "", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckListCaptionTexts, LabelLinesPutEachCaptionOnItsLine) {
  auto ds = reference({"1", "2", "3"}, false, {"6A", "6B", "5A"});
  DatasetCheckList list;
  list.FieldLabel = QStringLiteral("Classes");
  list.LoadDataset(*ds, false);
  checkOnly(list, {"1", "2"});
  EXPECT_EQ(list.GetSelectionLabel(QStringLiteral(" ; ")), "Classes : 6A,6B ; ");
  // Lines are separated by a carriage return alone, and the suffix follows the last caption
  // directly.
  EXPECT_EQ(list.GetSelectionLabelLines(QStringLiteral(".")), "Classes : \r---------------------\r6A\r6B.");
  list.Items().UnCheckAll();
  EXPECT_EQ(list.GetSelectionLabelLines(QStringLiteral(".")), "");
}

TEST(CheckListItemsRules, SetCheckedIdsCheckIdAndIsIdChecked) {
  auto ds = reference({"5", "7", "9"});
  DatasetCheckList list;
  list.LoadDataset(*ds, true);
  CheckListItems& items = list.Items();
  EXPECT_EQ(items.GetIDs(), QStringList({"-1", "5", "7", "9"}));
  EXPECT_EQ(items.Caption(0), "Aucun");

  // The blank after the comma is not part of the identifier. Items left out of the list are
  // unchecked, the none item included.
  items.SetCheckedIDs(QStringLiteral("7, 9"));
  EXPECT_EQ(items.GetCheckedIDs(), QStringList({"7", "9"}));
  EXPECT_FALSE(items.IsIDChecked(0));
  items.CheckID(-1);
  EXPECT_TRUE(items.IsIDChecked(0));  // 0 stands for the none item
  items.CheckID(42);                  // unknown: ignored
  // The identifiers 7 and 9 from the list, plus the none item checked by CheckID.
  EXPECT_EQ(items.CheckedCount(), 3);
  // An empty list stands for no restriction: every item ends up checked, rather than none.
  items.SetCheckedIDs(QString());
  EXPECT_TRUE(items.IsAllChecked());
  EXPECT_TRUE(items.IsAllOrNoneChecked());

  // An item of its own with the identifier 0 answers for itself.
  CheckListItems zero;
  // The none item is checked and the item 0 is not, so the two readings of identifier 0 would give
  // different answers.
  zero.Add(QStringLiteral("-1"), QStringLiteral("Aucun"), true);
  zero.Add(QStringLiteral("0"), QStringLiteral("Zéro"), false);
  EXPECT_FALSE(zero.IsIDChecked(0));
  EXPECT_EQ(zero.GetUncheckedItems(), QStringList({"Zéro"}));
}

TEST(CheckListLoading, ReopensOrNotAndNamesTheNoneItem) {
  auto ds = reference({"1", "2"});
  DatasetCheckList list;
  list.NoneSelectionDesignation = QStringLiteral("Sans classe");
  list.LoadDataset(*ds, true);
  EXPECT_EQ(ds->opens, 1);
  list.LoadDataset(*ds, true);
  // The second LoadDataset reopens a dataset that was already open, which is how changed rows get
  // into the list.
  EXPECT_EQ(ds->opens, 2);
  list.LoadOpenDataset(*ds, false);
  // Still 2: LoadOpenDataset reads the rows of a dataset already open without opening it again.
  EXPECT_EQ(ds->opens, 2);
  EXPECT_FALSE(list.WithNone());
  // A new load replaces the whole list, so the none item of the previous one is gone.
  EXPECT_EQ(list.Items().GetCaptions(), QStringList({"C1", "C2"}));
  list.LoadDataset(*ds, true);
  EXPECT_EQ(list.Items().GetCaptions(), QStringList({"Sans classe", "C1", "C2"}));
  EXPECT_TRUE(list.Items().IsAllChecked());

  // This dataset has the identifier column alone; the missing designation field makes the load
  // throw.
  RowsDataSet sansDesignation({RowsDataSet::ReferenceColumns()[0]}, {{1}});
  EXPECT_THROW(list.LoadDataset(sansDesignation, false), Error);
}

struct CheckFieldCase {
  const char* name;
  FieldType type;
  QVariantList values;  // one per row
  QStringList expectedChecked;
  // Row 2 is the one left unchecked, so its mark must be cleared whatever it held before.
  QVariantList saved;   // after checking rows 1 and 3 of 3
};

void PrintTo(const CheckFieldCase& c, std::ostream* os) { *os << c.name; }

class CheckField : public ::testing::TestWithParam<CheckFieldCase> {};

TEST_P(CheckField, ReadsAndWritesTheMarks) {
  const CheckFieldCase& c = GetParam();
  QList<QVariantList> rows;
  for (int i = 0; i < c.values.size(); ++i) rows << QVariantList{i + 1, QStringLiteral("L%1").arg(i + 1), c.values[i]};
  // Passing a type adds a third column, COCHE, of that type to the reference columns.
  RowsDataSet ds(RowsDataSet::ReferenceColumns(c.type), rows);
  DatasetCheckList list;
  list.LoadDatasetCheckField(ds, QStringLiteral("COCHE"), false);
  EXPECT_EQ(list.CheckFieldName, "COCHE");
  EXPECT_EQ(list.Items().GetCheckedIDs(), c.expectedChecked);

  checkOnly(list, {"1", "3"});
  list.SaveChecksToDataset();
  QVariantList saved;
  for (ds.First(); !ds.Eof(); ds.Next()) saved << ds.FieldByName(QStringLiteral("COCHE")).Value();
  // The raw values are compared, so each type must get its own form of the mark: true, 1 or the
  // text "1".
  EXPECT_EQ(saved, c.saved);
  // Each edit was posted: no row is left open after the save.
  EXPECT_FALSE(ds.IsEditing());

  // No check is no restriction: every row ends marked.
  list.Items().UnCheckAll();
  // Overwrites the cleared mark of row 2 from the first save, so a pass that marked nothing would
  // be noticed.
  list.SaveChecksToDataset();
  for (ds.First(); !ds.Eof(); ds.Next()) EXPECT_TRUE(IsCheckMarked(ds.FieldByName(QStringLiteral("COCHE"))));
}

// Beside plain marks, the values include ones that must read as unchecked: null, the integer 2 and
// the text "O". After the save each is replaced by a regular mark, so the null in row 3 becomes
// true or 1.
INSTANTIATE_TEST_SUITE_P(
    Types, CheckField,
    ::testing::Values(
        CheckFieldCase{"Boolean", FieldType::Boolean, {true, false, QVariant()}, {"1"}, {true, false, true}},
        CheckFieldCase{"Integer", FieldType::Integer, {1, 2, QVariant()}, {"1"}, {1, 0, 1}},
        CheckFieldCase{"SmallInt", FieldType::SmallInt, {0, 1, 1}, {"2", "3"}, {1, 0, 1}},
        CheckFieldCase{"Text", FieldType::String, {"1", "O", "0"}, {"1"}, {"1", "0", "1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckListTreeMirror, SortsCheckedCaptionsAlphabetically) {
  auto ds = reference({"1", "2", "3", "4"}, false, {"Élodie", "bruno", "Alain", "Zoé"});
  DatasetCheckList list;
  list.LoadDataset(*ds, false);
  // Zoé stays unchecked, so the selection filters something and the node has children to show.
  checkOnly(list, {"1", "2", "3"});
  EXPECT_EQ(list.TreeNodeChildren(), QStringList({"Alain", "bruno", "Élodie"}));
  list.Items().CheckAll();
  // With everything checked there is no list at all, as opposed to an empty one: the node is to be
  // removed.
  EXPECT_FALSE(list.TreeNodeChildren().has_value());
}
