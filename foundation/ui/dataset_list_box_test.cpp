/*
 * Checks the list box on small datasets kept in memory: the condition and label texts, the
 * refusals, the copying between lists and the splitting of long picks. The expected strings are
 * compared exactly, blanks included, so a change in the spacing of the condition shows up here.
 */
#include "foundation/ui/dataset_list_box.h"
#include "foundation/ui/filter_test_dataset.h"
#include "platform/base/errors.h"
#include "platform/testing/qt_printers.h"
#include <gtest/gtest.h>

namespace {
RowsDataSet classes() {
  return RowsDataSet(RowsDataSet::ReferenceColumns(), {{3, "6A"}, {5, "6B"}, {8, "5A"}});
}
}  // namespace

TEST(DatasetListBoxCondition, EveryItemCountsUnquoted) {
  RowsDataSet ds = classes();
  DatasetListBox list;
  list.Fieldname = QStringLiteral("DIVISION");
  list.FieldLabel = QStringLiteral("Classes");
  list.StringIdentifiers = true;  // kept, not used
  // Before loading, both texts must be empty even though the field and label are already set.
  EXPECT_EQ(list.GetSQLCondition(true), "");
  EXPECT_EQ(list.GetSelectionLabel(QStringLiteral("!")), "");

  list.LoadDataset(ds);
  EXPECT_EQ(list.GetSQLCondition(false), " DIVISION in (3,5,8)");
  // Two blanks follow "and": one ends the " and " prefix, the other starts the condition itself.
  EXPECT_EQ(list.GetSQLCondition(true), " and  DIVISION in (3,5,8)");
  EXPECT_EQ(list.GetSelectionLabel(QStringLiteral("!")), "Classes : 6A,6B,5A");
  QString where = QStringLiteral("A=1");
  list.AppendSQLCondition(where);
  EXPECT_EQ(where, "A=1 and  DIVISION in (3,5,8)");

  EXPECT_EQ(list.GetSQLConditionForField(QStringLiteral("I.DIVISION"), false), " I.DIVISION in (3,5,8)");
  // The name passed for one condition stays in the list, so later calls use it too.
  EXPECT_EQ(list.Fieldname, "I.DIVISION");
}

TEST(DatasetListBoxCondition, RefusesWhatCannotBeSpliced) {
  DatasetListBox list;
  list.Items().Add(QStringLiteral("3"), QStringLiteral("6A"));
  try {
    list.GetSQLCondition(false);
    FAIL() << "no field name";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "Fieldname non renseigné");
  }
  list.Fieldname = QStringLiteral("DIVISION");
  // The id would close the "in" list and add a condition of its own; building the SQL must raise
  // an Error instead of joining it in.
  list.Items().Add(QStringLiteral("3) or (1=1"), QStringLiteral("?"));
  EXPECT_THROW(list.GetSQLCondition(false), Error);
}

TEST(DatasetListBoxItems, RemovalsKeepTheListsParallelAndAssignFillsTheBlanks) {
  RowsDataSet ds = classes();
  DatasetListBox source;
  source.Fieldname = QStringLiteral("DIVISION");
  source.FieldLabel = QStringLiteral("Classes");
  source.LoadDataset(ds);
  source.Items().Add(QStringLiteral("9"), QStringLiteral("4B"));
  // The list holds ids 3, 5, 8 and 9 at this point. Rows 3 and 0 go, the repeated 3 removes
  // nothing more, and the row numbers refer to the list as it was before the call, so 5 and 8
  // remain.
  source.Items().RemoveRows({3, 0, 3});
  EXPECT_EQ(source.Items().GetIDs(), QStringList({"5", "8"}));
  EXPECT_EQ(source.Items().GetCaptions(), QStringList({"6B", "5A"}));

  DatasetListBox copy;
  // The label is set beforehand and must survive the copy, while the empty field name is taken
  // from the source.
  copy.FieldLabel = QStringLiteral("Divisions");
  copy.AssignFrom(source);
  EXPECT_EQ(copy.Items().GetIDs(), source.Items().GetIDs());
  EXPECT_EQ(copy.Fieldname, "DIVISION");
  EXPECT_EQ(copy.FieldLabel, "Divisions");
}

// The database takes at most 1500 values in one "in" list: a longer pick is
// written as lists of 1000 joined by "or", every item in exactly one.
TEST(DatasetListBoxCondition, ALongPickIsWrittenAsListsTheDatabaseTakes) {
  DatasetListBox list;
  list.Fieldname = QStringLiteral("INDIVIDU.ID");
  for (int i = 1; i <= 2400; ++i) list.Items().Add(QString::number(i), QStringLiteral("x"));
  const QString condition = list.GetSQLCondition(false);
  ASSERT_TRUE(condition.startsWith(QStringLiteral(" (INDIVIDU.ID in (1,"))) << condition.left(40).toStdString();
  ASSERT_TRUE(condition.endsWith(QStringLiteral(",2400))")));
  // Drops the leading " (" (two characters) and the closing ")", hence size minus 3, then cuts the
  // rest into its single lists.
  const QStringList listes = condition.mid(2, condition.size() - 3).split(QStringLiteral(" or "));
  ASSERT_EQ(listes.size(), 3);
  int vus = 0;
  for (const QString& l : listes) {
    ASSERT_TRUE(l.startsWith(QStringLiteral("INDIVIDU.ID in ("))) << l.left(30).toStdString();
    // "INDIVIDU.ID in (" is 16 characters long; with the closing parenthesis that makes 17 to take
    // off.
    const QStringList ids = l.mid(16, l.size() - 17).split(QLatin1Char(','));
    EXPECT_LE(ids.size(), 1000);
    // The counter runs on across the lists, so a lost, repeated or misplaced id breaks the
    // sequence 1 to 2400.
    for (const QString& id : ids) EXPECT_EQ(id.toInt(), ++vus);
  }
  EXPECT_EQ(vus, 2400);
  // 1000 or fewer: one list, as before.
  DatasetListBox court;
  court.Fieldname = QStringLiteral("INDIVIDU.ID");
  // Exactly 1000 items is the largest pick tested as a single list, without "or" or outer
  // parentheses.
  for (int i = 1; i <= 1000; ++i) court.Items().Add(QString::number(i), QStringLiteral("x"));
  EXPECT_FALSE(court.GetSQLCondition(true).contains(QStringLiteral(" or ")));
  EXPECT_TRUE(court.GetSQLCondition(true).startsWith(QStringLiteral(" and  INDIVIDU.ID in (1,2,")));
}
