#pragma once
// Whether a row of a reference table is still named elsewhere. The schema
// declares no foreign keys on the reference tables, so every deletion of
// the settings editors asks this first and refuses a row still in use.
//
//   const QList<TReferenceUtilisee> refs = ReferencesUtilisees(requete, "VILLE", id);
//   if (!refs.isEmpty()) { AfficheMessage(MessageSuppressionImpossible(designation, refs.first())); return; }
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TZylClientDataSet;

struct TReferenceUtilisee {
  QString Table;    // the table whose rows point at the row
  QString Colonne;  // through this column
  int Nombre = 0;   // how many of them
};

// The tables and columns that point at a row of `table`, each with the
// number of its rows naming `id`; only those with at least one row, in the
// order of the schema's reference list. Columns or tables the database
// lacks are skipped; the tables listed in `sauf` are not counted (those
// the caller deletes together with the row).
// `individus`, when given, selects the individuals deleted with the row
// ("select ID from INDIVIDU where REGIME = 3"): their own rows (the
// individual's, or a row whose INDIVIDU names one) are not counted either.
QList<TReferenceUtilisee> ReferencesUtilisees(TZylClientDataSet& requete, const QString& table, int id,
                                              const QStringList& sauf = {}, const QString& individus = {});

// "Suppression impossible : " + designation + " est utilisé par " + n +
// " enregistrement(s) de " + the table.
QString MessageSuppressionImpossible(const QString& designation, const TReferenceUtilisee& reference);

// The pointing columns of `table` in the schema's reference list, as
// "TABLE.COLONNE".
QStringList ColonnesReferencant(const QString& table);

// The SQL condition that a row of `table`, named `alias` in the statement,
// is named by no other row of the schema's list ("not exists (…) and …"),
// for a deletion of many rows at once; "1 = 1" when nothing names the table.
QString ConditionNonReferencee(TZylClientDataSet& requete, const QString& table, const QString& alias);

// Whether rows of `table` are named by other tables (the schema's list).
bool TableReferencee(const QString& table);

// Raises "Suppression impossible : …" (MessageSuppressionImpossible of the
// first reference) while a row of another table still names row `id` of
// `table`: every deletion of a reference row asks this before it deletes,
// or, when it deletes other rows with it, once they are gone and before
// its transaction commits.
void RefuserSiReferencee(TZylClientDataSet& requete, const QString& table, int id, const QString& designation,
                         const QStringList& sauf = {}, const QString& individus = {});
