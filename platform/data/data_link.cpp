/*
 * Ties a link to its dataset in both directions, leaving the old dataset's list before joining the
 * new one.
 */
#include "platform/data/data_link.h"
#include "platform/data/dataset.h"
#include <algorithm>

DataLink::~DataLink() { SetDataSet(nullptr); }

void DataLink::SetDataSet(DataSet* dataSet) {
  if (dataSet == dataSet_) return;
  if (dataSet_) {
    auto& links = dataSet_->links_;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
  dataSet_ = dataSet;
  if (dataSet_) dataSet_->links_.push_back(this);
  ActiveChanged();
}
