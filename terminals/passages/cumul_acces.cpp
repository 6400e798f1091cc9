/*
 * Works out the weekly access slots of one individual from rule rows read from the database.
 * Calculer reads the rules of the individual, his regime and his division through one shared
 * query, which each step closes before the next uses it. Intersecter narrows one set of rules by
 * another, and Fusionner then joins the slots that overlap or touch, for each reader and day.
 * VersDataSet copies such rows into an in-memory dataset for display. Throughout, an end at 00:00
 * counts as 24:00, so ends are compared through finJour and not directly.
 */
#include "terminals/passages/cumul_acces.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include <algorithm>
#include <set>

namespace {
// The rule rows of prestation 1 with their readers.
const char* const Base = "select a.*, al.lecteur from acces a left join acces_lecteurs al on al.acces=a.id"
                         " where a.prestation=1";

// The condition goes into the SQL text as it stands, so pass only fixed text here; the values go
// through parameters. The left join gives one row per reader of a rule, and a single row with a
// null reader when it has none.
QList<LigneCumul> lireRegles(TZylClientDataSet& q, const QString& condition, int regroupement, int valeur) {
  q.Close();
  q.SetText(S(Base) + S(" and ") + condition + S(" and (a.regroupement=:REGROUPEMENT and a.valeur=:VALEUR)") +
            S(" order by a.id, al.lecteur"));
  q.Params().ParamByName(S("REGROUPEMENT")).SetAsInteger(regroupement);
  q.Params().ParamByName(S("VALEUR")).SetAsInteger(valeur);
  q.Open();
  QList<LigneCumul> lignes = TCumulAcces::Lire(q);
  q.Close();
  return lignes;
}

// The hours of a rule within its day; an end at 00:00 is the end of the day,
// as the rules are kept (a slot to midnight).
int debutJour(const DateTime& t) { return t.toQTime().msecsSinceStartOfDay(); }
// In milliseconds: 00:00 gives 86,400,000, above any other time of the day.
int finJour(const DateTime& t) {
  const int ms = t.toQTime().msecsSinceStartOfDay();
  return ms == 0 ? 24 * 3600 * 1000 : ms;
}
// Compares the time of day only. An end at 12:00 is earlier than one at 00:00, which stands for
// midnight at the end of the day.
const DateTime& plusTot(const DateTime& a, const DateTime& b) { return finJour(b) < finJour(a) ? b : a; }
const DateTime& plusTard(const DateTime& a, const DateTime& b) { return finJour(b) > finJour(a) ? b : a; }

// Reader 0 (or null) serves every reader; another reader only its own rows.
bool memeLecteur(int lecteurLigne, int lecteur) { return lecteurLigne == 0 || lecteurLigne == lecteur; }
}  // namespace

const QStringList& TCumulAcces::NomsJours() {
  // The order matters: position j here is position j in Jours, and the names are also the column
  // names used by Lire and VersDataSet.
  static const QStringList noms{S("Lundi"), S("Mardi"), S("Mercredi"), S("Jeudi"),
                                S("Vendredi"), S("Samedi"), S("Dimanche")};
  return noms;
}

QList<LigneCumul> TCumulAcces::Intersecter(const QList<LigneCumul>& a, const QList<LigneCumul>& b) {
  QList<LigneCumul> resultat;
  for (const LigneCumul& la : a) {
    for (int jour = 1; jour <= 7; ++jour) {
      if (!la.Jour(jour)) continue;
      for (const LigneCumul& lb : b) {
        // A row of `a` without a reader meets all the rows of `b`; one with a reader skips the
        // rows of other readers.
        if (la.Lecteur != 0 && !memeLecteur(lb.Lecteur, la.Lecteur)) continue;
        if (!lb.Jour(jour)) continue;
        LigneCumul r;
        r.Prestation = 1;
        r.Debut = std::max(la.Debut, lb.Debut);
        r.Fin = plusTot(la.Fin, lb.Fin);
        r.Lecteur = lb.Lecteur != 0 ? lb.Lecteur : la.Lecteur;
        r.Jours[std::size_t(jour - 1)] = true;
        // 08:00-12:00 with 10:00-00:00 gives 10:00-12:00. Slots that merely touch, such as
        // 08:00-12:00 and 12:00-14:00, would give an empty slot and are dropped.
        if (debutJour(r.Debut) < finJour(r.Fin)) resultat.append(r);
      }
    }
  }
  return resultat;
}

QList<LigneCumul> TCumulAcces::Fusionner(const QList<LigneCumul>& lignes) {
  // A row for reader 0 is merged again into the slots of each other reader found. With readers 0
  // and 4, reader 4 gets both sets and reader 0 only its own.
  std::set<int> lecteurs;
  for (const LigneCumul& l : lignes) lecteurs.insert(l.Lecteur);
  QList<LigneCumul> parDebut = lignes;
  std::stable_sort(parDebut.begin(), parDebut.end(),
                   [](const LigneCumul& x, const LigneCumul& y) { return x.Debut < y.Debut; });
  QList<LigneCumul> fusion;
  for (int lecteur : lecteurs) {
    for (int jour = 1; jour <= 7; ++jour) {
      // Starting afresh for each reader and day keeps fusion.last() below on a slot of this same
      // group.
      bool ouvert = false;
      DateTime debut, fin;
      for (const LigneCumul& l : parDebut) {
        if (!memeLecteur(l.Lecteur, lecteur) || !l.Jour(jour)) continue;
        // Touching slots join as well: 08:00-10:00 and 10:00-12:00 become 08:00-12:00.
        if (ouvert && debutJour(l.Debut) <= finJour(fin) && finJour(l.Fin) >= debutJour(debut)) {
          debut = std::min(debut, l.Debut);
          fin = plusTard(fin, l.Fin);
          fusion.last().Debut = debut;
          fusion.last().Fin = fin;
          continue;
        }
        ouvert = true;
        debut = l.Debut;
        fin = l.Fin;
        LigneCumul f;
        f.Prestation = l.Prestation;
        f.Lecteur = lecteur;
        f.Jours[std::size_t(jour - 1)] = true;
        f.Debut = debut;
        f.Fin = fin;
        fusion.append(f);
      }
    }
  }
  return fusion;
}

QList<LigneCumul> TCumulAcces::Lire(DataSet& q) {
  QList<LigneCumul> lignes;
  // A missing column reads as 0, just like a null one.
  const auto entier = [&](const QString& nom) {
    const Field* f = q.FindField(nom);
    return !f || f->IsNull() ? 0 : f->AsInteger();
  };
  const auto moment = [&](const char* nom) {
    const Field* f = q.FindField(S(nom));
    return !f || f->IsNull() ? DateTime() : f->AsDateTime();
  };
  for (q.First(); !q.Eof(); q.Next()) {
    LigneCumul l;
    l.Prestation = entier(S("PRESTATION"));
    l.Lecteur = entier(S("LECTEUR"));
    for (int j = 0; j < 7; ++j) l.Jours[std::size_t(j)] = entier(NomsJours()[j].toUpper()) == 1;
    l.Debut = moment("DEBUT");
    l.Fin = moment("FIN");
    lignes.append(l);
  }
  return lignes;
}

TCumulAcces::Resultat TCumulAcces::Calculer(TZylClientDataSet& q, int individu) {
  Resultat r;
  // a. The setting: a read error leaves it off.
  try {
    q.OpenSQL(S("select AccesExclusif_WithHerited from PARAMETRES_GENERAUX"));
    // An empty table or a null value also leaves the inheritance off.
    r.AvecHeritage = !q.IsEmpty() && !q.Fields(0).IsNull() && q.Fields(0).AsInteger() == 1;
  } catch (const std::exception&) {
    r.AvecHeritage = false;
  }
  q.Close();
  // b. The individual's division and regime.
  q.SetText(S("select division, regime from individu where id=:ID"));
  q.Params().ParamByName(S("ID")).SetAsInteger(individu);
  q.Open();
  // An unknown individual or a null column gives 0, and the calculation goes on with that value.
  const auto colonne = [&](int i) { return q.IsEmpty() || q.Fields(i).IsNull() ? 0 : q.Fields(i).AsInteger(); };
  const int division = colonne(0), regime = colonne(1);
  q.Close();
  // c, d. His exclusive rows (owner 5, type 3).
  const QString tous = S("1=1");
  const QList<LigneCumul> individuelles = lireRegles(q, S("type_acces=3"), 5, individu);
  // e. The regime's rows, narrowed by his and then by the division's.
  QList<LigneCumul> premier, second;
  if (individuelles.isEmpty() || r.AvecHeritage) {
    const QList<LigneCumul> regimes = lireRegles(q, tous, 3, regime);
    // Without rows for the regime, `premier` stays empty and the division is not read. With
    // inheritance on, his exclusive rows then give nothing either.
    if (!regimes.isEmpty()) premier = individuelles.isEmpty() ? regimes : Intersecter(individuelles, regimes);
    if (!premier.isEmpty()) {
      const QList<LigneCumul> divisions = lireRegles(q, tous, 2, division);
      // A division without rows does not narrow anything.
      second = divisions.isEmpty() ? premier : Intersecter(premier, divisions);
    }
  }
  if (!individuelles.isEmpty() && !r.AvecHeritage) second = individuelles;
  // g. His allowed rows (type 2) on top.
  r.Lignes = second;
  // These rows are added, not intersected, so they can only widen the access.
  r.Lignes += lireRegles(q, S("type_acces=2"), 5, individu);
  // h. Merged per reader and day.
  r.Fusion = Fusionner(r.Lignes);
  return r;
}

void TCumulAcces::VersDataSet(const QList<LigneCumul>& lignes, ClientDataSet& cds) {
  if (!cds.Active()) {
    cds.FieldDefs().Clear();
    cds.FieldDefs().Add(S("PRESTATION"), FieldType::Integer);
    cds.FieldDefs().Add(S("LECTEUR"), FieldType::Integer);
    for (const QString& jour : NomsJours()) cds.FieldDefs().Add(jour, FieldType::Integer);
    cds.FieldDefs().Add(S("DEBUT"), FieldType::DateTime);
    cds.FieldDefs().Add(S("FIN"), FieldType::DateTime);
  } else {
    // The field definitions from the first call are kept; only the data is created again.
    cds.Close();
  }
  cds.CreateDataSet();
  // Set on each call, after CreateDataSet, once the fields exist. In this format "nn" is the
  // minutes.
  cds.FieldByName(S("DEBUT")).DisplayFormat = S("hh:nn");
  cds.FieldByName(S("FIN")).DisplayFormat = S("hh:nn");
  for (const LigneCumul& l : lignes) {
    cds.Append();
    cds.FieldByName(S("PRESTATION")).SetAsInteger(l.Prestation);
    cds.FieldByName(S("LECTEUR")).SetAsInteger(l.Lecteur);
    for (int j = 0; j < 7; ++j) cds.FieldByName(NomsJours()[j]).SetAsInteger(l.Jours[std::size_t(j)] ? 1 : 0);
    cds.FieldByName(S("DEBUT")).SetAsDateTime(l.Debut);
    cds.FieldByName(S("FIN")).SetAsDateTime(l.Fin);
    cds.Post();
  }
  // A computed result, not edits waiting to be written.
  cds.MergeChangeLog();
  // Appending leaves the cursor on the last row.
  cds.First();
}
