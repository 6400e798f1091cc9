/*
 * Builds SQL fragments and labels from the state of filter controls. The functions keep no state,
 * and an empty text means nothing to add.
 */
#include "foundation/ui/single_choice_conditions.h"

QString CheckBoxSQLCondition(bool enabled, bool checked, const QString& clauseTrue, const QString& clauseFalse,
                             bool withAnd) {
  if (!enabled) return {};
  const QString clause = checked ? clauseTrue : clauseFalse;
  if (clause.isEmpty() || !withAnd) return clause;
  return QStringLiteral(" and (") + clause + QStringLiteral(") ");
}

QString CheckBoxSelectionLabel(bool enabled, bool checked, const QString& caption, const QString& suffix) {
  if (!enabled || !checked) return {};
  return caption + suffix;
}

QString OrderByFields(const QStringList& captions, const QStringList& orderByLists, int selected) {
  // The captions set the range, so entries of a longer orderByLists are never reached.
  if (captions.isEmpty() || selected < 0 || selected >= captions.size()) return {};
  // An entry that exists but is empty is returned empty, without falling back.
  return selected < orderByLists.size() ? orderByLists[selected] : captions[selected];
}

QString OrderByClause(const QString& fields, bool withKeyword) {
  return withKeyword && !fields.isEmpty() ? QStringLiteral(" ORDER BY ") + fields : fields;
}
