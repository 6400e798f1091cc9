/*
 * Starts and ends Firebird transactions, over one attachment or over two at once, and numbers each
 * stretch of work. Each commit or rollback passes the same gates in order: a side of a
 * two-database transaction is turned away, then a missing handle, then, for the commits, a
 * recorded refusal. A non-null tr_ is what makes a transaction active. With two databases, the
 * owner and its two sides hold the same raw handle; the owner alone ends it, then clears the
 * copies in the sides.
 */
#include "platform/db/transaction.h"
#include "platform/db/attachment.h"
#include "platform/db/fb_internal.h"

#include <atomic>

using namespace FbInternal;

// The counter is shared by the whole process, so two transactions do not hold the same number. The
// first one given is 1, which leaves 0 for an object not yet numbered.
void Transaction::nouveauSerial() {
  static std::atomic<quint64> suivant{0};
  serial_ = ++suivant;
}

Transaction::Transaction(Attachment& att, Isolation isolation, int lockTimeoutSeconds)
    : att_(att), isolation_(isolation), lockTimeout_(lockTimeoutSeconds) {
  start();
}

Transaction::~Transaction() {
  // A side leaves the handle alone: its owner ends it.
  if (!tr_ || branche_) return;
  // tr_ is cleared only after the rollback returns, so a handle still set below means that it
  // failed.
  quietly([&](Status& st) { tr_->rollback(st.get()); tr_ = nullptr; });
  // A rollback that failed (the connection is gone) still owes the handle.
  if (tr_) tr_->release();
  tr_ = nullptr;
}

namespace {
// The transaction parameters of an isolation, with the lock time-out.
template <class F>
void avecTpb(Status& st, Isolation isolation, int lockTimeout, F&& f) {
  Firebird::IXpbBuilder* tpb =
      FirebirdEnv::master()->getUtilInterface()->getXpbBuilder(st.get(), Firebird::IXpbBuilder::TPB, nullptr, 0);
  struct Dispose {
    Firebird::IXpbBuilder* b;
    ~Dispose() { b->dispose(); }
  } guard{tpb};
  // ReadCommitted with 10 seconds gives read committed, record version, write, wait and a time-out
  // of 10; ReadOnly gives read and no wait, and its time-out is left out.
  const bool wait = isolation == Isolation::ReadCommitted || isolation == Isolation::Snapshot;
  if (isolation == Isolation::Snapshot) {
    tpb->insertTag(st.get(), isc_tpb_concurrency);
  } else {
    tpb->insertTag(st.get(), isc_tpb_read_committed);
    tpb->insertTag(st.get(), isc_tpb_rec_version);
  }
  tpb->insertTag(st.get(), isolation == Isolation::ReadOnly ? isc_tpb_read : isc_tpb_write);
  tpb->insertTag(st.get(), wait ? isc_tpb_wait : isc_tpb_nowait);
  // Without a time-out a workstation waits for ever behind another one's
  // forgotten transaction; zero or less asks for exactly that.
  if (wait && lockTimeout > 0) tpb->insertInt(st.get(), isc_tpb_lock_timeout, lockTimeout);
  // The bytes belong to the builder, which is disposed of on leaving this function, so f must
  // finish with them before it returns.
  f(tpb->getBufferLength(st.get()), tpb->getBuffer(st.get()));
}
}  // namespace

// Nothing is started here: the handle is already running and stays the owner's.
Transaction::Transaction(Attachment& att, Firebird::ITransaction* partagee, Isolation isolation, int lockTimeoutSeconds)
    : att_(att), isolation_(isolation), lockTimeout_(lockTimeoutSeconds), tr_(partagee), branche_(true) {
  nouveauSerial();
}

void Transaction::refuserSurUneBranche() const {
  if (branche_)
    throw Error(QStringLiteral("Une transaction sur deux bases se valide ou s'annule en entier, jamais d'un seul côté."));
}

void Transaction::start() {
  refuserSurUneBranche();
  if (tr_) throw Error(QStringLiteral("La transaction est déjà active."));
  // Cleared before the connection test, so even a start that fails forgets the old refusal.
  refus_.clear();
  if (!att_.isConnected()) throw Error(QStringLiteral("La base de données n'est pas connectée."));
  call([&](Status& st) {
    avecTpb(st, isolation_, lockTimeout_, [&](unsigned longueur, const unsigned char* tpb) {
      tr_ = att_.handle()->startTransaction(st.get(), longueur, tpb);
    });
  });
  nouveauSerial();
}

namespace {
Firebird::ITransaction* activeHandle(Firebird::ITransaction* tr) {
  if (!tr) throw Error(QStringLiteral("Aucune transaction active."));
  return tr;
}
}  // namespace

// The first refusal is kept and later ones are dropped. An empty message records nothing, since
// emptiness means "not refused".
void Transaction::refuser(const QString& message) {
  if (refus_.isEmpty()) refus_ = message;
}

// Throwing keeps the caller from reaching its commit. The message is copied first because
// rollback() clears refus_; if that rollback fails, its own error is thrown instead.
void Transaction::refuserSiRefusee() {
  if (refus_.isEmpty()) return;
  const QString message = refus_;
  if (tr_) rollback();
  throw Error(message);
}

void Transaction::commit() {
  refuserSurUneBranche();
  Firebird::ITransaction* tr = activeHandle(tr_);
  refuserSiRefusee();
  nouveauSerial();
  // On success Firebird releases the handle itself.
  call([&](Status& st) { tr->commit(st.get()); });
  // Not reached when the commit fails: the transaction then stays active and can still be rolled
  // back.
  tr_ = nullptr;
}

// The handle survives a retaining commit, so tr_ stays set while the number changes.
void Transaction::commitRetaining() {
  refuserSurUneBranche();
  Firebird::ITransaction* tr = activeHandle(tr_);
  refuserSiRefusee();
  nouveauSerial();
  call([&](Status& st) { tr->commitRetaining(st.get()); });
}

void Transaction::rollback() {
  refuserSurUneBranche();
  Firebird::ITransaction* tr = activeHandle(tr_);
  nouveauSerial();
  refus_.clear();
  try {
    call([&](Status& st) { tr->rollback(st.get()); });
  } catch (...) {
    // A transaction that cannot be rolled back (lost connection) is over anyway.
    tr->release();
    // Cleared before rethrowing, so that start() is possible again and the destructor leaves the
    // released handle alone.
    tr_ = nullptr;
    throw;
  }
  tr_ = nullptr;
}

void Transaction::rollbackRetaining() {
  refuserSurUneBranche();
  Firebird::ITransaction* tr = activeHandle(tr_);
  nouveauSerial();
  refus_.clear();
  call([&](Status& st) { tr->rollbackRetaining(st.get()); });
}

// ---------------------------------------------------------------- two databases

TransactionDeuxBases::TransactionDeuxBases(Attachment& principale, Attachment& annexe, Isolation isolation,
                                           int lockTimeoutSeconds) {
  for (Attachment* a : {&principale, &annexe})
    if (!a->isConnected()) throw Error(QStringLiteral("La base de données n'est pas connectée."));
  call([&](Status& st) {
    avecTpb(st, isolation, lockTimeoutSeconds, [&](unsigned longueur, const unsigned char* tpb) {
      Firebird::IDtcStart* debut = FirebirdEnv::master()->getDtc()->startBuilder(st.get());
      try {
        debut->addWithTpb(st.get(), principale.handle(), longueur, tpb);
        debut->addWithTpb(st.get(), annexe.handle(), longueur, tpb);
        // Started, the builder is gone with it.
        tr_ = debut->start(st.get());
      } catch (...) {
        // Only a successful start consumes the builder; on any failure it has to be disposed of
        // here.
        debut->dispose();
        throw;
      }
    });
  });
  // The constructor is private and open to this class as a friend, which std::make_unique could
  // not use.
  principale_.reset(new Transaction(principale, tr_, isolation, lockTimeoutSeconds));
  annexe_.reset(new Transaction(annexe, tr_, isolation, lockTimeoutSeconds));
}

TransactionDeuxBases::~TransactionDeuxBases() {
  if (!tr_) return;
  quietly([&](Status& st) { tr_->rollback(st.get()); tr_ = nullptr; });
  if (tr_) tr_->release();
  terminee();
}

// Each side has its own copy of the handle, which would dangle and keep isActive() true if it were
// not cleared here.
void TransactionDeuxBases::terminee() {
  tr_ = nullptr;
  for (Transaction* t : {principale_.get(), annexe_.get()}) {
    t->tr_ = nullptr;
    t->refus_.clear();
    t->nouveauSerial();
  }
}

void TransactionDeuxBases::commit() {
  Firebird::ITransaction* tr = activeHandle(tr_);
  for (Transaction* t : {principale_.get(), annexe_.get()})
    if (!t->refus_.isEmpty()) {
      // Copied because rollback() empties the refusals of both sides through terminee().
      const QString message = t->refus_;
      rollback();
      throw Error(message);
    }
  // Both prepared, then both committed; on success Firebird releases the handle.
  call([&](Status& st) { tr->commit(st.get()); });
  terminee();
}

void TransactionDeuxBases::rollback() {
  Firebird::ITransaction* tr = activeHandle(tr_);
  try {
    call([&](Status& st) { tr->rollback(st.get()); });
  } catch (...) {
    tr->release();
    terminee();
    throw;
  }
  terminee();
}
