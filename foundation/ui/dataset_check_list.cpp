/*
 * Fills a check list from the rows of a dataset, writes the checks back to a field, and turns the
 * selection into SQL conditions and display texts. The three loaders share fill, which remembers
 * the dataset for a later SaveChecksToDataset. The condition and text builders work from the items
 * alone and give an empty result when all or none are checked, since such a selection filters
 * nothing.
 */
#include "foundation/ui/dataset_check_list.h"
#include "platform/base/sql_quote.h"
#include "platform/base/text_fold.h"
#include "platform/data/dataset.h"
#include <algorithm>

namespace {
QString joinCaptions(const QStringList& captions, bool quote) {
  if (!quote) return captions.join(QLatin1Char(','));
  QStringList quoted;
  // QuotedStr doubles inner apostrophes, so O'B becomes 'O''B'.
  for (const QString& c : captions) quoted << QuotedStr(c);
  return quoted.join(QLatin1Char(','));
}

bool isIntegerType(FieldType t) {
  return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::LargeInt;
}

// Keeps a dataset's links quiet while the rows are walked.
class ControlsDisabled {
public:
  // Tied to the scope so that the links are enabled again on an early return or an exception as
  // well.
  explicit ControlsDisabled(DataSet& ds) : ds_(ds) { ds_.DisableControls(); }
  ~ControlsDisabled() { ds_.EnableControls(); }

private:
  DataSet& ds_;
};
}  // namespace

bool IsCheckMarked(const Field& field) {
  if (field.IsNull()) return false;
  if (field.DataType() == FieldType::Boolean) return field.AsBoolean();
  // Strictly 1: an integer field holding 2 reads as unchecked.
  if (isIntegerType(field.DataType())) return field.AsLargeInt() == 1;
  return field.AsString() == QLatin1String("1");
}

void SetCheckMark(Field& field, bool marked) {
  if (field.DataType() == FieldType::Boolean)
    field.SetAsBoolean(marked);
  else if (isIntegerType(field.DataType()))
    field.SetAsInteger(marked ? 1 : 0);
  else
    field.SetAsString(marked ? QStringLiteral("1") : QStringLiteral("0"));
}

DatasetCheckList::DatasetCheckList() = default;
DatasetCheckList::~DatasetCheckList() = default;

DataSet* DatasetCheckList::Dataset() const { return dataset_.data(); }

void DatasetCheckList::LoadDataset(DataSet& dataset, bool withNone) { fill(dataset, withNone, true); }

void DatasetCheckList::LoadOpenDataset(DataSet& dataset, bool withNone) { fill(dataset, withNone, false); }

void DatasetCheckList::LoadDatasetCheckField(DataSet& dataset, const QString& checkFieldName, bool withNone) {
  // The name stays set after the load: SaveChecksToDataset writes to that field, and later loads
  // by the other two methods read their marks from it too.
  CheckFieldName = checkFieldName;
  fill(dataset, withNone, false);
}

void DatasetCheckList::fill(DataSet& ds, bool withNone, bool reopen) {
  dataset_ = &ds;
  withNone_ = withNone;
  // Built aside and handed to items_ at the very end, so an error while opening or reading, such
  // as a missing designation field, leaves the former items in place.
  QList<CheckListItems::Item> items;
  if (withNone)
    items.append({QStringLiteral("-1"),
                  NoneSelectionDesignation.isEmpty() ? QStringLiteral("Aucun") : NoneSelectionDesignation, true});
  if (reopen) {
    // Closing first makes Open fetch the rows anew even when the dataset was already open.
    ds.Close();
    ds.Open();
  } else if (!ds.Active()) {
    ds.Open();
  }
  {
    ControlsDisabled quiet(ds);
    // Looked up once: the same Field objects give the values of each row in turn as the loop
    // advances.
    const Field& designation = ds.FieldByName(QStringLiteral("designation"));
    const Field& id = ds.FieldByName(QStringLiteral("ID"));
    // Without a check field every row is loaded checked, which amounts to no restriction.
    const Field* check = CheckFieldName.isEmpty() ? nullptr : &ds.FieldByName(CheckFieldName);
    items.reserve(items.size() + ds.RecordCount());
    for (ds.First(); !ds.Eof(); ds.Next())
      items.append({id.AsString(), designation.AsString(), check ? IsCheckMarked(*check) : true});
  }
  items_.Assign(std::move(items));
}

void DatasetCheckList::SaveChecksToDataset() {
  if (CheckFieldName.isEmpty() || !dataset_) return;
  DataSet& ds = *dataset_;
  Field& mark = ds.FieldByName(CheckFieldName);
  // Declared outside the try, so the links are still quiet while the handler cancels the edit.
  ControlsDisabled quiet(ds);
  try {
    for (ds.First(); !ds.Eof(); ds.Next()) {
      ds.Edit();
      SetCheckMark(mark, true);
      ds.Post();
    }
    // Every row is marked by now, which is what all or none checked must leave behind.
    if (items_.IsAllOrNoneChecked()) return;
    for (const QString& id : items_.GetUncheckedIDs()) {
      // Skips identifiers without a row, as when the unchecked items include the none item, whose
      // -1 was added by fill and not read from the dataset.
      if (!ds.Locate(QStringLiteral("id"), id)) continue;
      ds.Edit();
      SetCheckMark(mark, false);
      ds.Post();
    }
  } catch (...) {
    // A refused write must not leave the row half edited.
    if (ds.IsEditing()) ds.Cancel();
    throw;
  }
}

bool DatasetCheckList::noneItemChecked() const {
  // fill puts the none item first, so row 0 is that item whenever withNone_ is set.
  return withNone_ && items_.Count() > 0 && items_.IsChecked(0);
}

QString DatasetCheckList::conditionOn(const QString& f) const {
  if (items_.IsAllOrNoneChecked()) return {};
  const QStringList checked = items_.GetCheckedIDs();
  const QStringList unchecked = items_.GetUncheckedIDs();
  QString result;
  // The negative form needs both many checks and fewer unchecked items: 22 of 25 gives "not in"
  // with three identifiers, while 21 of 42 stays positive because the two sides are equal.
  if (checked.size() > kSeuilListeInverse && unchecked.size() < checked.size()) {
    // Fewer words the other way round; the nulls then depend on the none item.
    result = f + QStringLiteral(" not in (") + IdentifiersToSQL(unchecked, StringIdentifiers) + QStringLiteral(")");
    // In SQL a null field satisfies neither "in" nor "not in", so rows without a value come back
    // only through the explicit "is null".
    if (withNone_)
      result += noneItemChecked() ? QStringLiteral(" or ") + f + QStringLiteral(" is null ")
                                  : QStringLiteral(" and ") + f + QStringLiteral(" is not null ");
  } else {
    result = f + QStringLiteral(" in (") + IdentifiersToSQL(checked, StringIdentifiers) + QStringLiteral(")");
    if (noneItemChecked()) result += QStringLiteral(" or ") + f + QStringLiteral(" is null");
  }
  // The parentheses keep an inner "or" from mixing with conditions joined by "and"; the blanks let
  // the text be appended as it is.
  return QStringLiteral(" (") + result + QStringLiteral(") ");
}

QString DatasetCheckList::GetSQLCondition(bool withAnd) const {
  const QString condition = conditionOn(Fieldname);
  // An empty condition gets no " and ", which would otherwise dangle at the end of the where text.
  return withAnd && !condition.isEmpty() ? QStringLiteral(" and ") + condition : condition;
}

void DatasetCheckList::AppendSQLCondition(QString& where) const { AppendControlSQLCondition(where, *this); }

QString DatasetCheckList::GetSQLConditionForField(const QString& fieldName, bool withAnd) {
  const QString former = Fieldname;
  // GetSQLCondition reads Fieldname, so the other name is lent to it for the call and the former
  // one put back after.
  Fieldname = fieldName;
  const QString condition = GetSQLCondition(withAnd);
  if (!former.isEmpty()) Fieldname = former;
  return condition;
}

void DatasetCheckList::AppendSQLConditionForField(QString& where, const QString& fieldName) {
  where += GetSQLConditionForField(fieldName, !where.isEmpty());
}

QString DatasetCheckList::GetSQLConditionOnCaptions(bool withField) const {
  if (items_.IsAllOrNoneChecked()) return {};
  const QStringList checked = items_.GetCheckedItems();
  const QStringList unchecked = items_.GetUncheckedItems();
  // Same choice of form as conditionOn, but captions are texts and are quoted whatever
  // StringIdentifiers says.
  const QString condition = checked.size() > kSeuilListeInverse && unchecked.size() < checked.size()
                                ? QStringLiteral(" not in (") + joinCaptions(unchecked, true) + QStringLiteral(")")
                                : QStringLiteral(" in (") + joinCaptions(checked, true) + QStringLiteral(")");
  return withField ? Fieldname + condition : condition;
}

QString DatasetCheckList::GetCheckedCaptionsText(const QString& suffix, bool quote) const {
  if (items_.IsAllOrNoneChecked()) return {};
  return joinCaptions(items_.GetCheckedItems(), quote) + suffix;
}

QString DatasetCheckList::GetUncheckedCaptionsText(const QString& suffix, bool quote) const {
  if (items_.IsAllOrNoneChecked()) return {};
  return joinCaptions(items_.GetUncheckedItems(), quote) + suffix;
}

QString DatasetCheckList::GetSelectionLabel(const QString& suffix) const {
  if (items_.IsAllOrNoneChecked()) return {};
  return FieldLabel + QStringLiteral(" : ") + joinCaptions(items_.GetCheckedItems(), false) + suffix;
}

QString DatasetCheckList::GetSelectionLabelLines(const QString& suffix) const {
  if (items_.IsAllOrNoneChecked()) return {};
  return FieldLabel + QStringLiteral(" : \r---------------------\r") +
         items_.GetCheckedItems().join(QLatin1Char('\r')) + suffix;
}

std::optional<QStringList> DatasetCheckList::TreeNodeChildren() const {
  if (items_.IsAllOrNoneChecked()) return std::nullopt;
  QStringList children = items_.GetCheckedItems();
  // Alphabetical as a reader expects it: accents and case aside first.
  std::stable_sort(children.begin(), children.end(), [](const QString& a, const QString& b) {
    // Folded texts decide first; captions equal once folded are ordered by their exact text, so
    // the result does not depend on the row order.
    const int folded = foldUpper(a).compare(foldUpper(b));
    return folded != 0 ? folded < 0 : a < b;
  });
  return children;
}
