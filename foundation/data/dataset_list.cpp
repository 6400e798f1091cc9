/*
 * Holds datasets through guarded pointers: a freed one turns null and is skipped, while its slot
 * stays, keeping later indexes valid.
 */
#include "foundation/data/dataset_list.h"
#include "platform/data/dataset.h"

int TDatasetList::Add(DataSet* dataSet) {
  items_.append(dataSet);
  return int(items_.size()) - 1;
}

void TDatasetList::OpenAll() {
  for (const QPointer<DataSet>& ds : items_)
    if (ds) ds->Open();
}

void TDatasetList::ReopenAll() {
  for (const QPointer<DataSet>& ds : items_) {
    if (!ds) continue;
    ds->Close();
    ds->Open();
  }
}
