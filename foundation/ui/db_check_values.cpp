/*
 * Turns a field's value into a check state and back. Reading accepts any listed entry but writing
 * stores the first one, so with "O;OUI" a field holding "OUI" holds "O" after a checked write.
 */
#include "foundation/ui/db_check_values.h"
#include "platform/data/field.h"
#include <QtCore/QStringList>

Qt::CheckState DBCheckValues::StateOf(const Field* field) const {
  if (!field || field->IsNull()) return Qt::Unchecked;
  if (field->DataType() == FieldType::Boolean) return field->AsBoolean() ? Qt::Checked : Qt::Unchecked;
  const QString text = field->AsString();
  // Empty parts are skipped, so "1;" does not make an empty text count as checked.
  for (const QString& entry : ValueChecked.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (text.compare(entry, Qt::CaseInsensitive) == 0) return Qt::Checked;
  return Qt::Unchecked;
}

void DBCheckValues::Write(Field& field, Qt::CheckState state) const {
  if (state == Qt::PartiallyChecked) {
    field.Clear();
    return;
  }
  const bool checked = state == Qt::Checked;
  if (field.DataType() == FieldType::Boolean)
    field.SetAsBoolean(checked);
  else
    field.SetAsString(firstEntry(checked ? ValueChecked : ValueUnchecked));
}

QString DBCheckValues::firstEntry(const QString& values) { return values.section(QLatin1Char(';'), 0, 0); }
