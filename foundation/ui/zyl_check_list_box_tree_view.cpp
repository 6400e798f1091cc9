/*
 * Keeps one node of a form's tree in step with the checks of a dataset list. Loading through
 * LoadDataset, checking or unchecking everything and user clicks all end in RefreshTreeNode, which
 * finds the node by the field label and rebuilds it from the rules. Without a tree it does
 * nothing.
 */
#include "foundation/ui/zyl_check_list_box_tree_view.h"
#include <QtWidgets/QTreeWidget>

namespace {
void expandAll(QTreeWidgetItem* item) {
  item->setExpanded(true);
  for (int i = 0; i < item->childCount(); ++i) expandAll(item->child(i));
}
}  // namespace

TZylCheckListBoxTreeView::TZylCheckListBoxTreeView(QWidget* parent) : TZylDatasetCheckListBox(parent) {}

TZylCheckListBoxTreeView::~TZylCheckListBoxTreeView() = default;

QTreeWidget* TZylCheckListBoxTreeView::TreeView() const { return treeView_; }

void TZylCheckListBoxTreeView::SetTreeView(QTreeWidget* tree) { treeView_ = tree; }

void TZylCheckListBoxTreeView::LoadDataset(DataSet& dataset, bool withNone) {
  TZylDatasetCheckListBox::LoadDataset(dataset, withNone);
  RefreshTreeNode();
}

void TZylCheckListBoxTreeView::CheckAll() {
  TZylDatasetCheckListBox::CheckAll();
  RefreshTreeNode();
}

void TZylCheckListBoxTreeView::UnCheckAll() {
  TZylDatasetCheckListBox::UnCheckAll();
  RefreshTreeNode();
}

void TZylCheckListBoxTreeView::ClickCheck(int row) {
  // Comes before the base call, which runs OnClickCheck: the form's handler then sees the tree
  // already updated.
  RefreshTreeNode();
  TZylDatasetCheckListBox::ClickCheck(row);
}

void TZylCheckListBoxTreeView::RefreshTreeNode() {
  if (!treeView_) return;
  const QString label = FieldLabel();
  const QList<QTreeWidgetItem*> found =
      treeView_->findItems(label, Qt::MatchExactly | Qt::MatchCaseSensitive | Qt::MatchRecursive, 0);
  QTreeWidgetItem* node = found.isEmpty() ? nullptr : found.first();
  const std::optional<QStringList> children = Rules().TreeNodeChildren();
  // No value means the selection filters nothing; deleting a null node is harmless.
  if (!children) {
    delete node;
    return;
  }
  if (!node) node = new QTreeWidgetItem(treeView_, QStringList{label});
  // The old captions are detached and freed first, otherwise each refresh would add to them.
  qDeleteAll(node->takeChildren());
  for (const QString& caption : *children) new QTreeWidgetItem(node, QStringList{caption});
  treeView_->collapseAll();
  // A node found deep in the tree must be seen too.
  for (QTreeWidgetItem* up = node->parent(); up; up = up->parent()) up->setExpanded(true);
  expandAll(node);
}
