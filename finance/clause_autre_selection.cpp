/*
 * Runs the typed clause as a query of its own on the global connection and collects the
 * individuals' ids, rewording any Error raised on the way.
 */
#include "finance/clause_autre_selection.h"
#include "foundation/data/global_connection.h"
#include "platform/base/errors.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

QString MessageClauseAutreSelectionInvalide(const QString& texteServeur) {
  return QStringLiteral("Clause « Autre sélection » invalide : ") + texteServeur;
}

QSet<int> IndividusClauseAutreSelection(const QString& clause, const QString& jointures) {
  Attachment* connexion = GetGlobalConnection();
  // Raised outside the try, so a missing connection is not reported as an invalid clause.
  if (!connexion) throw Error(QStringLiteral("Aucune connexion à la base"));
  QSet<int> ids;
  try {
    // Read-only: a clause that calls something that writes is refused by
    // the server itself, whatever it hides.
    Transaction lecture(*connexion, Isolation::ReadOnly);
    // The parentheses keep a clause containing "or" in one piece.
    Statement st(lecture, QStringLiteral("select INDIVIDU.ID from INDIVIDU ") + jointures + QStringLiteral(" where (") +
                              clause + QStringLiteral(")"));
    st.open();
    // A join can repeat an individual; the set keeps each id once.
    while (st.next())
      if (!st.isNull(0)) ids.insert(st.value(0).toInt());
    st.close();
    lecture.rollback();
  } catch (const Error& e) {
    throw Error(MessageClauseAutreSelectionInvalide(e.message()));
  }
  return ids;
}
