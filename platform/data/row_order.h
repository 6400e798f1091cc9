#pragma once
// A sort order of a dataset's rows on one or several fields ("NOM;PRENOM"):
// stable, Null first, texts by their folded form (accents and case ignored)
// then by their exact form unless the order ignores case, trailing blanks
// ignored.
#include "platform/data/field_types.h"
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <memory>
#include <utility>
#include <vector>

class DataSet;
class Field;
class RowStore;

class RowOrder {
public:
  // Raises when a field is unknown or cannot be sorted on (blobs).
  static std::unique_ptr<RowOrder> Build(const DataSet& dataSet, const QString& fields,
                                         const QString& descFields = QString(), IndexOptions options = {});
  ~RowOrder();

  // Sorts row ids (stable).
  void Sort(std::vector<int>& rows, const RowStore& store) const;
  // Negative, zero or positive: the order of two rows given by their values.
  int Compare(const QVariant* a, const QVariant* b) const;
  // Where a row goes in a sorted list: after the rows equal to it.
  std::size_t InsertPosition(const std::vector<int>& sorted, const RowStore& store, const QVariant* row) const;
  // The rows of a sorted list equal to a row: [first, second).
  std::pair<std::size_t, std::size_t> EqualRange(const std::vector<int>& sorted, const RowStore& store,
                                                 const QVariant* row) const;

  struct SortKey;
  struct Key {
    const Field* field;
    bool descending;
    bool caseInsensitive;
    int kind;  // 0 integer-like, 1 floating, 2 text
  };

private:
  RowOrder() = default;
  QVariant valueOf(const Key& key, const QVariant* row) const;
  const DataSet* ds_ = nullptr;
  std::vector<Key> keys_;
};
