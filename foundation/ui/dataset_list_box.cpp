#include "foundation/ui/dataset_list_box.h"
#include "platform/base/errors.h"
#include "platform/data/dataset.h"

DatasetListBox::DatasetListBox() = default;
DatasetListBox::~DatasetListBox() = default;

void DatasetListBox::LoadDataset(DataSet& ds) {
  items_.Clear();
  if (!ds.Active()) ds.Open();
  QStringList ids, captions;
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
  items_.Assign(ids, captions);
}

void DatasetListBox::AssignFrom(const DatasetListBox& other) {
  items_.Assign(other.items_.GetIDs(), other.items_.GetCaptions());
  if (Fieldname.isEmpty()) Fieldname = other.Fieldname;
  if (FieldLabel.isEmpty()) FieldLabel = other.FieldLabel;
}

QString DatasetListBox::GetSQLCondition(bool withAnd) const {
  if (items_.Count() == 0) return {};
  if (Fieldname.isEmpty()) throw Error(QStringLiteral("Fieldname non renseigné"));
  // The database takes at most 1500 values in one list: a longer pick is
  // written as lists of 1000 joined by "or".
  const QStringList ids = items_.GetIDs();
  QStringList listes;
  for (qsizetype debut = 0; debut < ids.size(); debut += 1000)
    listes << Fieldname + QStringLiteral(" in (") + IdentifiersToSQL(ids.mid(debut, 1000), false) + QStringLiteral(")");
  const QString condition =
      QStringLiteral(" ") +
      (listes.size() == 1 ? listes.first() : QLatin1Char('(') + listes.join(QStringLiteral(" or ")) + QLatin1Char(')'));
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
