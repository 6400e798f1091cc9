/*
 * Runs SQL through an in-memory client dataset bound to a database in one of two ways. Binding a
 * connection builds a query and a provider, plus a private transaction for an IBDatabase, while
 * AttachProvider takes a provider made elsewhere. A statement passes through beforeAction, Reset,
 * the new command text, Open or Execute, then afterAction, so that the private transaction is
 * started before it and committed behind it. Binding again first tears the old chain down in
 * unbind. Refused rows come back through HandleReconcileError, which turns the current mode into
 * an action.
 */
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/global_connection.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/base/user_interaction.h"
#include "platform/data/dataset_provider.h"
#include "platform/data/field_value.h"
#include "platform/data/ib_database.h"
#include "platform/data/ib_transaction.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"
#include "platform/data/write_guard.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include "foundation/data/logger.h"

TZylClientDataSet::TZylClientDataSet(QObject* owner) : ClientDataSet(owner) { installReconcileHandler(); }

TZylClientDataSet::~TZylClientDataSet() {
  // The rows are in memory; only an own transaction can still be running.
  // It ends as every implicit end of it does (rebinding, the next action,
  // StartTransaction): committed. A caller who wants the work undone says
  // Rollback before letting the dataset go.
  if (transaction_ && transaction_->InTransaction()) {
    // A destructor is noexcept by default and an exception leaving it would end the program, so a
    // failed commit is logged and a failed rollback is swallowed.
    try {
      transaction_->Commit();
    } catch (const std::exception& e) {
      // The connection is gone: the server undoes the work itself.
      LogError(QStringLiteral("Validation de la transaction du jeu de données impossible"), e);
      try {
        transaction_->Rollback();
      } catch (const std::exception&) {
        // Already reported above; the server rolls the work back on its own.
      }
    }
  }
}

TZylClientDataSet* TZylClientDataSet::CreateWithConnection(QObject* owner, QObject* connection) {
  auto* ds = new TZylClientDataSet(owner);
  ds->SetConnection(connection);
  return ds;
}

// ---------------------------------------------------------------- binding

void TZylClientDataSet::SetConnection(QObject* connection) {
  // dynamic_cast gives null for a null pointer as well as for a foreign type, so both cases fall
  // through and keep the present binding.
  if (auto* sql = dynamic_cast<SqlConnection*>(connection)) BindSQLConnection(sql);
  else if (auto* ib = dynamic_cast<IBDatabase*>(connection)) BindIBDatabase(ib);
}

void TZylClientDataSet::SetConnection(Attachment* attachment) {
  if (!attachment) return;
  SqlConnection* sql = GlobalSQLConnection();
  IBDatabase* ib = GlobalIBDatabaseConnection();
  // Attachments are matched by address. Connected() is tested first so that a closed connection is
  // not asked for its attachment, and the SqlConnection wins when both match.
  if (sql && sql->Connected() && &sql->attachment() == attachment) BindSQLConnection(sql);
  else if (ib && ib->Connected() && &ib->attachment() == attachment) BindIBDatabase(ib);
}

// Works from the outside in: the dataset lets go of the provider, the provider is destroyed before
// the query it points to, and the query before the transaction it was given. Another order would
// leave a raw pointer to a dead object.
void TZylClientDataSet::unbind() {
  Close();
  SetProvider(nullptr);
  internalProvider_ = nullptr;
  ownProvider_.reset();
  query_.reset();
  if (transaction_ && transaction_->InTransaction()) transaction_->Commit();
  transaction_.reset();
  sqlConnection_ = nullptr;
  ibDatabase_ = nullptr;
}

void TZylClientDataSet::BindSQLConnection(SqlConnection* connection) {
  unbind();
  sqlConnection_ = connection;
  query_ = std::make_unique<SqlQuery>();
  query_->SetConnection(connection);
  ownProvider_ = std::make_unique<DataSetProvider>();
  ownProvider_->ProviderOptions = DataSetProvider::Option::AllowCommandText;
  ownProvider_->SetQuery(query_.get());
  AttachProvider(ownProvider_.get());
  // unbind dropped the provider that carried the where-key-only mode, so the stored flag is
  // applied again to the new one. The dataset is closed at this point, so the field flags wait for
  // InternalOpen.
  SetIdKeyOnly(idKeyOnly_);
}

void TZylClientDataSet::BindIBDatabase(IBDatabase* database) {
  unbind();
  ibDatabase_ = database;
  // Each dataset gets its own transaction, so two datasets on the same IBDatabase commit and roll
  // back separately.
  transaction_ = std::make_unique<IBTransaction>(database);
  query_ = std::make_unique<SqlQuery>();
  query_->SetDatabase(database);
  query_->SetTransaction(transaction_.get());
  ownProvider_ = std::make_unique<DataSetProvider>();
  ownProvider_->ProviderOptions = DataSetProvider::Option::AllowCommandText;
  ownProvider_->SetQuery(query_.get());
  AttachProvider(ownProvider_.get());
  SetIdKeyOnly(idKeyOnly_);
}

void TZylClientDataSet::AttachProvider(DataSetProvider* provider) {
  internalProvider_ = provider;
  SetProvider(provider);
}

DataSetProvider* TZylClientDataSet::GetInternalProvider() const { return internalProvider_.data(); }
bool TZylClientDataSet::HasInternalProvider() const { return !internalProvider_.isNull(); }
SqlConnection* TZylClientDataSet::BoundSQLConnection() const { return sqlConnection_.data(); }
IBDatabase* TZylClientDataSet::BoundIBDatabase() const { return ibDatabase_.data(); }

Attachment& TZylClientDataSet::BoundAttachment() const {
  if (sqlConnection_) return sqlConnection_->attachment();
  if (ibDatabase_) return ibDatabase_->attachment();
  if (internalProvider_ && internalProvider_->Query()) return internalProvider_->Query()->attachment();
  throw Error(QStringLiteral("Connexion à la base de données fermée"));
}

void TZylClientDataSet::SetIdKeyOnly(bool flag) {
  idKeyOnly_ = flag;
  // Without a provider the flag is only remembered; BindSQLConnection and BindIBDatabase pass it
  // on later.
  if (!flag || !internalProvider_) return;
  internalProvider_->Mode = UpdateMode::WhereKeyOnly;
  if (Active()) markIdAsKey();
}

void TZylClientDataSet::markIdAsKey() {
  if (Field* id = FindField(QStringLiteral("ID")))
    id->Flags = ProviderFlags(ProviderFlag::InUpdate) | ProviderFlag::InWhere | ProviderFlag::InKey;
}

void TZylClientDataSet::InternalOpen() {
  // A provider attached (or built) for the dataset is attached again at each
  // open, whatever was set in between.
  if (internalProvider_) SetProvider(internalProvider_.data());
  // A plain Open (Reopen, a detail, a refresh) commits what it had to start, like OpenSQL.
  if (query_) query_->CommitStartedTransaction = CommitEachAction;
  ClientDataSet::InternalOpen();
  if (idKeyOnly_ && internalProvider_) markIdAsKey();
}

// ---------------------------------------------------------------- statements

void TZylClientDataSet::beforeAction() {
  // Only an IBDatabase binding has work here. With CommitEachAction on, whatever still runs, for
  // instance after a statement that raised before afterAction, is committed and a fresh
  // transaction begins; with it off, a running one is joined.
  if (!ibDatabase_ || !transaction_) return;
  if (CommitEachAction && transaction_->InTransaction()) transaction_->Commit();
  if (!transaction_->InTransaction()) transaction_->StartTransaction();
}

void TZylClientDataSet::afterAction() {
  if (ibDatabase_ && transaction_ && CommitEachAction && transaction_->InTransaction()) transaction_->Commit();
}

void TZylClientDataSet::OpenSQL(const QString& sql) {
  beforeAction();
  Reset();
  SetCommandText(sql);
  Open();
  afterAction();
}

void TZylClientDataSet::ExecuteSQL(const QString& sql) {
  beforeAction();
  Reset();
  SetCommandText(sql);
  // Execute opens no result, so the attachment done again in InternalOpen does not cover it and is
  // repeated here.
  if (internalProvider_) SetProvider(internalProvider_.data());
  Execute();
  afterAction();
}

TZylClientDataSet& TZylClientDataSet::SelectSQL(const QString& sql) {
  OpenSQL(sql);
  return *this;
}

double TZylClientDataSet::GetSQLFloat(const QString& sql) { return FieldValue::toDouble(GetSQLValue(sql)); }
Money TZylClientDataSet::GetSQLMoney(const QString& sql) { return FieldValue::toMoney(GetSQLValue(sql)); }
QString TZylClientDataSet::GetSQLString(const QString& sql) { return FieldValue::toText(GetSQLValue(sql)); }

QStringList TZylClientDataSet::GetSQLStringList(const QString& sql) {
  OpenSQL(sql);
  QStringList out;
  if (FieldCount() == 0) return out;
  // The reference stays on the same field while Next moves the record under it, so AsString reads
  // each row in turn. The dataset is left open at its end.
  const Field& first = Fields(0);
  for (First(); !Eof(); Next()) out << first.AsString();
  return out;
}

// Unlike OpenSQL, this keeps the filter and the sort and opens nothing, which leaves room to fill
// parameters before Open.
void TZylClientDataSet::SetText(const QString& sql) {
  Close();
  SetCommandText(sql);
}

void TZylClientDataSet::Reset() {
  Close();
  SetFilter(QString());
  SetFiltered(false);
  IndexDefs().Clear();
  SetIndexName(QString());
}

void TZylClientDataSet::Reopen() {
  Close();
  Open();
}

// On an IBDatabase several statements stay in one transaction only with CommitEachAction off,
// since beforeAction and afterAction otherwise commit around each of them.
void TZylClientDataSet::StartTransaction() {
  if (ibDatabase_ && transaction_) RestartIBTransaction();
  else if (sqlConnection_) StartSQLTransaction();
}

void TZylClientDataSet::StartSQLTransaction() {
  if (sqlConnection_) sqlConnection_->StartTransaction();
}

void TZylClientDataSet::RestartIBTransaction() {
  if (!transaction_) return;
  if (transaction_->InTransaction()) transaction_->Commit();
  transaction_->StartTransaction();
}

void TZylClientDataSet::Commit() {
  if (transaction_ && transaction_->InTransaction()) transaction_->Commit();
  else if (sqlConnection_ && sqlConnection_->InTransaction()) sqlConnection_->Commit();
}

void TZylClientDataSet::Rollback() {
  if (transaction_ && transaction_->InTransaction()) transaction_->Rollback();
  else if (sqlConnection_ && sqlConnection_->InTransaction()) sqlConnection_->Rollback();
}

void TZylClientDataSet::InWriteTransaction(const std::function<void()>& body) {
  if (sqlConnection_) {
    WriteGuard::run(*sqlConnection_, body);
    return;
  }
  if (ibDatabase_ && transaction_) {
    const bool commitEach = CommitEachAction;
    // The destructor puts the setting back, so it is restored when body raises as well as when it
    // returns.
    struct Restore {
      TZylClientDataSet& ds;
      bool commitEach;
      ~Restore() { ds.CommitEachAction = commitEach; }
    } restore{*this, commitEach};
    // While it is off, OpenSQL and ExecSQL inside body join the transaction started below instead
    // of committing it midway.
    CommitEachAction = false;
    // What an earlier statement left open is not part of these rows.
    if (transaction_->InTransaction()) transaction_->Commit();
    transaction_->StartTransaction();
    WriteGuard::run(transaction_->transaction(), body);
    return;
  }
  throw Error(QStringLiteral("Écriture impossible : le jeu de données n'est lié à aucune connexion"));
}

// ---------------------------------------------------------------- records

QString TZylClientDataSet::GetFieldString(const QString& fieldName) const {
  const Field* f = FindField(fieldName);
  return f ? f->AsString() : QString();
}

void TZylClientDataSet::SetFieldValue(const QString& fieldName, const QVariant& value) {
  // When the caller was already editing, the edit stays open afterwards, and a refused value does
  // not cancel the caller's other changes.
  const bool own = !IsEditing();
  if (own) Edit();
  try {
    FieldByName(fieldName).SetValue(value);
  } catch (...) {
    // An edit begun here does not outlive its refused value.
    if (own) Cancel();
    throw;
  }
  if (own) Post();
}

void TZylClientDataSet::DeleteCurrent() { DeleteCurrentRecord(*this); }

bool TZylClientDataSet::LocateTwoFields(const QString& field1, const QString& field2, const QVariant& value1,
                                        const QVariant& value2, LocateOptions options) {
  return Locate(field1 + QLatin1Char(';') + field2, QVariantList{value1, value2}, options);
}

bool TZylClientDataSet::ToggleSort(const QString& fieldName) { return ToggleDataSetSort(*this, fieldName, true); }

void TZylClientDataSet::CopyFieldsByIndexFrom(DataSet& source, int firstIndex, int lastIndex, int mode) {
  CopyFieldValuesByIndex(source, *this, firstIndex, lastIndex, mode);
}

void TZylClientDataSet::CopyFieldsByNameFrom(DataSet& source, int firstIndex, int lastIndex) {
  CopyFieldValuesByName(source, *this, firstIndex, lastIndex);
}

void TZylClientDataSet::CopyFieldsByNameFromDataSet(DataSet& source, int firstIndex, int lastIndex) {
  CopyFieldValuesByName(source, *this, firstIndex, lastIndex);
}

void TZylClientDataSet::AppendRecordsFrom(DataSet& source) { InsertAllRecordsByName(source, *this); }

void TZylClientDataSet::LoadRecordsFromFile(const QString& fileName) {
  Close();
  CreateDataSet();
  if (!QFile::exists(fileName)) return;
  try {
    // The file is read into a separate dataset so that its field definitions do not replace this
    // one's; the records then cross over by field name.
    TZylClientDataSet loaded;
    loaded.LoadFromFile(fileName);
    AppendRecordsFrom(loaded);
  } catch (const std::exception&) {
    // A file that cannot be read leaves the dataset empty, not half filled.
    Close();
    // Appending may have stopped partway, so the rows are dropped and an empty dataset is created
    // again.
    CreateDataSet();
  }
}

// ---------------------------------------------------------------- reconcile

void TZylClientDataSet::installReconcileHandler() {
  OnReconcileError = [this](ClientDataSet& ds, const UpdateError& error) { return HandleReconcileError(ds, error); };
}

void TZylClientDataSet::SetShowReconcileErrors(bool flag) {
  // The flags are kept opposite: true leads to mode 1 and false to mode 2, as long as the explicit
  // mode is 0. The handler is installed again in case ClearReconcileErrorHandler removed it.
  ShowMessageErrorOnReconcileError = flag;
  DefaultReconcileError = !flag;
  installReconcileHandler();
}

// Values out of range go to the nearest end: 9 becomes 5 and -1 becomes 0.
void TZylClientDataSet::SetReconcileErrorMode(int mode) { reconcileMode_ = std::clamp(mode, 0, 5); }

void TZylClientDataSet::ClearReconcileErrorHandler() { OnReconcileError = nullptr; }

ReconcileAction DemanderReconcile(const UpdateError& error) {
  ReconcileRequest request;
  request.tableName = error.tableName;
  request.errorText = error.message;
  request.updateKind = error.kind;
  request.fieldNames = error.fieldNames;
  request.oldValues = error.oldValues;
  request.newValues = error.newValues;
  request.currentValues = error.currentValues;
  return UserInteraction::get().reconcile(request);
}

ReconcileAction TZylClientDataSet::HandleReconcileError(ClientDataSet&, const UpdateError& error) {
  // Stored before the mode is chosen, so the message stays readable even after a silent skip or
  // cancel.
  lastReconcileError_ = error.message;
  int mode = reconcileMode_;
  // An explicit mode from 1 to 5 wins over the flags. In mode 0 the message flag is looked at
  // first; with both flags off the mode stays 0 and reaches the default branch, a silent skip.
  if (mode == 0) mode = ShowMessageErrorOnReconcileError ? 1 : (DefaultReconcileError ? 2 : 0);
  switch (mode) {
    case 1:
      UserInteraction::get().systemMessage(error.message, QCoreApplication::applicationName(), MessageKind::Error);
      return ReconcileAction::Skip;
    case 2: return DemanderReconcile(error);
    case 3: return ReconcileAction::Skip;
    case 4: return ReconcileAction::Cancel;
    case 5: return ReconcileAction::Correct;
    default: return ReconcileAction::Skip;
  }
}
