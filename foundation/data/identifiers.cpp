#include "foundation/data/identifiers.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/sql_quote.h"
#include "platform/data/field.h"
#include "platform/data/ib_database.h"
#include "platform/data/params.h"
#include "platform/data/sql_connection.h"
#include "platform/db/transaction.h"
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <optional>

namespace {
qint64 toId(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toLongLong() : 0; }

// The attachment the scratch dataset works on, when it is bound to one.
const Attachment* attachmentOf(const TZylClientDataSet& scratch) {
  try {
    if (SqlConnection* c = scratch.BoundSQLConnection()) return &c->attachment();
    if (IBDatabase* d = scratch.BoundIBDatabase()) return &d->attachment();
  } catch (const std::exception&) {
  }
  return nullptr;
}

// The generators a connection has found, so that a series of new ids asks
// for a generator's existence once per connection. Only an existing
// generator is remembered (a generator is never dropped while the program
// runs); a connection ended and another made at the same address is told
// apart by its handle, and a generator remembered wrongly fails its gen_id,
// which is then asked again.
struct GenerateursConnus {
  const void* handle = nullptr;
  QSet<QString> noms;
};
QHash<const Attachment*, GenerateursConnus>& generateursConnus() {
  static QHash<const Attachment*, GenerateursConnus> connus;
  return connus;
}

bool generateurConnu(const Attachment* att, const QString& table) {
  if (!att) return false;
  const auto it = generateursConnus().constFind(att);
  return it != generateursConnus().cend() && it->handle == static_cast<const void*>(att->handle()) &&
         it->noms.contains(table);
}

void retenirGenerateur(const Attachment* att, const QString& table, bool existe) {
  if (!att) return;
  GenerateursConnus& g = generateursConnus()[att];
  if (g.handle != static_cast<const void*>(att->handle())) g = GenerateursConnus{att->handle(), {}};
  if (existe) g.noms.insert(table);
  else g.noms.remove(table);
}

// The stretch of work of the transaction the caller has open on the scratch
// dataset's connection (a run: a collective aid, a batch), 0 when each
// statement commits on its own.
quint64 travailEnCours(const TZylClientDataSet& scratch) {
  try {
    if (SqlConnection* c = scratch.BoundSQLConnection())
      if (const Transaction* t = c->ActiveTransaction(); t && t->isActive()) return t->serial();
  } catch (const std::exception&) {
  }
  return 0;
}

// The tables already looked along past their generator in a stretch of
// work, by table: the stretch's number (Transaction::serial, unique in the
// process).
QHash<QString, quint64>& tablesSondees() {
  static QHash<QString, quint64> sondees;
  return sondees;
}

qint64 valeurLiee(TZylClientDataSet& scratch, const QString& sql, qint64 id) {
  scratch.Close();
  scratch.SetText(sql);
  scratch.Params().ParamByName(QStringLiteral("ID")).SetAsLargeInt(id);
  scratch.Open();
  const qint64 v = scratch.IsEmpty() || scratch.Fields(0).IsNull() ? 0 : scratch.Fields(0).AsLargeInt();
  scratch.Close();
  return v;
}
}  // namespace

namespace Identifiers {

QVariant GetNewId(TZylClientDataSet& scratch, const QString& tableName) {
  // Unquoted names resolve upper-case, for the table as for its generator.
  const QString table = CheckSqlIdentifier(tableName).toUpper();
  const Attachment* att = attachmentOf(scratch);
  const QString prendre = QStringLiteral("select gen_id(%1, 1) from RDB$DATABASE").arg(table);
  std::optional<qint64> premier;
  if (generateurConnu(att, table)) {
    try {
      premier = toId(scratch.GetSQLValue(prendre));
    } catch (const std::exception&) {
      // Another database behind the same connection object: asked again below.
      retenirGenerateur(att, table, false);
    }
  }
  if (!premier) {
    const bool hasGenerator =
        scratch.GetSQLInteger(QStringLiteral("select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = ") +
                              QuotedStr(table)) > 0;
    if (!hasGenerator) {
      const QVariant id = scratch.GetSQLValue(QStringLiteral("select coalesce(max(ID), 0) + 1 from ") + table);
      scratch.Close();
      return QVariant(int(toId(id)));
    }
    retenirGenerateur(att, table, true);
    premier = toId(scratch.GetSQLValue(prendre));
  }

  // The generator is only ever moved forward by gen_id, never set: two
  // workstations repairing it at once both end past the highest ID, and the
  // database user needs no right to alter it.
  qint64 g = *premier;
  // The first id of a table in a run looks along the primary key from the
  // generator on: a row there means the generator lags (ids written past it
  // by the family's other programs). The next ones of the same run look at
  // their own key only: a look past the generator walks every index entry
  // lying there, and the entries a dead transaction left (a workstation
  // killed mid-run writes them past the generator, and no sweep takes them
  // away at once) would be walked again for every id. Outside a transaction
  // of the caller's every id looks along. One text per table and kind of
  // look, the id bound: prepared once per connection.
  const quint64 travail = travailEnCours(scratch);
  const bool dejaSondee = travail != 0 && tablesSondees().value(table) == travail;
  const QString sonde = dejaSondee ? QStringLiteral("select first 1 1 from %1 where ID = :ID").arg(table)
                                   : QStringLiteral("select first 1 1 from %1 where ID >= :ID").arg(table);
  if (travail != 0) tablesSondees().insert(table, travail);
  for (;;) {
    // A look along the primary key: does a row already carry this id or a later one?
    const bool taken = valeurLiee(scratch, sonde, g) != 0;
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
