#pragma once
// A database connection that datasets bind to. Two kinds exist, like the two
// data-access libraries the system has always used:
//   SqlConnection  statements commit on their own; an explicit transaction
//                  started on the connection is shared by all its datasets;
//   IBDatabase     each dataset (or query) owns an IBTransaction and decides
//                  when it commits.
#include "platform/db/attachment.h"
#include <QtCore/QObject>
#include <memory>

class DbConnection : public QObject {
public:
  ~DbConnection() override;

  // Opens an attachment of its own (raises DbError).
  void Open(const ConnectionOptions& options);
  // Works on an attachment opened and kept by someone else.
  void UseAttachment(Attachment* attachment);
  // Ends the transactions of the connection, then the attachment when owned.
  void Close();
  bool Connected() const { return att_ != nullptr && att_->isConnected(); }
  // Raises "Connexion à la base de données fermée" when not connected.
  Attachment& attachment() const;

protected:
  explicit DbConnection(QObject* owner);
  virtual void endTransactions() = 0;

private:
  std::unique_ptr<Attachment> owned_;
  Attachment* att_ = nullptr;
};
