/*
 * Holds the rows of a check list and announces their changes to the attached views. Adding,
 * removing and replacing rows happen between the model's begin and end calls, while check marks
 * are announced by changed. A mark set by the program and one clicked in a view take separate
 * ways: SetChecked and setData both store and announce it, but only setData emits CheckClicked, so
 * a listener to clicks is not woken by the program. SetChecked and Remove expect an existing row.
 */
#include "foundation/ui/check_list_items.h"

CheckListItems::CheckListItems(QObject* parent) : QAbstractListModel(parent) {}

void CheckListItems::SetChecked(int row, bool checked) {
  if (items_[row].checked == checked) return;
  items_[row].checked = checked;
  changed(row, row);
}

void CheckListItems::Add(const QString& id, const QString& caption, bool checked) {
  // With 3 items the new row is announced as 3 to 3, before the list grows: views need the old
  // count until endInsertRows.
  beginInsertRows(QModelIndex(), Count(), Count());
  items_.append(Item{id, caption, checked});
  endInsertRows();
}

void CheckListItems::Remove(int row) {
  beginRemoveRows(QModelIndex(), row, row);
  items_.removeAt(row);
  endRemoveRows();
}

void CheckListItems::Clear() { Assign({}); }

void CheckListItems::Assign(QList<Item> items) {
  beginResetModel();
  items_ = std::move(items);
  endResetModel();
}

QStringList CheckListItems::GetIDs() const {
  QStringList out;
  for (const Item& i : items_) out << i.id;
  return out;
}

QStringList CheckListItems::GetCaptions() const {
  QStringList out;
  for (const Item& i : items_) out << i.caption;
  return out;
}

QStringList CheckListItems::GetCheckedIDs() const {
  QStringList out;
  for (const Item& i : items_)
    if (i.checked) out << i.id;
  return out;
}

QStringList CheckListItems::GetUncheckedIDs() const {
  QStringList out;
  for (const Item& i : items_)
    if (!i.checked) out << i.id;
  return out;
}

QStringList CheckListItems::GetCheckedItems() const {
  QStringList out;
  for (const Item& i : items_)
    if (i.checked) out << i.caption;
  return out;
}

QStringList CheckListItems::GetUncheckedItems() const {
  QStringList out;
  for (const Item& i : items_)
    if (!i.checked) out << i.caption;
  return out;
}

int CheckListItems::CheckedCount() const {
  int n = 0;
  for (const Item& i : items_) n += i.checked ? 1 : 0;
  return n;
}

void CheckListItems::SetCheckedIDs(const QString& commaText) {
  if (commaText.trimmed().isEmpty()) {
    CheckAll();
    return;
  }
  QStringList wanted = commaText.split(QLatin1Char(','));
  for (QString& w : wanted) w = w.trimmed();
  // With items 1, 2 and 3, "1, 3" checks the first and third and unchecks the second. Wanted
  // identifiers that no item has are ignored.
  for (Item& i : items_) i.checked = wanted.contains(i.id);
  changed(0, Count() - 1);
}

void CheckListItems::CheckID(int id) {
  // Identifiers are compared as text: 7 finds "7" but not "07".
  const int row = IndexOfID(QString::number(id));
  if (row >= 0) SetChecked(row, true);
}

bool CheckListItems::IsIDChecked(int id) const {
  int row = IndexOfID(QString::number(id));
  if (row < 0 && id == 0) row = IndexOfID(QStringLiteral("-1"));
  return row >= 0 && items_[row].checked;
}

int CheckListItems::IndexOfID(const QString& id) const {
  // The first match wins when an identifier occurs twice.
  for (int row = 0; row < Count(); ++row)
    if (items_[row].id == id) return row;
  return -1;
}

void CheckListItems::setAll(bool checked) {
  for (Item& i : items_) i.checked = checked;
  changed(0, Count() - 1);
}

void CheckListItems::changed(int first, int last) {
  // On an empty list setAll and SetCheckedIDs ask for 0 to -1; nothing is emitted then, as no
  // valid index exists.
  if (first <= last) emit dataChanged(index(first), index(last), {Qt::CheckStateRole});
}

// A flat list: only the invisible root has rows, an item has none.
int CheckListItems::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

QVariant CheckListItems::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count()) return {};
  const Item& i = items_[index.row()];
  switch (role) {
    case Qt::DisplayRole: return i.caption;
    case Qt::CheckStateRole: return i.checked ? Qt::Checked : Qt::Unchecked;
    default: return {};
  }
}

Qt::ItemFlags CheckListItems::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

bool CheckListItems::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= Count()) return false;
  const int row = index.row();
  // A partially checked value counts as unchecked.
  const bool checked = value.toInt() == Qt::Checked;
  // Already as asked: a success for the view, but no signal goes out.
  if (items_[row].checked == checked) return true;
  items_[row].checked = checked;
  changed(row, row);
  // Emitted last, so that a handler reads the new mark from the model.
  emit CheckClicked(row);
  return true;
}
