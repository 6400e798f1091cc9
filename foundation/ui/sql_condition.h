#pragma once
// What every filter control of a report or selection form offers: its SQL
// condition and the criteria line printed in the report's header. A form
// builds its WHERE text by asking each control in turn:
//   QString where;
//   ListeDivisions->AppendSQLCondition(where);
//   PeriodePanel->AppendSQLCondition(where);
// A control with nothing to filter gives the empty text and leaves the WHERE
// text as it is.
#include <QtCore/QString>
#include <QtCore/QStringList>

class ISQLCondition {
public:
  // The condition, with " and " in front when asked; empty when nothing is filtered.
  virtual QString GetSQLCondition(bool withAnd) const = 0;
  // Adds the condition to a WHERE text (see AppendControlSQLCondition).
  virtual void AppendSQLCondition(QString& where) const = 0;
  // The criteria line for a report header; empty when nothing is filtered.
  virtual QString GetSelectionLabel(const QString& suffix) const = 0;

protected:
  // The controls belong to their forms: holding the interface never frees one.
  virtual ~ISQLCondition() = default;
};

// A WHERE text that already holds something gets the condition with its
// leading "and"; an empty one becomes the condition alone.
void AppendControlSQLCondition(QString& where, const ISQLCondition& control);

// How many checked items a list may hold before its condition is written
// the other way round, over the unchecked ones (when they are fewer).
constexpr int kSeuilListeInverse = 20;

// One identifier as it goes into a condition: between quotes when the
// identifiers are texts, else as the integer it must be (raises otherwise,
// so that no text reaches the SQL unquoted).
QString IdentifierToSQL(const QString& id, bool stringIdentifiers);
// The identifiers joined by ",".
QString IdentifiersToSQL(const QStringList& ids, bool stringIdentifiers);
