#pragma once
// TLock: a named lock between workstations, kept as rows of the shared table
// LOCK. Each locked item (a table name and a value, "0" for a whole table) is
// one row; the database refuses a second row for the same item, whatever its
// lock name, and that refusal is what keeps two workstations apart.
//
//   TLock lock("FicheIndividu", serveur.Database);
//   lock.ClearLockRows();
//   lock.AddLockRow("INDIVIDU", QString::number(id));
//   lock.AddLockRowsFromSelect("PORTE_MONNAIE", "ID", "INDIVIDU = 12");
//   if (!lock.Acquire()) AfficheMessage("Données verrouillées");
//   ...
//   lock.Release();
//
// A lock remembers the rows it inserted (by item and time stamp): its
// release and refresh touch those rows only, so two locks of one program on
// one name never take each other's rows. Rows not refreshed for five minutes
// are abandoned: the next lock operation of any workstation removes them. A
// workstation that stopped without releasing does not know its old rows any
// more either, and waits for those five minutes like every other.
#include "platform/base/date_time.h"
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <functional>

class QTimer;
class SqlConnection;
class Transaction;

class TLock : public QObject {
public:
  static constexpr int DefaultRefreshIntervalMs = 60000;
  static constexpr int DefaultStaleSeconds = 300;

  // The lock works on the connection's attachment of the moment, in
  // transactions of its own committed at once: never inside a transaction a
  // caller has open on the connection.
  TLock(const QString& lockName, SqlConnection* connection, QObject* owner = nullptr);
  // Destroying a lock does not release its rows.
  ~TLock() override;

  const QString& LockName() const { return name_; }

  // The queue of items to lock, run in order by Acquire (which keeps it).
  void ClearLockRows();
  void AddLockRow(const QString& tableName, const QString& value);
  // Every row of the table that meets the condition, its value given by the
  // column expression (usually "ID"). The table must be a plain name; the
  // expression and the condition are the program's own SQL.
  void AddLockRowsFromSelect(const QString& tableName, const QString& columnExpression, const QString& condition);
  int QueuedCount() const { return int(queue_.size()); }

  // Releases what this lock holds, then inserts every queued row in one
  // transaction. True when all went in; false when an item is held elsewhere
  // (a duplicate key, or a row another workstation is writing), and then
  // none of them stays. Any other refusal of the database raises.
  bool Acquire();
  // Deletes the rows this lock inserted and every stale row; stops the
  // refresh. Never raises: false when the rows could not be deleted (no
  // connection, a closed or dropped one, any refusal of the database).
  bool Release();
  // The refresh timer's work: the rows' time stamp moves to now. A row that
  // another workstation removed as stale is lost: Held() turns false.
  // Errors are ignored (the next refresh tries again).
  void RefreshLock();
  // True between a successful Acquire and Release while no row was lost.
  bool Held() const { return held_ && !lost_; }
  // Items of this lock, as "TABLE=value", in insertion order.
  QStringList HeldItems() const;

  // ------------------------------------------------------------ for tests
  void SetRefreshInterval(int ms);
  int RefreshInterval() const;
  void SetStaleSeconds(int seconds) { staleSeconds_ = seconds; }
  // The time the rows are stamped with and compared to; empty: the database
  // server's clock (one clock for every workstation).
  using Clock = std::function<DateTime()>;
  void SetClock(Clock clock) { clock_ = std::move(clock); }
  // The workstation's name written into COMPUTER_NAME (GetNomOrdinateur by default).
  void SetComputerName(const QString& name) { computer_ = name; }
  const QString& ComputerName() const { return computer_; }

private:
  struct Queued {
    QString table;
    QString value;              // a single row
    QString columnExpression;   // or the rows of a select
    QString condition;
    bool fromSelect = false;
  };
  struct Row {
    QString table;
    QString value;
  };

  DateTime now(Transaction& tr) const;
  // Deletes this lock's rows and the stale ones, committed at once.
  void removeOwnAndStale();

  QString name_;
  QPointer<SqlConnection> connection_;
  QTimer* timer_;
  QList<Queued> queue_;
  QList<Row> rows_;      // inserted by this lock, stamped with stamp_
  DateTime stamp_;
  bool held_ = false;
  bool lost_ = false;
  int staleSeconds_ = DefaultStaleSeconds;
  Clock clock_;
  QString computer_;
};
