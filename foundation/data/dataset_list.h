#pragma once
// Several datasets to open or refresh together, in the order added. The list
// does not own them.
#include <QtCore/QList>
#include <QtCore/QPointer>

class DataSet;

class TDatasetList {
public:
  // The index of the dataset in the list.
  int Add(DataSet* dataSet);
  int Count() const { return int(items_.size()); }
  DataSet* operator[](int i) const { return items_.value(i).data(); }
  // Opens every dataset (a dataset freed meanwhile is skipped).
  void OpenAll();
  // Closes and opens every dataset again.
  void ReopenAll();

private:
  QList<QPointer<DataSet>> items_;
};
