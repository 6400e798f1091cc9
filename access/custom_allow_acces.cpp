/*
 * Answers two questions about an individual from the database: whether a suspension covers him,
 * and whether the ACCES rules let him use a prestation at a given moment and reader. The
 * suspension side builds one SQL text, which is run on a dataset, run through a statement, or
 * embedded as a column of a larger select. The access entries differ in where the rules come from
 * and all end in accesSelonRegles, which returns to grant and throws to refuse. A dataset passed
 * in is closed and reloaded, so its earlier rows are lost.
 */
#include "access/custom_allow_acces.h"
#include "access/acces_class.h"
#include "access/acces_exception.h"
#include "access/regle_acces.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/db/statement.h"

namespace {
// A null field reads as 0, the value that stands for no division or no regime in the rest of the
// decision.
int entier(TZylClientDataSet& q, const char* champ) {
  const Field& f = q.FieldByName(S(champ));
  return f.IsNull() ? 0 : f.AsInteger();
}
}  // namespace

bool TCustomAllowAcces::EstSuspendu(int individu, TZylClientDataSet& q, bool avecHeure, int service, DateTime moment) {
  // An individual that does not exist is tested with division and regime 0.
  q.Close();
  q.SetText(S("select DIVISION, REGIME from INDIVIDU where ID = :ID"));
  q.Params().ParamByName(S("ID")).SetAsInteger(individu);
  q.Open();
  const int division = q.IsEmpty() ? 0 : entier(q, "DIVISION");
  const int regime = q.IsEmpty() ? 0 : entier(q, "REGIME");
  // Both values are held in locals by now, because the next call closes q and gives it another
  // query.
  return EstSuspendu(individu, division, regime, q, avecHeure, service, moment);
}

namespace {
// A suspension whose service was left empty is shown as "Tous services":
// it applies as such.
const char* const Suspensions =
    "select count(s.ID) from SUSPENSION s"
    " where ((s.REGROUPEMENT = 2 and s.VALEUR = :DIVISION) or (s.REGROUPEMENT = 3 and s.VALEUR = :REGIME)"
    " or (s.REGROUPEMENT = 5 and s.VALEUR = :INDIVIDU))"
    " and not exists (select 1 from SUSPENSION_INACTIF si where si.SUSPENSION = s.ID and si.INDIVIDU = :INACTIF)"
    " and coalesce(s.SERVICE, 6) in (:SERVICE, 6)"
    " and (s.DEBUT <= :JOUR1 or s.DEBUT is null) and (s.FIN >= :JOUR2 or s.FIN is null)";
// An end before the start wraps over midnight: 22:00-02:00 holds from 22:00 to the end of the day.
const char* const SuspensionsHeure =
    " and (s.HEURE_DEBUT is null or (s.HEURE_DEBUT <= :HEURE1"
    " and (s.HEURE_FIN >= :HEURE2 or s.HEURE_FIN is null or s.HEURE_FIN < s.HEURE_DEBUT)))";

// The hours condition goes last, so the two times also come last among the positional parameters
// of ColonneSuspensions.
QString texteSuspensions(bool avecHeure) { return S(Suspensions) + (avecHeure ? S(SuspensionsHeure) : QString()); }
}  // namespace

bool TCustomAllowAcces::EstSuspendu(int individu, int division, int regime, TZylClientDataSet& q, bool avecHeure,
                                    int service, DateTime moment) {
  q.Close();
  q.SetText(texteSuspensions(avecHeure));
  ParamList& p = q.Params();
  p.ParamByName(S("DIVISION")).SetAsInteger(division);
  p.ParamByName(S("REGIME")).SetAsInteger(regime);
  p.ParamByName(S("INDIVIDU")).SetAsInteger(individu);
  // The individual stands under two names in the text, and so do the day and the time. Each name
  // has to be bound.
  p.ParamByName(S("INACTIF")).SetAsInteger(individu);
  // Service 4 becomes 1 before the query, so the rows that can match are those of service 1, of
  // service 6 or without a service.
  p.ParamByName(S("SERVICE")).SetAsInteger(service == 4 ? 1 : service);
  p.ParamByName(S("JOUR1")).SetAsDate(moment.datePart());
  p.ParamByName(S("JOUR2")).SetAsDate(moment.datePart());
  // HEURE1 and HEURE2 are in the text only when avecHeure added the hours condition.
  if (avecHeure) {
    p.ParamByName(S("HEURE1")).SetAsDateTime(moment.timePart());
    p.ParamByName(S("HEURE2")).SetAsDateTime(moment.timePart());
  }
  q.Open();
  const int nombre = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
  q.Close();
  return nombre > 0;
}

// Makes the count a bracketed subquery tied to the outer row i: the names that concern the person
// become its columns and the others become question marks. A question mark has no name, so its
// meaning is its place in the text: service, day, day, time, time. Moving a condition in the SQL
// text means reordering ParametresColonneSuspensions as well.
QString TCustomAllowAcces::ColonneSuspensions(bool avecHeure) {
  QString sql = texteSuspensions(avecHeure);
  sql.replace(S(":DIVISION"), S("coalesce(i.DIVISION, 0)"));
  sql.replace(S(":REGIME"), S("coalesce(i.REGIME, 0)"));
  sql.replace(S(":INDIVIDU"), S("i.ID"));
  sql.replace(S(":INACTIF"), S("i.ID"));
  for (const char* nom : {":SERVICE", ":JOUR1", ":JOUR2", ":HEURE1", ":HEURE2"}) sql.replace(S(nom), S("?"));
  return S("(") + sql + S(")");
}

// Gives three values, or five with the hours. Pass the same avecHeure as to ColonneSuspensions, or
// the values and the question marks no longer match in number.
QVariantList TCustomAllowAcces::ParametresColonneSuspensions(bool avecHeure, int service, DateTime moment) {
  const QVariant jour = QVariant::fromValue(moment.datePart());
  QVariantList p{service == 4 ? 1 : service, jour, jour};
  if (avecHeure) {
    // Integer division drops the milliseconds: 12:00:00.999 is 43200999 ms and becomes 43200000,
    // so it still falls within a suspension that ends at 12:00:00.
    const QVariant heure = QVariant::fromValue(DateTime::fromMs(moment.msOfDay() / 1000 * 1000));
    p << heure << heure;
  }
  return p;
}

bool TCustomAllowAcces::EstSuspendu(int individu, int division, int regime, Transaction& tr, bool avecHeure,
                                    int service, DateTime moment) {
  Statement st(tr, texteSuspensions(avecHeure));
  st.setParam(S("DIVISION"), division);
  st.setParam(S("REGIME"), regime);
  st.setParam(S("INDIVIDU"), individu);
  st.setParam(S("INACTIF"), individu);
  st.setParam(S("SERVICE"), service == 4 ? 1 : service);
  const QVariant jour = QVariant::fromValue(moment.datePart());
  st.setParam(S("JOUR1"), jour);
  st.setParam(S("JOUR2"), jour);
  if (avecHeure) {
    const QVariant heure = QVariant::fromValue(DateTime::fromMs(moment.msOfDay() / 1000 * 1000));
    st.setParam(S("HEURE1"), heure);
    st.setParam(S("HEURE2"), heure);
  }
  st.execute();
  const QVariant nombre = st.value(0);
  return nombre.isValid() && nombre.toInt() > 0;
}

// ---------------------------------------------------------------- AccesOK

namespace {
// Values of REGROUPEMENT: they tell which kind of owner the ID in VALEUR belongs to.
constexpr int Division = 2, Regime = 3, Groupe = 4, Individu = 5;

struct Contexte {
  int jour;        // ISO week day
  qint64 heure;    // ms of the day, to the second
  int lecteur;
  bool sansHoraire;
};

// Both ends are included. Outside a whole-day rule, a missing start or end admits no hour, and
// there is no wrap over midnight as there is for suspensions: for 22:00 to 02:00, 23:00 fails the
// test against Fin.
bool dansLeCreneau(const TRegleAcces& r, qint64 heure) {
  if (r.JourneeEntiere()) return true;
  return !r.DebutNul && !r.FinNul && r.Debut <= heure && heure <= r.Fin;
}

// The first check that no rule passes: the day (3), the hours (4), the
// reader (30); 0 when one rule passes all three.
tCodeRefus premierEchec(const QList<TRegleAcces>& regles, const Contexte& c) {
  // Each flag says that at least one rule got that far, so the code names the furthest check
  // reached. On a Monday at 12:00, with one rule for Monday 08:00 to 09:00 and another for all of
  // Tuesday, jour is set and heure is not, which gives CR_MauvaiseHeure. An empty list would give
  // CR_MauvaisJour, so callers test for that first.
  bool jour = false, heure = false, lecteur = false;
  for (const TRegleAcces& r : regles) {
    if (!r.Jour(c.jour)) continue;
    jour = true;
    if (!c.sansHoraire && !dansLeCreneau(r, c.heure)) continue;
    heure = true;
    // A reader of 0 on either side leaves this check out. A rule with several readers comes as
    // several rows, and one matching row is enough.
    if (c.lecteur != 0 && r.Lecteur != 0 && r.Lecteur != c.lecteur) continue;
    lecteur = true;
  }
  if (!jour) return CR_MauvaisJour;
  if (!heure) return CR_MauvaiseHeure;
  if (!lecteur) return CR_MauvaisLecteur;
  return CR_None;
}

// A group rule holds on the day and at the time, whatever the reader and
// even when only the days are asked of the other rules.
bool groupeAuMoment(const QList<TRegleAcces>& regles, int typeAcces, int groupe, const Contexte& c) {
  for (const TRegleAcces& r : regles)
    if (r.Regroupement == Groupe && r.TypeAcces == typeAcces && r.Valeur == groupe && r.Jour(c.jour) &&
        dansLeCreneau(r, c.heure))
      return true;
  return false;
}

// An empty result means the owner has no rules at all, which the decision treats differently from
// rules that all fail.
QList<TRegleAcces> duProprietaire(const QList<TRegleAcces>& regles, int regroupement, int valeur) {
  QList<TRegleAcces> out;
  for (const TRegleAcces& r : regles)
    if (r.Regroupement == regroupement && r.Valeur == valeur) out << r;
  return out;
}

// Nothing after a call to this runs. The text is left empty and the code alone carries the reason.
[[noreturn]] void refuser(tCodeRefus code) { throw EDateTimeAcces(code, QString()); }
}  // namespace

void TCustomAllowAcces::AccesOK(int individu, int prestation, int lecteur, DateTime moment, bool sansHoraire,
                                TZylClientDataSet& q) {
  q.Close();
  q.SetText(S("select DIVISION, REGIME, GROUPE from INDIVIDU where ID = :ID"));
  q.Params().ParamByName(S("ID")).SetAsInteger(individu);
  q.Open();
  const int division = q.IsEmpty() ? 0 : entier(q, "DIVISION");
  const int regime = q.IsEmpty() ? 0 : entier(q, "REGIME");
  // Kept apart from groupe, which is also 0 when there is none: this flag, not the zero, switches
  // the group rules off.
  const bool sansGroupe = q.IsEmpty() || q.FieldByName(S("GROUPE")).IsNull();
  const int groupe = sansGroupe ? 0 : entier(q, "GROUPE");
  q.Close();
  AccesOK(individu, division, regime, groupe, sansGroupe, prestation, lecteur, moment, sansHoraire, q);
}

namespace {
// Every rule of the prestation at once, one row per rule and reader; the
// owners' sets are taken from it.
const char* const ReglesPrestation =
    "select a.*, al.LECTEUR from ACCES a left join ACCES_LECTEURS al on al.ACCES = a.ID"
    " where a.PRESTATION = :PRESTATION order by a.ID, al.LECTEUR";
// The decision's form reads only the rules of the owners it weighs (the
// individual, his division, regime and group) and only the columns used:
// a prestation open to many regimes has many rules. The prestation is
// repeated in each owner's condition so that each one is a look-up of the
// prestation-and-owner index, not a pass over every rule of the prestation.
const char* const ReglesDuProprietaire =
    "select a.ID, a.TYPE_ACCES, a.REGROUPEMENT, a.VALEUR, a.PRESTATION, a.LUNDI, a.MARDI, a.MERCREDI, a.JEUDI,"
    " a.VENDREDI, a.SAMEDI, a.DIMANCHE, a.DEBUT, a.FIN, al.LECTEUR"
    " from ACCES a left join ACCES_LECTEURS al on al.ACCES = a.ID"
    " where (a.PRESTATION = ? and a.REGROUPEMENT = 5 and a.VALEUR = ?)"
    " or (a.PRESTATION = ? and a.REGROUPEMENT = 2 and a.VALEUR = ?)"
    " or (a.PRESTATION = ? and a.REGROUPEMENT = 3 and a.VALEUR = ?)"
    " or (a.PRESTATION = ? and a.REGROUPEMENT = 4 and a.VALEUR = ?)"
    " order by a.ID, al.LECTEUR";

void accesSelonRegles(const QList<TRegleAcces>& regles, int individu, int division, int regime, int groupe,
                      bool sansGroupe, int lecteur, DateTime moment, bool sansHoraire);
}  // namespace

void TCustomAllowAcces::AccesOK(int individu, int division, int regime, int groupe, bool sansGroupe, int prestation,
                                int lecteur, DateTime moment, bool sansHoraire, TZylClientDataSet& q) {
  q.Close();
  q.SetText(S(ReglesPrestation));
  q.Params().ParamByName(S("PRESTATION")).SetAsInteger(prestation);
  q.Open();
  const QList<TRegleAcces> regles = LireReglesAcces(q);
  // The rules are already in the list, so the dataset is closed before the decision and stays
  // closed even when a refusal is thrown.
  q.Close();
  accesSelonRegles(regles, individu, division, regime, groupe, sansGroupe, lecteur, moment, sansHoraire);
}

void TCustomAllowAcces::AccesOK(int individu, int division, int regime, int groupe, bool sansGroupe, int prestation,
                                int lecteur, DateTime moment, bool sansHoraire, Transaction& tr) {
  Statement st(tr, S(ReglesDuProprietaire));
  // Same order as the conditions of ReglesDuProprietaire: individual, division, regime, group.
  // Without a group the value is null, and since an SQL comparison with null is never true, no
  // group rule is read.
  const QVariant proprietaires[] = {individu, division, regime, sansGroupe ? QVariant() : QVariant(groupe)};
  for (int i = 0; i < 4; ++i) {
    // Positions start at 0 and go in pairs: for i = 2, position 4 takes the prestation and
    // position 5 the regime.
    st.setParam(2 * i, prestation);
    st.setParam(2 * i + 1, proprietaires[i]);
  }
  st.open();
  const QList<TRegleAcces> regles = LireReglesAcces(st);
  st.close();
  accesSelonRegles(regles, individu, division, regime, groupe, sansGroupe, lecteur, moment, sansHoraire);
}

// Runs no query. The rules must already be those of the one prestation asked for, as the decision
// does not compare their prestation.
void TCustomAllowAcces::AccesOK(const QList<TRegleAcces>& reglesDesProprietaires, int individu, int division,
                                int regime, int groupe, bool sansGroupe, int lecteur, DateTime moment,
                                bool sansHoraire) {
  accesSelonRegles(reglesDesProprietaires, individu, division, regime, groupe, sansGroupe, lecteur, moment,
                   sansHoraire);
}

namespace {
void accesSelonRegles(const QList<TRegleAcces>& regles, int individu, int division, int regime, int groupe,
                      bool sansGroupe, int lecteur, DateTime moment, bool sansHoraire) {
  const Contexte c{moment.isoDayOfWeek(), moment.msOfDay() / 1000 * 1000, lecteur, sansHoraire};
  // With the setting off or no group, neither the allowing nor the forbidding group rules are
  // looked at.
  const bool parGroupe = TParamControleAcces::Instance().ACCESS_ON_GROUPE && !sansGroupe;

  // The individual's own rules, exclusive or not: one that matches grants
  // before anything else is looked at.
  const QList<TRegleAcces> siennes = duProprietaire(regles, Individu, individu);
  tCodeRefus codeIndividu = CR_None;
  if (!siennes.isEmpty()) {
    codeIndividu = premierEchec(siennes, c);
    // Leaving here also skips the forbidding group: a matching rule of his own outweighs it.
    if (codeIndividu == CR_None) return;
  }
  QList<TRegleAcces> exclusives;
  for (const TRegleAcces& r : siennes)
    if (r.TypeAcces == 3) exclusives << r;
  // This cannot yield CR_None, since an exclusive rule that passes would have passed among siennes
  // above. The code can still differ from codeIndividu: if an ordinary rule fails on the hour and
  // the exclusive one on the day, codeIndividu is 4 but the refusal is 3.
  if (!exclusives.isEmpty()) refuser(premierEchec(exclusives, c));

  // TypeAcces 3 forbids on a group's rule, while on an individual's it means exclusive. Calling
  // this before CR_PrestationInterdite makes 67 win over 8, but a division or regime whose rules
  // fail refuses without reaching it.
  const auto groupeInterdit = [&] {
    if (parGroupe && groupeAuMoment(regles, 3, groupe, c)) refuser(CR_Acces_interdit_groupe);
  };
  // An allowing group grants without looking at the division, the regime or the reader, unless the
  // same group is also forbidden at that moment.
  if (parGroupe && groupeAuMoment(regles, 2, groupe, c)) {
    groupeInterdit();
    return;
  }

  // This only decides for someone without a regime. With one, the regime's rules must match even
  // when the division's did.
  bool divisionAdmise = false;
  if (division != 0) {
    const QList<TRegleAcces> deLaDivision = duProprietaire(regles, Division, division);
    if (!deLaDivision.isEmpty()) {
      // CR_None is 0, so the condition holds only for a real refusal.
      if (const tCodeRefus code = premierEchec(deLaDivision, c)) refuser(code);
      divisionAdmise = true;
    }
  }
  if (regime != 0) {
    const QList<TRegleAcces> duRegime = duProprietaire(regles, Regime, regime);
    if (duRegime.isEmpty()) {
      groupeInterdit();
      refuser(CR_PrestationInterdite);
    }
    // The individual who had rules of his own hears why his rules refused.
    if (const tCodeRefus code = premierEchec(duRegime, c)) refuser(codeIndividu != CR_None ? codeIndividu : code);
    groupeInterdit();
    return;
  }
  groupeInterdit();
  // Reached only without a regime: a division whose rules matched is then enough, and otherwise
  // nothing has opened the prestation.
  if (!divisionAdmise) refuser(CR_PrestationInterdite);
}
}  // namespace
