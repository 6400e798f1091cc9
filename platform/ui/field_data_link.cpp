#include "platform/ui/field_data_link.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include <utility>

namespace {
// The link whose typing is starting the edit of its dataset (interface thread only).
const FieldDataLink* g_debutEdition = nullptr;
}  // namespace

void FieldDataLink::SetFieldName(const QString& name) {
  fieldName_ = name;
  dataChange();
}

Field* FieldDataLink::GetField() const {
  DataSet* ds = dataSet();
  if (!ds || !ds->Active() || fieldName_.isEmpty()) return nullptr;
  return ds->FindField(fieldName_);
}

bool FieldDataLink::CanModify() const {
  const Field* f = GetField();
  return f && !f->ReadOnly && !dataSet()->ReadOnly && f->Kind() != FieldKind::Aggregate;
}

bool FieldDataLink::Edit() {
  if (!CanModify()) return false;
  DataSet* ds = dataSet();
  if (!ds->IsEditing()) {
    // The record this starts (typing into an empty dataset inserts one)
    // takes what is being typed: it is not shown blank over it.
    const FieldDataLink* avant = std::exchange(g_debutEdition, this);
    try {
      ds->Edit();
    } catch (...) {
      g_debutEdition = avant;
      throw;
    }
    g_debutEdition = avant;
  }
  return ds->IsEditing();
}

void FieldDataLink::UpdateRecord() {
  if (!modified_ || updating_) return;
  updating_ = true;
  try {
    if (OnUpdateData) OnUpdateData();
  } catch (...) {
    updating_ = false;
    throw;
  }
  updating_ = false;
  modified_ = false;
  // An amount of cents is taken to the cent as it is written
  // (DataSet::writeField): the control shows the amount kept, never the
  // digits typed beyond the cent ("1,255" stored 1.25 shows 1.25).
  if (const Field* f = GetField(); f && f->DataType() == FieldType::Money && f->Size() == 2) dataChange();
}

void FieldDataLink::RecordChanged(Field* field) {
  if (updating_) return;  // our own write: the control shows it already
  if (!field || field->FieldName().compare(fieldName_, Qt::CaseInsensitive) == 0) dataChange();
}

void FieldDataLink::EditingChanged() {
  if (OnEditingChange) OnEditingChange();
  // A cancelled edit shows the field's value again; a new record shows its
  // own empty values, not those of the record that was current.
  DataSet* ds = dataSet();
  if (!ds) return;
  if (!ds->IsEditing() || (ds->State() == DataSetState::Insert && g_debutEdition != this)) dataChange();
}

void FieldDataLink::dataChange() {
  modified_ = false;
  if (OnDataChange) OnDataChange();
}
