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
// "select * from LOGGER" with the conditions that are set (those of the
// viewer's period and hours panels).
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
// Every row of VRKV2INI takes them; without any row, the 'DEFAUT' row that
// every workstation falls back on is made with them.
void Save(TZylClientDataSet& dataSet, const LogSettings& settings);
}  // namespace LoggerTable
