/*
 * Builds the SQL text for listing and purging the log table, and moves the log settings between
 * VRKV2INI and a small struct. The three SQL builders touch no database and leave running the text
 * to their caller. The other functions work through the data set passed in, and Levels reopens it
 * on a query of its own.
 */
#include "foundation/data/logger_table.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"

namespace LoggerTable {

QString SelectSQL(const QString& dateCondition, const QString& timeCondition) {
  QStringList conditions;
  // Blank conditions are dropped, so two give "where A and B", one gives "where A" and none leaves
  // out the where clause.
  for (const QString& c : {dateCondition, timeCondition})
    if (!c.trimmed().isEmpty()) conditions << c;
  QString sql = QStringLiteral("select * from LOGGER");
  if (!conditions.isEmpty()) sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
  return sql + QStringLiteral(" order by date_heure");
}

QString DeleteAllSQL() { return QStringLiteral("delete from LOGGER"); }

QString DeleteBeforeSQL(DateTime day) { return QStringLiteral("delete from LOGGER where DATE_heure < ") + DateToSQL(day); }

QList<QPair<int, QString>> Levels(TZylClientDataSet& ds) {
  QList<QPair<int, QString>> levels;
  ds.OpenSQL(QStringLiteral("select id,designation from LOG_LEVEL"));
  for (ds.First(); !ds.Eof(); ds.Next())
    levels.append({ds.FieldByName(QStringLiteral("ID")).AsInteger(), ds.FieldByName(QStringLiteral("DESIGNATION")).AsString()});
  ds.Close();
  return levels;
}

LogSettings Read(TZylClientDataSet& ds) {
  LogSettings s;
  try {
    s.level = ds.GetSQLInteger(QStringLiteral("select logLevel from VRKV2INI"));
    // An error here leaves the level already read in place, while inDatabase keeps its false. Any
    // value but 1 reads as false.
    s.inDatabase = ds.GetSQLInteger(QStringLiteral("select LogInDatabase from VRKV2INI")) == 1;
  } catch (const Error&) {
  }
  return s;
}

void Save(TZylClientDataSet& ds, const LogSettings& settings) {
  const QString level = QString::number(settings.level);
  const QString inDatabase = settings.inDatabase ? QStringLiteral("1") : QStringLiteral("0");
  // The count and the write that depends on it share one transaction.
  ds.InWriteTransaction([&] {
    // No workstation has its row yet: the row they all fall back on takes them.
    if (ds.GetSQLInteger(QStringLiteral("select count(*) from VRKV2INI")) == 0)
      ds.ExecSQL(QStringLiteral("insert into VRKV2INI (COMPUTER_NAME, LOGLEVEL, LOGINDATABASE) values ('DEFAUT', ") +
                 level + QStringLiteral(", ") + inDatabase + QLatin1Char(')'));
    else
      ds.ExecSQL(QStringLiteral("update VRKV2INI set logLevel=") + level + QStringLiteral(", LogInDatabase=") + inDatabase);
  });
}

}  // namespace LoggerTable
