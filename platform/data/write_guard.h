#pragma once
// WriteGuard: the one way a routine that writes several rows makes them one
// transaction, so that they are all written or none is.
//
//   // The client datasets' connection: every dataset bound to it shares the
//   // explicit transaction the guard starts.
//   WriteGuard::run(connection, [&] {
//     ds.ExecSQL("update ...");
//     ds.ExecSQL("insert ...");
//   });                        // commits when the body returns; any exception
//                              // rolls back and reaches the caller unchanged
//
//   // A raw attachment: the guard owns the transaction.
//   WriteGuard guard(attachment);
//   Statement(guard.transaction(), sql).execute();
//   guard.commit();            // leaving the scope without it rolls back
//
// Over an SqlConnection whose explicit transaction is already running, the
// guard joins it: it neither commits nor rolls back, the routine that
// started that transaction decides (the exception reaches it). Over a raw
// Transaction the guard takes it in charge: it starts it when inactive and
// ends it either way.
//
// A rollback that fails while an exception is already on its way (a lost
// connection) is reported on the warning channel with its text; the first
// exception goes on.
#include "platform/db/transaction.h"
#include <memory>
#include <type_traits>
#include <utility>

class Attachment;
class SqlConnection;

class WriteGuard {
public:
  explicit WriteGuard(Attachment& attachment, Isolation isolation = Isolation::ReadCommitted);
  explicit WriteGuard(Transaction& transaction);
  explicit WriteGuard(SqlConnection& connection);
  ~WriteGuard();
  WriteGuard(const WriteGuard&) = delete;
  WriteGuard& operator=(const WriteGuard&) = delete;

  // The transaction the statements run in.
  Transaction& transaction() const { return *tr_; }
  // False when the guard joined a transaction it does not end.
  bool ownsTransaction() const { return owns_; }
  // Commits (nothing when joined); raises the database's error, after which
  // the guard rolls back what remains.
  void commit();

  // Runs body() inside a guard on target and commits when it returns.
  template <class Target, class Body>
  static decltype(auto) run(Target& target, Body&& body) {
    WriteGuard guard(target);
    if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
      body();
      guard.commit();
    } else {
      auto result = body();
      guard.commit();
      return result;
    }
  }

private:
  void rollbackQuietly() noexcept;

  std::unique_ptr<Transaction> owned_;
  Transaction* tr_ = nullptr;
  SqlConnection* connection_ = nullptr;
  bool owns_ = true;
  bool done_ = false;
};
