/*
 * Finds stored percentages below 0 or above 100 and reports them in the log. One constant table of
 * columns drives both the lookup by table name and the search, which builds a query per column
 * inside a single read-only transaction. The logging entry point wraps the search and turns its
 * exceptions into a log entry.
 */
#include "foundation/data/pourcentages_hors_limites.h"
#include "foundation/data/journal_differe.h"
#include "foundation/data/logger.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace {
// These texts are pasted into the SQL unquoted, so they must remain constants of the program. The
// name is an SQL expression, which may refer to the searched table by its alias t.
struct ColonnePourcentage {
  const char* table;
  const char* colonne;
  // What names the row beside its id ("" for a table without id).
  const char* nom;
};

// The order here is the order of the report. A column added here is also returned by
// ColonnesPourcentage.
constexpr ColonnePourcentage Colonnes[] = {
    {"BOURSES_DEF", "REDUCTION", "DESIGNATION"},
    {"AIDES", "POURCENT", "DESIGNATION"},
    {"BOURSE_INDIV", "QUOTIENT1", "(select NOM || ' ' || coalesce(PRENOM, '') from INDIVIDU i where i.ID = t.INDIVIDU)"},
    {"BOURSE_INDIV", "QUOTIENT2", "(select NOM || ' ' || coalesce(PRENOM, '') from INDIVIDU i where i.ID = t.INDIVIDU)"},
    {"BOURSE_INDIV", "QUOTIENT3", "(select NOM || ' ' || coalesce(PRENOM, '') from INDIVIDU i where i.ID = t.INDIVIDU)"},
    {"BOURSE_INDIV", "QUOTIENT4", "(select NOM || ' ' || coalesce(PRENOM, '') from INDIVIDU i where i.ID = t.INDIVIDU)"},
    {"SUP_BOURSE_INDIV", "QUOTIENT1", "'individu supprimé ' || t.INDIVIDU"},
    {"SUP_BOURSE_INDIV", "QUOTIENT2", "'individu supprimé ' || t.INDIVIDU"},
    {"SUP_BOURSE_INDIV", "QUOTIENT3", "'individu supprimé ' || t.INDIVIDU"},
    {"SUP_BOURSE_INDIV", "QUOTIENT4", "'individu supprimé ' || t.INDIVIDU"},
    {"REGIME", "TAUX_TVA", "DESIGNATION"},
    {"TAUX_TVA", "TAUX", ""},
    {"TARIFS_CAFETERIA", "TAUX", "LABEL"},
    {"RESPONSABLE", "PRELEVEMENT_TAUX_POURCENT", "RESPONSABLE"},
};
}  // namespace

// The table name matches in either case, and the columns come back in the order of Colonnes.
QStringList ColonnesPourcentage(const QString& table) {
  QStringList colonnes;
  for (const ColonnePourcentage& c : Colonnes)
    if (table.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0) colonnes << QString::fromLatin1(c.colonne);
  return colonnes;
}

QStringList PourcentagesHorsLimites(Attachment& att) {
  QStringList lignes;
  Transaction tr(att, Isolation::ReadOnly);
  for (const ColonnePourcentage& c : Colonnes) {
    const QString table = QString::fromLatin1(c.table), colonne = QString::fromLatin1(c.colonne);
    // Without this test the query on a missing column would raise and lose the lines of the other
    // columns too.
    if (!ColonneExiste(tr, table, colonne)) continue;
    const QString nom = QString::fromUtf8(c.nom);
    // For AIDES this selects t.ID, DESIGNATION and POURCENT as text with two decimals, where
    // POURCENT < 0 or POURCENT > 100. A null percentage meets neither condition and is not listed.
    const QString sql = QStringLiteral("select %1, %2, cast(cast(%3 as numeric(18,2)) as varchar(30)) from %4 t "
                                       "where %3 < 0 or %3 > 100 order by 1")
                            .arg(nom.isEmpty() ? QStringLiteral("null") : QStringLiteral("t.ID"),
                                 nom.isEmpty() ? QStringLiteral("null") : nom, colonne, table);
    Statement s(tr, sql);
    s.open();
    while (s.next()) {
      QString ligne = table + QLatin1Char('.') + colonne + QStringLiteral(" = ") + s.value(2).toString();
      // A table without id selects null here, so its line stops at the value, as in "TAUX_TVA.TAUX
      // = 120.00".
      if (!s.isNull(0))
        ligne += QStringLiteral(" (ID %1, %2)").arg(s.value(0).toString(), s.value(1).toString().trimmed());
      lignes << ligne;
    }
  }
  tr.commit();
  return lignes;
}

void JournaliserPourcentagesHorsLimites(Attachment& att) {
  QStringList lignes;
  try {
    lignes = PourcentagesHorsLimites(att);
  } catch (const std::exception& e) {
    // The listing never stops the start.
    LogError(QStringLiteral("Recherche des pourcentages hors de 0 à 100"), e);
    return;
  }
  // The heading appears only when at least one line follows it.
  if (lignes.isEmpty()) return;
  LogMessageDiffere(QStringLiteral("Pourcentages hors de 0 à 100 : toute modification de ces lignes est refusée tant "
                                   "que leur pourcentage n'est pas corrigé dans son éditeur"));
  for (const QString& l : lignes) LogMessageDiffere(QStringLiteral("  ") + l);
}
