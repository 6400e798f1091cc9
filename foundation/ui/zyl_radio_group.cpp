/*
 * Keeps a set of radio buttons, their captions and their sort fields in step, and turns the
 * checked button into an ORDER BY text. A button's id in the group is its caption's index, and the
 * same index finds its field list, so adding and clearing must treat them together. Each change of
 * the items or of the column count places all the buttons again.
 */
#include "foundation/ui/zyl_radio_group.h"
#include "foundation/ui/single_choice_conditions.h"
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QGridLayout>

TZylRadioGroup::TZylRadioGroup(QWidget* parent)
    : QGroupBox(parent), group_(new QButtonGroup(this)), layout_(new QGridLayout(this)) {
  group_->setExclusive(true);
}

TZylRadioGroup::~TZylRadioGroup() = default;

void TZylRadioGroup::AjouterItem(const QString& caption) {
  auto* button = new QRadioButton(caption, this);
  // The size is read before the caption is appended, so the first button gets id 0 and the name
  // Tri0.
  button->setObjectName(QStringLiteral("Tri%1").arg(captions_.size()));
  group_->addButton(button, int(captions_.size()));
  captions_ << caption;
  placer();
}

void TZylRadioGroup::SetColumns(int columns) {
  // At least 1, since placer() divides by it.
  columns_ = qMax(1, columns);
  placer();
}

// Item i stands in column i / rows, row i % rows, rows being the items
// divided by the columns, rounded up.
void TZylRadioGroup::placer() {
  const QList<QAbstractButton*> boutons = group_->buttons();
  // This takes the button out of the layout only; it stays alive and in the group.
  for (QAbstractButton* b : boutons) layout_->removeWidget(b);
  const int n = int(boutons.size());
  // With 5 items in 4 columns this is (5 + 3) / 4 = 2 rows, so item 3 goes to row 1, column 1.
  const int lignes = qMax(1, (n + columns_ - 1) / columns_);
  for (QAbstractButton* b : boutons) {
    const int i = group_->id(b);
    layout_->addWidget(b, i % lignes, i / lignes);
  }
  // Equal columns, as wide as the group allows.
  for (int c = 0; c < layout_->columnCount(); ++c) layout_->setColumnStretch(c, c < columns_ ? 1 : 0);
}

void TZylRadioGroup::AjouterTri(const QString& caption, const QString& orderByFields) {
  AjouterItem(caption);
  // Appended at the end, so it matches its caption only when each earlier caption has a list too.
  ItemsOrderByFieldLists << orderByFields;
}

void TZylRadioGroup::ClearTris() {
  // buttons() returns a list of its own, so the loop is not disturbed as buttons leave the group.
  for (QAbstractButton* b : group_->buttons()) {
    group_->removeButton(b);
    delete b;
  }
  captions_.clear();
  ItemsOrderByFieldLists.clear();
  placer();
}

// -1 when no button is checked.
int TZylRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TZylRadioGroup::SetItemIndex(int index) {
  // An index without a button, such as -1, falls through and clears the choice.
  if (QAbstractButton* b = group_->button(index)) {
    b->setChecked(true);
    return;
  }
  // An exclusive group keeps its checked button: it must stop being exclusive to lose it.
  if (QAbstractButton* checked = group_->checkedButton()) {
    group_->setExclusive(false);
    checked->setChecked(false);
    group_->setExclusive(true);
  }
}

QString TZylRadioGroup::GetSelectedCaption() const {
  const int i = ItemIndex();
  return i >= 0 && i < captions_.size() ? captions_[i] : QString();
}

QString TZylRadioGroup::GetOrderByFields() const { return OrderByFields(captions_, ItemsOrderByFieldLists, ItemIndex()); }

QString TZylRadioGroup::GetOrderBy(bool withKeyword) const { return OrderByClause(GetOrderByFields(), withKeyword); }
