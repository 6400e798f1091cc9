/*
 * Reads and writes the month counts of a tariff and the weekly count of a regime. Each function
 * puts its statements under a WriteGuard on the caller's connection and commits at its end, so an
 * exception on the way leaves before the commit. The single-value readers share lire and turn a
 * null result into 0, which means that a caller cannot tell a missing row from a stored 0.
 */
#include "access/reglages_regime.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/statement.h"
#include <cmath>

namespace ReglagesRegime {
namespace {
// A read on the connection, inside its running transaction when there is one
// so that what that transaction wrote is seen.
QVariant lire(SqlConnection& connexion, const QString& sql, const QVariantList& params) {
  WriteGuard guard(connexion);
  QVariant v = selectValue(guard.transaction(), sql, params);
  guard.commit();
  return v;
}
}  // namespace

// Rows with a null month are skipped, while a null count is kept as 0. Should a month occur twice,
// the later row read replaces the earlier one in the map.
QMap<int, int> JoursMois(SqlConnection& connexion, int tarif) {
  QMap<int, int> jours;
  WriteGuard guard(connexion);
  Statement st(guard.transaction(), S("select MOIS, NJOUR_VRAI from TARIF_QUOTIENT_MOIS where TARIF = ?"));
  st.setParam(0, tarif);
  st.open();
  while (st.next())
    if (!st.isNull(0)) jours.insert(st.value(0).toInt(), st.isNull(1) ? 0 : st.value(1).toInt());
  st.close();
  guard.commit();
  return jours;
}

void EnregistrerJoursMois(SqlConnection& connexion, int tarif, const QMap<int, double>& jours) {
  // 0 stands for a tariff not stored yet; rows written for it would belong to no tariff.
  if (tarif == 0) return;
  // The twelve rows of a tariff are written together or not at all.
  WriteGuard guard(connexion);
  for (int mois = 1; mois <= 12; ++mois) {
    // llround takes halves away from zero: 20.4 gives 20, 20.6 gives 21, 0.5 gives 1.
    const qint64 n = std::llround(jours.value(mois, 0.0));
    const qint64 changes = executeSql(guard.transaction(),
                                      S("update TARIF_QUOTIENT_MOIS set NJOUR_VRAI = ? where TARIF = ? and MOIS = ?"),
                                      {n, tarif, mois});
    // No row changed means that the month has none yet, so it is inserted.
    if (changes == 0)
      executeSql(guard.transaction(), S("insert into TARIF_QUOTIENT_MOIS (TARIF, MOIS, NJOUR_VRAI) values (?, ?, ?)"),
                 {tarif, mois, n});
  }
  guard.commit();
}

int MoisCourant(SqlConnection& connexion) {
  const QVariant v = lire(connexion, S("select MOIS_COURANT from PARAMETRES_GENERAUX"), {});
  return v.isNull() ? 0 : v.toInt();
}

// The month is looked up within the query itself. A MOIS_COURANT of 13 matches no row and so gives
// 0.
int JoursMoisCourant(SqlConnection& connexion, int tarif) {
  const QVariant v = lire(connexion,
                          S("select NJOUR_VRAI from TARIF_QUOTIENT_MOIS where mois = (select MOIS_COURANT from "
                            "PARAMETRES_GENERAUX) and TARIF = ?"),
                          {tarif});
  return v.isNull() ? 0 : v.toInt();
}

int PassagesSemaineMidiSoir(SqlConnection& connexion, int regime) {
  const QVariant v = lire(connexion, S("select N_PASSAGES_SEMAINE_MIDI_SOIR from REGIME where id = ?"), {regime});
  return v.isNull() ? 0 : v.toInt();
}

// An update without an insert: a regime number that has no row changes nothing and raises no
// error.
void EnregistrerPassagesSemaineMidiSoir(SqlConnection& connexion, int regime, int nombre) {
  if (regime == 0) return;
  WriteGuard guard(connexion);
  executeSql(guard.transaction(), S("update REGIME set N_PASSAGES_SEMAINE_MIDI_SOIR = ? where id = ?"),
             {nombre, regime});
  guard.commit();
}
}  // namespace ReglagesRegime
