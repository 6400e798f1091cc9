/*
 * Decides on which day a booked meal falls and whether the booking is allowed. CalculerReservation
 * is the full path: CalculJourRepas finds the day and the prestation, the meal is then derived
 * from that prestation, and ControlerLimites compares existing bookings with the limits.
 * VerifierReservation checks a day already chosen and ends in the same limits. Refusals are thrown
 * as exceptions, and the object's fields keep what was worked out. When booking by days is active,
 * TResaJourList picks the day from weekly windows instead of the meal's hours.
 */
#include "access/reservation.h"
#include "access/acces_exception.h"
#include "access/allow_acces.h"
#include "access/decision_sql.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/program_state.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/display_format.h"
#include "platform/db/statement.h"
#include <optional>

namespace {
// Settings read once and kept for the process, until Oublier or a program state reset empties
// them.
std::optional<TReservationGeneralProperties> g_proprietes;
const bool g_reset = RegisterProgramStateReset([] { g_proprietes.reset(); });

bool vaut1(const QVariant& v) { return v.isValid() && !v.isNull() && v.toInt() == 1; }
int entier(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toInt() : 0; }
DateTime dateTime(const QVariant& v) { return v.isValid() && !v.isNull() ? v.value<DateTime>() : DateTime(); }
// Seconds are dropped: 11:30:45 is minute 690.
int minuteDuJour(DateTime t) { return int(t.msOfDay() / 60000); }

// The rules' and slots' windows are read as they are stored: an end of
// 00:00 is 00:00, not the end of the day (the rule check reads them so too).
}  // namespace

// The reference points into the cached value, so it must not be kept across Oublier.
const TReservationGeneralProperties& TReservationGeneralProperties::Instance(TZylClientDataSet& q) {
  (void)g_reset;
  if (g_proprietes) return *g_proprietes;
  TReservationGeneralProperties p;
  LectureDecision l(q);
  // Each setting alone: an older database lacks a column, the others still count.
  try {
    p.ResaJoursActif = vaut1(l.Valeur(S("select first 1 USE_RESA_JOURS from PARAM_APPLI"), {}));
  } catch (const std::exception&) {
  }
  try {
    p.ResaCheckFinance = vaut1(l.Valeur(S("select first 1 RESA_CHECK_FINANCE from PARAM_APPLI"), {}));
  } catch (const std::exception&) {
  }
  try {
    p.ResaActive = vaut1(l.Valeur(S("select ACTIF from SERVICE where ID = 4"), {}));
  } catch (const std::exception&) {
  }
  // Cached even when a read failed: the setting concerned then keeps its default until the cache
  // is emptied.
  g_proprietes = p;
  return *g_proprietes;
}

void TReservationGeneralProperties::Oublier() { g_proprietes.reset(); }

bool TReservation::ReservationActive(TZylClientDataSet& q) { return TReservationGeneralProperties::Instance(q).ResaActive; }
bool TReservation::ResaJoursActif(TZylClientDataSet& q) { return TReservationGeneralProperties::Instance(q).ResaJoursActif; }

TReservation::TReservation(QObject* owner, int individu) : QObject(owner), Individu(individu) {}

namespace {
// The defaults describe a meal without a row: no booking possible, which both callers turn into a
// refusal.
struct RepasLigne {
  bool trouve = false;
  DateTime debut, fin, debutResa, finResa;
  bool debutResaNul = true, finResaNul = true;
  bool resaPossible = false;
};

RepasLigne lireRepas(LectureDecision& l, int repas) {
  RepasLigne r;
  l.Lignes(S("select HEURE_DEBUT, HEURE_FIN, HDEB_RESA, HFIN_RESA, RESA_POSSIBLE from REPAS where ID = ?"), {repas},
           [&](Statement& st) {
             r.trouve = true;
             r.debut = dateTime(st.value(0)).timePart();
             r.fin = dateTime(st.value(1)).timePart();
             r.debutResaNul = st.isNull(2);
             r.finResaNul = st.isNull(3);
             r.debutResa = dateTime(st.value(2)).timePart();
             r.finResa = dateTime(st.value(3)).timePart();
             r.resaPossible = vaut1(st.value(4));
             return false;
           });
  return r;
}

struct RegleJours {
  int prestation = 0;
  std::array<bool, 7> jours{};
};
}  // namespace

// Returns the day of the meal and fills in prestation when it arrives as 0. Throws when the
// booking window is closed, when the regime has no matching rule, or when no open day is found.
DateTime TReservation::CalculJourRepas(int repas, int regime, int lecteur, int& prestation, TZylClientDataSet& aux,
                                       TZylClientDataSet& q, DateTime moment) {
  (void)aux;
  (void)lecteur;
  DateHeure = moment;
  // In this mode the weekly windows alone decide; the meal's own hours and the regime's rules are
  // not looked at.
  if (TReservationGeneralProperties::Instance(q).ResaJoursActif) {
    int p = 0;
    const DateTime jour = TResaJourList::JourResaJours(q, p, 0, moment);
    if (jour.isNull()) throw EAccesException(CR_ReservationsFermee, QString());
    if (prestation == 0) prestation = p;
    DateRepas = jour;
    return jour;
  }

  LectureDecision l(q);
  const RepasLigne r = lireRepas(l, repas);
  if (!r.resaPossible) throw EAccesException(CR_RepasWithoutResa, QString());

  // The booking window in whole minutes; a window whose start is after its
  // end runs over midnight, and a booking after midnight is then counted on
  // the far side of it, for this test only.
  const int a = minuteDuJour(moment);
  const int b = minuteDuJour(r.debut);
  // Without stored bounds the window runs from the minute after the meal starts round to the
  // minute before. For a 12:00 meal d is 721 and e 719, so just minute 720 is refused.
  const int d = r.debutResaNul ? b + 1 : minuteDuJour(r.debutResa);
  const int e = r.finResaNul ? b - 1 : minuteDuJour(r.finResa);
  const int f = d > e ? e + 1440 : e;
  // Window 20:00 to 10:00: d is 1200 and f 600 + 1440 = 2040. A booking at 08:00 counts as 1920
  // and passes, one at 11:00 as 2100 and is refused, one at 21:00 stays 1260 and passes.
  const int aFenetre = d > a && d > e ? a + 1440 : a;
  if (aFenetre < d || aFenetre > f) throw EAccesException(CR_ReservationsFermee, QString());

  // A meal that has already started is booked for the next day: at 13:00 a 12:00 meal means
  // tomorrow, at 11:00 today.
  DateTime dateRepas = b < a ? moment.datePart().addDays(1) : moment.datePart();

  QList<RegleJours> reglesRegime;
  const QVariant debut = QVariant::fromValue(r.debut), fin = QVariant::fromValue(r.fin);
  // Keeps the regime's rules whose hours overlap the meal: starting in it, ending in it, or
  // covering it. A prestation of 0 accepts the rules of any prestation.
  if (regime != 0) {
    l.Lignes(S("select a.PRESTATION, a.LUNDI, a.MARDI, a.MERCREDI, a.JEUDI, a.VENDREDI, a.SAMEDI, a.DIMANCHE"
               " from ACCES a where a.REGROUPEMENT = 3 and a.VALEUR = ?"
               " and (a.PRESTATION = ? or cast(? as integer) = 0)"
               " and ((a.DEBUT >= ? and a.DEBUT <= ?) or (a.FIN >= ? and a.FIN <= ?)"
               " or (a.DEBUT <= ? and a.FIN >= ?))"),
             {regime, prestation, prestation, debut, fin, debut, fin, debut, fin}, [&](Statement& st) {
               RegleJours rj;
               rj.prestation = entier(st.value(0));
               for (int j = 0; j < 7; ++j) rj.jours[std::size_t(j)] = vaut1(st.value(j + 1));
               reglesRegime << rj;
               return true;
             });
    if (reglesRegime.isEmpty()) throw EDateTimeAcces(cr_NoAcces, QString());
  }

  // The meal's restaurant prestations: a slot starting within the meal, or
  // around its start.
  QList<RegleJours> prestations;
  l.Lignes(S("select a.VALEUR, a.LUNDI, a.MARDI, a.MERCREDI, a.JEUDI, a.VENDREDI, a.SAMEDI, a.DIMANCHE"
             " from ACCES a join HEURE_ACCES h on h.ACCES = a.ID join PRESTATION p on p.ID = a.VALEUR"
             " where a.REGROUPEMENT = 1 and ((h.HEURE_DEBUT >= ? and h.HEURE_DEBUT <= ?)"
             " or (h.HEURE_DEBUT <= ? and h.HEURE_FIN >= ?))"
             " and (p.ID = ? or (cast(? as integer) = 0 and p.SERVICE = 1))"
             " order by h.HEURE_DEBUT, p.ID"),
           {debut, fin, debut, debut, prestation, prestation}, [&](Statement& st) {
             RegleJours rj;
             rj.prestation = entier(st.value(0));
             for (int j = 0; j < 7; ++j) rj.jours[std::size_t(j)] = vaut1(st.value(j + 1));
             prestations << rj;
             return true;
           });
  if (prestations.isEmpty()) throw EDateTimeAcces(CR_HorsHorairePrestation, QString());
  // The earliest slot wins, then the lowest ID. It replaces the 0 passed in, and the day search
  // below looks at this prestation alone.
  const RegleJours& premiere = prestations.first();
  prestation = premiere.prestation;

  // Tries the first possible day and the six after it, which covers each week day once.
  for (int essai = 0; essai < 7; ++essai) {
    const std::size_t j = std::size_t(dateRepas.isoDayOfWeek() - 1);
    bool ouvert = false;
    if (regime != 0) {
      // With a regime, its own rules open the day; without one, the days of the chosen prestation
      // do.
      for (const RegleJours& rj : reglesRegime)
        if (rj.prestation == prestation && rj.jours[j]) ouvert = true;
    } else {
      ouvert = premiere.jours[j];
    }
    if (ouvert) {
      DateRepas = dateRepas;
      return dateRepas;
    }
    dateRepas = dateRepas.addDays(1);
  }
  throw EDateTimeAcces(CR_HorsHorairePrestation, QString());
}

// repas and prestation are in and out: the meal may change to the one that the prestation belongs
// to. The limits come last because they need the day, the meal and ServicePrestation.
DateTime TReservation::CalculerReservation(int& repas, int regime, int lecteur, int& prestation,
                                           TZylClientDataSet& aux, TZylClientDataSet& q, DateTime moment) {
  int trouve = repas;
  try {
    const DateTime dateRepas = CalculJourRepas(repas, regime, lecteur, prestation, aux, q, moment);
    if (prestation != 0) {
      const int r = TAllowAcces::GetRepasPrestation(q, prestation);
      if (r != 0) trouve = r;
      try {
        LectureDecision l(q);
        const QVariant s = l.Valeur(S("select SERVICE from PRESTATION where ID = ?"), {prestation});
        // A prestation without a readable service counts as service 1, so the limits use the
        // restaurant column.
        ServicePrestation = s.isValid() && !s.isNull() ? s.toInt() : 1;
      } catch (const std::exception&) {
        ServicePrestation = 1;
      }
    }
    // Stored before the limits are checked, so a refusal still leaves the meal and prestation
    // readable on the object.
    Repas = trouve;
    Prestation = prestation;
    ControlerLimites(q, trouve, prestation, dateRepas);
    repas = trouve;
    return dateRepas;
  } catch (...) {
    // The caller gets the meal found even when the booking is refused, then the same exception
    // goes on.
    repas = trouve;
    throw;
  }
}

// Checks the person's own bookings first, then the places of the prestation. Refused passages do
// not count unless they were forced.
void TReservation::ControlerLimites(TZylClientDataSet& q, int repas, int prestation, DateTime dateRepas) {
  LectureDecision l(q);
  int limite = 0;
  bool multiple = false;
  l.Lignes(S("select r.NPASSAGESCAFETERIA, r.NPASSAGERESTO, r.RESA_MULTIPLE from INDIVIDU i"
             " join REGIME r on r.ID = i.REGIME where i.ID = ?"),
           {Individu}, [&](Statement& st) {
             // Service 5 takes the cafeteria limit, any other the restaurant one. If the person or
             // regime has no row, limite stays 0 and multiple false, which allows a single
             // booking.
             limite = entier(st.value(ServicePrestation == 5 ? 0 : 1));
             multiple = vaut1(st.value(2));
             return false;
           });
  const int compte = l.Entier(S("select count(*) from PASSAGE where INDIVIDU = ? and IDREPAS = ?"
                                " and DATE_REPAS_RESA = ? and (REFUS = 0 or FORCED = 1)"),
                              {Individu, repas, JourSQL(dateRepas)});
  // A count of 0 or less still means one booking.
  const int nouvelles = std::max(NbReservations, 1);
  if (!multiple) {
    // Without RESA_MULTIPLE one booking per meal and day is the maximum, so asking for two at once
    // is refused as well.
    if (compte + nouvelles > 1)
      throw EAccesException(CR_ReservationDejaEffectue, DisplayFormat::formatDateTime(S("ddd d mmm"), dateRepas));
  } else if (limite > 0 && limite < 99 && compte + nouvelles > limite) {
    // A limit of 0 is no limit, as for the daily passages.
    throw EAccesException(CR_ReservationOverflow, QString());
  }

  if (prestation == 0) return;
  const int places = l.Entier(S("select NB_RESERVATION from PRESTATION where ID = ?"), {prestation});
  // 0 or null places means no ceiling for the prestation.
  if (places <= 0) return;
  const int reservees = l.Entier(S("select count(*) from PASSAGE where PRESTATION = ? and SERVICE = 4 and IDREPAS = ?"
                                   " and DATE_REPAS_RESA = ? and (REFUS = 0 or FORCED = 1)"),
                                 {prestation, repas, JourSQL(dateRepas)});
  if (reservees + nouvelles > places) throw EAccesException(CR_ReservationOverflow, QString());
}

// For a day the caller has chosen. `manuel` lifts the holiday check and nothing else.
void TReservation::VerifierReservation(int repas, TZylClientDataSet& q, bool manuel, int prestation, DateTime moment,
                                       DateTime dateRepas) {
  RepasLigne r;
  {
    LectureDecision l(q);
    r = lireRepas(l, repas);
  }
  if (!r.resaPossible) throw EAccesException(CR_RepasWithoutResa, QString());
  if (dateRepas.datePart() < moment.datePart()) throw Error(S("Date depassé"));
  // Strictly after the end: a booking at the very minute and second the meal ends still passes.
  if (dateRepas.datePart() == moment.datePart() && moment.timePart() > r.fin) throw Error(S("Le repas est terminé"));
  if (!manuel && TConge::EstConge(q, dateRepas)) throw EAccesException(CR_conge, QString());
  DateHeure = moment;
  DateRepas = dateRepas.datePart();
  ControlerLimites(q, repas, prestation, DateRepas);
}

// Returns the day to book and its prestation, or a null date when no window is open;
// CalculJourRepas turns that null into a refusal.
DateTime TResaJourList::JourResaJours(TZylClientDataSet& q, int& prestation, int lecteur, DateTime moment) {
  // The week position of the moment: 31/12/1899 is Monday's, to the minute.
  const DateTime position =
      DateTime::fromDayNumber(moment.isoDayOfWeek()).addMs(moment.msOfDay() / 60000 * 60000);
  const QVariant t = QVariant::fromValue(position);
  struct Fenetre {
    int jour = 0, prestation = 0, lecteur = 0;
  };
  QList<Fenetre> fenetres;
  LectureDecision l(q);
  // Both ends are excluded. A window with DEBUT after FIN runs over the end of the week: from
  // Saturday evening to Monday morning, a Sunday lies after DEBUT and an early Monday before FIN.
  l.Lignes(S("select JOUR_RESERVER, PRESTATION, LECTEUR from RESA_JOURS"
             " where (DEBUT < FIN and ? > DEBUT and ? < FIN) or (DEBUT > FIN and (? > DEBUT or ? < FIN))"
             // The windows of every reader before those of one reader: a
             // booking is refused only when no window of its own or of every
             // reader holds, whatever order the rows were stored in.
             " order by coalesce(LECTEUR, 0), JOUR_RESERVER"),
           {t, t, t, t}, [&](Statement& st) {
             fenetres << Fenetre{entier(st.value(0)), entier(st.value(1)), entier(st.value(2))};
             return true;
           });
  if (fenetres.isEmpty()) return DateTime();
  // Windows of the given reader take precedence over the general ones, although the query lists
  // the general ones first.
  if (lecteur > 0) {
    QList<Fenetre> siennes;
    for (const Fenetre& f : fenetres)
      if (f.lecteur == lecteur) siennes << f;
    if (!siennes.isEmpty()) fenetres = siennes;
  }
  const Fenetre& f = fenetres.first();
  // Reached with a foreign window when the reader has none of its own and no general one is open.
  if (lecteur != 0 && f.lecteur != 0 && f.lecteur != lecteur) throw EAccesException(CR_ReservationsFermee, QString());
  prestation = f.prestation;
  DateTime jour = moment.datePart();
  // Today counts if it is already the wanted day; otherwise the next such day is taken.
  for (int i = 0; i < 7 && jour.isoDayOfWeek() != f.jour; ++i) jour = jour.addDays(1);
  return jour;
}

// Both ends of a holiday are included, and one without FIN lasts the single day of its DEBUT.
bool TConge::EstConge(TZylClientDataSet& q, DateTime jour) {
  LectureDecision l(q);
  const QVariant j = JourSQL(jour);
  return l.Entier(S("select count(*) as N from CONGE where (? between DEBUT and FIN) or (FIN is null and DEBUT = ?)"),
                  {j, j}) > 0;
}
