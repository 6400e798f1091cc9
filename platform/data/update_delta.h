#pragma once
// What a client dataset sends to its provider when it applies its changes,
// and what comes back for each row the database refused.
#include "platform/base/user_interaction.h"
#include "platform/data/field_types.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

struct DeltaField {
  QString name;
  FieldType type = FieldType::Unknown;
  QString originTable;   // the table the column was read from (empty: an expression)
  QString originColumn;
  ProviderFlags flags;
  bool stored = true;    // false for calculated, lookup and aggregate fields: never written
};

struct DeltaRow {
  int rowId = -1;        // the client's row
  UpdateKind kind = UpdateKind::Modify;
  QVariantList oldValues;  // as read (empty for an insert)
  QVariantList newValues;  // as edited (empty for a delete)
};

struct Delta {
  QString commandText;   // the select the rows came from
  QList<DeltaField> fields;
  QList<DeltaRow> rows;
};

// A row the database or the resolver refused.
struct UpdateError {
  int rowId = -1;
  UpdateKind kind = UpdateKind::Modify;
  QString message;
  QString tableName;
  QStringList fieldNames;
  QVariantList oldValues;
  QVariantList newValues;
  QVariantList currentValues;  // the row in the database now, when it could be read
  bool rowGone = false;        // the row no longer exists in the database
};

struct ApplyResult {
  int errorCount = 0;
  bool rolledBack = false;     // too many errors: nothing was written
  QList<UpdateError> errors;
  // Rows written, with the values the database gave back (auto refresh).
  QList<int> appliedRows;
  QList<QVariantList> refreshedValues;  // parallel to appliedRows; empty lists when not refreshed
};
