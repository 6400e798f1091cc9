/*
 * Moves a prestation between its database rows and the fiche the window edits. Charger fills the
 * fiche and keeps the slots as read in HeuresStockees; the window changes the texts,
 * VerifierSaisie checks them, and Enregistrer compares the fiche with the rows to write just the
 * differences. Slots are matched by position, so HeuresStockees must stay as loaded until the
 * save. Stored times are compared through their "hh:mm" text, which lets a slot nobody edited keep
 * what the edits cannot show. Checks come before the save, because the save quietly treats an
 * unreadable slot as no slot.
 */
#include "access/gestion_prestation.h"
#include "foundation/common/constants.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/colonne_existe.h"
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <algorithm>
#include <memory>
#include <utility>

namespace {

using Valeurs = QList<std::pair<const char*, QVariant>>;

// Gives each caller its own dataset, so a check or a setting read does not disturb a query another
// function has open. The missing connection is reported here, before any SQL is prepared.
std::unique_ptr<TZylClientDataSet> requete() {
  auto q = std::make_unique<TZylClientDataSet>();
  BindToGlobalConnection(*q);
  if (!q->HasInternalProvider()) throw Error(S("Aucune connexion à la base de données"));
  return q;
}

// The text is set before the values because the parameters belong to the statement. They are bound
// by name: the order of the list is free, and a name used twice in the SQL, like :P in the ACCES
// insert, needs one entry.
void preparer(TZylClientDataSet& q, const QString& sql, const Valeurs& valeurs) {
  q.Close();
  q.SetText(sql);
  for (const auto& [nom, valeur] : valeurs) q.Params().ParamByName(QString::fromLatin1(nom)).SetValue(valeur);
}

void executer(TZylClientDataSet& q, const QString& sql, const Valeurs& valeurs = {}) {
  preparer(q, sql, valeurs);
  q.Execute();
}

void ouvrir(TZylClientDataSet& q, const QString& sql, const Valeurs& valeurs = {}) {
  preparer(q, sql, valeurs);
  q.Open();
}

// A Firebird generator is not rolled back with the transaction: a failed save leaves a gap in the
// numbers, and the next one draws a new id.
int generateur(TZylClientDataSet& q, const char* nom) {
  return q.GetSQLInteger(S("select gen_id(%1, 1) from rdb$database").arg(QString::fromLatin1(nom)));
}

// True for a first row whose first column is 1; no row, a null or another number gives false.
bool egalUn(const QString& sql) {
  try {
    auto q = requete();
    ouvrir(*q, sql);
    const bool oui = !q->IsEmpty() && !q->Fields(0).IsNull() && q->Fields(0).AsInteger() == 1;
    q->Close();
    return oui;
  } catch (const std::exception&) {
    // A database without the setting's column keeps the control hidden.
    return false;
  }
}

// Null and invalid values become 0, so a flag never filled in reads as off and a missing service
// as "none chosen".
int entier(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toInt() : 0; }
QVariant drapeau(bool b) { return b ? 1 : 0; }

// Same order as Jours, Monday at index 0: Jours[5] is read from and written to SAMEDI. Changing
// the order here alone would shift the days.
const char* const ColonnesJours[7] = {"LUNDI", "MARDI", "MERCREDI", "JEUDI", "VENDREDI", "SAMEDI", "DIMANCHE"};

}  // namespace

namespace GestionPrestation {

QString HeureVide() { return S("  :  "); }

// An empty text also counts as blank, since no character contradicts it; "1 :  " does not, because
// of its digit.
bool HeureVideTexte(const QString& texte) {
  for (QChar c : texte)
    if (c != QLatin1Char(' ') && c != QLatin1Char('_') && c != QLatin1Char(':')) return false;
  return true;
}

// One digit is enough on either side, with spaces around: "9: 5" is read as 09:05, while "24:00"
// and "12:60" are refused. `heure` is written only on success.
bool LireHeure(const QString& texte, DateTime& heure) {
  static const QRegularExpression forme(S("^\\s*(\\d{1,2})\\s*:\\s*(\\d{1,2})\\s*$"));
  const QRegularExpressionMatch m = forme.match(texte);
  if (!m.hasMatch()) return false;
  const int h = m.captured(1).toInt();
  const int mn = m.captured(2).toInt();
  if (h > 23 || mn > 59) return false;
  heure = DateTime::fromTime(h, mn);
  return true;
}

// Seconds are lost: 08:05:30 gives "08:05". Texts must therefore not be read back to rewrite a
// slot that was not edited.
QString TexteHeure(const DateTime& heure) {
  return S("%1:%2").arg(heure.hour(), 2, 10, QLatin1Char('0')).arg(heure.minute(), 2, 10, QLatin1Char('0'));
}

TFichePrestation Nouvelle() {
  TFichePrestation f;
  f.SERVICE = 1;
  f.REMISE_PRINCIPE = false;
  f.Jours.fill(true);
  f.Debuts.fill(HeureVide());
  f.Fins.fill(HeureVide());
  return f;
}

// All six texts are blanked first, so that a prestation with one slot does not keep older texts in
// the second and third edits.
void AfficherHeures(const TAcces& acces, TFichePrestation& fiche) {
  fiche.Debuts.fill(HeureVide());
  fiche.Fins.fill(HeureVide());
  for (int i = 0; i < 3 && i < acces.Heures.size(); ++i) {
    fiche.Debuts[std::size_t(i)] = TexteHeure(acces.Heures[i].HEURE_DEBUT);
    fiche.Fins[std::size_t(i)] = TexteHeure(acces.Heures[i].HEURE_FIN);
  }
}

TFichePrestation Charger(int id, TAcces& acces) {
  TFichePrestation f;
  f.Debuts.fill(HeureVide());
  f.Fins.fill(HeureVide());
  acces.Heures.clear();
  auto q = requete();
  ouvrir(*q, S("select * from PRESTATION where ID = :ID"), {{"ID", id}});
  if (q->IsEmpty()) return f;
  // Reads the row `q` is on at the time of the call, so it serves PRESTATION first and ACCES after
  // the reopening. A column the table lacks reads like a null.
  auto lire = [&](const char* nom) -> QVariant {
    const Field* c = q->FindField(QString::fromLatin1(nom));
    return c && !c->IsNull() ? c->Value() : QVariant();
  };
  // Set once the row is found: an ID of 0 tells the caller that the prestation does not exist.
  f.ID = id;
  f.DESIGNATION = lire("DESIGNATION").toString();
  f.SERVICE = entier(lire("SERVICE"));
  f.REMISE_PRINCIPE = entier(lire("REMISE_PRINCIPE")) == 1;
  f.NB_RESERVATION = lire("NB_RESERVATION");
  f.NB_PLACE = lire("NB_PLACE");
  f.CONTROLE_PARITE = entier(lire("CONTROLE_PARITE")) == 1;
  f.ARCHIVAGE_PASSAGE = entier(lire("ARCHIVAGE_PASSAGE")) == 1;
  f.NO_CONTROL = entier(lire("NO_CONTROL")) == 1;

  // Should several opening rows exist, the one with the lowest id is used.
  ouvrir(*q, S("select * from ACCES where REGROUPEMENT = 1 and VALEUR = :ID order by ID"), {{"ID", id}});
  if (!q->IsEmpty()) {
    f.AccesId = q->FieldByName(S("ID")).AsInteger();
    for (int j = 0; j < 7; ++j) f.Jours[std::size_t(j)] = entier(lire(ColonnesJours[j])) == 1;
    f.FERIE = entier(lire("FERIE")) == 1;
    // Reopening `q` replaces the ACCES row, so the days and FERIE have to be read before this
    // point.
    ouvrir(*q, S("select ID, ACCES, HEURE_DEBUT, HEURE_FIN from HEURE_ACCES where ACCES = :ACCES order by ID"),
           {{"ACCES", f.AccesId}});
    acces.Charger(*q);
    AfficherHeures(acces, f);
    // All the slots are copied, beyond the three shown, in the order of their ids: index i here is
    // hour edit i for TrancheIntacte and Enregistrer.
    f.HeuresStockees = acces.Heures;
  }

  // The join leaves out links to a reader that has no LECTEUR row any more; Enregistrer reads the
  // stored list with the same join, so such links alone do not count as a change.
  ouvrir(*q,
         S("select p.LECTEUR from PRESTATION_LECTEUR p join LECTEUR l on l.ID = p.LECTEUR "
           "where p.PRESTATION = :ID order by l.DESIGNATION, p.ID"),
         {{"ID", id}});
  for (q->First(); !q->Eof(); q->Next()) f.Lecteurs << q->Fields(0).AsInteger();
  q->Close();
  return f;
}

// Stops at the first fault, in the order of the tests, so one control at a time is named for the
// focus.
void VerifierSaisie(const TFichePrestation& f) {
  if (f.DESIGNATION.trimmed().isEmpty()) throw TSaisieException(S("DBEdit1"), S("Vous devez saisir une désignation"));
  {
    // The prestation's own row is excluded by its id, so saving under an unchanged name passes; a
    // new fiche has ID 0 and is compared with all the rows. The cast gives the parameter a type
    // inside upper().
    auto q = requete();
    // Names differing by their case only are one name: "Déjeuner" is "DÉJEUNER".
    ouvrir(*q, S("select count(*) as NB from PRESTATION where upper(DESIGNATION) = upper(cast(:D as varchar(50)))"
                 " and ID <> :ID"),
           {{"D", f.DESIGNATION.toUpper()}, {"ID", f.ID}});
    const int n = q->Fields(0).AsInteger();
    q->Close();
    if (n > 0) throw TSaisieException(S("DBEdit1"), S("Désignation déjà existante"));
  }
  if (f.SERVICE <= 0) throw TSaisieException(S("ComboService"), S("Vous devez choisir un service"));
  for (int i = 0; i < 3; ++i) {
    const QString& debut = f.Debuts[std::size_t(i)];
    const QString& fin = f.Fins[std::size_t(i)];
    // Both sides must be blank to skip the slot: "08:00" with a blank end goes on and fails on
    // Hfin1. The intact test spares a stored 22:00 to 00:00, which the order check below would
    // refuse if it were typed.
    if ((HeureVideTexte(debut) && HeureVideTexte(fin)) || TrancheIntacte(f, i)) continue;
    const QString n = QString::number(i + 1);
    DateTime hd, hf;
    if (!LireHeure(debut, hd)) throw TSaisieException(S("Hdeb") + n, S("Heure incorrecte"));
    if (!LireHeure(fin, hf)) throw TSaisieException(S("Hfin") + n, S("Heure incorrecte"));
    // Equal times pass: 12:00 to 12:00 is accepted.
    if (hd > hf) throw TSaisieException(S("Hdeb") + n, S("L'heure de début est supérieure à l'heure de fin"));
  }
}

bool TrancheIntacte(const TFichePrestation& f, int i) {
  // An edit with no stored slot behind it is never intact, so what is typed there is checked and
  // saved as new.
  if (i < 0 || i >= 3 || i >= f.HeuresStockees.size()) return false;
  const THeureAcces& h = f.HeuresStockees[i];
  // The comparison is on the displayed text, to the minute: a stored 08:00:30 still matches
  // "08:00". Retyping the same time therefore changes nothing.
  return f.Debuts[std::size_t(i)] == TexteHeure(h.HEURE_DEBUT) && f.Fins[std::size_t(i)] == TexteHeure(h.HEURE_FIN);
}

namespace {
// The slot of hour edit `i`, when its edits give one.
bool lireTranche(const TFichePrestation& f, int i, THeureAcces& h) {
  DateTime hd, hf;
  // One blank side is enough to give no slot, and for a stored slot Enregistrer then deletes the
  // row. VerifierSaisie is what refuses a half-filled slot beforehand.
  if (HeureVideTexte(f.Debuts[std::size_t(i)]) || HeureVideTexte(f.Fins[std::size_t(i)])) return false;
  if (!LireHeure(f.Debuts[std::size_t(i)], hd) || !LireHeure(f.Fins[std::size_t(i)], hf)) return false;
  // 00:00 is a time of day like any other: a night slot from midnight is
  // kept. Only 00:00 to 00:00 is no slot (without one the prestation is
  // open the whole day).
  if (hd.isNull() && hf.isNull()) return false;
  h.ACCES = f.AccesId;
  h.HEURE_DEBUT = hd;
  h.HEURE_FIN = hf;
  return true;
}

// The stored value means what the fiche holds: a flag stored other than 1
// is off, whatever it holds (null, 0, 2).
bool commeStocke(const QVariant& stocke, const QVariant& valeur, bool drapeauFiche) {
  if (drapeauFiche) return (entier(stocke) == 1) == (valeur.toInt() == 1);
  // Null equals only null: blanking NB_PLACE where 0 was stored is a change, and so is the
  // reverse.
  if (stocke.isNull() || !stocke.isValid() || valeur.isNull() || !valeur.isValid())
    return (stocke.isNull() || !stocke.isValid()) == (valeur.isNull() || !valeur.isValid());
  return stocke == valeur;
}

// Updates the row `id` of `table` in the columns whose value differs from
// the stored one; nothing when none does.
void mettreAJour(TZylClientDataSet& q, const QString& table, int id, const Valeurs& valeurs,
                 const QSet<QString>& drapeaux) {
  // The row is read afresh inside the save's transaction, so the comparison is with the database's
  // present values and not with those loaded into the fiche.
  ouvrir(q, S("select * from ") + table + S(" where ID = :ID"), {{"ID", id}});
  QStringList colonnes;
  Valeurs changees;
  for (const auto& [nom, valeur] : valeurs) {
    const QString colonne = QString::fromLatin1(nom);
    const Field* c = q.FindField(colonne);
    const QVariant stocke = c && !c->IsNull() ? c->Value() : QVariant();
    // Only a column found in the row can be skipped; one the table lacks stays in the update, and
    // the database's refusal then undoes the save.
    if (c && commeStocke(stocke, valeur, drapeaux.contains(colonne))) continue;
    colonnes << colonne + S(" = :") + colonne;
    changees.append({nom, valeur});
  }
  q.Close();
  if (colonnes.isEmpty()) return;
  // The values gathered so far belong to the set clause; ID serves the where clause, so `valeurs`
  // must not contain it.
  changees.append({"ID", id});
  executer(q, S("update ") + table + S(" set ") + colonnes.join(S(", ")) + S(" where ID = :ID"), changees);
}
}  // namespace

// The result is packed: with the second edit blank, the third slot lands at index 1. Its positions
// cannot be matched with the stored slots, which is why Enregistrer uses it only to learn whether
// a slot is asked and reads each edit again when writing.
TAcces TranchesAEnregistrer(const TFichePrestation& f) {
  TAcces a;
  for (int i = 0; i < 3; ++i) {
    THeureAcces h;
    if (lireTranche(f, i, h)) a.Heures << h;
  }
  return a;
}

int Enregistrer(TFichePrestation& f, const std::function<void(int)>& complement) {
  // The ids are written into the fiche during the transaction, so the former ones are kept for the
  // failure path.
  const int idAvant = f.ID;
  const int accesAvant = f.AccesId;
  // Read once before the transaction, so the column list and the values agree on FERIE. When the
  // setting is off, the FERIE column is left out of every statement.
  const bool ferie = FerieVisible();
  auto q = requete();
  try {
    q->InWriteTransaction([&] {
      const Valeurs ligne = {{"DESIGNATION", f.DESIGNATION},
                             {"SERVICE", f.SERVICE},
                             {"REMISE_PRINCIPE", drapeau(f.REMISE_PRINCIPE)},
                             {"NB_RESERVATION", f.NB_RESERVATION},
                             {"NB_PLACE", f.NB_PLACE},
                             {"CONTROLE_PARITE", drapeau(f.CONTROLE_PARITE)},
                             {"ARCHIVAGE_PASSAGE", drapeau(f.ARCHIVAGE_PASSAGE)},
                             {"NO_CONTROL", drapeau(f.NO_CONTROL)}};
      // A fiche may carry an id whose row has since been deleted; it is then inserted again under
      // that same id, and a number is drawn only when ID is 0.
      bool existe = false;
      if (f.ID > 0) {
        ouvrir(*q, S("select count(*) from PRESTATION where ID = :ID"), {{"ID", f.ID}});
        existe = q->Fields(0).AsInteger() > 0;
        q->Close();
      }
      if (!existe) {
        if (f.ID <= 0) f.ID = generateur(*q, "PRESTATION");
        Valeurs v = ligne;
        v.append({"ID", f.ID});
        executer(*q,
                 S("insert into PRESTATION (ID, DESIGNATION, SERVICE, REMISE_PRINCIPE, NB_RESERVATION, NB_PLACE, "
                   "CONTROLE_PARITE, ARCHIVAGE_PASSAGE, NO_CONTROL) values (:ID, :DESIGNATION, :SERVICE, "
                   ":REMISE_PRINCIPE, :NB_RESERVATION, :NB_PLACE, :CONTROLE_PARITE, :ARCHIVAGE_PASSAGE, :NO_CONTROL)"),
                 v);
      } else {
        mettreAJour(*q, S("PRESTATION"), f.ID, ligne,
                    {S("REMISE_PRINCIPE"), S("CONTROLE_PARITE"), S("ARCHIVAGE_PASSAGE"), S("NO_CONTROL")});
      }

      // The opening row: made for a prestation that has none when a day or
      // a slot is asked of it.
      Valeurs jours;
      for (int j = 0; j < 7; ++j) jours.append({ColonnesJours[j], drapeau(f.Jours[std::size_t(j)])});
      if (ferie) jours.append({"FERIE", drapeau(f.FERIE)});
      QSet<QString> colonnesJours;
      for (const auto& [nom, valeur] : jours) colonnesJours.insert(QString::fromLatin1(nom));
      // An opening row deleted since the loading is treated as none, which lets the code below
      // create another instead of updating nothing.
      if (f.AccesId > 0) {
        ouvrir(*q, S("select count(*) from ACCES where ID = :ID"), {{"ID", f.AccesId}});
        if (q->Fields(0).AsInteger() == 0) f.AccesId = 0;
        q->Close();
      }
      // Slots loaded from a vanished opening row no longer count as stored: the ones still shown
      // are inserted under the new row instead of being passed over as intact.
      QList<THeureAcces> stockees = f.AccesId > 0 ? f.HeuresStockees : QList<THeureAcces>();
      const bool demandee = f.FERIE || std::find(f.Jours.begin(), f.Jours.end(), true) != f.Jours.end() ||
                            !TranchesAEnregistrer(f).Heures.isEmpty();
      if (f.AccesId <= 0 && demandee) {
        f.AccesId = generateur(*q, "ACCES");
        Valeurs v = jours;
        v.append({"ID", f.AccesId});
        // The owner goes into both PRESTATION and VALEUR; Charger and Supprimer look the row up by
        // VALEUR with REGROUPEMENT 1.
        v.append({"P", f.ID});
        executer(*q,
                 S("insert into ACCES (ID, PRESTATION, VALEUR, TYPE_ACCES, REGROUPEMENT, LUNDI, MARDI, MERCREDI, "
                   "JEUDI, VENDREDI, SAMEDI, DIMANCHE") +
                     (ferie ? S(", FERIE") : QString()) +
                     S(") values (:ID, :P, :P, 1, 1, :LUNDI, :MARDI, :MERCREDI, :JEUDI, :VENDREDI, :SAMEDI, :DIMANCHE") +
                     (ferie ? S(", :FERIE") : QString()) + S(")"),
                 v);
      } else if (f.AccesId > 0) {
        // Every day column is passed as a flag, so a null day left unticked is not rewritten to 0.
        mettreAJour(*q, S("ACCES"), f.AccesId, jours, colonnesJours);
      }

      // Slot i of the edits is the i-th stored slot: kept while its edits
      // show it, else rewritten, deleted when blanked, added when new. The
      // slots after the third, never shown, stay.
      for (int i = 0; i < 3 && f.AccesId > 0; ++i) {
        // The row to change is chosen by position. With A and B stored, blanking the second edit
        // and filling the third keeps A, deletes B and inserts a new row; at the next loading that
        // row comes second, as the blank is not stored.
        const THeureAcces* stockee = i < stockees.size() ? &stockees[i] : nullptr;
        if (stockee && TrancheIntacte(f, i)) continue;
        THeureAcces h;
        const bool tranche = lireTranche(f, i, h);
        if (stockee && !tranche)
          executer(*q, S("delete from HEURE_ACCES where ID = :ID"), {{"ID", stockee->ID}});
        else if (stockee)
          executer(*q, S("update HEURE_ACCES set HEURE_DEBUT = :DEBUT, HEURE_FIN = :FIN where ID = :ID"),
                   {{"ID", stockee->ID},
                    {"DEBUT", QVariant::fromValue(h.HEURE_DEBUT)},
                    {"FIN", QVariant::fromValue(h.HEURE_FIN)}});
        else if (tranche)
          executer(*q,
                   S("insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) "
                     "values (gen_id(HEURE_ACCES, 1), :ACCES, :DEBUT, :FIN)"),
                   {{"ACCES", f.AccesId},
                    {"DEBUT", QVariant::fromValue(h.HEURE_DEBUT)},
                    {"FIN", QVariant::fromValue(h.HEURE_FIN)}});
      }

      // The readers are rewritten only when the list differs from the stored one.
      QList<int> lecteurs;
      // Keeps the first of each repeated reader and drops ids that are not positive: 4, 2, 4, 0
      // becomes 4, 2.
      for (int lecteur : f.Lecteurs)
        if (lecteur > 0 && !lecteurs.contains(lecteur)) lecteurs << lecteur;
      ouvrir(*q,
             S("select p.LECTEUR from PRESTATION_LECTEUR p join LECTEUR l on l.ID = p.LECTEUR "
               "where p.PRESTATION = :P"),
             {{"P", f.ID}});
      QList<int> lecteursStockes;
      for (q->First(); !q->Eof(); q->Next()) lecteursStockes << q->Fields(0).AsInteger();
      q->Close();
      // Sorted copies make the comparison ignore order: 4, 2 against a stored 2, 4 rewrites
      // nothing. `lecteurs` itself stays in list order for the inserts.
      QList<int> tries = lecteurs;
      std::sort(tries.begin(), tries.end());
      std::sort(lecteursStockes.begin(), lecteursStockes.end());
      if (!existe || tries != lecteursStockes) {
        executer(*q, S("delete from PRESTATION_LECTEUR where PRESTATION = :P"), {{"P", f.ID}});
        // Selecting from LECTEUR means a reader deleted in the meantime adds no row.
        for (int lecteur : lecteurs)
          executer(*q,
                   S("insert into PRESTATION_LECTEUR (ID, PRESTATION, LECTEUR) "
                     "select gen_id(PRESTATION_LECTEUR, 1), :P, ID from LECTEUR where ID = :L"),
                   {{"P", f.ID}, {"L", lecteur}});
      }
      // Called last, when the id is final and the rows are written; an exception from it undoes
      // the whole save.
      if (complement) complement(f.ID);
    });
  } catch (...) {
    // Without this, a fiche whose insert was undone would carry the id of a row that does not
    // exist.
    f.ID = idAvant;
    f.AccesId = accesAvant;
    throw;
  }
  return f.ID;
}

QString QuestionSuppression(const QString& designation) {
  return S("Confirmation de la suppression de la prestation ") + designation + S(" ?");
}

QString TexteConfirmationSuppression(const QString& designation) {
  return S("Attention, tous les tarifs des régimes de cette prestation seront supprimés, les accès définis pour "
           "cette prestation seront supprimés,  les passages enregistrés pour cette prestation ne seront plus "
           "référencés. \nTapez OUI et validez pour confirmer la suppression de la prestation ") +
         designation;
}

void Supprimer(int id) {
  if (id <= 0) return;
  auto q = requete();
  q->InWriteTransaction([&] {
    // The opening row is found by its owner, whatever its PRESTATION column says.
    const Valeurs p = {{"P", id}};
    // Hours and readers go before the ACCES rows, because their subqueries find them through those
    // rows.
    executer(*q,
             S("delete from HEURE_ACCES where ACCES in (select ID from ACCES where REGROUPEMENT = 1 and VALEUR = :P)"),
             p);
    executer(*q,
             S("delete from ACCES_LECTEURS where ACCES in "
               "(select ID from ACCES where REGROUPEMENT = 1 and VALEUR = :P)"),
             p);
    executer(*q, S("delete from ACCES where REGROUPEMENT = 1 and VALEUR = :P"), p);
    executer(*q, S("delete from PRESTATION_LECTEUR where PRESTATION = :P"), p);
    executer(*q, S("delete from PHOTOCOPIEUR_INDIV where PRESTATION = :P"), p);
    // Its cafeteria prices and the attendance marks last computed for it.
    for (const char* table : {"TARIFS_CAFETERIA", "ABSENCES"})
      if (ColonneExiste(BoundAttachment(*q), S(table), S("PRESTATION")))
        executer(*q, S("delete from ") + S(table) + S(" where PRESTATION = :P"), p);
    // The trigger PRESTATION_SUPPRESSION takes the tariffs, the rules with
    // their hours and readers, the reservation days and the parity rows.
    executer(*q, S("delete from PRESTATION where ID = :P"), p);
  });
}

// Queried at each call, by the save as well: a failed read counts as off, and FERIE is then not
// written.
bool FerieVisible() { return egalUn(S("select first 1 USE_FERIE_ON_ACCES from PARAMETRES_GENERAUX")); }

bool MaxPassagesRestaurantVisible() { return egalUn(S("select first 1 RESTO_USE_MAX_PASS from PARAM_APPLI")); }

// Page numbers are not service numbers: service 3 opens page 2, and service 2, having no case,
// leaves the current page.
int PageService(int service, int pageActuelle) {
  switch (service) {
    case 1: return 1;
    case 3: return 2;
    case 5:
    case 9: return 3;
    case 7: return 4;
    default: return pageActuelle;
  }
}

// The same two services as those sharing page 3 in PageService; keep both lists in step.
bool ServiceAvecArticles(int service) { return service == 5 || service == 9; }

}  // namespace GestionPrestation
