#pragma once
// The "Autre sélection" of the automatic runs: a WHERE clause the user types
// about individuals. It never joins the statements that write: it runs
// alone, in a read-only transaction, as
//   select INDIVIDU.ID from INDIVIDU <jointures> where (<clause>)
// and only the ids it returns restrict the run. A clause that fails there
// (bad syntax, a procedure that would write) is refused with the server's
// text before anything runs.
//
//   const QSet<int> ids = IndividusClauseAutreSelection(clause, jointures);
//   if (!ids.contains(individu)) continue;
#include <QtCore/QSet>
#include <QtCore/QString>

// The message of a refused clause, the server's text after it.
QString MessageClauseAutreSelectionInvalide(const QString& texteServeur);

// The ids the clause selects, on the program's connection. `jointures`
// follows "from INDIVIDU" (the run's own joins, so that the clause may name
// what the run's query names). Raises Error with
// MessageClauseAutreSelectionInvalide when the server refuses it.
QSet<int> IndividusClauseAutreSelection(const QString& clause, const QString& jointures);
