/*
 * Runs a query through OpenSQL and reduces its first cell to a QVariant or an int, leaving the
 * dataset open.
 */
#include "foundation/data/zyl_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/dataset.h"
#include "platform/data/field_value.h"
#include <limits>

QVariant IZylDataset::GetSQLValue(const QString& sql) {
  QVariant result;
  OpenSQL(sql);
  DataSet& ds = GetDataSet();
  if (ds.RecordCount() > 0 && ds.FieldCount() > 0) result = ds.Fields(0).Value();
  return result;
}

int IZylDataset::GetSQLInteger(const QString& sql) { return ZylVariantToInteger(GetSQLValue(sql)); }

int ZylVariantToInteger(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return 0;
  const std::int64_t n = FieldValue::toInt64(value);
  // The range is checked in 64 bits because the cast would change the number: 2147483648 raises
  // instead of turning negative.
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
    throw Error(QStringLiteral("%1 n'est pas une valeur entière correcte : hors des limites").arg(n));
  return int(n);
}
