#pragma once
// Routines that work on any open or openable dataset: copies of field values
// and records, id lookups by a field value, sorting on a column, refreshing
// while keeping the current record, deleting every record.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class DataSet;

// Copies field values by position, from `firstIndex` to `lastIndex` (0: the
// last position both datasets have). A destination that is neither editing
// nor inserting is put in Edit (mode 0) or Insert (mode 1) and posted at the
// end; mode 2 leaves its state. Only values that differ are assigned; a field
// that refuses its value is skipped.
void CopyFieldValuesByIndex(DataSet& source, DataSet& destination, int firstIndex, int lastIndex, int mode);
// For the source's fields from firstIndex to lastIndex (0: its last field):
// assigns the destination's field of the same name when its value differs;
// a field that refuses its value is skipped; no Edit and no Post.
void CopyFieldValuesByName(DataSet& source, DataSet& destination, int firstIndex = 0, int lastIndex = 0);
// For each name both datasets have: assigns when the values differ.
void CopyNamedFieldValues(DataSet& source, DataSet& destination, const QStringList& names);
// Every source field the destination has, except the listed names (case-insensitive).
void CopyFieldValuesExcept(DataSet& source, DataSet& destination, const QStringList& excluded);
// Opens both when closed; adds to the destination one record per source
// record (from its first, in the source's order), copying by position or by
// name, each posted.
void InsertAllRecordsByIndex(DataSet& source, DataSet& destination);
void InsertAllRecordsByName(DataSet& source, DataSet& destination);
// The same after moving the destination to its last record.
void AppendAllRecordsByIndex(DataSet& source, DataSet& destination);
void AppendAllRecordsByName(DataSet& source, DataSet& destination);

// Opens when closed, cancels a pending edit; the integer "ID" of the first
// record whose field equals the value compared upper-cased (the record
// becomes current); -1 when none. Raises when the field does not exist.
int FindIdByFieldValue(DataSet& dataSet, const QVariant& value, const QString& fieldName);
// The "ID" text of every matching record (the dataset is closed again when it was).
void ListIdsByFieldValue(QStringList& ids, DataSet& dataSet, const QVariant& value, const QString& fieldName);
// The named field's text of the first record whose "ID" equals id; "" when none.
QString GetFieldValueById(DataSet& dataSet, int id, const QString& fieldName);
// Locate case-insensitive on the value as text; the record's "ID", 0 when not found.
int LocateIdByFieldValue(DataSet& dataSet, const QVariant& value, const QString& fieldName);
// Opens when closed; the first field's text of every record.
QStringList FirstColumnToStringList(DataSet& dataSet);

// Sorts on a column through a named index: a new field ascending, the current
// one again flips the direction. False (nothing done) for a missing field or
// one that cannot be sorted (blobs, aggregates). Index names compare
// upper-cased, or exactly with `exactNames`.
bool ToggleDataSetSort(DataSet& dataSet, const QString& fieldName, bool exactNames = false);

// Closes and opens again an open dataset, back on the record of the same
// "ID" (controls disabled meanwhile); an empty one is simply reopened.
void ReopenKeepingId(DataSet& dataSet);
// Deletes the current record; after the last one moves past it.
void DeleteCurrentRecord(DataSet& dataSet);
// Deletes every visible record from the first. Stops at a delete that fails
// (its error is raised) or that removes nothing, instead of looping for
// ever; returns the number deleted.
int DeleteAllRecords(DataSet& dataSet);
