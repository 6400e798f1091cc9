// The lateness list: the switch, the period lists, a new row's values and
// the save of a list whose table has no key.
#include "access/retards.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

constexpr int Ines = Ecole::Calendriers::Complet;

class RetardsTest : public EcoleConnecteeTest {
protected:
  // Only inserts: a test that changes the value must delete the earlier row first, as the loop
  // below does.
  void activer(const char* valeur) {
    exec(U("insert into PARAMETERS (\"SECTION\", NAME, COMPUTER, CONTENT) values ('general', 'retard', '<GLOBAL>', ?)"),
         {U(valeur)});
  }
  int retards() { return scalar(U("select count(*) from RETARD where INDIVIDU = ?"), {Ines}).toInt(); }
};

TEST_F(RetardsTest, OffNothingIsReadNorWritten) {
  // The empty string stands for a missing row, since nothing is inserted for it; "0" and "oui"
  // check that only "1" turns the switch on.
  for (const char* valeur : {"", "0", "oui"}) {
    exec(U("delete from PARAMETERS where NAME = 'retard'"));
    if (*valeur) activer(valeur);
    TRetards r;
    EXPECT_FALSE(r.Actif()) << valeur;
    r.Charger(Ines, 2, 2024);
    EXPECT_FALSE(r.CDS.Active());
    // Must return quietly although the dataset was never opened.
    r.Enregistrer();
  }
  // The switch's row is made, empty, when missing.
  exec(U("delete from PARAMETERS where NAME = 'retard'"));
  // Called for its result and its side effect: reading the missing parameter creates the row
  // checked next.
  EXPECT_FALSE(TRetards::LireActif());
  EXPECT_EQ(scalar(U("select coalesce(CONTENT, '') from PARAMETERS where \"SECTION\" = 'general' and NAME = 'retard' "
                     "and COMPUTER = '<GLOBAL>'")),
            QVariant(QString()));
  // The school's three late arrivals are still there after all the loads and saves made while off.
  EXPECT_EQ(retards(), 3);
}

TEST_F(RetardsTest, YearsRunFrom2003ToTheYearAfterTheCurrentOne) {
  const auto annees = TRetards::AnneesScolaires(2024);
  // 2003 to 2025 inclusive makes 23 entries, so index 21 is 2024 and the last, 22, is the year
  // after the current one.
  ASSERT_EQ(annees.size(), 23);
  EXPECT_EQ(annees.first(), qMakePair(2003, U("2003/2004")));
  EXPECT_EQ(annees[21], qMakePair(2024, U("2024/2025")));
  EXPECT_EQ(annees.last(), qMakePair(2025, U("2025/2026")));
}

TEST_F(RetardsTest, ANewRowStartsTodayAndNowWithTheListsValuesAndComesLast) {
  activer("1");
  // The clock is held at a known instant, so the day and hour given to the new row can be compared
  // exactly.
  ClockScope horloge(DateTime::fromDateTime(2025, 2, 3, 8, 17, 30));
  TRetards r;
  EXPECT_EQ(r.TrimestreCourant(), Ecole::Trimestre);
  EXPECT_EQ(r.AnneeCourante(), Ecole::Annee);
  r.Charger(Ines, 2, 2024);
  ASSERT_EQ(r.CDS.RecordCount(), 3);
  // Moving to the first row shows that the new one goes to the end wherever the cursor stood.
  r.CDS.First();
  r.Nouveau();
  EXPECT_EQ(r.CDS.FieldByName(U("INDIVIDU")).AsInteger(), Ines);
  EXPECT_EQ(r.CDS.FieldByName(U("TRIMESTRE")).AsInteger(), 2);
  EXPECT_EQ(r.CDS.FieldByName(U("ANNEE")).AsInteger(), 2024);
  EXPECT_EQ(r.CDS.FieldByName(U("JOUR")).AsDateTime(), DateTime::fromDate(2025, 2, 3));
  EXPECT_EQ(r.CDS.FieldByName(U("HEURE")).AsDateTime().timePart(), DateTime::fromTime(8, 17, 30));
  r.CDS.FieldByName(U("RETARD_MINUTES")).SetAsInteger(7);
  r.CDS.Post();
  // Three rows were loaded, so the posted one must be the fourth.
  EXPECT_EQ(r.CDS.RecNo(), 4);
  r.Enregistrer();
  EXPECT_EQ(retards(), 4);
  // Another quarter, the same individual.
  r.Reload(3, 2024);
  EXPECT_EQ(r.CDS.RecordCount(), 0);
  EXPECT_EQ(r.Individu(), Ines);
}

TEST_F(RetardsTest, EditingOneOfTwoIdenticalRowsIsRefused) {
  activer("1");
  RecordingUserInteraction ui;
  // Answers the reconcile prompt the refused row brings up; skipping the row must still make the
  // save fail.
  ui.reconcileAnswers = {ReconcileAction::Skip};
  TRetards r;
  r.Charger(Ines, 2, 2024);
  // The last row is one of the two that are alike in every column.
  r.CDS.Last();
  r.CDS.Edit();
  r.CDS.FieldByName(U("MOTIF")).SetAsString(U("Train"));
  r.CDS.Post();
  // The update looks for the row by its original values, finds two, and is refused instead of
  // changing both.
  EXPECT_THROW(r.Enregistrer(), Error);
  // Both rows keep their cause, so the edit reached neither.
  EXPECT_EQ(scalar(U("select count(*) from RETARD where INDIVIDU = ? and MOTIF = 'Bus en retard'"), {Ines}).toInt(), 2);
  EXPECT_EQ(retards(), 3);
}

}  // namespace
