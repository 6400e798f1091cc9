#include "admin/references.h"
#include "db/schema/references.h"
#include "foundation/common/sql_values.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/interbase_utils.h"
#include "platform/base/sql_quote.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/colonne_existe.h"

QList<TReferenceUtilisee> ReferencesUtilisees(TZylClientDataSet& requete, const QString& table, int id,
                                              const QStringList& sauf) {
  QList<TReferenceUtilisee> out;
  const QString cible = table.toUpper();
  for (const Schema::Reference& r : Schema::References) {
    if (S(r.Cible) != cible) continue;
    const QString source = S(r.Table);
    if (sauf.contains(source, Qt::CaseInsensitive)) continue;
    const QString colonne = S(r.Colonne);
    if (!ColonneExiste(BoundAttachment(requete), source, colonne)) continue;
    QString sql = S("select count(*) from ") + source + S(" where ") + colonne + S(" = ") + IntToSQL(id);
    if (r.Condition) sql += S(" and (") + S(r.Condition) + S(")");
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
