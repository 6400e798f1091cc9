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
  EXPECT_EQ(list.GetSQLCondition(true), "");
  EXPECT_EQ(list.GetSelectionLabel(QStringLiteral("!")), "");

  list.LoadDataset(ds);
  EXPECT_EQ(list.GetSQLCondition(false), " DIVISION in (3,5,8)");
  EXPECT_EQ(list.GetSQLCondition(true), " and  DIVISION in (3,5,8)");
  EXPECT_EQ(list.GetSelectionLabel(QStringLiteral("!")), "Classes : 6A,6B,5A");
  QString where = QStringLiteral("A=1");
  list.AppendSQLCondition(where);
  EXPECT_EQ(where, "A=1 and  DIVISION in (3,5,8)");

  EXPECT_EQ(list.GetSQLConditionForField(QStringLiteral("I.DIVISION"), false), " I.DIVISION in (3,5,8)");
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
  source.Items().RemoveRows({3, 0, 3});
  EXPECT_EQ(source.Items().GetIDs(), QStringList({"5", "8"}));
  EXPECT_EQ(source.Items().GetCaptions(), QStringList({"6B", "5A"}));

  DatasetListBox copy;
  copy.FieldLabel = QStringLiteral("Divisions");
  copy.AssignFrom(source);
  EXPECT_EQ(copy.Items().GetIDs(), source.Items().GetIDs());
  EXPECT_EQ(copy.Fieldname, "DIVISION");
  EXPECT_EQ(copy.FieldLabel, "Divisions");
}
