/*
 * Fills a pick list from a dataset's rows and turns the picked items into a SQL condition and a
 * readable label. Ids and captions travel as two parallel string lists, so a position in one
 * belongs to the same position in the other. Both outputs are empty when nothing is picked.
 */
#include "foundation/ui/dataset_list_box.h"
#include "foundation/common/sql_values.h"
#include "platform/base/errors.h"
#include "platform/data/dataset.h"

DatasetListBox::DatasetListBox() = default;
DatasetListBox::~DatasetListBox() = default;

void DatasetListBox::LoadDataset(DataSet& ds) {
  items_.Clear();
  if (!ds.Active()) ds.Open();
  QStringList ids, captions;
  // Controls stay disabled while the cursor walks the rows. The catch below enables them again
  // before rethrowing, so both ways out balance this call.
  ds.DisableControls();
  try {
    const Field& designation = ds.FieldByName(QStringLiteral("designation"));
    const Field& id = ds.FieldByName(QStringLiteral("ID"));
    for (ds.First(); !ds.Eof(); ds.Next()) {
      ids << id.AsString();
      captions << designation.AsString();
    }
  } catch (...) {
    ds.EnableControls();
    throw;
  }
  ds.EnableControls();
  // The items are assigned only after the whole walk, so a failure on the way leaves the list
  // empty, not half filled.
  items_.Assign(ids, captions);
}

void DatasetListBox::AssignFrom(const DatasetListBox& other) {
  items_.Assign(other.items_.GetIDs(), other.items_.GetCaptions());
  if (Fieldname.isEmpty()) Fieldname = other.Fieldname;
  if (FieldLabel.isEmpty()) FieldLabel = other.FieldLabel;
}

QString DatasetListBox::GetSQLCondition(bool withAnd) const {
  // Tested before the field name, so an empty list without a field gives no condition instead of
  // an error.
  if (items_.Count() == 0) return {};
  if (Fieldname.isEmpty()) throw Error(QStringLiteral("Fieldname non renseigné"));
  // A long pick as lists the database takes.
  QStringList valeurs;
  for (const QString& id : items_.GetIDs()) valeurs << IdentifierToSQL(id, false);
  const QString condition = QStringLiteral(" ") + ConditionEnListes(Fieldname, valeurs);
  return withAnd ? QStringLiteral(" and ") + condition : condition;
}

void DatasetListBox::AppendSQLCondition(QString& where) const { AppendControlSQLCondition(where, *this); }

QString DatasetListBox::GetSelectionLabel(const QString&) const {
  if (items_.Count() == 0) return {};
  return FieldLabel + QStringLiteral(" : ") + items_.GetCaptions().join(QLatin1Char(','));
}

QString DatasetListBox::GetSQLConditionForField(const QString& fieldName, bool withAnd) {
  Fieldname = fieldName;
  return GetSQLCondition(withAnd);
}
