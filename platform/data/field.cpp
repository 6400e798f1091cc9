/*
 * Gives typed access to one column of a dataset's current record. The field holds no value: reads
 * go through the dataset's CellValue on its active buffer, then FieldValue converts them, and
 * writes go through its writeField. Display text comes from OnGetText when set, otherwise from the
 * format or the type's plain text.
 */
#include "platform/data/field.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include "platform/data/dataset.h"
#include "platform/data/display_format.h"
#include "platform/data/field_value.h"
#include <QtCore/QLocale>

Field::Field(DataSet& owner, const QString& name, FieldType type, int size, FieldKind kind, bool declared)
    : ds_(&owner), name_(name), type_(type), declaredType_(type), size_(size), kind_(kind), declaredKind_(kind), declared_(declared) {}

QVariant Field::Value() const { return ds_->CellValue(*this, ds_->activeBuffer()); }

bool Field::IsNull() const {
  const QVariant v = Value();
  return !v.isValid() || v.isNull();
}

QVariant Field::OldValue() const {
  // Lookup and aggregate fields have no slot in the row, so no old value is kept and the computed
  // one is returned.
  if (slot_ < 0) return Value();
  // A record being inserted was never read, so its old value is null.
  if (ds_->state_ == DataSetState::Insert) return {};
  const int id = ds_->CurrentRowId();
  if (id < 0) return {};
  return ds_->rows_.OldValues(id)[slot_];
}

QString Field::AsString() const { return FieldValue::toText(type_, Value()); }
int Field::AsInteger() const { return int(FieldValue::toInt64(Value())); }
qint64 Field::AsLargeInt() const { return FieldValue::toInt64(Value()); }
double Field::AsFloat() const { return FieldValue::toDouble(Value()); }
Money Field::AsMoney() const { return FieldValue::toMoney(Value()); }
DateTime Field::AsDateTime() const { return FieldValue::toDateTime(Value()); }
bool Field::AsBoolean() const { return FieldValue::toBool(Value()); }
QByteArray Field::AsBytes() const { return FieldValue::toBytes(Value()); }

// Row -1 tells the handler to use the current record. It is also called for null values, which it
// may show as it likes.
QString Field::DisplayText() const { return OnGetText ? OnGetText(*this, -1) : DisplayTextOf(Value()); }

QVariant Field::ValueAt(int row) const {
  // The record being edited reads its pending values; one being inserted is
  // not in the rows yet (the current row is the one it goes before).
  if (row < 0 || (row == ds_->CurrentRow() && ds_->State() == DataSetState::Edit)) return Value();
  return ds_->ValueAt(row, *this);
}

QString Field::DisplayTextAt(int row) const {
  // The edited row is passed as -1, so a handler and ValueAt both take the pending values and not
  // the stored ones.
  if (row >= 0 && row == ds_->CurrentRow() && ds_->State() == DataSetState::Edit) row = -1;
  return OnGetText ? OnGetText(*this, row) : DisplayTextOf(ValueAt(row));
}

// Null gives an empty text before a format is looked at, so a zero section such as 'néant' applies
// to 0 and not to null.
QString Field::DisplayTextOf(const QVariant& v) const {
  if (!v.isValid() || v.isNull()) return {};
  if (isNumericType(type_)) {
    // Before "::" the name means the namespace, in the argument the member of this field.
    if (!DisplayFormat.isEmpty()) return DisplayFormat::formatNumber(DisplayFormat, v);
    if (type_ == FieldType::Float || type_ == FieldType::Money) {
      QString text = FieldValue::toText(type_, v);
      // toText writes a point, replaced here by the locale's separator; without a format there is
      // no grouping.
      return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    }
    return FieldValue::toText(type_, v);
  }
  if (isDateTimeType(type_) && !DisplayFormat.isEmpty())
    return DisplayFormat::formatDateTime(DisplayFormat, FieldValue::toDateTime(v));
  return FieldValue::toText(type_, v);
}

// The typed setters below wrap their value in a QVariant and end here, so writeField sees every
// write made through them.
void Field::SetValue(const QVariant& value) { ds_->writeField(*this, value); }
void Field::SetAsString(const QString& value) { SetValue(QVariant(value)); }
void Field::SetAsInteger(int value) { SetValue(QVariant(value)); }
void Field::SetAsLargeInt(qint64 value) { SetValue(QVariant(qlonglong(value))); }
void Field::SetAsFloat(double value) { SetValue(QVariant(value)); }
void Field::SetAsMoney(Money value) { SetValue(QVariant::fromValue(value)); }
void Field::SetAsDateTime(DateTime value) { SetValue(QVariant::fromValue(value)); }
void Field::SetAsBoolean(bool value) { SetValue(QVariant(value)); }
void Field::SetAsBytes(const QByteArray& value) { SetValue(QVariant(value)); }

QString Field::Origin() const {
  if (originColumn_.isEmpty()) return {};
  // A column without a table, such as a computed one, is given by its name alone.
  return originTable_.isEmpty() ? originColumn_ : originTable_ + QLatin1Char('.') + originColumn_;
}
