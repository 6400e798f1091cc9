// DataSet: opening and closing, fields, navigation and links.
// Editing is in dataset_edit.cpp; filters, sorts, locate and computed
// fields in dataset_view.cpp.
#include "platform/data/dataset.h"
#include "platform/base/errors.h"
#include "platform/data/data_link.h"
#include "platform/data/field_value.h"
#include "platform/data/filter_expression.h"
#include "platform/data/row_order.h"
#include <algorithm>

DataSet::DataSet(QObject* owner) : QObject(owner) {}

DataSet::~DataSet() {
  // Links may outlive the dataset. Their pointer is cleared directly, without a notification, so
  // that their own destructor does not reach into a list that is gone.
  for (DataLink* link : links_) link->dataSet_ = nullptr;
  links_.clear();
}

// ---------------------------------------------------------------- open, close

void DataSet::Open() {
  if (Active()) return;
  if (BeforeOpen) BeforeOpen(*this);
  try {
    rows_.Reset(0);
    InternalOpen();
    // Active() turns true after InternalOpen has returned, so a subclass can still declare fields
    // while it loads.
    state_ = DataSetState::Browse;
    order_.clear();
    order_.reserve(std::size_t(rows_.Size()));
    // Row ids run from 0 in the order the rows were added, so three rows give the natural order 0,
    // 1, 2.
    for (int id = 0; id < rows_.Size(); ++id) order_.push_back(id);
    // Computed fields come before the filter and the sort, which may both read them.
    calcAllRows();
    compileFilter();
    compileOrder();
    buildView(-1, true);
  } catch (...) {
    // A failure at any step above, a filter that does not parse included, brings the dataset back
    // to closed. InternalClose runs even if InternalOpen stopped halfway, so subclasses must
    // accept that.
    state_ = DataSetState::Inactive;
    clearView();
    rows_.Reset(0);
    filter_.reset();
    order_by_.reset();
    InternalClose();
    throw;
  }
  // Links hear of the opening before the handlers run. This part is outside the try: an exception
  // from a handler leaves the dataset open.
  Notify(Notice::Active);
  if (AfterOpen) AfterOpen(*this);
  if (AfterScroll) AfterScroll(*this);
}

void DataSet::Close() {
  if (!Active()) return;
  if (BeforeClose) BeforeClose(*this);
  // BeforeClose above still sees an open dataset and can post. From here a pending edit is dropped
  // without being posted.
  state_ = DataSetState::Inactive;
  editBuffer_.clear();
  modified_ = false;
  clearView();
  rows_.Reset(0);
  filter_.reset();
  order_by_.reset();
  aggregates_.clear();
  lookups_.clear();
  ++version_;
  InternalClose();
  Notify(Notice::Active);
  if (AfterClose) AfterClose(*this);
}

void DataSet::clearView() {
  order_.clear();
  view_.clear();
  cur_ = -1;
  bof_ = eof_ = true;
}

void DataSet::CheckActive() const {
  if (!Active()) throw Error(QStringLiteral("Impossible d'effectuer cette opération sur un ensemble de données fermé"));
}

// ---------------------------------------------------------------- fields

Field& DataSet::Fields(int index) const {
  if (index < 0 || index >= int(fields_.size()))
    throw Error(QStringLiteral("Index de liste hors limites (%1)").arg(index));
  return *fields_[std::size_t(index)];
}

Field* DataSet::FindField(const QString& name) const {
  // Names mostly come upper-cased already: no copy for those.
  auto it = byName_.constFind(name);
  if (it != byName_.constEnd()) return it.value();
  // The table is keyed by upper-cased names, so "libelle" misses above and is found here as
  // LIBELLE.
  it = byName_.constFind(name.toUpper());
  if (it != byName_.constEnd()) return it.value();
  return nullptr;
}

Field& DataSet::FieldByName(const QString& name) const {
  Field* f = FindField(name);
  if (!f) throw Error(QStringLiteral("%1 : Champ '%2' non trouvé").arg(objectName().isEmpty() ? QStringLiteral("Dataset") : objectName(), name));
  return *f;
}

QStringList DataSet::FieldNames() const {
  QStringList names;
  for (const auto& f : fields_) names << f->FieldName();
  return names;
}

// Adds to the declared fields, whose names must differ by more than case. Raising fieldsChanged_
// makes the next SetupFields lay everything out again instead of reusing the old layout, which has
// no slot for the new field.
Field* DataSet::newField(const QString& name, FieldType type, int size, FieldKind kind, bool declared) {
  if (Active()) throw Error(QStringLiteral("Impossible de déclarer le champ '%1' sur un ensemble de données ouvert").arg(name));
  for (const auto& f : declared_)
    if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
      throw Error(QStringLiteral("Nom de champ en double : %1").arg(name));
  declared_.push_back(std::make_unique<Field>(*this, name, type, size, kind, declared));
  Field* f = declared_.back().get();
  fieldsChanged_ = true;
  // Until the next open, the declared fields are the fields.
  fields_.clear();
  for (auto& d : declared_) fields_.push_back(d.get());
  reindexFields();
  return f;
}

Field& DataSet::AddField(const QString& name, FieldType type, int size, FieldKind kind) {
  return *newField(name, type, size, kind, true);
}

Field& DataSet::AddLookupField(const QString& name, FieldType type, int size, const QString& keyFields,
                               DataSet* lookupDataSet, const QString& lookupKeyFields, const QString& lookupResultField) {
  Field* f = newField(name, type, size, FieldKind::Lookup, true);
  f->KeyFields = keyFields;
  f->LookupDataSet = lookupDataSet;
  f->LookupKeyFields = lookupKeyFields;
  f->LookupResultField = lookupResultField;
  f->ReadOnly = false;
  return *f;
}

Field& DataSet::AddAggregateField(const QString& name, const QString& expression) {
  // The type stays Unknown until an open, when typeAggregates derives it from the field being
  // added up.
  Field* f = newField(name, FieldType::Unknown, 0, FieldKind::Aggregate, true);
  f->Expression = expression;
  f->ReadOnly = true;
  return *f;
}

void DataSet::ClearDeclaredFields() {
  if (Active()) throw Error(QStringLiteral("Impossible de retirer les champs d'un ensemble de données ouvert"));
  // fields_ holds bare pointers into declared_, so it is emptied before their owners are;
  // reindexFields then removes them from the name table too.
  fields_.clear();
  declared_.clear();
  fieldsChanged_ = true;
  reindexFields();
}

void DataSet::reindexFields() {
  // Reopening the same text gives back the same fields in the same order
  // (names compared too: a freed field's address can come back).
  if (fields_ == indexed_ && byName_.size() == qsizetype(fields_.size())) {
    bool memes = true;
    for (std::size_t i = 0; memes && i < fields_.size(); ++i) memes = fields_[i]->FieldName() == indexedNames_[i];
    if (memes) return;
  }
  indexed_ = fields_;
  indexedNames_.clear();
  for (Field* f : fields_) indexedNames_.push_back(f->FieldName());
  byName_.clear();
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    // The index follows the field order. Under a repeated name, the later field replaces the
    // earlier one in the table.
    fields_[i]->index_ = int(i);
    byName_.insert(fields_[i]->FieldName().toUpper(), fields_[i]);
  }
}

namespace {
// The value type of an aggregate over a field of type `t`.
FieldType aggregateType(const QString& function, FieldType t) {
  if (function == QLatin1String("COUNT")) return FieldType::Integer;
  if (function == QLatin1String("AVG")) return t == FieldType::Money ? FieldType::Money : FieldType::Float;
  if (function == QLatin1String("SUM")) {
    // Small integers add up in a wider type, so that a total can exceed the range of its terms.
    if (t == FieldType::SmallInt || t == FieldType::Integer) return FieldType::LargeInt;
    return t;
  }
  // Any other function gives a value of the field's own type.
  return t;
}
}  // namespace

// Decides which field takes which column and where its value sits in a row. InternalOpen calls it
// before adding rows, then fills them by columnSlots_ and columnConversions_. Slots go to bound
// columns first, then to calculated fields; lookup and aggregate fields have none, being computed
// on demand.
void DataSet::SetupFields(const QList<FieldDef>& columns) {
  fieldDefs_.Assign(columns);
  // The same columns again (a text reopened) over the same fields: the
  // layout stands; only what a caller may have changed on a field since
  // (Required) and the aggregates' types are set again.
  if (!fieldsChanged_ && !columns.isEmpty() && columns.constData() == laidOver_.constData() &&
      columns.size() == laidOver_.size()) {
    for (std::size_t c = 0; c < dynamic_.size() && c < std::size_t(columns.size()); ++c)
      dynamic_[c]->Required = columns[qsizetype(c)].required;
    // Open emptied the store with a width of 0, so the row width has to be set again here too.
    rows_.Reset(laidSlots_);
    typeAggregates();
    return;
  }
  const int n = int(columns.size());
  // A column that no field takes keeps -1 and its values are not stored.
  columnSlots_.assign(std::size_t(n), -1);
  columnConversions_.assign(std::size_t(n), FieldType::Unknown);
  auto columnOf = [&](const QString& name) {
    for (int c = 0; c < n; ++c)
      if (columns[c].name.compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
  };

  // Declared fields live in declared_, dynamic ones in dynamic_; fields_ only orders them.
  fields_.clear();
  std::vector<Field*> order;
  int slot = 0;
  auto bindColumn = [&](Field* f, int c) {
    const FieldDef& col = columns[c];
    f->kind_ = FieldKind::Data;
    f->slot_ = slot;
    // A floating field over an exact column reads it as money: an amount
    // never passes through a double between the database and the screen.
    f->type_ = f->declaredType_;
    if (f->type_ == FieldType::Float && col.type == FieldType::Money) f->type_ = FieldType::Money;
    columnSlots_[std::size_t(c)] = slot;
    if (!FieldValue::sameStorage(col.type, f->type_)) columnConversions_[std::size_t(c)] = f->type_;
    f->originTable_ = col.originTable;
    f->originColumn_ = col.originColumn;
    if (f->size_ == 0) f->size_ = col.size;
    ++slot;
  };

  // Looks at the declared kind, because kind_ may have become Calculated at an earlier open where
  // the column was missing.
  const bool declaredData = std::any_of(declared_.begin(), declared_.end(),
                                        [](const auto& f) { return f->declaredKind_ == FieldKind::Data; });
  if (declaredData) {
    for (auto& f : declared_) {
      order.push_back(f.get());
      if (f->declaredKind_ != FieldKind::Data) continue;
      const int c = columnOf(f->FieldName());
      if (c >= 0) {
        bindColumn(f.get(), c);
      } else {
        f->kind_ = FieldKind::Calculated;  // an optional column this database lacks
        f->originTable_.clear();
        f->originColumn_.clear();
      }
    }
  } else {
    std::vector<std::unique_ptr<Field>> kept;
    for (int c = 0; c < n; ++c) {
      const FieldDef& col = columns[c];
      std::unique_ptr<Field> f;
      // Entries already moved to kept are null here, so one old field cannot serve two columns.
      const auto sert = [&](const std::unique_ptr<Field>& old) {
        return old && old->type_ == col.type && old->FieldName().compare(col.name, Qt::CaseInsensitive) == 0;
      };
      // The same text reopened: the field is where it was.
      if (std::size_t(c) < dynamic_.size() && sert(dynamic_[std::size_t(c)])) f = std::move(dynamic_[std::size_t(c)]);
      // Falls back on the other positions, for a column that moved within the text.
      for (auto& old : dynamic_) {
        if (f) break;
        if (sert(old)) f = std::move(old);
      }
      if (!f) f = std::make_unique<Field>(*this, col.name, col.type, col.size, FieldKind::Data, false);
      // The match ignores case, so the name is taken again in the column's own spelling.
      f->name_ = col.name;
      f->size_ = col.size;
      f->Required = col.required;
      bindColumn(f.get(), c);
      order.push_back(f.get());
      kept.push_back(std::move(f));
    }
    // Old fields that matched no column are destroyed here. A pointer to a field made from a
    // column thus survives a reopen only if name and type stay the same.
    dynamic_ = std::move(kept);
    for (auto& f : declared_) order.push_back(f.get());
  }

  dataSlots_ = slot;
  // With ID and SOLDE bound to slots 0 and 1, and INACTIF and LIBELLE calculated, these take slots
  // 2 and 3; an aggregate TOTAL gets -1 and the row is 4 wide.
  for (Field* f : order) {
    if (f->kind_ == FieldKind::Calculated) f->slot_ = slot++;
    else if (f->kind_ != FieldKind::Data) f->slot_ = -1;
  }
  rows_.Reset(slot);
  fields_ = order;
  reindexFields();
  laidOver_ = columns;
  laidSlots_ = slot;
  fieldsChanged_ = false;
  // Has to follow reindexFields, as the source field is looked up by name.
  typeAggregates();
}

void DataSet::typeAggregates() {
  // Aggregates take the type of what they add up.
  for (Field* f : fields_) {
    if (f->kind_ != FieldKind::Aggregate) continue;
    const QString e = f->Expression.trimmed();
    // "sum(SOLDE)" splits at position 3 into SUM and "SOLDE)", whose last character is cut off to
    // leave SOLDE. The closing parenthesis must therefore end the expression.
    const int open = e.indexOf(QLatin1Char('('));
    const QString function = e.left(open).trimmed().toUpper();
    const QString arg = e.mid(open + 1).chopped(1).trimmed();
    const Field* source = arg == QLatin1String("*") ? nullptr : FindField(arg);
    f->type_ = aggregateType(function, source ? source->DataType() : FieldType::Integer);
  }
}

// ---------------------------------------------------------------- navigation

int DataSet::RecNo() const { return cur_ + 1; }

// Common path of the moves. A pending edit is settled first, and an exception from it or from
// BeforeScroll stops the move with cur_ unchanged by it.
void DataSet::doScroll(const std::function<void()>& move) {
  CheckActive();
  CheckBrowseMode();
  if (BeforeScroll) BeforeScroll(*this);
  move();
  Notify(Notice::Scrolled);
  if (AfterScroll) AfterScroll(*this);
}

void DataSet::First() {
  doScroll([this] {
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    // Eof is true at once on an empty view, so a First/Next loop runs zero times there.
    eof_ = view_.empty();
  });
}

void DataSet::Last() {
  doScroll([this] {
    cur_ = int(view_.size()) - 1;
    eof_ = true;
    bof_ = view_.empty();
  });
}

void DataSet::Next() {
  CheckActive();
  // At the end nothing is sent. During an edit the call goes on, because MoveBy settles the edit
  // even if there is nowhere to go.
  if (eof_ && state_ == DataSetState::Browse) return;
  MoveBy(1);
}

void DataSet::Prior() {
  CheckActive();
  if (bof_ && state_ == DataSetState::Browse) return;
  MoveBy(-1);
}

// Goes as far as it can: from index 3 of 5 rows, a distance of 3 aims at 6, stops at 4, sets Eof
// and returns 1. From the last row, Next moves 0 but sets Eof, which is what ends a loop after its
// last record.
int DataSet::MoveBy(int distance) {
  CheckActive();
  CheckBrowseMode();
  if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
  int moved = 0;
  doScroll([&] {
    const int last = int(view_.size()) - 1;
    const int target = cur_ + distance;
    bof_ = eof_ = false;
    if (target > last) {
      eof_ = true;
      moved = last - cur_;
      cur_ = last;
    } else if (target < 0) {
      bof_ = true;
      moved = -cur_;
      cur_ = view_.empty() ? -1 : 0;
    } else {
      moved = distance;
      cur_ = target;
    }
    if (view_.empty()) bof_ = eof_ = true;
  });
  return moved;
}

void DataSet::SetRecNo(int recNo) {
  CheckActive();
  if (view_.empty()) return;
  // Out of range numbers are brought to the nearest row: with 3 rows, 0 gives index 0 and 99 gives
  // index 2.
  const int target = std::clamp(recNo, 1, int(view_.size())) - 1;
  if (target == cur_ && state_ == DataSetState::Browse) return;
  doScroll([&] {
    cur_ = target;
    bof_ = eof_ = false;
  });
}

// Searches the visible rows alone, so a row hidden by the filter gives false and the current
// record does not move.
bool DataSet::GotoRowId(int rowId) {
  auto it = std::find(view_.begin(), view_.end(), rowId);
  if (it == view_.end()) return false;
  const int target = int(it - view_.begin());
  doScroll([&] {
    cur_ = target;
    bof_ = eof_ = false;
  });
  return true;
}

const QVariant* DataSet::activeBuffer() const {
  // While a row is being computed or filtered, fields read that row, whatever the current record
  // or edit is.
  if (scratch_) return scratch_;
  switch (state_) {
    case DataSetState::Edit:
    case DataSetState::Insert:
      return editBuffer_.data();
    case DataSetState::Browse:
      return cur_ >= 0 ? rows_.Values(view_[std::size_t(cur_)]) : nullptr;
    default:
      return nullptr;
  }
}

QVariant DataSet::ValueAt(int row, const Field& field) const {
  if (row < 0 || row >= int(view_.size())) return {};
  // Reads the stored row and not the edit buffer, so values not yet posted do not show here.
  return CellValue(field, rows_.Values(view_[std::size_t(row)]));
}

UpdateStatus DataSet::StatusAt(int row) const {
  if (row < 0 || row >= int(view_.size())) return UpdateStatus::Unmodified;
  return rows_.Status(view_[std::size_t(row)]);
}

// ---------------------------------------------------------------- controls

void DataSet::DisableControls() { ++disableCount_; }

void DataSet::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ > 0 || !pendingNotice_) return;
  pendingNotice_ = false;
  // Works on a copy, since a link may bind or unbind itself when called and so change links_.
  const std::vector<DataLink*> links = links_;
  for (DataLink* l : links) l->DataSetChanged();
}

void DataSet::Notify(Notice notice, Field* field) {
  if (links_.empty()) return;
  // Opening and closing are passed on even while controls are disabled, as links must not go on
  // using rows that are gone. Other notices are merged into the one that EnableControls sends.
  if (disableCount_ > 0 && notice != Notice::Active) {
    pendingNotice_ = true;
    return;
  }
  const std::vector<DataLink*> links = links_;
  for (DataLink* l : links) {
    switch (notice) {
      case Notice::Active: l->ActiveChanged(); break;
      case Notice::Changed: l->DataSetChanged(); break;
      case Notice::Scrolled: l->DataSetScrolled(); break;
      case Notice::Record: l->RecordChanged(field); break;
      case Notice::Editing: l->EditingChanged(); break;
    }
  }
}
