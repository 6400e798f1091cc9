#include "platform/ui/dataset_model.h"
#include "platform/base/errors.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/field_value.h"

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

DataSetModel::~DataSetModel() = default;

void DataSetModel::SetDataSet(DataSet* ds) {
  beginResetModel();
  DataLink::SetDataSet(ds);
  rebuildColumns();
  endResetModel();
}

void DataSetModel::SetColumns(const QList<Column>& columns) {
  beginResetModel();
  declared_ = columns;
  rebuildColumns();
  endResetModel();
}

void DataSetModel::AddColumn(const QString& fieldName, const QString& title, int width, bool readOnly, bool checkBox) {
  QList<Column> columns = declared_;
  columns.append(Column{fieldName, title, width, readOnly, checkBox});
  SetColumns(columns);
}

void DataSetModel::rebuildColumns() {
  shown_ = declared_;
  DataSet* ds = dataSet();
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
  if (isTextType(f->DataType())) return std::clamp(f->Size(), 4, 40);
  if (isDateTimeType(f->DataType())) return f->DataType() == FieldType::DateTime ? 19 : 10;
  return 10;
}

int DataSetModel::CurrentRow() const {
  DataSet* ds = dataSet();
  return ds && ds->Active() ? ds->CurrentRow() : -1;
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
  DataSet* ds = dataSet();
  if (parent.isValid() || !ds || !ds->Active()) return 0;
  return ds->RecordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(shown_.size()); }

QVariant DataSetModel::valueAt(int row, const Field& field) const {
  DataSet* ds = dataSet();
  // The record being edited shows its pending values.
  if (row == ds->CurrentRow() && ds->IsEditing()) return field.Value();
  return ds->ValueAt(row, field);
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
  const Field* f = FieldAt(index.column());
  if (!f || index.row() < 0 || index.row() >= rowCount()) return {};
  const Column& c = shown_[index.column()];
  const QVariant v = valueAt(index.row(), *f);
  switch (role) {
    case Qt::DisplayRole:
      return c.checkBox ? QVariant() : QVariant(f->DisplayTextAt(index.row()));
    case Qt::EditRole:
      return c.checkBox ? QVariant() : QVariant(FieldValue::toText(f->DataType(), v));
    case Qt::CheckStateRole:
      if (!c.checkBox) return {};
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
  ds->SetRecNo(index.row() + 1);
  const QVariant written = check ? QVariant(value.toInt() == Qt::Checked ? 1 : 0) : value;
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
  endResetModel();
  emit currentRowChanged(CurrentRow());
}

void DataSetModel::DataSetChanged() {
  beginResetModel();
  endResetModel();
  emit currentRowChanged(CurrentRow());
}

void DataSetModel::DataSetScrolled() { emit currentRowChanged(CurrentRow()); }

void DataSetModel::RecordChanged(Field*) {
  const int row = CurrentRow();
  if (row < 0 || shown_.isEmpty()) return;
  emit dataChanged(index(row, 0), index(row, int(shown_.size()) - 1));
}

void DataSetModel::EditingChanged() { RecordChanged(nullptr); }
