/*
 * Checks both directions between a field and its check box on one-row datasets in memory. The read
 * cases run through one parameterized test that builds a single-field dataset for each; the write
 * test edits one row in steps and looks at the field after each step.
 */
#include "foundation/ui/db_check_values.h"
#include "foundation/ui/filter_test_dataset.h"
#include "platform/testing/qt_printers.h"
#include <gtest/gtest.h>

struct ReadCase {
  const char* name;
  FieldType type;
  QVariant value;
  const char* valueChecked;
  Qt::CheckState expected;
};

// GoogleTest finds this overload by the type of its argument and prints the case name when a test
// fails, instead of the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class DBCheckRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DBCheckRead, ShowsCheckedOrUncheckedNeverGrey) {
  const ReadCase& c = GetParam();
  FieldDef def;
  def.name = QStringLiteral("F");
  def.type = c.type;
  // Only the text field is given a length; 10 is enough for the longest text used in the cases,
  // "oui".
  def.size = c.type == FieldType::String ? 10 : 0;
  RowsDataSet ds({def}, {{c.value}});
  ds.Open();
  DBCheckValues values;
  values.ValueChecked = QLatin1String(c.valueChecked);
  EXPECT_EQ(values.StateOf(&ds.FieldByName(QStringLiteral("F"))), c.expected);
}

// "OneOfTheList" matches the second entry in another case of letters. "BooleanFalse" lists "0" as
// its checked entry and still expects unchecked, because a boolean field never consults the list.
INSTANTIATE_TEST_SUITE_P(
    Cases, DBCheckRead,
    ::testing::Values(ReadCase{"NullInteger", FieldType::Integer, QVariant(), "1", Qt::Unchecked},
                      ReadCase{"OneInteger", FieldType::Integer, 1, "1", Qt::Checked},
                      ReadCase{"NeitherList", FieldType::Integer, 2, "1", Qt::Unchecked},
                      ReadCase{"OneOfTheList", FieldType::String, "oui", "O;OUI;1", Qt::Checked},
                      ReadCase{"EmptyEntryIgnored", FieldType::String, "", "1;", Qt::Unchecked},
                      ReadCase{"BooleanTrue", FieldType::Boolean, true, "1", Qt::Checked},
                      ReadCase{"BooleanFalse", FieldType::Boolean, false, "0", Qt::Unchecked}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DBCheckWrite, StoresFirstEntriesAndClearsOnGrey) {
  FieldDef i, s;
  i.name = QStringLiteral("I");
  i.type = FieldType::Integer;
  s.name = QStringLiteral("S");
  s.type = FieldType::String;
  s.size = 3;
  // The row starts with a null integer and the text "N", so each checked write below has a visible
  // effect.
  RowsDataSet ds({i, s}, {{QVariant(), "N"}});
  ds.Open();
  DBCheckValues ints;
  DBCheckValues texts;
  texts.ValueChecked = QStringLiteral("O;OUI");
  texts.ValueUnchecked = QStringLiteral("N;NON");
  // Write changes the field directly and does not open the edit itself, so the row is put in edit
  // mode first and stays there until Post.
  ds.Edit();
  ints.Write(ds.FieldByName(QStringLiteral("I")), Qt::Checked);
  texts.Write(ds.FieldByName(QStringLiteral("S")), Qt::Checked);
  // The entry is written as the text "1" and must come back as the integer 1.
  EXPECT_EQ(ds.FieldByName(QStringLiteral("I")).Value(), QVariant(1));
  EXPECT_EQ(ds.FieldByName(QStringLiteral("S")).AsString(), "O");
  ints.Write(ds.FieldByName(QStringLiteral("I")), Qt::Unchecked);
  texts.Write(ds.FieldByName(QStringLiteral("S")), Qt::PartiallyChecked);
  EXPECT_EQ(ds.FieldByName(QStringLiteral("I")).Value(), QVariant(0));
  EXPECT_TRUE(ds.FieldByName(QStringLiteral("S")).IsNull());
  ds.Post();
}
