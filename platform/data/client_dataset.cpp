/*
 * Keeps the rows of a select in memory, logs the changes made to them and sends those back through
 * a provider. Opening fills the row store from a loaded file, from bare field definitions or from
 * a fetch. ApplyUpdates turns the change log into a delta for the provider, and ReconcileResult
 * then settles the rows by the outcome; in a transaction that was already running, accepting the
 * applied rows waits for its commit. As a detail, the dataset puts its master's values into its
 * parameters and reopens whenever the master moves.
 */
#include "platform/data/client_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/data_link.h"
#include "platform/data/dataset_file.h"
#include "platform/data/dataset_provider.h"
#include "platform/data/field_value.h"
#include "platform/data/provider_registry.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"
#include "platform/data/transaction_end.h"
#include <QtCore/QPointer>
#include "platform/db/column_info.h"
#include "platform/db/statement.h"
#include <QtCore/QSet>

// Carries the file from LoadFromFile to InternalOpen; while it is set, opening reads from it
// instead of the provider.
struct ClientDataSet::Loaded {
  DataSetFile file;
};

// Follows the master's current record.
class ClientDataSet::MasterLink : public DataLink {
public:
  MasterLink(ClientDataSet& detail, const QString& fields) : detail_(detail), fields_(fields) {}
  const QString& fields() const { return fields_; }
  void ActiveChanged() override { detail_.masterChanged(); }
  void DataSetScrolled() override { detail_.masterChanged(); }
  void DataSetChanged() override { detail_.masterChanged(); }

private:
  ClientDataSet& detail_;
  QString fields_;
};

ClientDataSet::ClientDataSet(QObject* owner) : DataSet(owner) {}

ClientDataSet::~ClientDataSet() {
  // Dropped first, while the members that masterChanged uses still exist.
  master_.reset();
}

void ClientDataSet::SetCommandText(const QString& text) {
  commandText_ = text;
  // Keeps the parameters in step with the text; masterChanged later finds them by name.
  params_.ParseSql(text);
}

void ClientDataSet::SetProvider(DataSetProvider* provider) {
  provider_ = provider;
  providerName_ = provider ? provider->Name() : QString();
  registry_ = nullptr;
}

void ClientDataSet::SetProviderName(const QString& name, ProviderRegistry* registry) {
  provider_ = nullptr;
  providerName_ = name;
  registry_ = registry;
}

// A provider set directly wins over a name. The name is looked up at each call, so a provider may
// be registered after the name was set.
DataSetProvider* ClientDataSet::Provider() const {
  if (provider_) return provider_.data();
  if (providerName_.isEmpty()) return nullptr;
  return (registry_ ? *registry_ : ProviderRegistry::Global()).Find(providerName_);
}

DataSetProvider& ClientDataSet::RequireProvider() const {
  DataSetProvider* p = Provider();
  if (!p) {
    throw Error(providerName_.isEmpty()
                    ? QStringLiteral("Fournisseur de données manquant ou incorrect")
                    : QStringLiteral("Fournisseur de données manquant ou incorrect : %1").arg(providerName_));
  }
  return *p;
}

// ---------------------------------------------------------------- opening

namespace {
// Two columns of one name (a join's "designation" twice): the later ones
// are named after it with "_1", "_2", ... so that each is a field of its own.
void uniqueNames(QList<FieldDef>& defs) {
  // All original names are reserved before any renaming, so a made-up name can't take that of a
  // later column: A, A, A_1 becomes A, A_2, A_1.
  QSet<QString> taken;
  for (const FieldDef& d : defs) taken.insert(d.name.toUpper());
  QSet<QString> seen;
  for (FieldDef& d : defs) {
    const QString name = d.name.toUpper();
    if (!seen.contains(name)) {
      seen.insert(name);
      continue;
    }
    QString other;
    for (int n = 1; taken.contains((other = d.name + QStringLiteral("_") + QString::number(n)).toUpper()); ++n) {
    }
    d.name = other;
    taken.insert(other.toUpper());
    seen.insert(other.toUpper());
  }
}

FieldDef defOf(const ColumnInfo& c) {
  FieldDef def;
  def.name = c.alias.isEmpty() ? c.name : c.alias;
  def.type = FieldValue::typeForColumn(c);
  // The size is the character length for text, the number of decimals for a numeric (a scale of -2
  // gives 2), and 0 for the rest, text blobs included.
  def.size = c.isText() && c.type != FbType::BlobText ? c.charLength() : (c.type == FbType::Numeric ? -c.scale : 0);
  // An expression has no table behind it and is therefore never required, since the user could not
  // fill it in.
  def.required = !c.nullable && !c.relation.isEmpty();
  def.originTable = c.relation;
  def.originColumn = c.relation.isEmpty() ? QString() : c.name;
  return def;
}
}  // namespace

// Picks the source in a fixed order: a loaded file, then a structure being created, then the
// provider.
void ClientDataSet::InternalOpen() {
  if (loaded_) {
    // Taken out of the member at once, so the file serves a single opening and later ones go
    // elsewhere.
    std::unique_ptr<Loaded> loaded = std::move(loaded_);
    SetupFields(loaded->file.fields);
    const std::vector<int>& columnSlots = ColumnSlots();
    const std::vector<FieldType>& conv = ColumnConversions();
    RowStore& rows = Rows();
    rows.Reserve(int(loaded->file.rows.size()));
    for (const QVariantList& r : loaded->file.rows) {
      const int id = rows.Append();
      QVariant* v = rows.Values(id);
      // A negative slot means that no field receives the column. A conversion of Unknown means
      // that the value is stored as it is.
      for (int c = 0; c < int(columnSlots.size()); ++c)
        if (columnSlots[std::size_t(c)] >= 0)
          v[columnSlots[std::size_t(c)]] = conv[std::size_t(c)] == FieldType::Unknown ? r.value(c) : FieldValue::coerce(conv[std::size_t(c)], r.value(c));
    }
    return;
  }
  if (creating_) {
    QList<FieldDef> defs = FieldDefs().Items();
    // Explicit definitions win; without them they are derived from the declared fields, leaving
    // out those that are not data.
    if (defs.isEmpty()) {
      for (int i = 0; i < FieldCount(); ++i) {
        const Field& f = Fields(i);
        if (f.DeclaredKind() != FieldKind::Data) continue;
        FieldDef d;
        d.name = f.FieldName();
        d.type = f.DataType();
        d.size = f.Size();
        d.required = f.Required;
        defs << d;
      }
    }
    if (defs.isEmpty()) throw Error(QStringLiteral("Aucune définition de champ pour créer l'ensemble de données"));
    SetupFields(defs);
    return;
  }
  fetch(RequireProvider());
}

void ClientDataSet::fetch(DataSetProvider& provider) {
  // The provider calls this back with the statement, whose rows are all copied into the store
  // here.
  provider.Fetch(commandText_, params_, [this](Statement& st) {
    const QList<ColumnInfo>& columns = st.columns();
    // Held here, the statement's column list cannot be freed and its address
    // come back for another one.
    if (columns.isEmpty() || columns.constData() != lastColumns_.constData()) {
      QList<FieldDef> defs;
      for (const ColumnInfo& c : columns) defs << defOf(c);
      uniqueNames(defs);
      // Replaced together with lastDefs_, so the same column list at the next fetch means that the
      // definitions still fit. This spares a detail that reopens at each master move from building
      // them again.
      lastColumns_ = columns;
      lastDefs_ = defs;
    }
    SetupFields(lastDefs_);
    struct Map {
      int column;
      int slot;
      FieldType conversion;
    };
    // Worked out once before reading, so that the row loop visits only the columns that have a
    // field.
    std::vector<Map> maps;
    const std::vector<int>& columnSlots = ColumnSlots();
    const std::vector<FieldType>& conv = ColumnConversions();
    for (int c = 0; c < int(columnSlots.size()); ++c)
      if (columnSlots[std::size_t(c)] >= 0) maps.push_back({c, columnSlots[std::size_t(c)], conv[std::size_t(c)]});
    RowStore& rows = Rows();
    while (st.next()) {
      QVariant* v = rows.Values(rows.Append());
      for (const Map& m : maps)
        v[m.slot] = m.conversion == FieldType::Unknown ? st.value(m.column) : FieldValue::coerce(m.conversion, st.value(m.column));
    }
  });
}

// Closing forgets both special sources, so they must be set after any Close and before Open.
void ClientDataSet::InternalClose() {
  creating_ = false;
  loaded_.reset();
}

void ClientDataSet::CreateDataSet() {
  // Must come before the flag is set, because InternalClose clears it.
  Close();
  creating_ = true;
  try {
    Open();
  } catch (...) {
    // A failed opening must not leave the flag behind, or the next Open would create an empty
    // dataset instead of fetching.
    creating_ = false;
    throw;
  }
}

void ClientDataSet::Refresh() {
  CheckActive();
  CheckBrowseMode();
  // The position is kept as a number, not as a key: if rows were added or removed meanwhile, the
  // cursor may land on another record.
  const int recNo = RecNo();
  DisableControls();
  try {
    Close();
    Open();
    if (recNo > 1) SetRecNo(recNo);
  } catch (...) {
    // Each DisableControls needs its EnableControls, on the failing path too.
    EnableControls();
    throw;
  }
  EnableControls();
}

qint64 ClientDataSet::Execute() { return RequireProvider().Execute(commandText_, params_); }

// ---------------------------------------------------------------- files

void ClientDataSet::SaveToFile(const QString& path) {
  CheckActive();
  CheckBrowseMode();
  DataSetFile file;
  std::vector<const Field*> stored;
  for (int i = 0; i < FieldCount(); ++i) {
    const Field& f = Fields(i);
    // Fields that are not data are left out.
    if (f.Kind() != FieldKind::Data) continue;
    stored.push_back(&f);
    FieldDef d;
    d.name = f.FieldName();
    d.type = f.DataType();
    d.size = f.Size();
    d.required = f.Required;
    file.fields << d;
  }
  for (int id : NaturalOrder()) {
    QVariantList row;
    // Only current values are saved; neither the old values nor the change log go into the file.
    const QVariant* v = Rows().Values(id);
    for (const Field* f : stored) row << v[f->Slot()];
    file.rows << row;
  }
  file.Save(path);
}

void ClientDataSet::LoadFromFile(const QString& path) {
  auto loaded = std::make_unique<Loaded>();
  // Read before closing, so that a file that can't be loaded throws while the open dataset is
  // still intact.
  loaded->file = DataSetFile::Load(path);
  Close();
  loaded_ = std::move(loaded);
  Open();
}

// ---------------------------------------------------------------- apply

Delta ClientDataSet::BuildDelta() const {
  // The value lists of each row run parallel to delta.fields. A field that is not data gets an
  // empty value instead of being skipped, so that index i means the same field everywhere.
  Delta delta;
  delta.commandText = commandText_;
  const int n = FieldCount();
  for (int i = 0; i < n; ++i) {
    const Field& f = Fields(i);
    delta.fields << DeltaField{f.FieldName(), f.DataType(), f.OriginTable(), f.OriginColumn(), f.Flags,
                               f.Kind() == FieldKind::Data};
  }
  for (int id : Rows().ChangeLog()) {
    DeltaRow row;
    row.rowId = id;
    const UpdateStatus status = Rows().Status(id);
    row.kind = status == UpdateStatus::Inserted ? UpdateKind::Insert
               : status == UpdateStatus::Deleted ? UpdateKind::Delete : UpdateKind::Modify;
    const QVariant* now = Rows().Values(id);
    const QVariant* old = Rows().OldValues(id);
    for (int i = 0; i < n; ++i) {
      const int slot = Fields(i).Slot();
      const bool stored = Fields(i).Kind() == FieldKind::Data;
      // An insert carries only new values, a deletion only old ones and a modification both.
      if (row.kind != UpdateKind::Insert) row.oldValues << (stored ? old[slot] : QVariant());
      if (row.kind != UpdateKind::Delete) row.newValues << (stored ? now[slot] : QVariant());
    }
    delta.rows << row;
  }
  return delta;
}

// Returns the number of refused rows. The change count is read after BeforeApplyUpdates, so
// changes posted by that handler are sent too; both handlers run even with nothing to send.
int ClientDataSet::ApplyUpdates(int maxErrors) {
  CheckActive();
  CheckBrowseMode();
  if (BeforeApplyUpdates) BeforeApplyUpdates(*this);
  int errors = 0;
  if (ChangeCount() > 0) {
    DataSetProvider& provider = RequireProvider();
    // Must be found out before the provider is called: this tells a transaction that someone else
    // opened, and will end, from one of the provider's own.
    SqlConnection* running = nullptr;
    if (SqlQuery* query = provider.Query())
      if (auto* connection = dynamic_cast<SqlConnection*>(query->Connection()); connection && connection->InTransaction())
        running = connection;
    const ApplyResult result = provider.ApplyUpdates(BuildDelta(), maxErrors);
    errors = result.errorCount;
    if (running && !result.rolledBack && !result.appliedRows.isEmpty()) {
      // Inside a transaction the apply does not end (a WriteGuard's): the
      // applied rows stay in the change log until it commits, so that after
      // a rollback the dataset is as before and applying again writes each
      // row once.
      ApplyResult refused = result;
      // The refusals do not depend on the commit, so they are settled at once; only the
      // acceptances wait.
      refused.appliedRows.clear();
      refused.refreshedValues.clear();
      ReconcileResult(refused);
      ApplyResult applied;
      applied.appliedRows = result.appliedRows;
      applied.refreshedValues = result.refreshedValues;
      // The dataset may be destroyed before the transaction ends, so the callback must not rely on
      // a plain this.
      QPointer<ClientDataSet> self(this);
      AtTransactionEnd(*running, [self, applied](bool committed) {
        if (!committed || !self || !self->Active()) return;
        // Rows the dataset no longer holds as changed (closed and reopened
        // meanwhile) are left alone.
        ApplyResult still;
        const RowStore& rows = self->Rows();
        for (int k = 0; k < applied.appliedRows.size(); ++k) {
          const int id = applied.appliedRows[k];
          // After a reopening the store may be smaller, so the id is checked against its size
          // before its status is read.
          if (id < rows.Size() && rows.Status(id) != UpdateStatus::Unmodified) {
            still.appliedRows << id;
            still.refreshedValues << applied.refreshedValues.value(k);
          }
        }
        self->ReconcileResult(still);
      });
    } else {
      ReconcileResult(result);
    }
  }
  // In a transaction that is still running, the applied rows are not accepted yet, so ChangeCount
  // still includes them here.
  if (AfterApplyUpdates) AfterApplyUpdates(*this);
  return errors;
}

// Settles the rows after an apply: accepts those written, then asks OnReconcileError about each
// refusal. The store is altered directly and RowsChanged is called once at the end, with the row
// that was current at the start.
void ClientDataSet::ReconcileResult(const ApplyResult& result) {
  const int keep = CurrentRowId();
  RowStore& rows = Rows();
  const int n = FieldCount();
  // Values come in field order, as in the delta. A shorter list leaves the remaining fields
  // untouched.
  auto writeRow = [&](QVariant* target, const QVariantList& values) {
    for (int i = 0; i < n && i < values.size(); ++i) {
      const Field& f = Fields(i);
      if (f.Kind() == FieldKind::Data) target[f.Slot()] = FieldValue::coerce(f.DataType(), values[i]);
    }
  };
  // After a rollback nothing was written, so no row is accepted and all stay pending, but the
  // errors are still handled below.
  if (!result.rolledBack) {
    for (int k = 0; k < result.appliedRows.size(); ++k) {
      const int id = result.appliedRows[k];
      const QVariantList& refreshed = result.refreshedValues.value(k);
      // Written before the change is accepted, so that the accepted row already holds what the
      // database set.
      if (!refreshed.isEmpty() && rows.IsLive(id)) writeRow(rows.Values(id), refreshed);
      rows.AcceptChange(id);
    }
  }
  bool aborted = false;
  for (const UpdateError& e : result.errors) {
    if (aborted) break;
    const ReconcileAction action = OnReconcileError ? OnReconcileError(*this, e) : ReconcileAction::Skip;
    switch (action) {
      // The row keeps its edits and its place in the change log, and goes out again with the next
      // apply.
      case ReconcileAction::Skip:
      case ReconcileAction::Correct:
        break;
      case ReconcileAction::Abort:
        // The remaining errors are not put to the handler; their rows stay pending.
        aborted = true;
        break;
      case ReconcileAction::Cancel:
        rows.RevertChange(e.rowId);
        break;
      case ReconcileAction::Refresh:
        if (e.rowGone) {
          rows.Discard(e.rowId);
        } else if (!e.currentValues.isEmpty()) {
          // The edit is undone first, because reverting afterwards would overwrite the database's
          // values with those first read.
          rows.RevertChange(e.rowId);
          writeRow(rows.Values(e.rowId), e.currentValues);
        } else {
          rows.RevertChange(e.rowId);
        }
        break;
      case ReconcileAction::Merge:
        // Only the old values are replaced and the user's edit stays. If a compared column was
        // read as 2 and is now 3, the next WHERE looks for 3 and finds the row.
        if (QVariant* old = rows.MutableOldValues(e.rowId); old && !e.currentValues.isEmpty()) writeRow(old, e.currentValues);
        break;
    }
  }
  RowsChanged(keep);
}

// ---------------------------------------------------------------- master-detail

void ClientDataSet::SetMasterSource(DataSet* master, const QString& masterFields) {
  master_.reset();
  if (!master) return;
  // Set before the link gets its dataset, because masterChanged ignores calls made while master_
  // is empty.
  master_ = std::make_unique<MasterLink>(*this, masterFields);
  master_->SetDataSet(master);
}

DataSet* ClientDataSet::MasterSource() const { return master_ ? master_->dataSet() : nullptr; }

void ClientDataSet::masterChanged() {
  if (!master_) return;
  DataSet* master = master_->dataSet();
  // A detail can't stay open without an active master.
  if (!master || !master->Active()) {
    Close();
    return;
  }
  // While the master is being edited, the detail keeps its rows instead of being queried again at
  // each change.
  if (master->IsEditing()) return;
  // With "ID; CODE", the master's ID and CODE go into the parameters of those names; a field
  // without a matching parameter is passed over.
  for (const QString& name : master_->fields().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const Field& f = master->FieldByName(name.trimmed());
    if (Param* p = params_.FindParam(f.FieldName())) p->SetValue(f.Value());
  }
  const bool wasActive = Active();
  if (wasActive) Close();
  // Opens the detail even if it was closed before, so a master that becomes active brings it
  // along.
  Open();
}
