/*
 * Orders dataset rows by a list of fields, for full sorts and for searches in lists already
 * sorted. Build resolves the field names into keys; each value is then turned into a SortKey that
 * compares as an integer, a double or a text. Sort and the pairwise Compare share the same
 * conversion and comparison, which is what lets the binary searches work on a list that Sort
 * produced. An order keeps bare pointers to its dataset and fields, so it must not outlive them.
 */
#include "platform/data/row_order.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/base/text_fold.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/field_value.h"
#include "platform/data/row_store.h"
#include <algorithm>
#include <numeric>

// One cell prepared for comparison. The key's kind decides which member is filled: i, d, or the
// two texts; a null cell leaves them at their defaults.
struct RowOrder::SortKey {
  bool null = true;
  std::int64_t i = 0;
  double d = 0;
  QString folded;
  QString exact;
};

namespace {
int kindOf(FieldType t) {
  switch (t) {
    case FieldType::Float: return 1;
    case FieldType::String: case FieldType::Memo: return 2;
    default: return 0;
  }
}

QString rightTrimmed(const QString& s) {
  int n = int(s.size());
  while (n > 0 && s[n - 1] == QLatin1Char(' ')) --n;
  return n == s.size() ? s : s.left(n);
}

RowOrder::SortKey makeKey(const RowOrder::Key& k, const QVariant& v) {
  RowOrder::SortKey key;
  if (!v.isValid() || v.isNull()) return key;
  key.null = false;
  switch (k.kind) {
    case 0: {
      const int id = v.typeId();
      // Money and decimals are compared through Money's raw integer and dates through their ticks,
      // so no floating-point rounding enters the order.
      if (id == FieldValue::moneyTypeId() || id == FieldValue::decimalTypeId()) key.i = FieldValue::toMoney(v).raw();
      else if (id == FieldValue::dateTimeTypeId()) key.i = v.value<DateTime>().ticks();
      else key.i = v.toLongLong();
      break;
    }
    case 1:
      key.d = FieldValue::toDouble(v);
      break;
    default:
      key.exact = rightTrimmed(FieldValue::toText(v));
      // Folding starts from the trimmed text, so trailing blanks count in neither form.
      key.folded = foldUpper(key.exact);
      break;
  }
  return key;
}

int compareKeys(const RowOrder::Key& k, const RowOrder::SortKey& a, const RowOrder::SortKey& b) {
  int c = 0;
  if (a.null || b.null) {
    // Two nulls are equal. Null comes first in ascending order, but the sign change at the end
    // puts it last in a descending one.
    c = a.null == b.null ? 0 : (a.null ? -1 : 1);
  } else if (k.kind == 0) {
    c = a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
  } else if (k.kind == 1) {
    c = a.d < b.d ? -1 : (a.d > b.d ? 1 : 0);
  } else {
    c = a.folded.compare(b.folded);
    // The exact form only separates texts whose folded forms are equal, so variants of one word
    // stay next to each other.
    if (c == 0 && !k.caseInsensitive) c = a.exact.compare(b.exact);
  }
  return k.descending ? -c : c;
}
}  // namespace

RowOrder::~RowOrder() = default;

std::unique_ptr<RowOrder> RowOrder::Build(const DataSet& ds, const QString& fields, const QString& descFields,
                                          IndexOptions options) {
  std::unique_ptr<RowOrder> order(new RowOrder);
  order->ds_ = &ds;
  const QStringList desc = descFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  for (const QString& rawName : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString name = rawName.trimmed();
    const Field& f = ds.FieldByName(name);
    if (!isOrderableType(f.DataType()) || f.Kind() == FieldKind::Aggregate)
      throw Error(QStringLiteral("Impossible de trier sur le champ '%1'").arg(f.FieldName()));
    // The Descending option applies to the whole order only when no descending fields are listed.
    // With fields "NOM;PRENOM" and descending "PRENOM", NOM stays ascending even if the option is
    // set.
    bool descending = options.testFlag(IndexOption::Descending) && desc.isEmpty();
    for (const QString& d : desc)
      if (d.trimmed().compare(name, Qt::CaseInsensitive) == 0) descending = true;
    order->keys_.push_back(Key{&f, descending, options.testFlag(IndexOption::CaseInsensitive), kindOf(f.DataType())});
  }
  return order;
}

QVariant RowOrder::valueOf(const Key& key, const QVariant* row) const {
  const int slot = key.field->Slot();
  // A field without a slot has no cell in the row, so the dataset supplies its value.
  return slot >= 0 ? row[slot] : ds_->CellValue(*key.field, row);
}

void RowOrder::Sort(std::vector<int>& rows, const RowStore& store) const {
  if (keys_.empty() || rows.size() < 2) return;
  const std::size_t n = rows.size();
  // Keys are computed once per row and field, not at each comparison, since folding and conversion
  // would otherwise be repeated throughout the sort.
  std::vector<std::vector<SortKey>> keys(keys_.size());
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    keys[k].reserve(n);
    for (int id : rows) keys[k].push_back(makeKey(keys_[k], valueOf(keys_[k], store.Values(id))));
  }
  std::vector<std::size_t> perm(n);
  std::iota(perm.begin(), perm.end(), std::size_t(0));
  std::stable_sort(perm.begin(), perm.end(), [&](std::size_t a, std::size_t b) {
    for (std::size_t k = 0; k < keys_.size(); ++k) {
      const int c = compareKeys(keys_[k], keys[k][a], keys[k][b]);
      if (c != 0) return c < 0;
    }
    return false;
  });
  std::vector<int> sorted(n);
  // perm holds positions in rows, not row ids: rows 7, 3, 5 with perm 2, 0, 1 give 5, 7, 3.
  for (std::size_t i = 0; i < n; ++i) sorted[i] = rows[perm[i]];
  rows.swap(sorted);
}

int RowOrder::Compare(const QVariant* a, const QVariant* b) const {
  for (const Key& k : keys_) {
    const int c = compareKeys(k, makeKey(k, valueOf(k, a)), makeKey(k, valueOf(k, b)));
    if (c != 0) return c;
  }
  return 0;
}

std::size_t RowOrder::InsertPosition(const std::vector<int>& sorted, const RowStore& store, const QVariant* row) const {
  std::size_t lo = 0, hi = sorted.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    // Going right on equality finds the end of the equal rows: for 20 in 10, 20, 20, 30 the result
    // is 3. The list must already be sorted by this same order.
    if (Compare(store.Values(sorted[mid]), row) <= 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

std::pair<std::size_t, std::size_t> RowOrder::EqualRange(const std::vector<int>& sorted, const RowStore& store,
                                                         const QVariant* row) const {
  std::size_t lo = 0, hi = sorted.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    // The strict test stops at the first equal row instead: for 20 in 10, 20, 20, 30 the range is
    // [1, 3). Without an equal row both bounds coincide.
    if (Compare(store.Values(sorted[mid]), row) < 0) lo = mid + 1;
    else hi = mid;
  }
  return {lo, InsertPosition(sorted, store, row)};
}
