// The reservation rules on the school's copy: meal 12290 runs 11:30-13:30
// with a booking window of 14:00 to 10:00 over midnight, meal 12291 the same
// hours without a window; the lunch (prestation 1) opens every day at
// 11:00-14:00. Tuesday 4 February 2025 is the day of booking unless said.
#include "access/acces_exception.h"
#include "access/decision_test_support.h"
#include "platform/testing/qt_printers.h"
#include <functional>
#include <gtest/gtest.h>

namespace {

// The window of 12290 starts at 14:00 and ends at 10:00: an end earlier than the start is what
// makes it run over midnight. 12292 has RESA_POSSIBLE at 0, for the refusal with 36. The rows go
// in before a case's own statements, so a case can build on them. Times sit on 1899-12-30, the
// zero day of a stored date-time.
const std::vector<const char*> Repas = {
    "insert into REPAS (ID, DESIGNATION, HEURE_DEBUT, HEURE_FIN, HDEB_RESA, HFIN_RESA, RESA_POSSIBLE) values (12290,"
    " 'Midi fenêtre', '1899-12-30 11:30:00', '1899-12-30 13:30:00', '1899-12-30 14:00:00', '1899-12-30 10:00:00', 1)",
    "insert into REPAS (ID, DESIGNATION, HEURE_DEBUT, HEURE_FIN, RESA_POSSIBLE) values (12291, 'Midi libre',"
    " '1899-12-30 11:30:00', '1899-12-30 13:30:00', 1)",
    "insert into REPAS (ID, DESIGNATION, HEURE_DEBUT, HEURE_FIN, RESA_POSSIBLE) values (12292, 'Sans réservation',"
    " '1899-12-30 11:30:00', '1899-12-30 13:30:00', 0)",
};

// One computation of the meal day: the extra rows, the arguments and the outcome. A refusal leaves
// the expected date null, since the test then looks only at the code and the exception's class.
struct CasJour {
  const char* nom;
  std::vector<const char*> semis;
  int repas;
  int regime;
  DateTime moment;
  int code;           // 0: accepted
  DateTime dateRepas;  // when accepted
};
// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const CasJour& c, std::ostream* os) { *os << c.nom; }

// A day of the month of booking, at midnight unless a time is given. The default matters for
// expected values: a meal date is compared as a bare day, so J(5) matches the 5th and J(5, 9)
// would not.
DateTime J(int jour, int heure = 0, int minute = 0) { return Fevrier(jour, heure, minute); }

class JourRepasTest : public DecisionTest, public ::testing::WithParamInterface<CasJour> {};

TEST_P(JourRepasTest, GivesTheMealDay) {
  const CasJour& c = GetParam();
  semer(Repas);
  // The case's statements run after the common meals and before the computation, which reads its
  // settings and windows from the same tables.
  semer(c.semis);
  TTestReservation r(nullptr, Ecole::Recherche::VidalTom);
  int prestation = 0;
  if (c.code == 0) {
    EXPECT_EQ(r.CalculJourRepas(c.repas, c.regime, 0, prestation, aux, q, c.moment), c.dateRepas);
    // The variable went in as 0, so the 1 shows that the computation itself chose the lunch,
    // whether by the meal's hours or by a reservation-days window.
    EXPECT_EQ(prestation, 1);
    return;
  }
  try {
    r.CalculJourRepas(c.repas, c.regime, 0, prestation, aux, q, c.moment);
    // FAIL returns from the test without throwing, so the handler below sees only a real refusal.
    FAIL() << "accepted";
  } catch (const EAccesException& e) {
    EXPECT_EQ(int(e.Code()), c.code);
    // Checked in both directions: 27 and 33 must come as EDateTimeAcces, and the other refusals
    // must not.
    EXPECT_EQ(dynamic_cast<const EDateTimeAcces*>(&e) != nullptr, c.code == 27 || c.code == 33);
  }
}

// Window bounds are week days written as dates counted from 1899-12-30: one day later is Monday,
// three days later (1900-01-02) Wednesday, six days later (1900-01-05) Saturday. JOUR_RESERVER
// uses the same numbers, so 4 is Thursday. The existing rows are deleted first so that only these
// two windows can answer.
const std::vector<const char*> ResaJours = {
    "update PARAM_APPLI set USE_RESA_JOURS = 1",
    "delete from RESA_JOURS",
    // Monday 14:00 to Wednesday 10:00 books Thursday.
    "insert into RESA_JOURS (JOUR_RESERVER, PRESTATION, LECTEUR, DEBUT, FIN) values (4, 1, 0,"
    " '1899-12-31 14:00:00', '1900-01-02 10:00:00')",
    // Saturday 08:00 to Monday 09:00, over the end of the week, books Monday.
    "insert into RESA_JOURS (JOUR_RESERVER, PRESTATION, LECTEUR, DEBUT, FIN) values (1, 1, 0,"
    " '1900-01-05 08:00:00', '1899-12-31 09:00:00')",
};

// Without a window the meal's start is the turning point: 11:29 books the same day, 11:30 exactly
// is refused with 15, 11:31 books the next day. Closed days are then skipped: Friday 7 at 12:00
// would give Saturday 8 but moves to Monday 10, and the four-day regime moves from Wednesday 5 to
// Thursday 6. In the reservation-days mode, Wednesday 5 at 12:00 falls after the first window's
// end and before the second's start, hence 15. Names may hold only letters, digits and
// underscores, and must differ from each other.
INSTANTIATE_TEST_SUITE_P(
    Ecole, JourRepasTest,
    ::testing::Values(
        CasJour{"window_after_the_meal_books_tomorrow", {}, 12290, 0, J(4, 15, 0), 0, J(5)},
        CasJour{"window_closed_before_the_meal", {}, 12290, 0, J(4, 10, 30), 15, {}},
        CasJour{"window_over_midnight_books_today", {}, 12290, 0, J(4, 9, 0), 0, J(4)},
        CasJour{"no_window_at_the_meal_start", {}, 12291, 0, J(4, 11, 30), 15, {}},
        CasJour{"no_window_after_the_start", {}, 12291, 0, J(4, 11, 31), 0, J(5)},
        CasJour{"no_window_before_the_start", {}, 12291, 0, J(4, 11, 29), 0, J(4)},
        CasJour{"friday_books_monday", {}, 12291, Ecole::Regime::Forfait5, J(7, 12, 0), 0, J(10)},
        CasJour{"four_day_regime_skips_wednesday", {}, 12291, Ecole::Regime::Forfait4, J(4, 12, 0), 0, J(6)},
        CasJour{"meal_without_reservation", {}, 12292, 0, J(4, 9, 0), 36, {}},
        CasJour{"regime_without_rule_at_the_meal", {}, 12291, Ecole::Regime::Externe, J(4, 9, 0), 27, {}},
        CasJour{"regime_closed_all_week", {"update ACCES set LUNDI = 0, MARDI = 0, MERCREDI = 0, JEUDI = 0,"
                                           " VENDREDI = 0 where ID = 3"},
                12291, Ecole::Regime::Forfait5, J(4, 9, 0), 33, {}},
        CasJour{"reservation_days_window", ResaJours, 12291, 0, J(4, 9, 0), 0, J(6)},
        CasJour{"reservation_days_window_over_the_week_end", ResaJours, 12291, 0, J(8, 9, 0), 0, J(10)},
        CasJour{"reservation_days_outside_every_window", ResaJours, 12291, 0, J(5, 12, 0), 15, {}}),
    [](const ::testing::TestParamInfo<CasJour>& i) { return std::string(i.param.nom); });

// The individual's and the prestation's limits, with meal 12291 booked on
// Tuesday at 09:00 for the same day: the lunch's slots make it the meal
// "Midi" (2), which the limits count.
struct CasLimite {
  const char* nom;
  std::vector<const char*> semis;
  int code;
  // Compared whole, trailing space included, and only when a refusal is thrown; accepted cases
  // leave it empty.
  const char* message;
  int nombre = 1;  // the bookings about to be written at once
};
void PrintTo(const CasLimite& c, std::ostream* os) { *os << c.nom; }

class LimiteReservationTest : public DecisionTest, public ::testing::WithParamInterface<CasLimite> {};

// Booked on 1 February for the meal of the 4th: it shares the meal date and the meal kind 2 with
// the booking under test, not the day it was made. REFUS 0 makes it count, unlike the refused row
// one case inserts.
const char* DejaReserve = "insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, REFUS, FORCED, IDREPAS,"
                          " DATE_REPAS_RESA) values (12295, '2025-02-01', '1899-12-30 09:00:00', 150, 4, 1, 0, 0, 2,"
                          " '2025-02-04')";
// Same meal and day but another individual, so it uses up the prestation's room and leaves the
// tested individual's own count at zero.
const char* AutreReserve = "insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, REFUS, FORCED, IDREPAS,"
                           " DATE_REPAS_RESA) values (12296, '2025-02-01', '1899-12-30 09:00:00', 3, 4, 1, 0, 0, 2,"
                           " '2025-02-04')";

TEST_P(LimiteReservationTest, Applies) {
  const CasLimite& c = GetParam();
  const LocaleScope francais;  // the meal date in the message is written in the workstation's language
  semer(Repas);
  semer(c.semis);
  TReservation r(nullptr, Ecole::Recherche::VidalTom);
  // Must be set before the computation, which checks the limits as its last step.
  r.NbReservations = c.nombre;
  // Both are passed by reference and rewritten: the meal row 12291 goes in and the meal kind comes
  // out.
  int repas = 12291, prestation = 0;
  try {
    // Regime 0 keeps regime rules out of the choice of day, yet the limits still follow REGIME row
    // 3, as the cases that update it show.
    const DateTime jour = r.CalculerReservation(repas, 0, 0, prestation, aux, q, J(4, 9, 0));
    // Reached only on acceptance, so a case expecting a refusal fails here and shows the day
    // granted. An unexpected refusal fails in the handler instead, where its code is compared with
    // 0.
    EXPECT_EQ(c.code, 0) << "accepted for " << jour.debugString().toStdString();
    EXPECT_EQ(jour, J(4));
  } catch (const EAccesException& e) {
    EXPECT_EQ(int(e.Code()), c.code);
    EXPECT_EQ(e.message(), U(c.message));
  }
}

// Stored bookings and those about to be written are added, and the sum may reach the limit but not
// pass it. With one stored and NPASSAGERESTO 2, one more gives 2 and passes, while two at once
// give 3 and are refused with 24. NB_RESERVATION follows the same sum over the individuals.
// Without RESA_MULTIPLE, two at once are refused with 16 even when nothing is stored.
INSTANTIATE_TEST_SUITE_P(
    Ecole, LimiteReservationTest,
    ::testing::Values(
        CasLimite{"first_reservation", {}, 0, ""},
        CasLimite{"second_reservation_without_multiple", {DejaReserve}, 16, "Déjà réservé. mar. 4 févr."},
        CasLimite{"refused_reservation_does_not_count",
                  {"insert into PASSAGE (ID, JOUR, INDIVIDU, SERVICE, PRESTATION, REFUS, FORCED, IDREPAS,"
                   " DATE_REPAS_RESA) values (12295, '2025-02-01', 150, 4, 1, 15, 0, 2, '2025-02-04')"},
                  0, ""},
        CasLimite{"multiple_under_the_regime_limit",
                  {"update REGIME set RESA_MULTIPLE = 1, NPASSAGERESTO = 2 where ID = 3", DejaReserve}, 0, ""},
        CasLimite{"multiple_at_the_regime_limit",
                  {"update REGIME set RESA_MULTIPLE = 1, NPASSAGERESTO = 1 where ID = 3", DejaReserve}, 24,
                  "Capacité dépassée. "},
        CasLimite{"multiple_with_limit_zero_is_unlimited",
                  {"update REGIME set RESA_MULTIPLE = 1, NPASSAGERESTO = 0 where ID = 3", DejaReserve}, 0, ""},
        CasLimite{"prestation_full", {"update PRESTATION set NB_RESERVATION = 1 where ID = 1", AutreReserve}, 24,
                  "Capacité dépassée. "},
        CasLimite{"prestation_with_room", {"update PRESTATION set NB_RESERVATION = 2 where ID = 1", AutreReserve}, 0,
                  ""},
        CasLimite{"two_at_once_without_multiple", {}, 16, "Déjà réservé. mar. 4 févr.", 2},
        CasLimite{"two_at_once_over_the_regime_limit",
                  {"update REGIME set RESA_MULTIPLE = 1, NPASSAGERESTO = 2 where ID = 3", DejaReserve}, 24,
                  "Capacité dépassée. ", 2},
        CasLimite{"two_at_once_within_the_regime_limit",
                  {"update REGIME set RESA_MULTIPLE = 1, NPASSAGERESTO = 3 where ID = 3", DejaReserve}, 0, "", 2},
        CasLimite{"two_at_once_over_the_prestation_room",
                  {"update REGIME set RESA_MULTIPLE = 1, NPASSAGERESTO = 0 where ID = 3",
                   "update PRESTATION set NB_RESERVATION = 2 where ID = 1", AutreReserve},
                  24, "Capacité dépassée. ", 2}),
    [](const ::testing::TestParamInfo<CasLimite>& i) { return std::string(i.param.nom); });

// The stored booking makes the limits refuse, but they run after the meal kind and the prestation
// are found. Both reference arguments must therefore hold their new values although the call
// throws.
TEST_F(DecisionTest, FailedReservationStillGivesTheMealFound) {
  semer(Repas);
  semer({DejaReserve});
  TReservation r(nullptr, Ecole::Recherche::VidalTom);
  int repas = 12291, prestation = 0;
  EXPECT_THROW(r.CalculerReservation(repas, 0, 0, prestation, aux, q, J(4, 9, 0)), EAccesException);
  // The lunch's slots (11:00-14:00) serve the meal "Midi" first.
  EXPECT_EQ(repas, 2);
  EXPECT_EQ(prestation, 1);
}

TEST_F(DecisionTest, ManualBookingChecks) {
  semer(Repas);
  semer({"insert into CONGE (DEBUT, FIN, DESIGNATION) values ('2025-02-06', '2025-02-07', 'Pont')"});
  // (Saturday the 8th is no holiday.)
  TReservation r(nullptr, Ecole::Recherche::VidalTom);
  // Turns the outcome into one text: empty when accepted, the code and message for an access
  // refusal, "- " and the message for a plain Error, which carries no code.
  const auto erreur = [&](bool manuel, DateTime moment, DateTime jour) -> QString {
    try {
      r.VerifierReservation(12291, q, manuel, 1, moment, jour);
      return QString();
    } catch (const Error& e) {
      const auto* acces = dynamic_cast<const EAccesException*>(&e);
      return (acces ? QString::number(acces->Code()) + U(" ") : U("- ")) + e.message();
    }
  };
  EXPECT_EQ(erreur(false, J(4, 9, 0), J(3)), U("- Date depassé"));
  // The meal's end, 13:30, still counts as during the meal: 13:31 is refused and 13:30 on the next
  // line is accepted.
  EXPECT_EQ(erreur(false, J(4, 13, 31), J(4)), U("- Le repas est terminé"));
  EXPECT_EQ(erreur(false, J(4, 13, 30), J(4)), QString());
  EXPECT_EQ(erreur(false, J(4, 9, 0), J(6)), U("62 Jour férié. "));
  // The same holiday is refused with 62 at a terminal but let through when typed by hand.
  EXPECT_EQ(erreur(true, J(4, 9, 0), J(6)), QString());
  EXPECT_EQ(erreur(false, J(4, 9, 0), J(8)), QString());
  try {
    // A meal with RESA_POSSIBLE at 0 is refused even by hand, so `manuel` lifts the holiday check
    // and not this one.
    r.VerifierReservation(12292, q, true, 1, J(4, 9, 0), J(5));
    FAIL() << "accepted";
  } catch (const EAccesException& e) {
    EXPECT_EQ(int(e.Code()), 36);
  }
}

// Both ends of a period belong to it: the 17th and the 28th are holidays, the 16th and 1 March are
// not. For the row without end, the days on either side of 1 May prove that it neither stretches
// forward nor reaches back.
TEST_F(DecisionTest, HolidayWithoutEndIsItsFirstDay) {
  // The school's winter holidays (17-28 February) and Labour Day, kept without end.
  struct {
    DateTime jour;
    bool conge;
  } const cas[] = {{J(16), false}, {J(17), true}, {J(28), true},
                   {DateTime::fromDate(2025, 3, 1), false}, {DateTime::fromDate(2025, 4, 30), false},
                   {DateTime::fromDate(2025, 5, 1), true}, {DateTime::fromDate(2025, 5, 2), false}};
  for (const auto& c : cas) EXPECT_EQ(TConge::EstConge(q, c.jour), c.conge) << c.jour.debugString().toStdString();
}

TEST_F(DecisionTest, ReservationDaysAtAReader) {
  // Two windows with identical hours, so only the reader decides between them: reader 0 stands for
  // any reader and books Thursday with prestation 1, reader 12297 books Friday with prestation 2.
  semer({"delete from RESA_JOURS","insert into RESA_JOURS (JOUR_RESERVER, PRESTATION, LECTEUR, DEBUT, FIN) values (4, 1, 0,"
         " '1899-12-31 14:00:00', '1900-01-02 10:00:00')",
         "insert into RESA_JOURS (JOUR_RESERVER, PRESTATION, LECTEUR, DEBUT, FIN) values (5, 2, 12297,"
         " '1899-12-31 14:00:00', '1900-01-02 10:00:00')"});
  const auto jour = [&](int lecteur, int& prestation) {
    // Reset before each call, so that the prestation checked afterwards comes from that call and
    // not from the one before.
    prestation = 0;
    return TResaJourList::JourResaJours(q, prestation, lecteur, J(4, 9, 0));
  };
  int p = 0;
  // Its own reader's window first; then any reader's.
  EXPECT_EQ(jour(12297, p), J(7));
  EXPECT_EQ(p, 2);
  // Reader 12298 has no window of its own and falls back on the one open to any reader.
  EXPECT_EQ(jour(12298, p), J(6));
  EXPECT_EQ(p, 1);
  EXPECT_EQ(jour(0, p), J(6));
  // The window starts strictly after its start.
  EXPECT_TRUE(TResaJourList::JourResaJours(q, p, 0, J(3, 14, 0)).isNull());
  // One minute later the same Monday is inside the window and books Thursday the 6th.
  EXPECT_EQ(TResaJourList::JourResaJours(q, p, 0, J(3, 14, 1)), J(6));
  // The booking day itself when it is the day booked.
  exec(U("delete from RESA_JOURS"));
  // Day 2 is Tuesday, the day of the booking itself, and the answer is the 4th rather than the
  // Tuesday a week later.
  exec(U("insert into RESA_JOURS (JOUR_RESERVER, PRESTATION, LECTEUR, DEBUT, FIN) values (2, 1, 0,"
         " '1899-12-31 14:00:00', '1900-01-02 10:00:00')"));
  EXPECT_EQ(TResaJourList::JourResaJours(q, p, 0, J(4, 9, 0)), J(4));
  // A first window of another reader refuses.
  exec(U("update RESA_JOURS set LECTEUR = 12297"));
  try {
    TResaJourList::JourResaJours(q, p, 12298, J(4, 9, 0));
    FAIL() << "accepted";
  } catch (const EAccesException& e) {
    EXPECT_EQ(int(e.Code()), 15);
  }
}

// A reservation reader: the decision's date becomes the meal date, the week
// day and the time those of the booking.
TEST_F(DecisionTest, ReservationReaderDecidesForTheMealDay) {
  semer(Repas);
  // Service 4 is switched on and the reader is tied to meal 12290, whose booking window decides
  // both outcomes below.
  semer({"update SERVICE set ACTIF = 1 where ID = 4",
         "insert into LECTEUR (ID, DESIGNATION, SERVICE, ENTREE, REPAS) values (12293, 'Borne', 4, 1, 12290)"});
  TAllowAcces& a = moteur();
  a.Badge->Numero = 1150;
  a.SetLecteur(12293);
  // 15:00 is inside the window that opened at 14:00 and after the day's meal, so the booking takes
  // the 5th.
  a.SetDateHeure(J(4, 15, 0));
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  EXPECT_EQ(a.Service, 4);
  EXPECT_TRUE(a.SansHoraire);
  EXPECT_EQ(a.DateHeure, J(5));
  EXPECT_EQ(a.GetDateHeurePassage(), J(5));
  // Still Tuesday, the day of booking, although DateHeure has moved to Wednesday the 5th.
  EXPECT_EQ(a.JourSemaine, 2);
  EXPECT_EQ(a.Heure, DateTime::fromTime(15, 0));
  EXPECT_EQ(a.Prestation, 1);
  EXPECT_EQ(a.IdRepas, 2);  // the kind of the lunch's slots
  ASSERT_TRUE(a.Reservation);
  EXPECT_EQ(a.Reservation->DateRepas, J(5));

  TAllowAcces& b = moteur();
  b.Badge->Numero = 1150;
  b.SetLecteur(12293);
  // 10:30 lies between the window's end at 10:00 and its next start at 14:00.
  b.SetDateHeure(J(4, 10, 30));
  b.Decider();
  // The engine doesn't let the refusal escape as an exception: Decider returns, and the code and
  // text are read from its fields.
  EXPECT_FALSE(b.Autorise);
  EXPECT_EQ(int(b.CodeRefus), 15);
  EXPECT_EQ(b.Message, U("Réservation fermée. "));
}

}  // namespace
