#pragma once
// The small vocabulary shared by the dataset, its fields and its providers.
#include <QtCore/QFlags>

// The value type a field holds. Values travel as QVariant:
//   SmallInt, Integer -> int        LargeInt -> qlonglong     Float -> double
//   Money -> Money (NUMERIC/DECIMAL with decimals)
//   String, Memo -> QString          Blob -> QByteArray        Boolean -> bool
//   Date, Time, DateTime -> DateTime  Null -> an invalid QVariant
enum class FieldType {
  Unknown,
  SmallInt, Integer, LargeInt,
  Float, Money,
  String, Memo, Blob,
  Date, Time, DateTime,
  Boolean,
};

enum class FieldKind {
  Data,        // a column of the result set or of the in-memory definitions
  Calculated,  // computed by OnCalcFields, stored with the row
  Lookup,      // read from another dataset through a key
  Aggregate,   // one value over the visible rows: sum(F), count(*), min, max, avg
};

// How a field takes part in writing a change back to its table.
enum class ProviderFlag {
  InUpdate = 0x1,  // written by inserts and updates
  InWhere = 0x2,   // compared in the WHERE of where-all and where-changed
  InKey = 0x4,     // identifies the row (where-key-only, where-changed)
  Hidden = 0x8,
};
Q_DECLARE_FLAGS(ProviderFlags, ProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ProviderFlags)

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields, Filter };

enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

enum class IndexOption { Descending = 0x1, CaseInsensitive = 0x2 };
Q_DECLARE_FLAGS(IndexOptions, IndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(IndexOptions)

// Where a row stands against the data it was read from.
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

// How the WHERE of an update or delete finds the row it was read from.
enum class UpdateMode { WhereAll, WhereChanged, WhereKeyOnly };

bool isNumericType(FieldType t);
bool isTextType(FieldType t);
bool isDateTimeType(FieldType t);
// Types a sort or an index can use (not blobs).
bool isOrderableType(FieldType t);
const char* fieldTypeName(FieldType t);
