#pragma once
// The client dataset: rows read from a provider (every row at open, blobs
// included, kept after the transaction ends), changed in memory and written
// back with ApplyUpdates; or an in-memory table made from field definitions.
//
//   ClientDataSet ds;                          ClientDataSet memory;
//   ds.SetProvider(&provider);                 memory.FieldDefs().Add("NOM", FieldType::String, 40);
//   ds.SetCommandText("select * from T where ID = :ID");   memory.CreateDataSet();
//   ds.Params().ParamByName("ID").SetAsInteger(3);         memory.Append(); ... memory.Post();
//   ds.Open();  ...edit...  ds.ApplyUpdates(0);
#include "platform/data/dataset.h"
#include "platform/data/params.h"
#include "platform/data/update_delta.h"
#include "platform/db/column_info.h"
#include <QtCore/QPointer>
#include <memory>

class DataSetProvider;
class ProviderRegistry;
class DataLink;

class ClientDataSet : public DataSet {
public:
  // Decides what becomes of a row its provider refused (see ApplyUpdates).
  using ReconcileErrorEvent = std::function<ReconcileAction(ClientDataSet&, const UpdateError&)>;

  explicit ClientDataSet(QObject* owner = nullptr);
  ~ClientDataSet() override;

  const QString& CommandText() const { return commandText_; }
  // Sets the text (the parameters follow it); does not close the dataset.
  void SetCommandText(const QString& text);
  ParamList& Params() { return params_; }

  // The provider used directly, or found by name in a registry at each use.
  void SetProvider(DataSetProvider* provider);
  void SetProviderName(const QString& name, ProviderRegistry* registry = nullptr);
  const QString& ProviderName() const { return providerName_; }
  // The provider the dataset uses now; nullptr when none.
  DataSetProvider* Provider() const;
  bool HasProvider() const { return Provider() != nullptr; }

  // Runs the command text as a statement that returns no rows.
  qint64 Execute();
  // Closes and opens again on the same text and parameters.
  void Refresh();

  // In-memory tables: opens empty on FieldDefs (or the declared fields).
  void CreateDataSet();
  // Writes the fields and every row (current values, filter ignored) to a
  // file in the dataset file format (dataset_file.h); raises on failure.
  void SaveToFile(const QString& path);
  // Opens the dataset on a file written by SaveToFile; raises on a missing or damaged file.
  void LoadFromFile(const QString& path);

  // Writes the change log through the provider in one unit. More refusals
  // than maxErrors (0: none allowed, -1: no limit) write nothing and keep the
  // whole log; otherwise the written rows leave the log and each refused row
  // goes to OnReconcileError, whose action decides: Skip, Abort, Correct keep
  // it in the log; Cancel reverts it; Refresh takes the database's row; Merge
  // keeps the edit over the database's row. Returns the number refused.
  int ApplyUpdates(int maxErrors);
  ReconcileErrorEvent OnReconcileError;
  NotifyEvent BeforeApplyUpdates, AfterApplyUpdates;

  // Detail of a master: re-opened on each move of the master, its parameters
  // named like the master's fields ("ID_INDIVIDU;ANNEE") set from them.
  void SetMasterSource(DataSet* master, const QString& masterFields);
  DataSet* MasterSource() const;

  // The delta of the change log, as ApplyUpdates sends it.
  Delta BuildDelta() const;

protected:
  void InternalOpen() override;
  void InternalClose() override;
  // Raises "Fournisseur de données manquant ou incorrect" when none.
  DataSetProvider& RequireProvider() const;
  // Applies a provider's answer to the change log (subclasses applying otherwise).
  void ReconcileResult(const ApplyResult& result);

private:
  class MasterLink;
  void fetch(DataSetProvider& provider);
  void masterChanged();

  QString commandText_;
  ParamList params_;
  QPointer<DataSetProvider> provider_;
  QString providerName_;
  ProviderRegistry* registry_ = nullptr;
  bool creating_ = false;
  struct Loaded;
  std::unique_ptr<Loaded> loaded_;
  std::unique_ptr<MasterLink> master_;
  // The columns of the last statement read and the fields made of them:
  // the same prepared statement gives the same fields again.
  QList<ColumnInfo> lastColumns_;
  QList<FieldDef> lastDefs_;
};
