/*
 * Turns the user's choices for two attendance reports, a list of passages and a summary, into SQL
 * text, bound values, calculated fields and report variables. A mode name first sets flags on a
 * state, AffichageDe derives from that state which choices apply, and the query builders then read
 * both. Conditions are built as text fragments, while the bounds for periods and hours are
 * appended to the Requete passed by reference, so text and values must come from the same call.
 * Column order matters throughout, because the sorts are given as column positions and the unions
 * match columns by position. The summary by bracket and regime takes one more step: its rows are
 * poured into an in-memory matrix with one line per regime and one column per bracket letter.
 */
#include "reports/attendance/presences.h"
#include "foundation/common/sql_values.h"
#include "aids/quotient_familial_params.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "reports/dm.h"
#include <QtCore/QRegularExpression>

namespace Presences {
namespace {

QString N(int n) { return QString::number(n); }
const QString kFinLigne = QStringLiteral("\r\n");

// A condition as the controls give it, without its leading "and".
QString SansAnd(const QString& condition) {
  // Anchored at the start, so only the first "and" goes: " and a=1 and b=2" becomes "a=1 and b=2".
  // The blank required after the word keeps a field name that merely begins with "and" intact.
  static const QRegularExpression debut(QStringLiteral("^\\s*and\\s+"), QRegularExpression::CaseInsensitiveOption);
  QString t = condition.trimmed();
  t.remove(debut);
  return t.trimmed();
}

// Empty conditions are dropped here, so joining the list with " and " cannot leave an operator
// without an operand.
void Ajouter(QStringList& liste, const QString& condition) {
  const QString c = SansAnd(condition);
  if (!c.isEmpty()) liste << c;
}

// The period's bounds on `champ` (a date or a timestamp read as its day).
QString ConditionPeriode(const QString& champ, const Periode& p, Requete& r, bool enDate) {
  // The cast makes a timestamp compare as its day: a passage at 14:00 on the last day of the
  // period still satisfies "<= :FIN", which the raw timestamp would exceed.
  const QString f = enDate ? S("cast(") + champ + S(" as date)") : champ;
  QStringList c;
  if (p.debut) {
    c << f + S(" >= :DEBUT");
    // A value is appended only together with its placeholder, so an open bound leaves neither text
    // nor value. When one Requete serves both halves of a union, the name is appended once per
    // half, with the same value.
    r.valeurs.append({S("DEBUT"), *p.debut});
  }
  if (p.fin) {
    c << f + S(" <= :FIN");
    r.valeurs.append({S("FIN"), *p.fin});
  }
  return c.join(S(" and "));
}

QString ConditionHeures(const QString& champ, const Heures& h, Requete& r) {
  QStringList c;
  if (h.debut) {
    c << champ + S(" >= :HEURE_DEBUT");
    // An hour is bound as a full date-time on 30 December 1899, day zero of Delphi date values, so
    // only the time part carries the choice.
    r.valeurs.append({S("HEURE_DEBUT"), QDateTime(QDate(1899, 12, 30), *h.debut)});
  }
  if (h.fin) {
    c << champ + S(" <= :HEURE_FIN");
    r.valeurs.append({S("HEURE_FIN"), QDateTime(QDate(1899, 12, 30), *h.fin)});
  }
  return c.join(S(" and "));
}

// The meal combo: -1 "Tous" (nothing), 0 "Aucun", else the meal.
QString ConditionRepas(const QString& champ, int repas) {
  if (repas < 0) return QString();
  if (repas == 0) return champ + S(" is null");
  return champ + S(" = ") + N(repas);
}

// The badge-kind condition of the services other than 5 and 9.
QString ConditionGenreBadge(const QString& p, bool jetable, bool laisserPasser, bool espaceAvantP2) {
  // Builds the filter from two choices. Without `jetable`, type 1 is excluded. With
  // `laisserPasser`, functions above kFonctionMaxLaisserPasser are excluded; without it, both type
  // 2 and the function kFonctionLaisserPasser are. `espaceAvantP2` changes only the blanks around
  // the operators, not the meaning.
  QString c = jetable ? QString() : S(" ") + p + S(".TYPEBADGE <> 1 ");
  if (!c.isEmpty()) c += S(" and ");
  if (laisserPasser)
    c += S("(not ") + p + S(".FCT_BADGE>") + N(kFonctionMaxLaisserPasser) + S(" or ") + p + S(".FCT_BADGE is null)");
  else
    c += S("(") + p + S(".TYPEBADGE") + (espaceAvantP2 ? S(" <> ") : S("<>")) + S("2 and (") + p + S(".FCT_BADGE") +
         (espaceAvantP2 ? S(" <> ") : S("<>")) + N(kFonctionLaisserPasser) + S(" or ") + p + S(".FCT_BADGE is null))");
  // A null TYPEBADGE makes "<> 1" unknown in SQL, which would drop the row, so the last
  // alternative lets such passages through whatever the two choices are. The outer parentheses
  // keep this "or" from spreading to the conditions joined after it.
  return S("((") + c + S(") or (") + p + S(".TYPEBADGE is null)) ");
}

// For these two services the condition builders skip the badge-kind filter and the other tests
// placed beside it.
bool EstCafeteria(int service) { return service == 5 || service == 9; }

QString TexteLigne(const QString& t) { return t.isEmpty() ? QString() : t + kFinLigne; }

}  // namespace

// An unrestricted list gives no condition at all, while a restricted list with nothing chosen
// gives "1=0", so an empty choice matches no row instead of every row.
QString ConditionIds(const ListeIds& liste, const QString& champ) {
  if (!liste.restreint) return QString();
  QStringList ou;
  if (!liste.ids.isEmpty()) ou << ConditionIdsEnListes(champ, liste.ids);
  // "Not defined" covers both null and zero or negative ids. With ids 3 and 7 also chosen, the
  // result is the id list or null or <= 0, in parentheses so that it can be joined with "and".
  if (liste.nonDefini) ou << champ + S(" is null") << champ + S(" <= 0");
  if (ou.isEmpty()) return S("1=0");
  return S("(") + ou.join(S(" or ")) + S(")");
}

// ====================================================================== Liste présences

bool AppliquerModeListe(EtatListe& etat, const QString& mode) {
  // Flags are only switched on, never reset, and the service is left alone. An unknown mode
  // returns false with the state untouched. The "Ajout" mode sets two flags, since it is the
  // unused reservations list plus the recording options.
  if (mode == QLatin1String("passagesManuels")) etat.regularises = true;
  else if (mode == QLatin1String("passagesForces")) etat.forces = true;
  else if (mode == QLatin1String("reservationsInutilisees")) etat.resaNonUtilisees = true;
  else if (mode == QLatin1String("reservationsInutiliseesAjout")) etat.resaNonUtilisees = etat.enregistrerPassagesResa = true;
  else if (mode == QLatin1String("badgesOublies")) etat.badgesOublies = true;
  else if (mode == QLatin1String("passagesSupprimes")) etat.supprimes = true;
  else return false;
  return true;
}

const QList<int>& ServicesSupprimes() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for callers.
  static const QList<int> services{1, 3, 5, 9, 7, 4};
  return services;
}

// The order of the tests decides the wording: forced replaces regularised, deleted is added to
// whatever stands, and forgotten badge replaces it all. The service's suffix comes last. Forced
// and deleted at service 1 gives "Passages forcés supprimés au restaurant".
QString CaptionListe(const EtatListe& etat) {
  QString c = S("Passages");
  if (etat.regularises) c = S("Passages régularisés");
  if (etat.forces) c = S("Passages forcés");
  if (etat.supprimes) c += S(" supprimés");
  if (etat.badgesOublies) c = S("Passages \"Badge oublié\"");
  switch (etat.service) {
    case 1: c += S(" au restaurant"); break;
    case 3: c += S(" au service accès"); break;
    // Unused reservations replace the whole caption, without suffix; the flag changes the caption
    // for this service only.
    case 4: c = etat.resaNonUtilisees ? S("Réservations non utilisées") : c + S(" à la réservation"); break;
    case 5: c += LibelleALaCafeteria(); break;
    case 7: c += S(" photocopieur"); break;
    case 8: c += S(" au service boissons"); break;
    case 9: c += S(" au foyer"); break;
    default: break;
  }
  return c;
}

// Starts from the structure's defaults, then applies the service, then each mode, so a later step
// wins over an earlier one. Moving a block can bring back a choice that a mode had withdrawn.
AffichageListe AffichageDe(const EtatListe& etat) {
  AffichageListe a;
  const int s = etat.service;
  // SetTypeService.
  if (s != 1 && s != 4) {
    a.repas = false;
    a.jetable = false;
  }
  if (s == 7) {
    a.laisserPasser = false;
    a.detail = false;
  }
  a.seulementRegularises = s == 4;
  if (s == 4) {
    a.jetable = false;
    a.laisserPasser = false;
    a.heures = false;
  }
  // The show's steps.
  if (etat.regularises) {
    a.lecteurs = false;
    a.laisserPasser = false;
  }
  if (etat.forces) a.laisserPasser = false;
  // Deleted passages are always listed one by one: `detailForce` makes DetailsListe answer true
  // whatever the user's choice was.
  if (etat.supprimes) {
    a.detailForce = true;
    a.detail = false;
    a.heures = false;
    a.periodeSuppression = true;
  }
  if (etat.badgesOublies) {
    a.laisserPasser = false;
    a.jetableDecoche = true;
  }
  // Must stay after the service's step: at service 4 `seulementRegularises` has just been set to
  // true, and this mode takes it back.
  if (etat.enregistrerPassagesResa) {
    a.detailForce = true;
    a.detail = false;
    a.jetable = false;
    a.laisserPasser = false;
    a.archive = false;
    a.seulementRegularises = false;
    a.optionsEnregistrement = true;
    a.jourUnique = true;
  }
  a.montantJourResa = MontantJourResaVisible(etat, true);
  return a;
}

// Each sort is a list of column positions in the select: 2 and 3 are the name and first name, 8
// and 9 the day and hour. Inserting or moving a column in a list query therefore changes the sorts
// without any SQL error.
QList<Tri> TrisListe(bool qf, bool supprimes) {
  QList<Tri> t{{kTriNomPrenom, S("2,3,8,9")},   {S("Badge"), S("1,2,3,8,9")},  {S("Division"), S("5,2,3,8,9")},
               {S("Régime"), S("6,2,3,8,9")},   {S("Repas"), S("10,2,3,8,9")}, {kTriChronologique, S("8,9,2,3")},
               {S("Lecteur"), S("11,8,9")}};
  // The chosen sort is an index into this list, so optional entries go at the end and the first
  // seven keep indexes 0 to 6. The deletion sort is at 7 without the family quotient and at 8 with
  // it.
  if (qf) t << Tri{S("Tranche"), S("12,2,3,8,9")};
  // The deletion's day and hour (the column after the amount), then the name.
  if (supprimes) t << Tri{S("Date de suppression"), S("21,2,3")};
  return t;
}

// The deletion date has priority over the service, so deleted reservations filtered by deletion
// date do not use the reserved meal's day.
ChampDate ChampDateListe(const EtatListe& etat, bool dateSuppression) {
  if (etat.supprimes && dateSuppression) return {S("p.JOUR_HEURE_DELETE"), S("Date de suppression")};
  if (etat.service == 4) return {S("p.date_repas_resa"), S("Période réservation")};
  return {S("p.jour"), S("Période")};
}

// Decides between one row per passage and grouped rows. The user's choice counts only where it is
// offered and details are not forced; where it is not offered, the answer is details. The query,
// the calculated fields and the layout all ask here, which keeps them in agreement.
bool DetailsListe(const ChoixListe& c) {
  const AffichageListe a = AffichageDe(c.etat);
  return a.detailForce || (a.detail ? c.details : true);
}

// Returns a fragment whose parts each begin with " and ", to be placed after an existing where
// condition. `champTranche` names the bracket's column, which differs between the two halves of a
// bracket query. Bound values go to `r` as the text is built.
QString ConditionListe(const ChoixListe& c, const QString& champTranche, Requete& r) {
  QString w = S(" ");
  // A chosen individual replaces the establishment, division, regime, status and bracket filters.
  // The readers, meal, period and hours below still apply.
  if (c.individu > 0) {
    w += S(" and INDIVIDU.id =") + N(c.individu);
  } else {
    QStringList conditions;
    Ajouter(conditions, c.conditionEtablissements);
    Ajouter(conditions, c.conditionDivisions);
    Ajouter(conditions, c.conditionRegimes);
    Ajouter(conditions, c.conditionStatuts);
    if (c.qf) Ajouter(conditions, ConditionIds(c.tranches, champTranche));
    if (!conditions.isEmpty()) {
      QString t = conditions.join(S(" and "));
      // Badges without individual stay listed.
      if (c.jetable || c.laisserPasser)
        t = S(" ((") + t + S(") ") + S(" or (individu.statut is null and p.TYPEBADGE<>0)) ");
      w += S(" and ") + t;
    }
  }
  const QString lecteurs = SansAnd(c.conditionLecteurs);
  if (!lecteurs.isEmpty()) w += S(" and ") + lecteurs;
  // The visible flag is tested before the value, so a meal left over from a choice that is no
  // longer shown does not filter the list.
  if (c.repasVisible) {
    const QString repas = ConditionRepas(S("p.idrepas"), c.repas);
    if (!repas.isEmpty()) w += S(" and ") + repas;
  }
  if (c.afficherPrestation) {
    const QString prestations = SansAnd(c.conditionPrestations);
    if (!prestations.isEmpty()) w += S(" and ") + prestations;
  }
  const ChampDate date = ChampDateListe(c.etat, c.dateSuppression);
  // Only the deletion field is read as a day by a cast. The comparison relies on the exact text
  // returned by ChampDateListe, so both must be changed together.
  const QString periode = ConditionPeriode(date.champ, c.periode, r, date.champ == QLatin1String("p.JOUR_HEURE_DELETE"));
  if (!periode.isEmpty()) w += S(" and ") + periode;
  if (c.heuresVisibles) {
    const QString heures = ConditionHeures(S("p.HEURE"), c.heures, r);
    if (!heures.isEmpty()) w += S(" and ") + heures;
  }
  // Manual passages have no reader.
  if (c.lecteursRestreints) w += S(" and  (p.TYPE_PASSAGE <> 1 or p.TYPE_PASSAGE is null)");
  if (c.etat.regularises) w += S(" and  p.TYPE_PASSAGE = 1 ");
  if (c.etat.forces) w += S(" and  p.FORCED = 1 ");
  if (!EstCafeteria(c.etat.service)) {
    w += S(" and ") + ConditionGenreBadge(S("p"), c.jetable, c.laisserPasser, true);
    // The alias p2 exists only because Jointures adds its join on the same flag. After that left
    // join, a null p2.reservation means that no passage refers to the reservation. A reservation
    // used by two passages would be doubled by the join, but this test removes those rows.
    if (c.etat.resaNonUtilisees) w += S(" and p2.reservation is null ");
    if (c.etat.badgesOublies) w += S(" and p.BADGE_OUBLI = 1 ");
    if (c.repasSansReservation) w += S(" and p.reservation is null ");
  }
  return w;
}

namespace {

// The joins both bracket sources share, up to the regime's.
QString Jointures(const ChoixListe& c, SourceTranche source, bool interne) {
  // The left joins keep a passage whose individual, meal or reader is missing. `source` and
  // `interne` affect only how the family quotient is joined at the end.
  QString j;
  if (c.etat.resaNonUtilisees) j += S(" left join passage p2 on p2.reservation = p.id ");
  j += S("left join INDIVIDU on individu.id = p.individu ");
  j += S("left join REPAS on repas.id=p.idrepas ");
  j += S(" left join PRESTATION on prestation.id = p.prestation ");
  j += S("left join LECTEUR on lecteur.id=p.lecteur ");
  j += S("left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement ");
  j += S("left join DIVISION on DIVISION.id = INDIVIDU.division ");
  // With the family quotient the regime is the one recorded on the passage.
  j += c.qf ? S("left join regime on regime.id = p.regime ") : S("left join REGIME on REGIME.id = INDIVIDU.regime ");
  j += S("left join STATUT on STATUT.id = INDIVIDU.statut ");
  if (c.qf) {
    // The passage half uses an inner join, so passages without a bracket of their own drop out of
    // it. In the other case grouped rows also need the individual's bracket, while detailed rows
    // keep a passage without one and show a null bracket.
    if (source == SourceTranche::Passage && c.qfPassages)
      j += S(" join QUOTIENT_FAMILIAL qf on qf.id = p.quotient_familial ");
    else
      j += (interne ? S(" join") : S(" left join")) + S(" QUOTIENT_FAMILIAL qf on qf.id = INDIVIDU.quotient_familial ");
    // This belongs to the join's "on" clause and must follow it directly. Under the left join, a
    // bracket of another year then gives a null bracket rather than removing the passage, as a
    // where condition would.
    j += S(" and qf.ANNEE = (select anneecourante from parametres_generaux) ");
  }
  return j;
}

QString ConditionService(const ChoixListe& c) {
  // Service 6 adds no condition, so its list takes passages of every service.
  return c.etat.service == 6 ? QString() : S(" and p.service=") + N(c.etat.service);
}

QString ChampTranche(SourceTranche source) {
  return source == SourceTranche::Passage ? S("p.QUOTIENT_FAMILIAL") : S("INDIVIDU.quotient_familial");
}

// Decides both whether the main list query selects the aid and whether DeclarerChampsListe
// declares an empty calculated field in its place. Using one test for both avoids having the
// column twice or not at all.
bool AideDonnee(const ChoixListe& c) { return c.aideParPassage && c.etat.service != 4; }

}  // namespace

// Builds one half of the list query, or the whole of it when passage brackets are not used. It has
// a detailed form and a grouped form, and both begin with the same twenty columns in the same
// order, so the sorts by position fit either one.
QString RequeteSource(const ChoixListe& c, SourceTranche source, Requete& r) {
  const bool prestation = c.afficherPrestation;
  const QString repas = prestation ? S("Prestation.designation REPAS,") : S("REPAS.designation REPAS, ");
  const QString qf = c.qf ? S("QF.tranche as QF ,") : S(" null as QF, ");
  // With passage brackets in use, the individual's half takes only passages whose own bracket is
  // null or not positive. A passage with its own bracket is thus not counted a second time under
  // the individual's.
  const QString conditionTrancheIndividu = source == SourceTranche::Individu && c.qfPassages
                                               ? S(" and (p.QUOTIENT_FAMILIAL is null or p.QUOTIENT_FAMILIAL <= 0)")
                                               : QString();
  QString q;
  if (DetailsListe(c)) {
    q = S(" select  p.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, ETABLISSEMENT.code as ETABLISSEMENT, "
          "DIVISION.designation DIVISION, REGIME.designation REGIME, STATUT.designation STATUT, ");
    // For reservations the day shown is that of the reserved meal, under the same column name as a
    // passage's day, so the sorts and the layout need no special case.
    q += c.etat.service == 4 ? S("p.DATE_REPAS_RESA JOUR,") : S("p.jour JOUR,");
    q += S("p.heure HEURE,");
    q += repas;
    q += S("LECTEUR.designation LECTEURDES, ");
    q += qf;
    // A passage written without a number (the readers', the manual and the
    // regularised ones) is one passage: the list's total is the sum of NOMBRE.
    q += S("coalesce(p.NOMBRE, 1) NOMBRE, p.TYPE_PASSAGE, p.FCT_BADGE, p.TYPEBADGE, 0 as NOMBREGRATUIT, 0 as  "
           "NOMBREPAYANT, p.id as idPassage ,p.montant montant ");
    // Has to come right after the amount: it is then column 21, the position used by the sort on
    // deletion date.
    if (c.etat.supprimes) q += S(",p.JOUR_HEURE_DELETE ");
    // The reservation's own date is read only for service 4 with aid and outside deleted passages.
    // In the other cases the column is still present and holds the passage's day.
    if (c.aideParPassage && c.etat.service == 4 && !c.etat.supprimes) q += S(", p.date_de_reservation as jourOfResa");
    else q += S(",p.jour as jourOfResa ");
    if (AideDonnee(c)) q += S(",p.AIDE as AIDE");
    q += c.etat.supprimes ? S(" FROM PASSAGE_DELETED p ") : S(" FROM PASSAGE p ");
    q += Jointures(c, source, false);
    // A refused passage is left out unless it was forced through.
    q += S("where ((p.refus = 0) or (p.forced = 1)) ");
    q += ConditionService(c);
    // In recording mode, reservations with a zero or null amount are left out unless the user
    // asked to include them.
    if (c.etat.enregistrerPassagesResa && !c.inclureResaAZero) q += S(" and p.montant > 0 ");
    q += conditionTrancheIndividu;
    q += ConditionListe(c, ChampTranche(source), r);
    return q;
  }
  // Grouped form: columns that have no meaning for a sum of passages get constants, such as the
  // current time for day and hour and 0 for the passage's id. They hold the places of the detailed
  // columns.
  q = S("SELECT p.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, ETABLISSEMENT.code as ETABLISSEMENT, "
        "DIVISION.designation DIVISION, REGIME.designation REGIME, STATUT.designation STATUT, current_timestamp JOUR, "
        "current_timestamp HEURE, ");
  q += repas;
  q += S("'Tous lecteur' as LECTEURDES, ");
  q += qf;
  q += S("count(p.ID) NOMBRE, 1 as TYPE_PASSAGE, 1 as FCT_BADGE, p.TYPEBADGE, 0 as NOMBREGRATUIT, 0 as  NOMBREPAYANT, "
         "0 as idPassage ,sum(p.montant) montant, CURRENT_TIMESTAMP as jourOfResa ");
  if (AideDonnee(c)) q += S(",sum(p.AIDE) aide ");
  // A line per individual: two of one name without badge are two lines.
  q += S(", INDIVIDU.id as IDINDIVIDU ");
  // Reads only PASSAGE, because deleted passages are forced into the detailed form by AffichageDe.
  q += S(" FROM PASSAGE p ");
  q += Jointures(c, source, true);
  q += S("where ((p.refus = 0) or (p.forced = 1)) ");
  q += ConditionService(c);
  // Among type 2 badges only those with the function kFonctionLaisserPasser are counted. The
  // explicit null test keeps passages without a badge type.
  q += S(" and ((p.TYPEBADGE<>2) or (p.TYPEBADGE is null) or (p.TYPEBADGE=2 and p.FCT_BADGE=") +
       N(kFonctionLaisserPasser) + S("))");
  q += ConditionListe(c, ChampTranche(source), r);
  q += conditionTrancheIndividu;
  // Each selected column that is neither an aggregate nor a constant must be named here, so a
  // column added to the grouped select has to be added to this list as well.
  q += S(" group by INDIVIDU.id, p.badge,INDIVIDU.nom,INDIVIDU.prenom, ETABLISSEMENT.code,DIVISION.designation,"
         "REGIME.designation,STATUT.designation, ");
  q += prestation ? S("Prestation.designation ,") : S("REPAS.designation, ");
  if (c.qf) q += S(" QF.tranche, ");
  q += S(" p.TYPEBADGE ");
  // A bound of 0 means no bound. Minimum 3 and maximum 5 keep individuals with 3 to 5 passages;
  // minimum 0 and maximum 5 keep those with at most 5; two zeros add no "having".
  if (c.bornesMin > 0) {
    q += S(" having count(p.ID) >= ") + N(c.bornesMin);
    if (c.bornesMax > 0) q += S(" and count(p.ID) <= ") + N(c.bornesMax);
  } else if (c.bornesMax > 0) {
    q += S(" having count(p.ID) <= ") + N(c.bornesMax);
  }
  return q;
}

// Reads the forgotten badges from their own table, with the leading columns in the same order as
// the main list so that the same sorts and layout work. Service, reader, meal, hours and badge
// kind play no part here.
QString RequeteBadgesOublies(const ChoixListe& c, Requete& r) {
  const QString joints = S(
      " FROM BADGE_OUBLI_PASSAGE p left join INDIVIDU on individu.id = p.individu left join ETABLISSEMENT on "
      "ETABLISSEMENT.id = INDIVIDU.etablissement left join DIVISION on DIVISION.id = INDIVIDU.division left join "
      "REGIME on REGIME.id = INDIVIDU.regime left join STATUT on STATUT.id = INDIVIDU.statut where "
      "p.JOURHEURE_PASSAGE is not null ");
  QString condition = S(" ");
  if (c.individu > 0) {
    condition += S(" and INDIVIDU.id =") + N(c.individu);
  } else {
    QStringList conditions;
    Ajouter(conditions, c.conditionEtablissements);
    Ajouter(conditions, c.conditionDivisions);
    Ajouter(conditions, c.conditionRegimes);
    Ajouter(conditions, c.conditionStatuts);
    if (c.qf) Ajouter(conditions, ConditionIds(c.tranches, S("INDIVIDU.quotient_familial")));
    if (!conditions.isEmpty()) condition += S(" and ") + conditions.join(S(" and "));
  }
  // The column is a timestamp, hence the reading as a day, which keeps passages made during the
  // last day.
  const QString periode = ConditionPeriode(S("p.jourheure_passage"), c.periode, r, true);
  if (!periode.isEmpty()) condition += S(" AND ") + periode;
  // The constant 0 for TYPE_PASSAGE and TYPEBADGE leads CalculerChamps to show the individual's
  // name and badge, with the null reader left empty.
  if (DetailsListe(c))
    return S(" select  INDIVIDU.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, ETABLISSEMENT.code as "
             "ETABLISSEMENT, DIVISION.designation DIVISION, REGIME.designation REGIME, STATUT.designation STATUT, "
             "p.jourheure_passage  JOUR,p.jourheure_passage  HEURE,null as REPAS, null as LECTEURDES, null as QF, 1 as "
             "NOMBRE, 0 as TYPE_PASSAGE, 0 as FCT_BADGE, 0 as TYPEBADGE, 0 as NOMBREGRATUIT, 0 as  NOMBREPAYANT, 0 as "
             "idPassage ,0.00 as montant ") +
           joints + condition;
  return S(" select  p.badge as BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, ETABLISSEMENT.code as "
           "ETABLISSEMENT, DIVISION.designation DIVISION, REGIME.designation REGIME, STATUT.designation STATUT, "
           "current_timestamp as JOUR, current_timestamp as HEURE, null as REPAS, null as LECTEURDES, null as QF, "
           "count(p.num) as NOMBRE, 1 as TYPE_PASSAGE, 1 as FCT_BADGE, 0 as TYPEBADGE, 0 as NOMBREGRATUIT, 0 as  "
           "NOMBREPAYANT, 0 as idPassage ,0.00 as montant ") +
         joints + condition +
         S(" group by INDIVIDU.id, p.badge,INDIVIDU.nom,INDIVIDU.prenom , ETABLISSEMENT.code, DIVISION.designation,"
           "REGIME.designation,   STATUT.designation   ");
}

// Gives one row per passage, since AffichageDe offers no grouping for this service. The free and
// paid counts and the amount come from the joined PASSAGE_PHOTOCOPIE, and are null when a passage
// has no row there. The bracket stands after the passage's id, yet the amount remains column 20
// and the deletion date column 21.
QString RequetePhotocopie(const ChoixListe& c, Requete& r) {
  QString q = S(
      "SELECT p.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, ETABLISSEMENT.code as ETABLISSEMENT, "
      "DIVISION.designation DIVISION, REGIME.designation REGIME, STATUT.designation STATUT, p.jour JOUR, p.heure HEURE, "
      "REPAS.designation REPAS, LECTEUR.designation LECTEURDES, p.NOMBRE NOMBRE, p.TYPE_PASSAGE, p.FCT_BADGE, "
      "p.TYPEBADGE, PP.NOMBREGRATUIT NOMBREGRATUIT, PP.NOMBREPAYANT NOMBREPAYANT, p.id as idPassage ,null as QF ,"
      "PP.montant montant ");
  if (c.etat.supprimes) q += S(",p.JOUR_HEURE_DELETE ");
  q += c.etat.supprimes ? S(" FROM PASSAGE_DELETED p ") : S(" FROM PASSAGE p ");
  q += S("left join PASSAGE_PHOTOCOPIE PP on PP.passage=p.id ");
  q += S("left join INDIVIDU on individu.id = p.individu ");
  q += S("left join REPAS on repas.id=p.idrepas ");
  q += S("left join LECTEUR on lecteur.id=p.lecteur ");
  q += S("left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement ");
  q += S("left join DIVISION on DIVISION.id = INDIVIDU.division ");
  q += S("left join REGIME on REGIME.id = INDIVIDU.regime ");
  q += S("left join STATUT on STATUT.id = INDIVIDU.statut ");
  q += S("where ((p.refus = 0) or (p.forced = 1)) and p.service=") + N(c.etat.service);
  q += ConditionListe(c, S("INDIVIDU.quotient_familial"), r);
  return q;
}

// The cases are tried in order: photocopies, recent forgotten badges, grouped rows with passage
// brackets, then the general query. Each builder fills the values of `r` and returns text, to
// which the sort is added once at the end.
Requete RequeteListe(const ChoixListe& c) {
  Requete r;
  const QList<Tri> tris = TrisListe(c.qf, c.etat.supprimes);
  // An index outside the list falls back to the first sort, by name.
  const Tri& tri = tris[c.tri >= 0 && c.tri < tris.size() ? c.tri : 0];
  const QString orderBy = S(" ORDER BY ") + tri.second;
  if (c.etat.service == 7) {
    r.sql = RequetePhotocopie(c, r) + orderBy;
    return r;
  }
  if (c.etat.badgesOublies && c.badgesOubliesRecents) {
    r.sql = RequeteBadgesOublies(c, r) + orderBy;
    return r;
  }
  if (c.qf && c.qfPassages && !DetailsListe(c)) {
    // The grouped lines of both parts (a passage's own bracket, the
    // individual's) summed per line, the bounds on the sums: a UNION would
    // print one individual and bracket on two lines, or merge two alike
    // lines into one.
    ChoixListe parties = c;
    // Bounds inside the halves would test partial counts. With a minimum of 4, an individual
    // having 2 passages in one half and 3 in the other would fail both, although the sum of 5
    // qualifies.
    parties.bornesMin = parties.bornesMax = 0;
    const QString groupe = S("BADGE, NOM, PRENOM, ETABLISSEMENT, DIVISION, REGIME, STATUT, REPAS, LECTEURDES, QF, "
                             "TYPE_PASSAGE, FCT_BADGE, TYPEBADGE, NOMBREGRATUIT, NOMBREPAYANT, idPassage, IDINDIVIDU");
    // The first twelve columns keep the positions used by the sorts. The day and hour are
    // aggregated because each half gives only the current time for them, so they cannot
    // distinguish lines.
    QString q = S("select BADGE, NOM, PRENOM, ETABLISSEMENT, DIVISION, REGIME, STATUT, max(JOUR) JOUR, max(HEURE) HEURE, "
                  "REPAS, LECTEURDES, QF, sum(NOMBRE) NOMBRE, TYPE_PASSAGE, FCT_BADGE, TYPEBADGE, NOMBREGRATUIT, "
                  "NOMBREPAYANT, idPassage, sum(montant) montant, max(jourOfResa) jourOfResa");
    if (AideDonnee(c)) q += S(", sum(aide) aide");
    // Both halves append their period and hour values to the same `r`. IDINDIVIDU is part of the
    // grouping, so two people with the same name remain two lines.
    q += S(" from (") + RequeteSource(parties, SourceTranche::Passage, r) + S(" UNION ALL ") +
         RequeteSource(parties, SourceTranche::Individu, r) + S(") group by ") + groupe;
    if (c.bornesMin > 0) {
      q += S(" having sum(NOMBRE) >= ") + N(c.bornesMin);
      if (c.bornesMax > 0) q += S(" and sum(NOMBRE) <= ") + N(c.bornesMax);
    } else if (c.bornesMax > 0) {
      q += S(" having sum(NOMBRE) <= ") + N(c.bornesMax);
    }
    r.sql = q + orderBy;
    return r;
  }
  QString q = RequeteSource(c, SourceTranche::Individu, r);
  // Only detailed rows reach this union. Each carries its passage's id, so removing duplicates
  // cannot merge two different passages.
  if (c.qf && c.qfPassages) q = RequeteSource(c, SourceTranche::Passage, r) + S(" UNION ") + q;
  r.sql = q + orderBy;
  return r;
}

// Works out the three displayed texts of a row from its codes, without touching the dataset. In a
// grouped list the reader stays empty, since a line may cover several readers.
ChampsCalcules CalculerChamps(int typePassage, int typeBadge, int fctBadge, const QString& nom, const QString& badge,
                              const QString& lecteurdes, bool details) {
  ChampsCalcules c;
  if (details) {
    // Type 1 shows the regularised label and type 0 the real reader; other values show the backup
    // reader's label.
    if (typePassage == 1) c.lecteur = kRegularise;
    else if (typePassage != 0) c.lecteur = kLecteurSecours;
    else c.lecteur = lecteurdes;
  }
  // Type 1 shows a fixed label with the badge number. Type 2 shows the pass label without a number
  // when its function is kFonctionLaisserPasser or the list is grouped, and otherwise the
  // individual's name and badge. Every other type, 0 included, shows the individual.
  if (typeBadge == 1) {
    c.nomDes = kBadgeJetable;
    c.badgeDes = badge;
  } else if (typeBadge != 2) {
    c.nomDes = nom;
    c.badgeDes = badge;
  } else if (fctBadge == kFonctionLaisserPasser || !details) {
    c.nomDes = kLaisserPasser;
  } else {
    c.nomDes = nom;
    c.badgeDes = badge;
  }
  return c;
}

// Must run before the dataset is opened with the list's query: it closes the dataset and clears
// earlier declarations, so calling it again for another choice does not pile up fields.
void DeclarerChampsListe(DataSet& ds, const ChoixListe& c) {
  ds.Close();
  ds.ClearDeclaredFields();
  ds.AddField(S("lecteur"), FieldType::String, 30, FieldKind::Calculated);
  ds.AddField(S("NomDes"), FieldType::String, 70, FieldKind::Calculated);
  ds.AddField(S("BadgeDes"), FieldType::String, 30, FieldKind::Calculated);
  // Read from the query only in their modes; empty otherwise.
  if (!c.etat.supprimes) ds.AddField(S("JOUR_HEURE_DELETE"), FieldType::DateTime, 0, FieldKind::Calculated);
  if (!AideDonnee(c)) ds.AddField(S("aide"), FieldType::Money, 0, FieldKind::Calculated);
  // The answer is copied into the handler, which therefore does not depend on `c` after this
  // function returns. If the choice changes, the fields must be declared again.
  const bool details = DetailsListe(c);
  ds.OnCalcFields = [details](DataSet& d) {
    // A missing or null field reads as 0. A passage without a badge type is thus treated as an
    // individual's ordinary badge.
    auto entier = [&d](const char* nom) {
      const Field* f = d.FindField(QString::fromLatin1(nom));
      return f == nullptr || f->IsNull() ? 0 : f->AsInteger();
    };
    auto texte = [&d](const char* nom) {
      const Field* f = d.FindField(QString::fromLatin1(nom));
      return f == nullptr ? QString() : f->AsString();
    };
    const ChampsCalcules cc = CalculerChamps(entier("TYPE_PASSAGE"), entier("TYPEBADGE"), entier("FCT_BADGE"),
                                             texte("NOM"), texte("BADGE"), texte("LECTEURDES"), details);
    d.FieldByName(S("lecteur")).SetValue(cc.lecteur);
    d.FieldByName(S("NomDes")).SetValue(cc.nomDes);
    d.FieldByName(S("BadgeDes")).SetValue(cc.badgeDes);
  };
}

// The first matching case wins, so a photocopy list keeps its own layout even for deleted
// passages, and the deleted layout comes before the one with aid.
QString ModeleListe(const ChoixListe& c) {
  if (c.etat.service == 7) return ModelesListe::Photocopie;
  if (c.jourDeResa && DetailsListe(c)) return ModelesListe::ResaNotUsedDetails;
  if (c.etat.supprimes) return ModelesListe::Deleted;
  if (AideDonnee(c)) return ModelesListe::Aide;
  return ModelesListe::ListePresences;
}

VariablesListe VariablesDeListe(const ChoixListe& c) {
  VariablesListe v;
  const QList<Tri> tris = TrisListe(c.qf, c.etat.supprimes);
  v.Cafeteria = EstCafeteria(c.etat.service);
  // Same list and same fallback as RequeteListe, so the sort named on the report is the one the
  // query applies.
  v.Tri = tris[c.tri >= 0 && c.tri < tris.size() ? c.tri : 0].first;
  v.Title = CaptionListe(c.etat);
  v.Service = c.etat.service;
  const AffichageListe a = AffichageDe(c.etat);
  // True exactly when DetailsListe is false: details are offered, not forced and not chosen.
  v.cumul = a.detail && !c.details && !a.detailForce;
  v.LabelDateCaption = c.etat.service == 4 ? S("Date repas réservé") : S("Jour");
  v.LabelHeureCaption = c.etat.service == 4 ? QString() : S("Heure");
  v.regularise = c.etat.regularises ? 1 : 0;
  v.QF = c.qf ? 1 : 0;
  v.aide = c.aideParPassage;
  QString s = S("Sélections") + kFinLigne;
  // Mirrors ConditionListe: with one individual chosen the group filters are not applied, so their
  // labels are not printed.
  if (c.individu > 0) {
    s += S("Individu: ") + c.nomIndividu + kFinLigne;
  } else {
    s += TexteLigne(c.libelleEtablissements) + TexteLigne(c.libelleDivisions) + TexteLigne(c.libelleRegimes) +
         TexteLigne(c.libelleStatuts);
  }
  s += TexteLigne(c.libelleLecteurs);
  if (c.qf) s += TexteLigne(c.libelleTranches);
  if (c.repasVisible) s += TexteLigne(c.libelleRepas);
  if (c.afficherPrestation) s += TexteLigne(c.libellePrestations);
  // The choice is mentioned only if AffichageDe still offers it, since a ticked value may remain
  // from another state.
  if (c.jetable && a.jetable) s += S("Avec badges jetables") + kFinLigne;
  if (c.laisserPasser && a.laisserPasser) s += S("Avec badges \"laisser passer\"") + kFinLigne;
  // Bounds concern the number of passages per line, so a detailed list does not mention them.
  if (!DetailsListe(c) && c.bornesMin > 0) {
    s += S("Nbr passages par individu >= ") + N(c.bornesMin);
    if (c.bornesMax > 0) s += S(" - Nbr passages <= ") + N(c.bornesMax);
    s += kFinLigne;
  }
  s += TexteLigne(c.libellePeriode);
  if (c.heuresVisibles) s += TexteLigne(c.libelleHeures);
  v.Selections = s;
  return v;
}

// The names are those the report layouts use, so renaming one here also requires changing the
// layouts.
void PoserVariables(Report& etat, const VariablesListe& v) {
  etat.setVariableIfDeclared(S("Cafeteria"), v.Cafeteria);
  etat.setVariableIfDeclared(S("Tri"), v.Tri);
  etat.setVariableIfDeclared(S("Title"), v.Title);
  etat.setVariableIfDeclared(S("Service"), v.Service);
  etat.setVariableIfDeclared(S("cumul"), v.cumul);
  etat.setVariableIfDeclared(S("LabelDateCaption"), v.LabelDateCaption);
  etat.setVariableIfDeclared(S("LabelHeureCaption"), v.LabelHeureCaption);
  etat.setVariableIfDeclared(S("regularise"), v.regularise);
  etat.setVariableIfDeclared(S("Selections"), v.Selections);
  etat.setVariableIfDeclared(S("QF"), v.QF);
  etat.setVariableIfDeclared(S("aide"), v.aide);
}

// ====================================================================== Bilan présences

bool AppliquerModeBilan(EtatBilan& etat, const QString& mode) {
  // As with the list's modes, flags are only switched on and an unknown mode changes nothing.
  // Unconsumed aid also sets the bracket and regime flag, so it goes through the matrix.
  if (mode == QLatin1String("quotient")) etat.parQuotient = true;
  else if (mode == QLatin1String("quotientRegime")) etat.parQuotientRegime = true;
  else if (mode == QLatin1String("aidesNonConsommees")) etat.resaNonConsommees = etat.parQuotientRegime = true;
  else return false;
  return true;
}

QString CaptionBilan(const EtatBilan& etat) {
  // In the bracket modes the caption does not depend on the service; the suffixes below serve the
  // plain summary.
  if (etat.parQuotient || etat.parQuotientRegime)
    return etat.resaNonConsommees ? S("Bilan des réservations non consommées par quotient familial")
                                  : S("Bilan présences au restaurant par quotient familial");
  QString c = S("Bilan présences");
  switch (etat.service) {
    case 1: c += S(" au restaurant"); break;
    case 3: c += S(" au service accès"); break;
    case 4: c += S(" à la réservation"); break;
    case 5: c += LibelleALaCafeteria(); break;
    case 7: c += S(" photocopieur"); break;
    case 8: c += S(" au service boissons"); break;
    case 9: c += S(" au foyer"); break;
    default: break;
  }
  return c;
}

// The service sets the badge choices first, then the bracket modes withdraw them, so service 1
// offers `jetable` only in the plain summary. In the bracket and regime mode brackets are not a
// filter, since they become the matrix's columns.
AffichageBilan AffichageDe(const EtatBilan& etat, bool utiliserQuotientFamilial, bool debug, bool ancienneMethode) {
  AffichageBilan a;
  a.tranches = utiliserQuotientFamilial && !etat.parQuotientRegime;
  a.divisions = etat.resaNonConsommees && debug;
  if (EstCafeteria(etat.service)) a.laisserPasser = false;
  a.jetable = etat.service == 1;
  if (etat.parQuotient || etat.parQuotientRegime) {
    a.jetable = a.laisserPasser = false;
    a.heures = false;
    if (etat.resaNonConsommees) a.sousTotauxJour = false;
    a.ancienneMethode = ancienneMethode && !etat.resaNonConsommees;
  }
  return a;
}

// `p` must be the alias or name under which the calling query reads its passages: "passage" for
// the summaries, "p" for unconsumed reservations. The result is a fragment of " and " parts, like
// the one from ConditionListe.
QString ConditionBilan(const ChoixBilan& c, const QString& p, Requete& r) {
  const bool quotient = c.etat.parQuotient || c.etat.parQuotientRegime;
  QString w = S(" ");
  if (c.individu > 0) {
    w += S(" and INDIVIDU.id =") + N(c.individu);
  } else {
    QStringList conditions;
    Ajouter(conditions, c.conditionEtablissements);
    // The regime is REGIME in the plain summary, r in the bracket queries.
    Ajouter(conditions, ConditionIds(c.regimes, quotient ? S("r.id") : S("REGIME.id")));
    if (!conditions.isEmpty()) {
      QString t = conditions.join(S(" and "));
      // Any badge whose type is not 0 passes the establishment and regime filters. Unlike in the
      // list, the individual's status is not tested here.
      if (c.jetable || c.laisserPasser) t = S(" ((") + t + S(") or (") + p + S(".TYPEBADGE<>0)) ");
      w += S(" and ") + t;
    }
  }
  // Adds a condition only if something is left after cleaning, so an unrestricted choice leaves
  // the text unchanged.
  auto et = [&w](const QString& condition) {
    const QString t = SansAnd(condition);
    if (!t.isEmpty()) w += S(" and ") + t;
  };
  et(ConditionIds(c.lecteurs, p + S(".lecteur")));
  et(c.conditionStatuts);
  if (c.divisionsVisibles) et(c.conditionDivisions);
  // The bracket counted: the joined one in the bracket modes, the passage's otherwise.
  if (c.tranchesVisibles) et(ConditionIds(c.tranches, quotient ? S("qf.id") : p + S(".QUOTIENT_FAMILIAL")));
  if (c.prestationsVisibles) et(ConditionIds(c.prestations, p + S(".prestation")));
  if (c.repasVisible) et(ConditionRepas(p + S(".idrepas"), c.repas));
  if (c.etat.resaNonConsommees) {
    // The alias is written as p here rather than taken from the argument, so a query for
    // unconsumed reservations has to name its passages p.
    const QString periode = ConditionPeriode(S("p.DATE_REPAS_RESA"), c.periode, r, false);
    if (!periode.isEmpty()) w += S(" AND ") + periode;
  } else {
    et(ConditionPeriode(p + (c.etat.service == 4 ? S(".DATE_REPAS_RESA") : S(".jour")), c.periode, r, false));
  }
  if (c.heuresVisibles) et(ConditionHeures(p + S(".heure"), c.heures, r));
  if (c.lecteurs.restreint)
    w += S(" and  (") + p + S(".TYPE_PASSAGE <> 1 or ") + p + S(".TYPE_PASSAGE is null)");
  if (!EstCafeteria(c.etat.service)) {
    w += S(" and ") + ConditionGenreBadge(p, c.jetable, c.laisserPasser, false);
    if (c.sansTempo) {
      QString tempo;
      // The text comes back through the second argument and is added as it is, without SansAnd, so
      // it must be a bare condition.
      TDM::GetConditionSansTempo(S("individu.division"), tempo);
      w += S(" and ") + tempo;
    }
  }
  return w;
}

namespace {

// When not sorting by establishment a blank constant takes its place, which keeps column 5 and its
// name for the queries and the report. The text ends with a comma, which callers that add their
// own separator remove.
QString ColonneEtablissement(const ChoixBilan& c) {
  return c.trierEtablissement ? S("ETABLISSEMENT.DESIGNATION etablissement,") : S("' ' as etablissement,");
}

// Used in both the select and the "group by", so it gives the bare column; the alias is added only
// in the select.
QString ColonneJour(const ChoixBilan& c) {
  return c.etat.service == 4 ? S("passage.date_repas_resa") : S("passage.jour");
}

}  // namespace

Requete RequeteBilan(const ChoixBilan& c) {
  Requete r;
  QString q = S("SELECT INDIVIDU.id INDIVIDU, REGIME.designation REGIMEDES, REPAS.designation REPAS, TYPEBADGE,");
  q += ColonneEtablissement(c);
  // For service 4 the column needs an alias to be called `jour`; the other services' column
  // already has that name.
  if (c.sousTotauxJour) q += ColonneJour(c) + (c.etat.service == 4 ? S(" as jour ") : QString()) + S(",");
  q += S("count(passage.id) NOMBRE ");
  // count() on a column ignores nulls, so this gives the passages where boissonAdd is filled in,
  // not all passages.
  if (c.boisson && c.etat.service == 1) q += S(",count(passage.boissonAdd) boisson ");
  q += S("FROM PASSAGE ");
  q += S("left join INDIVIDU on individu.id=passage.individu ");
  q += S("left join REPAS on repas.id=PASSAGE.idrepas ");
  q += S("left join REGIME on REGIME.id = INDIVIDU.regime ");
  q += S("left join ETABLISSEMENT on INDIVIDU.ETABLISSEMENT=ETABLISSEMENT.id  ");
  q += S("where ((PASSAGE.refus = 0) or (PASSAGE.forced = 1)) and passage.service=") + N(c.etat.service);
  q += ConditionBilan(c, S("passage"), r);
  q += S("group by INDIVIDU.id,REGIME.designation,REPAS.designation,TYPEBADGE,ETABLISSEMENT.DESIGNATION ");
  if (c.sousTotauxJour) q += S(",") + ColonneJour(c);
  // Positions in the select above: 5 establishment, 6 day, 3 meal, 2 regime. Without daily
  // subtotals column 6 is the count, hence the shorter sort.
  q += c.sousTotauxJour ? S(" order by 5,6,3,2") : S(" order by 5,3,2");
  r.sql = q;
  return r;
}

Requete RequeteBilanQuotient(const ChoixBilan& c) {
  Requete r;
  QString colonnes = S(" qf.designation as qf , REPAS.designation REPAS, ") + ColonneEtablissement(c);
  colonnes.chop(1);  // the counts follow after ", "
  // The condition is passed as an argument of its own, so its leading "and" is removed.
  const QString condition = SansAnd(ConditionBilan(c, S("passage"), r));
  // The three ways a passage's bracket is found (its own bracket and regime,
  // the individual's, its own bracket with the individual's regime) give a
  // row each: one line per bracket, meal and establishment, their counts added.
  r.sql = S("select qf, REPAS, etablissement, sum(NOMBRE) NOMBRE from (") +
          TQuotientFamilialOGIL::GetSQLPassagesParTranche(
              colonnes, S(" qf.designation, ETABLISSEMENT.DESIGNATION, REPAS.designation "), true, condition) +
          S(") group by qf, REPAS, etablissement");
  return r;
}

// The rows are meant for RemplirMatrice, which reads qf, regime, regimeid and NOMBRE by name.
// Several rows for the same regime and bracket need no outer sum here, since the matrix adds them
// up.
Requete RequeteBilanQuotientRegime(const ChoixBilan& c) {
  Requete r;
  QString colonnes = S(" qf.designation as qf , r.DESIGNATION regime, r.id as regimeid, ") + ColonneEtablissement(c);
  colonnes.chop(1);
  const QString condition = SansAnd(ConditionBilan(c, S("passage"), r));
  r.sql = TQuotientFamilialOGIL::GetSQLPassagesParTranche(
      colonnes, S(" qf.designation, r.designation, r.id, ETABLISSEMENT.DESIGNATION "), false, condition);
  return r;
}

// Gives the same column names as RequeteBilanQuotientRegime, so the same matrix can be filled.
// Here the bracket and regime are those recorded on the reservation, through inner joins, so a
// reservation lacking either is not counted.
Requete RequeteResaNonConsommees(const ChoixBilan& c) {
  Requete r;
  QString q = S(" select  qf.designation as qf , r.DESIGNATION regime, r.id as regimeid, ") + ColonneEtablissement(c) +
              S(" count(p.id) NOMBRE, 'PtrancheOui_PregOui'  as letype ");
  if (c.boisson && c.etat.service == 1) q += S(",count(p.boissonAdd) boisson ");
  q += S(" from PASSAGE p ");
  q += S(" join INDIVIDU on individu.id = p.individu ");
  q += S(" join QUOTIENT_FAMILIAL qf on qf.id = p.quotient_familial  and qf.ANNEE = (select anneecourante from "
         "parametres_generaux) ");
  q += S(" left join ETABLISSEMENT on INDIVIDU.ETABLISSEMENT=ETABLISSEMENT.id   ");
  q += S(" join REGIME r on r.id = p.regime  ");
  // The service test must stay in the "on" clause. Moved to the where, it would reject the null
  // rows that stand for reservations without a meal taken, which are precisely the ones counted.
  q += S(" left join PASSAGE presto on presto.reservation = p.id and presto.service=1  ");
  // The "not in" test is unknown for a null TYPEBADGE, so reservations without a badge type are
  // left out, even though ConditionGenreBadge would accept them.
  q += S(" where  p.service=4  and p.montant > 0  and  presto.reservation is null  and p.TYPEBADGE not in (1,2) and "
         "((p.refus = 0) or (p.forced = 1))    and r.id in (select t.regime from tarif t where "
         "t.USE_QUOTIENT_FAMILIAL=1 and t.annee = (select anneecourante from parametres_generaux))   and "
         "r.regime_ogil is not null  and p.IDREPAS in (2,4) ");
  q += ConditionBilan(c, S("p"), r);
  q += S(" group by  qf.designation, r.designation, r.id, ETABLISSEMENT.DESIGNATION ");
  r.sql = q;
  return r;
}

QString ModeleBilan(const ChoixBilan& c) { return c.boisson ? ModelesBilan::Boisson : ModelesBilan::BilanPresences; }

// Badges of types 1 and 2 are totalled under their own label instead of a regime; other types keep
// the individual's regime.
QString RegimeBilan(int typeBadge, const QString& regimedes) {
  if (typeBadge == 1) return kBadgeJetable;
  if (typeBadge == 2) return kLaisserPasser;
  return regimedes;
}

void DeclarerChampsBilan(DataSet& ds, const ChoixBilan& c) {
  ds.Close();
  ds.ClearDeclaredFields();
  ds.AddField(S("regime"), FieldType::String, 50, FieldKind::Calculated);
  // Declared only when the query does not select the day. The handler below does not set it, so it
  // stays empty and the layout still finds the field.
  if (!c.sousTotauxJour) ds.AddField(S("jour"), FieldType::DateTime, 0, FieldKind::Calculated);
  ds.OnCalcFields = [](DataSet& d) {
    const Field* t = d.FindField(S("TYPEBADGE"));
    const Field* r = d.FindField(S("REGIMEDES"));
    // A null or missing badge type counts as 0, which keeps the row under its regime.
    d.FieldByName(S("regime"))
        .SetValue(RegimeBilan(t == nullptr || t->IsNull() ? 0 : t->AsInteger(), r == nullptr ? QString() : r->AsString()));
  };
}

QString ColonneTranche(const QString& designation, bool unCaractere) {
  // The prefix "TRANCHE_" is eight characters long, so what follows it is taken: "TRANCHE_B" gives
  // "B". With two characters allowed, "TRANCHE_12" gives "12". A designation without the prefix is
  // used whole.
  QString t = designation.contains(QLatin1String("TRANCHE_")) ? designation.mid(8, unCaractere ? 1 : 2) : designation;
  // In the one-character form a digit stays a digit, since the conversion to a letter is not
  // reached.
  if (unCaractere) return t;
  // A bracket numbered 1 to 99 is the letter of that rank.
  static const QRegularExpression nombre(QStringLiteral("^[0-9]{1,2}$"));
  if (t >= QLatin1String("1") && t <= QLatin1String("9") && nombre.match(t).hasMatch())
    t = QString(QChar(64 + t.toInt()));
  return t;
}

QString FTDe(const QList<int>& genres) {
  // With no kind or several, no single word fits and the text stays empty.
  if (genres.size() != 1) return QString();
  return genres.first() == 1 ? S("Forfait") : S("Ticket");
}

// Rebuilds the structure from nothing, so it can be called again on a used dataset. It must run
// before RemplirMatrice, which writes to these fields by name; both loop over kLettres, so the
// letter columns always correspond.
void CreerMatrice(ClientDataSet& matrice) {
  matrice.Close();
  matrice.FieldDefs().Clear();
  matrice.FieldDefs().Add(S("forfait_ticket"), FieldType::Integer);
  matrice.FieldDefs().Add(S("regime"), FieldType::String, 50);
  for (const QChar l : kLettres) matrice.FieldDefs().Add(QString(l), FieldType::Integer);
  matrice.FieldDefs().Add(S("Aucun"), FieldType::Integer);
  matrice.FieldDefs().Add(S("total"), FieldType::Integer);
  matrice.FieldDefs().Add(S("FT"), FieldType::String, 20);
  matrice.CreateDataSet();
}

// Reads the source once and starts a new line whenever the regime changes from the previous row.
// Rows of one regime must therefore follow one another, otherwise that regime gets several lines.
void RemplirMatrice(DataSet& source, ClientDataSet& matrice, bool unCaractere, const std::function<QString(int)>& ft) {
  bool enCours = false;
  QString regime;
  auto ajouter = [&matrice](const QString& champ, int n) {
    Field& f = matrice.FieldByName(champ);
    f.SetAsInteger((f.IsNull() ? 0 : f.AsInteger()) + n);
  };
  for (source.First(); !source.Eof(); source.Next()) {
    const QString r = source.FieldByName(S("regime")).AsString();
    // `enCours` covers the first row: a first regime with an empty name would equal the initial
    // empty `regime`, and no line would be started without it.
    if (!enCours || r != regime) {
      if (enCours) matrice.Post();
      matrice.Append();
      // The counters start at 0 so that a bracket without passages is a zero and not a null.
      for (const QChar l : kLettres) matrice.FieldByName(QString(l)).SetAsInteger(0);
      matrice.FieldByName(S("Aucun")).SetAsInteger(0);
      matrice.FieldByName(S("total")).SetAsInteger(0);
      matrice.FieldByName(S("regime")).SetAsString(r);
      // `ft` may be an empty function, in which case the text is empty. It is asked once per line,
      // with the regime's id from the line's first row.
      matrice.FieldByName(S("FT")).SetAsString(ft ? ft(source.FieldByName(S("regimeid")).AsInteger()) : QString());
      regime = r;
      enCours = true;
    }
    const int n = source.FieldByName(S("NOMBRE")).AsInteger();
    const QString colonne = ColonneTranche(source.FieldByName(S("qf")).AsString(), unCaractere);
    // The length test is needed because contains() looks for a substring, and an empty text or two
    // adjacent letters would match too.
    const bool lettre = colonne.size() == 1 && kLettres.contains(colonne);
    // Whatever has no letter column goes to "Aucun", so the total always equals the letters plus
    // "Aucun": 5 passages in a lettered bracket and 2 without one give 7.
    ajouter(lettre ? colonne : S("Aucun"), n);
    ajouter(S("total"), n);
  }
  // The last line is still being edited when the loop ends. An empty source has started none, so
  // nothing is posted.
  if (enCours) matrice.Post();
  matrice.SetIndexFieldNames(S("regime"));
  matrice.First();
}

// `caption` is printed as given, not worked out again from the state. In the matrix mode the
// period and meal have variables of their own and are left out of the selections text.
VariablesBilan VariablesDeBilan(const ChoixBilan& c, const QString& caption,
                                const QList<QPair<QString, Money>>& aides, std::optional<Money> tarifBase) {
  VariablesBilan v;
  const bool matrice = c.etat.parQuotientRegime;
  v.TriEtablissement = c.trierEtablissement ? S("1") : S("0");
  v.Tri = c.repas < 0 ? S("Repas") : S("Aucun");
  v.Title = caption;
  v.jour = c.sousTotauxJour;
  QString s = S("Sélections") + kFinLigne;
  if (!matrice) s += TexteLigne(c.libellePeriode) + (c.heuresVisibles ? TexteLigne(c.libelleHeures) : QString());
  s += TexteLigne(c.libelleEtablissements) + TexteLigne(c.libelleLecteurs) + TexteLigne(c.libelleRegimes) +
       TexteLigne(c.libelleStatuts) + (c.prestationsVisibles ? TexteLigne(c.libellePrestations) : QString());
  if (c.tranchesVisibles) s += TexteLigne(c.libelleTranches);
  if (c.ancienneMethode) s += S("Calcul des repas par ancienne méthode") + kFinLigne;
  if (!matrice && c.repasVisible) s += TexteLigne(c.libelleRepas);
  // The three false arguments do not matter here: only `jetable` and `laisserPasser` are read, and
  // they depend on the state alone.
  const AffichageBilan a = AffichageDe(c.etat, false, false, false);
  if (a.jetable && c.jetable) s += S("Avec badges jetables") + kFinLigne;
  if (a.laisserPasser && c.laisserPasser) s += S("Avec badges \"laisser passer\"") + kFinLigne;
  v.Selections = s;
  if (matrice) {
    v.periode = c.libellePeriode;
    v.repas = c.libelleRepas;
    for (const QChar l : kLettres) {
      for (const auto& [designation, aide] : aides) {
        // The aid may be named by the bare letter or with the prefix, so B matches "B" and
        // "TRANCHE_B". The first match is kept, and a letter without aid gets no entry.
        if (designation == QString(l) || designation == S("TRANCHE_") + l) {
          v.lettres.append({QString(l), MontantToStr(aide)});
          break;
        }
      }
    }
    // The base price is given only for unconsumed reservations and may itself be absent.
    if (c.etat.resaNonConsommees) v.tarif_base_ticket = tarifBase;
  }
  return v;
}

void PoserVariables(Report& etat, const VariablesBilan& v) {
  etat.setVariableIfDeclared(S("TriEtablissement"), v.TriEtablissement);
  etat.setVariableIfDeclared(S("Tri"), v.Tri);
  etat.setVariableIfDeclared(S("Title"), v.Title);
  etat.setVariableIfDeclared(S("Selections"), v.Selections);
  if (etat.hasVariable(S("jour"))) etat.setVariable(S("jour"), v.jour);
  etat.setVariableIfDeclared(S("periode"), v.periode);
  etat.setVariableIfDeclared(S("repas"), v.repas);
  // Each letter is itself the name of a report variable, which receives the aid already formatted
  // as text.
  for (const auto& [lettre, aide] : v.lettres) etat.setVariableIfDeclared(lettre, aide);
  // Without a base price the variable is not touched, so it keeps whatever value the report has.
  if (v.tarif_base_ticket) etat.setVariableIfDeclared(S("tarif_base_ticket"), QVariant::fromValue(*v.tarif_base_ticket));
}

}  // namespace Presences
