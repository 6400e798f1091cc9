#pragma once
// Values of fields: the one place where a QVariant is turned into the value a
// field type holds, read as another type, written as text and compared.
#include "platform/data/field_types.h"
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <cstdint>
#include <optional>

class Money;
class DateTime;
struct ColumnInfo;

namespace FieldValue {
int moneyTypeId();
// A NUMERIC finer than four decimals is read as a Decimal (platform/base/decimal.h)
// and a Money field keeps it so; every reading below accepts it.
int decimalTypeId();
int dateTimeTypeId();

// The field type that holds a column's values.
FieldType typeForColumn(const ColumnInfo& column);
// True when values of `from` are already held the way `to` holds them.
bool sameStorage(FieldType from, FieldType to);

// The value as the field type holds it (see field_types.h). A blank text is
// Null for every type but the texts. Raises Error with the system's text
// ("'abc' n'est pas une valeur entière correcte") when it cannot be read.
QVariant coerce(FieldType type, const QVariant& value);

// The reading of an amount typed as text into a field of cents (an amount
// field of two decimals): the installation's (foundation's
// MontantSaisiVerifie, taken to the cent by its rule, registered by the
// foundation), nullopt for a text that is no amount. Unset, such a text is
// read as any number (its digits kept, the binding rounding them).
using LecteurMontantSaisi = std::optional<Money> (*)(const QString& text);
void SetLecteurMontantSaisi(LecteurMontantSaisi lecteur);
LecteurMontantSaisi LecteurMontant();

// Readings of a value of any type; Null reads as 0, false, "", the empty date.
std::int64_t toInt64(const QVariant& value);
double toDouble(const QVariant& value);
Money toMoney(const QVariant& value);
DateTime toDateTime(const QVariant& value);
bool toBool(const QVariant& value);
QByteArray toBytes(const QVariant& value);

// Machine text of a value: "." as decimal separator, no group separator,
// dates dd/MM/yyyy, times hh:mm:ss, a date-time at midnight without its time.
QString toText(FieldType type, const QVariant& value);
QString toText(const QVariant& value);

// Reads "dd/mm/yyyy", "dd/mm/yyyy hh:nn[:ss]", "hh:nn[:ss]" and ISO dates;
// false when the text is none of these.
bool parseDateTime(const QString& text, DateTime& out);

// Order of two non-null values (numbers across their types, texts by code
// point, dates by time): negative, zero or positive.
int compare(const QVariant& a, const QVariant& b);
// The comparison of the copy routines: Null equals only Null.
bool same(const QVariant& a, const QVariant& b);
}  // namespace FieldValue
