#pragma once
#include <QtCore/QString>
#include <QtCore/QtGlobal>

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

private:
  Attachment& att_;
  Isolation isolation_;
  int lockTimeout_;
  Firebird::ITransaction* tr_ = nullptr;
  quint64 serial_ = 0;
  void nouveauSerial();
};
