/*
 * Exercises the combo's row list without a widget. A table of cases builds the same small list
 * each time, with special rows by flag and one ordinary row last, and compares the condition of
 * one row. The other tests follow a single list through settings, load and clear, where the order
 * of calls matters, and check the text and number helpers.
 */
#include "foundation/ui/combo_items.h"
#include "foundation/ui/filter_test_dataset.h"
#include "platform/base/errors.h"
#include "platform/testing/qt_printers.h"
#include <gtest/gtest.h>

struct ComboCase {
  const char* name;
  bool noChoice;
  bool withNone;
  bool stringIds;
  // A row position that counts the special rows: the ordinary row is 2 with both flags on and 0
  // with neither.
  int selected;
  bool withAnd;
  QString expected;
};

// GoogleTest finds this overload by argument type and shows the case name in failure messages
// instead of raw bytes.
void PrintTo(const ComboCase& c, std::ostream* os) { *os << c.name; }

class ComboCondition : public ::testing::TestWithParam<ComboCase> {};

TEST_P(ComboCondition, GivesTheConditionOfTheSelectedItem) {
  const ComboCase& c = GetParam();
  ComboItems items;
  items.Fieldname = QStringLiteral("REGIME");
  items.StringIdentifiers = c.stringIds;
  items.SetNoChoiceAllowed(c.noChoice);
  items.SetWithNoneSelection(c.withNone);
  items.Clear();
  // The apostrophe in the string identifier makes the quoting visible: O'B has to come out as
  // 'O''B'.
  items.AjouterItem(c.stringIds ? QStringLiteral("O'B") : QStringLiteral("12"), QStringLiteral("Demi-pension"));
  EXPECT_EQ(items.SQLCondition(c.selected, c.withAnd), c.expected);
}

// The lambda turns each case name into part of the test name, so names must be unique and hold no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComboCondition,
    ::testing::Values(ComboCase{"NoChoiceItem", true, true, false, 0, true, ""},
                      ComboCase{"NoneItemAfterNoChoice", true, true, false, 1, false, "REGIME is null"},
                      ComboCase{"OrdinaryAfterBoth", true, true, false, 2, false, "REGIME=12"},
                      ComboCase{"OrdinaryWithAnd", true, true, false, 2, true, " and REGIME=12"},
                      ComboCase{"NoneItemFirst", false, true, false, 0, true, " and REGIME is null"},
                      ComboCase{"OrdinaryAlone", false, false, false, 0, false, "REGIME=12"},
                      ComboCase{"StringIdentifierQuoted", false, false, true, 0, false, "REGIME='O''B'"},
                      ComboCase{"NothingSelected", false, false, false, -1, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComboItemsRules, SpecialItemsComeBackWithClearAndLoad) {
  ComboItems items;
  items.SetNoChoiceAllowed(true);
  items.SetWithNoneSelection(true);
  EXPECT_EQ(items.Count(), 2);  // no ordinary item yet: the special ones follow the settings
  EXPECT_EQ(items.Caption(0), " ");
  EXPECT_EQ(items.Caption(1), "Aucun");
  items.AjouterItem(QStringLiteral("3"), QStringLiteral("Externe"));
  items.SetNoChoiceDesignation(QStringLiteral("Tous"));  // too late: a list in use keeps its items
  EXPECT_EQ(items.Caption(0), " ");

  RowsDataSet ds(RowsDataSet::ReferenceColumns(), {{4, "Interne"}, {5, "Demi-pension"}});
  items.LoadDataset(ds);
  // The two empty identifiers belong to the special rows; the numbers 4 and 5 of the dataset
  // arrive as text.
  EXPECT_EQ(items.ItemsIDs(), QStringList({"", "", "4", "5"}));
  // The designation set earlier appears now because loading rebuilds the special rows from the
  // current settings.
  EXPECT_EQ(items.Caption(0), "Tous");
  EXPECT_EQ(items.IndexOfID(QStringLiteral("5")), 3);
  EXPECT_EQ(items.IndexOfID(QStringLiteral("6")), -1);

  items.Fieldname = QStringLiteral("R");
  items.Clear();
  EXPECT_EQ(items.ItemsIDs(), QStringList({"", ""}));
  items.AjouterItem(QStringLiteral("x"), QStringLiteral("?"));
  // Row 2 is the first after the two special rows, and StringIdentifiers is still false, so "x" is
  // taken as a number and refused.
  EXPECT_THROW(items.SQLCondition(2, false), Error);  // not a number: never spliced
}

TEST(ComboItemsRules, IntIdAndCriteriaText) {
  EXPECT_EQ(ComboItems::IntID(QStringLiteral("42")), 42);
  EXPECT_EQ(ComboItems::IntID(QString()), -1);
  // The whole text must be a number: "4B" does not count as 4.
  EXPECT_EQ(ComboItems::IntID(QStringLiteral("4B")), -1);

  ComboItems items;
  EXPECT_EQ(items.SelectionLabel(QStringLiteral("Interne"), QStringLiteral(" ; ")), "Interne ; ");
  items.FieldLabel = QStringLiteral("Régime");
  EXPECT_EQ(items.SelectionLabel(QStringLiteral("Interne"), QStringLiteral(" ; ")), "Régime : Interne ; ");
  EXPECT_EQ(items.SelectionLabel(QStringLiteral("Aucun"), QString()), "Régime : Aucun");
  // A single space is the default caption of the "no choice" row, so choosing that row adds
  // nothing to the criteria.
  EXPECT_EQ(items.SelectionLabel(QStringLiteral(" "), QStringLiteral(" ; ")), "");
  EXPECT_EQ(items.SelectionLabel(QStringLiteral("   "), QStringLiteral(" ; ")), "");
}
