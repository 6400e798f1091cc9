/*
 * Builds the SQL, captions and sort orders of the absence and theoretical attendance lists, and
 * groups absences into runs. The builders run nothing: they return text, or a Requete holding the
 * SQL with the values to bind by name. Dates are bound, while whole numbers and the callers'
 * conditions are written into the text as they are. WhereAbsents goes with RequeteAbsents and
 * WhereIndividus with RequeteIndividus, since each relies on the aliases of its query. Courses is
 * fed one absence at a time in date order, told when a run ends, then read through Retenues.
 */
#include "reports/attendance/absences.h"
#include "platform/base/texte_utf8.h"
#include <QtCore/QLocale>

namespace Absences {

namespace {
QString N(int n) { return QString::number(n); }

// The non-empty conditions joined by " and ".
QString Joindre(const QStringList& conditions) {
  // Blank conditions are dropped, so an empty result tells the caller to write no "where". The
  // others are joined without parentheses: one holding an "or" must bring its own.
  QStringList l;
  for (const QString& c : conditions)
    if (!c.trimmed().isEmpty()) l << c.trimmed();
  return l.join(S(" and "));
}

// An index out of range is brought to the nearest end: with six sorts, -1 gives the first and 9
// the last. The key goes into the SQL unchanged, so only the lists of column numbers fit here, not
// those separated by semicolons.
QString OrdreDe(const QList<Tri>& tris, int tri) {
  if (tris.isEmpty()) return QString();
  return S(" ORDER BY ") + tris[qBound(0, tri, int(tris.size()) - 1)].second;
}

// Left joins, so that an individual without a division or regime stays in the list. The final
// space matters, as callers append directly.
const char* const kJoinsIndividu =
    "left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
    "left join DIVISION on DIVISION.id = INDIVIDU.division "
    "left join REGIME on REGIME.id = INDIVIDU.regime "
    "left join STATUT on STATUT.id = INDIVIDU.statut ";

// Seven columns and a trailing comma: the caller must add at least one column, and its first one
// is number 8. The numeric sorts below count on this.
const char* const kIdentite =
    "SELECT INDIVIDU.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, ETABLISSEMENT.code as ETABLISSEMENT, "
    "DIVISION.designation DIVISION, REGIME.designation REGIME, STATUT.designation STATUT, ";
}  // namespace

// ================================================================== shared

int JourSemaineIso(const QDate& jour) { return jour.dayOfWeek(); }

// Monday is 1 and Sunday 7; 0 gives "lundi" and 9 "dimanche". The word is both a column of ACCES
// and the name returned by NomJourSemaine, so respelling it for display would break the queries.
QString ColonneJour(int jourSemaine) {
  static const char* const colonnes[] = {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};
  return S(colonnes[qBound(1, jourSemaine, 7) - 1]);
}

QString NomJourSemaine(int jourSemaine) { return ColonneJour(jourSemaine); }

// Zero or less stands for all four meals; a positive number is returned as it is, without a range
// check.
QList<int> RepasDuChoix(int repas) {
  if (repas <= 0) return {1, 2, 3, 4};
  return {repas};
}

QString MessageAucunePrestation(bool prestationChoisie) {
  QString m = S("Aucune prestation n'est ouverte aux dates ");
  // The meal is named only when no prestation was chosen, because RequeteCandidates ignores the
  // meal once it has one.
  if (!prestationChoisie) m += S(" et \"repas\"");
  return m + S(" sélectionnés");
}

QString MessageDecisionsEnEchec(int nombre, const QString& premiere) {
  return N(nombre) + S(" décision(s) n'ont pas pu être prise(s) : ") + premiere;
}

QString DateLongue(const QDate& jour) {
  // The locale is fixed, so the day and month names are French whatever the machine's settings.
  return QLocale(QLocale::French, QLocale::France).toString(jour, S("dddd d MMMM yyyy"));
}

// ================================================================== captions

QString CaptionAbsences(int service) {
  if (service == 3) return S("Absences au service accès ");
  if (service == 1) return S("Absences au restaurant");
  return S("Absences");
}

// Service 5 has its own caption here and 3 has none, the reverse of CaptionAbsences.
QString CaptionAbsencesRepas(int service) {
  if (service == 5) return S("Absences à la cafétéria");
  if (service == 1) return S("Absences au restaurant");
  return S("Absences");
}

QString CaptionAbsencesLongues() { return S("Absences longues au restaurant"); }

QString CaptionTheorique(const QString& base, int service) {
  if (service == 1) return base + S(" au restaurant");
  if (service == 5) return base + S(" à la cafétéria");
  if (service == 9) return base + S(" au foyer");
  return base;
}

// ================================================================== sorts

const QList<Tri>& TrisAbsences() {
  // Keys are field names separated by semicolons, which is not SQL. The position in the list is
  // the sort number: TriAbsencesSansDetail relies on "Repas" being 4 and "Date" 5.
  static const QList<Tri> t{{S("Nom/Prénom"), S("nom;prenom;jour")},
                            {S("Badge"), S("badge;nom;prenom;jour")},
                            {S("Division"), S("division;nom;prenom;jour")},
                            {S("Régime"), S("regime;nom;prenom;jour")},
                            {S("Repas"), S("repas;nom;prenom;jour")},
                            {S("Date"), S("jour;nom;prenom")}};
  return t;
}

const QList<Tri>& TrisAbsencesLongues() {
  static const QList<Tri> t{{S("Nom/prénom"), S("nom;prenom")},
                            {S("Badge"), S("badge;nom;prenom")},
                            {S("Division"), S("division;nom;prenom")},
                            {S("Régime"), S("regime;nom;prenom")},
                            {S("Nombre"), S("nombre;nom;prenom")}};
  return t;
}

const QList<Tri>& TrisAbsencesLonguesAnciennes() {
  // Column numbers of RequeteAbsenceLongue: 8 is DEBUT and 10 NOMBRE. A column inserted there
  // shifts the sorts without any error.
  static const QList<Tri> t{{S("Nom/prénom"), S("2,3,8")},
                            {S("Badge"), S("1,2,3,8")},
                            {S("Division"), S("5,2,3,8")},
                            {S("Régime"), S("6,2,3,8")},
                            {S("Nombre"), S("10,2,3")}};
  return t;
}

const QList<Tri>& TrisAbsencesRepas() {
  // Column numbers of RequeteAbsenceRepas, where 8 is JOUR and 9 REPAS.
  static const QList<Tri> t{{S("Nom/prénom"), S("2,3,8")},  {S("Badge"), S("1,2,3,8")},
                            {S("Division"), S("5,2,3,8")},  {S("Régime"), S("6,2,3,8")},
                            {S("Repas"), S("9,2,3,8")},     {S("Date"), S("8,2,3")}};
  return t;
}

const QList<Tri>& TrisListeTheorique() {
  // Column numbers of RequeteListeTheorique, which starts with ETABLISSEMENT: the name is 3 here,
  // not 2 as in the queries built on kIdentite.
  static const QList<Tri> t{{S("Nom/Prénom"), S("3,4,8")},
                            {S("Badge"), S("2,8")},
                            {S("Division"), S("5,3,4,8")},
                            {S("Régime"), S("6,3,4,8")},
                            {S("Statut"), S("7,3,4,8")}};
  return t;
}

// Sorts 4 and 5, by meal and by date, fall back to the name sort; the others keep their number.
int TriAbsencesSansDetail(int tri) { return (tri == 4 || tri == 5) ? 0 : tri; }

// ================================================================== the computation's statements

QString RequeteCandidates(int service, int repas, int jourSemaine, int prestationChoisie) {
  // A chosen prestation is checked only for being open on that weekday; service and meal then play
  // no part. Otherwise an access slot must overlap the meal: for a meal from 11:00 to 14:00, slots
  // 10:00-12:00 and 13:00-15:00 match, but 10:00-11:00 and 14:00-15:00 do not.
  const QString colonne = S("a.") + ColonneJour(jourSemaine);
  if (prestationChoisie > 0)
    return S(" select distinct p.ID prestation, p.designation from PRESTATION p "
             " left join ACCES a on a.valeur = p.id and a.regroupement = 1 "
             " where p.ID=") + N(prestationChoisie) + S(" and ") + colonne + S("=1");
  // One row per prestation, however many of its slots fall in the meal's
  // hours: a prestation listed once per slot had its day computed twice.
  return S(" select distinct p.ID as prestation, p.designation "
           " from REPAS r, HEURE_ACCES h, PRESTATION p left join ACCES a on a.valeur = p.id "
           " where a.regroupement = 1 and h.acces = a.id "
           " and (((h.heure_debut >= r.heure_debut) and (h.heure_debut < r.heure_fin)) "
           "     or ((h.heure_debut <= r.heure_debut) and (h.heure_fin > r.heure_debut))) "
           " and r.ID = ") + N(repas) + S(" and p.service = ") + N(service) + S(" and ") + colonne +
         S(" = 1 order by 1");
}

QString RequeteRepasPrestation(int prestation) {
  // The earliest slot that starts within a meal decides, the lowest meal id settling ties. A slot
  // starting exactly at a meal's end does not belong to it. No row comes back if no slot starts
  // within a meal.
  return S("select first 1 r.ID from HEURE_ACCES h join ACCES a on a.ID = h.ACCES "
           " join REPAS r on r.HEURE_DEBUT <= h.HEURE_DEBUT and h.HEURE_DEBUT < r.HEURE_FIN "
           " where a.REGROUPEMENT = 1 and a.VALEUR = ") + N(prestation) + S(" order by h.HEURE_DEBUT, r.ID");
}

namespace {
QString ConditionsSelection(const Selection& s) {
  // A single individual overrides the rest: the list conditions and the pronote filter are then
  // ignored. Every condition starts with " and ", ready to follow another one.
  if (s.individu != 0) return S(" and INDIVIDU.id=") + N(s.individu);
  QString t;
  for (const QString& c : s.conditionsListes)
    if (!c.trimmed().isEmpty()) t += S(" and ") + c.trimmed();
  if (s.pronote) t += S(" and exists(select id from PRONOTE_ELEVE PE where INDIVIDU.id=PE.ID_VRK) ");
  return t;
}
}  // namespace

// Keeps those for whom the left join of RequeteAbsents found no passage; p is the alias set there.
QString WhereAbsents(const Selection& s) { return S(" where p.id is null ") + ConditionsSelection(s); }

QString WhereIndividus(const Selection& s) {
  QString t = ConditionsSelection(s).trimmed();
  // Removes the leading "and ", as nothing precedes it here: individual 12 gives " where
  // INDIVIDU.id=12". An empty selection gives no clause, hence everyone.
  if (t.startsWith(S("and "))) t = t.mid(4);
  return t.isEmpty() ? QString() : S(" where ") + t;
}

Requete RequeteAbsents(const QDate& jour, int service, int prestation, const QString& where) {
  // INDIVIDU without alias: the selection's conditions name the table, and
  // Firebird 3 refuses INDIVIDU.x once the table has an alias.
  Requete r;
  // The tests on the passage belong in the join: moved to the where clause, they would drop the
  // very people who have no passage. A refused passage counts only if it was forced.
  r.sql = S(kIdentite) + S("INDIVIDU.ID  INDIVIDU, p.id as passage FROM INDIVIDU "
                           "left join PASSAGE p on (p.individu=INDIVIDU.id and (p.refus=0 or p.forced=1) "
                           "and p.jour=:JOUR and p.service =") +
          N(service) + S(" and p.prestation=") + N(prestation) + S(") ") + S(kJoinsIndividu) + where +
          S(" order by INDIVIDU.id");
  r.valeurs << qMakePair(S("JOUR"), QVariant(jour));
  return r;
}

QString RequeteIndividus(const QString& where) {
  return S(kIdentite) + S("INDIVIDU.ID  INDIVIDU FROM INDIVIDU ") + S(kJoinsIndividu) + where +
         S(" order by INDIVIDU.id");
}

Requete RequeteValides(const QDate& jour, int service, int prestation) {
  Requete r;
  // Same test of a valid passage as in RequeteAbsents; the two must change together. Someone with
  // several passages comes back several times.
  r.sql = S("select individu from PASSAGE p where (p.refus=0 or p.forced=1)  and p.jour=:JOUR and service =") +
          N(service) + S(" and p.prestation=") + N(prestation);
  r.valeurs << qMakePair(S("JOUR"), QVariant(jour));
  return r;
}

Requete RequeteDecisions(const QDate& jour, int prestation) {
  Requete r;
  r.sql = S("select INDIVIDU, ETAT from ABSENCES where jour=:JOUR and prestation=") + N(prestation);
  // The day is bound with a time of midnight, unlike the plain date used for PASSAGE. Decisions
  // inserted through InsertionDecision must therefore carry no other time of day to be found.
  r.valeurs << qMakePair(S("JOUR"), QVariant(QDateTime(jour, QTime(0, 0))));
  return r;
}

QString InsertionDecision() {
  return S("insert into ABSENCES (INDIVIDU, JOUR, ETAT, PRESTATION) values (:INDIVIDU, :JOUR, :ETAT, :PRESTATION)");
}

// A null PRONOTE_ETAT counts as 0 and is deleted too. No day or prestation limits the purge.
QString PurgeDecisions() { return S("delete from ABSENCES where coalesce(PRONOTE_ETAT, 0) = 0"); }

// ================================================================== the database's forms

Requete RequeteAbsenceRepas(int service, const Periode& periode, const QStringList& conditionsListes, int repas,
                            int tri) {
  QStringList conditions = conditionsListes;
  // The meal is filtered after the procedure has run, as it is not among its arguments; zero or
  // less keeps all meals.
  if (repas > 0) conditions << S("r_absence_repas.repas = ") + N(repas);
  const QString where = Joindre(conditions);
  Requete r;
  // The procedure receives the weekday of the period's first day, whatever the period's length.
  r.sql = S(kIdentite) + S("r_absence_repas.jour JOUR, REPAS.designation REPAS, 1 as nombre FROM r_absence_repas(") +
          N(service) + S(", :DEBUT, :FIN, ") + N(JourSemaineIso(periode.debut)) + S(") ") +
          S("left join INDIVIDU on individu.id=r_absence_repas.individu "
            "left join REPAS on repas.id=r_absence_repas.repas ") +
          S(kJoinsIndividu) + (where.isEmpty() ? QString() : S(" where ") + where) +
          OrdreDe(TrisAbsencesRepas(), tri);
  r.valeurs << qMakePair(S("DEBUT"), QVariant(periode.debut)) << qMakePair(S("FIN"), QVariant(periode.fin));
  return r;
}

Requete RequeteAbsenceLongue(int service, const Periode& periode, int repas, const QStringList& conditionsListes,
                             int tri) {
  const QString where = Joindre(conditionsListes);
  Requete r;
  // The meal is an argument of the procedure here, and REPAS is joined on that same number just to
  // show its name. As a left join, it keeps the rows when no meal has that number.
  r.sql = S(kIdentite) + S("r_absence_longue.debut_absence DEBUT, r_absence_longue.fin_absence FIN, "
                           "r_absence_longue.NBABSENCE NOMBRE, REPAS.designation REPAS FROM r_absence_longue(") +
          N(service) + S(", :DEBUT, :FIN, ") + N(JourSemaineIso(periode.debut)) + S(", ") + N(repas) + S(") ") +
          S("inner join INDIVIDU on individu.id=r_absence_longue.individu ") + S(kJoinsIndividu) +
          S("left join REPAS on REPAS.id = ") + N(repas) + S(" ") +
          (where.isEmpty() ? QString() : S(" where ") + where) + OrdreDe(TrisAbsencesLonguesAnciennes(), tri);
  r.valeurs << qMakePair(S("DEBUT"), QVariant(periode.debut)) << qMakePair(S("FIN"), QVariant(periode.fin));
  return r;
}

// ================================================================== theoretical attendance

namespace {
QString ColonneRepas(int repas) {
  // Without a meal a constant fills the column, so that the column numbers used for sorting stay
  // the same.
  return repas > 0 ? S("REPAS.designation as REPAS, ") : S("'Non défini' as REPAS, ");
}
QString JoinRepas(int repas) {
  // Strict comparisons: an access ending at 12:00 does not match a meal starting at 12:00. Without
  // a meal REPAS is not joined at all, so nothing else may name it; WhereTheorique follows the
  // same test.
  return repas > 0 ? S("inner join REPAS on ACCES_INDIVIDU.debut<REPAS.heure_fin and "
                       "ACCES_INDIVIDU.fin>REPAS.heure_debut ")
                   : QString();
}
QString WhereTheorique(const ChoixTheorique& c) {
  QStringList conditions = c.conditions;
  if (c.repas > 0) conditions << S("REPAS.ID = ") + N(c.repas);
  const QString w = Joindre(conditions);
  return w.isEmpty() ? QString() : S(" where ") + w + S(" ");
}
// The procedure of "Jour" (R_ACCES_TABLEAU) or "Date" (R_ACCES_SUSPENSION,
// the date bound as :JOUR).
QString Procedure(const ChoixTheorique& c) {
  if (c.choix == ChoixJour::Jour)
    return S("R_ACCES_TABLEAU(") + N(c.service) + S(",") + N(c.jourSemaine) + S(") ACCES_INDIVIDU ");
  // Every choice other than Jour leaves a :JOUR in the text for the caller to bind.
  return S("R_ACCES_SUSPENSION(") + N(c.service) + S(",") + N(JourSemaineIso(c.date)) + S(", :JOUR) ACCES_INDIVIDU ");
}
}  // namespace

Requete RequeteBilanTheorique(const ChoixTheorique& c) {
  Requete r;
  const QString where = WhereTheorique(c);
  if (c.choix == ChoixJour::Periode) {
    QStringList parties;
    int n = 0;
    // One select per day, each with its own parameter. Saturdays and Sundays are skipped before
    // numbering, so Friday to Monday gives D0 and D1. An invalid start, or an end before the
    // start, gives no day.
    for (QDate d = c.periode.debut; d.isValid() && d <= c.periode.fin; d = d.addDays(1)) {
      const int w = JourSemaineIso(d);
      if (w >= 6) continue;
      const QString p = S("D") + N(n++);
      parties << S("SELECT distinct cast(:") + p + S(" as date) as jour, ") + ColonneRepas(c.repas) +
                     S(" regime.designation as REGIME, individu.id as INDIVIDU  from R_ACCES_SUSPENSION(") +
                     N(c.service) + S(",") + N(w) + S(", :") + p + S(") ACCES_INDIVIDU ") + JoinRepas(c.repas) +
                     S(" inner join individu on individu.id=ACCES_INDIVIDU.individu"
                       " inner join REGIME on REGIME.id = INDIVIDU.regime ") +
                     where;
      r.valeurs << qMakePair(p, QVariant(d));
    }
    // A period with no working day returns an empty statement, which the caller must test for
    // before running it.
    if (parties.isEmpty()) return r;
    // The union needs column numbers: 1 is the day and 3 the regime.
    r.sql = parties.join(S(" union ")) + S(" order by 1,3");
    return r;
  }
  const QDate jour = c.choix == ChoixJour::Date ? c.date : c.date;
  r.sql = S("SELECT distinct cast(:JOURAFFICHE as date) as jour, ") + ColonneRepas(c.repas) +
          S("regime.designation as REGIME, individu.id as INDIVIDU from ") + Procedure(c) + JoinRepas(c.repas) +
          S("inner join individu on individu.id=ACCES_INDIVIDU.individu "
            "inner join REGIME on REGIME.id = INDIVIDU.regime ") +
          where + S(" order by regime.designation, ACCES_INDIVIDU.debut ") +
          (c.repas > 0 ? S(" ,REPAS.designation ") : QString());
  r.valeurs << qMakePair(S("JOURAFFICHE"), QVariant(jour));
  // :JOUR exists only in the text of the dated procedure, whereas :JOURAFFICHE is there for both
  // choices and merely fills the displayed day.
  if (c.choix == ChoixJour::Date) r.valeurs << qMakePair(S("JOUR"), QVariant(c.date));
  return r;
}

Requete RequeteListeTheorique(const ChoixTheorique& c) {
  Requete r;
  // "distinct" folds several accesses of one person into one row. An individual without a regime
  // is left out by the inner join, while a missing division or statut is tolerated.
  r.sql = S("SELECT distinct etablissement.code as ETABLISSEMENT, individu.badge as BADGE, individu.nom as NOM, "
            "individu.prenom as PRENOM, division.designation as DIVISION, regime.designation as REGIME, "
            "statut.designation as STATUT, ") +
          (c.repas > 0 ? S("REPAS.designation as REPAS ") : S("'Non défini' as REPAS ")) + S("from ") +
          Procedure(c) + JoinRepas(c.repas) +
          S("inner join individu on individu.id=ACCES_INDIVIDU.individu "
            "left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
            "left join DIVISION on DIVISION.id = INDIVIDU.division "
            "inner join REGIME on REGIME.id = INDIVIDU.regime "
            "left join STATUT on STATUT.id = INDIVIDU.statut ") +
          WhereTheorique(c) + OrdreDe(TrisListeTheorique(), c.tri);
  if (c.choix == ChoixJour::Date) r.valeurs << qMakePair(S("JOUR"), QVariant(c.date));
  return r;
}

// ================================================================== runs

void Courses::AjouterAbsence(int individu, int repas, const QString& repasNom, const QDate& jour,
                             const Identite& identite) {
  // Runs are kept per individual and meal. The days are not compared: the caller must give them in
  // ascending order, each once, as a repeated day would count twice.
  const QPair<int, int> cle(individu, repas);
  auto copier = [&](Course& c) {
    c.identite = identite;
    c.repasNom = repasNom;
    c.identiteCopiee = true;
  };
  const auto it = ouvertes_.constFind(cle);
  if (it == ouvertes_.constEnd()) {
    Course c;
    c.individu = individu;
    c.repas = repas;
    c.nombre = 1;
    c.debut = c.fin = jour;
    // The identity is copied only once a run is long enough to be kept; with a minimum of 1 that
    // is on the first day.
    if (minimum_ <= 1) copier(c);
    // The map holds an index, not a pointer, because appending may move the lines in memory.
    ouvertes_.insert(cle, int(lignes_.size()));
    lignes_.append(c);
    return;
  }
  Course& c = lignes_[*it];
  ++c.nombre;
  // A count of 1 here means the line was reset by TerminerAbsence, so the run starts again on this
  // day.
  if (c.nombre == 1) c.debut = jour;
  c.fin = jour;
  if (c.nombre == minimum_) copier(c);
}

void Courses::TerminerAbsence(int individu, int repas) {
  const QPair<int, int> cle(individu, repas);
  const auto it = ouvertes_.find(cle);
  if (it == ouvertes_.end()) return;
  Course& c = lignes_[*it];
  if (c.nombre < minimum_) {
    // Too short: the line is emptied but stays open for the next run. With a minimum of 3, two
    // absences then an end leave 0, and the next absence makes it 1 with a new start.
    c.nombre = 0;
    return;
  }
  c.terminee = true;
  // A kept run gives up its key, so the next absence opens a new line; lines are never removed,
  // which keeps the other indexes valid.
  ouvertes_.erase(it);
}

QList<Course> Courses::Retenues() const {
  QList<Course> l;
  for (const Course& c : lignes_)
    if (c.nombre >= minimum_ && c.nombre > 0) l << c;
  return l;
}

}  // namespace Absences
