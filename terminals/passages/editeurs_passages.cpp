/*
 * Loads and saves two small settings lists, the VAT rates and the credit alarm threshold of each
 * REGIME row, and reads the list of regimes for a choice. Edits stay in memory until Enregistrer
 * writes them in one transaction. The rates are replaced as a whole, while the thresholds are
 * compared with the values read and updated row by row.
 */
#include "terminals/passages/editeurs_passages.h"
#include "app/data/listes_references.h"
#include "foundation/common/messages.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field_value.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/statement.h"

// A null rate is listed as a zero amount, and is written back as such by Enregistrer.
void TTauxTVAListe::Charger() {
  Taux.clear();
  WriteGuard g(connexion_);
  Statement st(g.transaction(), S("select TAUX from TAUX_TVA"));
  st.open();
  while (st.next()) Taux << (st.isNull(0) ? Money() : FieldValue::toMoney(st.value(0)));
  st.close();
  g.commit();
}

void TTauxTVAListe::Enregistrer() {
  // The table has no key: its rows are written again, together.
  WriteGuard g(connexion_);
  executeSql(g.transaction(), S("delete from TAUX_TVA"));
  for (const Money& t : Taux) executeSql(g.transaction(), S("insert into TAUX_TVA (TAUX) values (?)"), {QVariant::fromValue(t)});
  g.commit();
}

void TSeuilsAlarme::Charger() {
  lignes_.clear();
  lus_.clear();
  WriteGuard g(connexion_);
  Statement st(g.transaction(), S("select id,designation,ALARM_CREDITREPAS from REGIME order by designation"));
  st.open();
  while (st.next()) {
    Ligne l;
    l.Regime = int(FieldValue::toInt64(st.value(0)));
    l.Designation = st.value(1).toString();
    l.Seuil = st.isNull(2) ? 0 : int(FieldValue::toInt64(st.value(2)));
    lignes_ << l;
    // A null threshold is shown as 0 but remembered as -1, so the next save finds a difference and
    // writes the 0.
    lus_ << (st.isNull(2) ? -1 : l.Seuil);
  }
  st.close();
  g.commit();
  modifie_ = false;
}

// A row out of range or an unchanged value does not mark the list as modified.
void TSeuilsAlarme::SetSeuil(int ligne, int seuil) {
  if (ligne < 0 || ligne >= lignes_.size() || lignes_[ligne].Seuil == seuil) return;
  lignes_[ligne].Seuil = seuil;
  modifie_ = true;
}

void TSeuilsAlarme::ToutRegler(int seuil) {
  for (int i = 0; i < lignes_.size(); ++i) SetSeuil(i, seuil);
}

void TSeuilsAlarme::Enregistrer() {
  WriteGuard g(connexion_);
  for (int i = 0; i < lignes_.size(); ++i)
    if (lignes_[i].Seuil != lus_[i])
      executeSql(g.transaction(), S("update REGIME set ALARM_CREDITREPAS = ? where ID = ?"),
                 {lignes_[i].Seuil, lignes_[i].Regime});
  g.commit();
  // Done after the commit: if an update fails, the old values remain and the next save sends the
  // same rows again.
  for (int i = 0; i < lignes_.size(); ++i) lus_[i] = lignes_[i].Seuil;
  modifie_ = false;
}

void TSeuilsAlarme::Fermer() {
  if (!modifie_) return;
  if (DemandeOuiNon(S("Enregistrer les modifications ?"), true)) Enregistrer();
  else Annuler();
}

QList<QPair<int, QString>> ListeRegimes(SqlConnection& connexion) {
  QList<QPair<int, QString>> l;
  WriteGuard g(connexion);
  Statement st(g.transaction(), RequeteListeReference(QStringLiteral("REGIME")));
  st.open();
  while (st.next()) l << qMakePair(int(FieldValue::toInt64(st.value(0))), st.value(1).toString());
  st.close();
  g.commit();
  return l;
}
