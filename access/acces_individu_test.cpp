// The effective access of an individual: the interval rules on rule sets,
// the computation on the school's rules and its agreement with the
// database's R_ACCES_TABLEAU_INDIV.
#include "access/acces_individu.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>
#include <map>

namespace {
using namespace AccesIndividuel;

// Reads fixed positions, so the hour needs two digits: "12:30" is 12 * 60 + 30 = 750 minutes, or
// 45,000,000 ms. "00:00" gives 0, the open end.
qint64 heure(const char* hhmm) {
  const QString t = U(hhmm);
  return (t.left(2).toLongLong() * 60 + t.mid(3, 2).toLongLong()) * 60000;
}

// A rule on the days of a mask ("1000000": Monday), its hours and reader.
TRegleAcces regle(const char* jours, const char* debut, const char* fin, int lecteur = 0) {
  // The mask must hold at least seven characters, since the loop reads seven without looking at
  // its length. The rule's prestation keeps its default; the merge writes the one it is given.
  TRegleAcces r;
  for (int i = 0; i < 7; ++i) r.Jours[std::size_t(i)] = jours[i] == '1';
  r.Debut = heure(debut);
  r.Fin = heure(fin);
  r.Lecteur = lecteur;
  return r;
}

// The cumul rows as "jour|debut|fin|lecteur", in id order.
QStringList lignes(ClientDataSet& cumul, int prestation = -1) {
  // Without a prestation the rows of the whole data set are listed. The date is left out of the
  // times, so an end at midnight reads "00:00". Rows come in the order of the data set and are not
  // sorted here.
  QStringList out;
  for (cumul.First(); !cumul.Eof(); cumul.Next()) {
    if (prestation >= 0 && cumul.FieldByName(U("PRESTATION")).AsInteger() != prestation) continue;
    out << QStringList{cumul.FieldByName(U("JOUR")).AsString(),
                       cumul.FieldByName(U("DEBUT")).AsDateTime().toString(U("HH:mm")),
                       cumul.FieldByName(U("FIN")).AsDateTime().toString(U("HH:mm")),
                       cumul.FieldByName(U("LECTEUR")).AsString()}
               .join(QLatin1Char('|'));
  }
  return out;
}

// One row of the table below: the rule sets, the options and the expected rows. `nom` also becomes
// part of the test's name, so it has to be unique and made of letters, digits or underscores.
struct CoeurCas {
  const char* nom;
  Ensembles e;
  Options options;
  QStringList attendu;
};
// GoogleTest finds this by argument type and prints the case's name instead of the raw bytes of
// the structure.
void PrintTo(const CoeurCas& c, std::ostream* os) { *os << c.nom; }

class IntervallesTest : public ::testing::TestWithParam<CoeurCas> {};

// Runs the three steps as ComputeIndividualAccess chains them, without a database. The data set
// starts closed, so Fusionner also has to create its fields.
TEST_P(IntervallesTest, MergedIntoTheCumul) {
  const CoeurCas& c = GetParam();
  ClientDataSet cumul;
  const QList<TRegleAcces> r = Intervalles(c.e, c.options);
  Fusionner(r, Lecteurs(r), 1, cumul);
  EXPECT_EQ(lignes(cumul), c.attendu);
}

// With the second argument left out the division is empty, which narrows nothing: such cases show
// the regime alone.
Ensembles regimeDivision(QList<TRegleAcces> regime, QList<TRegleAcces> division = {}) {
  Ensembles e;
  e.Regime = std::move(regime);
  e.Division = std::move(division);
  return e;
}
// The cut needs the group step, so these cases are run with the `groupe` options.
Ensembles avecInterdits(QList<TRegleAcces> regime, QList<TRegleAcces> interdits) {
  Ensembles e;
  e.Regime = std::move(regime);
  e.GroupeInterdit = std::move(interdits);
  return e;
}
// No inheritance, group step on.
const Options groupe{false, true};
// Turns plain literals into the strings that `lignes` produces; an empty list stands for no access
// at all.
QStringList L(std::initializer_list<const char*> l) {
  QStringList out;
  for (const char* s : l) out << U(s);
  return out;
}

// Each case isolates one rule of the computation, and the expected rows follow the readers in
// first-seen order, then the days, then the starts. In ReaderMergeTakesEveryReaderRows reader 5
// comes first because his interval starts the list: his 10:00-11:00 touches the every-reader
// 11:00-12:00 and they join, while reader 0 gets 11:00-12:00 only.
INSTANTIATE_TEST_SUITE_P(
    Regles, IntervallesTest,
    ::testing::Values(
        CoeurCas{"RegimeAndDivisionMeet", regimeDivision({regle("1000000", "08:00", "12:00")},
                                                         {regle("1000000", "10:00", "14:00")}),
                 {}, L({"1|10:00|12:00|0"})},
        // 00:00 as an end is the end of the day.
        CoeurCas{"WholeDayDivision", regimeDivision({regle("1000000", "08:00", "12:00")},
                                                    {regle("1000000", "00:00", "00:00")}),
                 {}, L({"1|08:00|12:00|0"})},
        // ...so [08:00, 00:00] made by an intersection runs to midnight.
        CoeurCas{"OpenEndFromAnIntersectionRunsToMidnight", regimeDivision({regle("1000000", "08:00", "00:00")},
                                                                           {regle("1000000", "00:00", "00:00")}),
                 {}, L({"1|08:00|00:00|0"})},
        CoeurCas{"OpenEndRegimeAloneKeptWhole", regimeDivision({regle("1000000", "20:00", "00:00")}), {},
                 L({"1|20:00|00:00|0"})},
        CoeurCas{"DivisionWithoutRegimeGivesNothing", regimeDivision({}, {regle("1111100", "00:00", "00:00")}), {},
                 {}},
        CoeurCas{"DivisionOnAnotherDay", regimeDivision({regle("1100000", "08:00", "12:00")},
                                                        {regle("0100000", "09:00", "10:00")}),
                 {}, L({"2|09:00|10:00|0"})},
        CoeurCas{"ReaderOfTheRegimeKept", regimeDivision({regle("1000000", "08:00", "12:00", 3)},
                                                         {regle("1000000", "10:00", "14:00", 0)}),
                 {}, L({"1|10:00|12:00|3"})},
        CoeurCas{"OtherReadersDoNotMeet", regimeDivision({regle("1000000", "08:00", "12:00", 3)},
                                                         {regle("1000000", "10:00", "14:00", 2)}),
                 {}, {}},
        CoeurCas{"OverlapsMerge", regimeDivision({regle("1000000", "10:00", "11:00"), regle("1000000", "10:30", "12:00")}),
                 {}, L({"1|10:00|12:00|0"})},
        CoeurCas{"GapsStay", regimeDivision({regle("1000000", "11:30", "12:00"), regle("1000000", "10:00", "11:00")}),
                 {}, L({"1|10:00|11:00|0", "1|11:30|12:00|0"})},
        // The merge compares the raw times: 00:00 does not reach over 10:00.
        CoeurCas{"RawTimesMerge", regimeDivision({regle("1000000", "08:00", "00:00"), regle("1000000", "10:00", "11:00")}),
                 {}, L({"1|08:00|00:00|0", "1|10:00|11:00|0"})},
        // Reader 5 takes the every-reader rows too; reader 0 only those.
        CoeurCas{"ReaderMergeTakesEveryReaderRows",
                 regimeDivision({regle("1000000", "10:00", "11:00", 5), regle("1000000", "11:00", "12:00", 0)}), {},
                 L({"1|10:00|12:00|5", "1|11:00|12:00|0"})},
        [] {
          // The exclusive Wednesday takes the place of the regime's five days, and the group's
          // Sunday is ignored although the group step is asked. The Saturday rule is of the
          // allowed kind and is added after that choice, so it stays.
          Ensembles e;
          e.Exclusif = {regle("0010000", "12:00", "12:30")};
          e.Regime = {regle("1111100", "11:00", "14:00")};
          e.IndividuAutorise = {regle("0000010", "12:00", "13:00")};
          e.GroupeAutorise = {regle("0000001", "12:00", "13:00")};
          return CoeurCas{"ExclusiveReplacesInheritedAndGroups", e, groupe, L({"3|12:00|12:30|0", "6|12:00|13:00|0"})};
        }(),
        [] {
          // Monday goes through two narrowings: 11:30-13:30 with 10:00-13:00 gives 11:30-13:00 at
          // reader 2, then the division's 12:00-00:00 leaves 12:00-13:00. The reader survives the
          // second step because the division's rule holds for every reader.
          Ensembles e;
          e.Exclusif = {regle("1010000", "10:00", "13:00", 2)};
          e.Regime = {regle("1111100", "11:30", "13:30")};
          e.Division = {regle("1000000", "12:00", "00:00")};
          // Wednesday has no division rule: once the division has rules, only their days remain.
          return CoeurCas{"ExclusiveNarrowsWithInheritance", e, Options{true, false}, L({"1|12:00|13:00|2"})};
        }(),
        [] {
          // The group's Saturday is added as it stands, although the regime covers Monday only.
          Ensembles e;
          e.GroupeAutorise = {regle("0000010", "11:30", "13:00")};
          e.Regime = {regle("1000000", "12:00", "13:00")};
          CoeurCas avec{"GroupAllowedAdded", e, groupe, L({"1|12:00|13:00|0", "6|11:30|13:00|0"})};
          return avec;
        }(),
        [] {
          // Both group sets are filled but the options leave the step out. Had it run, the
          // whole-day rule would have removed Monday and Saturday would have appeared.
          Ensembles e;
          e.GroupeAutorise = {regle("0000010", "11:30", "13:00")};
          e.GroupeInterdit = {regle("1000000", "00:00", "00:00")};
          e.Regime = {regle("1000000", "12:00", "13:00")};
          return CoeurCas{"GroupStepNotAsked", e, {}, L({"1|12:00|13:00|0"})};
        }(),
        // Group-forbidden hours are taken out of every interval of their day.
        CoeurCas{"ForbiddenInTheMiddle",
                 avecInterdits({regle("1100000", "08:00", "14:00")}, {regle("1000000", "12:00", "13:00")}), groupe,
                 L({"1|08:00|12:00|0", "1|13:00|14:00|0", "2|08:00|14:00|0"})},
        CoeurCas{"ForbiddenAfterLeavesItWhole",
                 avecInterdits({regle("1000000", "08:00", "10:00")}, {regle("1000000", "12:00", "13:00")}), groupe,
                 L({"1|08:00|10:00|0"})},
        CoeurCas{"ForbiddenAtTheStart",
                 avecInterdits({regle("1000000", "08:00", "14:00")}, {regle("1000000", "07:00", "09:00")}), groupe,
                 L({"1|09:00|14:00|0"})},
        CoeurCas{"ForbiddenToMidnight",
                 avecInterdits({regle("1000000", "08:00", "00:00")}, {regle("1000000", "20:00", "00:00")}), groupe,
                 L({"1|08:00|20:00|0"})},
        CoeurCas{"ForbiddenBeforeAnOpenEnd",
                 avecInterdits({regle("1000000", "08:00", "00:00")}, {regle("1000000", "12:00", "14:00")}), groupe,
                 L({"1|08:00|12:00|0", "1|14:00|00:00|0"})},
        CoeurCas{"ForbiddenAcrossTwoIntervals",
                 avecInterdits({regle("1000000", "08:00", "10:00"), regle("1000000", "11:00", "14:00")},
                               {regle("1000000", "09:00", "12:00")}),
                 groupe, L({"1|08:00|09:00|0", "1|12:00|14:00|0"})},
        CoeurCas{"ForbiddenAtAReaderNamesTheCut",
                 avecInterdits({regle("1000000", "08:00", "14:00"), regle("1000000", "16:00", "17:00")},
                               {regle("1000000", "12:00", "13:00", 2)}),
                 // Reader 2's merge takes the every-reader interval too.
                 groupe, L({"1|08:00|12:00|2", "1|13:00|14:00|2", "1|16:00|17:00|2", "1|16:00|17:00|0"})},
        [] {
          // The forbidden day removes 08:00-14:00 completely, with no piece before or after. His
          // own half hour is added after the cut and is the only row left.
          Ensembles e = avecInterdits({regle("1000000", "08:00", "14:00")}, {regle("1000000", "00:00", "00:00")});
          e.IndividuAutorise = {regle("1000000", "12:00", "12:30")};
          return CoeurCas{"WholeDayForbiddenOwnRuleStays", e, groupe, L({"1|12:00|12:30|0"})};
        }()),
    [](const auto& info) { return std::string(info.param.nom); });

// Zero is tried on either side for the earlier end, as each argument has its own test in the code.
// A plain minimum or maximum would fail on these zeros.
TEST(EndsTest, MidnightIsTheEndOfTheDay) {
  EXPECT_EQ(EarlierEnd(0, heure("12:00")), heure("12:00"));
  EXPECT_EQ(EarlierEnd(heure("13:00"), 0), heure("13:00"));
  EXPECT_EQ(EarlierEnd(heure("13:00"), heure("12:00")), heure("12:00"));
  EXPECT_EQ(LaterEnd(0, heure("12:00")), 0);
  EXPECT_EQ(LaterEnd(heure("13:00"), heure("12:00")), heure("13:00"));
}

// ---------------------------------------------------------------- on the school

class AccesIndividuelTest : public EcoleConnecteeTest {
protected:
  // The base set-up runs first; q is then bound to `sql`, and the calculations of these tests read
  // through it.
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    q.SetConnection(&sql);
  }
  // The last argument is fixed at true, so `etapeGroupe` alone decides on the group step here.
  // Rows already in `cumul` stay there, which is why the result is limited to the requested
  // prestation.
  QStringList calculer(int individu, int prestation, bool etapeGroupe, ClientDataSet& cumul) {
    TAccesIndividuel::ComputeIndividualAccess(q, individu, prestation, cumul, lecteurs, etapeGroupe, true);
    return lignes(cumul, prestation);
  }
  // A new data set for each call, so results do not pile up. `lecteurs` is overwritten by each
  // call and has to be checked before the next one.
  QStringList calculer(int individu, int prestation, bool etapeGroupe = false) {
    ClientDataSet cumul;
    return calculer(individu, prestation, etapeGroupe, cumul);
  }
  TZylClientDataSet q;
  QStringList lecteurs;
};

namespace Ind = Ecole::Individu;
namespace P = Ecole::Prestation;

// Expected rows depend on the school's test data; a change of its rules, divisions or groups has
// to be followed here.
TEST_F(AccesIndividuelTest, TheSchoolsPlans) {
  // Regime 11:30-13:30 four days, division 12:00-13:00.
  EXPECT_EQ(calculer(Ind::MartinLea, P::Dejeuner), L({"1|12:00|13:00|0", "2|12:00|13:00|0", "4|12:00|13:00|0",
                                                      "5|12:00|13:00|0"}));
  // Boarder: 08:00-00:00 within a whole-day division runs to midnight; his group's Saturday with the group step.
  EXPECT_EQ(calculer(Ind::BernardEmma, P::Dejeuner), L({"1|08:00|00:00|0", "2|08:00|00:00|0", "3|08:00|00:00|0", "4|08:00|00:00|0", "5|08:00|00:00|0"}));
  // The weekdays are unchanged and Saturday 11:30-13:00 is added: a group's allowed rule adds time
  // and does not narrow the rest.
  EXPECT_EQ(calculer(Ind::BernardEmma, P::Dejeuner, true),
            L({"1|08:00|00:00|0", "2|08:00|00:00|0", "3|08:00|00:00|0", "4|08:00|00:00|0", "5|08:00|00:00|0",
               "6|11:30|13:00|0"}));
  // An exclusive rule without inheritance: the group step is not run.
  EXPECT_EQ(calculer(Ind::RichardLouis, P::Dejeuner, true), L({"3|12:00|12:30|0"}));
  // Reader 4 only; the sports group's Wednesday 12:30-14:00 cut out with the group step.
  EXPECT_EQ(calculer(Ecole::Acces::VertZoe, P::Dejeuner),
            L({"1|11:30|13:30|4", "2|11:30|13:30|4", "3|11:30|13:30|4", "4|11:30|13:30|4", "5|11:30|13:30|4"}));
  // Readers are listed as text. There is no "0" because no interval of this plan holds for every
  // reader.
  EXPECT_EQ(lecteurs, L({"4"}));
  // Wednesday's 11:30-13:30 loses what overlaps 12:30-14:00 and ends at 12:30. Nothing is left
  // after the cut, since the forbidden hours run past the end.
  EXPECT_EQ(calculer(Ecole::Acces::VertZoe, P::Dejeuner, true),
            L({"1|11:30|13:30|4", "2|11:30|13:30|4", "3|11:30|12:30|4", "4|11:30|13:30|4", "5|11:30|13:30|4"}));
  // Neither division nor regime: his own rules only.
  EXPECT_EQ(calculer(Ecole::Acces::BleuYanis, P::Dejeuner), L({"6|20:00|23:58|0", "7|00:00|00:00|0"}));
  // Same individual, other prestation: the rules are read for one prestation at a time, so the
  // weekend rows of the lunch plan do not appear.
  EXPECT_EQ(calculer(Ecole::Acces::BleuYanis, P::Diner), L({"5|18:30|20:00|2"}));
  // The list was replaced by the second call; had it been extended, the "0" of the lunch plan
  // would still be there.
  EXPECT_EQ(lecteurs, L({"2"}));
}

// The same q and the same individuals are used while the setting changes in the database, so a
// value kept from an earlier call would give the wrong plan.
TEST_F(AccesIndividuelTest, SettingsAreReadAtEachCall) {
  // Inheritance: his exclusive dinner narrows what his (absent) regime gives: nothing.
  exec(U("update PARAMETRES_GENERAUX set ACCESEXCLUSIF_WITHHERITED = 1"));
  // With inheritance on, the exclusive rule can only narrow the regime's intervals. There are
  // none, so the result is empty even though the rule itself exists.
  EXPECT_EQ(calculer(Ecole::Acces::BleuYanis, P::Diner), QStringList());
  // Back to replacement: the exclusive rule is now taken whole and needs no regime.
  exec(U("update PARAMETRES_GENERAUX set ACCESEXCLUSIF_WITHHERITED = 0"));
  EXPECT_EQ(calculer(Ecole::Acces::BleuYanis, P::Diner), L({"5|18:30|20:00|2"}));
  // Inheritance narrows the boarder's day by his exclusive Wednesday and his division.
  exec(U("update PARAMETRES_GENERAUX set ACCESEXCLUSIF_WITHHERITED = 1"));
  // The inherited Wednesday contains 12:00-12:30, so narrowing gives the same row as replacement;
  // the other weekdays have no exclusive rule to meet and disappear.
  EXPECT_EQ(calculer(Ind::RichardLouis, P::Dejeuner, true), L({"3|12:00|12:30|0"}));
  // Unreadable (an older database, without the column nor the procedure that reads it): no inheritance.
  // R_ACCES_SUSPENSION reads R_ACCES_TABLEAU_INDIV and came after it; the
  // absences' procedures read both and came later still, the access reports'
  // R_ACCES_TABLEAU_PRESTATION after them.
  exec(U("drop procedure R_ACCES_TABLEAU_PRESTATION"));
  // The drops run from the latest procedure back to the one the others read, and the column goes
  // last, once they no longer use it.
  exec(U("drop procedure R_ABSENCE_LONGUE"));
  exec(U("drop procedure R_ABSENCE_REPAS"));
  exec(U("drop procedure R_ACCES_TABLEAU"));
  exec(U("drop procedure R_ACCES_SUSPENSION"));
  exec(U("drop procedure R_ACCES_TABLEAU_INDIV"));
  exec(U("alter table PARAMETRES_GENERAUX drop ACCESEXCLUSIF_WITHHERITED"));
  // Reading the setting now throws. The exception is caught inside the computation, which goes on
  // as if the setting were 0 and uses q again for the rule sets.
  EXPECT_EQ(calculer(Ecole::Acces::BleuYanis, P::Diner), L({"5|18:30|20:00|2"}));
}

// With the setting off the individual's group is taken as 0, so the group queries still run but
// find no rule for the two individuals.
TEST_F(AccesIndividuelTest, WithoutGroupRulesTheGroupIsNone) {
  exec(U("update PARAMETRES_GENERAUX set ACCESS_ON_GROUPE = 0"));
  // Wednesday is back to 13:30, because the group's forbidden hours are no longer found.
  EXPECT_EQ(calculer(Ecole::Acces::VertZoe, P::Dejeuner, true),
            L({"1|11:30|13:30|4", "2|11:30|13:30|4", "3|11:30|13:30|4", "4|11:30|13:30|4", "5|11:30|13:30|4"}));
  // The Saturday that the group adds in the other test is gone too.
  EXPECT_EQ(calculer(Ind::BernardEmma, P::Dejeuner, true), L({"1|08:00|00:00|0", "2|08:00|00:00|0", "3|08:00|00:00|0", "4|08:00|00:00|0", "5|08:00|00:00|0"}));
}

// The caller asks for the step but states that the group has no rules. Both are needed, so the
// Saturday known from the school's data is left out without its rules being queried.
TEST_F(AccesIndividuelTest, GroupStepOnlyWhenTheGroupHasRules) {
  ClientDataSet cumul;
  TAccesIndividuel::ComputeIndividualAccess(q, Ind::BernardEmma, P::Dejeuner, cumul, lecteurs, true, false);
  EXPECT_EQ(lignes(cumul), L({"1|08:00|00:00|0", "2|08:00|00:00|0", "3|08:00|00:00|0", "4|08:00|00:00|0", "5|08:00|00:00|0"}));
}

// Starts from a data set already in use, as when a week is drawn for several prestations in turn,
// and checks that earlier rows, ids and the filter are handled.
TEST_F(AccesIndividuelTest, PrestationsAccumulateIdsAndTheFilterGoes) {
  ClientDataSet cumul;
  QStringList vide;
  // A row of a prestation that the two calculations below do not use, to show that they leave it
  // alone.
  Fusionner({regle("0000001", "09:00", "10:00")}, L({"0"}), 99, cumul);
  cumul.First();
  cumul.Edit();
  // The id is raised by hand from 1 to 7. The next one must then be 8; counting the rows would
  // give 2.
  cumul.FieldByName(U("ID")).SetAsInteger(7);
  cumul.Post();
  // A filter is left active on purpose: the merge has to lift it, or the new rows of other
  // prestations would stay hidden from the checks below.
  cumul.SetFilter(U("PRESTATION = 99"));
  cumul.SetFiltered(true);
  // Lunch adds six rows, the five weekdays and the group's Saturday, with ids 8 to 13; dinner adds
  // four more, 14 to 17.
  calculer(Ind::BernardEmma, P::Dejeuner, true, cumul);
  calculer(Ind::BernardEmma, P::Diner, true, cumul);
  EXPECT_FALSE(cumul.Filtered());
  QStringList ids;
  for (cumul.First(); !cumul.Eof(); cumul.Next())
    ids << cumul.FieldByName(U("ID")).AsString() + U(":") + cumul.FieldByName(U("PRESTATION")).AsString();
  // Eleven rows as id:prestation. The first one shows that the seeded row kept both its id and its
  // prestation.
  EXPECT_EQ(ids, L({"7:99", "8:1", "9:1", "10:1", "11:1", "12:1", "13:1", "14:2", "15:2", "16:2", "17:2"}));
  // Limited to dinner, the list is not disturbed by the lunch rows stored before it.
  EXPECT_EQ(lignes(cumul, P::Diner),
            L({"1|18:30|20:00|0", "2|18:30|20:00|0", "3|18:30|20:00|0", "4|18:30|20:00|0"}));
}

// R_ACCES_TABLEAU_INDIV is the database's own account of the same plan
// (the letters and the day counts read it): for every individual, weekday and
// restaurant prestation its rows, merged per reader, are the plan's rows.
class AccordProcedureTest : public AccesIndividuelTest, public ::testing::WithParamInterface<bool> {};

// Two independent computations are compared for each individual and prestation. The procedure's
// rows are not merged, so they pass through the same Fusionner as the plan before the comparison.
TEST_P(AccordProcedureTest, SamePlanAsTheDatabase) {
  // The setting is written before either side runs, and both have to follow it.
  exec(U("update PARAMETRES_GENERAUX set ACCESEXCLUSIF_WITHHERITED = ?"), {GetParam() ? 1 : 0});
  TZylClientDataSet liste;
  liste.SetConnection(&sql);
  const QStringList individus = liste.GetSQLStringList(U("select ID from INDIVIDU order by ID"));
  const QStringList prestations = liste.GetSQLStringList(U("select ID from PRESTATION where SERVICE = 1 order by ID"));
  // Without these floors, an empty list would skip the loops and leave nothing compared; ASSERT
  // stops the test at once.
  ASSERT_GE(individus.size(), 20);
  ASSERT_GE(prestations.size(), 3);
  int lignesComparees = 0;
  for (const QString& i : individus) {
    // The database's rows of each prestation and day.
    std::map<int, QList<TRegleAcces>> base;
    // The procedure answers for one weekday but for several prestations, so its seven answers are
    // gathered once per individual and sorted by prestation.
    for (int jour = 1; jour <= 7; ++jour) {
      liste.Close();
      liste.SetText(U("select PRESTATION, DEBUT, FIN, LECTEUR from R_ACCES_TABLEAU_INDIV(1, :JOUR, :INDIVIDU)"));
      liste.Params().ParamByName(U("JOUR")).SetAsInteger(jour);
      liste.Params().ParamByName(U("INDIVIDU")).SetAsInteger(i.toInt());
      liste.Open();
      for (liste.First(); !liste.Eof(); liste.Next()) {
        TRegleAcces r;
        r.Jours[std::size_t(jour - 1)] = true;
        // Only the time of day is kept. A midnight end becomes 0, as in the rules read from the
        // tables.
        r.Debut = liste.FieldByName(U("DEBUT")).AsDateTime().msOfDay();
        r.Fin = liste.FieldByName(U("FIN")).AsDateTime().msOfDay();
        r.Lecteur = liste.FieldByName(U("LECTEUR")).AsInteger();
        const int p = liste.FieldByName(U("PRESTATION")).AsInteger();
        base[p] << r;
      }
      liste.Close();
    }
    for (const QString& p : prestations) {
      ClientDataSet plan;
      // The group step is off for this comparison. The call also fills `lecteurs`, which the lines
      // below need, so it has to come first.
      const QStringList calcule = calculer(i.toInt(), p.toInt(), false, plan);
      // A prestation for which the procedure gave no row gets an empty list here, and the plan
      // must then be empty too.
      const QList<TRegleAcces>& rows = base[p.toInt()];
      // Each reader of the procedure must be known to the plan. The merge below uses the plan's
      // list, so a reader missing from it would drop out of the comparison without this check.
      for (const QString& l : Lecteurs(rows))
        EXPECT_TRUE(lecteurs.contains(l)) << "individual " << i.toStdString() << " reader " << l.toStdString();
      ClientDataSet fusion;
      Fusionner(rows, lecteurs, p.toInt(), fusion);
      // Both sides are sorted as text because the order in which rows were found is not part of
      // the agreement.
      QStringList attendu = lignes(fusion), obtenu = calcule;
      attendu.sort();
      obtenu.sort();
      EXPECT_EQ(obtenu, attendu) << "individual " << i.toStdString() << ", prestation " << p.toStdString();
      // Two empty plans also agree, so the rows actually compared are counted and the total is
      // checked at the end.
      lignesComparees += int(obtenu.size());
    }
  }
  EXPECT_GE(lignesComparees, 40);
}

// Runs the comparison twice, with the setting at 0 as Plain and at 1 as WithHerited.
INSTANTIATE_TEST_SUITE_P(Heritage, AccordProcedureTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("WithHerited") : std::string("Plain"); });

}  // namespace
