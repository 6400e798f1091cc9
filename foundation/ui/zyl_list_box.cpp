/*
 * Sets up a list view over a ListBoxItems model, either its own or one lent by a subclass, and
 * removes the selected rows from it.
 */
#include "foundation/ui/zyl_list_box.h"
#include <QtCore/QItemSelectionModel>

TZylListBox::TZylListBox(QWidget* parent)
    : QListView(parent), own_(std::make_unique<ListBoxItems>()), items_(own_.get()) {
  setup();
}

TZylListBox::TZylListBox(ListBoxItems& items, QWidget* parent) : QListView(parent), items_(&items) { setup(); }

TZylListBox::~TZylListBox() { setModel(nullptr); }

void TZylListBox::setup() {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setModel(items_);
}

void TZylListBox::SupprimerSelection() {
  if (selectionMode() == QAbstractItemView::SingleSelection || selectionMode() == QAbstractItemView::NoSelection) {
    if (currentIndex().isValid()) items_->Remove(currentIndex().row());
    return;
  }
  // The rows are gathered first and removed in one call, since removing one by one would shift the
  // rows still to go.
  QList<int> rows;
  for (const QModelIndex& i : selectionModel()->selectedIndexes()) rows << i.row();
  items_->RemoveRows(rows);
}

// The rules are built first so that the list can show their items.
TZylDatasetListBox::TZylDatasetListBox(QWidget* parent)
    : TZylDatasetListBox(std::make_unique<DatasetListBox>(), parent) {}

// The base is built before rules_ is moved into; the items stay valid because the move passes on
// the pointer, not the object.
TZylDatasetListBox::TZylDatasetListBox(std::unique_ptr<DatasetListBox> rules, QWidget* parent)
    : TZylListBox(rules->Items(), parent), rules_(std::move(rules)) {}

TZylDatasetListBox::~TZylDatasetListBox() { setModel(nullptr); }
