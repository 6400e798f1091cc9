// The checks the decision runs for one passage: identification, the search
// of the prestations open at the moment, calendar, quotas, reservation,
// capacity, disposable badges and the forcing of a refusal.
#include "access/acces_exception.h"
#include "access/allow_acces.h"
#include "access/cache_decision.h"
#include "access/decision_sql.h"
#include "aids/quotient_familial_params.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/base/errors.h"
#include "platform/data/sql_connection.h"
#include "platform/db/statement.h"
#include "terminals/badge.h"

namespace {
// A null column reads as 0 here, so callers for whom null and 0 differ test isNull on their own,
// as is done for the group and for the reader of a slot.
int entier(Statement& st, int i) { return st.isNull(i) ? 0 : st.value(i).toInt(); }
// Null or invalid gives a default DateTime, whose time of day the slot search counts as 0, the
// same as 00:00.
DateTime dateTime(const QVariant& v) { return v.isValid() && !v.isNull() ? v.value<DateTime>() : DateTime(); }

// Thousandths of a day, as the slots have always been compared.
qint64 millieme(DateTime t) { return t.msOfDay() / 86400; }

// The first reservation of the individual for the prestation and the day
// not yet consumed. "+ 0": ordered by ID the server walks the primary key
// of every passage up to the reservation; its few rows sorted give the same
// first one.
constexpr const char* SelectReservation =
    "select first 1 p.ID, p.MONTANT, p.PORTE_MONNAIE, p.AIDE from PASSAGE p"
    " where p.PRESTATION = ? and p.DATE_REPAS_RESA = ? and p.INDIVIDU = ?"
    " and (p.REFUS = 0 or (p.REFUS > 0 and p.FORCED = 1))"
    " and not exists (select 1 from PASSAGE p2 where p2.RESERVATION = p.ID)"
    " order by p.ID + 0";

// The individual's columns; the regime's limits come with them.
constexpr const char* ColonnesIndividu =
    " SELECT i.ID, i.BADGE, i.NOM, i.PRENOM, i.STATUT, i.REGIME, i.DIVISION, i.GROUPE, d.DESIGNATION as CLASSE,"
    " r.DESIGNATION as NOM_REGIME, r.NPASSAGERESTO, r.NPASSAGESACCES, r.NPASSAGESCAFETERIA, r.NPASSAGESPHOTOCOPIE,"
    " r.TAUX_TVA from INDIVIDU i left join DIVISION d on i.DIVISION = d.ID left join REGIME r on r.ID = i.REGIME";
}  // namespace

// ---------------------------------------------------------------- identification

namespace {
// The text of the individual's read, from what it looks him up by and the
// counts riding on it: a few texts in all, each built once per thread (a
// reader asks at every passage).
QString texteIndividu(bool parId, bool modeleUn, bool badgeTempo, bool calendrier, bool suspensions, bool avecHeure,
                      bool verification) {
  // One map per thread, so neither reading nor filling it needs a lock.
  thread_local QHash<int, QString> textes;
  // Each flag that changes the text has its own bit: by id (1) with the calendar (8) and timed
  // suspensions (16 + 32) gives 57. A new option needs a new bit, otherwise two different texts
  // would share a key and the bound values would no longer fit the placeholders.
  const int cle = (parId ? 1 : 0) | (modeleUn ? 2 : 0) | (badgeTempo ? 4 : 0) | (calendrier ? 8 : 0) |
                  (suspensions ? 16 : 0) | (avecHeure ? 32 : 0) | (verification ? 64 : 0);
  if (const auto it = textes.constFind(cle); it != textes.cend()) return *it;
  QString sql = S(ColonnesIndividu);
  if (parId) {
    sql += S(" where i.ID = ?");
  } else {
    // A null MODELEBADGE belongs with the models other than 1. The explicit null test is needed
    // because "<> 1" alone is not true for null in SQL.
    const QString modele = modeleUn ? S(" and i.MODELEBADGE = 1") : S(" and (i.MODELEBADGE <> 1 or i.MODELEBADGE is null)");
    // The badge number appears twice in this form, so InitIndivInfos binds it twice. The permanent
    // badge matches only while the temporary one is not active, and the temporary one only while
    // it is.
    if (badgeTempo)
      sql += S(" where ((i.BADGE = ?") + modele +
             S(" and (i.BADGE_TEMPO_ACTIF = 0 or i.BADGE_TEMPO_ACTIF is null))"
               " or (i.BADGE_TEMPO = ? and i.BADGE_TEMPO_ACTIF = 1))");
    else
      sql += S(" where (i.BADGE = ?") + modele + S(")");
  }
  // The optional columns follow the fifteen fixed ones in the order calendar, suspensions,
  // verification. InitIndivInfos reads them and binds their values in that same order, so the two
  // must change together.
  QString colonnes;
  if (calendrier)
    colonnes += S(", (select count(*) from CALENDRIER_ACCES c where c.INDIVIDU = i.ID and c.JOUR = ?"
                  " and c.NOACCES = 1)");
  if (suspensions) colonnes += S(", ") + TCustomAllowAcces::ColonneSuspensions(avecHeure);
  if (verification) colonnes += S(", ") + S(CacheDecision::ColonnesVerification());
  // The base text holds this marker once, and the calendar's subquery reads another table, so the
  // columns land at the end of the main select list.
  if (!colonnes.isEmpty()) sql.replace(S(" from INDIVIDU i "), colonnes + S(" from INDIVIDU i "));
  textes.insert(cle, sql);
  return sql;
}
}  // namespace

// Reads the individual by id when one is set, else by badge number, and fills Individu, the group,
// the regime's limits and the counts kept for later checks from a single row. Nobody found raises
// CR_BadgeInconnu and a regime of 0 raises CR_TarifIndisponible. A reader that saves presences can
// also end the decision here with EAccesOK.
void TAllowAcces::InitIndivInfos() {
  const TAllowAccesGeneralParams& params = TAllowAccesGeneralParams::Instance(*DataSet);
  // The calendar's and the suspensions' counts come with the row: each is
  // a statement fewer; they are checked at their own places. Their values
  // come first, in the order of their columns.
  luAvecIndividu_ = LuAvecIndividu{};
  // Kept so that ControleCalendrier can tell whether the count was read for the day it is
  // checking.
  luAvecIndividu_.moment = DateHeure;
  const bool parId = GetIndividu() != 0;
  const bool calendrier = calendrierAControler();
  // Without a moment there is no date to compare the suspensions with, and when rights are not
  // checked the count would serve nothing.
  const bool suspensions = !SansControleDroits && !DateHeure.isNull();
  QVariantList valeurs;
  if (calendrier) valeurs << JourSQL(DateHeure);
  if (suspensions) {
    luAvecIndividu_.avecHeure = !SansHoraire;
    luAvecIndividu_.service = Service;
    valeurs << TCustomAllowAcces::ParametresColonneSuspensions(luAvecIndividu_.avecHeure, Service, DateHeure);
  }
  // The look-up value goes last: the placeholders of the added columns stand in the select list,
  // ahead of the where clause.
  if (parId) valeurs << GetIndividu();
  else {
    valeurs << Badge->Numero;
    if (params.BadgeTempoActif) valeurs << Badge->Numero;
  }
  const bool verification = cacheAConfirmer_ && cache_;
  const QString sql = texteIndividu(parId, !parId && Badge->FormatLecteur == 1, !parId && params.BadgeTempoActif,
                                    calendrier, suspensions, suspensions && luAvecIndividu_.avecHeure, verification);
  bool trouve = false;
  bool confirme = false;
  lecture().Lignes(sql, valeurs, [&](Statement& st) {
    // Columns 0 to 14 are the fixed ones. With both counts present the calendar is column 15, the
    // suspensions 16 and the verification pair 17 and 18; without the calendar each of the others
    // moves down by one.
    int c = 15;
    if (calendrier) luAvecIndividu_.calendrier = entier(st, c++);
    if (suspensions) luAvecIndividu_.suspensions = entier(st, c++);
    if (verification) {
      confirme = cache_->Confirme(st.value(c), st.value(c + 1), lecture().transaction());
      c += 2;
    }
    trouve = true;
    if (!Individu) Individu = std::make_unique<TIndividu>();
    Individu->ID = entier(st, 0);
    Individu->BADGE = st.isNull(1) ? 0 : st.value(1).toLongLong();
    Individu->NOM = st.value(2).toString();
    Individu->PRENOM = st.value(3).toString();
    Individu->STATUT = entier(st, 4);
    Individu->REGIME = entier(st, 5);
    Individu->DIVISION = entier(st, 6);
    // The flag keeps "no group" apart from a group whose number is 0, which groupe_ alone could
    // not show.
    sansGroupe_ = st.isNull(7);
    groupe_ = entier(st, 7);
    Individu->Classe = st.value(8).toString();
    // Read by id, the regime's name is left as it stood in Individu; only a read by badge replaces
    // it.
    if (!parId) Individu->NomRegime = st.value(9).toString();
    regime_.charge = true;
    regime_.NPassageResto = entier(st, 10);
    regime_.NPassagesAcces = entier(st, 11);
    regime_.NPassagesCafeteria = entier(st, 12);
    regime_.NPassagesPhotocopie = entier(st, 13);
    regime_.TauxTVA = st.isNull(14) ? Money() : st.value(14).value<Money>();
    // One row is enough: returning false ends the reading, where the slot search returns true to
    // go on to the next row.
    return false;
  });
  if (verification) {
    // Read on a cache not checked yet: the decision starts again, checked,
    // unless the generation read with him shows it still good.
    cacheAConfirmer_ = false;
    if (!confirme) throw CacheAVerifier{};
  }
  // The counts are stored with the individual they belong to, so a later check for somebody else
  // does not take them.
  luAvecIndividu_.individu = trouve ? Individu->ID : 0;
  luAvecIndividu_.division = trouve ? Individu->DIVISION : 0;
  luAvecIndividu_.regime = trouve ? Individu->REGIME : 0;
  // A badge read puts the number in the message, after a space; a read by id has no badge number
  // to show and leaves the message empty.
  if (!trouve) {
    if (parId) throw EAccesException(CR_BadgeInconnu, QString());
    throw EAccesException(CR_BadgeInconnu, S(" ") + QString::number(Badge->Numero));
  }
  // Looked up by id, the badge number was not an input. It is taken from the row so that the
  // presence written below carries it.
  if (parId) Badge->Numero = qint32(Individu->BADGE);

  // Service 3 is left out because it is itself the presence service. When the individual's
  // restaurant type is 1, the presence is all that is wanted: the service becomes 3 and EAccesOK
  // leaves the remaining checks by the exception path although nothing is refused.
  if (Service != 3 && Lecteur && Lecteur->SAVE_PRESENCE) {
    EnregistrePresence(Individu->ID, Badge->Numero, TypePassage == 1, Lecteur->ID, DateHeure);
    if (TIndividu::TypeRestauration(Individu->ID, lecture().transaction()) == 1) {
      SetService(3);
      throw EAccesOK(CR_PresenceSaved, QString());
    }
  }
  // Tested after the presence step, so an individual without a regime still goes through that step
  // first.
  if (Individu->REGIME == 0) throw EAccesException(CR_TarifIndisponible, QString());
}

// Works in two modes, told apart by lecture_. Inside a decision it writes through the current
// reading. Outside one it sets up a temporary reading and calls itself once; that inner call finds
// lecture_ set and goes straight to the writing.
int TAllowAcces::EnregistrePresence(int individu, int badge, bool manuel, int lecteur, DateTime moment) {
  if (individu == 0) return 0;
  if (!lecture_) {
    // A presence recorded by hand, after its check: its own reading, in
    // the caller's transaction or one of its own.
    TZylClientDataSet* ds = PassageDataSet ? PassageDataSet : DataSet;
    // PassageDataSet is preferred and DataSet is the fallback; whichever is used must already be
    // bound to a connection.
    if (!ds || !ds->BoundSQLConnection()) throw Error(S("La décision n'a pas de jeu de données de travail"));
    SqlConnection* connexion = ds->BoundSQLConnection();
    // Only a transaction begun here is committed or rolled back here. One the caller had running
    // stays open, on success and on error alike, for the caller to end.
    const bool propre = !connexion->InTransaction();
    if (propre) connexion->StartTransaction();
    int id = 0;
    try {
      lecture_ = std::make_unique<LectureDecision>(*ds);
      id = EnregistrePresence(individu, badge, manuel, lecteur, moment);
      lecture_.reset();
      if (propre) connexion->Commit();
    } catch (...) {
      // The temporary reading is dropped on this path too; left in place, it would make the next
      // call believe a decision is in progress.
      lecture_.reset();
      if (propre) connexion->Rollback();
      throw;
    }
    return id;
  }
  LectureDecision& l = lecture();
  const QString nom = S("<PRESENCE>");
  // The prestation is recognised by its designation, the lowest id winning if several carry it. 0
  // means there is none yet, and one is created under service 3 with an id from the generator.
  int prestation = l.Entier(S("select first 1 ID from PRESTATION where DESIGNATION = ? order by ID"), {nom});
  if (prestation == 0) {
    prestation = l.Entier(S("select gen_id(PRESTATION, 1) from rdb$database"), {});
    l.Executer(S("insert into PRESTATION (ID, DESIGNATION, SERVICE) values (?, ?, 3)"), {prestation, nom});
  }
  const int id = l.Entier(S("select gen_id(PASSAGE, 1) from rdb$database"), {});
  // REFUS 0 and SERVICE 3 make the row count as an accepted passage, so CheckQuotas sees it when
  // it counts the day's passages of service 3. A badge or reader of 0 is stored as null.
  l.Executer(S("insert into PASSAGE (ID, INDIVIDU, JOUR, HEURE, BADGE, SERVICE, PRESTATION, LECTEUR, TYPEBADGE,"
               " TYPE_PASSAGE, REFUS, FORCED) values (?, ?, ?, ?, ?, 3, ?, ?, 0, ?, 0, 0)"),
             {id, individu, JourSQL(moment), HeureSQL(moment), badge == 0 ? QVariant() : QVariant(badge), prestation,
              lecteur == 0 ? QVariant() : QVariant(lecteur), manuel ? 1 : 0});
  PresenceEnregistree = true;
  return id;
}

// ---------------------------------------------------------------- prestations

int TAllowAcces::repasDeLHeure() {
  // Three sources are tried in order: the meals data set given by the caller, the meals of the
  // cache, then the REPAS table. A final failure gives 0, meaning no meal, so the decision goes on
  // without one rather than stopping.
  try {
    if (RepasDataSet) {
      // A unit is 86.4 seconds, so bounds are slightly loose. A slot ending at 13:30 ends in unit
      // 562 (48,600,000 / 86,400 = 562.5, cut down), and 13:30:40 is still in unit 562 and
      // therefore accepted.
      const qint64 t = millieme(Heure);
      int repas = 0;
      for (RepasDataSet->First(); !RepasDataSet->Eof(); RepasDataSet->Next()) {
        const qint64 debut = millieme(RepasDataSet->FieldByName(S("HEURE_DEBUT")).AsDateTime());
        const qint64 fin = millieme(RepasDataSet->FieldByName(S("HEURE_FIN")).AsDateTime());
        // Both ends are included. The loop does not stop at a match, so when slots overlap the
        // last matching row in the data set's order is kept.
        if (debut <= t && t <= fin) repas = RepasDataSet->FieldByName(S("ID")).AsInteger();
      }
      return repas;
    }
    if (lecture_ && cache_) {
      // The meals kept between passages, the first (by id) whose slot holds the time.
      try {
        const DateTime h = HeureSQL(Heure).value<DateTime>();
        int repas = 0, resaPossible = 0;
        // A meal lacking a start or an end is passed over, as the SQL comparison below would do
        // with a null.
        for (const CacheDecision::Repas& r : cache_->LesRepas(lecture_->transaction()))
          if (r.debut && r.fin && *r.debut <= h && *r.fin >= h) {
            repas = r.ID;
            resaPossible = r.RESA_POSSIBLE;
            break;
          }
        // Remembered as a pair: reservationALire trusts the flag only while IdRepas is still the
        // meal it was read with.
        repasLu_ = repas;
        resaPossibleLu_ = resaPossible;
        return repas;
      } catch (const std::exception&) {
        // An older REPAS without the flag: read as below.
      }
    }
    if (lecture_) {
      // Inside a decision the meal's reservation flag comes with it: the
      // reservation check needs no statement of its own.
      try {
        int repas = 0, resaPossible = 0;
        lecture_->Lignes(S("select first 1 ID, RESA_POSSIBLE from REPAS where HEURE_DEBUT <= ? and HEURE_FIN >= ?"
                           " order by ID"),
                         {HeureSQL(Heure), HeureSQL(Heure)}, [&](Statement& st) {
                           repas = entier(st, 0);
                           resaPossible = entier(st, 1);
                           return false;
                         });
        repasLu_ = repas;
        resaPossibleLu_ = resaPossible;
        return repas;
      } catch (const std::exception&) {
        // An older REPAS without the flag: the meal alone, as outside a decision.
      }
    }
    return GetRepasHeure(*DataSet, Heure);
  } catch (const std::exception&) {
    return 0;
  }
}

// Used when the prestation is already fixed, so no reader is considered. On success the candidate
// list holds just that prestation; a closed day and a wrong hour both raise
// CR_HorsHorairePrestation.
void TAllowAcces::prestationOuverte(int prestation) {
  // A time of exactly 00:00 is taken as no time at all, and only the week day is then checked.
  const bool sansHeure = SansHoraire || Heure.msOfDay() == 0;
  // The left join keeps openings without any slot; their null start and end mean open all day. The
  // cast gives the bound flag a type, since a bare placeholder compared with a constant has none
  // of its own.
  const int id = lecture().Entier(
      AvecJour(S("select first 1 p.ID from PRESTATION p join ACCES a on a.VALEUR = p.ID and a.REGROUPEMENT = 1"
                 " left join HEURE_ACCES h on h.ACCES = a.ID where p.ID = ? and a.{JOUR} = 1"
                 " and (cast(? as integer) = 1 or (h.HEURE_DEBUT <= ? and h.HEURE_FIN >= ?)"
                 " or (h.HEURE_DEBUT is null and h.HEURE_FIN is null))"
                 " order by h.HEURE_DEBUT desc"),
               JourSemaine),
      // A slot ending at 00:00 holds no time after its start: the slot
      // contains the time, its end included, and nothing else.
      {prestation, sansHeure ? 1 : 0, HeureSQL(Heure), HeureSQL(Heure)});
  if (id == 0) throw EDateTimeAcces(CR_HorsHorairePrestation, QString());
  Prestations = QStringList{QString::number(prestation)};
}

// Settles the meal first, since later checks depend on it, then the prestations open for the
// service. Service 4 is a booking: it works out the reserved meal date and moves the decision to
// that date instead of searching open slots.
void TAllowAcces::InitAccesInfos() {
  // A meal already set is kept; the hour is used only to fill a missing one.
  if ((Service == 1 || Service == 5 || Service == 9) && IdRepas == 0) IdRepas = repasDeLHeure();
  switch (Service) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 9:
      if (Prestation != 0) prestationOuverte(Prestation);
      else ChercherPrestations(Lecteur ? Lecteur->ID : 0);
      break;
    case 4: {
      // The meal comes from the input, else from the reader, else it is meal 2.
      if (IdRepas == 0) IdRepas = Lecteur ? Lecteur->REPAS : 0;
      if (IdRepas == 0) IdRepas = 2;
      // Computed once: when a Reservation already exists, neither the date nor the prestation is
      // changed again.
      if (!Reservation) {
        Reservation = std::make_unique<TReservation>(nullptr, GetIndividu());
        Reservation->NbReservations = std::max(NbPassages, 1);
        // The reader's own prestation takes precedence over one set beforehand.
        if (Lecteur && Lecteur->PRESTATION != 0) Prestation = Lecteur->PRESTATION;
        const DateTime dateRepas =
            Reservation->CalculerReservation(IdRepas, Individu ? Individu->REGIME : 0, Lecteur ? Lecteur->ID : 0,
                                             Prestation, DataSetAux ? *DataSetAux : *DataSet, *DataSet, DateHeure);
        // The week day and the time stay those of the booking.
        SetDateHeure(dateRepas);
        // The day passed is that of the meal, not JourSemaine, which still holds the day of
        // booking. Booking on a Monday for a Thursday looks for a prestation open on day 4.
        if (Prestation == 0) Prestation = GetPrestationRepas(IdRepas, dateRepas.isoDayOfWeek());
      }
      break;
    }
    default:
      break;
  }
}

namespace {
// One opening slot of a prestation for one reader. sansLecteur marks a prestation tied to no
// reader, which lecteur = 0 alone would not distinguish from a stored 0.
struct LigneOuverte {
  DateTime debut, fin;
  int prestation = 0;
  int lecteur = 0;
  bool sansLecteur = true;
};

// Adds without duplicates and keeps the order of first appearance, so the order of the rows
// becomes the order of the candidates.
void ajouter(QStringList& liste, int prestation) {
  const QString id = QString::number(prestation);
  if (!liste.contains(id)) liste << id;
}
}  // namespace

// Loads the day's slots of the service, from the cache or by SQL, then narrows them by reader and,
// if several remain, by the regime's rules. The result goes into Prestations. The refusal code
// tells the causes apart: wrong day, wrong hour, wrong reader or outside the slots.
void TAllowAcces::ChercherPrestations(int lecteur) {
  LectureDecision& l = lecture();
  // A prestation tied to two readers gives a row for each, and one tied to none gives a row with a
  // null reader; the collecting below has to remove the repeats.
  const QString base = S(
      "select distinct h.HEURE_DEBUT, h.HEURE_FIN, p.ID as PRESTATION, pl.LECTEUR as LECTEUR from ACCES a"
      " left join HEURE_ACCES h on h.ACCES = a.ID left join PRESTATION p on a.PRESTATION = p.ID"
      " left join PRESTATION_LECTEUR pl on pl.PRESTATION = p.ID"
      " where a.REGROUPEMENT = 1 and p.SERVICE = ? and a.{JOUR} = 1");
  QList<LigneOuverte> lignes;
  if (cache_) {
    // The day's rows kept between passages, filtered as the text below filters them.
    const std::vector<CacheDecision::Ouverture>& jour = cache_->Ouvertures(int(Service), JourSemaine, l.transaction());
    const DateTime h = HeureSQL(Heure).value<DateTime>();
    const DateTime minuit = HeureSQL(DateTime()).value<DateTime>();
    for (const CacheDecision::Ouverture& r : jour) {
      // A missing bound is open on that side. An end of 00:00 passes whatever the time, just as in
      // the SQL condition, and is judged again when the slots are collected.
      if (!SansHoraire && !((!r.debut || *r.debut <= h) && (!r.fin || *r.fin >= h || *r.fin == minuit))) continue;
      LigneOuverte o;
      o.debut = (r.debut ? *r.debut : DateTime()).timePart();
      o.fin = (r.fin ? *r.fin : DateTime()).timePart();
      o.prestation = r.prestation;
      o.sansLecteur = r.sansLecteur;
      o.lecteur = r.lecteur;
      lignes << o;
    }
    if (lignes.isEmpty()) {
      // The cached rows cover the whole day before the hour filter, so a non-empty day with
      // nothing left means the wrong hour, and an empty one the wrong day.
      if (!jour.empty()) throw EDateTimeAcces(CR_MauvaiseHeure, QString());
      throw EDateTimeAcces(CR_MauvaisJour, QString());
    }
  }
  // The service fills the first placeholder; the time bounds are appended below only if the
  // condition using them is added.
  QVariantList valeurs{int(Service)};
  QString sql = base;
  if (!SansHoraire) {
    // The shared window test: an end of 00:00 lets the slot through here,
    // the collecting below keeps it only when it contains the time.
    sql += S(" and (h.HEURE_DEBUT <= ? or h.HEURE_DEBUT is null)"
             " and (h.HEURE_FIN >= ? or h.HEURE_FIN = ? or h.HEURE_FIN is null)");
    valeurs << HeureSQL(Heure) << HeureSQL(Heure) << HeureSQL(DateTime());
  }
  // Prestations opening at the same time come in the order of their ids.
  sql += S(" order by h.HEURE_DEBUT desc, p.ID");
  if (!cache_) l.Lignes(AvecJour(sql, JourSemaine), valeurs, [&](Statement& st) {
    LigneOuverte o;
    o.debut = dateTime(st.value(0)).timePart();
    o.fin = dateTime(st.value(1)).timePart();
    o.prestation = entier(st, 2);
    o.sansLecteur = st.isNull(3);
    o.lecteur = entier(st, 3);
    lignes << o;
    return true;
  });
  // Reached empty only without the cache, whose branch has already raised. The count ignores hours
  // to tell a closed day from a wrong time.
  if (lignes.isEmpty()) {
    const int ouverteCeJour = l.Entier(
        AvecJour(S("select count(*) from ACCES a join PRESTATION p on a.PRESTATION = p.ID"
                   " where a.REGROUPEMENT = 1 and p.SERVICE = ? and a.{JOUR} = 1"),
                 JourSemaine),
        {int(Service)});
    if (ouverteCeJour > 0) throw EDateTimeAcces(CR_MauvaiseHeure, QString());
    throw EDateTimeAcces(CR_MauvaisJour, QString());
  }

  // duLecteur holds prestations tied to this reader, libres those tied to none, and directs those
  // accepted without looking at the hours.
  QStringList duLecteur, libres, directs;
  bool ouverte = false;
  const qint64 t = millieme(Heure);
  const auto collecter = [&](const QList<LigneOuverte>& choisies) {
    for (const LigneOuverte& o : choisies) {
      // Without hours each row given is accepted, and its reader is not looked at here.
      if (SansHoraire) {
        ajouter(directs, o.prestation);
        ouverte = true;
        continue;
      }
      // A slot 22:00-00:00 read at 23:00 gives start 916, end 0 and time 958: it passed the query
      // but is dropped here, since 958 is beyond 0. A slot with no times gives 0 and 0 and is
      // kept.
      const qint64 debut = millieme(o.debut), fin = millieme(o.fin);
      // The query let a slot ending at 00:00 through; the slot counts only
      // when it contains the time (or has no times at all).
      const bool compte = (debut == 0 && fin == 0) || (debut <= t && t <= fin);
      if (!compte) continue;
      // Set before the reader is looked at, so a slot open now but tied to another reader leads to
      // CR_MauvaisLecteur rather than to an hours refusal.
      ouverte = true;
      // With no reader given, the tie to a reader cannot restrict anything and each open slot
      // counts.
      if (lecteur == 0) ajouter(duLecteur, o.prestation);
      else if (!o.sansLecteur && o.lecteur == lecteur) ajouter(duLecteur, o.prestation);
      else if (o.sansLecteur) ajouter(libres, o.prestation);
    }
  };
  const auto choisir = [&] {
    QStringList c = directs;
    // Prestations tied to no reader are a fallback, used when this reader has none of its own
    // open.
    for (const QString& id : duLecteur.isEmpty() ? libres : duLecteur)
      if (!c.contains(id)) c << id;
    Prestations = c;
  };
  const auto toutCollecter = [&](const QList<LigneOuverte>& choisies) {
    duLecteur.clear();
    libres.clear();
    directs.clear();
    collecter(choisies);
    choisir();
  };

  // Counts prestations, not rows: one prestation with several slots or readers needs no choice, so
  // its rows are all collected as they are.
  QList<int> distinctes;
  for (const LigneOuverte& o : lignes)
    if (!distinctes.contains(o.prestation)) distinctes << o.prestation;
  if (distinctes.size() == 1) {
    toutCollecter(lignes);
  } else {
    QList<LigneOuverte> restreintes;
    for (const LigneOuverte& o : lignes)
      if (!o.sansLecteur && o.lecteur == lecteur) restreintes << o;
    // Rows tied to this reader come first; those without a reader are taken only when there are
    // none.
    if (restreintes.isEmpty())
      for (const LigneOuverte& o : lignes)
        if (o.sansLecteur || o.lecteur == lecteur) restreintes << o;
    if (restreintes.isEmpty()) {
      // The rows all belong to other readers. With hours checked and a reader given, this leaves
      // the list empty and, if a slot holds the time, ends in CR_MauvaisLecteur.
      toutCollecter(lignes);
    } else if (restreintes.size() == 1) {
      toutCollecter(restreintes);
    } else if (Individu && Individu->REGIME != 0) {
      // Several prestations at this reader: those the regime's rules open now.
      QList<int> duRegime;
      // In this grouping VALEUR is the regime and the hours stand on the ACCES row itself, not in
      // HEURE_ACCES. Both bounds are included.
      l.Lignes(AvecJour(S("select distinct a.PRESTATION from ACCES a join PRESTATION p on p.ID = a.PRESTATION"
                          " where a.REGROUPEMENT = 3 and a.VALEUR = ? and p.SERVICE = ? and a.{JOUR} = 1"
                          " and (cast(? as integer) = 1 or (a.DEBUT <= ? and a.FIN >= ?))"),
                        JourSemaine),
               {Individu->REGIME, int(Service), SansHoraire ? 1 : 0, HeureSQL(Heure), HeureSQL(Heure)},
               [&](Statement& st) {
                 duRegime << entier(st, 0);
                 return true;
               });
      duLecteur.clear();
      libres.clear();
      directs.clear();
      // Collecting row by row, without the clearing of toutCollecter, lets the matches add up in
      // the order of the slots.
      for (const LigneOuverte& o : restreintes)
        if (duRegime.contains(o.prestation)) collecter({o});
      choisir();
      // The regime's rules only help to choose: when none of them matches, the reader's slots are
      // collected without them, and the regime causes no refusal here.
      if (Prestations.isEmpty()) toutCollecter(restreintes);
    } else {
      Prestations.clear();
      for (const LigneOuverte& o : restreintes) ajouter(Prestations, o.prestation);
      ouverte = true;
    }
  }
  if (Prestations.isEmpty())
    throw EDateTimeAcces(ouverte ? CR_MauvaisLecteur : CR_HorsHorairePrestation, QString());
}

// ---------------------------------------------------------------- checks

bool TAllowAcces::calendrierAControler() {
  // Decides whether the count rides on the individual's read. ControleCalendrier repeats the
  // service, rights and setting conditions, so a change to one of them belongs in both.
  return Service == 1 && !SansControleDroits && !DateHeure.isNull() &&
         TAllowAccesGeneralParams::Instance(*DataSet).CalendrierActif;
}

void TAllowAcces::ControleCalendrier() {
  if (Service != 1 || GetIndividu() == 0 || SansControleDroits) return;
  if (!TAllowAccesGeneralParams::Instance(*DataSet).CalendrierActif) return;
  const LuAvecIndividu& lu = luAvecIndividu_;
  // The count read earlier serves only for the same individual and the same day; otherwise it is
  // read again.
  const int n = lu.calendrier && lu.individu == GetIndividu() && lu.moment.datePart() == DateHeure.datePart()
                    ? *lu.calendrier
                    : lecture().Entier(
                          S("select count(*) from CALENDRIER_ACCES where INDIVIDU = ? and JOUR = ? and NOACCES = 1"),
                          {GetIndividu(), JourSQL(DateHeure)});
  if (n > 0) throw EDateTimeAcces(CR_CalendrierNoAcces, QString());
}

// Checks the day's limit, then the tariff's number of days per week. It relies on regime_ and
// tarifCandidat_ being set beforehand: without a candidate tariff the flat-rate rule and the
// weekly limit do not apply.
void TAllowAcces::CheckQuotas() {
  if (GetIndividu() == 0) return;
  LectureDecision& l = lecture();
  const bool forfait = tarifCandidat_ && tarifCandidat_->FORFAIT_TICKET;
  bool midiLie = false;
  // For meal 2 the restaurant and the cafeteria can share one flat rate. From the restaurant the
  // link holds only if the regime also has a flat-rate tariff on a service 5 prestation; from
  // services 5 and 9 the flat rate itself is enough.
  if (IdRepas == 2 && TAllowAccesGeneralParams::Instance(*DataSet).CafetForfaitMidiLiee) {
    try {
      if (Service == 1 && forfait)
        midiLie = l.Entier(S("select count(*) from TARIF t join PRESTATION p on p.ID = t.PRESTATION"
                             " where t.REGIME = ? and t.FORFAIT_TICKET = 1 and p.SERVICE = 5"),
                           {Individu->REGIME}) > 0;
      else if ((Service == 5 || Service == 9) && forfait)
        midiLie = true;
    } catch (const std::exception&) {
      // A failed look-up counts as not linked, and the quota goes on with the service's own
      // passages.
      midiLie = false;
    }
  }

  int n = 0;
  // A flat rate allows one passage a day, whatever the regime's limit says.
  if (forfait) n = 1;
  else if (Service == 1) n = regime_.NPassageResto;
  else if (Service == 3) n = regime_.NPassagesAcces;
  else if (Service == 5) n = regime_.NPassagesCafeteria;
  else if (Service == 7) n = regime_.NPassagesPhotocopie;
  // 0 means no limit and is turned into 99, the value from which no count is made at all.
  if (n == 0) n = 99;

  const QVariant jour = JourSQL(DateHeure);
  if (n < 99) {
    int compte = 0;
    // Linked, both services are counted together: a lunch already taken in the restaurant gives 1,
    // which reaches the limit of 1 and refuses the cafeteria.
    if (midiLie)
      compte = l.Entier(S("select count(*) from PASSAGE where INDIVIDU = ? and JOUR = ? and (REFUS = 0 or FORCED = 1)"
                          " and (IDREPAS = 2 and (SERVICE = 1 or SERVICE = 5))"),
                        {GetIndividu(), jour});
    else if (Service == 1 && reservationALireSansInstruction()) {
      // The reservation the lunch's check reads later comes with the count.
      resaLue_ = ResaLue{};
      // RDB$DATABASE has a single row, so the left join returns the count even when there is no
      // reservation, its columns then being null. The first five values serve the count and the
      // last three the reservation. A Prestation of 0 counts the service's passages for any
      // prestation.
      lecture().Lignes(S("select (select count(*) from PASSAGE where INDIVIDU = ? and JOUR = ?"
                         " and (REFUS = 0 or FORCED = 1) and SERVICE = ? and (cast(? as integer) = 0 or PRESTATION = ?)),"
                         " r.ID, r.MONTANT, r.PORTE_MONNAIE, r.AIDE from RDB$DATABASE left join (") +
                           S(SelectReservation) + S(") r on 1 = 1"),
                       {GetIndividu(), jour, int(Service), Prestation, Prestation, Prestation, jour, GetIndividu()},
                       [&](Statement& st) {
                         compte = entier(st, 0);
                         resaLue_.lue = true;
                         resaLue_.trouvee = !st.isNull(1);
                         if (resaLue_.trouvee) resaLue_.resa = lireReservation(st, 1);
                         return false;
                       });
      // These are the keys CheckReservationRepas compares before using the row; if one has changed
      // since, it reads again.
      resaLue_.individu = GetIndividu();
      resaLue_.prestation = Prestation;
      resaLue_.jour = DateHeure.datePart();
      resaLue_.repas = IdRepas;
    } else
      compte = l.Entier(S("select count(*) from PASSAGE where INDIVIDU = ? and JOUR = ? and (REFUS = 0 or FORCED = 1)"
                          " and SERVICE = ? and (cast(? as integer) = 0 or PRESTATION = ?)"),
                        {GetIndividu(), jour, int(Service), Prestation, Prestation});
    // The count does not include the passage being decided. With a limit of 2, one earlier passage
    // lets it in and two refuse it.
    if (compte >= n) throw EAccesException(CR_BadgeDejaPasse, QString());
  }

  if (Service == 3 || !tarifCandidat_) return;
  const int parSemaine = tarifCandidat_->NB_JOUR_SEM;
  // 0 and 7 both mean that each day of the week is allowed, so nothing is counted.
  if (parSemaine <= 0 || parSemaine == 7) return;
  // Goes back to Monday: a Wednesday (3) moves by -2 days and a Sunday (7) by -6, so Sunday closes
  // the week.
  const DateTime lundi = DateHeure.datePart().addDays(1 - DateHeure.isoDayOfWeek());
  const QVariant debut = JourSQL(lundi), fin = JourSQL(lundi.addDays(6));
  int jours = 0;
  if (midiLie)
    jours = l.Entier(S("select count(distinct JOUR) from PASSAGE where INDIVIDU = ? and JOUR between ? and ?"
                       " and (REFUS = 0 or FORCED = 1) and (IDREPAS = 2 and (SERVICE = 1 or SERVICE = 5))"),
                     {GetIndividu(), debut, fin});
  else
    jours = l.Entier(S("select count(distinct JOUR) from PASSAGE where INDIVIDU = ? and JOUR between ? and ?"
                       " and (REFUS = 0 or FORCED = 1) and SERVICE = 1 and (cast(? as integer) = 0 or PRESTATION = ?)"),
                     {GetIndividu(), debut, fin, Prestation, Prestation});
  // Distinct days are compared, not passages. With 4 days a week and passages from Monday to
  // Thursday, Friday is refused.
  if (jours >= parSemaine) throw EAccesException(CR_QuotaSemaine, QString());
}

// Limits the passages of a prestation for one day, all individuals together. No places set means
// no limit, and a forced passage is let through. For a reservation, the day counted is that of the
// meal.
void TAllowAcces::ControleQuotaJour() {
  if (Force || InfoPrestation.NB_PLACE <= 0) return;
  const int n = lecture().Entier(S("select count(*) from PASSAGE where PRESTATION = ? and SERVICE = ? and JOUR = ?"
                                   " and (REFUS = 0 or FORCED = 1)"),
                                 {InfoPrestation.ID, int(Service), JourSQL(GetDateHeurePassage())});
  if (n >= InfoPrestation.NB_PLACE) {
    // Set before raising, because the caller reads this flag to know that the refusal is to be
    // recorded.
    RefusEnregistrable = true;
    throw EAccesException(CR_QuotaPrestationJour, QString());
  }
}

bool TAllowAcces::reservationALire() {
  // Whether the reservation has to be looked for. A meal whose RESA_POSSIBLE is not 1 rules it
  // out, unless reservations by day are active. If the settings cannot be read the answer is yes,
  // so the check is not skipped by an error.
  try {
    if (!TReservation::ReservationActive(*DataSet)) return false;
    // The flag read along with the meal is used when it belongs to IdRepas, which spares a
    // statement.
    if (!TReservation::ResaJoursActif(*DataSet) && IdRepas != 0 &&
        (IdRepas == repasLu_ ? resaPossibleLu_
                             : lecture().Entier(S("select RESA_POSSIBLE from REPAS where ID = ?"), {IdRepas})) != 1)
      return false;
  } catch (const std::exception&) {
  }
  return true;
}

bool TAllowAcces::reservationALireSansInstruction() {
  // The cautious twin of reservationALire: it does not query REPAS and answers no in doubt. A
  // wrong no costs only the early reading, since CheckReservationRepas then does its own.
  try {
    if (!TReservation::ReservationActive(*DataSet)) return false;
    if (TReservation::ResaJoursActif(*DataSet) || IdRepas == 0) return true;
    return IdRepas == repasLu_ && resaPossibleLu_ == 1;
  } catch (const std::exception&) {
    return false;
  }
}

// `premiere` is the index of the reservation's ID: 0 when SelectReservation runs alone, 1 when the
// day's count comes before it. MONTANT, PORTE_MONNAIE and AIDE must follow in that order.
TAllowAcces::LigneResa TAllowAcces::lireReservation(Statement& st, int premiere) {
  LigneResa r;
  r.ID = entier(st, premiere);
  r.MONTANT = st.isNull(premiere + 1) ? Money() : st.value(premiere + 1).value<Money>();
  r.PORTE_MONNAIE = entier(st, premiere + 2);
  // The aid is kept only when aids are managed per passage; otherwise it is zero even if the row
  // holds one.
  r.AIDE = !st.isNull(premiere + 3) && TQuotientfamilialParams::UseAideParPassage()
               ? st.value(premiere + 3).value<Money>()
               : Money();
  return r;
}

void TAllowAcces::prendreReservation(const LigneResa& r) {
  if (!ResaDone) ResaDone = std::make_unique<TResaDone>();
  ResaDone->ID = r.ID;
  ResaDone->MONTANT = r.MONTANT;
  ResaDone->PORTE_MONNAIE = r.PORTE_MONNAIE;
  ResaDone->AIDE = r.AIDE;
}

// Looks for the day's unused reservation and stores it in ResaDone. Without one, the passage is
// refused only when the tariff makes reservation compulsory on that week day and reservation
// refusals are not lifted.
void TAllowAcces::CheckReservationRepas() {
  ReservationControlee = true;
  if (!reservationALire()) return;
  bool trouvee = false;
  const ResaLue& lue = resaLue_;
  // A result of "none found" is reused as well, so the absence of a reservation is not queried
  // twice.
  if (lue.lue && lue.individu == GetIndividu() && lue.prestation == Prestation &&
      lue.jour == DateHeure.datePart() && lue.repas == IdRepas) {
    trouvee = lue.trouvee;
    if (trouvee) prendreReservation(lue.resa);
  } else {
    lecture().Lignes(S(SelectReservation), {Prestation, JourSQL(DateHeure), GetIndividu()}, [&](Statement& st) {
      trouvee = true;
      prendreReservation(lireReservation(st, 0));
      return false;
    });
  }
  if (trouvee) return;
  if (Tarif && Tarif->JourBloquant(JourSemaine) && !SansRefusResa)
    throw EAccesException(CR_ReservationObligatoire, QString());
}

// Works out the occupancy after the passage without storing it; the recording applies the move.
// NB_RESERVATION holds the current occupancy, and its unset value of -1 counts as 0. With NB_PLACE
// at 0 nothing is computed.
void TAllowAcces::ControleCapacite() {
  if (InfoPrestation.NB_PLACE == 0) return;
  const int occupes = std::max(InfoPrestation.NB_RESERVATION, 0);
  if (Lecteur && Lecteur->ENTREE) {
    MouvementOccupation = 1;
    Occupation = occupes + 1;
    // With 50 places, the 50th entry gives 50 and passes; the next gives 51 and is refused.
    if (Occupation > InfoPrestation.NB_PLACE) throw EDateTimeAcces(CR_ParkingComplet, QString());
    // A row here means the individual has entered and not yet left, so a second entry is refused.
    if (InfoPrestation.CONTROLE_PARITE &&
        lecture().Entier(S("select count(*) from CONTROLE_PARITE where PRESTATION = ? and INDIVIDU = ?"),
                         {InfoPrestation.ID, GetIndividu()}) > 0)
      throw EDateTimeAcces(CR_BadgeDejaPasse, QString());
  } else {
    // An exit is not refused by this check: it tests neither the places nor the parity.
    MouvementOccupation = -1;
    Occupation = occupes - 1;
  }
}

// Reads the badge's row and changes nothing in it. The order of the tests sets the message: an
// unknown badge first, then an inactive one, then one already used. Service 7 does not accept
// these badges at all.
void TAllowAcces::CheckBadgeJetable() {
  if (Service == 7) throw EAccesException(CR_BadgeJetableInterdit, QString());
  bool trouve = false, actif = false, utilise = false;
  lecture().Lignes(S("select ACTIF, DATE_UTILISATION from BADGE_JETABLE_GESTION where BADGE = ?"), {Badge->Numero},
                   [&](Statement& st) {
                     trouve = true;
                     // A null ACTIF counts as active; only a stored 0 disables the badge.
                     actif = st.isNull(0) || st.value(0).toInt() != 0;
                     utilise = !st.isNull(1);
                     return false;
                   });
  if (!trouve) throw EAccesException(CR_BadgeInconnu, QString());
  if (!actif) throw EAccesException(CR_BadgeInvalide, QString());
  if (utilise) throw EAccesException(CR_BadgeUsage, QString());
}

// Finds the latest refusal at this reader that is not yet forced, then runs the whole decision
// again for its individual with the rights, finance and reservation refusals lifted. Other
// refusals can still stop it.
void TAllowAcces::ForcerRefus() {
  const int lecteur = Lecteur ? Lecteur->ID : 0;
  const DateTime moment = GetDateHeurePassage();
  // The refusal to force is looked for on the passage's own day: a catch-up
  // import forces refusals of the day it replays.
  int id = 0, individu = 0, badge = 0;
  // DelaiForcage is in seconds: with 60, forcing at 12:00:30 considers refusals later than
  // 11:59:30. The newest is taken, and a refusal whose PASSAGE column is already filled is left
  // out.
  lecture().Lignes(S("select first 1 ID, INDIVIDU, BADGE from PASSAGE where LECTEUR = ?"
                     " and (REFUS > 0 and coalesce(FORCED, 0) <> 1) and TYPEBADGE = 0 and JOUR = ? and HEURE > ?"
                     " and (PASSAGE = 0 or PASSAGE is null) order by HEURE desc"),
                   {lecteur, JourSQL(moment), HeureSQL(moment.timePart().addSecs(-DelaiForcage))},
                   [&](Statement& st) {
                     id = entier(st, 0);
                     individu = entier(st, 1);
                     badge = entier(st, 2);
                     return false;
                   });
  if (id == 0) throw EAccesException(CR_PasDePassage, QString());
  PassageForce = id;
  SetIndividu(individu);
  // The technical badge takes on the number and type of the refused customer, so that the inner
  // Decider runs as for an ordinary passage.
  Badge->Numero = badge;
  Badge->TypeBadge = BadgeClient;
  SansControleDroits = true;
  SansRefusFinance = true;
  SansRefusResa = true;
  Decider();
  if (!Autorise) {
    // The inner code is copied before raising, because it supplies the message while the exception
    // itself carries CR_RefusAutorisation. The badge becomes technical again, since no customer's
    // passage was let in.
    const tCodeRefus interieur = CodeRefus;
    Badge->TypeBadge = BadgeTechnique;
    throw EAccesException(CR_RefusAutorisation, TexteCodeRefus(interieur));
  }
  // Set only once the inner decision has authorised the passage.
  Force = true;
}

// ---------------------------------------------------------------- class functions

namespace {
// A slot serves a meal when it starts within the meal's hours (start
// included, end excluded) or starts at or before its start and ends after it.
constexpr const char* PrestationsRepas =
    " select p.ID as PRESTATION, p.DESIGNATION from REPAS r, HEURE_ACCES h, PRESTATION p"
    " left join ACCES a on a.VALEUR = p.ID where a.REGROUPEMENT = 1 and h.ACCES = a.ID"
    " and (((h.HEURE_DEBUT >= r.HEURE_DEBUT) and (h.HEURE_DEBUT < r.HEURE_FIN))"
    " or ((h.HEURE_DEBUT <= r.HEURE_DEBUT) and (h.HEURE_FIN > r.HEURE_DEBUT)))"
    " and p.SERVICE = 1 and r.ID = ";
}  // namespace

// Returns the lowest id among the matching prestations. A day outside 1 to 7 adds no condition, so
// -1 here means any day.
int TAllowAcces::GetPrestationRepas(TZylClientDataSet& q, int repas, int jour) {
  LectureDecision l(q);
  // For a meal from 11:30 to 13:30, a slot 11:00-12:00 matches because it runs past 11:30, while
  // one starting at 13:30 does not.
  QString sql = S(PrestationsRepas) + S("?");
  if (jour >= 1 && jour <= 7) sql += S(" and a.") + ColonneJour(jour) + S(" = 1 ");
  sql += S(" order by p.ID");
  const int prestation = l.Entier(sql, {repas});
  if (prestation == 0) throw EDateTimeAcces(CR_HorsHorairePrestation, QString());
  return prestation;
}

// Here -1 stands for the decision's own week day, unlike the static form; passing 0 is what leaves
// the day open.
int TAllowAcces::GetPrestationRepas(int repas, int jour) {
  if (!DataSet) throw Error(S("La décision n'a pas de jeu de données de travail"));
  return GetPrestationRepas(*DataSet, repas, jour == -1 ? JourSemaine : jour);
}

// The meal's number is written into the text rather than bound, as the caller receives a text with
// no values beside it. There is no order by either.
QString TAllowAcces::GetSQLPrestationsRepas(int repas, int jour) {
  QString sql = S(PrestationsRepas) + QString::number(repas);
  if (jour >= 1 && jour <= 7) sql += S(" and a.") + ColonneJour(jour) + S(" = 1 ");
  return sql;
}

// The reverse search, with the same overlap rule between slot and meal. The week day is not looked
// at, and the lowest meal id wins when several overlap.
int TAllowAcces::GetRepasPrestation(TZylClientDataSet& q, int prestation) {
  LectureDecision l(q);
  return l.Entier(S("select first 1 r.ID from REPAS r, HEURE_ACCES h, ACCES a"
                    " where a.REGROUPEMENT = 1 and a.VALEUR = ? and h.ACCES = a.ID"
                    " and (((h.HEURE_DEBUT >= r.HEURE_DEBUT) and (h.HEURE_DEBUT < r.HEURE_FIN))"
                    " or ((h.HEURE_DEBUT <= r.HEURE_DEBUT) and (h.HEURE_FIN > r.HEURE_DEBUT)))"
                    " order by r.ID"),
                  {prestation});
}

// Both bounds are included: where one meal ends at 14:00 and the next begins then, 14:00 gives the
// one with the lower id. An error gives 0, which the caller cannot tell from no meal.
int TAllowAcces::GetRepasHeure(TZylClientDataSet& q, DateTime heure) {
  try {
    LectureDecision l(q);
    return l.Entier(S("select first 1 ID from REPAS where HEURE_DEBUT <= ? and HEURE_FIN >= ? order by ID"),
                    {HeureSQL(heure), HeureSQL(heure)});
  } catch (const std::exception&) {
    return 0;
  }
}
