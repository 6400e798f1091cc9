/*
 * Builds a SQL column expression whose cut and varchar size share one length, at least 1.
 */
#include "reports/sql_varnoke.h"

QString TSQLVarnoke::NomPrenom(int longueur) {
  const QString n = QString::number(qMax(longueur, 1));
  return QStringLiteral("cast(substring(coalesce(nom, '') || ' ' || coalesce(prenom, '') from 1 for %1) as varchar(%1)) "
                        "as nomprenom")
      .arg(n);
}
