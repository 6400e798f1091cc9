/*
 * Finds or makes the rows that imports refer to by name, and hands out the ids of new rows.
 * ReferenceTrouveeOuCreee looks the reference up and, failing that, inserts it, both inside the
 * transaction that sousVerrouReferences opens and commits, so the result outlives a rollback of
 * the import. DivisionDuCycle builds on it for divisions, but writes a changed cycle in the
 * import's own transaction. The set of table names passed along lets NouvelIdDuRun choose between
 * its wide and its narrow probe.
 */
#include "exchange/references_import.h"
#include "platform/db/attachment.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

// With the generator at 4 and a highest ID of 40, the first call draws 5, finds rows from 5 on and
// adds 40 + 1 - 5 = 36, which gives 41. A number drawn elsewhere in between only pushes the result
// further. Generators ignore rollbacks, so a failed import leaves gaps.
int NouvelIdDuRun(Transaction& tr, const QString& table, QSet<QString>& verifiees) {
  qint64 g = selectValue(tr, QStringLiteral("select gen_id(%1, 1) from RDB$DATABASE").arg(table)).toLongLong();
  const bool premier = !verifiees.contains(table);
  const QString sonde = premier ? QStringLiteral("select first 1 1 from %1 where ID >= ?")
                                : QStringLiteral("select first 1 1 from %1 where ID = ?");
  if (selectValue(tr, sonde.arg(table), {g}).isValid()) {
    const qint64 max = selectValue(tr, QStringLiteral("select max(ID) from %1").arg(table)).toLongLong();
    g = selectValue(tr, QStringLiteral("select gen_id(%1, %2) from RDB$DATABASE").arg(table).arg(max + 1 - g)).toLongLong();
  }
  verifiees.insert(table);
  return int(g);
}

// " 6a " gives "3|6A" for establishment 3 and "6A" for 0.
QString CleReference(int etablissement, const QString& designation) {
  return (etablissement ? QString::number(etablissement) + QLatin1Char('|') : QString()) + designation.trimmed().toUpper();
}

namespace {
// Runs `etape` in a transaction of its own, committed at once, as one step
// serialised between workstations for the table's references: a row of
// LOCK, inserted and deleted in it (never left behind, even by a killed
// run), keeps a second workstation's insert of it waiting until this one's
// transaction ends; one that the engine refuses once the other ended (the
// row's key, a conflict) tries again, a few times.
template <typename Etape>
auto sousVerrouReferences(Attachment& att, const QString& table, Etape etape) {
  for (int essai = 0;; ++essai) {
    // Read committed matters here: the search under the lock must see the row another workstation
    // committed while this one waited.
    Transaction tr(att, Isolation::ReadCommitted, 60);
    try {
      executeSql(tr, QStringLiteral("insert into LOCK (LOCK_NAME, LOCK_TABLE, LOCK_VALUE, DATE_LOCK) "
                                    "values ('Création des références', 'REFERENCE', ?, current_timestamp)"),
                 {table});
    } catch (const DbError& e) {
      // Ten new tries at most, each in a fresh transaction; the eleventh refusal goes to the
      // caller. Only the lock's insert is inside the try, so a failure of `etape` is not retried.
      if ((e.is(DbError::Kind::UniqueViolation) || e.is(DbError::Kind::LockConflict)) && essai < 10) continue;
      throw;
    }
    auto resultat = etape(tr);
    executeSql(tr, QStringLiteral("delete from LOCK where LOCK_TABLE = 'REFERENCE' and LOCK_VALUE = ?"), {table});
    tr.commit();
    return resultat;
  }
}

// The reference's id as it stands in the database (0: none), looked for
// again under the lock: another workstation may have made it since the
// import read its lists.
int referenceTrouvee(Transaction& tr, const ReferenceNommee& r) {
  if (!r.colonne.isEmpty())
    return selectValue(tr, QStringLiteral("select first 1 ID from %1 where %2 = ? order by ID").arg(r.table, r.colonne),
                       {r.valeur})
        .toInt();
  const bool division = r.table == QLatin1String("DIVISION");
  // The comparison is made in code because the stored designations have to go through CleReference
  // too.
  const QString cle = CleReference(division ? r.etablissement : 0, r.designation);
  Statement st(tr, division ? QStringLiteral("select ID, DESIGNATION from DIVISION where ETABLISSEMENT = ? order by ID")
                            : QStringLiteral("select ID, DESIGNATION from %1 order by ID").arg(r.table));
  if (division) st.setParam(0, r.etablissement);
  st.open();
  while (st.next())
    if (CleReference(division ? r.etablissement : 0, st.value(1).toString()) == cle) return st.value(0).toInt();
  return 0;
}
}  // namespace

int ReferenceTrouveeOuCreee(Attachment& att, const ReferenceNommee& r, QSet<QString>& idsVerifies, bool* creee) {
  return sousVerrouReferences(att, r.table, [&](Transaction& tr) {
    int id = referenceTrouvee(tr, r);
    if (creee) *creee = !id;
    if (!id) {
      id = NouvelIdDuRun(tr, r.table, idsVerifies);
      QStringList colonnes{QStringLiteral("ID"), QStringLiteral("DESIGNATION")};
      QVariantList valeurs{id, r.designation};
      if (r.table == QLatin1String("DIVISION")) {
        colonnes << QStringLiteral("ETABLISSEMENT");
        valeurs << r.etablissement;
      }
      if (!r.colonne.isEmpty()) {
        colonnes << r.colonne;
        valeurs << r.valeur;
      }
      // `autres` must not repeat ID, DESIGNATION, `colonne` or a division's ETABLISSEMENT: a
      // column named twice makes the insert fail.
      for (const auto& [colonne, valeur] : r.autres) {
        colonnes << colonne;
        valeurs << valeur;
      }
      executeSql(tr,
                 QStringLiteral("insert into %1 (%2) values (%3)")
                     .arg(r.table, colonnes.join(QStringLiteral(", ")),
                          QStringList(colonnes.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                 valeurs);
    }
    return id;
  });
}

int ReferenceTrouveeOuCreee(Attachment& att, const ReferenceNommee& reference, bool* creee) {
  QSet<QString> verifiees;
  return ReferenceTrouveeOuCreee(att, reference, verifiees, creee);
}

int DivisionDuCycle(Transaction& tr, const QString& designation, int etablissement, int cycle, bool& creee) {
  ReferenceNommee r;
  r.table = QStringLiteral("DIVISION");
  r.designation = designation;
  r.etablissement = etablissement;
  r.autres = {{QStringLiteral("CYCLE"), cycle}};
  const int id = ReferenceTrouveeOuCreee(tr.attachment(), r, &creee);
  // A new division got its cycle in the insert. `is distinct from` also catches a NULL cycle,
  // which `<>` would miss, and leaves the row untouched when the cycle is already right.
  if (!creee)
    executeSql(tr, QStringLiteral("update DIVISION set CYCLE = ? where ID = ? and CYCLE is distinct from ?"),
               {cycle, id, cycle});
  return id;
}

QString MessageImportStoppe(int divisionsGardees) {
  if (divisionsGardees <= 0) return QStringLiteral("Importation stoppée : aucune donnée n'a été enregistrée");
  return divisionsGardees == 1
             ? QStringLiteral("Importation stoppée : aucun élève n'a été enregistré ; la division créée pendant "
                              "l'importation est conservée")
             : QStringLiteral("Importation stoppée : aucun élève n'a été enregistré ; les %1 divisions créées pendant "
                              "l'importation sont conservées")
                   .arg(divisionsGardees);
}
