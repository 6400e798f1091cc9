#pragma once
// Display formats of fields, written the way the system's forms have always
// written them: "#,##0.00", "0.00 €", "0.00;-0.00;''" for numbers (positive,
// negative and zero sections), "dd/mm/yyyy hh:nn" for dates.
#include <QtCore/QString>
#include <QtCore/QVariant>

class DateTime;

namespace DisplayFormat {
// A number (int, qlonglong, double or Money) in a numeric format, with the
// locale's decimal and group separators. Money is formatted exactly.
QString formatNumber(const QString& format, const QVariant& value);
// A date-time in a date format: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn
// s ss z zzz, "mm" after an hour meaning minutes, texts in quotes kept.
QString formatDateTime(const QString& format, const DateTime& value);
// The same format as a Qt pattern (for date editors).
QString toQtDateFormat(const QString& format);
}
