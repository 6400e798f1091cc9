// The access decision on the school's copy: each scenario adds its rows,
// decides once and reads the outcome and the rows the decision wrote.
#include "access/acces_exception.h"
#include "access/decision_test_support.h"
#include "foundation/data/logger.h"
#include "platform/base/program_state.h"
#include "platform/testing/qt_printers.h"
#include <functional>
#include <gtest/gtest.h>

namespace {

namespace Ind = Ecole::Individu;

// One row of the three decision tables. The first three fields are input: the row's name, the SQL
// run before the decision and the function that sets up the engine. The others are the state
// expected on the engine and in PASSAGE once Decider has returned. Rows are aggregate-initialised
// by position, so a field added or moved here shifts the meaning of every table below.
struct Scenario {
  // Becomes the suffix of the generated test name, so it has to be unique within its suite and
  // hold just letters, digits and underscores, as googletest requires.
  const char* nom;
  // SQL statements run in this order. The row holds plain pointers and owns no text: a statement
  // must be a literal or a string that outlives the tables, such as one kept by garder.
  std::vector<const char*> semis;
  // Called with the engine after the rows are seeded and before Decider, so readers and
  // individuals added by semis can already be looked up.
  std::function<void(TAllowAcces&)> regler;
  bool autorise;
  // Expected CodeRefus. It is not simply zero on success: a presence recorded without going on to
  // a meal is authorised with code 45.
  int code;
  // Compared whole, spaces included: most refusals end with a space, and an unknown badge number
  // is appended after two, as in "Badge inconnu.  123".
  const char* message;
  // Prestation left on the engine, also after a refusal: 1 when the class trip suspension refuses
  // badge 1004, 0 when the badge is unknown and no prestation was reached.
  int prestation;
  // Expected RefusEnregistrable, which does not follow the outcome: it is true for many authorised
  // rows, and false for the authorised presence as well as for an unknown badge.
  bool enregistrable;
  int lignes;  // PASSAGE rows the decision wrote
};
// Googletest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Scenario. Without it a failure would print the raw bytes of the row in place of its name.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.nom; }

// Takes the first list by value, so shared lists such as Choix stay as they are for the next row.
// The statements of b come after those of a, which lets an update or delete in b act on rows that
// a inserted.
std::vector<const char*> plus(std::vector<const char*> a, const std::vector<const char*>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// An individual's badge read at a reader at a moment.
std::function<void(TAllowAcces&)> badge(int numero, int lecteur, DateTime moment, int service = 0) {
  // Captures by value because the function runs long after badge has returned, when the test body
  // calls regler.
  return [=](TAllowAcces& a) {
    a.Badge->Numero = numero;
    // -1 leaves the reader unset, as the no_service row needs, while 0 is still passed on to
    // SetLecteur, as in free_prestation_without_reader.
    if (lecteur >= 0) a.SetLecteur(lecteur);
    // 0 means that no service is given. A given one is applied after the reader, so badge(1004, 1,
    // Lundi, 8) asks for service 8 on top of whatever reader 1 brought.
    if (service) a.SetService(service);
    a.SetDateHeure(moment);
  };
}
// Chains a further setting onto a prepared one: d runs first, so f can add to or replace what d
// has set. The rows use it for engine fields that badge has no argument for, such as
// FormatLecteur, Prestation or SansRefusResa.
template <typename F>
std::function<void(TAllowAcces&)> puis(std::function<void(TAllowAcces&)> d, F f) {
  // Both callables are copied into the closure, since the ones passed in are usually temporaries
  // that are gone when the test runs.
  return [=](TAllowAcces& a) {
    d(a);
    f(a);
  };
}

// Monday 3 February 2025 at noon. The weekday matters as much as the hour: rules are opened by day
// columns such as LUNDI, and the seeded passages of "2025-02-03" count as the same day.
const DateTime Lundi = Fevrier(3, 12, 0);

// Joins the database fixture with the table parameter, so each row of the three suites below runs
// in a fixture object of its own through the same body.
class DecisionScenarioTest : public DecisionTest, public ::testing::WithParamInterface<Scenario> {};

// Seeds, takes the count, sets up the engine, decides and compares. The EXPECT checks let a
// failing row report its wrong fields together instead of stopping at the first.
TEST_P(DecisionScenarioTest, Decides) {
  const Scenario& s = GetParam();
  semer(s.semis);
  // Added after the scenario's own rows, so every scenario has it without naming it.
  semer({RepasPayes});
  // Counted after seeding, so the PASSAGE rows a scenario inserts itself are not taken for rows
  // written by the decision.
  const int avant = passagesEcrits();
  TAllowAcces& a = moteur();
  s.regler(a);
  a.Decider();
  EXPECT_EQ(a.Autorise, s.autorise);
  // Converted to int so that it compares with the plain number of the table and a failure prints
  // that number.
  EXPECT_EQ(int(a.CodeRefus), s.code);
  EXPECT_EQ(a.Message, U(s.message));
  EXPECT_EQ(a.Prestation, s.prestation);
  EXPECT_EQ(a.RefusEnregistrable, s.enregistrable);
  // Only the two presence scenarios expect 1 here; in the others the decision leaves PASSAGE as it
  // found it, authorised or not.
  EXPECT_EQ(passagesEcrits() - avant, s.lignes);
  // The test opens no transaction itself, so one still open here would have been left by the
  // decision. DecisionJoinsTheCallersTransaction holds the opposite case.
  EXPECT_FALSE(sql.InTransaction());
}

// Identification, the search of the prestations, the presence readers.
const std::vector<const char*> LecteurPresence = {
    "insert into LECTEUR (ID, DESIGNATION, SERVICE, ENTREE, SAVE_PRESENCE) values (12210, 'Présence', 1, 1, 1)",
    "insert into PRESTATION_LECTEUR (ID, PRESTATION, LECTEUR) values (12210, 1, 12210)",
};
// Two switches have to be on: the application's and the individual's. Individual 3 then answers to
// 30001, and the person's own number, 1003, is unknown for as long as the temporary badge is
// active.
const std::vector<const char*> BadgeTempo = {
    "update PARAM_APPLI set BADGE_TEMPO_ACTIF = 1",
    "update INDIVIDU set BADGE_TEMPO = 30001, BADGE_TEMPO_ACTIF = 1 where ID = 3",
};

// The refusal tells how far the search got. At 15:00 on Monday, badge 1004 finds its prestation
// open that day but at another time: code 4. On Sunday 9 February, with DIMANCHE set to 0, it is
// the day that is wrong: code 3. When the caller has set the prestation beforehand, there is no
// search and the closed slot gives 33 with that prestation kept. The boarders' rule also gives 4,
// but with prestation 1 and a recordable refusal, since there the prestation was found and its
// rule refused.
INSTANTIATE_TEST_SUITE_P(
    Identification, DecisionScenarioTest,
    ::testing::Values(
        Scenario{"no_service", {}, badge(1004, -1, Lundi), false, 38, "Service non renseigné. ", 0, false, 0},
        Scenario{"lateness_decides_nothing", {}, badge(1004, -1, Lundi, 10), false, 39, "", 0, false, 0},
        Scenario{"ticket_at_the_self", {}, badge(1150, 1, Lundi), true, 0, "", 1, true, 0},
        Scenario{"unknown_badge", {}, badge(123, 1, Lundi), false, 5, "Badge inconnu.  123", 0, false, 0},
        Scenario{"unknown_individual", {},
                 [](TAllowAcces& a) {
                   // With no badge number set, the message stops at "Badge inconnu. ", where the
                   // badge row before it has 123 appended. The refusal is read after Decider, like
                   // the others.
                   a.SetIndividu(9999);
                   a.SetLecteur(1);
                   a.SetDateHeure(Lundi);
                 },
                 false, 5, "Badge inconnu. ", 0, false, 0},
        Scenario{"individual_by_id", {},
                 [](TAllowAcces& a) {
                   // The same person as badge 1003, reached without a badge number.
                   a.SetIndividu(Ind::DupontChloe);
                   a.SetLecteur(1);
                   a.SetDateHeure(Lundi);
                 },
                 true, 0, "", 1, true, 0},
        Scenario{"smart_card_read_as_model_1", {},
                 puis(badge(2000123, 1, Lundi), [](TAllowAcces& a) { a.Badge->FormatLecteur = 1; }), true, 0, "", 1,
                 true, 0},
        Scenario{"smart_card_read_as_other_model", {}, badge(2000123, 1, Lundi), false, 5, "Badge inconnu.  2000123", 0,
                 false, 0},
        Scenario{"plain_badge_read_as_model_1", {},
                 puis(badge(1004, 1, Lundi), [](TAllowAcces& a) { a.Badge->FormatLecteur = 1; }), false, 5,
                 "Badge inconnu.  1004", 0, false, 0},
        Scenario{"temporary_badge_active", BadgeTempo, badge(30001, 1, Lundi), true, 0, "", 1, true, 0},
        Scenario{"own_badge_while_temporary_active", BadgeTempo, badge(1003, 1, Lundi), false, 5,
                 "Badge inconnu.  1003", 0, false, 0},
        Scenario{"temporary_badges_not_in_use", {"update PARAM_APPLI set BADGE_TEMPO_ACTIF = 0"},
                 badge(30001, 1, Lundi), false, 5, "Badge inconnu.  30001", 0, false, 0},
        Scenario{"no_regime", {}, badge(11051, 1, Lundi), false, 12, "Tarif indisponible. ", 0, false, 0},
        Scenario{"presence_without_restaurant_tariff", LecteurPresence, badge(1012, 12210, Lundi), true, 45,
                 "Présence enregistrée. ", 0, false, 1},
        Scenario{"presence_with_restaurant_tariff_goes_on", LecteurPresence, badge(1150, 12210, Lundi), true, 0, "", 1,
                 true, 1},
        Scenario{"open_that_day_not_at_that_time", {}, badge(1004, 1, Fevrier(3, 15, 0)), false, 4, "Mauvaise heure. ",
                 0, false, 0},
        Scenario{"closed_that_day", {"update ACCES set DIMANCHE = 0 where ID = 1"}, badge(1004, 1, Fevrier(9, 12, 0)),
                 false, 3, "Mauvais Jour. ", 0, false, 0},
        Scenario{"linked_prestation_at_its_reader", DeuxDejeuners, badge(12200, 12204, Lundi), true, 0, "", 12200, true,
                 0},
        Scenario{"free_prestation_at_another_reader", DeuxDejeuners, badge(12200, 12205, Lundi), true, 0, "", 12201,
                 true, 0},
        Scenario{"free_prestation_without_reader", DeuxDejeuners, badge(12200, 0, Lundi, 1), true, 0, "", 12201, true,
                 0},
        Scenario{"regime_rule_among_several_at_the_reader", DeuxDejeuners, badge(12200, 12206, Lundi), true, 0, "",
                 12200, true, 0},
        Scenario{"open_only_at_other_readers",
                 {"insert into LECTEUR (ID, DESIGNATION, SERVICE, ENTREE) values (12207, 'Self sans lien', 1, 1)"},
                 badge(1004, 12207, Lundi), false, 30, "Mauvais lecteur. ", 0, false, 0},
        Scenario{"given_prestation_closed", {},
                 puis(badge(1004, 1, Fevrier(3, 15, 0)), [](TAllowAcces& a) { a.Prestation = 1; }), false, 33,
                 "Hors horaire prestation. ", 1, false, 0},
        // A slot closing at 00:00 holds no time after its opening: it is read as
        // stored, as the rules' windows are.
        Scenario{"slot_ending_at_00_00_at_its_reader",
                 plus(DeuxDejeuners, {"update HEURE_ACCES set HEURE_FIN = '1899-12-30 00:00:00' where ID = 12200"}),
                 badge(12200, 12204, Lundi), false, 33, "Hors horaire prestation. ", 0, false, 0},
        Scenario{"given_prestation_slot_ending_at_00_00",
                 plus(DeuxDejeuners, {"update HEURE_ACCES set HEURE_FIN = '1899-12-30 00:00:00' where ID = 12201"}),
                 puis(badge(12200, 0, Lundi, 1), [](TAllowAcces& a) { a.Prestation = 12201; }), false, 33,
                 "Hors horaire prestation. ", 12201, false, 0},
        Scenario{"service_without_prestation", {}, badge(1004, 1, Lundi, 8), false, 28, "Mauvaise heure. ", 0, false,
                 0},
        Scenario{"boarders_rule_ending_at_midnight", {}, badge(1005, 1, Lundi), false, 4, "Mauvaise heure. ", 1, true,
                 0}),
    [](const ::testing::TestParamInfo<Scenario>& i) { return std::string(i.param.nom); });

// Tariffs and the choice among candidates: two free lunch prestations,
// 12220 opening at 11:30 (listed first) and 12221 at 11:00, both opened by
// regime 12220 on weekdays; each case adds the tariffs.
const std::vector<const char*> Choix = {
    "insert into PRESTATION (ID, DESIGNATION, SERVICE, NB_PLACE, NB_RESERVATION) values (12220, 'Tardif', 1, 0, 0)",
    "insert into PRESTATION (ID, DESIGNATION, SERVICE, NB_PLACE, NB_RESERVATION) values (12221, 'Matinal', 1, 0, 0)",
    "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
    " SAMEDI, DIMANCHE) values (12220, 1, 12220, 1, 12220, 1, 1, 1, 1, 1, 1, 1)",
    "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
    " SAMEDI, DIMANCHE) values (12221, 1, 12221, 1, 12221, 1, 1, 1, 1, 1, 1, 1)",
    "insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) values (12220, 12220, '1899-12-30 11:30:00',"
    " '1899-12-30 14:00:00')",
    "insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) values (12221, 12221, '1899-12-30 11:00:00',"
    " '1899-12-30 14:00:00')",
    "insert into LECTEUR (ID, DESIGNATION, SERVICE, ENTREE) values (12230, 'Self neuf', 1, 1)",
    "insert into LECTEUR (ID, DESIGNATION, SERVICE, ENTREE) values (12231, 'Self vieux', 1, 1)",
    "insert into REGIME (ID, DESIGNATION, NPASSAGERESTO, NPASSAGESCAFETERIA, NPASSAGESACCES, NPASSAGESPHOTOCOPIE,"
    " TAUX_TVA) values (12220, 'CHOIX', 5, 5, 100, 1, 10)",
    "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
    " SAMEDI, DIMANCHE, DEBUT, FIN) values (12222, 1, 12220, 3, 12220, 1, 1, 1, 1, 1, 0, 0, '1899-12-30 11:00:00',"
    " '1899-12-30 14:00:00')",
    "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
    " SAMEDI, DIMANCHE, DEBUT, FIN) values (12223, 1, 12221, 3, 12220, 1, 1, 1, 1, 1, 0, 0, '1899-12-30 11:00:00',"
    " '1899-12-30 14:00:00')",
    "insert into INDIVIDU (ID, NOM, PRENOM, BADGE, MODELEBADGE, REGIME, STATUT, ETABLISSEMENT)"
    " values (12220, 'CHOIX', 'Basile', 12220, 0, 12220, 1, 1)",
};
// FORFAIT_TICKET 2 marks a ticket and 1 a flat rate. The three prices differ, so the price found
// tells which column was read: 3.00 is the second quarter's. The row shares ID 12220 with
// ForfaitTardif, so a scenario takes one or the other.
constexpr const char* TicketTardif =
    "insert into TARIF (ID, PRESTATION, REGIME, TARIF1, TARIF2, TARIF3, FORFAIT_TICKET, ANNEE)"
    " values (12220, 12220, 12220, 2.00, 3.00, 4.00, 2, 2024)";
// The flat rate counterpart of TicketTardif for the same prestation and regime, under the same ID.
constexpr const char* ForfaitTardif =
    "insert into TARIF (ID, PRESTATION, REGIME, TARIF1, TARIF2, TARIF3, FORFAIT_TICKET, ANNEE)"
    " values (12220, 12220, 12220, 50.00, 50.00, 50.00, 1, 2024)";
// No price here equals one of TicketTardif's, so a price names both the tariff and the quarter:
// 3.50 can only be TARIF2 of this row. Its ID equals its PRESTATION, which TarifRegleTest relies
// on.
constexpr const char* TicketMatinal =
    "insert into TARIF (ID, PRESTATION, REGIME, TARIF1, TARIF2, TARIF3, FORFAIT_TICKET, ANNEE)"
    " values (12221, 12221, 12220, 2.50, 3.50, 4.50, 2, 2024)";
// Shares ID 12221 with TicketMatinal, so the two are not seeded together.
constexpr const char* ForfaitMatinal =
    "insert into TARIF (ID, PRESTATION, REGIME, TARIF1, TARIF2, TARIF3, FORFAIT_TICKET, ANNEE)"
    " values (12221, 12221, 12220, 60.00, 60.00, 60.00, 1, 2024)";
// Moves both candidates to service 5. It updates rows of Choix and therefore has to follow them in
// the list.
constexpr const char* Cafeteria = "update PRESTATION set SERVICE = 5 where ID in (12220, 12221)";
// Goes with Cafeteria: the reader must be in the same service as the prestations it is to serve.
constexpr const char* CaisseChoix = "update LECTEUR set SERVICE = 5 where ID = 12230";

// Candidates are tried as 12220, then 12221. The first flat rate wins; with tickets alone the last
// one is kept; the cafeteria stops at the first. When none passes, the last candidate's refusal
// stands: 12220 fails on its hours, then 12221 on its reader, giving 30. A tariff that cannot be
// found does not replace an earlier refusal: 12220 is refused for the day by the division's rule
// (3), 12221 has no tariff (12 on its own), and the result is code 3 with prestation 12221.
INSTANTIATE_TEST_SUITE_P(
    Tarif, DecisionScenarioTest,
    ::testing::Values(
        Scenario{"flat_rate_chosen_over_earlier_ticket", plus(Choix, {TicketTardif, ForfaitMatinal}),
                 badge(12220, 12230, Lundi), true, 0, "", 12221, true, 0},
        Scenario{"first_flat_rate_chosen", plus(Choix, {ForfaitTardif, ForfaitMatinal}), badge(12220, 12230, Lundi),
                 true, 0, "", 12220, true, 0},
        Scenario{"last_ticket_chosen", plus(Choix, {TicketTardif, TicketMatinal}), badge(12220, 12230, Lundi), true, 0,
                 "", 12221, true, 0},
        Scenario{"cafeteria_takes_the_first", plus(Choix, {TicketTardif, ForfaitMatinal, Cafeteria, CaisseChoix}),
                 badge(12220, 12230, Lundi), true, 0, "", 12220, true, 0},
        Scenario{"first_refusal_code_over_a_missing_tariff",
                 plus(Choix, {TicketTardif, "update INDIVIDU set DIVISION = 1 where ID = 12220",
                              "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI,"
                              " MERCREDI, JEUDI, VENDREDI, SAMEDI, DIMANCHE, DEBUT, FIN) values (12225, 1, 12220, 2, 1,"
                              " 0, 1, 1, 1, 1, 0, 0, '1899-12-30 11:00:00', '1899-12-30 14:00:00')"}), badge(12220, 12230, Lundi),
                 false, 3, "Mauvais Jour. ", 12221, false, 0},
        Scenario{"last_candidate_refusal_wins",
                 plus(Choix, {TicketTardif, TicketMatinal,
                              "update ACCES set DEBUT = '1899-12-30 13:00:00' where ID = 12222",
                              "insert into ACCES_LECTEURS (ID, ACCES, LECTEUR) values (12220, 12223, 12231)"}),
                 badge(12220, 12230, Lundi), false, 30, "Mauvais lecteur. ", 12221, true, 0},
        Scenario{"no_tariff", Choix, badge(12220, 12230, Lundi), false, 12, "Tarif indisponible. ", 12221, false, 0},
        Scenario{"two_regime_tariffs_for_the_rule",
                 plus(Choix, {TicketTardif, TicketMatinal, "delete from ACCES where ID = 12221",
                              "update ACCES set TARIF = 12220 where ID = 12222",
                              "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI,"
                              " MERCREDI, JEUDI, VENDREDI, SAMEDI, DIMANCHE, DEBUT, FIN, TARIF) values (12224, 1, 12220,"
                              " 3, 12220, 1, 0, 0, 0, 0, 0, 0, '1899-12-30 11:00:00', '1899-12-30 14:00:00', 12221)"}),
                 badge(12220, 12230, Lundi), false, 12,
                 "Tarif indisponible. Plusieurs tarifs correspondent au régime 12220 et à la prestation 12220", 12220,
                 false, 0},
        Scenario{"class_trip_suspension", {}, badge(1004, 1, Lundi), false, 7, "Badge suspendu. ", 1, true, 0},
        Scenario{"rights_not_checked", {},
                 puis(badge(1004, 1, Lundi), [](TAllowAcces& a) { a.SansControleDroits = true; }), true, 0, "", 1,
                 true, 0}),
    [](const ::testing::TestParamInfo<Scenario>& i) { return std::string(i.param.nom); });

// The checks of each candidate and of the chosen prestation.
std::string passage(int id, const char* jour, const char* heure, int individu, int service, int prestation, int refus,
                    int forced, int lecteur = 1, int repas = 2) {
  // The day and the time go into separate columns; the time is stored on the base date 1899-12-30,
  // as in the other seeded rows. Values are pasted in without escaping, so jour and heure must be
  // plain literals. Note the order of the last arguments: refus and forced come before lecteur and
  // repas, whose defaults are reader 1 and meal 2.
  return "insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, REFUS, FORCED, IDREPAS, TYPEBADGE,"
         " LECTEUR) values (" + std::to_string(id) + ", '" + jour + "', '1899-12-30 " + heure + "', " +
         std::to_string(individu) + ", " + std::to_string(service) + ", " + std::to_string(prestation) + ", " +
         std::to_string(refus) + ", " + std::to_string(forced) + ", " + std::to_string(repas) + ", 0, " +
         std::to_string(lecteur) + ")";
}
// Kept alive for the scenario tables, which hold plain pointers.
const char* garder(std::string texte) {
  // Holds the strings through pointers on purpose. When the vector grows it moves the pointers and
  // leaves the strings where they are, so addresses already handed out stay valid. Strings stored
  // directly would move, and short ones keep their text inside the object. Being static, the list
  // lives until the program ends.
  static std::vector<std::unique_ptr<std::string>> textes;
  textes.push_back(std::make_unique<std::string>(std::move(texte)));
  // The text must not be changed after this point, since the tables keep this address.
  return textes.back()->c_str();
}
// A passage row ready for a scenario list. P(12240, "2025-02-03", "11:45:00", 6, 1, 1, 0, 0) is
// individual 6 at lunch on Monday, accepted; with 4, 0 at the end it is a refusal, and with 4, 1 a
// refusal that was forced.
const char* P(int id, const char* jour, const char* heure, int individu, int service, int prestation, int refus,
              int forced, int lecteur = 1, int repas = 2) {
  return garder(passage(id, jour, heure, individu, service, prestation, refus, forced, lecteur, repas));
}

// Counterpart of badge for people designated by ID: the engine gets no badge number. The
// conventions are the same, -1 for no reader and 0 for no service.
std::function<void(TAllowAcces&)> individu(int id, int lecteur, DateTime moment, int service = 0) {
  return [=](TAllowAcces& a) {
    a.SetIndividu(id);
    if (lecteur >= 0) a.SetLecteur(lecteur);
    if (service) a.SetService(service);
    a.SetDateHeure(moment);
  };
}

// The cafeteria open 11:00-14:00 at its till for regime 1150 (flat rate).
const std::vector<const char*> CafeteriaOuverte = {
    "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
    " SAMEDI, DIMANCHE) values (12250, 1, 3, 1, 3, 1, 1, 1, 1, 1, 1, 1)",
    "insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) values (12250, 12250, '1899-12-30 11:00:00',"
    " '1899-12-30 14:00:00')",
    "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
    " SAMEDI, DIMANCHE, DEBUT, FIN) values (12251, 1, 3, 3, 1150, 1, 1, 1, 1, 1, 0, 0, '1899-12-30 11:00:00',"
    " '1899-12-30 14:00:00')",
    "insert into INDIVIDU (ID, NOM, PRENOM, BADGE, MODELEBADGE, REGIME, STATUT, ETABLISSEMENT)"
    " values (12250, 'CAFE', 'Lise', 12250, 0, 1150, 1, 1)",
};
// Regime 12251: tickets at the lunch on weekdays, three days a week.
const std::vector<const char*> TroisJours = {
    "insert into REGIME (ID, DESIGNATION, NPASSAGERESTO, NPASSAGESCAFETERIA, NPASSAGESACCES, NPASSAGESPHOTOCOPIE)"
    " values (12251, 'TROIS JOURS', 5, 1, 100, 1)",
    "insert into TARIF (ID, PRESTATION, REGIME, TARIF1, TARIF2, TARIF3, FORFAIT_TICKET, NB_JOUR_SEM, ANNEE)"
    " values (12251, 1, 12251, 3.00, 3.00, 3.00, 2, 3, 2024)",
    "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
    " SAMEDI, DIMANCHE, DEBUT, FIN) values (12252, 1, 1, 3, 12251, 1, 1, 1, 1, 1, 0, 0, '1899-12-30 11:00:00',"
    " '1899-12-30 14:00:00')",
    "insert into INDIVIDU (ID, NOM, PRENOM, BADGE, MODELEBADGE, REGIME, STATUT, ETABLISSEMENT)"
    " values (12251, 'TROIS', 'Jean', 12251, 0, 12251, 1, 1)",
};
// Meals reserved; Monday blocked for the tickets of regime TICKET.
const std::vector<const char*> ReservationsEnUsage = {
    "update SERVICE set ACTIF = 1 where ID = 4",
    "update REPAS set RESA_POSSIBLE = 1 where ID = 2",
    "update TARIF set DAYS_RESA_BLOQUANT = '1000000' where ID = 3",
};
// A booking is itself a PASSAGE row, in service 4. JOUR is the day it was made, 31 January, and
// DATE_REPAS_RESA the day of the meal, 3 February, which is the date that has to match the
// decision. Individual 150 is the holder of badge 1150.
const char* Reservation = "insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, REFUS, FORCED, IDREPAS,"
                          " DATE_REPAS_RESA, MONTANT) values (12245, '2025-01-31', '1899-12-30 09:00:00', 150, 4, 1, 0,"
                          " 0, 2, '2025-02-03', 4.20)";
// The parking opened at both its readers.
const std::vector<const char*> ParkingOuvert = {
    "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
    " SAMEDI, DIMANCHE) values (12260, 1, 902, 1, 902, 1, 1, 1, 1, 1, 1, 1)",
    "insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) values (12260, 12260, '1899-12-30 07:00:00',"
    " '1899-12-30 19:00:00')",
    "insert into PRESTATION_LECTEUR (ID, PRESTATION, LECTEUR) values (12260, 902, 4)",
    "insert into PRESTATION_LECTEUR (ID, PRESTATION, LECTEUR) values (12261, 902, 900)",
};
// One badge for each state: 12270 can be used, 12271 is switched off, 12272 is active but already
// carries a date of use. Number 12279 is left out on purpose, for the unknown case.
const std::vector<const char*> BadgesJetables = {
    "insert into BADGE_JETABLE_GESTION (BADGE, ACTIF) values (12270, 1)",
    "insert into BADGE_JETABLE_GESTION (BADGE, ACTIF) values (12271, 0)",
    "insert into BADGE_JETABLE_GESTION (BADGE, ACTIF, DATE_UTILISATION) values (12272, 1, '2025-02-01 12:00:00')",
};
// Prepares a badge that belongs to no individual. The number decides its type: 0 gives a technical
// badge, for which fonction says what it does, and another value gives a disposable badge.
std::function<void(TAllowAcces&)> technique(int fonction, int lecteur, DateTime moment, int numero = 0) {
  return [=](TAllowAcces& a) {
    a.Badge->TypeBadge = numero ? BadgeJetable : BadgeTechnique;
    a.Badge->Fonction = quint8(fonction);
    a.Badge->Numero = numero;
    a.SetLecteur(lecteur);
    a.SetDateHeure(moment);
  };
}
// Passes function 0, which a disposable badge has no use for; the number comes first here but last
// in technique.
std::function<void(TAllowAcces&)> jetable(int numero, int lecteur, DateTime moment) {
  return technique(0, lecteur, moment, numero);
}
// A refusal of individual 3 at reader 1, 20 seconds before Lundi and not yet forced. At 12:00:50
// the same row is 70 seconds old and is no longer found, while the 30-second-old one of
// forcing_refused_again still is.
const char* RefusChloe = "insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, BADGE, SERVICE, PRESTATION, REFUS, FORCED,"
                         " IDREPAS, TYPEBADGE, LECTEUR) values (12280, '2025-02-03', '1899-12-30 11:59:40', 3, 1003, 1,"
                         " 1, 4, 0, 2, 0, 1)";

// A refused passage does not count as a meal eaten unless it was forced. With NPASSAGERESTO at 2,
// one earlier meal passes and two refuse; 0 sets no limit. The weekly limit counts days, not
// passages: meals on the 3rd, 4th and 5th make Thursday the 6th a fourth day and give 29, while
// two on the 3rd and one on the 4th make two days and pass. DAYS_RESA_BLOQUANT '1000000' starts
// with Monday, so a reservation is required on the 3rd and not on the 4th.
INSTANTIATE_TEST_SUITE_P(
    Controles, DecisionScenarioTest,
    ::testing::Values(
        Scenario{"calendar_day_without_access", {}, badge(1900, 1, DateTime::fromDateTime(2025, 3, 21, 12, 0)), false,
                 55, "Calendrier:pas acces. ", 1, true, 0},
        Scenario{"calendar_other_day", {}, badge(1900, 1, DateTime::fromDateTime(2025, 3, 20, 12, 0)), true, 0, "", 1,
                 true, 0},
        Scenario{"flat_rate_already_eaten", {P(12240, "2025-02-03", "11:45:00", 6, 1, 1, 0, 0)},
                 individu(6, 1, Lundi), false, 10, "Déjà passé. ", 1, true, 0},
        Scenario{"flat_rate_refused_passage_ignored", {P(12240, "2025-02-03", "11:45:00", 6, 1, 1, 4, 0)},
                 individu(6, 1, Lundi), true, 0, "", 1, true, 0},
        Scenario{"flat_rate_forced_passage_counted", {P(12240, "2025-02-03", "11:45:00", 6, 1, 1, 4, 1)},
                 individu(6, 1, Lundi), false, 10, "Déjà passé. ", 1, true, 0},
        Scenario{"ticket_limit_two_once_eaten",
                 {"update REGIME set NPASSAGERESTO = 2 where ID = 3", P(12240, "2025-02-03", "11:45:00", 150, 1, 1, 0, 0)},
                 badge(1150, 1, Lundi), true, 0, "", 1, true, 0},
        Scenario{"ticket_limit_two_twice_eaten",
                 {"update REGIME set NPASSAGERESTO = 2 where ID = 3", P(12240, "2025-02-03", "11:45:00", 150, 1, 1, 0, 0),
                  P(12241, "2025-02-03", "11:50:00", 150, 1, 1, 0, 0)},
                 badge(1150, 1, Lundi), false, 10, "Déjà passé. ", 1, true, 0},
        Scenario{"ticket_limit_zero_is_none",
                 {"update REGIME set NPASSAGERESTO = 0 where ID = 3", P(12240, "2025-02-03", "11:45:00", 150, 1, 1, 0, 0),
                  P(12241, "2025-02-03", "11:50:00", 150, 1, 1, 0, 0)},
                 badge(1150, 1, Lundi), true, 0, "", 1, true, 0},
        Scenario{"linked_midday_counts_the_lunch",
                 plus(CafeteriaOuverte, {"update PARAMETRES_GENERAUX set CAFET_FORFAIT_MIDI_LIEE = 1",
                                         P(12240, "2025-02-03", "11:45:00", 12250, 1, 1, 0, 0)}),
                 badge(12250, 3, Lundi), false, 10, "Déjà passé. ", 3, true, 0},
        Scenario{"unlinked_cafeteria_ignores_the_lunch",
                 plus(CafeteriaOuverte, {P(12240, "2025-02-03", "11:45:00", 12250, 1, 1, 0, 0)}),
                 badge(12250, 3, Lundi), true, 0, "", 3, true, 0},
        Scenario{"fourth_day_of_a_three_day_week",
                 plus(TroisJours, {P(12240, "2025-02-03", "12:00:00", 12251, 1, 1, 0, 0),
                                   P(12241, "2025-02-04", "12:00:00", 12251, 1, 1, 0, 0),
                                   P(12242, "2025-02-05", "12:00:00", 12251, 1, 1, 0, 0)}),
                 badge(12251, 1, Fevrier(6, 12, 0)), false, 29, "Maximun Hebdomadaire. ", 1, true, 0},
        Scenario{"two_passages_of_a_day_count_once",
                 plus(TroisJours, {P(12240, "2025-02-03", "12:00:00", 12251, 1, 1, 0, 0),
                                   P(12241, "2025-02-03", "12:30:00", 12251, 1, 1, 0, 0),
                                   P(12242, "2025-02-04", "12:00:00", 12251, 1, 1, 0, 0)}),
                 badge(12251, 1, Fevrier(6, 12, 0)), true, 0, "", 1, true, 0},
        Scenario{"prestation_quota_of_the_day",
                 {"update PARAM_APPLI set RESTO_USE_MAX_PASS = 1", "update PRESTATION set NB_PLACE = 2 where ID = 1",
                  P(12240, "2025-02-03", "11:45:00", 1, 1, 1, 0, 0), P(12241, "2025-02-03", "11:46:00", 2, 1, 1, 0, 0)},
                 badge(1150, 1, Lundi), false, 63, "Quota prestation/jour atteint. ", 1, true, 0},
        Scenario{"reservation_found", plus(ReservationsEnUsage, {Reservation}), badge(1150, 1, Lundi), true, 0, "", 1,
                 true, 0},
        Scenario{"reservation_consumed",
                 plus(ReservationsEnUsage,
                      {Reservation, "insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, REFUS,"
                                    " RESERVATION) values (12246, '2025-02-03', '1899-12-30 11:40:00', 150, 1, 1, 5,"
                                    " 12245)"}),
                 badge(1150, 1, Lundi), false, 17, "Repas non réservé. ", 1, true, 0},
        Scenario{"reservation_missing", ReservationsEnUsage, badge(1150, 1, Lundi), false, 17, "Repas non réservé. ", 1,
                 true, 0},
        Scenario{"reservation_missing_not_refused", ReservationsEnUsage,
                 puis(badge(1150, 1, Lundi), [](TAllowAcces& a) { a.SansRefusResa = true; }), true, 0, "", 1, true, 0},
        Scenario{"reservation_not_needed_that_day", ReservationsEnUsage, badge(1150, 1, Fevrier(4, 12, 0)), true, 0, "",
                 1, true, 0},
        Scenario{"reservation_not_needed_for_a_meal_not_reserved",
                 plus(ReservationsEnUsage, {"update REPAS set RESA_POSSIBLE = 0 where ID = 2"}), badge(1150, 1, Lundi),
                 true, 0, "", 1, true, 0},
        Scenario{"parking_full", plus(ParkingOuvert, {"update PRESTATION set NB_RESERVATION = 10 where ID = 902"}),
                 badge(1902, 4, Lundi), false, 14, "Parking complet. ", 902, true, 0},
        Scenario{"parking_exit_when_full",
                 plus(ParkingOuvert, {"update PRESTATION set NB_RESERVATION = 10 where ID = 902"}),
                 badge(1902, 900, Lundi), true, 0, "", 902, true, 0},
        Scenario{"parking_already_inside",
                 plus(ParkingOuvert, {"insert into CONTROLE_PARITE (ID, PRESTATION, INDIVIDU) values (12262, 902, 902)"}),
                 badge(1902, 4, Lundi), false, 10, "Déjà passé. ", 902, true, 0},
        Scenario{"parking_entry", ParkingOuvert, badge(1902, 4, Lundi), true, 0, "", 902, true, 0},
        Scenario{"disposable_badge", BadgesJetables, jetable(12270, 1, Lundi), true, 0, "", 0, false, 0},
        Scenario{"disposable_badge_unknown", BadgesJetables, jetable(12279, 1, Lundi), false, 5, "Badge inconnu. ", 0,
                 false, 0},
        Scenario{"disposable_badge_inactive", BadgesJetables, jetable(12271, 1, Lundi), false, 6, "Badge invalide. ", 0,
                 false, 0},
        Scenario{"disposable_badge_used", BadgesJetables, jetable(12272, 1, Lundi), false, 9, "Badge déjà utilisé. ", 0,
                 false, 0},
        Scenario{"disposable_badge_at_the_parking", plus(BadgesJetables, ParkingOuvert), jetable(12270, 4, Lundi), false,
                 13, "Badge Inapplicable. ", 0, false, 0},
        Scenario{"disposable_badge_at_the_cafeteria", plus(BadgesJetables, CafeteriaOuverte), jetable(12270, 3, Lundi),
                 false, 13, "Badge Inapplicable. ", 0, false, 0},
        Scenario{"disposable_badge_allowed_at_the_cafeteria",
                 plus(plus(BadgesJetables, CafeteriaOuverte),
                      {"insert into PARAMS (\"SECTION\", DESIGNATION, VALEUR) values ('badge_jetable', 'cafet_allowed',"
                       " '1')"}),
                 jetable(12270, 3, Lundi), true, 0, "", 0, false, 0},
        Scenario{"technical_first_candidate", {}, technique(2, 1, Lundi), true, 0, "", 1, false, 0},
        Scenario{"technical_open_prestations", {}, technique(7, 1, Lundi), true, 0, "", 0, false, 0},
        Scenario{"forcing_without_refusal", {}, technique(3, 1, Lundi), false, 31, "Pas de passage . ", 0, false, 0},
        Scenario{"forcing_the_last_refusal", {RefusChloe}, technique(3, 1, Lundi), true, 0, "", 1, true, 0},
        Scenario{"forcing_refused_again",
                 {"insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, BADGE, SERVICE, PRESTATION, REFUS, FORCED, IDREPAS,"
                  " TYPEBADGE, LECTEUR) values (12281, '2025-02-03', '1899-12-30 11:59:30', 1051, 11051, 1, 1, 12, 0, 2,"
                  " 0, 1)"},
                 technique(3, 1, Lundi), false, 32, "Impossible forcer refus. Tarif indisponible", 0, false, 0},
        Scenario{"forcing_ignores_another_day", {RefusChloe}, technique(3, 1, Fevrier(4, 12, 0)), false, 31,
                 "Pas de passage . ", 0, false, 0},
        Scenario{"forcing_ignores_an_old_refusal", {RefusChloe}, technique(3, 1, Fevrier(3, 12, 0, 50)), false, 31,
                 "Pas de passage . ", 0, false, 0}),
    [](const ::testing::TestParamInfo<Scenario>& i) { return std::string(i.param.nom); });

// What a table row cannot show: the tariff's price, the rows and fields a
// decision leaves, errors that are not refusals.
TEST_F(DecisionTest, CafeteriaPriceTakesTheRegimeVat) {
  // Deleting rule 12221 removes the opening hours of prestation 12221, so 12220 is the one
  // candidate and the price can be told in advance.
  semer(plus(Choix, {TicketTardif, Cafeteria, CaisseChoix, "delete from ACCES where ID = 12221"}));
  TAllowAcces& a = moteur();
  badge(12220, 12230, Lundi)(a);
  a.Decider();
  // ASSERT rather than EXPECT: a refused decision may leave no tariff, and the lines below
  // dereference it.
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  ASSERT_TRUE(a.Tarif);
  // The cafeteria sells at its first price all year, 10 % on top.
  EXPECT_EQ(a.Tarif->Tarif, Money::fromString(u"2.00"));
  // TAUX_TVA of regime 12220 is 10, so 2.00 becomes 2.20.
  EXPECT_EQ(a.Tarif->GetTarifTTC(), Money::fromString(u"2.20"));
  // Set here because the meal has to be paid for; a reservation already paid leaves it false, as
  // ReservationFoundIsKeptForTheRecording shows.
  EXPECT_TRUE(a.FinanceControlee);
}

TEST_F(DecisionTest, CommonRoomPricedAtTheFirstQuarter) {
  // Service 9 is given to the prestations and to the reader alike, since they must agree for the
  // prestation to be found. The tariff row stays the one the restaurant uses afterwards.
  semer(plus(Choix, {TicketTardif, "update PRESTATION set SERVICE = 9 where ID in (12220, 12221)",
                     "update LECTEUR set SERVICE = 9 where ID = 12230", "delete from ACCES where ID = 12221"}));
  TAllowAcces& a = moteur();
  badge(12220, 12230, Lundi)(a);
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  EXPECT_EQ(a.Tarif->Tarif, Money::fromString(u"2.00"));  // the school is in its second quarter
  // The restaurant takes the current quarter's price.
  semer({"update PRESTATION set SERVICE = 1 where ID = 12220", "update LECTEUR set SERVICE = 1 where ID = 12230"});
  // Set up after the update and with the reader given anew, so that the decision works from the
  // changed service.
  TAllowAcces& b = moteur();
  badge(12220, 12230, Lundi)(b);
  b.Decider();
  ASSERT_TRUE(b.Autorise) << b.Message.toStdString();
  // TARIF2 of the same row that gave 2.00 above, so the service alone makes the difference.
  EXPECT_EQ(b.Tarif->Tarif, Money::fromString(u"3.00"));
}

TEST_F(DecisionTest, RegimeTariffOfTheRuleWinsOverTheRegimesOwn) {
  // BLANC Hugo's lunch rule names the ticket (902) though his regime has a flat rate (900) of the lunch.
  semer({RepasPayes});
  TAllowAcces& a = moteur();
  // A day earlier than the one the calendar closes for this badge in calendar_day_without_access,
  // so the decision gets as far as the tariff.
  badge(1900, 1, DateTime::fromDateTime(2025, 3, 20, 12, 0))(a);
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  EXPECT_EQ(a.Tarif->ID, Ecole::FinanceAcces::TarifTicketDejeuner);
  EXPECT_EQ(a.IdRepas, 2);
}

TEST_F(DecisionTest, TwoRegimeTariffsAreLogged) {
  // The regime has two rules for prestation 12220 that are both open on Monday from 11:00 to
  // 14:00, one naming tariff 12220 and the other 12221. Neither can be preferred, so the decision
  // refuses and names the regime.
  semer(plus(Choix, {TicketTardif, TicketMatinal, "delete from ACCES where ID = 12221",
                     "update ACCES set TARIF = 12220 where ID = 12222",
                     "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI,"
                     " JEUDI, VENDREDI, SAMEDI, DIMANCHE, DEBUT, FIN, TARIF) values (12224, 1, 12220, 3, 12220, 1, 0, 0,"
                     " 0, 0, 0, 0, '1899-12-30 11:00:00', '1899-12-30 14:00:00', 12221)"}));
  TLogger log(nullptr, tmp.path() + U("/log.txt"), 1);
  // The application keeps a pointer to this local log, so it has to be set back to null before the
  // function ends.
  SetApplicationLog(&log);
  TAllowAcces& a = moteur();
  badge(12220, 12230, Lundi)(a);
  a.Decider();
  // Done before the assertions: a failing ASSERT returns at once and would leave the application
  // pointing at a destroyed log.
  SetApplicationLog(nullptr);
  EXPECT_EQ(int(a.CodeRefus), 12);
  // Guards the call to last() below, which requires a list that is not empty.
  ASSERT_FALSE(log.GetLines().isEmpty());
  EXPECT_TRUE(log.GetLines().last().contains(U("Plusieurs tarifs correspondent au régime 12220"))) << log.GetLines().last().toStdString();
}

// An exception from the database inside a check does not escape Decider: it becomes refusal 37,
// with the database's text kept in the message and in the log.
TEST_F(DecisionTest, FailingCheckEndsAsSystemErrorAndIsLogged) {
  // The calendar is in use, and its table has lost the column the check reads.
  exec(U("insert into CALENDRIER_ACCES (INDIVIDU, JOUR, NOACCES) values (150, '2025-01-06', 1)"));
  // The row inserted before is for another day, 6 January, so it would not refuse this passage by
  // itself; it is the query on the dropped column that fails.
  exec(U("alter table CALENDRIER_ACCES drop NOACCES"));
  TLogger log(nullptr, tmp.path() + U("/log.txt"), 1);
  SetApplicationLog(&log);
  TAllowAcces& a = moteur();
  badge(1150, 1, Lundi)(a);
  a.Decider();
  SetApplicationLog(nullptr);
  EXPECT_FALSE(a.Autorise);
  EXPECT_EQ(int(a.CodeRefus), 37);
  // The leading space belongs to the text, as in the message expected by
  // DatasetOnAnotherConnectionIsRefused.
  EXPECT_TRUE(a.Message.startsWith(U(" Erreur système:"))) << a.Message.toStdString();
  EXPECT_TRUE(a.Message.contains(U("NOACCES"))) << a.Message.toStdString();
  ASSERT_FALSE(log.GetLines().isEmpty());
  EXPECT_TRUE(log.GetLines().last().contains(U("NOACCES")));
  // The failed statement must not leave the decision's transaction open on the shared connection.
  EXPECT_FALSE(sql.InTransaction());
}

// A dataset handed to the engine has to use the same connection as the decision. The difference is
// reported as a system error, code 37, and not as a refusal of the person.
TEST_F(DecisionTest, DatasetOnAnotherConnectionIsRefused) {
  SqlConnection autre;
  std::unique_ptr<Attachment> seconde = attachAgain();
  // Receives a bare pointer: seconde keeps ownership of the attachment and has to outlive its use
  // by the connection.
  autre.UseAttachment(seconde.get());
  TZylClientDataSet ailleurs;
  ailleurs.SetConnection(&autre);
  TAllowAcces& a = moteur();
  a.PassageDataSet = &ailleurs;
  badge(1150, 1, Lundi)(a);
  a.Decider();
  EXPECT_FALSE(a.Autorise);
  EXPECT_EQ(int(a.CodeRefus), 37);
  EXPECT_EQ(a.Message, U(" Erreur système:PassageDataSet n'est pas sur la connexion du jeu de données de la décision"));
  // Locals are destroyed in reverse order, so seconde goes before autre. Closing here ends the
  // connection while its attachment still exists.
  autre.Close();
}

TEST_F(DecisionTest, DecisionJoinsTheCallersTransaction) {
  semer({RepasPayes});
  // Opened after seeding, so that the rollback at the end does not concern the seeded rows.
  sql.StartTransaction();
  TAllowAcces& a = moteur();
  badge(1150, 1, Lundi)(a);
  a.Decider();
  EXPECT_TRUE(a.Autorise);
  // The caller's transaction is the caller's to end.
  EXPECT_TRUE(sql.InTransaction());
  // Ends the transaction the test opened itself, so that none is left open when it finishes.
  sql.Rollback();
}

TEST_F(DecisionTest, PresencePrestationIsMadeOnce) {
  semer(LecteurPresence);
  // The same badge twice, then another one. Badge 1150 goes on to a meal after its presence, yet
  // it adds a presence row like the other two.
  for (int badgeLu : {1012, 1012, 1150}) {
    TAllowAcces& a = moteur();
    badge(badgeLu, 12210, Lundi)(a);
    a.Decider();
    EXPECT_TRUE(a.PresenceEnregistree);
  }
  // Three decisions must share one prestation row; a second one would mean that the lookup by name
  // had failed and the row had been created again.
  EXPECT_EQ(scalar(U("select count(*) from PRESTATION where DESIGNATION = '<PRESENCE>' and SERVICE = 3")).toInt(), 1);
  const int presence = scalar(U("select ID from PRESTATION where DESIGNATION = '<PRESENCE>'")).toInt();
  // One row for each of the three readings, even the repeated one. The day and the time are
  // checked against the moment given to the engine, not the clock of the machine.
  EXPECT_EQ(scalar(U("select count(*) from PASSAGE where PRESTATION = ? and SERVICE = 3 and REFUS = 0 and LECTEUR = 12210"
                     " and JOUR = '2025-02-03' and HEURE = '1899-12-30 12:00:00'"),
                   {presence})
                .toInt(),
            3);
}

TEST_F(DecisionTest, PresenceOnlyDecisionBecomesAccess) {
  semer(LecteurPresence);
  TAllowAcces& a = moteur();
  badge(1012, 12210, Lundi)(a);
  a.Decider();
  EXPECT_EQ(int(a.CodeRefus), 45);
  // The reader was set up in service 1; a decision that ends with the presence leaves the engine
  // in service 3, the one its PASSAGE row is written under.
  EXPECT_EQ(a.Service, 3);
  EXPECT_EQ(a.GetIndividu(), Ind::LefevreEloise);
}

TEST_F(DecisionTest, ForcingLinksTheRefusedRow) {
  semer({RefusChloe});
  TAllowAcces& a = moteur();
  // Function 3 asks to force the last refusal. The badge presented carries no person; the person
  // comes from the refused row.
  technique(3, 1, Lundi)(a);
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  EXPECT_TRUE(a.Force);
  // The ID of the seeded refusal, which links the forced passage to the row it overrides.
  EXPECT_EQ(a.PassageForce, 12280);
  EXPECT_EQ(a.GetIndividu(), Ind::DupontChloe);
  // The technical badge has been replaced on the engine by the one in the refused row, number and
  // type, so code that runs after a forcing must not expect to find the technical badge there.
  EXPECT_EQ(a.Badge->Numero, 1003);
  EXPECT_EQ(a.Badge->TypeBadge, BadgeClient);
  // Forcing decides the passage again with these three exemptions. They do not cover everything:
  // in forcing_refused_again the tariff is still not found, and the result is 32.
  EXPECT_TRUE(a.SansControleDroits && a.SansRefusFinance && a.SansRefusResa);
}

TEST_F(DecisionTest, ReservationFoundIsKeptForTheRecording) {
  semer(plus(ReservationsEnUsage, {Reservation}));
  TAllowAcces& a = moteur();
  badge(1150, 1, Lundi)(a);
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  EXPECT_TRUE(a.ReservationControlee);
  // ResaDone is dereferenced just below, so the test stops here if no reservation was kept.
  ASSERT_TRUE(a.ResaDone);
  EXPECT_EQ(a.ResaDone->ID, 12245);
  // The amount of the booking row, not a price of the current tariff.
  EXPECT_EQ(a.ResaDone->MONTANT, Money::fromString(u"4.20"));
  // A paid reservation is not charged again.
  EXPECT_FALSE(a.FinanceControlee);
}

TEST_F(DecisionTest, FirstOfTwoReservationsIsConsumed) {
  // Booked twice for the same lunch: the earlier booking is the one eaten.
  semer(plus(ReservationsEnUsage,
             {Reservation, "insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, REFUS, FORCED, IDREPAS,"
                           " DATE_REPAS_RESA, MONTANT) values (12244, '2025-01-30', '1899-12-30 09:00:00', 150, 4, 1,"
                           " 0, 0, 2, '2025-02-03', 3.90)"}));
  TAllowAcces& a = moteur();
  badge(1150, 1, Lundi)(a);
  a.Decider();
  ASSERT_TRUE(a.Autorise) << a.Message.toStdString();
  ASSERT_TRUE(a.ResaDone);
  // The row chosen was inserted second, so the choice does not rest on the order of insertion.
  EXPECT_EQ(a.ResaDone->ID, 12244);
  EXPECT_EQ(a.ResaDone->MONTANT, Money::fromString(u"3.90"));
}

// The tariff a regime's rule names is read with the rule: that tariff, at
// the quarter's price (the cafeteria's first), never the regime's tariff of
// the prestation in its place.
struct TarifRegle {
  const char* nom;
  // Run after the common rows, so that a statement can change the rule 12222 they contain.
  std::vector<const char*> semis;
  bool autorise;
  // Expected CodeRefus, checked for refused and authorised rows alike; the two fields after it are
  // read only when the passage is authorised.
  int code;
  int tarif;          // Tarif->ID when authorised
  const char* prix;   // Tarif->Tarif
};
// Same purpose as the overload for Scenario: a failure shows the name of the row.
void PrintTo(const TarifRegle& c, std::ostream* os) { *os << c.nom; }

// Kept apart from DecisionScenarioTest because its rows describe the tariff found, which Scenario
// has no field for.
class TarifRegleTest : public DecisionTest, public ::testing::WithParamInterface<TarifRegle> {};

TEST_P(TarifRegleTest, PricesByTheRule) {
  const TarifRegle& c = GetParam();
  // Without rule 12223 the regime has access to prestation 12220 alone. The ticket of 12221
  // remains in the table, so a rule of 12220 can name a tariff that belongs to the other
  // prestation.
  semer(plus(Choix, {TicketTardif, TicketMatinal, "delete from ACCES where ID = 12223"}));
  semer(c.semis);
  semer({RepasPayes});
  TAllowAcces& a = moteur();
  badge(12220, 12230, Lundi)(a);
  a.Decider();
  EXPECT_EQ(a.Autorise, c.autorise) << a.Message.toStdString();
  EXPECT_EQ(int(a.CodeRefus), c.code);
  // A refused row has no tariff to compare, and its tarif and prix are just fillers.
  if (!c.autorise) return;
  ASSERT_TRUE(a.Tarif);
  EXPECT_EQ(a.Tarif->ID, c.tarif);
  EXPECT_EQ(a.Tarif->Tarif, Money::fromString(QString::fromUtf8(c.prix)));
  // Every column of that row, not only its price: each ticket here is its own prestation's.
  EXPECT_EQ(a.Tarif->PRESTATION, c.tarif);
  EXPECT_EQ(a.Tarif->REGIME, 12220);
  // The column holds 2 for a ticket, which is read as false; a flat rate holds 1.
  EXPECT_FALSE(a.Tarif->FORFAIT_TICKET);
}

// In the second quarter the regime's own ticket costs 3.00 and the one named by the rule 3.50; at
// the cafeteria the named one falls to its first price, 2.50. When the rule names tariff 99999,
// which no row has, the decision refuses with 12 even though the regime's ticket 12220 is there:
// it does not fall back on it.
INSTANTIATE_TEST_SUITE_P(
    Ecole, TarifRegleTest,
    ::testing::Values(
        TarifRegle{"regime_tariff_without_rule_tariff", {}, true, 0, 12220, "3.00"},
        TarifRegle{"rule_tariff_at_the_quarter", {"update ACCES set TARIF = 12221 where ID = 12222"}, true, 0, 12221,
                   "3.50"},
        TarifRegle{"rule_tariff_at_the_cafeteria", {"update ACCES set TARIF = 12221 where ID = 12222", Cafeteria,
                   CaisseChoix}, true, 0, 12221, "2.50"},
        TarifRegle{"rule_naming_a_missing_tariff", {"update ACCES set TARIF = 99999 where ID = 12222"}, false, 12, 0,
                   ""}),
    [](const ::testing::TestParamInfo<TarifRegle>& i) { return std::string(i.param.nom); });

TEST_F(DecisionTest, ParkingKeepsTheMoveOfItsOccupancy) {
  semer(ParkingOuvert);
  // 10 is the count that makes the parking full for an entry in the scenarios above; leaving must
  // still be possible.
  exec(U("update PRESTATION set NB_RESERVATION = 10 where ID = 902"));
  TAllowAcces& sortie = moteur();
  // Reader 900 is the exit and reader 4 the entry; the direction comes from the reader, as the
  // badge is the same.
  badge(1902, 900, Lundi)(sortie);
  sortie.Decider();
  ASSERT_TRUE(sortie.Autorise);
  EXPECT_EQ(sortie.MouvementOccupation, -1);
  // The count the move leads to, 10 - 1 = 9, held on the engine while the table still has 10.
  EXPECT_EQ(sortie.Occupation, 9);
  // Brings the count below the full mark, so the entry is accepted and gives 3 + 1 = 4.
  exec(U("update PRESTATION set NB_RESERVATION = 3 where ID = 902"));
  TAllowAcces& entree = moteur();
  badge(1902, 4, Lundi)(entree);
  entree.Decider();
  ASSERT_TRUE(entree.Autorise);
  EXPECT_EQ(entree.MouvementOccupation, 1);
  EXPECT_EQ(entree.Occupation, 4);
  // Nothing is written by the decision: the recording adds the move.
  EXPECT_EQ(scalar(U("select NB_RESERVATION from PRESTATION where ID = 902")).toInt(), 3);
}

TEST_F(DecisionTest, DisposableBadgeRefusedAtThePhotocopier) {
  TAllowAcces& a = moteur();
  // Sets the service directly, without a reader or a badge, because the check is called on its own
  // and not through Decider.
  a.SetService(7);
  try {
    a.CheckBadgeJetable();
    // Reached when no exception is thrown, so a silent acceptance fails the test too.
    FAIL() << "accepted";
  } catch (const EAccesException& e) {
    // A check called directly reports by throwing, so the code and message are read from the
    // exception and not from CodeRefus and Message on the engine.
    EXPECT_EQ(int(e.Code()), 11);
    EXPECT_EQ(e.message(), U("Badge jetable interdit. "));
  }
}

TEST_F(DecisionTest, MealOfTheTimeThroughTheMealList) {
  // A meal ending 13:30 holds 13:30:40 when compared in thousandths of a day,
  // as the list always has; the query compares to the second.
  exec(U("insert into REPAS (ID, DESIGNATION, HEURE_DEBUT, HEURE_FIN, RESA_POSSIBLE) values (5, 'Midi court',"
         " '1899-12-30 11:30:00', '1899-12-30 13:30:00', 0)"));
  TZylClientDataSet repas;
  repas.SetConnection(&sql);
  // Meal 5 comes after meal 2 in this order, and 13:30:40 belongs to meal 2 as well, yet the list
  // is expected to give 5.
  repas.OpenSQL(U("select * from REPAS order by ID"));
  TAllowAcces& avecListe = moteur();
  // The engine is given a pointer to the list, so repas has to stay open for the whole decision.
  avecListe.RepasDataSet = &repas;
  // A thousandth of a day is 86.4 seconds, so 40 seconds past the end are less than one step and
  // the meal still holds the time.
  badge(1150, 1, Fevrier(3, 13, 30, 40))(avecListe);
  avecListe.Decider();
  EXPECT_EQ(avecListe.IdRepas, 5);
  TAllowAcces& sansListe = moteur();
  // The same moment without a list: compared to the second, 13:30:40 is past 13:30:00, so meal 5
  // is out and meal 2 is found.
  badge(1150, 1, Fevrier(3, 13, 30, 40))(sansListe);
  sansListe.Decider();
  EXPECT_EQ(sansListe.IdRepas, 2);
  EXPECT_EQ(TAllowAcces::GetRepasHeure(q, DateTime::fromTime(13, 30, 40)), 2);
  // 0 stands for no meal at that time; it is not an error.
  EXPECT_EQ(TAllowAcces::GetRepasHeure(q, DateTime::fromTime(10, 0)), 0);
}

TEST_F(DecisionTest, ReaderThatCannotBeLoadedIsLogged) {
  TLogger log(nullptr, tmp.path() + U("/log.txt"), 1);
  SetApplicationLog(&log);
  TAllowAcces& a = moteur();
  // An unknown reader does not throw out of SetLecteur. A caller sees nothing at this point, and
  // the log line is the trace of it.
  a.SetLecteur(12299);
  SetApplicationLog(nullptr);
  ASSERT_FALSE(log.GetLines().isEmpty());
  EXPECT_TRUE(log.GetLines().last().contains(U("Erreur dans : \"SetLecteur\" :Lecteur non référencé"))) << log.GetLines().last().toStdString();
}

TEST_F(DecisionTest, TechnicalBadgeTakesTheFirstOpenPrestationAndItsMeal) {
  semer(Choix);
  TAllowAcces& a = moteur();
  // Function 2 takes a prestation without a person. None of those opened at this reader runs as
  // late as 18:45, so there is none to take.
  technique(2, 12230, Fevrier(3, 18, 45))(a);
  a.Decider();
  // Nothing open at a quarter to seven: the search's refusal is no refusal here.
  EXPECT_TRUE(a.Autorise);
  EXPECT_EQ(a.Prestation, 0);
  // The meal is found from the time alone, so it is set even when no prestation is.
  EXPECT_EQ(a.IdRepas, 4);
  TAllowAcces& b = moteur();
  // Back to noon, when both prestations are open: 12220 from 11:30 and 12221 from 11:00.
  technique(2, 12230, Lundi)(b);
  b.Decider();
  EXPECT_TRUE(b.Autorise);
  EXPECT_EQ(b.Prestation, 12220);  // the latest opening slot first
  EXPECT_EQ(b.IdRepas, 2);
}

}  // namespace
