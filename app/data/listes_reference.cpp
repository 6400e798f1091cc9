/*
 * Returns fixed queries that give the id first and the text second, sorted by designation; the
 * numbered variant renames its text column, so fetch that one as nom.
 */
#include "app/data/listes_reference.h"

QString RequeteListeRegimes() { return QStringLiteral("select id, designation from REGIME order by designation"); }

QString RequeteListeDivisions() { return QStringLiteral("select id, designation from DIVISION order by designation"); }

QString RequeteListeEtablissements() {
  return QStringLiteral("select id, designation from ETABLISSEMENT order by designation");
}

QString RequeteListeEtablissementsNumerotes() {
  return QStringLiteral("select id, designation as nom from ETABLISSEMENT where NUMERO is not null order by designation");
}
