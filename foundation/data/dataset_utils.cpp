/*
 * Copies values and records between datasets, looks up IDs by scanning, and sorts, refreshes or
 * empties a dataset. The copy routines all assign through one helper that skips equal values and
 * logs a refused one, so a single bad field does not stop the record. Whole-dataset copies add a
 * destination record per source record and post it themselves. Most routines move the current
 * record of the datasets they are given and do not restore it; the refresh is the one that returns
 * to the same ID.
 */
#include "foundation/data/dataset_utils.h"
#include "platform/base/errors.h"
#include "platform/base/text_fold.h"
#include "platform/data/dataset.h"
#include "platform/data/field_value.h"
#include <algorithm>
#include "foundation/data/logger.h"

namespace {
// Assigns when the values differ; a field that refuses its value is skipped.
void assignIfDifferent(const Field& from, Field& to) {
  // An Error is logged with the field's name and the copy goes on with the next field; other
  // exception types still reach the caller.
  try {
    const QVariant v = from.Value();
    if (!FieldValue::same(v, to.Value())) to.SetValue(v);
  } catch (const Error& e) {
    LogError(QStringLiteral("Champ %1 non recopié").arg(to.FieldName()), e);
  }
}

// Compares as text and without regard to case, so "dupont" matches "Dupont".
bool upperEquals(const QVariant& a, const QVariant& b) {
  return FieldValue::toText(a).toUpper() == FieldValue::toText(b).toUpper();
}

void insertAll(DataSet& source, DataSet& destination, bool byName) {
  if (!source.Active()) source.Open();
  if (!destination.Active()) destination.Open();
  // Each record goes after the last one: the source's order is kept (a
  // record inserted before the current one would reverse it).
  for (source.First(); !source.Eof(); source.Next()) {
    destination.Append();
    // The zeros select every field. Append has already put the destination in insert state, so
    // neither copy starts or posts an edit; the Post below completes the record.
    if (byName) CopyFieldValuesByName(source, destination, 0, 0);
    else CopyFieldValuesByIndex(source, destination, 0, 0, 2);
    destination.Post();
  }
}
}  // namespace

void CopyFieldValuesByIndex(DataSet& source, DataSet& destination, int firstIndex, int lastIndex, int mode) {
  // With 5 source fields and 3 destination fields this gives 2, the last shared position. As 0
  // means "to the end", position 0 cannot be copied alone.
  if (lastIndex == 0) lastIndex = std::min(source.FieldCount(), destination.FieldCount()) - 1;
  // Remembers whether this call began the edit. Only then does it post; a record the caller was
  // already editing is left for the caller to post.
  bool started = false;
  if (!destination.IsEditing()) {
    if (mode == 1) { destination.Insert(); started = true; }
    else if (mode == 0) { destination.Edit(); started = true; }
  }
  for (int i = firstIndex; i <= lastIndex; ++i) {
    // An explicit lastIndex may lie beyond either dataset; the copy then stops at the shorter one.
    if (i >= source.FieldCount() || i >= destination.FieldCount()) break;
    assignIfDifferent(source.Fields(i), destination.Fields(i));
  }
  if (started) destination.Post();
}

void CopyFieldValuesByName(DataSet& source, DataSet& destination, int firstIndex, int lastIndex) {
  // A source without fields gives -1 here, so the loop does not run.
  if (lastIndex == 0 || lastIndex >= source.FieldCount()) lastIndex = source.FieldCount() - 1;
  for (int i = std::max(firstIndex, 0); i <= lastIndex; ++i) {
    const Field& from = source.Fields(i);
    if (Field* to = destination.FindField(from.FieldName())) assignIfDifferent(from, *to);
  }
}

void CopyNamedFieldValues(DataSet& source, DataSet& destination, const QStringList& names) {
  for (const QString& name : names) {
    Field* from = source.FindField(name);
    Field* to = destination.FindField(name);
    if (from && to) assignIfDifferent(*from, *to);
  }
}

void CopyFieldValuesExcept(DataSet& source, DataSet& destination, const QStringList& excluded) {
  QStringList upper;
  for (const QString& n : excluded) upper << n.toUpper();
  for (int i = 0; i < source.FieldCount(); ++i) {
    const Field& from = source.Fields(i);
    if (upper.contains(from.FieldName().toUpper())) continue;
    if (Field* to = destination.FindField(from.FieldName())) assignIfDifferent(from, *to);
  }
}

void InsertAllRecordsByIndex(DataSet& source, DataSet& destination) { insertAll(source, destination, false); }
void InsertAllRecordsByName(DataSet& source, DataSet& destination) { insertAll(source, destination, true); }

// Opened here because Last needs an open dataset; the later check then finds it open already.
void AppendAllRecordsByIndex(DataSet& source, DataSet& destination) {
  if (!destination.Active()) destination.Open();
  destination.Last();
  InsertAllRecordsByIndex(source, destination);
}

void AppendAllRecordsByName(DataSet& source, DataSet& destination) {
  if (!destination.Active()) destination.Open();
  destination.Last();
  InsertAllRecordsByName(source, destination);
}

int FindIdByFieldValue(DataSet& ds, const QVariant& value, const QString& fieldName) {
  if (!ds.Active()) ds.Open();
  if (ds.IsEditing()) ds.Cancel();
  // Looked up once, before the scan: the same field object gives the value of whichever record is
  // current, and an unknown name raises before any move.
  Field& field = ds.FieldByName(fieldName);
  for (ds.First(); !ds.Eof(); ds.Next())
    if (upperEquals(field.Value(), value)) return ds.FieldByName(QStringLiteral("ID")).AsInteger();
  return -1;
}

void ListIdsByFieldValue(QStringList& ids, DataSet& ds, const QVariant& value, const QString& fieldName) {
  ids.clear();
  // Noted before opening, so that a dataset the caller had open stays open at the end.
  const bool wasActive = ds.Active();
  if (!wasActive) ds.Open();
  Field& field = ds.FieldByName(fieldName);
  for (ds.First(); !ds.Eof(); ds.Next())
    if (upperEquals(field.Value(), value)) ids << ds.FieldByName(QStringLiteral("ID")).AsString();
  if (!wasActive) ds.Close();
}

QString GetFieldValueById(DataSet& ds, int id, const QString& fieldName) {
  if (!ds.Active()) ds.Open();
  // Unsaved changes to the current record are discarded. The scan then leaves the dataset on the
  // matching record, or at its end when there is none.
  if (ds.IsEditing()) ds.Cancel();
  Field& idField = ds.FieldByName(QStringLiteral("ID"));
  Field& field = ds.FieldByName(fieldName);
  // The null test comes first, so a record without an ID does not match even when id is 0.
  for (ds.First(); !ds.Eof(); ds.Next())
    if (!idField.IsNull() && idField.AsInteger() == id) return field.AsString();
  return {};
}

int LocateIdByFieldValue(DataSet& ds, const QVariant& value, const QString& fieldName) {
  // Not found is 0 here but -1 in FindIdByFieldValue, so the two results cannot be tested alike.
  if (!ds.Locate(fieldName, FieldValue::toText(value), LocateOption::CaseInsensitive)) return 0;
  return ds.FieldByName(QStringLiteral("id")).AsInteger();
}

QStringList FirstColumnToStringList(DataSet& ds) {
  if (!ds.Active()) ds.Open();
  QStringList out;
  if (ds.FieldCount() == 0) return out;
  for (ds.First(); !ds.Eof(); ds.Next()) out << ds.Fields(0).AsString();
  return out;
}

bool ToggleDataSetSort(DataSet& ds, const QString& fieldName, bool exactNames) {
  const Field* field = ds.FindField(fieldName);
  if (!field || field->Kind() == FieldKind::Aggregate || field->DataType() == FieldType::Blob ||
      field->DataType() == FieldType::Memo || field->DataType() == FieldType::Unknown)
    return false;
  const Qt::CaseSensitivity cs = exactNames ? Qt::CaseSensitive : Qt::CaseInsensitive;
  QString current = ds.IndexName();
  // No current index, or one without a definition, gives empty options, which count as ascending.
  const IndexDef* def = current.isEmpty() ? nullptr : ds.IndexDefs().Find(current, cs);
  IndexOptions options = def ? def->options : IndexOptions();
  // Sorting on NOM three times in a row gives ascending, descending, ascending; going to another
  // column starts at ascending again.
  if (current.compare(fieldName, cs) != 0) {
    current = fieldName;
    options = {};
  } else {
    options = options.testFlag(IndexOption::Descending) ? IndexOptions() : IndexOptions(IndexOption::Descending);
  }
  // The definition is named after the column and reused, so repeated sorting changes its direction
  // instead of piling up definitions.
  if (IndexDef* existing = ds.IndexDefs().Find(current, cs)) existing->options = options;
  else ds.IndexDefs().Add(current, fieldName, options);
  // Selected last, once the definition carries its new direction.
  ds.SetIndexName(current);
  return true;
}

void ReopenKeepingId(DataSet& ds) {
  if (!ds.Active()) return;
  if (ds.IsEmpty()) {
    ds.Close();
    ds.Open();
    return;
  }
  // 0 means there is no record to return to; only a positive ID is searched for after reopening.
  int id = 0;
  try {
    const Field* idField = ds.FindField(QStringLiteral("ID"));
    id = idField ? idField->AsInteger() : 0;
    ds.Close();
    ds.DisableControls();
    // Controls are enabled again on both paths, one call matching the DisableControls above. The
    // rethrow hands the error to the outer handler.
    try {
      ds.Open();
      if (id > 0) ds.Locate(QStringLiteral("ID"), id);
    } catch (...) {
      ds.EnableControls();
      throw;
    }
    ds.EnableControls();
  } catch (const std::exception&) {
    // Second attempt, without going back to the record; an error raised here reaches the caller.
    ds.Close();
    ds.Open();
  }
}

void DeleteCurrentRecord(DataSet& ds) {
  // Must be read before the delete, which changes the count: record 3 of 3 is the last, and Next
  // then moves past the end instead of staying on an earlier record.
  const bool last = ds.RecNo() == ds.RecordCount();
  ds.Delete();
  if (last) ds.Next();
}

int DeleteAllRecords(DataSet& ds) {
  int deleted = 0;
  ds.First();
  while (!ds.Eof() && !ds.IsEmpty()) {
    // Kept to prove progress: the count must fall with each delete, or the loop ends without
    // counting that pass.
    const int before = ds.RecordCount();
    DeleteCurrentRecord(ds);  // a failing delete raises: the loop stops with it
    if (ds.RecordCount() >= before) break;  // nothing removed: going on would never end
    ++deleted;
  }
  return deleted;
}
