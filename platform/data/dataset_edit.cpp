// DataSet: editing, posting, deleting and the change log.
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/data/data_link.h"
#include "platform/data/dataset.h"
#include "platform/data/field_value.h"
#include "platform/data/row_order.h"
#include <algorithm>

namespace {
// Returned rather than thrown, so the caller's throw stays visible where the control flow ends.
Error notEditing() {
  return Error(QStringLiteral("L'ensemble de données n'est pas en mode édition ou insertion"));
}
}  // namespace

void DataSet::checkBrowsing(const char* operation) {
  CheckActive();
  if (ReadOnly)
    throw Error(QStringLiteral("Impossible de modifier un ensemble de données en lecture seule (%1)").arg(QLatin1String(operation)));
}

// A second call during an edit does nothing, so changes already in the buffer are kept. With no
// row in view there is nothing to edit, and the call becomes an Insert, which makes its own checks
// and raises its own events.
void DataSet::Edit() {
  CheckActive();
  if (IsEditing()) return;
  if (view_.empty()) {
    Insert();
    return;
  }
  checkBrowsing("Edit");
  if (BeforeEdit) BeforeEdit(*this);
  // cur_ indexes view_, and view_ holds row ids. The edit works on a copy of the row, so the
  // stored values stay untouched until Post, and Cancel only has to drop the buffer.
  const QVariant* row = rows_.Values(view_[std::size_t(cur_)]);
  editBuffer_.assign(row, row + rows_.Stride());
  state_ = DataSetState::Edit;
  modified_ = false;
  Notify(Notice::Editing);
  if (AfterEdit) AfterEdit(*this);
}

void DataSet::Insert() { beginEdit(DataSetState::Insert, false); }
void DataSet::Append() { beginEdit(DataSetState::Insert, true); }

// Insert and Append share this path. CheckBrowseMode comes first because a pending edit must be
// posted or cancelled before its buffer is overwritten. The new record exists only in editBuffer_;
// it gets a row id when Post stores it.
void DataSet::beginEdit(DataSetState state, bool append) {
  CheckActive();
  CheckBrowseMode();
  checkBrowsing(append ? "Append" : "Insert");
  if (BeforeInsert) BeforeInsert(*this);
  if (append && !view_.empty()) {
    cur_ = int(view_.size()) - 1;
  }
  editBuffer_.assign(std::size_t(rows_.Stride()), QVariant());
  appending_ = append;
  // The state has to change before OnNewRecord runs, since writeField refuses a write outside
  // editing.
  state_ = state;
  if (OnNewRecord) OnNewRecord(*this);
  if (AutoCalcFields) calcRow(editBuffer_.data());
  // Defaults of OnNewRecord alone do not make a record worth keeping.
  modified_ = false;
  bof_ = eof_ = false;
  Notify(Notice::Editing);
  if (AfterInsert) AfterInsert(*this);
}

// A write goes to one of three places: the row being calculated, the key fields behind a lookup,
// or the edit buffer. Only the last marks the record modified directly; a lookup does so through
// the key fields it sets.
void DataSet::writeField(Field& field, const QVariant& value) {
  if (field.kind_ == FieldKind::Aggregate)
    throw Error(QStringLiteral("Le champ '%1' ne peut pas être modifié").arg(field.FieldName()));
  // While calculated fields are computed, writes go to calcTarget_, which need not be the edit
  // buffer. Returning here also skips the recalculation below, which would otherwise start again
  // from inside itself.
  if (state_ == DataSetState::CalcFields) {
    if (field.kind_ != FieldKind::Calculated || !calcTarget_)
      throw Error(QStringLiteral("Le champ '%1' ne peut pas être modifié pendant le calcul des champs").arg(field.FieldName()));
    calcTarget_[field.slot_] = FieldValue::coerce(field.type_, value);
    return;
  }
  if (!IsEditing()) throw notEditing();
  if (field.ReadOnly) throw Error(QStringLiteral("Le champ '%1' ne peut pas être modifié").arg(field.FieldName()));
  if (field.kind_ == FieldKind::Lookup) {
    // Choosing a lookup value sets the key fields of this record.
    if (!field.LookupDataSet) throw Error(QStringLiteral("Le champ '%1' ne peut pas être modifié").arg(field.FieldName()));
    const QVariant keys = field.LookupDataSet->Lookup(field.LookupResultField, value, field.LookupKeyFields);
    const QStringList names = field.KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // One key field takes the lookup result as it is; several take it as a list. With KeyFields
    // "A;B" and a result of (3, 7), A gets 3 and B gets 7. A list that is too short gives an
    // invalid value, which empties the remaining keys.
    const QVariantList values = names.size() > 1 ? keys.toList() : QVariantList{keys};
    for (int i = 0; i < names.size(); ++i) FieldByName(names[i].trimmed()).SetValue(values.value(i));
    return;
  }
  // An amount typed into a field of cents is read once, to the cent, as
  // the installation reads every amount typed: what the field shows, what
  // the database stores and what is computed from it are one amount.
  if (field.type_ == FieldType::Money && field.size_ == 2 && value.typeId() == QMetaType::QString &&
      FieldValue::LecteurMontant() && !value.toString().trimmed().isEmpty()) {
    const std::optional<Money> m = FieldValue::LecteurMontant()(value.toString());
    if (!m) throw Error(QStringLiteral("Montant invalide : %1").arg(value.toString().trimmed()));
    editBuffer_[std::size_t(field.slot_)] = QVariant::fromValue(*m);
  } else {
    editBuffer_[std::size_t(field.slot_)] = FieldValue::coerce(field.type_, value);
  }
  modified_ = true;
  // Calculated fields are refreshed before OnChange and the notice, so handlers see them agree
  // with the new value.
  if (AutoCalcFields && field.kind_ == FieldKind::Data) calcRow(editBuffer_.data());
  if (field.OnChange) field.OnChange(field);
  Notify(Notice::Record, &field);
}

void DataSet::UpdateRecord() {
  if (!IsEditing()) return;
  // The loop runs over a copy of the list, because UpdateData can lead to code that adds or
  // removes links.
  for (DataLink* l : std::vector<DataLink*>(links_)) l->UpdateData();
}

// Links deliver their pending input first, then BeforePost may still fill in fields, and only then
// are the required ones checked. An error raised up to that point leaves the state and the buffer
// as they were, so the user can correct the record and post again.
void DataSet::Post() {
  CheckActive();
  if (!IsEditing()) return;
  UpdateRecord();
  if (BeforePost) BeforePost(*this);
  for (Field* f : fields_) {
    if (!f->Required || f->kind_ != FieldKind::Data) continue;
    const QVariant& v = editBuffer_[std::size_t(f->slot_)];
    if (!v.isValid() || v.isNull())
      throw Error(QStringLiteral("Le champ '%1' doit avoir une valeur").arg(f->Title()));
  }
  // This runs whatever AutoCalcFields says, so the stored row has calculated values that match its
  // data.
  calcRow(editBuffer_.data());
  const int stride = rows_.Stride();
  if (state_ == DataSetState::Insert) {
    const int id = rows_.Append();
    std::move(editBuffer_.begin(), editBuffer_.end(), rows_.Values(id));
    if (LogChanges) rows_.MarkInserted(id);
    // The anchor must be read before placeInView moves cur_. An inserted row goes just before it
    // in order_: with order_ 4, 7, 9 and row 7 current, new row 10 gives 4, 10, 7, 9. order_ must
    // hold the id before placeInView, which ranks equal rows by it.
    const int anchor = CurrentRowId();
    if (appending_ || anchor < 0) order_.push_back(id);
    else order_.insert(order_.begin() + naturalPosition(anchor), id);
    placeInView(id, appending_ ? int(view_.size()) : std::max(cur_, 0));
  } else {
    const int id = CurrentRowId();
    QVariant* row = rows_.Values(id);
    bool changed = false;
    // A value that compares the same but has another type also counts as a change. When nothing
    // differs, the row is neither marked modified nor moved.
    for (int s = 0; s < stride && !changed; ++s) changed = !FieldValue::same(row[s], editBuffer_[std::size_t(s)]) ||
                                                          row[s].typeId() != editBuffer_[std::size_t(s)].typeId();
    if (changed) {
      // A row edited while a loop walks the order must not jump behind its
      // equals (the loop would leave their group): it moves only when its
      // sort key changes.
      const bool keyKept = !order_by_ || order_by_->Compare(row, editBuffer_.data()) == 0;
      // The row is marked while it still holds its old values; the move on the next line
      // overwrites them.
      if (LogChanges) rows_.MarkModified(id);
      std::move(editBuffer_.begin(), editBuffer_.end(), rows_.Values(id));
      placeInView(id, cur_, keyKept);
    }
  }
  editBuffer_.clear();
  state_ = DataSetState::Browse;
  modified_ = false;
  ++version_;
  Notify(Notice::Editing);
  Notify(Notice::Changed);
  if (AfterPost) AfterPost(*this);
}

// Returns the index of the row in order_, or the size of order_ when it is not listed. Inserting
// at that result then appends, but erasing at it needs a listed row.
int DataSet::naturalPosition(int rowId) const {
  auto it = std::find(order_.begin(), order_.end(), rowId);
  return int(it - order_.begin());
}

// Puts a stored row where filter and sort want it, and makes it current if it passes. The row must
// already hold its final values; preferred counts only when the row is not yet in view.
void DataSet::placeInView(int rowId, int preferred, bool keyKept) {
  auto it = std::find(view_.begin(), view_.end(), rowId);
  const QVariant* row = rows_.Values(rowId);
  const bool passes = rowPasses(row);
  if (it != view_.end()) {
    preferred = int(it - view_.begin());
    if (keyKept && passes) {
      cur_ = preferred;
      bof_ = eof_ = false;
      return;
    }
    // The row is taken out before the search below, so EqualRange looks only at the other rows.
    view_.erase(it);
  }
  if (!passes) {
    // The record left the filter: the neighbour takes its place.
    cur_ = view_.empty() ? -1 : std::clamp(preferred, 0, int(view_.size()) - 1);
    bof_ = eof_ = view_.empty();
    return;
  }
  std::size_t pos = std::size_t(std::clamp(preferred, 0, int(view_.size())));
  if (order_by_) {
    // Among its equals, the rows keep the order they were read in (the
    // order a fresh sort gives them).
    const auto [first, last] = order_by_->EqualRange(view_, rows_, row);
    pos = first;
    if (last > first) {
      std::vector<char> equal(std::size_t(rows_.Size()), 0);
      for (std::size_t i = first; i < last; ++i) equal[std::size_t(view_[i])] = 1;
      // Counts the equal rows that come before this one in order_. With equals 2 and 8 at
      // positions 3 and 4, and order_ 2, 5, 8, row 5 has one equal before it and goes to position
      // 4, between them.
      for (int id : order_) {
        if (id == rowId) break;
        if (equal[std::size_t(id)]) ++pos;
      }
    }
  }
  view_.insert(view_.begin() + std::ptrdiff_t(pos), rowId);
  cur_ = int(pos);
  bof_ = eof_ = false;
}

void DataSet::Cancel() {
  if (!IsEditing()) return;
  if (BeforeCancel) BeforeCancel(*this);
  editBuffer_.clear();
  state_ = DataSetState::Browse;
  modified_ = false;
  if (cur_ >= int(view_.size())) cur_ = int(view_.size()) - 1;
  bof_ = eof_ = view_.empty();
  Notify(Notice::Editing);
  Notify(Notice::Changed);
  if (AfterCancel) AfterCancel(*this);
}

// The links are asked for their input before modified_ is tested, because that input may be the
// only change. An untouched record is cancelled, so an empty insert leaves no row behind.
void DataSet::CheckBrowseMode() {
  CheckActive();
  if (!IsEditing()) return;
  UpdateRecord();
  if (modified_) Post();
  else Cancel();
}

void DataSet::Delete() {
  CheckActive();
  if (state_ == DataSetState::Insert) {
    Cancel();
    return;
  }
  if (view_.empty()) throw Error(QStringLiteral("Impossible d'effectuer cette opération sur un ensemble de données vide"));
  checkBrowsing("Delete");
  if (BeforeDelete) BeforeDelete(*this);
  // A pending edit is dropped without the cancel events, since the row itself is about to go.
  if (state_ == DataSetState::Edit) {
    editBuffer_.clear();
    state_ = DataSetState::Browse;
    modified_ = false;
  }
  const int id = view_[std::size_t(cur_)];
  if (LogChanges) {
    rows_.MarkDeleted(id);
  } else {
    rows_.AcceptChange(id);
    rows_.MarkDeleted(id);
    rows_.AcceptChange(id);
  }
  order_.erase(order_.begin() + naturalPosition(id));
  view_.erase(view_.begin() + cur_);
  // The next row slides under the cursor, so only deleting the last one moves it: from index 2 of
  // three rows to 1. Deleting the only row gives -1.
  if (cur_ >= int(view_.size())) cur_ = int(view_.size()) - 1;
  bof_ = eof_ = view_.empty();
  ++version_;
  Notify(Notice::Changed);
  if (AfterDelete) AfterDelete(*this);
  if (AfterScroll) AfterScroll(*this);
}

UpdateStatus DataSet::GetUpdateStatus() const {
  if (state_ == DataSetState::Insert) return UpdateStatus::Inserted;
  const int id = CurrentRowId();
  return id < 0 ? UpdateStatus::Unmodified : rows_.Status(id);
}

void DataSet::CancelUpdates() {
  CheckActive();
  if (IsEditing()) Cancel();
  const int keep = CurrentRowId();
  // The loop walks its own copy, so reverting a row may alter the log.
  const std::vector<int> log = rows_.ChangeLog();
  for (int id : log) rows_.RevertChange(id);
  RowsChanged(keep);
}

void DataSet::RevertRecord() {
  CheckActive();
  if (IsEditing()) Cancel();
  const int id = CurrentRowId();
  if (id < 0) return;
  rows_.RevertChange(id);
  RowsChanged(id);
}

void DataSet::MergeChangeLog() {
  CheckActive();
  rows_.MergeChangeLog();
}

// Brings order_ back in line with the live rows, then recalculates and rebuilds the view.
// Calculation comes first so that the view is built on current values.
void DataSet::RowsChanged(int keepRowId) {
  order_.erase(std::remove_if(order_.begin(), order_.end(), [this](int id) { return !rows_.IsLive(id); }), order_.end());
  // Rows that came back (reverted deletes) go before the first row read after them.
  std::vector<char> listed(std::size_t(rows_.Size()), 0);
  for (int id : order_) listed[std::size_t(id)] = 1;
  for (int id = 0; id < rows_.Size(); ++id) {
    if (listed[std::size_t(id)] || !rows_.IsLive(id)) continue;
    // Row ids grow with reading order. If row 2 comes back into 0, 1, 3, it goes before 3; with no
    // higher id listed it goes to the end.
    auto it = std::find_if(order_.begin(), order_.end(), [id](int other) { return other > id; });
    order_.insert(it, id);
  }
  calcAllRows();
  buildView(keepRowId, false);
  Notify(Notice::Changed);
}
