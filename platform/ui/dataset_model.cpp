/*
 * Presents a dataset to Qt views as a table, translating view rows to dataset rows and back. A
 * read finds the field by the column's name, then passes the view row through DataSetRow, because
 * a record being inserted takes one extra row. A write moves the dataset to the record shown, and
 * edits and posts around the value unless an edit is already open. Dataset notifications arrive
 * through the DataLink callbacks, which reset the model, announce a changed row or report the
 * current one. shownInsertRow_ holds the insertion row the views last heard of.
 */
#include "platform/ui/dataset_model.h"
#include "platform/base/errors.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/field_value.h"
#include <algorithm>

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

DataSetModel::~DataSetModel() = default;

void DataSetModel::SetDataSet(DataSet* ds) {
  // The dataset, its columns and its insertion row change inside one reset, so that views read all
  // three again together.
  beginResetModel();
  DataLink::SetDataSet(ds);
  rebuildColumns();
  shownInsertRow_ = insertRow();
  endResetModel();
}

void DataSetModel::SetColumns(const QList<Column>& columns) {
  beginResetModel();
  declared_ = columns;
  rebuildColumns();
  endResetModel();
}

void DataSetModel::AddColumn(const QString& fieldName, const QString& title, int width, bool readOnly, bool checkBox) {
  // Starts from declared_, not shown_: the first column added replaces the automatic list of
  // visible fields instead of extending it.
  QList<Column> columns = declared_;
  columns.append(Column{fieldName, title, width, readOnly, checkBox});
  SetColumns(columns);
}

void DataSetModel::rebuildColumns() {
  shown_ = declared_;
  DataSet* ds = dataSet();
  // Declared columns stay even when the dataset lacks their field. The automatic list copies
  // Visible and ReadOnly as they are now, so a later change of Visible shows only after another
  // rebuild.
  if (!shown_.isEmpty() || !ds) return;
  for (int i = 0; i < ds->FieldCount(); ++i) {
    const Field& f = ds->Fields(i);
    if (f.Visible) shown_.append(Column{f.FieldName(), QString(), 0, f.ReadOnly, false});
  }
}

Field* DataSetModel::FieldAt(int column) const {
  DataSet* ds = dataSet();
  if (!ds || column < 0 || column >= shown_.size()) return nullptr;
  return ds->FindField(shown_[column].fieldName);
}

int DataSetModel::ColumnWidth(int column) const {
  if (column < 0 || column >= shown_.size()) return 0;
  if (shown_[column].width > 0) return shown_[column].width;
  const Field* f = FieldAt(column);
  if (!f) return 10;
  if (f->DisplayWidth > 0) return f->DisplayWidth;
  // A text field of size 2 gets 4 characters, one of 30 gets 30 and one of 200 gets 40.
  if (isTextType(f->DataType())) return std::clamp(f->Size(), 4, 40);
  if (isDateTimeType(f->DataType())) return f->DataType() == FieldType::DateTime ? 19 : 10;
  return 10;
}

int DataSetModel::insertRow() const {
  DataSet* ds = dataSet();
  if (!ds || ds->State() != DataSetState::Insert) return -1;
  // Insert leaves the current record where it was (the new one goes before
  // it), Append makes the last one current (the new one goes after it): on
  // the last record, it is taken for an Append, by far the most used.
  const int courant = ds->CurrentRow();
  // With three records, current row 1 gives 1, and current row 2, the last, gives 3. An empty
  // dataset gives 0.
  return courant >= 0 && courant < ds->RecordCount() - 1 ? courant : ds->RecordCount();
}

int DataSetModel::CurrentRow() const {
  DataSet* ds = dataSet();
  if (!ds || !ds->Active()) return -1;
  const int inserted = insertRow();
  return inserted >= 0 ? inserted : ds->CurrentRow();
}

int DataSetModel::DataSetRow(int row) const {
  const int inserted = insertRow();
  // With the insertion on row 1 of three records, model rows 0, 1, 2, 3 stand for dataset rows 0,
  // -1, 1, 2.
  if (inserted < 0 || row < inserted) return row;
  return row == inserted ? -1 : row - 1;
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
  DataSet* ds = dataSet();
  if (parent.isValid() || !ds || !ds->Active()) return 0;
  return ds->RecordCount() + (insertRow() >= 0 ? 1 : 0);
}

int DataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(shown_.size()); }

QVariant DataSetModel::ValueAt(int row, const Field& field) const { return field.ValueAt(DataSetRow(row)); }

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
  const Field* f = FieldAt(index.column());
  if (!f || index.row() < 0 || index.row() >= rowCount()) return {};
  const Column& c = shown_[index.column()];
  const QVariant v = ValueAt(index.row(), *f);
  switch (role) {
    case Qt::DisplayRole:
      // A check-box cell returns no text, so that the view draws the box alone.
      return c.checkBox ? QVariant() : QVariant(f->DisplayTextAt(DataSetRow(index.row())));
    case Qt::EditRole:
      return c.checkBox ? QVariant() : QVariant(FieldValue::toText(f->DataType(), v));
    case Qt::CheckStateRole:
      if (!c.checkBox) return {};
      // Just the value 1 is checked: a stored 2 shows as unchecked.
      return FieldValue::toInt64(v) == 1 ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
      return isNumericType(f->DataType()) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                          : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    default:
      return {};
  }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= shown_.size())
    return QAbstractTableModel::headerData(section, orientation, role);
  if (!shown_[section].title.isEmpty()) return shown_[section].title;
  const Field* f = FieldAt(section);
  return f ? f->Title() : shown_[section].fieldName;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags fl = QAbstractTableModel::flags(index);
  const Field* f = FieldAt(index.column());
  DataSet* ds = dataSet();
  if (!f || !ds) return fl;
  const bool editable = !shown_[index.column()].readOnly && !f->ReadOnly && !ds->ReadOnly &&
                        f->Kind() != FieldKind::Aggregate && f->Kind() != FieldKind::Calculated;
  if (shown_[index.column()].checkBox) {
    // A box is toggled in place and so never gets ItemIsEditable, which would open a text editor.
    // Without ItemIsEnabled, the standard delegate does not toggle it.
    fl |= Qt::ItemIsUserCheckable;
    if (!editable) fl &= ~Qt::ItemIsEnabled;
  } else if (editable) {
    fl |= Qt::ItemIsEditable;
  }
  return fl;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  Field* f = FieldAt(index.column());
  DataSet* ds = dataSet();
  if (!f || !ds || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) return false;
  const bool check = shown_[index.column()].checkBox;
  if ((check && role != Qt::CheckStateRole) || (!check && role != Qt::EditRole)) return false;
  const int row = DataSetRow(index.row());
  // RecNo counts from 1 and rows from 0. The record being inserted gives -1, and the cursor then
  // stays on it.
  if (row >= 0) ds->SetRecNo(row + 1);
  const QVariant written = check ? QVariant(value.toInt() == Qt::Checked ? 1 : 0) : value;
  // An edit opened here is also ended here, by Post or, when the value is refused, by Cancel
  // before the error goes on to the caller. An edit that was already open stays open, and its
  // owner decides when to post.
  const bool own = !ds->IsEditing();
  if (own) ds->Edit();
  try {
    f->SetValue(written);
    if (own) ds->Post();
  } catch (const Error&) {
    if (own) ds->Cancel();
    throw;
  }
  return true;
}

void DataSetModel::ActiveChanged() {
  beginResetModel();
  rebuildColumns();
  shownInsertRow_ = insertRow();
  endResetModel();
  // Emitted after the reset, so that a slot selecting the row finds the new rows in place.
  emit currentRowChanged(CurrentRow());
}

void DataSetModel::DataSetChanged() {
  beginResetModel();
  shownInsertRow_ = insertRow();
  endResetModel();
  emit currentRowChanged(CurrentRow());
}

void DataSetModel::DataSetScrolled() { emit currentRowChanged(CurrentRow()); }

void DataSetModel::RecordChanged(Field*) {
  const int row = CurrentRow();
  if (row < 0 || shown_.isEmpty()) return;
  // The whole row is announced whichever field changed; EditingChanged relies on this when it
  // passes nullptr.
  emit dataChanged(index(row, 0), index(row, int(shown_.size()) - 1));
}

void DataSetModel::EditingChanged() {
  // An insertion begun or ended adds or removes its row.
  if (insertRow() != shownInsertRow_) {
    beginResetModel();
    shownInsertRow_ = insertRow();
    endResetModel();
    emit currentRowChanged(CurrentRow());
    return;
  }
  RecordChanged(nullptr);
}
