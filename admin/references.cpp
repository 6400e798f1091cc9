/*
 * Finds which rows of other tables still point at a row, using the static list Schema::References
 * and counts run on the caller's dataset. ReferencesUtilisees does the counting, and
 * RefuserSiReferencee turns its first result into an error. ConditionNonReferencee puts the same
 * test into SQL text for the caller's own statement. ColonnesReferencant and TableReferencee read
 * the list alone, so they also report columns the connected database lacks.
 */
#include "admin/references.h"
#include "db/schema/references.h"
#include "foundation/common/sql_values.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/interbase_utils.h"
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/colonne_existe.h"

QList<TReferenceUtilisee> ReferencesUtilisees(TZylClientDataSet& requete, const QString& table, int id,
                                              const QStringList& sauf, const QString& individus) {
  QList<TReferenceUtilisee> out;
  // Targets in the list are compared exactly, so the caller's name is raised to upper case first:
  // "division" finds the entries for DIVISION.
  const QString cible = table.toUpper();
  for (const Schema::Reference& r : Schema::References) {
    if (S(r.Cible) != cible) continue;
    const QString source = S(r.Table);
    if (sauf.contains(source, Qt::CaseInsensitive)) continue;
    const QString colonne = S(r.Colonne);
    // Checked before the SQL is built: a count on a missing column would fail and stop the whole
    // search.
    if (!ColonneExiste(BoundAttachment(requete), source, colonne)) continue;
    QString sql = S("select count(*) from ") + source + S(" where ") + colonne + S(" = ") + IntToSQL(id);
    // The parentheses keep an "or" inside the entry's condition from escaping the id test.
    if (r.Condition) sql += S(" and (") + S(r.Condition) + S(")");
    // INDIVIDU rows are excluded by their own ID, other tables by their INDIVIDU column if they
    // have one. The "is null" branch matters: in SQL, null "not in" a list is not true, so rows
    // naming nobody would drop out of the count.
    if (!individus.isEmpty()) {
      if (source == QLatin1String("INDIVIDU")) sql += S(" and ID not in (") + individus + S(")");
      else if (ColonneExiste(BoundAttachment(requete), source, S("INDIVIDU")))
        sql += S(" and (INDIVIDU is null or INDIVIDU not in (") + individus + S("))");
    }
    const int n = requete.GetSQLInteger(sql);
    if (n > 0) out.append({source, colonne, n});
  }
  return out;
}

QString MessageSuppressionImpossible(const QString& designation, const TReferenceUtilisee& reference) {
  return S("Suppression impossible : ") + designation + S(" est utilisé par ") + QString::number(reference.Nombre) +
         S(" enregistrement(s) de ") + reference.Table;
}

QStringList ColonnesReferencant(const QString& table) {
  QStringList out;
  for (const Schema::Reference& r : Schema::References)
    if (S(r.Cible) == table.toUpper()) out << S(r.Table) + QLatin1Char('.') + S(r.Colonne);
  return out;
}

bool TableReferencee(const QString& table) {
  for (const Schema::Reference& r : Schema::References)
    if (S(r.Cible) == table.toUpper()) return true;
  return false;
}

void RefuserSiReferencee(TZylClientDataSet& requete, const QString& table, int id, const QString& designation,
                         const QStringList& sauf, const QString& individus) {
  const QList<TReferenceUtilisee> refs = ReferencesUtilisees(requete, table, id, sauf, individus);
  if (!refs.isEmpty()) throw Error(MessageSuppressionImpossible(designation, refs.first()));
}

QString ConditionNonReferencee(TZylClientDataSet& requete, const QString& table, const QString& alias) {
  QStringList conditions;
  const QString cible = table.toUpper();
  for (const Schema::Reference& r : Schema::References) {
    if (S(r.Cible) != cible) continue;
    const QString source = S(r.Table), colonne = S(r.Colonne);
    if (!ColonneExiste(BoundAttachment(requete), source, colonne)) continue;
    // The subquery names its table r, so `alias` must be something else, or alias.ID would resolve
    // to the inner row.
    QString c = S("not exists (select 1 from ") + source + S(" r where r.") + colonne + S(" = ") + alias + S(".ID");
    if (r.Condition) c += S(" and (") + S(r.Condition) + S(")");
    conditions << c + S(")");
  }
  return conditions.isEmpty() ? S("1 = 1") : conditions.join(S(" and "));
}
