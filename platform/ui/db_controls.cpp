/*
 * Binds multi-line text, radio buttons and a lookup list to one dataset field each; the masked
 * edit takes its binding from TDBEdit. The link's data-change callback fills the widget, and its
 * update callback writes the widget's value to the field. A user's change first asks the link for
 * edit mode and shows the field again if refused. Choices are written at once, typed text when the
 * memo loses focus or the link asks for it. The showing_ flag keeps changes made by code from
 * being taken for the user's.
 */
#include "platform/ui/db_controls.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

// ---------------------------------------------------------------- memo

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent) {
  link_.OnDataChange = [this] { showField(); };
  link_.OnUpdateData = [this] {
    if (Field* f = link_.GetField()) f->SetAsString(toPlainText());
  };
  link_.OnEditingChange = [this] { setReadOnly(!link_.CanModify()); };
  connect(this, &QPlainTextEdit::textChanged, this, &TDBMemo::textTyped);
  showField();
}

TDBMemo::~TDBMemo() = default;

void TDBMemo::SetDataSet(DataSet* dataSet) {
  link_.SetDataSet(dataSet);
  showField();
}

void TDBMemo::showField() {
  // setPlainText emits textChanged; without the flag, merely showing a record would put it in edit
  // mode.
  showing_ = true;
  const Field* f = link_.GetField();
  setPlainText(f ? f->AsString() : QString());
  setReadOnly(!link_.CanModify());
  showing_ = false;
}

void TDBMemo::textTyped() {
  if (showing_) return;
  // The text has already changed when this runs, so a refusal has to restore the field's value.
  if (!link_.Edit()) {
    showField();
    return;
  }
  const Field* f = link_.GetField();
  // MaxLength comes before the field's size, and with neither there is no limit. At a limit of 5,
  // "abcdefg" becomes "abcde". Replacing the text sends the caret to the start, so it is put back
  // at the end.
  const int max = MaxLength > 0 ? MaxLength : (f ? f->Size() : 0);
  if (max > 0 && toPlainText().size() > max) {
    showing_ = true;
    const QString cut = toPlainText().left(max);
    setPlainText(cut);
    QTextCursor c = textCursor();
    c.movePosition(QTextCursor::End);
    setTextCursor(c);
    showing_ = false;
  }
  link_.Modified();
}

void TDBMemo::focusOutEvent(QFocusEvent* event) {
  // A refused value must not keep the base class from handling the loss of focus.
  try {
    link_.UpdateRecord();
  } catch (...) {
  }
  QPlainTextEdit::focusOutEvent(event);
}

// ---------------------------------------------------------------- radio group

TDBRadioGroup::TDBRadioGroup(QWidget* parent)
    : QGroupBox(parent), buttons_(new QButtonGroup(this)), layout_(new QVBoxLayout(this)) {
  buttons_->setExclusive(true);
  layout_->setContentsMargins(6, 4, 6, 4);
  layout_->setSpacing(2);
  link_.OnDataChange = [this] { showField(); };
  link_.OnUpdateData = [this] {
    Field* f = link_.GetField();
    if (!f) return;
    if (ItemIndex() < 0) f->Clear();
    else f->SetAsString(Value());
  };
  connect(buttons_, &QButtonGroup::idClicked, this, &TDBRadioGroup::chosen);
}

TDBRadioGroup::~TDBRadioGroup() = default;

void TDBRadioGroup::SetDataSet(DataSet* dataSet) {
  link_.SetDataSet(dataSet);
  showField();
}

void TDBRadioGroup::SetItems(const QStringList& items, const QStringList& values) {
  // buttons() returns a list of its own, so buttons can leave the group during the loop.
  for (QAbstractButton* b : buttons_->buttons()) {
    buttons_->removeButton(b);
    delete b;
  }
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], this);
    b->setObjectName(objectName() + QString::number(i));
    buttons_->addButton(b, i);
    layout_->addWidget(b);
  }
  values_.clear();
  // Items beyond the values given write their index: three items with only "A" write "A", "1" and
  // "2".
  for (int i = 0; i < items.size(); ++i) values_ << (i < values.size() ? values[i] : QString::number(i));
  showField();
}

int TDBRadioGroup::ItemIndex() const { return buttons_->checkedId(); }

void TDBRadioGroup::SetItemIndex(int index) {
  showing_ = true;
  if (QAbstractButton* b = buttons_->button(index)) {
    b->setChecked(true);
  } else if (QAbstractButton* c = buttons_->checkedButton()) {
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for that one step.
    buttons_->setExclusive(false);
    c->setChecked(false);
    buttons_->setExclusive(true);
  }
  showing_ = false;
}

QString TDBRadioGroup::Value() const { return ItemIndex() < 0 ? QString() : values_.value(ItemIndex()); }

void TDBRadioGroup::showField() {
  const Field* f = link_.GetField();
  // A value missing from the list gives -1 from indexOf, which unchecks everything, as Null does.
  SetItemIndex(f && !f->IsNull() ? int(values_.indexOf(f->AsString())) : -1);
}

void TDBRadioGroup::chosen(int index) {
  if (showing_) return;
  if (!link_.Edit()) {
    showField();
    return;
  }
  SetItemIndex(index);
  link_.Modified();
  // Written before OnClick runs, so that the handler reads the new value from the field.
  link_.UpdateRecord();
  if (OnClick) OnClick();
}

// ---------------------------------------------------------------- masked edit

TDBMaskEdit::TDBMaskEdit(QWidget* parent) : TDBEdit(parent) {}

// ---------------------------------------------------------------- lookup combo

TDBLookupCombo::TDBLookupCombo(QWidget* parent) : QComboBox(parent) {
  link_.OnDataChange = [this] { showField(); };
  link_.OnUpdateData = [this] {
    Field* f = link_.GetField();
    if (!f) return;
    // The empty entry carries an invalid QVariant, which is how choosing it becomes Null.
    const QVariant key = currentData();
    if (!key.isValid() || key.isNull()) f->Clear();
    else f->SetValue(key);
  };
  connect(this, QOverload<int>::of(&QComboBox::activated), this, &TDBLookupCombo::chosen);
}

TDBLookupCombo::~TDBLookupCombo() = default;

void TDBLookupCombo::SetDataSet(DataSet* dataSet) {
  link_.SetDataSet(dataSet);
  showField();
}

void TDBLookupCombo::SetListSource(DataSet* list, const QString& keyField, const QString& listField,
                                   const QString& emptyText) {
  list_ = list;
  keyField_ = keyField;
  listField_ = listField;
  emptyText_ = emptyText;
  ReloadList();
}

void TDBLookupCombo::ReloadList() {
  showing_ = true;
  clear();
  // Added even when the list is closed: index 0 stands for no value, and showField starts its
  // search at 1.
  addItem(emptyText_, QVariant());
  if (list_ && list_->Active()) {
    const Field* key = list_->FindField(keyField_);
    const Field* text = list_->FindField(listField_);
    if (key && text)
      for (int row = 0; row < list_->RecordCount(); ++row)
        addItem(list_->ValueAt(row, *text).toString(), list_->ValueAt(row, *key));
  }
  showing_ = false;
  // Refilling loses the selection, so it is found again from the field.
  showField();
}

void TDBLookupCombo::showField() {
  showing_ = true;
  const Field* f = link_.GetField();
  int index = 0;
  if (f && !f->IsNull()) {
    // An unknown key selects nothing (-1), unlike Null, which selects entry 0. Keys are compared
    // as text, so an integer 7 matches a field reading "7".
    index = -1;
    for (int i = 1; i < count(); ++i)
      if (itemData(i).toString() == f->AsString()) {
        index = i;
        break;
      }
  }
  setCurrentIndex(index);
  showing_ = false;
}

void TDBLookupCombo::chosen(int index) {
  if (showing_) return;
  if (!link_.Edit()) {
    showField();
    return;
  }
  // A click has already moved the selection, but the Delete key has not.
  setCurrentIndex(index);
  link_.Modified();
  link_.UpdateRecord();
  if (OnClick) OnClick();
}

void TDBLookupCombo::keyPressEvent(QKeyEvent* event) {
  // Delete follows the same path as picking the empty entry, refusal included. An editable combo
  // keeps the key for its text.
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && !isEditable()) {
    chosen(0);
    event->accept();
    return;
  }
  QComboBox::keyPressEvent(event);
}
