/*
 * Exercises the check lists and the list box as a user would, on a small in-memory dataset. The
 * CheckListTree tests follow a key press from the list through the tree node to the form's
 * callback, and check where that node is created, found and removed. The other tests cover
 * deleting several selected rows and the width of columns.
 */
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/filter_test_dataset.h"
#include "foundation/ui/zyl_check_list_box_tree_view.h"
#include "foundation/ui/zyl_list_box.h"
#include "platform/testing/qt_printers.h"
#include <QtCore/QItemSelectionModel>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

namespace {
// Identifier order and alphabetical order differ here, so the tests can tell sorted captions from
// rows in dataset order.
RowsDataSet regimes() {
  return RowsDataSet(RowsDataSet::ReferenceColumns(),
                     {{1, "Externe"}, {2, "Demi-pension"}, {3, "Interne"}, {4, "Commensal"}});
}

// The user's way: the row made current, then the space bar on the list.
void toggleByKey(QAbstractItemView& view, int row) {
  view.setCurrentIndex(view.model()->index(row, 0));
  QTest::keyClick(&view, Qt::Key_Space);
}

QStringList childTexts(const QTreeWidgetItem* node) {
  QStringList out;
  for (int i = 0; i < node->childCount(); ++i) out << node->child(i)->text(0);
  return out;
}
}  // namespace

// Links a tree that already has an expanded node of its own to an empty check list; each test
// loads the list itself.
class CheckListTree : public ::testing::Test {
protected:
  void SetUp() override {
    tree.setHeaderHidden(true);
    autre = new QTreeWidgetItem(&tree, QStringList{"Classes"});
    new QTreeWidgetItem(autre, QStringList{"6A"});
    // Expanded on purpose, so that a test can see the refresh collapse it.
    autre->setExpanded(true);
    list.SetFieldLabel(QStringLiteral("Régimes"));
    list.SetFieldname(QStringLiteral("REGIME"));
    list.SetTreeView(&tree);
  }

  // Looks the node up afresh at each call, as a refresh may delete or create it; null when there
  // is none.
  QTreeWidgetItem* node() {
    const auto found = tree.findItems(QStringLiteral("Régimes"), Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }

  RowsDataSet ds = regimes();
  QTreeWidget tree;
  QTreeWidgetItem* autre = nullptr;
  TZylCheckListBoxTreeView list;
};

TEST_F(CheckListTree, MirrorsTheSelectionBeforeTheFormHearsOfTheClick) {
  list.LoadDataset(ds, false);
  EXPECT_EQ(node(), nullptr);  // all checked: nothing filtered, no node
  EXPECT_EQ(tree.topLevelItemCount(), 1);

  QStringList seenByForm;
  int clicks = 0;
  list.OnClickCheck = [&](int) {
    ++clicks;
    // Captured inside the callback: the captions are already up to date there only if the tree is
    // refreshed before the form is told.
    seenByForm = node() ? childTexts(node()) : QStringList();
  };
  toggleByKey(list, 0);  // Externe unchecked
  EXPECT_EQ(clicks, 1);
  ASSERT_NE(node(), nullptr);
  // The captions are sorted, while the SQL condition below keeps the identifiers in row order.
  EXPECT_EQ(seenByForm, QStringList({"Commensal", "Demi-pension", "Interne"}));
  EXPECT_EQ(node()->parent(), nullptr);
  EXPECT_TRUE(node()->isExpanded());
  EXPECT_FALSE(autre->isExpanded());  // the rest of the tree collapsed
  EXPECT_EQ(list.GetSQLCondition(false), " (REGIME in (2,3,4)) ");

  toggleByKey(list, 2);  // Interne unchecked: the children are rebuilt
  EXPECT_EQ(childTexts(node()), QStringList({"Commensal", "Demi-pension"}));
  EXPECT_EQ(tree.topLevelItemCount(), 2);

  // With nothing checked there is no filter either, so the node goes just as when everything is
  // checked.
  list.UnCheckAll();
  EXPECT_EQ(node(), nullptr);
  EXPECT_EQ(clicks, 2);  // code, not the user
}

TEST_F(CheckListTree, UsesTheNodeOfThatNameWhereverItIs) {
  // The none item takes row 0 and pushes Externe to row 1, so unchecking row 0 leaves the four
  // regimes checked.
  list.LoadDataset(ds, true);
  // A node of that name the form put deep in its tree.
  auto* deep = new QTreeWidgetItem(autre, QStringList{"Régimes"});
  new QTreeWidgetItem(deep, QStringList{"ancien"});
  toggleByKey(list, 0);  // the none item unchecked
  ASSERT_EQ(node(), deep);
  EXPECT_EQ(childTexts(deep), QStringList({"Commensal", "Demi-pension", "Externe", "Interne"}));
  EXPECT_TRUE(deep->isExpanded());
  list.CheckAll();
  EXPECT_EQ(node(), nullptr);
  // Only "6A" is left: the node the form had placed was deleted, not just emptied.
  EXPECT_EQ(autre->childCount(), 1);
}

TEST(ZylListBox, DeletesTheSelectionFromTheLast) {
  TZylDatasetListBox list;
  RowsDataSet ds = regimes();
  list.LoadDataset(ds);
  list.selectionModel()->select(list.model()->index(1, 0), QItemSelectionModel::Select);
  list.selectionModel()->select(list.model()->index(3, 0), QItemSelectionModel::Select);
  // Rows 1 and 3 go. Removing row 1 first would move Commensal from row 3 to row 2, and the second
  // removal would miss it.
  list.SupprimerSelection();
  EXPECT_EQ(list.GetIDs(), QStringList({"1", "3"}));
  EXPECT_EQ(list.Items().GetCaptions(), QStringList({"Externe", "Interne"}));

  list.setSelectionMode(QAbstractItemView::SingleSelection);
  list.setCurrentIndex(list.model()->index(0, 0));
  list.SupprimerSelection();
  EXPECT_EQ(list.GetIDs(), QStringList({"3"}));
}

// In columns, every name is shown whole: a column is as wide as its longest
// item, not as the last one.
TEST(ZylCheckListBox, ColumnsAreAsWideAsTheirLongestName) {
  TZylCheckListBox list;
  list.SetColumns(2);
  list.resize(500, 200);
  list.Items().Add(QStringLiteral("0"), QStringLiteral("Aucun"));
  list.Items().Add(QStringLiteral("2"), QStringLiteral("Collège Les Tilleuls de la vallée"));
  // The longest name is not the last one, so a column sized on this item would cut it.
  list.Items().Add(QStringLiteral("1"), QStringLiteral("Lycée Moulin"));
  list.show();
  // Lets the view lay its items out before their rectangles are measured.
  QApplication::processEvents();
  const QFontMetrics fm(list.font());
  for (int row = 0; row < list.model()->rowCount(); ++row) {
    const QModelIndex i = list.model()->index(row, 0);
    EXPECT_GT(list.visualRect(i).width(), fm.horizontalAdvance(i.data().toString())) << row;
  }
}
