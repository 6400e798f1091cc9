// DataSet: the visible rows (filter and sort), locate and lookup, and the
// computed fields (calculated, lookup, aggregate).
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/data/dataset.h"
#include "platform/data/field_value.h"
#include "platform/data/filter_expression.h"
#include "platform/data/row_order.h"
#include <algorithm>

// ---------------------------------------------------------------- filter and sort

void DataSet::compileFilter() {
  // The old expression is dropped before the new text is compiled, so when Compile raises, filter_
  // is null and a caller has to put the previous text back and compile again.
  filter_.reset();
  if (filtered_ && !filterText_.trimmed().isEmpty()) filter_ = FilterExpression::Compile(filterText_, *this);
}

// The field list wins over the named index. With neither set, order_by_ stays null and buildView
// keeps the sequence of order_.
void DataSet::compileOrder() {
  order_by_.reset();
  if (!indexFieldNames_.trimmed().isEmpty()) {
    order_by_ = RowOrder::Build(*this, indexFieldNames_);
  } else if (!indexName_.isEmpty()) {
    const IndexDef* def = indexDefs_.Find(indexName_);
    // order_by_ is already reset at this point, which is why changeOrder compiles a second time
    // after putting the old names back.
    if (!def) throw Error(QStringLiteral("Index '%1' non trouvé").arg(indexName_));
    order_by_ = RowOrder::Build(*this, def->fields, def->descFields, def->options);
  }
}

// Both tests must accept the row: the compiled text runs first and only its survivors reach
// OnFilterRecord. The handler receives the dataset, not the row, so state_ and scratch_ are
// pointed at the row while it runs.
bool DataSet::rowPasses(const QVariant* row) const {
  if (!filtered_) return true;
  if (filter_ && !filter_->Matches(row)) return false;
  if (!OnFilterRecord) return true;
  auto* self = const_cast<DataSet*>(this);
  const DataSetState saved = state_;
  const QVariant* savedScratch = scratch_;
  self->state_ = DataSetState::Filter;
  self->scratch_ = row;
  bool keep = true;
  try {
    keep = self->OnFilterRecord(*self);
  } catch (...) {
    // Without this the dataset would stay in the Filter state, with scratch_ on the tested row,
    // after a handler raised.
    self->state_ = saved;
    self->scratch_ = savedScratch;
    throw;
  }
  self->state_ = saved;
  self->scratch_ = savedScratch;
  return keep;
}

// Rebuilds view_ from order_ in three steps: filter, sort, place the cursor. keepRowId is a row
// id, not a position, and counts only when toFirst is false. With order_ {4, 7, 9}, a filter that
// drops 7, no sort and keepRowId 9, view_ becomes {4, 9} and cur_ 1. If the kept row was filtered
// out, the cursor falls on the first row.
void DataSet::buildView(int keepRowId, bool toFirst) {
  view_.clear();
  view_.reserve(order_.size());
  if (filtered_ && (filter_ || OnFilterRecord)) {
    for (int id : order_)
      if (rowPasses(rows_.Values(id))) view_.push_back(id);
  } else {
    view_ = order_;
  }
  // Sorting comes before the search for keepRowId, because it changes the positions.
  if (order_by_) order_by_->Sort(view_, rows_);
  cur_ = view_.empty() ? -1 : 0;
  if (!toFirst && keepRowId >= 0) {
    auto it = std::find(view_.begin(), view_.end(), keepRowId);
    if (it != view_.end()) cur_ = int(it - view_.begin());
  }
  bof_ = view_.empty() || cur_ == 0;
  eof_ = view_.empty();
  // The new number outdates the aggregates cached for this dataset and the lookup indexes that
  // other datasets built from its view.
  ++version_;
}

// On a closed or unfiltered dataset the text is only stored; SetFiltered compiles it when it turns
// filtering on while open.
void DataSet::SetFilter(const QString& filter) {
  if (filter == filterText_) return;
  const QString previous = filterText_;
  filterText_ = filter;
  if (!Active() || !filtered_) return;
  CheckBrowseMode();
  try {
    compileFilter();
  } catch (...) {
    // The view has not been rebuilt yet, so restoring the text and its expression is enough to
    // match the rows still shown.
    filterText_ = previous;
    compileFilter();
    throw;
  }
  buildView(-1, true);
  Notify(Notice::Changed);
  if (AfterScroll) AfterScroll(*this);
}

// Turning the filter off also goes through compileFilter, which then leaves filter_ null, and the
// rebuilt view shows the rows of order_ again. The cursor goes to the first row in both
// directions.
void DataSet::SetFiltered(bool filtered) {
  if (filtered == filtered_) return;
  filtered_ = filtered;
  if (!Active()) return;
  CheckBrowseMode();
  try {
    compileFilter();
  } catch (...) {
    filtered_ = !filtered;
    compileFilter();
    throw;
  }
  buildView(-1, true);
  Notify(Notice::Changed);
  if (AfterScroll) AfterScroll(*this);
}

void DataSet::SetIndexFieldNames(const QString& fields) {
  // A field list clears the index name, while an empty list leaves the named index in charge.
  changeOrder(fields, fields.isEmpty() ? indexName_ : QString());
}

void DataSet::SetIndexName(const QString& name) { changeOrder(QString(), name); }

// A sort that does not compile leaves the previous one in place.
void DataSet::changeOrder(const QString& fields, const QString& name) {
  // compileOrder reads the members, so they must hold the new names before it runs; the copies
  // serve the way back.
  const QString previousFields = indexFieldNames_, previousName = indexName_;
  indexFieldNames_ = fields;
  indexName_ = name;
  if (!Active()) return;
  CheckBrowseMode();
  try {
    compileOrder();
  } catch (...) {
    indexFieldNames_ = previousFields;
    indexName_ = previousName;
    compileOrder();
    throw;
  }
  // A sort keeps the same rows, so the cursor stays on its record and AfterScroll is not called.
  // The id is read before buildView empties view_.
  buildView(CurrentRowId(), false);
  Notify(Notice::Changed);
}

void DataSet::RefreshIndex() {
  // An index name that is no longer defined is cleared first, otherwise compileOrder would raise
  // on it.
  if (!indexName_.isEmpty() && !indexDefs_.Find(indexName_)) indexName_.clear();
  if (!Active()) return;
  compileOrder();
  buildView(CurrentRowId(), false);
  Notify(Notice::Changed);
}

// ---------------------------------------------------------------- locate

namespace {
// One key column of a search. text selects string comparison, the one kind that obeys the locate
// options; null makes the key match null cells alone.
struct KeyMatcher {
  const Field* field;
  QVariant value;     // converted to the field's type (texts stay texts)
  bool text;
  bool null;
};

// Drops trailing spaces, so "AB  " compares as "AB". The result points into s, which must outlive
// it.
QStringView rightTrimmed(const QString& s) {
  int n = int(s.size());
  while (n > 0 && s[n - 1] == QLatin1Char(' ')) --n;
  return QStringView(s).left(n);
}

// Null when a key cannot be a value of its field (nothing can match).
std::optional<std::vector<KeyMatcher>> prepareKeys(const DataSet& ds, const QString& keyFields, const QVariant& keyValues) {
  const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  QVariantList values;
  // Several names need a list of values; a single name takes either a plain value or a list of
  // one.
  if (names.size() > 1 || keyValues.typeId() == QMetaType::QVariantList) values = keyValues.toList();
  else values << keyValues;
  if (values.size() != names.size())
    throw Error(QStringLiteral("Nombre de valeurs incorrect pour les champs %1").arg(keyFields));
  std::vector<KeyMatcher> keys;
  for (int i = 0; i < names.size(); ++i) {
    const Field& f = ds.FieldByName(names[i].trimmed());
    KeyMatcher k{&f, values[i], isTextType(f.DataType()), !values[i].isValid() || values[i].isNull()};
    if (!k.null && !k.text) {
      try {
        // Converting once here lets matches compare values of the field's own type on every row.
        k.value = FieldValue::coerce(f.DataType(), values[i]);
        k.null = !k.value.isValid();
      } catch (const Error&) {
        // Not an error for the caller: Locate answers false and Lookup a null value.
        return std::nullopt;
      }
    } else if (!k.null) {
      k.value = FieldValue::toText(values[i]);
    }
    keys.push_back(k);
  }
  return keys;
}

// All keys must match, and the first that fails ends the test.
bool matches(const DataSet& ds, const std::vector<KeyMatcher>& keys, const QVariant* row, LocateOptions options) {
  for (const KeyMatcher& k : keys) {
    const QVariant v = ds.CellValue(*k.field, row);
    const bool vNull = !v.isValid() || v.isNull();
    // Null equals null and nothing else, so a null key finds the rows whose cell is empty.
    if (k.null || vNull) {
      if (k.null != vNull) return false;
      continue;
    }
    if (k.text) {
      const QString text = FieldValue::toText(v);
      const QString key = k.value.toString();
      const Qt::CaseSensitivity cs = options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
      // A partial key keeps its trailing spaces, so "AB " does not find "AB"; a whole key ignores
      // them on both sides.
      const bool ok = options.testFlag(LocateOption::PartialKey) ? text.startsWith(key, cs)
                                                                 : rightTrimmed(text).compare(rightTrimmed(key), cs) == 0;
      if (!ok) return false;
    } else if (FieldValue::compare(v, k.value) != 0) {
      return false;
    }
  }
  return true;
}
}  // namespace

// Scans view_ in its current order, so rows hidden by the filter are not found and the first match
// in sort order wins. Without a match the cursor does not move.
bool DataSet::Locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options) {
  CheckActive();
  CheckBrowseMode();
  const auto keys = prepareKeys(*this, keyFields, keyValues);
  if (!keys) return false;
  for (std::size_t i = 0; i < view_.size(); ++i) {
    if (!matches(*this, *keys, rows_.Values(view_[i]), options)) continue;
    doScroll([&] {
      cur_ = int(i);
      // bof_ is cleared even when the match is the first row, unlike in buildView.
      bof_ = eof_ = false;
    });
    return true;
  }
  return false;
}

// Reads the matching row directly, so the cursor stays where it is. Keys compare with no options:
// whole texts, case-sensitive.
QVariant DataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields) const {
  CheckActive();
  const auto keys = prepareKeys(*this, keyFields, keyValues);
  if (!keys) return {};
  for (int id : view_) {
    const QVariant* row = rows_.Values(id);
    if (!matches(*this, *keys, row, {})) continue;
    const QStringList names = resultFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // One result field gives the bare value; several give a list in the order they were named.
    if (names.size() == 1) return CellValue(FieldByName(names[0].trimmed()), row);
    QVariantList out;
    for (const QString& n : names) out << CellValue(FieldByName(n.trimmed()), row);
    return out;
  }
  return {};
}

// ---------------------------------------------------------------- computed fields

QVariant DataSet::CellValue(const Field& field, const QVariant* row) const {
  // Data and calculated values sit in the row. A lookup is derived from the row's key fields, and
  // an aggregate ignores the row and covers the whole view.
  switch (field.kind_) {
    case FieldKind::Data:
    case FieldKind::Calculated:
      return row && field.slot_ >= 0 ? row[field.slot_] : QVariant();
    case FieldKind::Lookup:
      return row ? lookupValue(field, row) : QVariant();
    case FieldKind::Aggregate:
      return Active() ? aggregateValue(field) : QVariant();
  }
  return {};
}

void DataSet::calcRow(QVariant* row) {
  bool any = false;
  for (Field* f : fields_) {
    if (f->kind_ == FieldKind::Calculated) {
      // Calculated cells are emptied first, so a field the handler skips ends up null instead of
      // keeping its earlier value.
      row[f->slot_] = QVariant();
      any = true;
    }
  }
  if (!any || !OnCalcFields) return;
  const DataSetState saved = state_;
  // scratch_ and calcTarget_ both point at the row during the handler. Their earlier values come
  // back afterwards, whatever they were, so the call may happen in the middle of another state.
  const QVariant* savedScratch = scratch_;
  QVariant* savedTarget = calcTarget_;
  state_ = DataSetState::CalcFields;
  scratch_ = row;
  calcTarget_ = row;
  try {
    OnCalcFields(*this);
  } catch (...) {
    state_ = saved;
    scratch_ = savedScratch;
    calcTarget_ = savedTarget;
    throw;
  }
  state_ = saved;
  scratch_ = savedScratch;
  calcTarget_ = savedTarget;
}

void DataSet::calcAllRows() {
  const bool any = std::any_of(fields_.begin(), fields_.end(), [](Field* f) { return f->kind_ == FieldKind::Calculated; });
  if (!any) return;
  // Walks order_, not view_, so hidden rows are computed too.
  for (int id : order_) calcRow(rows_.Values(id));
}

void DataSet::RefreshCalcFields() {
  CheckActive();
  CheckBrowseMode();
  // Calculated values must be fresh before the view is rebuilt, since the filter and the sort may
  // depend on them.
  calcAllRows();
  buildView(CurrentRowId(), false);
  Notify(Notice::Changed);
}

namespace {
// Joins the values into one hash key. The mark after each value keeps ("ab", "c") apart from ("a",
// "bc"), and null has its own mark, so it differs from an empty text.
QString compositeKey(const QVariantList& values) {
  QString key;
  for (const QVariant& v : values) {
    if (!v.isValid() || v.isNull()) key += QChar(0x1e);
    else key += FieldValue::toText(v);
    key += QChar(0x1f);
  }
  return key;
}
}  // namespace

// Finds the value through an index of the source's visible rows, kept per field and rebuilt when
// the source is another dataset or its version_ has moved. Rows the source filters out are
// therefore not found.
QVariant DataSet::lookupValue(const Field& field, const QVariant* row) const {
  const DataSet* source = field.LookupDataSet;
  if (!source || !source->Active()) return {};
  LookupCache& cache = lookups_[&field];
  if (cache.source != source || cache.version != source->version_) {
    cache.values.clear();
    cache.source = source;
    cache.version = source->version_;
    std::vector<const Field*> keys;
    for (const QString& n : field.LookupKeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
      keys.push_back(&source->FieldByName(n.trimmed()));
    const Field& result = source->FieldByName(field.LookupResultField.trimmed());
    for (int id : source->view_) {
      const QVariant* r = source->rows_.Values(id);
      QVariantList kv;
      for (const Field* k : keys) kv << source->CellValue(*k, r);
      const QString key = compositeKey(kv);
      // When keys repeat, the first row in the source's view order wins.
      if (!cache.values.contains(key)) cache.values.insert(key, source->CellValue(result, r));
    }
  }
  QVariantList kv;
  for (const QString& n : field.KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const Field& k = FieldByName(n.trimmed());
    kv << CellValue(k, row);
  }
  // A key absent from the index gives an invalid QVariant, which reads as null.
  return cache.values.value(compositeKey(kv));
}

// Results are cached with the version_ they were computed for, so repeated reads of an unchanged
// view cost no scan. "sum(MONTANT)" has its parenthesis at 3 and splits into SUM and MONTANT.
QVariant DataSet::aggregateValue(const Field& field) const {
  auto it = aggregates_.constFind(&field);
  if (it != aggregates_.constEnd() && it->first == version_) return it->second;
  const QString e = field.Expression.trimmed();
  const int open = e.indexOf(QLatin1Char('('));
  if (open <= 0 || !e.endsWith(QLatin1Char(')')))
    throw Error(QStringLiteral("Expression d'agrégat incorrecte : %1").arg(field.Expression));
  const QString function = e.left(open).trimmed().toUpper();
  const QString arg = e.mid(open + 1).chopped(1).trimmed();
  QVariant result;
  if (function == QLatin1String("COUNT") && arg == QLatin1String("*")) {
    // Counts rows whatever they hold, while COUNT of a field skips nulls.
    result = int(view_.size());
  } else {
    const Field& source = FieldByName(arg);
    const FieldType t = source.DataType();
    int count = 0;
    Money moneySum;
    std::int64_t intSum = 0;
    double floatSum = 0;
    QVariant best;
    for (int id : view_) {
      const QVariant v = CellValue(source, rows_.Values(id));
      // Nulls enter neither the sum nor the count: the average of 10, null and 20 is 15, not 10.
      if (!v.isValid() || v.isNull()) continue;
      ++count;
      if (function == QLatin1String("SUM") || function == QLatin1String("AVG")) {
        // Each kind of number has its own accumulator, so amounts are summed as Money and integers
        // do not pass through double.
        if (t == FieldType::Money) moneySum += FieldValue::toMoney(v);
        else if (t == FieldType::Float) floatSum += FieldValue::toDouble(v);
        else intSum += FieldValue::toInt64(v);
      } else if (function == QLatin1String("MIN") || function == QLatin1String("MAX")) {
        const bool better = !best.isValid() || (function == QLatin1String("MIN") ? FieldValue::compare(v, best) < 0
                                                                                  : FieldValue::compare(v, best) > 0);
        if (better) best = v;
      }
    }
    if (function == QLatin1String("COUNT")) {
      result = count;
    } else if (function == QLatin1String("MIN") || function == QLatin1String("MAX")) {
      result = best;
    } else if (function == QLatin1String("SUM") || function == QLatin1String("AVG")) {
      // With no value to add up the result stays null, not 0, and AVG does not divide by zero.
      if (count > 0) {
        const bool avg = function == QLatin1String("AVG");
        if (t == FieldType::Money) result = QVariant::fromValue(avg ? moneySum.div(count) : moneySum);
        else if (t == FieldType::Float) result = avg ? floatSum / count : floatSum;
        else result = avg ? QVariant(double(intSum) / count) : QVariant(qlonglong(intSum));
      }
    } else {
      throw Error(QStringLiteral("Expression d'agrégat incorrecte : %1").arg(field.Expression));
    }
  }
  aggregates_.insert(&field, {version_, result});
  return result;
}
