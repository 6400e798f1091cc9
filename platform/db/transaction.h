#pragma once
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <memory>

namespace Firebird { class ITransaction; }
class Attachment;

enum class Isolation {
  ReadCommitted,         // read committed, record version, wait with a lock time-out
  ReadCommittedNoWait,   // read committed, record version, no wait
  Snapshot,              // concurrency, wait with a lock time-out
  ReadOnly,              // read committed read-only
};

// A transaction on one attachment; an active transaction is rolled back
// when destroyed.
class Transaction {
public:
  // How long a waiting statement waits for a lock before it fails.
  static constexpr int DefaultLockTimeoutSeconds = 10;

  explicit Transaction(Attachment& att, Isolation isolation = Isolation::ReadCommitted,
                       int lockTimeoutSeconds = DefaultLockTimeoutSeconds);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Starts it again after a commit or rollback.
  void start();
  void commit();
  void commitRetaining();
  void rollback();
  void rollbackRetaining();
  bool isActive() const { return tr_ != nullptr; }
  // Zero or less: no time-out (a no-wait isolation never waits at all).
  int lockTimeoutSeconds() const { return lockTimeout_; }

  Attachment& attachment() const { return att_; }
  Firebird::ITransaction* handle() const { return tr_; }
  // The stretch of work now running: a number of the process that changes
  // whenever the transaction starts, commits or rolls back (retaining
  // included). A lock taken under one number is still held under it.
  quint64 serial() const { return serial_; }
  // A write the session's guard refused (platform/db/garde_ecriture.h) was
  // to run in this transaction: its commit is refused with that message and
  // rolls back, so that nothing of it is written whoever commits it. A
  // rollback, or a new start, forgets it.
  void refuser(const QString& message);
  const QString& refus() const { return refus_; }

private:
  friend class TransactionDeuxBases;
  // One side of a TransactionDeuxBases: it runs statements on its attachment
  // in the shared transaction, which alone commits or rolls back.
  Transaction(Attachment& att, Firebird::ITransaction* partagee, Isolation isolation, int lockTimeoutSeconds);
  void refuserSurUneBranche() const;

  Attachment& att_;
  Isolation isolation_;
  int lockTimeout_;
  Firebird::ITransaction* tr_ = nullptr;
  quint64 serial_ = 0;
  bool branche_ = false;
  QString refus_;
  void nouveauSerial();
  void refuserSiRefusee();
};

// One transaction over two databases: the main one and one beside it (the
// reports', letters' or photos' database). Its commit is a two-phase
// commit: both databases keep the work, or neither does; a refusal of
// either rolls both back. Statements run on each through its side:
//
//   TransactionDeuxBases tr(connexion(), etats.attachment());
//   executeSql(tr.principale(), "delete from ORT where ID = ?", {numero});
//   executeSql(tr.annexe(), "delete from ARCHIVE_ETATS where ID = ?", {copie});
//   tr.commit();
//
// Rolled back when destroyed still active. A side neither commits nor
// rolls back by itself.
class TransactionDeuxBases {
public:
  TransactionDeuxBases(Attachment& principale, Attachment& annexe, Isolation isolation = Isolation::ReadCommitted,
                       int lockTimeoutSeconds = Transaction::DefaultLockTimeoutSeconds);
  ~TransactionDeuxBases();
  TransactionDeuxBases(const TransactionDeuxBases&) = delete;
  TransactionDeuxBases& operator=(const TransactionDeuxBases&) = delete;

  Transaction& principale() { return *principale_; }
  Transaction& annexe() { return *annexe_; }
  bool isActive() const { return tr_ != nullptr; }
  void commit();
  void rollback();

private:
  void terminee();

  Firebird::ITransaction* tr_ = nullptr;
  std::unique_ptr<Transaction> principale_, annexe_;
};
