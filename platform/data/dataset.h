#pragma once
// The in-memory dataset: every row of a query (or of code) held in memory
// with its fields, a current record, local filters and sort orders, editing
// with a change log, and the events and control links of the classic dataset.
//
//   ds.Open();
//   for (ds.First(); !ds.Eof(); ds.Next()) total += ds.FieldByName("MONTANT").AsMoney();
//   ds.SetFilter("upper(nom) = 'DURAND'"); ds.SetFiltered(true);
//   ds.SetIndexFieldNames("NOM;PRENOM");
//   if (ds.Locate("NOM;PRENOM", QVariantList{"Durand", "Paul"}, LocateOption::CaseInsensitive)) ...
//   ds.Edit(); ds.FieldByName("NOM").SetAsString("Dupont"); ds.Post();
//
// Subclasses bring the rows: ClientDataSet from a provider or from field
// definitions. Fields and rows are read on the interface thread only.
#include "platform/data/field.h"
#include "platform/data/field_def.h"
#include "platform/data/field_types.h"
#include "platform/data/index_def.h"
#include "platform/data/row_store.h"
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <memory>
#include <vector>

class DataLink;
class FilterExpression;
class RowOrder;

class DataSet : public QObject {
public:
  using NotifyEvent = std::function<void(DataSet&)>;
  // Returns whether the current record (being filtered) is kept.
  using FilterRecordEvent = std::function<bool(DataSet&)>;

  explicit DataSet(QObject* owner = nullptr);
  ~DataSet() override;

  // ------------------------------------------------------------ open, close
  void Open();
  void Close();
  bool Active() const { return state_ != DataSetState::Inactive; }
  void SetActive(bool active) { active ? Open() : Close(); }
  DataSetState State() const { return state_; }
  bool IsEditing() const { return state_ == DataSetState::Edit || state_ == DataSetState::Insert; }

  // ------------------------------------------------------------ navigation
  // The visible rows: those of the filter, in the current sort order.
  int RecordCount() const { return int(view_.size()); }
  bool IsEmpty() const { return view_.empty(); }
  // 1-based position of the current record; 0 when there is none.
  int RecNo() const;
  void SetRecNo(int recNo);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  void First();
  void Last();
  void Next();
  void Prior();
  // Moves by `distance` records; returns how far it went.
  int MoveBy(int distance);

  // ------------------------------------------------------------ fields
  FieldDefList& FieldDefs() { return fieldDefs_; }
  const FieldDefList& FieldDefs() const { return fieldDefs_; }
  int FieldCount() const { return int(fields_.size()); }
  Field& Fields(int index) const;
  // Case-insensitive; raises "Champ 'X' non trouvé" when absent.
  Field& FieldByName(const QString& name) const;
  Field* FindField(const QString& name) const;
  QStringList FieldNames() const;
  // Declared fields (while closed); they keep their settings across opens.
  // A declared data field whose column the result set lacks is calculated.
  Field& AddField(const QString& name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
  Field& AddLookupField(const QString& name, FieldType type, int size, const QString& keyFields,
                        DataSet* lookupDataSet, const QString& lookupKeyFields, const QString& lookupResultField);
  Field& AddAggregateField(const QString& name, const QString& expression);
  // Removes the declared fields (while closed).
  void ClearDeclaredFields();
  // Recomputes the calculated fields of every row (OnCalcFields reads outside data).
  void RefreshCalcFields();
  bool AutoCalcFields = true;

  // ------------------------------------------------------------ editing
  void Edit();
  void Insert();   // a new record before the current one
  void Append();   // a new record at the end
  // Checks the required fields and writes the record.
  void Post();
  void Cancel();
  // Deletes the current record; the next one becomes current (the previous one after the last).
  void Delete();
  // Posts a pending edit that changed something, cancels one that did not.
  void CheckBrowseMode();
  // Writes into the record being edited what its data-aware controls hold
  // and have not written yet (the text of an edit that still has the
  // focus): the checks made before Post read what the user typed.
  void UpdateRecord();
  // A value of the record being edited changed.
  bool Modified() const { return modified_; }
  bool ReadOnly = false;

  // The change log: inserted, modified and deleted rows since the rows were read.
  int ChangeCount() const { return rows_.ChangeCount(); }
  // Every row back to what it was read as.
  void CancelUpdates();
  // The changes become the rows as read (after they were written elsewhere).
  void MergeChangeLog();
  UpdateStatus GetUpdateStatus() const;
  // The current record back to what it was read as.
  void RevertRecord();
  // With false, edits are not logged (a work table that is never written back).
  bool LogChanges = true;

  // ------------------------------------------------------------ filter, sort, locate
  const QString& Filter() const { return filterText_; }
  // Raises "Filtre incorrect : ..." when the dataset is filtered and the text does not parse.
  void SetFilter(const QString& filter);
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool filtered);
  const QString& IndexFieldNames() const { return indexFieldNames_; }
  // "NOM;PRENOM": sorts ascending on those fields (clears IndexName).
  void SetIndexFieldNames(const QString& fields);
  IndexDefList& IndexDefs() { return indexDefs_; }
  const QString& IndexName() const { return indexName_; }
  // Sorts by the named index definition (clears IndexFieldNames); "" unsorted.
  void SetIndexName(const QString& name);
  // Applies a change made to IndexDefs to the current order.
  void RefreshIndex();
  // Moves to the first visible record whose fields ("A;B") equal the values
  // (one value, or a QVariantList); true when found.
  bool Locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options = {});
  // The result fields ("A;B" gives a QVariantList) of that record, without moving; Null when none.
  QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields) const;

  // ------------------------------------------------------------ controls
  // Suspends the notifications of the links (grids, editors); counted.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  // ------------------------------------------------------------ rows without moving
  // The value of a field on a visible row (0-based), whatever the current record.
  QVariant ValueAt(int row, const Field& field) const;
  UpdateStatus StatusAt(int row) const;
  // 0-based position of the current record in the visible rows; -1 when none.
  int CurrentRow() const { return cur_; }
  // The value of a field in a row's values (lookup and aggregate fields computed).
  QVariant CellValue(const Field& field, const QVariant* row) const;
  // Raises when the dataset is closed.
  void CheckActive() const;

  // ------------------------------------------------------------ events
  // Single handlers: a caller may read one, replace it and put it back.
  NotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  NotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost;
  NotifyEvent BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
  NotifyEvent BeforeScroll, AfterScroll, OnNewRecord, OnCalcFields;
  FilterRecordEvent OnFilterRecord;

protected:
  // Brings the rows of an opening dataset: calls SetupFields, then fills Rows().
  virtual void InternalOpen() = 0;
  virtual void InternalClose() {}

  // Lays the fields out over the columns (declared fields by name, dynamic
  // fields for the others; fields of the same name are kept from the last open).
  void SetupFields(const QList<FieldDef>& columns);
  // For each column given to SetupFields: the row slot that takes it (-1: none).
  const std::vector<int>& ColumnSlots() const { return columnSlots_; }
  // For each column: the type its values must be converted to (Unknown: none).
  const std::vector<FieldType>& ColumnConversions() const { return columnConversions_; }
  RowStore& Rows() { return rows_; }
  const RowStore& Rows() const { return rows_; }
  // The ids of the live rows in their natural order (for subclasses writing changes).
  const std::vector<int>& NaturalOrder() const { return order_; }
  // The row id of the current record; -1 when none.
  int CurrentRowId() const { return cur_ >= 0 ? view_[std::size_t(cur_)] : -1; }
  // After a row id's values changed outside editing (a reconcile), or rows came back.
  void RowsChanged(int keepRowId = -1);
  // Moves to a row id when visible; true when it is.
  bool GotoRowId(int rowId);
  // Sends a notification to the links (or remembers it while controls are disabled).
  enum class Notice { Active, Changed, Scrolled, Record, Editing };
  void Notify(Notice notice, Field* field = nullptr);

private:
  friend class Field;
  friend class DataLink;

  // Field access of the current record, the record being edited, computed or filtered.
  const QVariant* activeBuffer() const;
  void writeField(Field& field, const QVariant& value);
  QVariant lookupValue(const Field& field, const QVariant* row) const;
  QVariant aggregateValue(const Field& field) const;

  void checkBrowsing(const char* operation);
  void calcRow(QVariant* row);
  void calcAllRows();
  bool rowPasses(const QVariant* row) const;
  void buildView(int keepRowId, bool toFirst);
  void compileFilter();
  void compileOrder();
  void changeOrder(const QString& fields, const QString& name);
  void setCurrent(int index, bool scrolled);
  void doScroll(const std::function<void()>& move);
  int naturalPosition(int rowId) const;
  // Puts a posted row back in the view: where it was when its sort key is
  // unchanged, else among its equals in their natural order.
  void placeInView(int rowId, int preferred, bool keyKept = false);
  void beginEdit(DataSetState state, bool append);
  void clearView();
  Field* newField(const QString& name, FieldType type, int size, FieldKind kind, bool declared);
  void reindexFields();
  void typeAggregates();

  DataSetState state_ = DataSetState::Inactive;
  FieldDefList fieldDefs_;
  std::vector<Field*> fields_;                    // in field order; owned by the lists below
  std::vector<std::unique_ptr<Field>> declared_;  // declared fields, in declaration order
  std::vector<std::unique_ptr<Field>> dynamic_;   // fields made from columns (kept for reuse)
  QHash<QString, Field*> byName_;                 // upper-cased names
  std::vector<Field*> indexed_;                   // the fields byName_ was built from,
  std::vector<QString> indexedNames_;             // and their names then
  std::vector<int> columnSlots_;
  std::vector<FieldType> columnConversions_;
  int dataSlots_ = 0;
  // The columns the fields were last laid out over (held: their address
  // cannot come back for another list), the row width then, and whether a
  // field was declared or removed since (fieldsChanged_).
  QList<FieldDef> laidOver_;
  int laidSlots_ = 0;
  bool fieldsChanged_ = true;

  RowStore rows_;
  std::vector<int> order_;  // live rows, natural order
  std::vector<int> view_;   // visible rows, display order
  int cur_ = -1;
  bool bof_ = true;
  bool eof_ = true;

  std::vector<QVariant> editBuffer_;
  bool appending_ = false;
  bool modified_ = false;
  const QVariant* scratch_ = nullptr;  // row being computed or filtered
  QVariant* calcTarget_ = nullptr;

  QString filterText_;
  bool filtered_ = false;
  std::unique_ptr<FilterExpression> filter_;
  QString indexFieldNames_;
  QString indexName_;
  IndexDefList indexDefs_;
  std::unique_ptr<RowOrder> order_by_;

  int disableCount_ = 0;
  bool pendingNotice_ = false;
  std::vector<DataLink*> links_;

  // Bumped whenever visible rows or values change: aggregate and lookup caches.
  quint64 version_ = 0;
  mutable QHash<const Field*, std::pair<quint64, QVariant>> aggregates_;
  struct LookupCache {
    quint64 version = ~quint64(0);
    const DataSet* source = nullptr;
    QHash<QString, QVariant> values;
  };
  mutable QHash<const Field*, LookupCache> lookups_;
};
