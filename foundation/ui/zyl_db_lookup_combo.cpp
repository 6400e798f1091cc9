/*
 * Ties a combo box to one field through link_ and fills its entries from a second dataset through
 * ListLink. Changes in the list dataset go through reload(), which rebuilds the entries and ends
 * in showField(); changes in the record go to showField() alone. The user's choice travels the
 * other way, through choose(), into the field. showing_ marks the spans where the code itself
 * moves the index.
 */
#include "foundation/ui/zyl_db_lookup_combo.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/data/data_link.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include <QtGui/QKeyEvent>

class TZylDBLookupCombo::ListLink : public DataLink {
public:
  explicit ListLink(TZylDBLookupCombo& combo) : combo_(combo) {}
  void ActiveChanged() override { combo_.reload(); }
  void DataSetChanged() override { combo_.reload(); }

private:
  TZylDBLookupCombo& combo_;
};

TZylDBLookupCombo::TZylDBLookupCombo(QWidget* parent) : QComboBox(parent), list_(std::make_unique<ListLink>(*this)) {
  link_.OnDataChange = [this] { showField(); };
  connect(this, &QComboBox::activated, this, [this](int index) { choose(index); });
  reload();
}

TZylDBLookupCombo::~TZylDBLookupCombo() {
  // Both links call back into this object, so they are detached before its members are destroyed.
  link_.SetDataSet(nullptr);
  list_->SetDataSet(nullptr);
}

void TZylDBLookupCombo::SetDataSet(DataSet* dataSet) {
  link_.SetDataSet(dataSet);
  showField();
}

void TZylDBLookupCombo::SetDataField(const QString& name) {
  link_.SetFieldName(name);
  showField();
}

void TZylDBLookupCombo::SetListSource(DataSet* dataSet) {
  list_->SetDataSet(dataSet);
  reload();
}

DataSet* TZylDBLookupCombo::ListSource() const { return list_->dataSet(); }

void TZylDBLookupCombo::SetKeyField(const QString& name) {
  keyField_ = name;
  reload();
}

void TZylDBLookupCombo::SetListField(const QString& name) {
  listField_ = name;
  reload();
}

void TZylDBLookupCombo::SetEmptyText(const QString& text) {
  emptyText_ = text;
  // Entry 0 exists from the constructor's reload() on, so renaming it is enough and the selection
  // stays.
  setItemText(0, text);
}

void TZylDBLookupCombo::reload() {
  showing_ = true;
  clear();
  addItem(emptyText_);
  DataSet* ds = list_->dataSet();
  const Field* key = ds && ds->Active() ? ds->FindField(keyField_) : nullptr;
  const Field* shown = ds && ds->Active() ? ds->FindField(listField_) : nullptr;
  if (key && shown) {
    // Read row by row without moving the list dataset.
    for (int row = 0; row < ds->RecordCount(); ++row) addItem(shown->DisplayTextAt(row), key->ValueAt(row));
  }
  showing_ = false;
  showField();
}

void TZylDBLookupCombo::showField() {
  showing_ = true;
  const Field* field = link_.GetField();
  int index = 0;
  if (field && !field->IsNull()) {
    // Keys are compared as text, so an integer 4 matches an entry holding "4". A key absent from
    // the list leaves index at 0: the empty choice shows, but the field keeps its value.
    const QString key = field->AsString();
    for (int i = 1; i < count(); ++i)
      if (itemData(i).toString() == key) {
        index = i;
        break;
      }
  }
  setCurrentIndex(index);
  showing_ = false;
}

void TZylDBLookupCombo::choose(int index) {
  if (showing_) return;
  try {
    Field* field = link_.GetField();
    // The combo already displays the new choice here, so a refused edit must put the field's entry
    // back.
    if (!field || !link_.Edit()) {
      showField();
      return;
    }
    if (index <= 0) field->Clear();
    else field->SetValue(itemData(index));
  } catch (...) {
    ExceptionBoundary::afficher(std::current_exception());
    showField();
  }
}

void TZylDBLookupCombo::keyPressEvent(QKeyEvent* event) {
  // In an editable combo Delete belongs to the text being typed.
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && !isEditable()) {
    choose(0);
    event->accept();
    return;
  }
  QComboBox::keyPressEvent(event);
}
