#pragma once
// The rules of a list box that holds the values the user moved into it
// (from a dataset with fields "designation" and "ID"): every item counts,
// its condition is "field in (ids)".
#include "foundation/ui/list_box_items.h"
#include "foundation/ui/sql_condition.h"

class DataSet;

class DatasetListBox : public ISQLCondition {
public:
  DatasetListBox();
  virtual ~DatasetListBox();

  ListBoxItems& Items() { return items_; }
  const ListBoxItems& Items() const { return items_; }

  QString Fieldname;
  QString FieldLabel;
  // Kept for the forms that set it; the condition does not use it.
  bool StringIdentifiers = false;

  // Empties the list, opens the dataset when closed (else goes to its first
  // row) and appends every row.
  void LoadDataset(DataSet& dataset);
  // Items, and the field and label where this list has none.
  void AssignFrom(const DatasetListBox& other);

  // " F in (ids)"; empty for an empty list; raises "Fieldname non renseigné"
  // when the list has items but no field.
  QString GetSQLCondition(bool withAnd) const override;
  void AppendSQLCondition(QString& where) const override;
  // The label, " : ", every caption; the suffix is not used.
  QString GetSelectionLabel(const QString& suffix) const override;
  // Fieldname takes the name for good, then the condition.
  QString GetSQLConditionForField(const QString& fieldName, bool withAnd);

private:
  ListBoxItems items_;
};
