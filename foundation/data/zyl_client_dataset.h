#pragma once
// TZylClientDataSet: the client dataset through which nearly every SQL
// statement of the program runs.
//
//   TZylClientDataSet ds;
//   BindToGlobalConnection(ds);                 // or ds.SetConnection(connection)
//   ds.OpenSQL("select * from INDIVIDU where ID = " + IntToSQL(id));
//   QString nom = ds.FieldByName("NOM").AsString();
//   int n = ds.GetSQLInteger("select count(*) from PASSAGE");
//   ds.ExecSQL("update INDIVIDU set ACTIF = 0 where ID = 12");
//
// It is bound in one of two ways:
//  - by connection (SetConnection): it builds its own query and provider
//    (which accepts any command text). On an SqlConnection each statement
//    commits on its own unless StartTransaction began a transaction that all
//    datasets of the connection share until Commit or Rollback. On an
//    IBDatabase it owns its transaction: with CommitEachAction (the default)
//    OpenSQL and ExecSQL commit it after each statement; without it the
//    transaction runs until Commit or Rollback, and a transaction still
//    running when the dataset is bound again or destroyed is committed;
//  - by provider (AttachProvider, or a ProviderName of a registry): the text
//    runs through that provider; StartTransaction, Commit and Rollback do
//    nothing then.
#include "foundation/data/zyl_dataset.h"
#include "platform/data/client_dataset.h"
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class Attachment;
class DataSetProvider;
class IBDatabase;
class IBTransaction;
class Money;
class SqlConnection;
class SqlQuery;

// The reconcile prompt of the user interaction, on one update error (the
// dataset's own handler in its prompting mode, and the data modules').
ReconcileAction DemanderReconcile(const UpdateError& error);

class TZylClientDataSet : public ClientDataSet, public IZylDataset {
public:
  explicit TZylClientDataSet(QObject* owner = nullptr);
  ~TZylClientDataSet() override;
  // A new dataset bound at once (the caller or the owner frees it).
  static TZylClientDataSet* CreateWithConnection(QObject* owner, QObject* connection);

  // ------------------------------------------------------------ settings
  bool DefaultReconcileError = false;
  bool ShowMessageErrorOnReconcileError = false;
  // On an IBDatabase: commit the dataset's transaction after each OpenSQL and ExecSQL.
  bool CommitEachAction = true;
  bool IdKeyOnly() const { return idKeyOnly_; }
  // With true, updates find their row by the field "ID" alone (where-key-only).
  void SetIdKeyOnly(bool flag);

  // ------------------------------------------------------------ binding
  // An SqlConnection or an IBDatabase binds the dataset; anything else
  // (or nothing) leaves it as it is, unbound when it was.
  void SetConnection(QObject* connection);
  // The attachment of one of the program's current connections binds to
  // that connection (see global_connection.h); any other leaves it unbound.
  void SetConnection(Attachment* attachment);
  void SetConnection(std::nullptr_t) {}
  void BindSQLConnection(SqlConnection* connection);
  void BindIBDatabase(IBDatabase* database);
  // Uses a provider of a data module (several datasets may share it).
  void AttachProvider(DataSetProvider* provider);
  DataSetProvider* GetInternalProvider() const;
  // True when the dataset is bound (by connection or by an attached provider).
  bool HasInternalProvider() const;
  SqlConnection* BoundSQLConnection() const;
  IBDatabase* BoundIBDatabase() const;
  // The attachment its statements run on: its connection's, or its
  // provider's query's. Raises "Connexion à la base de données fermée" when
  // it is not bound or not connected.
  Attachment& BoundAttachment() const;
  // The dataset's own transaction when bound to an IBDatabase.
  IBTransaction* InternalTransaction() const { return transaction_.get(); }

  // ------------------------------------------------------------ statements
  void OpenSQL(const QString& sql) override;
  void ExecSQL(const QString& sql) override { ExecuteSQL(sql); }
  void ExecuteSQL(const QString& sql);
  void OpenQuery(const QString& sql) { OpenSQL(sql); }
  TZylClientDataSet& SelectSQL(const QString& sql);
  QVariant GetSQLValue(const QString& sql) override { return IZylDataset::GetSQLValue(sql); }
  int GetSQLInteger(const QString& sql) override { return IZylDataset::GetSQLInteger(sql); }
  // 0 for no row or Null.
  double GetSQLFloat(const QString& sql);
  Money GetSQLMoney(const QString& sql);
  // "" for no row or Null.
  QString GetSQLString(const QString& sql);
  // The first field of every row as text, in row order.
  QStringList GetSQLStringList(const QString& sql);
  // The `text` property: writing closes the dataset and sets the command text.
  void SetText(const QString& sql) override;
  QString GetText() const override { return CommandText(); }
  DataSet& GetDataSet() override { return *this; }
  // Closes; empties Filter, Filtered, IndexDefs and IndexName (IndexFieldNames with it).
  void Reset() override;
  void Reopen();
  void OpenDataSet() { Open(); }

  // On an IBDatabase: commits the own transaction when active, then starts
  // it; on an SqlConnection: starts the connection's shared transaction.
  void StartTransaction();
  void StartSQLTransaction();
  void RestartIBTransaction();
  // Commits (rolls back) the own transaction when active, else the
  // SqlConnection's transaction when one is in progress; nothing otherwise.
  void Commit();
  void Rollback();
  // Runs `body` as one transaction (WriteGuard): every statement of this
  // dataset, and on an SqlConnection of every dataset sharing it, is
  // committed when body returns and rolled back when it raises. Inside a
  // transaction already running on the SqlConnection, body joins it. On an
  // IBDatabase the dataset's own transaction is used, CommitEachAction being
  // suspended meanwhile. Raises when the dataset is not bound by connection.
  void InWriteTransaction(const std::function<void()>& body);

  // ------------------------------------------------------------ records
  // The field's text in the current record; "" when there is no such field.
  QString GetFieldString(const QString& fieldName) const;
  // Assigns a value, with Edit before and Post after when not editing.
  void SetFieldValue(const QString& fieldName, const QVariant& value);
  // Deletes the current record and, when it was the last one, moves past
  // it, so that First then DeleteCurrent until Eof empties the dataset.
  void DeleteCurrent();
  bool LocateTwoFields(const QString& field1, const QString& field2, const QVariant& value1,
                       const QVariant& value2, LocateOptions options = {});
  // Sorts on a field: ascending first, the same field again flips the
  // direction; false for a field that cannot be sorted.
  bool ToggleSort(const QString& fieldName);
  void CopyFieldsByIndexFrom(DataSet& source, int firstIndex, int lastIndex, int mode);
  void CopyFieldsByNameFrom(DataSet& source, int firstIndex, int lastIndex);
  void CopyFieldsByNameFromDataSet(DataSet& source, int firstIndex, int lastIndex);
  void AppendRecordsFrom(DataSet& source);
  // Empties the dataset on its current field definitions and appends the
  // records of a file written by SaveToFile, by field name; a missing or
  // damaged file leaves it empty.
  void LoadRecordsFromFile(const QString& fileName);

  // ------------------------------------------------------------ reconcile
  // Mode 1 shows each refused row's message, mode 2 asks the reconcile prompt.
  void SetShowReconcileErrors(bool flag);
  // 0 by the two flags above, 1 message, 2 prompt, 3 skip, 4 cancel, 5 correct.
  void SetReconcileErrorMode(int mode);
  int GetReconcileErrorMode() const { return reconcileMode_; }
  void ClearReconcileErrorHandler();
  // The message of the last refused row.
  const QString& LastReconcileError() const { return lastReconcileError_; }
  // The built-in handler, installed at creation.
  ReconcileAction HandleReconcileError(ClientDataSet& dataSet, const UpdateError& error);

protected:
  void InternalOpen() override;

private:
  void unbind();
  void markIdAsKey();
  void installReconcileHandler();
  void beforeAction();
  void afterAction();

  QPointer<SqlConnection> sqlConnection_;
  QPointer<IBDatabase> ibDatabase_;
  std::unique_ptr<SqlQuery> query_;
  std::unique_ptr<IBTransaction> transaction_;
  std::unique_ptr<DataSetProvider> ownProvider_;
  QPointer<DataSetProvider> internalProvider_;
  bool idKeyOnly_ = false;
  int reconcileMode_ = 0;
  QString lastReconcileError_;
};
