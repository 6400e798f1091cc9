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
QList<TReferenceUtilisee> ReferencesUtilisees(TZylClientDataSet& requete, const QString& table, int id,
                                              const QStringList& sauf = {});

// "Suppression impossible : " + designation + " est utilisé par " + n +
// " enregistrement(s) de " + the table.
QString MessageSuppressionImpossible(const QString& designation, const TReferenceUtilisee& reference);

// The pointing columns of `table` in the schema's reference list, as
// "TABLE.COLONNE".
QStringList ColonnesReferencant(const QString& table);
