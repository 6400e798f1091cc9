#pragma once
// The conditions and criteria texts of the date-range and time-range panels.
#include "platform/base/date_time.h"
#include <QtCore/QString>
#include <optional>

// "(F >= 'start' AND F < 'day after end')", " AND " in front when asked.
QString DateBetweenSQLCondition(const QString& field, DateTime debut, DateTime fin, bool withAnd);
// "(label or field) du dd/mm/yyyy au dd/mm/yyyy" then the suffix.
QString DateBetweenSelectionLabel(const QString& label, const QString& field, DateTime debut, DateTime fin,
                                  const QString& suffix);

// Times of day, nullopt when not set. Both: BETWEEN; one: strictly below
// the end or above the start; none: empty. The field is cast to a time
// unless it is already an expression "... as time".
QString TimeBetweenSQLCondition(const QString& field, std::optional<DateTime> debut, std::optional<DateTime> fin,
                                bool withAnd);
QString TimeBetweenSelectionLabel(const QString& label, std::optional<DateTime> debut, std::optional<DateTime> fin);
// Both set and the end not after the start.
bool HeuresEnDesordre(std::optional<DateTime> debut, std::optional<DateTime> fin);
