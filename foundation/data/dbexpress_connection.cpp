/*
 * Gives its user a database link separate from the program's own. The constructor completes the
 * missing connection values from the settings, tries to attach, then lends the attachment to the
 * SqlConnection and binds the dataset to that. The attachment stays owned here, so teardown runs
 * from the dataset to the connection to the attachment.
 */
#include "foundation/data/dbexpress_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"

TDBExpressConnection::TDBExpressConnection(QObject* owner, const QString& connectionString, const QString& user,
                                           const QString& password, const QString& settingsFolder)
    : QObject(owner),
      database_(new SqlConnection(this)),
      cds_(new TZylClientDataSet(this)),
      connectionString_(connectionString),
      user_(user),
      password_(password) {
  TVarnokeCSv2Ini settings(nullptr, settingsFolder, true);
  settings.NoSave = true;
  if (connectionString_.isEmpty()) connectionString_ = settings.GetConnectionString();
  if (user_.isEmpty()) user_ = settings.UserName;
  if (password_.isEmpty()) password_ = settings.GetDBPassword();

  ConnectionOptions options = settings.GetConnectionOptions();
  options.database = connectionString_;
  options.user = user_;
  options.password = password_;
  // A refusal other than the password's is raised with the server's text.
  if (settings.ConnectWithPasswordFallback(options, attachment_, false)) {
    // The fallback may have replaced the password in options, so Password() reports the one that
    // was accepted.
    password_ = options.password;
    database_->UseAttachment(attachment_.get());
  }
  cds_->SetConnection(database_);
  cds_->SetReconcileErrorMode(2);
}

TDBExpressConnection::~TDBExpressConnection() {
  // Deleted by hand, ahead of the QObject child cleanup, so that the dataset goes while the
  // connection it is bound to still exists.
  delete cds_;
  // A destructor never throws: an engine already shut down, or a server
  // gone, leaves nothing to detach from.
  try {
    database_->Close();
    if (attachment_ && attachment_->isConnected()) attachment_->detach();
  } catch (const std::exception&) {
  }
}

bool TDBExpressConnection::Connected() const { return database_->Connected(); }
