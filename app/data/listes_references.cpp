/*
 * Builds the query for one table's ID and DESIGNATION, and can run it into a plain list.
 * ListeReference takes its SQL from RequeteListeReference, so both refuse the same table names.
 */
#include "app/data/listes_references.h"
#include "foundation/data/zyl_dataset.h"
#include "platform/base/sql_quote.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

QString RequeteListeReference(const QString& table, const QString& filtre, const QString& ordre) {
  QString sql = QStringLiteral("select ID, DESIGNATION from ") + CheckSqlIdentifier(table);
  if (!filtre.isEmpty()) sql += QStringLiteral(" where ") + filtre;
  return sql + QStringLiteral(" order by ") + ordre;
}

QList<TElementReference> ListeReference(IZylDataset& ds, const QString& table, const QString& filtre,
                                        const QString& ordre) {
  // Replaces the query the caller's dataset held.
  ds.OpenSQL(RequeteListeReference(table, filtre, ordre));
  DataSet& lignes = ds.GetDataSet();
  QList<TElementReference> liste;
  // Columns are read by position: ID must stay first in the select.
  for (lignes.First(); !lignes.Eof(); lignes.Next())
    liste.append({lignes.Fields(0).AsInteger(), lignes.Fields(1).AsString()});
  lignes.Close();
  return liste;
}
