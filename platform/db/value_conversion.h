#pragma once
// Inside platform_db only: what a QVariant given as a parameter value means
// as a number, an amount, a date, a truth value or a text.
#include "platform/base/date_time.h"
#include "platform/base/decimal.h"
#include "platform/base/money.h"
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <cstdint>
#include <optional>

namespace ValueConversion {
bool isIntegral(const QVariant& v);
bool isFloating(const QVariant& v);
bool isMoney(const QVariant& v);
bool isDecimal(const QVariant& v);
bool isDateTime(const QVariant& v);
bool isString(const QVariant& v);
bool isBytes(const QVariant& v);

// nullopt when the value cannot be read as asked.
std::optional<Money> moneyOf(const QVariant& v);
std::optional<std::int64_t> integerOf(const QVariant& v);
std::optional<double> doubleOf(const QVariant& v);
std::optional<DateTime> dateTimeOf(const QVariant& v);
std::optional<bool> boolOf(const QVariant& v);
// Dates and times written as text: ISO or the French day/month/year.
std::optional<DateTime> parseDateTimeText(const QString& text);
// The value as text for a text parameter ("." decimals, ISO dates).
QString textOf(const QVariant& v);
QString typeName(const QVariant& v);
}  // namespace ValueConversion
