#include "foundation/ui/zyl_radio_group.h"
#include "foundation/ui/single_choice_conditions.h"
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

TZylRadioGroup::TZylRadioGroup(QWidget* parent)
    : QGroupBox(parent), group_(new QButtonGroup(this)), layout_(new QVBoxLayout(this)) {
  group_->setExclusive(true);
}

TZylRadioGroup::~TZylRadioGroup() = default;

void TZylRadioGroup::AjouterItem(const QString& caption) {
  auto* button = new QRadioButton(caption, this);
  button->setObjectName(QStringLiteral("Tri%1").arg(captions_.size()));
  group_->addButton(button, int(captions_.size()));
  layout_->addWidget(button);
  captions_ << caption;
}

void TZylRadioGroup::AjouterTri(const QString& caption, const QString& orderByFields) {
  AjouterItem(caption);
  ItemsOrderByFieldLists << orderByFields;
}

void TZylRadioGroup::ClearTris() {
  for (QAbstractButton* b : group_->buttons()) {
    group_->removeButton(b);
    delete b;
  }
  captions_.clear();
  ItemsOrderByFieldLists.clear();
}

int TZylRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TZylRadioGroup::SetItemIndex(int index) {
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
