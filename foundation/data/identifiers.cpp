#include "foundation/data/identifiers.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/sql_quote.h"
#include "platform/data/field.h"

namespace {
qint64 toId(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toLongLong() : 0; }
}  // namespace

namespace Identifiers {

QVariant GetNewId(TZylClientDataSet& scratch, const QString& tableName) {
  // Unquoted names resolve upper-case, for the table as for its generator.
  const QString table = CheckSqlIdentifier(tableName).toUpper();
  const bool hasGenerator =
      scratch.GetSQLInteger(QStringLiteral("select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = ") +
                            QuotedStr(table)) > 0;
  if (!hasGenerator) {
    const QVariant id = scratch.GetSQLValue(QStringLiteral("select coalesce(max(ID), 0) + 1 from ") + table);
    scratch.Close();
    return QVariant(int(toId(id)));
  }

  // The generator is only ever moved forward by gen_id, never set: two
  // workstations repairing it at once both end past the highest ID, and the
  // database user needs no right to alter it.
  qint64 g = toId(scratch.GetSQLValue(QStringLiteral("select gen_id(%1, 1) from RDB$DATABASE").arg(table)));
  for (;;) {
    // A look along the primary key: does a row already carry this id or a later one?
    const bool taken =
        !scratch.GetSQLValue(QStringLiteral("select first 1 1 from %1 where ID >= %2").arg(table).arg(g)).isNull();
    if (!taken) break;
    const qint64 max = toId(scratch.GetSQLValue(QStringLiteral("select max(ID) from %1").arg(table)));
    const qint64 step = max + 1 - g;
    if (step <= 0) continue;  // the row went away meanwhile: look again
    g = toId(scratch.GetSQLValue(QStringLiteral("select gen_id(%1, %2) from RDB$DATABASE").arg(table).arg(step)));
  }
  scratch.Close();
  return QVariant(int(g));
}

int GetMaxIdPlusOne(TZylClientDataSet& scratch, const QString& tableName) {
  const QVariant max =
      scratch.GetSQLValue(QStringLiteral("SELECT MAX(ID) AS MaxId FROM %1").arg(CheckSqlIdentifier(tableName)));
  scratch.Close();
  return int(toId(max) + 1);
}

int GetNextReceiptNumber(TZylClientDataSet& scratch) {
  scratch.OpenSQL(QStringLiteral("select GEN_ID(NUMRECU,1) as ID from rdb$database"));
  const int n = scratch.Fields(0).AsInteger();
  scratch.Close();
  return n;
}

int GetNextBadgeNumber(TZylClientDataSet& scratch) {
  qint64 n = toId(scratch.GetSQLValue(QStringLiteral(
                 "SELECT MAX(BADGE) AS MaxBADGE FROM INDIVIDU "
                 "where (modelebadge = 0 or modelebadge is null) and badge < 999999"))) +
             1;
  // A smart-card badge may carry the number that follows the barcode ones.
  scratch.OpenSQL(QStringLiteral("select distinct BADGE from INDIVIDU where BADGE >= %1 order by BADGE").arg(n));
  for (scratch.First(); !scratch.Eof() && scratch.Fields(0).AsLargeInt() == n; scratch.Next()) ++n;
  scratch.Close();
  return int(n);
}

}  // namespace Identifiers
