#include "platform/db/transaction.h"
#include "platform/db/attachment.h"
#include "platform/db/fb_internal.h"

#include <atomic>

using namespace FbInternal;

void Transaction::nouveauSerial() {
  static std::atomic<quint64> suivant{0};
  serial_ = ++suivant;
}

Transaction::Transaction(Attachment& att, Isolation isolation, int lockTimeoutSeconds)
    : att_(att), isolation_(isolation), lockTimeout_(lockTimeoutSeconds) {
  start();
}

Transaction::~Transaction() {
  if (!tr_) return;
  quietly([&](Status& st) { tr_->rollback(st.get()); tr_ = nullptr; });
  // A rollback that failed (the connection is gone) still owes the handle.
  if (tr_) tr_->release();
  tr_ = nullptr;
}

void Transaction::start() {
  if (tr_) throw Error(QStringLiteral("La transaction est déjà active."));
  if (!att_.isConnected()) throw Error(QStringLiteral("La base de données n'est pas connectée."));
  call([&](Status& st) {
    Firebird::IXpbBuilder* tpb =
        FirebirdEnv::master()->getUtilInterface()->getXpbBuilder(st.get(), Firebird::IXpbBuilder::TPB, nullptr, 0);
    struct Dispose {
      Firebird::IXpbBuilder* b;
      ~Dispose() { b->dispose(); }
    } guard{tpb};
    const bool wait = isolation_ == Isolation::ReadCommitted || isolation_ == Isolation::Snapshot;
    if (isolation_ == Isolation::Snapshot) {
      tpb->insertTag(st.get(), isc_tpb_concurrency);
    } else {
      tpb->insertTag(st.get(), isc_tpb_read_committed);
      tpb->insertTag(st.get(), isc_tpb_rec_version);
    }
    tpb->insertTag(st.get(), isolation_ == Isolation::ReadOnly ? isc_tpb_read : isc_tpb_write);
    tpb->insertTag(st.get(), wait ? isc_tpb_wait : isc_tpb_nowait);
    // Without a time-out a workstation waits for ever behind another one's
    // forgotten transaction; zero or less asks for exactly that.
    if (wait && lockTimeout_ > 0) tpb->insertInt(st.get(), isc_tpb_lock_timeout, lockTimeout_);
    tr_ = att_.handle()->startTransaction(st.get(), tpb->getBufferLength(st.get()), tpb->getBuffer(st.get()));
  });
  nouveauSerial();
}

namespace {
Firebird::ITransaction* activeHandle(Firebird::ITransaction* tr) {
  if (!tr) throw Error(QStringLiteral("Aucune transaction active."));
  return tr;
}
}  // namespace

void Transaction::commit() {
  Firebird::ITransaction* tr = activeHandle(tr_);
  nouveauSerial();
  // On success Firebird releases the handle itself.
  call([&](Status& st) { tr->commit(st.get()); });
  tr_ = nullptr;
}

void Transaction::commitRetaining() {
  Firebird::ITransaction* tr = activeHandle(tr_);
  nouveauSerial();
  call([&](Status& st) { tr->commitRetaining(st.get()); });
}

void Transaction::rollback() {
  Firebird::ITransaction* tr = activeHandle(tr_);
  nouveauSerial();
  try {
    call([&](Status& st) { tr->rollback(st.get()); });
  } catch (...) {
    // A transaction that cannot be rolled back (lost connection) is over anyway.
    tr->release();
    tr_ = nullptr;
    throw;
  }
  tr_ = nullptr;
}

void Transaction::rollbackRetaining() {
  Firebird::ITransaction* tr = activeHandle(tr_);
  nouveauSerial();
  call([&](Status& st) { tr->rollbackRetaining(st.get()); });
}
