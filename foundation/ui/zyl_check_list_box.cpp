#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/exception_boundary.h"

TZylCheckListBox::TZylCheckListBox(QWidget* parent)
    : QListView(parent), own_(std::make_unique<CheckListItems>()), items_(own_.get()) {
  setup();
}

TZylCheckListBox::TZylCheckListBox(CheckListItems& items, QWidget* parent) : QListView(parent), items_(&items) {
  setup();
}

TZylCheckListBox::~TZylCheckListBox() { setModel(nullptr); }

void TZylCheckListBox::setup() {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformItemSizes(true);
  setModel(items_);
  // A click runs inside the view's event handler: nothing may escape to Qt.
  connect(items_, &CheckListItems::CheckClicked, this, GuardedSlot([this](int row) { ClickCheck(row); }));
}

void TZylCheckListBox::SetColumns(int columns) {
  const bool several = columns > 1;
  setFlow(QListView::TopToBottom);
  setWrapping(several);
  setResizeMode(several ? QListView::Adjust : QListView::Fixed);
  // With uniform sizes a column is as wide as the last item, which cuts the
  // longer names before it; a single column spans the whole view anyway.
  setUniformItemSizes(!several);
}

void TZylCheckListBox::ClickCheck(int row) {
  if (OnClickCheck) OnClickCheck(row);
}

// The rules are built first so that the list can show their items.
TZylDatasetCheckListBox::TZylDatasetCheckListBox(QWidget* parent)
    : TZylDatasetCheckListBox(std::make_unique<DatasetCheckList>(), parent) {}

TZylDatasetCheckListBox::TZylDatasetCheckListBox(std::unique_ptr<DatasetCheckList> rules, QWidget* parent)
    : TZylCheckListBox(rules->Items(), parent), rules_(std::move(rules)) {}

TZylDatasetCheckListBox::~TZylDatasetCheckListBox() { setModel(nullptr); }
