#pragma once
// The rows of an open dataset in blocks of values (a row is `stride` values
// in a row; blocks never move, so a row's values stay where they are while
// rows are added), with what each row was when read and the change log:
// the rows inserted, modified and deleted since the last merge, in the
// order of their first change.
#include "platform/data/field_types.h"
#include <QtCore/QVariant>
#include <memory>
#include <vector>

class RowStore {
public:
  void Reset(int stride);
  int Stride() const { return stride_; }
  // Rows ever appended (deleted ones included); ids are 0 .. Size()-1.
  int Size() const { return int(info_.size()); }
  void Reserve(int rows);

  // A new row of Null values; its id.
  int Append();
  QVariant* Values(int id) {
    const Place p = place(std::size_t(id));
    return blocks_[p.block].get() + p.offset * std::size_t(stride_);
  }
  const QVariant* Values(int id) const {
    const Place p = place(std::size_t(id));
    return blocks_[p.block].get() + p.offset * std::size_t(stride_);
  }
  // The values as read (or as last merged); the current ones when unchanged.
  const QVariant* OldValues(int id) const;

  UpdateStatus Status(int id) const { return info_[std::size_t(id)].status; }
  bool IsLive(int id) const { return !info_[std::size_t(id)].dead; }

  // Called before values of a row change: keeps its values as read.
  void MarkModified(int id);
  void MarkInserted(int id);
  // An inserted row dies at once; another one is kept for the change log.
  void MarkDeleted(int id);

  const std::vector<int>& ChangeLog() const { return log_; }
  int ChangeCount() const { return int(log_.size()); }
  // The change of the row is written: it becomes an unchanged row (a deleted one dies).
  void AcceptChange(int id);
  // The row goes back to what it was read as; an inserted row dies.
  void RevertChange(int id);
  // Every change accepted.
  void MergeChangeLog();
  // The row leaves the dataset without a trace in the change log.
  void Discard(int id);
  // The values as read of a changed row (nullptr for an unchanged one), to
  // take the database's current values after a refusal.
  QVariant* MutableOldValues(int id) { return info_[std::size_t(id)].old.get(); }

private:
  struct Info {
    UpdateStatus status = UpdateStatus::Unmodified;
    bool dead = false;
    std::unique_ptr<QVariant[]> old;
  };
  void unlog(int id);
  void kill(int id);

  // The first 1024 rows go in blocks of 8, 8, 16, 32 … 512 rows, the next
  // ones in blocks of 1024: most datasets hold a row or a few, and a full
  // block of a wide row is thousands of values made and freed at each open.
  static constexpr std::size_t kBlockBits = 10;  // 1024 rows a block past the first ones
  static constexpr std::size_t kBlockMask = (std::size_t(1) << kBlockBits) - 1;
  static constexpr std::size_t kFirstBits = 3;  // 8 rows in the first block
  static constexpr std::size_t kSmallBlocks = kBlockBits - kFirstBits + 1;
  struct Place {
    std::size_t block;
    std::size_t offset;
  };
  static Place place(std::size_t id) {
    if (id > kBlockMask) return {kSmallBlocks - 1 + (id >> kBlockBits), id & kBlockMask};
    if ((id >> kFirstBits) == 0) return {0, id};
    // Block b >= 1 holds the rows [4 << b, 8 << b).
    std::size_t b = 1;
    while ((id >> (kFirstBits + b)) != 0) ++b;
    return {b, id - (std::size_t(4) << b)};
  }
  static std::size_t blockRows(std::size_t block) {
    if (block == 0) return std::size_t(1) << kFirstBits;
    if (block < kSmallBlocks) return std::size_t(4) << block;
    return kBlockMask + 1;
  }

  int stride_ = 0;
  std::vector<std::unique_ptr<QVariant[]>> blocks_;
  std::vector<Info> info_;
  std::vector<int> log_;
};
