/*
 * Fills a combo from the rows of a list dataset and keeps the chosen key in key_, apart from the
 * entries. Changes to the source, the fields or the rows lead to reload(), which rebuilds the
 * entries and has showKey() find the key's entry again. A user's choice arrives through Qt's
 * activated signal in choose(), which sets the key before the dataset moves and closeUp is
 * emitted.
 */
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  connect(this, &QComboBox::activated, this, &TDBLookupComboBox::choose);
}

TDBLookupComboBox::~TDBLookupComboBox() = default;

void TDBLookupComboBox::SetListSource(DataSet* ds) {
  SetDataSet(ds);
  reload();
}

void TDBLookupComboBox::SetKeyField(const QString& name) {
  keyField_ = name;
  reload();
}

void TDBLookupComboBox::SetListField(const QString& names) {
  listField_ = names;
  reload();
}

QString TDBLookupComboBox::ShownField() const { return listField_.section(QLatin1Char(';'), 0, 0).trimmed(); }

void TDBLookupComboBox::SetKeyValue(const QVariant& key) {
  key_ = key;
  showKey();
}

void TDBLookupComboBox::showKey() {
  int index = -1;
  // Keys also match by their text, so "7" finds the entry whose key is the integer 7.
  if (!key_.isNull() && key_.isValid())
    for (int i = 0; i < count(); ++i)
      if (itemData(i) == key_ || itemData(i).toString() == key_.toString()) {
        index = i;
        break;
      }
  reloading_ = true;
  setCurrentIndex(index);
  reloading_ = false;
}

void TDBLookupComboBox::RecordChanged(Field* field) {
  // Only the shown or key field of a row changes what the list offers.
  if (!field || field->FieldName().compare(ShownField(), Qt::CaseInsensitive) == 0 ||
      field->FieldName().compare(keyField_, Qt::CaseInsensitive) == 0)
    reload();
}

void TDBLookupComboBox::reload() {
  reloading_ = true;
  clear();
  DataSet* ds = dataSet();
  const Field* shown = ds && ds->Active() ? ds->FindField(ShownField()) : nullptr;
  const Field* key = ds && ds->Active() ? ds->FindField(keyField_) : nullptr;
  if (shown && key)
    for (int row = 0; row < ds->RecordCount(); ++row)
      addItem(shown->DisplayTextOf(ds->ValueAt(row, *shown)), ds->ValueAt(row, *key));
  reloading_ = false;
  showKey();
}

void TDBLookupComboBox::choose(int index) {
  if (reloading_ || index < 0) return;
  key_ = itemData(index);
  DataSet* ds = dataSet();
  // A record being edited is not left: the key still changes and closeUp is still emitted, but the
  // cursor stays.
  if (ds && ds->Active() && !ds->IsEditing()) ds->Locate(keyField_, key_);
  emit closeUp();
}
