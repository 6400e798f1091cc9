#pragma once
// The texts of the small single-choice filters: a check box that switches a
// fixed SQL clause, and a radio group that chooses a report's sort order.
#include <QtCore/QString>
#include <QtCore/QStringList>

// The clause of the check box's state; with the "and" flag a non-empty one
// becomes " and (clause) ". A disabled box filters nothing.
QString CheckBoxSQLCondition(bool enabled, bool checked, const QString& clauseTrue, const QString& clauseFalse,
                             bool withAnd);
// The caption then the suffix when checked (and enabled); empty otherwise.
QString CheckBoxSelectionLabel(bool enabled, bool checked, const QString& caption, const QString& suffix);

// The ORDER BY list of the selected item: its entry in `orderByLists`, or
// its caption when that list is shorter; empty when nothing is selected.
QString OrderByFields(const QStringList& captions, const QStringList& orderByLists, int selected);
// " ORDER BY " in front of a non-empty list when asked.
QString OrderByClause(const QString& fields, bool withKeyword);
