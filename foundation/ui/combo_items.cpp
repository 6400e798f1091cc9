/*
 * Keeps the rows of a filter combo and turns a chosen row into an SQL condition or a line of
 * criteria text. specialItems alone decides which special rows exist and in what order, and both
 * Clear and LoadDataset start from it, so ordinary rows follow them. The special rows have empty
 * identifiers, which is why the condition is chosen by a row's kind and not by its identifier.
 */
#include "foundation/ui/combo_items.h"
#include "foundation/ui/sql_condition.h"
#include "platform/data/dataset.h"

ComboItems::ComboItems(QObject* parent) : QAbstractListModel(parent) {}

void ComboItems::SetWithNoneSelection(bool on) {
  withNone_ = on;
  resetSpecialsWhenEmpty();
}

void ComboItems::SetNoChoiceAllowed(bool on) {
  noChoice_ = on;
  resetSpecialsWhenEmpty();
}

void ComboItems::SetNoChoiceDesignation(const QString& text) {
  noChoiceDesignation_ = text;
  resetSpecialsWhenEmpty();
}

// One ordinary row is enough to keep the list as it is; the changed setting then waits in its
// member until the next Clear or LoadDataset.
void ComboItems::resetSpecialsWhenEmpty() {
  for (const Item& i : items_)
    if (i.kind == Kind::Ordinary) return;
  Clear();
}

QList<ComboItems::Item> ComboItems::specialItems() const {
  QList<Item> out;
  if (noChoice_) out.append({QString(), noChoiceDesignation_, Kind::NoChoice});
  if (withNone_) out.append({QString(), QStringLiteral("Aucun"), Kind::None});
  return out;
}

QStringList ComboItems::ItemsIDs() const {
  QStringList out;
  for (const Item& i : items_) out << i.id;
  return out;
}

// Gives the first match, so an empty identifier finds a special row when one is present.
int ComboItems::IndexOfID(const QString& id) const {
  for (int row = 0; row < Count(); ++row)
    if (items_[row].id == id) return row;
  return -1;
}

void ComboItems::Clear() {
  beginResetModel();
  items_ = specialItems();
  endResetModel();
}

int ComboItems::AjouterItem(const QString& id, const QString& caption) {
  beginInsertRows(QModelIndex(), Count(), Count());
  items_.append({id, caption, Kind::Ordinary});
  endInsertRows();
  return Count() - 1;
}

void ComboItems::LoadDataset(DataSet& ds) {
  // Rows are gathered in a local list, so an exception while reading leaves the model's current
  // rows in place.
  QList<Item> items = specialItems();
  if (!ds.Active()) ds.Open();
  ds.DisableControls();
  try {
    const Field& designation = ds.FieldByName(QStringLiteral("designation"));
    const Field& id = ds.FieldByName(QStringLiteral("ID"));
    for (ds.First(); !ds.Eof(); ds.Next()) items.append({id.AsString(), designation.AsString(), Kind::Ordinary});
  } catch (...) {
    // DisableControls must be undone on the failure path too, before the exception goes on.
    ds.EnableControls();
    throw;
  }
  ds.EnableControls();
  beginResetModel();
  items_ = std::move(items);
  endResetModel();
}

QString ComboItems::SQLCondition(int selected, bool withAnd) const {
  if (selected < 0 || selected >= Count()) return {};
  const Item& item = items_[selected];
  QString condition;
  switch (item.kind) {
    // Returns before the prefix is added, so "no filter" cannot leave a lone " and " in a query.
    case Kind::NoChoice: return {};
    case Kind::None: condition = Fieldname + QStringLiteral(" is null"); break;
    case Kind::Ordinary:
      condition = Fieldname + QStringLiteral("=") + IdentifierToSQL(item.id, StringIdentifiers);
      break;
  }
  return withAnd ? QStringLiteral(" and ") + condition : condition;
}

QString ComboItems::SelectionLabel(const QString& displayed, const QString& suffix) const {
  const QString text = displayed == QLatin1String(" ") ? QString() : displayed;
  // Blank text drops the label and the suffix as well, so joined criteria get no stray separator.
  if (text.trimmed().isEmpty()) return {};
  return (FieldLabel.isEmpty() ? text : FieldLabel + QStringLiteral(" : ") + text) + suffix;
}

int ComboItems::IntID(const QString& id) {
  bool ok = false;
  const int value = id.toInt(&ok);
  return ok ? value : -1;
}

// The list is flat: Qt asks for the children of a row too, and a row has none.
int ComboItems::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

QVariant ComboItems::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count()) return {};
  if (role == Qt::DisplayRole || role == Qt::EditRole) return items_[index.row()].caption;
  return {};
}
