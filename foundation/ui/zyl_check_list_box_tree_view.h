#pragma once
// A dataset check list that mirrors its selection in a tree view of the
// form: one node named after its label, with the checked captions below.
#include "foundation/ui/zyl_check_list_box.h"
#include <QtCore/QPointer>

class QTreeWidget;

class TZylCheckListBoxTreeView : public TZylDatasetCheckListBox {
  Q_OBJECT
public:
  explicit TZylCheckListBoxTreeView(QWidget* parent = nullptr);
  ~TZylCheckListBoxTreeView() override;

  QTreeWidget* TreeView() const;
  void SetTreeView(QTreeWidget* tree);

  void LoadDataset(DataSet& dataset, bool withNone = false) override;
  void CheckAll() override;
  void UnCheckAll() override;
  // The node named FieldLabel (the first found anywhere in the tree): gone
  // when the selection filters nothing, else a top-level node with the
  // checked captions sorted below it, the only one expanded.
  void RefreshTreeNode();

protected:
  void ClickCheck(int row) override;

private:
  QPointer<QTreeWidget> treeView_;
};
