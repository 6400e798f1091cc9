#pragma once
// The references the imports name (a division, a regime, a group, an
// establishment), found or made as one step serialised between
// workstations, and the ids an import run takes.
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariant>

class Attachment;
class Transaction;

// A new id from the table's generator, moved past the highest ID when it
// lags behind the table. The run's first id of a table looks along the
// primary key from the generator on: a row there means the generator lags.
// The next ones look at their own key only: a look past the generator walks
// every index entry lying there, and the entries a dead transaction left (a
// workstation killed mid-import writes them past the generator, and no sweep
// takes them away) would be walked again for every row. `verifiees` holds
// the tables looked along in this run.
int NouvelIdDuRun(Transaction& tr, const QString& table, QSet<QString>& verifiees);

// A reference's key as the imports compare designations: the
// establishment's id for a division (0: none), the designation without its
// outer blanks, in capitals.
QString CleReference(int etablissement, const QString& designation);

// A reference an import names.
struct ReferenceNommee {
  QString table;  // DIVISION, REGIME, GROUPE, ETABLISSEMENT
  // A new row's designation; without `colonne`, what names it.
  QString designation;
  // A division's establishment: where it is looked for (without `colonne`)
  // and made.
  int etablissement = 0;
  // The column naming it instead (a GEP code, an establishment's code) and
  // its value, compared as stored.
  QString colonne;
  QVariant valeur;
  // A new row's other columns.
  QList<QPair<QString, QVariant>> autres;
};

// The id of the named reference, made when there is none. Finding and
// making are one step serialised between workstations, in a transaction of
// its own committed at once: two imports naming a new division at the same
// time make one, and a reference once made stays (a workstation may have
// found it and written pupils with it that it has not committed yet). The
// designations are not unique keys (homonyms exist): the lowest id is
// taken. `creee` tells whether it was made. `idsVerifies` as for
// NouvelIdDuRun; without it, the table is looked along past its generator.
int ReferenceTrouveeOuCreee(Attachment& att, const ReferenceNommee& reference, QSet<QString>& idsVerifies,
                            bool* creee = nullptr);
int ReferenceTrouveeOuCreee(Attachment& att, const ReferenceNommee& reference, bool* creee = nullptr);

// What a stopped SIECLE or Aplon run says: nothing of its pupils is kept,
// and the divisions it made, committed at once for the other workstations,
// are (said when there are some).
QString MessageImportStoppe(int divisionsGardees);

// A division a SIECLE or Aplon line names that the run's lists lack, found
// or made with its cycle as ReferenceTrouveeOuCreee does; one found with
// another cycle is given this one in `tr`, the run's transaction.
int DivisionDuCycle(Transaction& tr, const QString& designation, int etablissement, int cycle, bool& creee);
