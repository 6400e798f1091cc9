#pragma once
// What a control or a model bound to a dataset hears of it. A dataset keeps
// its links and tells them of every change unless its controls are disabled;
// EnableControls then sends one DataSetChanged for whatever happened meanwhile.
class DataSet;
class Field;

class DataLink {
public:
  DataLink() = default;
  virtual ~DataLink();
  DataLink(const DataLink&) = delete;
  DataLink& operator=(const DataLink&) = delete;

  // Binds to a dataset (nullptr unbinds); the dataset forgets the link when
  // either goes away.
  void SetDataSet(DataSet* dataSet);
  DataSet* dataSet() const { return dataSet_; }

  // Opened or closed.
  virtual void ActiveChanged() {}
  // The visible rows or their values changed (open, filter, sort, post, delete, cancel, refresh).
  virtual void DataSetChanged() {}
  // The current record moved.
  virtual void DataSetScrolled() {}
  // A field of the current record took a value (nullptr: several fields).
  virtual void RecordChanged(Field* field) {}
  // The dataset entered or left editing.
  virtual void EditingChanged() {}
  // Called before a Post: controls write their pending text into their field.
  virtual void UpdateData() {}

private:
  friend class DataSet;
  DataSet* dataSet_ = nullptr;
};
