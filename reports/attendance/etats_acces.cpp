/*
 * Turns the choices made for the attendance, lateness, meal and access reports into SQL text with
 * named values, and shapes some of the results into report lines. The statement builders add
 * conditions and their values side by side, then take the ORDER BY from a sort list indexed by
 * `tri`. For division access, the rows of RequeteDivisionsAcces pass through LireAccesDivisions,
 * then LignesAccesDivision groups them with the default hours. For presence, CreerDataSetPresence
 * must run once before AjouterPresences adds the rows of each day. No state is kept between calls.
 */
#include "reports/attendance/etats_acces.h"
#include "foundation/common/sql_values.h"
#include "platform/base/date_time.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/field_def.h"
#include <QtCore/QLocale>
#include <algorithm>
#include <cmath>

namespace EtatsAcces {
using namespace EtatsPassages;

namespace {

// The order of these seven columns is part of the contract: TrisConsomme sorts by position, with
// BADGE as 1, NOM as 2, DIVISION as 5 and REGIME as 6. A column inserted here shifts those sorts
// and the columns that RequeteConsomme adds from position 8 on.
const QString kColonnesIndividu = S(
    "INDIVIDU.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, ETABLISSEMENT.code as ETABLISSEMENT, "
    "DIVISION.designation DIVISION, REGIME.designation REGIME, STATUT.designation STATUT");

// Index 0 is Monday, so RequeteAutorises reads day d at d - 1. The names become values of a
// varchar(10) column, which bounds their length.
const char* const kJours[] = {"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"};

}  // namespace

// ------------------------------------------------ "Temps de présences"

QString NoteAppariement() {
  return S("Le premier passage du jour pour la prestation est une entrée, le second une sortie, le troisième "
           "une entrée, et ainsi de suite. Une sortie est associée à l'entrée qui la précède ; une entrée sans "
           "sortie compte 0 minute. Le sens (entrée ou sortie) des lecteurs n'est pas pris en compte.");
}

const QList<Tri>& TrisTemps() {
  // After the caption's own key, the sorts bring together an individual's passages for one
  // prestation and put them in time order, so that an entry is followed by its exit. `tri` is an
  // index into this list, so its order must match the captions offered.
  static const QList<Tri> tris{{S("Nom/Prénom"), S("NOM,PRENOM,TimeAcces.prestation,jour,heure")},
                               {S("Badge"), S("BADGE,NOM,PRENOM,TimeAcces.prestation,jour,heure")},
                               {S("Division"), S("DIVISION,NOM,PRENOM,TimeAcces.prestation,jour,heure")},
                               {S("Régime"), S("REGIME,NOM,PRENOM,TimeAcces.prestation,jour,heure")},
                               {S("Date"), S("Jour,NOM,PRENOM,TimeAcces.prestation,heure")}};
  return tris;
}

Requete RequeteTemps(const ChoixTemps& c) {
  Requete r;
  // Today is read once, so that two unset bounds fall on the same day even when the call runs
  // across midnight.
  const QDate aujourdhui = QDate::currentDate();
  r.valeurs = {{S("DEBUT"), c.periode.debut.value_or(aujourdhui)}, {S("FIN"), c.periode.fin.value_or(aujourdhui)}};
  QString w;
  if (c.prestation > 0) {
    w = S("where TimeAcces.prestation = :PRESTATION ");
    r.valeurs.append({S("PRESTATION"), c.prestation});
  } else {
    // A condition that is true for every row keeps the "where" in place, because the helpers below
    // append conditions starting with " and ".
    w = S("where 1 = 1 ");
  }
  AjouterIndividuOuListes(w, r, c.individu, c.conditionsListes);
  if (c.individu == 0) AjouterHeures(w, r, S("TimeAcces.heure"), c.heures);
  r.sql = S("select INDIVIDU.id individu, INDIVIDU.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, "
            "TimeAcces.heure heure, TimeAcces.jour  jour,TimeAcces.temps temps, TimeAcces.enter enter, "
            "p.designation prestation, l.designation lecteur, ETABLISSEMENT.code ETABLISSEMENT, "
            "DIVISION.designation DIVISION, REGIME.designation REGIME, STATUT.designation STATUT "
            "from TimeAcces_Jours_Service(:DEBUT, :FIN, 3) TimeAcces "
            "inner join Prestation p on p.id=TimeAcces.prestation left join LECTEUR l on l.id=TimeAcces.lecteur "
            "join INDIVIDU on INDIVIDU.id=TimeAcces.individu") +
          kJointuresIndividu + w + S(" ORDER BY ") + TriA(TrisTemps(), c.tri).second;
  return r;
}

// ------------------------------------------------ "Accès division"

Requete RequeteHeuresParDefaut(int prestation) {
  // The prestation's own opening rule: its window, not any prestation's.
  return {S("select h.HEURE_DEBUT, h.HEURE_FIN from HEURE_ACCES h join ACCES a on a.regroupement=1 "
            "and a.prestation = :PRESTATION and h.acces = a.id order by h.id"),
          {{S("PRESTATION"), prestation}}};
}

// The tests on the access row stand in the ON clause, not in a WHERE: a division without a row for
// this prestation must still come out, with null access columns. LireAccesDivisions recognises
// that case by the null ID.
Requete RequeteDivisionsAcces(int prestation) {
  return {S(" select d.designation as division,  a.*   from DIVISION d  left join ACCES a on a.regroupement=2 "
            "and a.valeur=d.id and a.prestation = :PRESTATION order by a.debut, a.fin "),
          {{S("PRESTATION"), prestation}}};
}

QString ColonneJour(int jour) {
  static const char* const colonnes[] = {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};
  // A weekday out of range is brought to the nearest end rather than read outside the array: 0
  // gives "lundi", 9 gives "dimanche".
  return S(colonnes[std::clamp(jour, 1, 7) - 1]);
}

namespace {
constexpr int kMinutesParJour = 24 * 60;
// Minutes since midnight, rounded to the nearest, and 0 for an invalid time. From 23:59:30 on the
// result is 1440, so the range has 1441 values and not 1440; the key in LignesAccesDivision
// depends on that.
int Minutes(const QDateTime& t) {
  if (!t.isValid()) return 0;
  const QTime h = t.time();
  return static_cast<int>(std::lround((h.msecsSinceStartOfDay() / 60000.0)));
}
QString HeureTexte(const QDateTime& t) { return t.time().toString(S("hh:mm")); }
}  // namespace

QList<LigneAccesDivision> LignesAccesDivision(const QList<AccesDivision>& lignes, const QDateTime& debutDefaut,
                                              const QDateTime& finDefaut, bool sansAcces) {
  QList<LigneAccesDivision> out;
  // The separator goes in only when a name is already there, so a line never starts or ends with
  // it. Names stay in the order of the input rows.
  auto joindre = [](LigneAccesDivision& l, const QString& division) {
    if (!l.divisions.isEmpty()) l.divisions += S("  -  ");
    l.divisions += division;
  };
  for (const AccesDivision& a : lignes) {
    // A division without an access row has id 0 and is never treated as closed; it falls through
    // to the default hours.
    if (a.id != 0 && !a.ouvertCeJour) {
      if (!sansAcces) continue;
      // The closed divisions share a single line, created when the first of them is met.
      auto it = std::find_if(out.begin(), out.end(), [](const LigneAccesDivision& l) { return l.noAcces == 1; });
      if (it == out.end()) {
        LigneAccesDivision l;
        l.noAcces = 1;
        l.heures = kPasAccesCeJour;
        // The iterator is taken from insert because growing the list can invalidate the earlier
        // ones.
        it = out.insert(out.end(), l);
      }
      joindre(*it, a.division);
      continue;
    }
    // The hours printed are the key: two divisions share a line only when
    // they open and close at the same times, whether those are their own or
    // the prestation's.
    const bool propre = a.id != 0 && a.debut && a.debut->time() != QTime(0, 0);
    const QDateTime debut = propre ? *a.debut : debutDefaut;
    // A row with its own start but a null end keeps that start and borrows only the default end.
    const QDateTime fin = propre && a.fin ? *a.fin : finDefaut;
    // Start and end are packed into one number without collisions, since the end is at most 1440
    // and the factor is 1441. For 15:45 to 17:00 this gives 945 × 1441 + 1020 = 1362765. The
    // largest key, 1440 × 1441 + 1440 = 2076480, fits easily in an int.
    const int cle = Minutes(debut) * (kMinutesParJour + 1) + Minutes(fin);
    // noAcces is tested as well because the closed line keeps debutFin at 0, which is also the key
    // of hours running from 00:00 to 00:00.
    auto it = std::find_if(out.begin(), out.end(),
                           [cle](const LigneAccesDivision& l) { return l.noAcces == 0 && l.debutFin == cle; });
    if (it == out.end()) {
      LigneAccesDivision l;
      l.debutFin = cle;
      l.debut = debut;
      l.fin = fin;
      l.heures = HeureTexte(l.debut) + S(" à ") + HeureTexte(l.fin);
      it = out.insert(out.end(), l);
    }
    joindre(*it, a.division);
  }
  // Sorting the text gives time order because "hh:mm" is padded with zeros: "09:00" comes before
  // "11:30". The closed line starts with a letter, so it lands after the lines that start with a
  // digit.
  std::stable_sort(out.begin(), out.end(),
                   [](const LigneAccesDivision& a, const LigneAccesDivision& b) { return a.heures < b.heures; });
  return out;
}

// The dataset must already be open on RequeteDivisionsAcces. It is read from its first row and
// left at the end, so the same open result can be read again for another weekday.
QList<AccesDivision> LireAccesDivisions(ClientDataSet& ds, int jour) {
  QList<AccesDivision> out;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    AccesDivision a;
    a.division = ds.FieldByName(S("DIVISION")).AsString();
    const Field& id = ds.FieldByName(S("ID"));
    a.id = id.IsNull() ? 0 : id.AsInteger();
    const Field& j = ds.FieldByName(ColonneJour(jour).toUpper());
    // A null weekday column counts as open. That covers the divisions without an access row, whose
    // joined columns are all null.
    a.ouvertCeJour = j.IsNull() || j.AsInteger() != 0;
    const Field& d = ds.FieldByName(S("DEBUT"));
    // A null start or end leaves the optional empty, which LignesAccesDivision takes as "use the
    // default".
    if (!d.IsNull()) a.debut = d.AsDateTime().toQDateTime();
    const Field& f = ds.FieldByName(S("FIN"));
    if (!f.IsNull()) a.fin = f.AsDateTime().toQDateTime();
    out.append(a);
  }
  return out;
}

QString TexteJour(const QDate& jour) {
  // The French locale is named explicitly so that the text does not follow the machine's settings.
  // "dd" pads the day: 5 May 2025 gives "lundi 05 mai".
  return QLocale(QLocale::French, QLocale::France).toString(jour, S("dddd dd MMMM"));
}

// ------------------------------------------------ "Retards"

const QList<Tri>& TrisRetardsCumul() {
  // These keys must suit the grouped statement, so they are grouped columns or the count itself.
  // "Nombre" sorts upwards: the individuals with the fewest tickets come first.
  static const QList<Tri> tris{{S("Nom/Prénom"), S("nom,prenom")},
                               {S("Badge"), S("badge,nom,prenom")},
                               {S("Division"), S("division.designation,nom,prenom")},
                               {S("Régime"), S("regime.designation,nom,prenom")},
                               {S("Nombre"), S("count(R.individu),nom,prenom")}};
  return tris;
}

const QList<Tri>& TrisRetardsDetail() {
  static const QList<Tri> tris{{S("Nom/Prénom"), S("nom,prenom,jourheure")},
                               {S("Badge"), S("badge,nom,prenom,jourheure")},
                               {S("Division"), S("division,nom,prenom,jourheure")},
                               {S("Régime"), S("regime,nom,prenom,jourheure")},
                               {S("Date"), S("jourheure,nom,prenom")}};
  return tris;
}

Requete RequeteRetards(const ChoixRetards& c) {
  Requete r;
  QString w;
  if (!c.individus.isEmpty()) {
    // The ids go through a helper instead of one plain list, because a whole school can be picked
    // and the engine limits how many values a single list may hold.
    w += S(" and ") + ConditionIdsEnListes(S("INDIVIDU.id"), c.individus);
  } else {
    w += ConditionsListes(c.conditionsListes);
  }
  AjouterPeriodeInstant(w, r, S("R.JOURHEURE"), c.periode);
  // The inner join on RETARD_TICKET leaves out individuals without a ticket, so a cumulated count
  // is at least 1.
  const QString from = S(" FROM INDIVIDU") + kJointuresIndividu + S(" join RETARD_TICKET R on R.individu=INDIVIDU.id ");
  if (c.cumul) {
    r.sql = S("SELECT ") + kColonnesIndividu +
            S(", count(R.individu) as countRetard, sum(R.RETARD_MINUTES) RETARD_MINUTES") + from + Where(w) +
            // One line per individual: two of one name without badge are not merged.
            S(" group by INDIVIDU.id,INDIVIDU.badge,INDIVIDU.nom,INDIVIDU.prenom, "
              "ETABLISSEMENT.code,DIVISION.designation,REGIME.designation,STATUT.designation  ORDER BY ") +
            TriA(TrisRetardsCumul(), c.tri).second;
  } else {
    // The full timestamp is kept beside its time and date parts because TrisRetardsDetail sorts on
    // it.
    r.sql = S(" SELECT ") + kColonnesIndividu +
            S(", R.motif, r.RETARD_MINUTES, R.JOURHEURE jourheure, cast(R.jourheure as TIME) as heure, "
              "cast(R.jourheure as date) as jour") +
            from + Where(w) + S(" ORDER BY ") + TriA(TrisRetardsDetail(), c.tri).second;
  }
  return r;
}

QString FiltreRetards(const QString& minimum) {
  const QString m = minimum.trimmed();
  if (m.isEmpty()) return QString();
  bool ok = false;
  const int n = m.toInt(&ok);
  // The comparison is strict: "2" keeps the individuals with 3 tickets or more, and "0" keeps the
  // whole list. The filter is rebuilt from the parsed number, so " 007 " becomes " countRetard>7",
  // while text that is not a whole number gives no filter.
  return ok ? S(" countRetard>") + QString::number(n) : QString();
}

// ------------------------------------------------ "Consommations restauration"

const QList<Tri>& TrisConsomme() {
  // The sorts use column positions so that the detailed and cumulated statements can share them.
  // Positions 1 to 7 come from kColonnesIndividu; 8, 9 and 10 are JOUR, HEURE and REPAS.
  static const QList<Tri> tris{{S("Nom/prénom"), S("2,3,8,9")},   {S("Badge"), S("1,2,3,8,9")},
                               {S("Division"), S("5,2,3,8,9")},   {S("Régime"), S("6,2,3,8,9")},
                               {S("Repas"), S("10,2,3,8,9")},     {S("Chronologique"), S("8,9,2,3")}};
  return tris;
}

Requete RequeteConsomme(const ChoixConsomme& c) {
  Requete r;
  r.valeurs.append({S("SERVICE"), c.service});
  QString w;
  AjouterIndividuOuListes(w, r, c.individu, c.conditionsListes);
  const bool lecteurs = !c.conditionLecteurs.trimmed().isEmpty();
  if (lecteurs) w += S(" and ") + c.conditionLecteurs;
  AjouterRepas(w, r, S("PASSAGE.idrepas"), c.repas);
  AjouterPeriode(w, r, S("PASSAGE.jour"), c.periode);
  // When readers are chosen, passages of type 1 are left out. The null test is needed because
  // "TYPE_PASSAGE <> 1" is not true for a null, and such passages would vanish as well.
  if (lecteurs) w += S(" and  (TYPE_PASSAGE <> 1 or TYPE_PASSAGE is null)");
  // This text already holds its "where", so `w` is appended as it stands, with its leading " and
  // ", and does not go through Where(). A refused passage counts only when it was forced.
  const QString from = S(
      " FROM PASSAGE join INDIVIDU on individu.id=passage.individu left join REPAS on repas.id=PASSAGE.idrepas "
      "left join LECTEUR on lecteur.id=passage.lecteur") + kJointuresIndividu +
      S("where ((PASSAGE.refus = 0) or (PASSAGE.forced = 1)) and passage.service = :SERVICE "
        "and (PASSAGE.montant<>0) and (PASSAGE.montant is not null) ");
  // The cumulated form gives one line per individual, meal and passage type. Its JOUR and HEURE
  // hold the same timestamp on the whole result, so positions 8 and 9 have no influence on the
  // order.
  if (c.detail) {
    r.sql = S("SELECT ") + kColonnesIndividu +
            S(", PASSAGE.jour JOUR, PASSAGE.heure HEURE, REPAS.designation REPAS, PASSAGE.NOMBRE NOMBRE, "
              "PASSAGE.TYPE_PASSAGE, PASSAGE.montant montant") +
            from + w + S(" ORDER BY ") + TriA(TrisConsomme(), c.tri).second;
  } else {
    // The detail's column positions kept, so that the sorts read the same columns.
    r.sql = S("SELECT ") + kColonnesIndividu +
            S(", current_timestamp JOUR, current_timestamp HEURE, REPAS.designation REPAS, count(PASSAGE.ID) NOMBRE, "
              "PASSAGE.TYPE_PASSAGE, sum(PASSAGE.montant) montant") +
            from + w +
            S(" group by INDIVIDU.id,INDIVIDU.badge,INDIVIDU.nom,INDIVIDU.prenom, ETABLISSEMENT.code,DIVISION.designation,"
              "REGIME.designation,STATUT.designation,  REPAS.designation,PASSAGE.TYPE_PASSAGE  ORDER BY ") +
            TriA(TrisConsomme(), c.tri).second;
  }
  return r;
}

// ------------------------------------------------ "Prestation <PRESENCE>"

Requete RequetePrestationPresence() {
  return {S("select id from PRESTATION where designation = :DESIGNATION"), {{S("DESIGNATION"), kPrestationPresence}}};
}

const QList<Tri>& TrisPresence() {
  // These are index field names for the presence dataset, hence the semicolons where the SQL sorts
  // have commas. They start with `jour` because several days can be appended to the same dataset.
  static const QList<Tri> tris{{S("Nom/Prénom"), S("jour;nom;prenom")},
                               {S("Badge"), S("jour;badge;nom;prenom")},
                               {S("Division"), S("jour;division;nom;prenom")},
                               {S("Régime"), S("jour;regime;nom;prenom")},
                               {S("Date"), S("jour;nom;prenom")}};
  return tris;
}

Requete RequetePresenceJour(const ChoixPresence& c, const QDate& jour) {
  Requete r;
  // The tests on the passage are gathered in the join condition because the absent list needs them
  // there: its left join must first look for a matching passage, and `p.id is null` then keeps the
  // individuals who have none. In the WHERE, the same tests would reject those null rows.
  QString jointure = S("p.individu=INDIVIDU.id and p.jour = :JOUR");
  r.valeurs.append({S("JOUR"), jour});
  AjouterHeures(jointure, r, S("p.heure"), c.heures);
  jointure += S(" and p.prestation = :PRESTATION");
  r.valeurs.append({S("PRESTATION"), c.prestation});
  QString w = S(" where INDIVIDU.statut=1 ");
  if (!c.conditionSupplementaire.trimmed().isEmpty()) w += S(" and ") + c.conditionSupplementaire;
  AjouterIndividuOuListes(w, r, c.individu, c.conditionsListes);
  const QString colonnes = S(
      "SELECT INDIVIDU.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, ETABLISSEMENT.code as ETABLISSEMENT, "
      "DIVISION.designation DIVISION, REGIME.designation REGIME, INDIVIDU.ID  INDIVIDU, ");
  const QString jointures = S(
      " left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
      "left join DIVISION on DIVISION.id = INDIVIDU.division left join REGIME on REGIME.id = INDIVIDU.regime ");
  if (c.presents) {
    // Columns 7, 8 and 9 are the individual, the day and the hour. That order puts an individual's
    // rows together with the earliest first, which AjouterPresences needs to keep only the first;
    // when all passages are wanted, no order is required.
    r.sql = colonnes + S("p.jour as jour1, p.heure HEURE, p.id as passage FROM INDIVIDU join PASSAGE p on (") +
            jointure + S(")") + jointures + w + (c.tousLesPassages ? QString() : S(" order by 7, 8, 9 "));
  } else {
    // Typed nulls give this branch the same column names as the other one, so AjouterPresences can
    // read either result.
    r.sql = colonnes + S("cast(:JOUR1 as date) as jour1, cast(null as timestamp) as HEURE, "
                         "cast(null as integer) as passage FROM INDIVIDU left join PASSAGE p on (") +
            jointure + S(")") + jointures + w + S(" and p.id is null ");
    // The day is bound a second time under its own name: :JOUR serves the join, :JOUR1 the printed
    // column.
    r.valeurs.append({S("JOUR1"), jour});
  }
  return r;
}

void CreerDataSetPresence(ClientDataSet& ds) {
  // The dataset may have been used before, so it is closed and its filter and index, which name
  // fields, are cleared before the fields are defined again.
  ds.Close();
  ds.SetFiltered(false);
  ds.SetFilter(QString());
  ds.SetIndexFieldNames(QString());
  ds.FieldDefs().Clear();
  ds.FieldDefs().Add(S("regime"), FieldType::String, 30);
  ds.FieldDefs().Add(S("division"), FieldType::String, 30);
  ds.FieldDefs().Add(S("nom"), FieldType::String, 30);
  ds.FieldDefs().Add(S("prenom"), FieldType::String, 30);
  ds.FieldDefs().Add(S("ETABLISSEMENT"), FieldType::String, 10);
  ds.FieldDefs().Add(S("jour1"), FieldType::DateTime);
  ds.FieldDefs().Add(S("badge"), FieldType::Integer);
  ds.FieldDefs().Add(S("individu"), FieldType::Integer);
  ds.FieldDefs().Add(S("heure"), FieldType::DateTime);
  ds.FieldDefs().Add(S("jour"), FieldType::DateTime);
  ds.CreateDataSet();
}

// `cible` must have been created by CreerDataSetPresence, and its existing rows are kept. Without
// `tousLesPassages`, a row is compared only with the one before it, so the source must arrive
// sorted by individual, then hour: from 08:05 and 13:10 only 08:05 is kept.
void AjouterPresences(ClientDataSet& source, ClientDataSet& cible, const QDate& jour, bool tousLesPassages) {
  // Empty until a row has been taken, so the first row is kept whatever its individual number.
  std::optional<int> precedent;
  for (source.First(); !source.Eof(); source.Next()) {
    const int individu = source.FieldByName(S("INDIVIDU")).AsInteger();
    if (!tousLesPassages && precedent && *precedent == individu) continue;
    precedent = individu;
    cible.Append();
    for (const char* nom : {"regime", "division", "nom", "prenom", "ETABLISSEMENT", "jour1", "badge", "individu", "heure"}) {
      const Field* f = source.FindField(S(nom));
      // Missing or null source fields are left unset; an absent individual therefore keeps a null
      // `heure`.
      if (f != nullptr && !f->IsNull()) cible.FieldByName(S(nom)).SetValue(f->Value());
    }
    // `jour` comes from the parameter and not from the row, so it is filled for absent individuals
    // too.
    cible.FieldByName(S("jour")).SetValue(QDateTime(jour, QTime(0, 0)));
    cible.Post();
  }
}

QString TitrePresence(bool presents) { return presents ? S("Individus présents") : S("Individus non présents"); }

// ------------------------------------------------ "Passages autorisés"

const QList<Tri>& TrisAutorises() {
  // Positions refer to the columns of the union: 2 is the badge, 3 and 4 the names, 8 the day and
  // 9 the individual's id. Sorting on the id before the day keeps the rows of two people with the
  // same name apart.
  static const QList<Tri> tris{{S("Nom/Prénom"), S("3,4,9,8")},
                               {S("Badge"), S("2,9,8")},
                               {S("Division"), S("5,3,4,9,8")},
                               {S("Régime"), S("6,3,4,9,8")},
                               {S("Statut"), S("7,3,4,9,8")}};
  return tris;
}

Requete RequeteAutorises(const ChoixAutorises& c) {
  Requete r;
  // Service 1 ignores a chosen prestation and works by meal. Another service without a prestation
  // uses the service-wide procedure.
  const bool parPrestation = c.service != 1 && c.prestation > 0;
  const int jours = parPrestation ? 6 : 7;
  QStringList selects;
  for (int d = 1; d <= jours; ++d) {
    // One SELECT is built per day and they all end up in the same statement, so the day number is
    // added to the parameter names: :SERVICE1, :SERVICE2 and so on.
    const QString n = QString::number(d);
    QString w = ConditionsListes(c.conditionsListes);
    QString source;
    if (parPrestation) {
      source = S("from R_ACCES_TABLEAU_PRESTATION(:PRESTATION") + n + S(",") + n + S(") ACCES_INDIVIDU ");
      r.valeurs.append({S("PRESTATION") + n, c.prestation});
    } else {
      source = S("from R_ACCES_TABLEAU(:SERVICE") + n + S(",") + n + S(") ACCES_INDIVIDU ");
      r.valeurs.append({S("SERVICE") + n, c.service});
      if (c.service == 1) {
        // An access matches a meal when their hours overlap, with strict bounds. Access from 11:30
        // to 13:00 matches a meal from 12:00 to 14:00, but access ending at 12:00 does not.
        source += S("inner join REPAS on ACCES_INDIVIDU.debut<REPAS.heure_fin and ACCES_INDIVIDU.fin>REPAS.heure_debut ");
        AjouterRepas(w, r, S("REPAS.id"), c.repas, S("REPAS") + n);
      }
    }
    selects << S("SELECT ETABLISSEMENT.code ETABLISSEMENT, INDIVIDU.badge BADGE, INDIVIDU.nom NOM, "
                 "INDIVIDU.prenom PRENOM, DIVISION.designation DIVISION, REGIME.designation REGIME, "
                 "STATUT.designation STATUT, cast('") +
                   S(kJours[d - 1]) + S("' as varchar(10)) JOUR, INDIVIDU.id INDIVIDU ") + source +
                   S("inner join INDIVIDU on INDIVIDU.id=ACCES_INDIVIDU.individu") + kJointuresIndividu + Where(w);
  }
  // A plain "union" removes duplicates. The meal is not among the columns, so an access that
  // overlaps two meals still gives one row for that day.
  r.sql = selects.join(S(" union ")) + S(" ORDER BY ") + TriA(TrisAutorises(), c.tri).second;
  return r;
}

QString EnTetePrestation(const QString& prestation) {
  // The rule has a fixed length of 32 signs, whatever the length of the caption.
  return S("PRESTATION : ") + prestation.toUpper() + S("\r\n") + QString(32, QLatin1Char('=')) + S("\r\n");
}

}  // namespace EtatsAcces
