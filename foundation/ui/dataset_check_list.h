#pragma once
// The rules of a dataset check list: its items loaded from a reference
// dataset (fields "designation" and "ID"), the check marks read from and
// written back to a check field, and the SQL condition and criteria texts
// the selection gives. The check-list controls hold one and show its items.
//   DatasetCheckList divisions;
//   divisions.Fieldname = "DIVISION"; divisions.FieldLabel = "Classes";
//   divisions.LoadDataset(refDivisions, true);       // with the none item
//   ... the user checks ...
//   divisions.AppendSQLCondition(where);
#include "foundation/ui/check_list_items.h"
#include "foundation/ui/sql_condition.h"
#include <QtCore/QPointer>
#include <optional>

class DataSet;
class Field;

class DatasetCheckList : public ISQLCondition {
public:
  DatasetCheckList();
  virtual ~DatasetCheckList();

  CheckListItems& Items() { return items_; }
  const CheckListItems& Items() const { return items_; }

  QString Fieldname;
  QString FieldLabel;
  QString CheckFieldName;
  // The identifiers are texts: each goes between quotes.
  bool StringIdentifiers = false;
  // Caption of the none item; "Aucun" when empty.
  QString NoneSelectionDesignation;

  // The dataset of the last load.
  DataSet* Dataset() const;
  // Loaded with the none item (identifier -1: the rows whose field is null).
  bool WithNone() const { return withNone_; }

  // Closes and reopens the dataset, then fills the list from its rows.
  void LoadDataset(DataSet& dataset, bool withNone);
  // Fills from the dataset as it is (opened when closed).
  void LoadOpenDataset(DataSet& dataset, bool withNone);
  // The check marks come from that field: a boolean, an integer equal to 1,
  // or any other field whose text is "1".
  void LoadDatasetCheckField(DataSet& dataset, const QString& checkFieldName, bool withNone);
  // Marks every row of the last dataset loaded, then unmarks the rows of the
  // unchecked items (none when all or none are checked).
  void SaveChecksToDataset();

  QString GetSQLCondition(bool withAnd) const override;
  void AppendSQLCondition(QString& where) const override;
  QString GetSelectionLabel(const QString& suffix) const override;
  // The condition on another field; Fieldname keeps its value unless it had none.
  QString GetSQLConditionForField(const QString& fieldName, bool withAnd);
  void AppendSQLConditionForField(QString& where, const QString& fieldName);
  // " in ('a','b')" over the captions (Fieldname in front when asked); no null part.
  QString GetSQLConditionOnCaptions(bool withField) const;
  QString GetCheckedCaptionsText(const QString& suffix, bool quote) const;
  QString GetUncheckedCaptionsText(const QString& suffix, bool quote) const;
  // The label, a line of dashes, then the checked captions one a line.
  QString GetSelectionLabelLines(const QString& suffix) const;

  // The children of the tree node mirroring the selection, sorted; nullopt
  // when the selection filters nothing and the node goes.
  std::optional<QStringList> TreeNodeChildren() const;

private:
  void fill(DataSet& dataset, bool withNone, bool reopen);
  QString conditionOn(const QString& field) const;
  bool noneItemChecked() const;

  CheckListItems items_;
  QPointer<DataSet> dataset_;
  bool withNone_ = false;
};

// Check marks in a field of whatever type holds them.
bool IsCheckMarked(const Field& field);
void SetCheckMark(Field& field, bool marked);
