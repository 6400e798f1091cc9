/*
 * Loads suspension rows from an open dataset into a list, lets callers edit them in memory, and
 * writes them back with parameterised SQL inside the caller's transaction. Charger counts the
 * leading inherited rows; that count then decides which rows ViderLigne refuses and where
 * EnregistrerIndividu starts writing. Both saves go through ecrire, which checks the periods
 * before its first statement and then deletes, updates or inserts row by row. The free functions
 * at the end fill the dataset that Charger reads, in the order it depends on, and delete an
 * owner's rows.
 */
#include "access/suspension_lignes.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/statement.h"
#include <QtCore/QDate>
#include <QtCore/QTime>

namespace {
// An empty text is blank too. One digit is enough to make it false, so "05/__/____" goes on to the
// parser and is refused there.
bool blanc(const QString& texte) {
  for (QChar c : texte)
    if (!c.isSpace() && c != u'_' && c != u'/' && c != u':') return false;
  return true;
}

// A column missing from the dataset reads like a null one: both give the empty date.
DateTime lireDateChamp(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(S(nom));
  return f && !f->IsNull() ? f->AsDateTime() : DateTime();
}

QVariant valeur(DateTime d) { return d.isNull() ? QVariant() : QVariant::fromValue(d); }
}  // namespace

QString TLignesSuspension::TexteDate(DateTime date) {
  return date.isNull() ? QString() : date.toString(S("dd/MM/yyyy"));
}

QString TLignesSuspension::TexteHeure(DateTime heure) {
  return heure.isNull() ? QString() : heure.toString(S("HH:mm"));
}

bool TLignesSuspension::LireDate(const QString& texte, DateTime* valeur) {
  if (blanc(texte)) {
    *valeur = DateTime();
    return true;
  }
  const QDate d = QDate::fromString(texte.trimmed(), S("dd/MM/yyyy"));
  // Checked before the assignment, so a half-typed mask or 31/02 leaves the caller's value alone.
  if (!d.isValid()) return false;
  *valeur = DateTime::fromQDate(d);
  return true;
}

bool TLignesSuspension::LireHeure(const QString& texte, DateTime* valeur) {
  if (blanc(texte)) {
    *valeur = DateTime();
    return true;
  }
  const QTime t = QTime::fromString(texte.trimmed(), S("HH:mm"));
  if (!t.isValid()) return false;
  *valeur = DateTime::fromQTime(t);
  return true;
}

void TLignesSuspension::Vider() {
  lignes_.clear();
  premierePropre_ = 0;
}

void TLignesSuspension::Charger(DataSet& ds, const QSet<int>& inactifs) {
  Vider();
  if (!ds.Active()) return;
  bool heritees = true;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    TLigneSuspension l;
    const Field& service = ds.FieldByName(S("SERVICE"));
    // A suspension recorded without service has always covered every service.
    l.Service = service.IsNull() || service.AsInteger() == 0 ? TousServices : service.AsInteger();
    l.Cause = ds.FieldByName(S("CAUSE")).AsString();
    l.Debut = lireDateChamp(ds, "DEBUT");
    l.Fin = lireDateChamp(ds, "FIN");
    l.HeureDebut = lireDateChamp(ds, "HEURE_DEBUT");
    l.HeureFin = lireDateChamp(ds, "HEURE_FIN");
    l.Id = ds.FieldByName(S("ID")).AsInteger();
    l.Regroupement = ds.FieldByName(S("REGROUPEMENT")).AsInteger();
    l.Valeur = ds.FieldByName(S("VALEUR")).AsInteger();
    l.Actif = !inactifs.contains(l.Id);
    // Once a row of another owner is met, this stays false for the rest of the load: owners 2, 3,
    // 5, 5 give premierePropre_ = 2.
    if (heritees && l.Regroupement != 2 && l.Regroupement != 3) heritees = false;
    lignes_ << l;
    if (heritees) premierePropre_ = lignes_.size();
  }
  ds.First();
}

// Asking for row 3 of an empty list adds four rows. Adding can move the list's storage, so a
// reference obtained earlier must not be used after a call that grows it.
TLigneSuspension& TLignesSuspension::Ligne(int i) {
  while (lignes_.size() <= i) lignes_ << TLigneSuspension();
  return lignes_[i];
}

bool TLignesSuspension::ViderLigne(int i) {
  if (Heritee(i)) return false;
  if (i >= lignes_.size()) return true;
  TLigneSuspension& l = lignes_[i];
  TLigneSuspension vide;
  // Id and owner survive the reset; without the id, ecrire would take the row for one that was
  // never stored and skip the delete.
  vide.Id = l.Id;
  vide.Regroupement = l.Regroupement;
  vide.Valeur = l.Valeur;
  l = vide;
  return true;
}

void TLignesSuspension::ecrire(Transaction& tr, int premiere, int regroupement, int valeur_,
                               const NouvelId& nouvelId) {
  // The whole range is checked first, so a bad last row is found before the earlier ones are
  // written.
  Verifier(premiere);
  for (int i = premiere; i < lignes_.size(); ++i) {
    TLigneSuspension& l = lignes_[i];
    if (l.Vide()) {
      if (l.Id == 0) continue;
      // The switch-offs go before the suspension whose id they hold.
      executeSql(tr, S("delete from SUSPENSION_INACTIF where SUSPENSION = ?"), {l.Id});
      executeSql(tr, S("delete from SUSPENSION where ID = ? and REGROUPEMENT = ? and VALEUR = ?"),
                 {l.Id, regroupement, valeur_});
      // With the id cleared, a later save skips this row, or inserts it if it has been filled
      // again.
      l.Id = 0;
      continue;
    }
    const QVariantList colonnes{l.Service, valeur(l.Debut), valeur(l.Fin), valeur(l.HeureDebut),
                                valeur(l.HeureFin), l.Cause};
    // Stays 0 for a new row and for a stored row that has vanished, so both reach the insert; the
    // vanished one gets a fresh id.
    qint64 n = 0;
    if (l.Id != 0)
      n = executeSql(tr,
                     S("update SUSPENSION set SERVICE = ?, DEBUT = ?, FIN = ?, HEURE_DEBUT = ?, HEURE_FIN = ?, CAUSE = ? "
                       "where ID = ? and REGROUPEMENT = ? and VALEUR = ?"),
                     colonnes + QVariantList{l.Id, regroupement, valeur_});
    if (n == 0) {
      l.Id = nouvelId(S("SUSPENSION"));
      executeSql(tr,
                 S("insert into SUSPENSION (ID, REGROUPEMENT, VALEUR, SERVICE, DEBUT, FIN, HEURE_DEBUT, HEURE_FIN, "
                   "CAUSE) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 QVariantList{l.Id, regroupement, valeur_} + colonnes);
    }
    l.Regroupement = regroupement;
    l.Valeur = valeur_;
  }
}

void TLignesSuspension::Verifier(int premiere, int* ligne) const {
  for (int i = premiere; i < lignes_.size(); ++i) {
    const TLigneSuspension& l = lignes_[i];
    // Both bounds are needed for a comparison, and an end equal to the start passes. The hours are
    // not compared.
    if (l.Vide() || l.Debut.isNull() || l.Fin.isNull() || l.Fin >= l.Debut) continue;
    if (ligne) *ligne = i;
    throw Error(S("La suspension \"%1\" finit le %2, avant son début le %3")
                    .arg(l.Cause.trimmed(), TexteDate(l.Fin), TexteDate(l.Debut)));
  }
}

void TLignesSuspension::Enregistrer(Transaction& tr, int regroupement, int valeur_, const NouvelId& nouvelId) {
  ecrire(tr, 0, regroupement, valeur_, nouvelId);
}

void TLignesSuspension::EnregistrerIndividu(Transaction& tr, int individu, const NouvelId& nouvelId) {
  // ecrire checks again, but only after the delete below would already have run.
  Verifier(premierePropre_);
  executeSql(tr, S("delete from SUSPENSION_INACTIF where INDIVIDU = ?"), {individu});
  // Must precede the loop: a new row that is switched off needs the id assigned here. The loop
  // then covers inherited rows too, which this call leaves out.
  ecrire(tr, premierePropre_, 5, individu, nouvelId);
  for (const TLigneSuspension& l : lignes_) {
    if (l.Vide() || l.Actif || l.Id == 0) continue;
    executeSql(tr, S("insert into SUSPENSION_INACTIF (ID, INDIVIDU, SUSPENSION) values (?, ?, ?)"),
               {nouvelId(S("SUSPENSION_INACTIF")), individu, l.Id});
  }
}

void OuvrirSuspensions(TZylClientDataSet& ds, int regroupement, int valeur) {
  ds.Close();
  ds.SetText(S("select * from SUSPENSION where REGROUPEMENT = :REGROUPEMENT and VALEUR = :VALEUR order by ID"));
  ds.Params().ParamByName(S("REGROUPEMENT")).SetAsInteger(regroupement);
  ds.Params().ParamByName(S("VALEUR")).SetAsInteger(valeur);
  ds.Open();
}

QSet<int> OuvrirSuspensionsIndividu(SqlConnection& connexion, TZylClientDataSet& ds, int individu) {
  QSet<int> inactifs;
  int division = 0, regime = 0;
  {
    WriteGuard guard(connexion);
    Statement st(guard.transaction(), S("select SUSPENSION from SUSPENSION_INACTIF where INDIVIDU = ?"));
    st.setParam(0, individu);
    st.open();
    while (st.next())
      if (!st.isNull(0)) inactifs.insert(st.value(0).toInt());
    st.close();
    Statement i(guard.transaction(), S("select DIVISION, REGIME from INDIVIDU where ID = ?"));
    i.setParam(0, individu);
    i.open();
    if (i.next()) {
      // A null division, like an individual who is not found, leaves 0 as the owner value bound
      // below.
      division = i.isNull(0) ? 0 : i.value(0).toInt();
      regime = i.isNull(1) ? 0 : i.value(1).toInt();
    }
    i.close();
    guard.commit();
  }
  ds.Close();
  // Sorting by REGROUPEMENT puts owners 2 and 3 ahead of 5, which Charger needs to count the
  // inherited rows.
  ds.SetText(S("select * from SUSPENSION where (REGROUPEMENT = 5 and VALEUR = :INDIVIDU) or (REGROUPEMENT = 2 and "
               "VALEUR = :DIVISION) or (REGROUPEMENT = 3 and VALEUR = :REGIME) order by REGROUPEMENT, ID"));
  ds.Params().ParamByName(S("INDIVIDU")).SetAsInteger(individu);
  ds.Params().ParamByName(S("DIVISION")).SetAsInteger(division);
  ds.Params().ParamByName(S("REGIME")).SetAsInteger(regime);
  ds.Open();
  return inactifs;
}

void SupprimerSuspensions(Transaction& tr, int regroupement, int valeur) {
  // Runs first because its subquery finds the ids through the SUSPENSION rows that the second
  // statement removes.
  executeSql(tr,
             S("delete from SUSPENSION_INACTIF where SUSPENSION in (select ID from SUSPENSION where REGROUPEMENT = ? "
               "and VALEUR = ?)"),
             {regroupement, valeur});
  executeSql(tr, S("delete from SUSPENSION where REGROUPEMENT = ? and VALEUR = ?"), {regroupement, valeur});
}
