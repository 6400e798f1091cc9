#pragma once
// The LOGGER table, written by the family's other programs and read and
// purged here, and the workstation log settings of VRKV2INI.
#include "platform/base/date_time.h"
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <optional>

class TZylClientDataSet;

namespace LoggerTable {
// cast(date_heure as date) within the days (either end may be open).
QString DateCondition(std::optional<DateTime> first, std::optional<DateTime> last);
// cast(date_heure as time) within the times of day (either end may be open).
QString TimeCondition(std::optional<DateTime> first, std::optional<DateTime> last);
// "select * from LOGGER" with the conditions that are set.
QString SelectSQL(const QString& dateCondition, const QString& timeCondition);
QString DeleteAllSQL();
// Rows dated before that day's midnight.
QString DeleteBeforeSQL(DateTime day);

// The workstation settings frame.
struct LogSettings {
  int level = 0;
  bool inDatabase = false;
};
// (id, designation) of LOG_LEVEL.
QList<QPair<int, QString>> Levels(TZylClientDataSet& dataSet);
// The settings as VRKV2INI holds them; errors give the defaults.
LogSettings Read(TZylClientDataSet& dataSet);
// Every row of VRKV2INI takes them.
void Save(TZylClientDataSet& dataSet, const LogSettings& settings);
}  // namespace LoggerTable
