#include "platform/data/write_guard.h"
#include "platform/base/errors.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include <QtCore/QtGlobal>
#include <exception>

WriteGuard::WriteGuard(Attachment& attachment, Isolation isolation)
    : owned_(std::make_unique<Transaction>(attachment, isolation)), tr_(owned_.get()) {}

WriteGuard::WriteGuard(Transaction& transaction) : tr_(&transaction) {
  if (!tr_->isActive()) tr_->start();
}

WriteGuard::WriteGuard(SqlConnection& connection) : connection_(&connection) {
  if (connection.InTransaction()) {
    owns_ = false;
  } else {
    connection.StartTransaction();
  }
  tr_ = connection.ActiveTransaction();
}

WriteGuard::~WriteGuard() {
  if (owns_ && !done_) rollbackQuietly();
}

void WriteGuard::commit() {
  if (!owns_ || done_) return;
  if (connection_) connection_->Commit();
  else tr_->commit();
  done_ = true;
}

void WriteGuard::rollbackQuietly() noexcept {
  done_ = true;
  try {
    if (connection_) connection_->Rollback();
    else if (tr_->isActive()) tr_->rollback();
  } catch (const std::exception& e) {
    // Thrown from a destructor it would end the program; the rows are not
    // committed either way (the server drops the transaction with the connection).
    qWarning("Annulation de la transaction impossible : %s", e.what());
  }
}
