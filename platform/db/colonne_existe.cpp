/*
 * Answers from one memo shared by all threads, keyed by attachment address, then table. Both
 * overloads ask connue first; on a miss the Attachment one opens a transaction and calls the
 * Transaction one, which alone queries and stores. The lock is released during the query, so two
 * threads may read the same table and the later insert replaces the earlier set.
 */
#include "platform/db/colonne_existe.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <optional>

namespace {

// The columns (upper-case) of each table read, per attachment. Attachments
// live on several threads (the access decisions'): one lock.
QMutex g_verrou;
// The caller must hold g_verrou for as long as it uses the reference.
QHash<const Attachment*, QHash<QString, QSet<QString>>>& colonnesConnues() {
  static QHash<const Attachment*, QHash<QString, QSet<QString>>> connues;
  return connues;
}

QString cle(const QString& nom) { return nom.trimmed().toUpper(); }

// No value means the table has not been read; false means it was read and lacks the column.
std::optional<bool> connue(const Attachment& att, const QString& table, const QString& colonne) {
  QMutexLocker verrou(&g_verrou);
  const auto base = colonnesConnues().constFind(&att);
  if (base == colonnesConnues().cend()) return std::nullopt;
  const auto t = base->constFind(table);
  if (t == base->cend()) return std::nullopt;
  return t->contains(colonne);
}

}  // namespace

bool ColonneExiste(Transaction& tr, const QString& table, const QString& colonne) {
  Attachment& att = tr.attachment();
  const QString t = cle(table), c = cle(colonne);
  if (const std::optional<bool> existe = connue(att, t, c)) return *existe;
  QSet<QString> colonnes;
  {
    Statement st(tr, QStringLiteral("select rdb$field_name from rdb$relation_fields where upper(rdb$relation_name) = ?"));
    st.setParam(0, t);
    st.open();
    while (st.next()) colonnes.insert(cle(st.value(0).toString()));
    st.close();
  }
  const bool existe = colonnes.contains(c);
  QMutexLocker verrou(&g_verrou);
  // A table absent from the catalogue is kept with an empty set, so it is not queried again
  // either.
  colonnesConnues()[&att].insert(t, std::move(colonnes));
  return existe;
}

bool ColonneExiste(Attachment& att, const QString& table, const QString& colonne) {
  if (const std::optional<bool> existe = connue(att, cle(table), cle(colonne))) return *existe;
  Transaction tr(att, Isolation::ReadOnly);
  const bool existe = ColonneExiste(tr, table, colonne);
  tr.commit();
  return existe;
}

// Keys are addresses: an entry left behind would answer for a later attachment created at the same
// address.
void OublierColonnes(const Attachment& att) {
  QMutexLocker verrou(&g_verrou);
  colonnesConnues().remove(&att);
}

void OublierColonnesDeTout() {
  QMutexLocker verrou(&g_verrou);
  colonnesConnues().clear();
}
