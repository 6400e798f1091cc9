#include "foundation/data/named_lock.h"
#include "foundation/data/logger.h"
#include "foundation/common/workstation.h"
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"
#include "platform/data/sql_connection.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QSet>
#include <QtCore/QTimer>

namespace {
// A workstation writing the same item commits within milliseconds; waiting a
// little tells "held" from "being released" without hanging the screen.
constexpr int LockWaitSeconds = 5;

// The family's programs insert into LOCK by position: the row keeps the five
// columns in their order.
const QString InsertRow = QStringLiteral("insert into LOCK values (?, ?, ?, ?, ?)");
const QString DeleteOwnRow = QStringLiteral(
    "delete from LOCK where LOCK_TABLE = ? and LOCK_VALUE = ? and LOCK_NAME = ? and COMPUTER_NAME = ? and DATE_LOCK = ?");
const QString RefreshOwnRow = QStringLiteral(
    "update LOCK set DATE_LOCK = ? "
    "where LOCK_TABLE = ? and LOCK_VALUE = ? and LOCK_NAME = ? and COMPUTER_NAME = ? and DATE_LOCK = ?");
const QString DeleteStale = QStringLiteral("delete from LOCK where DATE_LOCK < ?");

bool heldElsewhere(const DbError& e) {
  return e.is(DbError::Kind::UniqueViolation) || e.is(DbError::Kind::LockConflict);
}

QVariant stampValue(DateTime t) { return QVariant::fromValue(t); }
}  // namespace

TLock::TLock(const QString& lockName, SqlConnection* connection, QObject* owner)
    : QObject(owner), name_(lockName), connection_(connection), timer_(new QTimer(this)), computer_(GetNomOrdinateur()) {
  timer_->setInterval(DefaultRefreshIntervalMs);
  connect(timer_, &QTimer::timeout, this, [this] { RefreshLock(); });
}

TLock::~TLock() = default;

void TLock::SetRefreshInterval(int ms) { timer_->setInterval(ms); }
int TLock::RefreshInterval() const { return timer_->interval(); }

void TLock::ClearLockRows() { queue_.clear(); }

void TLock::AddLockRow(const QString& tableName, const QString& value) {
  Queued q;
  q.table = tableName;
  q.value = value;
  queue_ << q;
}

void TLock::AddLockRowsFromSelect(const QString& tableName, const QString& columnExpression, const QString& condition) {
  Queued q;
  q.table = CheckSqlIdentifier(tableName);
  q.columnExpression = columnExpression;
  q.condition = condition;
  q.fromSelect = true;
  queue_ << q;
}

QStringList TLock::HeldItems() const {
  QStringList out;
  for (const Row& r : rows_) out << r.table + QLatin1Char('=') + r.value;
  return out;
}

DateTime TLock::now(Transaction& tr) const {
  if (clock_) return clock_();
  return selectValue(tr, QStringLiteral("select current_timestamp from RDB$DATABASE")).value<DateTime>();
}

void TLock::removeOwnAndStale() {
  if (!connection_) throw Error(QStringLiteral("Verrou \"%1\" sans connexion").arg(name_));
  Transaction tr(connection_->attachment(), Isolation::ReadCommitted, LockWaitSeconds);
  const DateTime t = now(tr);
  for (const Row& r : rows_)
    executeSql(tr, DeleteOwnRow, {r.table, r.value, name_, computer_, stampValue(stamp_)});
  try {
    executeSql(tr, DeleteStale, {stampValue(t.addSecs(-staleSeconds_))});
  } catch (const DbError& e) {
    // Another workstation is removing the same abandoned rows.
    if (!e.is(DbError::Kind::LockConflict)) throw;
  }
  tr.commit();
  rows_.clear();
}

bool TLock::Acquire() {
  timer_->stop();
  held_ = false;
  lost_ = false;
  removeOwnAndStale();

  Transaction tr(connection_->attachment(), Isolation::ReadCommitted, LockWaitSeconds);
  const DateTime stamp = now(tr);
  QList<Row> inserted;
  QSet<QString> seen;  // an item queued twice is locked once
  try {
    for (const Queued& q : queue_) {
      QStringList values;
      if (q.fromSelect) {
        QString sql = QStringLiteral("select cast(%1 as varchar(50)) from %2").arg(q.columnExpression, q.table);
        if (!q.condition.trimmed().isEmpty()) sql += QStringLiteral(" where ") + q.condition;
        Statement st(tr, sql);
        st.open();
        while (st.next()) values << st.value(0).toString();
      } else {
        values << q.value;
      }
      for (const QString& v : values) {
        const QString key = q.table.toUpper() + QChar(0) + v;
        if (seen.contains(key)) continue;
        seen.insert(key);
        executeSql(tr, InsertRow, {name_, q.table, v, computer_, stampValue(stamp)});
        inserted << Row{q.table, v};
      }
    }
    tr.commit();
  } catch (const DbError& e) {
    // Nothing of this attempt was committed: no row of it stays behind.
    if (heldElsewhere(e)) return false;
    throw;
  }
  rows_ = inserted;
  stamp_ = stamp;
  held_ = true;
  timer_->start();
  return true;
}

bool TLock::Release() {
  timer_->stop();
  held_ = false;
  lost_ = false;
  // Called on validate, cancel and closing: a lost connection must not turn
  // them into errors. The rows stay known, so a later Release can remove
  // them; otherwise they go stale in five minutes.
  try {
    if (!connection_ || !connection_->Connected()) return false;
    removeOwnAndStale();
    return true;
  } catch (...) {
    return false;
  }
}

void TLock::RefreshLock() {
  if (!held_ || !connection_ || !connection_->Connected()) return;
  try {
    Transaction tr(connection_->attachment(), Isolation::ReadCommitted, LockWaitSeconds);
    const DateTime t = now(tr);
    QList<Row> kept;
    for (const Row& r : rows_) {
      const qint64 n =
          executeSql(tr, RefreshOwnRow, {stampValue(t), r.table, r.value, name_, computer_, stampValue(stamp_)});
      if (n > 0) kept << r;
    }
    try {
      executeSql(tr, DeleteStale, {stampValue(t.addSecs(-staleSeconds_))});
    } catch (const DbError& e) {
      if (!e.is(DbError::Kind::LockConflict)) throw;
    }
    tr.commit();
    if (kept.size() != rows_.size()) lost_ = true;
    rows_ = kept;
    stamp_ = t;
  } catch (const std::exception& e) {
    // A refresh that fails is tried again at the next tick; the rows stay
    // fresh for five minutes meanwhile.
    LogError(QStringLiteral("Rafraîchissement du verrou %1 impossible").arg(name_), e);
  }
}
