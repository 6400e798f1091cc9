/*
 * Stores rows of variants in blocks and tracks their pending changes. The first change to an
 * unmodified row saves its values and logs its id; accepting drops the saved copy, reverting
 * restores it. Removed rows are marked dead but keep their place, so ids remain valid indexes
 * until Reset.
 */
#include "platform/data/row_store.h"
#include <algorithm>

void RowStore::Reset(int stride) {
  stride_ = stride;
  blocks_.clear();
  blocks_.shrink_to_fit();
  info_.clear();
  info_.shrink_to_fit();
  log_.clear();
}

void RowStore::Reserve(int rows) { info_.reserve(std::size_t(rows)); }

int RowStore::Append() {
  const std::size_t id = info_.size();
  // A new block is allocated once the existing ones are full; rows already stored do not move.
  if (place(id).block == blocks_.size())
    blocks_.emplace_back(new QVariant[blockRows(blocks_.size()) * std::size_t(std::max(stride_, 1))]);
  info_.emplace_back();
  return int(id);
}

const QVariant* RowStore::OldValues(int id) const {
  const Info& i = info_[std::size_t(id)];
  return i.old ? i.old.get() : Values(id);
}

void RowStore::MarkModified(int id) {
  Info& i = info_[std::size_t(id)];
  // Must run before the new values are written, as it copies the current ones. Later edits keep
  // the first copy: after 5, 6, 7 the old value is still 5. An inserted row stays Inserted.
  if (i.status != UpdateStatus::Unmodified) return;
  i.old.reset(new QVariant[std::size_t(stride_)]);
  std::copy_n(Values(id), stride_, i.old.get());
  i.status = UpdateStatus::Modified;
  log_.push_back(id);
}

void RowStore::MarkInserted(int id) {
  info_[std::size_t(id)].status = UpdateStatus::Inserted;
  log_.push_back(id);
}

void RowStore::MarkDeleted(int id) {
  Info& i = info_[std::size_t(id)];
  switch (i.status) {
    // A row inserted and then deleted leaves no change to report.
    case UpdateStatus::Inserted:
      unlog(id);
      kill(id);
      return;
    case UpdateStatus::Unmodified:
      i.old.reset(new QVariant[std::size_t(stride_)]);
      std::copy_n(Values(id), stride_, i.old.get());
      log_.push_back(id);
      break;
    // The saved values and the log entry date from the first modification and are kept.
    case UpdateStatus::Modified:
    case UpdateStatus::Deleted:
      break;
  }
  i.status = UpdateStatus::Deleted;
  i.dead = true;
}

void RowStore::AcceptChange(int id) {
  Info& i = info_[std::size_t(id)];
  if (i.status == UpdateStatus::Unmodified) return;
  unlog(id);
  if (i.status == UpdateStatus::Deleted) kill(id);
  i.status = UpdateStatus::Unmodified;
  i.old.reset();
}

void RowStore::RevertChange(int id) {
  Info& i = info_[std::size_t(id)];
  switch (i.status) {
    case UpdateStatus::Unmodified:
      return;
    case UpdateStatus::Inserted:
      unlog(id);
      kill(id);
      return;
    case UpdateStatus::Modified:
    case UpdateStatus::Deleted:
      // Copied back before the saved values are released; a deleted row also becomes live again.
      std::copy_n(i.old.get(), stride_, Values(id));
      unlog(id);
      i.old.reset();
      i.dead = false;
      i.status = UpdateStatus::Unmodified;
      return;
  }
}

void RowStore::MergeChangeLog() {
  // Iterates over a copy because AcceptChange erases ids from log_.
  const std::vector<int> log = log_;
  for (int id : log) AcceptChange(id);
}

void RowStore::Discard(int id) {
  unlog(id);
  kill(id);
}

void RowStore::unlog(int id) {
  auto it = std::find(log_.begin(), log_.end(), id);
  if (it != log_.end()) log_.erase(it);
}

void RowStore::kill(int id) {
  Info& i = info_[std::size_t(id)];
  i.dead = true;
  i.status = UpdateStatus::Unmodified;
  i.old.reset();
  QVariant* v = Values(id);
  // Empties the cells to release their contents, though the row's slot is not reused.
  for (int k = 0; k < stride_; ++k) v[k] = QVariant();
}
