/*
 * Holds the attachment datasets work through, either opened and owned here or borrowed from a
 * caller, with att_ pointing to it in both cases.
 */
#include "platform/data/db_connection.h"
#include "platform/base/errors.h"

DbConnection::DbConnection(QObject* owner) : QObject(owner) {}

DbConnection::~DbConnection() {
  // The derived part is already destroyed here, so endTransactions cannot be called.
  if (owned_ && owned_->isConnected()) owned_->detach();
}

void DbConnection::Open(const ConnectionOptions& options) {
  // Closing first means a failed attach leaves the connection closed.
  Close();
  owned_ = Attachment::attach(options);
  att_ = owned_.get();
}

void DbConnection::UseAttachment(Attachment* attachment) {
  Close();
  att_ = attachment;
}

void DbConnection::Close() {
  if (!att_) return;
  endTransactions();
  // A borrowed attachment stays connected; only the pointer is dropped.
  if (owned_) {
    if (owned_->isConnected()) owned_->detach();
    owned_.reset();
  }
  att_ = nullptr;
}

Attachment& DbConnection::attachment() const {
  if (!att_ || !att_->isConnected()) throw Error(QStringLiteral("Connexion à la base de données fermée"));
  return *att_;
}
