/*
 * Turns each row of a delta into one insert, update or delete and runs them all in a single unit
 * of the provider's query. Apply first settles the table and its columns into members that
 * applyRow, whereClause and readCurrent then read, so those three depend on it having run. A row
 * that cannot be written is raised as a Refusal or a DbError, caught per row and recorded, and the
 * loop goes on until the error limit is passed. Values are found by a field's index in the delta,
 * while SQL parameters and returned values follow the order of columns_.
 */
#include "platform/data/update_resolver.h"
#include "platform/base/errors.h"
#include "platform/data/dataset_provider.h"
#include "platform/data/field_value.h"
#include "platform/data/sql_query.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <algorithm>

namespace {
// Raised by applyRow and whereClause to refuse one row; readCurrent asks Apply to fetch the row's
// present values for the error.
struct Refusal {
  QString message;
  bool readCurrent;
};

// Doubles inner quotes, so a"b becomes "a""b" and the name keeps its exact case in the SQL.
QString quoted(const QString& identifier) {
  QString s = identifier;
  s.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + s + QLatin1Char('"');
}

// An invalid variant counts as null too; QVariantList::value gives one for an index past the end
// of the list.
bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Binds by position, so `params` must be in the order of the question marks; returned values are
// read while the statement still exists.
qint64 run(Transaction& tr, const QString& sql, const QVariantList& params, QVariantList* returning = nullptr,
           int returningCount = 0) {
  Statement st(tr, sql);
  for (int i = 0; i < params.size(); ++i) st.setParam(i, params[i]);
  const qint64 n = st.execute();
  if (returning) {
    returning->clear();
    for (int i = 0; i < returningCount; ++i) returning->append(st.value(i));
  }
  return n;
}
}  // namespace

// Scans character by character, counting parentheses and jumping over string literals. In "select
// a, (select b from c) from Orders o" the first FROM is at depth 1 and skipped, the second is at
// depth 0, and the result is ORDERS.
QString UpdateResolver::FirstTableOf(const QString& select) {
  int depth = 0;
  const int n = int(select.size());
  for (int i = 0; i < n; ++i) {
    const QChar c = select[i];
    if (c == QLatin1Char('\'')) {
      // A doubled quote needs no special case: 'it''s' is skipped as two literals, one right after
      // the other.
      const int close = select.indexOf(QLatin1Char('\''), i + 1);
      if (close < 0) return {};
      i = close;
      continue;
    }
    if (c == QLatin1Char('(')) { ++depth; continue; }
    if (c == QLatin1Char(')')) { --depth; continue; }
    if (depth != 0 || (c != QLatin1Char('f') && c != QLatin1Char('F'))) continue;
    // Keeps a name that merely ends in the word, such as valid_from, from being taken for the
    // keyword.
    if (i > 0 && (select[i - 1].isLetterOrNumber() || select[i - 1] == QLatin1Char('_'))) continue;
    if (QStringView(select).mid(i, 4).compare(QLatin1String("from"), Qt::CaseInsensitive) != 0) continue;
    int j = i + 4;
    if (j >= n || !select[j].isSpace()) continue;
    while (j < n && select[j].isSpace()) ++j;
    if (j < n && select[j] == QLatin1Char('"')) {
      const int close = select.indexOf(QLatin1Char('"'), j + 1);
      return close < 0 ? QString() : select.mid(j + 1, close - j - 1);
    }
    int k = j;
    while (k < n && (select[k].isLetterOrNumber() || select[k] == QLatin1Char('_') || select[k] == QLatin1Char('$'))) ++k;
    // When FROM is followed by a parenthesis no character matches and the result is empty, which
    // sends resolveTable to the fields' origin tables.
    return select.mid(j, k - j).toUpper();
  }
  return {};
}

QString UpdateResolver::resolveTable(const Delta& delta) const {
  QString name = provider_.UpdateTableName.trimmed();
  if (name.isEmpty()) name = FirstTableOf(delta.commandText);
  // The relation name as the database spells it, taken from the fields.
  for (const DeltaField& f : delta.fields)
    if (!name.isEmpty() && f.originTable.compare(name, Qt::CaseInsensitive) == 0) return f.originTable;
  if (name.isEmpty())
    for (const DeltaField& f : delta.fields)
      if (f.stored && !f.originTable.isEmpty()) return f.originTable;
  return name;
}

ApplyResult UpdateResolver::Apply(const Delta& delta, int maxErrors) {
  ApplyResult result;
  if (delta.rows.isEmpty()) return result;
  table_ = resolveTable(delta);
  if (table_.isEmpty()) throw Error(QStringLiteral("Impossible de déterminer la table à mettre à jour"));
  quotedTable_ = quoted(table_);

  const QStringList keyFields = provider_.KeyFields;
  // The table's primary key is looked up only when the provider names no KeyFields; fields flagged
  // InKey count in both cases.
  const QStringList primaryKey = keyFields.isEmpty() ? provider_.PrimaryKeyOf(table_) : QStringList();
  columns_.clear();
  fieldNames_.clear();
  for (int i = 0; i < delta.fields.size(); ++i) {
    const DeltaField& f = delta.fields[i];
    fieldNames_ << f.name;
    // Fields from another table or without a column get no Column, but their names stay in
    // fieldNames_, whose indexes match those of the delta.
    if (!f.stored || f.originColumn.isEmpty() || f.originTable.compare(table_, Qt::CaseInsensitive) != 0) continue;
    Column c;
    c.field = i;
    c.name = quoted(f.originColumn);
    c.inUpdate = f.flags.testFlag(ProviderFlag::InUpdate);
    c.inWhere = f.flags.testFlag(ProviderFlag::InWhere);
    c.inKey = f.flags.testFlag(ProviderFlag::InKey) || keyFields.contains(f.name, Qt::CaseInsensitive) ||
              primaryKey.contains(f.originColumn);
    // Blob, memo and floating values are kept out of WHERE comparisons; a key column is used
    // whatever its type when the key identifies the row.
    c.comparable = f.type != FieldType::Blob && f.type != FieldType::Memo && f.type != FieldType::Float;
    columns_.append(c);
  }
  hasKey_ = std::any_of(columns_.begin(), columns_.end(), [](const Column& c) { return c.inKey; });

  const bool limited = maxErrors >= 0;
  provider_.Query()->RunAsUnit([&](Transaction& tr) {
    for (const DeltaRow& row : delta.rows) {
      UpdateError error;
      bool refused = false;
      try {
        QVariantList refreshed;
        applyRow(tr, row, result, refreshed);
        result.appliedRows << row.rowId;
        result.refreshedValues << refreshed;
      } catch (const Refusal& r) {
        refused = true;
        error.message = r.message;
        if (r.readCurrent) error.currentValues = readCurrent(tr, row, error.rowGone);
      } catch (const DbError& e) {
        refused = true;
        error.message = e.message();
      }
      if (!refused) continue;
      error.rowId = row.rowId;
      error.kind = row.kind;
      error.tableName = table_;
      error.fieldNames = fieldNames_;
      error.oldValues = row.oldValues;
      error.newValues = row.newValues;
      result.errors << error;
      // With maxErrors 0 the first refusal ends the unit, with 2 the third does, and with -1 none
      // does. Returning false makes RunAsUnit roll back.
      if (limited && result.errors.size() > maxErrors) return false;
    }
    return true;
  });
  result.errorCount = int(result.errors.size());
  result.rolledBack = limited && result.errorCount > maxErrors;
  // Rows applied before the limit was passed were undone with the unit, so they must not be
  // reported as written.
  if (result.rolledBack) {
    result.appliedRows.clear();
    result.refreshedValues.clear();
  }
  return result;
}

// Appends its values to `params` after those of SET, matching the question marks. In WhereChanged
// mode, with key ID 7 and NAME edited from A to B, the update compares ID and NAME, and the
// parameters run B, 7, A. Without any key column, every comparable InWhere column is compared
// whatever the mode.
QString UpdateResolver::whereClause(const DeltaRow& row, QVariantList& params, bool keyOnly) const {
  const UpdateMode mode = provider_.Mode;
  const bool useKey = hasKey_ && (keyOnly || mode != UpdateMode::WhereAll);
  QStringList terms;
  for (const Column& c : columns_) {
    bool take = false;
    if (useKey && c.inKey) {
      take = true;
    } else if (!keyOnly && c.inWhere && c.comparable) {
      if (!hasKey_ || mode == UpdateMode::WhereAll) take = true;
      else if (mode == UpdateMode::WhereChanged && row.kind == UpdateKind::Modify)
        take = !FieldValue::same(row.oldValues.value(c.field), row.newValues.value(c.field));
    }
    if (!take) continue;
    // A plain "=" is never true for a null, so a row read with a null in a compared column would
    // not be found.
    terms << c.name + QStringLiteral(" is not distinct from ?");
    params << row.oldValues.value(c.field);
  }
  // Without a term the statement would have no WHERE and would touch the whole table.
  if (terms.isEmpty()) throw Refusal{QStringLiteral("Aucune colonne ne permet de retrouver l'enregistrement dans %1").arg(table_), false};
  return QStringLiteral(" where ") + terms.join(QStringLiteral(" and "));
}

void UpdateResolver::applyRow(Transaction& tr, const DeltaRow& row, ApplyResult&, QVariantList& refreshed) {
  const bool refresh = provider_.ProviderOptions.testFlag(DataSetProvider::Option::AutoRefresh) ||
                       provider_.ProviderOptions.testFlag(DataSetProvider::Option::PropagateChanges);
  QStringList returning;
  for (const Column& c : columns_) returning << c.name;
  QString sql;
  QVariantList params;
  switch (row.kind) {
    case UpdateKind::Insert: {
      QStringList names, marks;
      for (const Column& c : columns_) {
        // Null columns are left out, which lets the database apply its defaults to them.
        if (!c.inUpdate || isNull(row.newValues.value(c.field))) continue;
        names << c.name;
        marks << QStringLiteral("?");
        params << row.newValues.value(c.field);
      }
      sql = names.isEmpty() ? QStringLiteral("insert into %1 default values").arg(quotedTable_)
                            : QStringLiteral("insert into %1 (%2) values (%3)")
                                  .arg(quotedTable_, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
      break;
    }
    case UpdateKind::Modify: {
      QStringList sets;
      for (const Column& c : columns_) {
        if (!c.inUpdate || FieldValue::same(row.oldValues.value(c.field), row.newValues.value(c.field))) continue;
        sets << c.name + QStringLiteral(" = ?");
        params << row.newValues.value(c.field);
      }
      // The row still counts as applied, with an empty list of refreshed values.
      if (sets.isEmpty()) return;  // nothing of this table changed
      sql = QStringLiteral("update %1 set %2").arg(quotedTable_, sets.join(QStringLiteral(", ")));
      sql += whereClause(row, params, false);
      break;
    }
    case UpdateKind::Delete:
      sql = QStringLiteral("delete from %1").arg(quotedTable_) + whereClause(row, params, false);
      break;
  }
  const bool returns = refresh && row.kind != UpdateKind::Delete && !returning.isEmpty();
  if (returns) sql += QStringLiteral(" returning ") + returning.join(QStringLiteral(", "));
  const bool guard = row.kind != UpdateKind::Insert &&
                     !provider_.ProviderOptions.testFlag(DataSetProvider::Option::AllowMultiRecordUpdates);
  // The number of rows touched is known only after the statement has run. The savepoint lets a
  // statement that hit several be undone alone, while the unit keeps its other rows.
  if (guard) executeSql(tr, QStringLiteral("SAVEPOINT VRK_ROW"));
  QVariantList values;
  const qint64 n = run(tr, sql, params, returns ? &values : nullptr, int(returning.size()));
  if (guard) {
    if (n > 1) {
      executeSql(tr, QStringLiteral("ROLLBACK TO SAVEPOINT VRK_ROW"));
      throw Refusal{QStringLiteral("La mise à jour touche %1 enregistrements de %2 au lieu d'un seul").arg(n).arg(table_), false};
    }
    executeSql(tr, QStringLiteral("RELEASE SAVEPOINT VRK_ROW ONLY"));
  }
  // No match means that the row is gone or that a compared column has changed; readCurrent tells
  // the two apart when there is a key.
  if (row.kind != UpdateKind::Insert && n == 0)
    throw Refusal{QStringLiteral("L'enregistrement a été modifié par un autre utilisateur"), true};
  if (returns) {
    // Starts from the edited values so that fields outside this table keep theirs, then overwrites
    // this table's columns with what came back.
    refreshed = row.newValues;
    for (int i = 0; i < columns_.size() && i < values.size(); ++i) refreshed[columns_[i].field] = values[i];
  }
}

// Searches by the key as read and not by the other compared columns, since those may be what
// changed.
QVariantList UpdateResolver::readCurrent(Transaction& tr, const DeltaRow& row, bool& gone) {
  gone = false;
  if (!hasKey_ || row.kind == UpdateKind::Insert) return {};
  QStringList names, terms;
  QVariantList params;
  for (const Column& c : columns_) {
    names << c.name;
    if (c.inKey) {
      terms << c.name + QStringLiteral(" = ?");
      params << row.oldValues.value(c.field);
    }
  }
  Statement st(tr, QStringLiteral("select %1 from %2 where %3")
                       .arg(names.join(QStringLiteral(", ")), quotedTable_, terms.join(QStringLiteral(" and "))));
  for (int i = 0; i < params.size(); ++i) st.setParam(i, params[i]);
  st.open();
  if (!st.next()) {
    gone = true;
    return {};
  }
  QVariantList current;
  // One slot per delta field: if the second of three fields is calculated, its slot stays an
  // invalid variant and the other two receive the database's values.
  for (int i = 0; i < fieldNames_.size(); ++i) current << QVariant();
  for (int i = 0; i < columns_.size(); ++i) current[columns_[i].field] = st.value(i);
  st.close();
  return current;
}
