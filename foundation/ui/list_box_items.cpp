/*
 * Holds captions and identifiers in two parallel lists and announces each change to the attached
 * views through Qt's begin and end calls.
 */
#include "foundation/ui/list_box_items.h"
#include "platform/base/errors.h"
#include <algorithm>

ListBoxItems::ListBoxItems(QObject* parent) : QAbstractListModel(parent) {}

void ListBoxItems::Add(const QString& id, const QString& caption) {
  beginInsertRows(QModelIndex(), Count(), Count());
  ids_ << id;
  captions_ << caption;
  endInsertRows();
}

// The row must exist: it is not checked here, unlike in RemoveRows.
void ListBoxItems::Remove(int row) {
  beginRemoveRows(QModelIndex(), row, row);
  ids_.removeAt(row);
  captions_.removeAt(row);
  endRemoveRows();
}

void ListBoxItems::RemoveRows(QList<int> rows) {
  // Sorted, without duplicates and taken from the end, so a removal never shifts a row still to
  // come: {1, 3, 1} removes 3, then 1.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (auto it = rows.crbegin(); it != rows.crend(); ++it)
    if (*it >= 0 && *it < Count()) Remove(*it);
}

void ListBoxItems::Clear() { Assign({}, {}); }

void ListBoxItems::Assign(const QStringList& ids, const QStringList& captions) {
  // Thrown before the reset starts, so a refused call leaves the items untouched.
  if (ids.size() != captions.size()) throw Error(QStringLiteral("Listes d'identifiants et de libellés de tailles différentes"));
  beginResetModel();
  ids_ = ids;
  captions_ = captions;
  endResetModel();
}

int ListBoxItems::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

QVariant ListBoxItems::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count() || role != Qt::DisplayRole) return {};
  return captions_[index.row()];
}
