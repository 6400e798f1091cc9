// The rules behind the actions of the individual's file, on a copy of the school.
#include "individuals/fiche/fiche_actions.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/testing/lignes_requete.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
namespace Ind = Ecole::Individu;

// "TabSheetCalendrier" and the empty name are not in the table and show the fallback to 38.
TEST(ContexteAidePageTest, EachPageItsHelpElseTheFiles) {
  const std::pair<const char*, int> cas[] = {{"Situation", 40},     {"TabSheetAcces", 43}, {"Suspensions", 46},
                                             {"Bourses", 47},       {"TabSheetFrais", 50}, {"Responsables", 51},
                                             {"Informations", 52},  {"Historiques", 53},   {"TabSheetCalendrier", 38},
                                             {"", 38}};
  for (const auto& [page, aide] : cas) EXPECT_EQ(ContexteAidePage(U(page)), aide) << page;
}

// The day carries 09:15 on purpose: the results at midnight prove that its own time is dropped.
// "25:99" has the right shape but is no time, and "ab:cd" has no digits.
TEST(MomentTestSuspensionTest, TheTimeOnlyWhenTyped) {
  const DateTime jour = DateTime::fromDateTime(2025, 2, 4, 9, 15);
  EXPECT_EQ(MomentTestSuspension(jour, U("12:30")), DateTime::fromDateTime(2025, 2, 4, 12, 30));
  for (const char* vide : {"  :  ", ":", "", "25:99", "ab:cd"})
    EXPECT_EQ(MomentTestSuspension(jour, U(vide)), DateTime::fromDate(2025, 2, 4)) << vide;
  EXPECT_EQ(TexteTestSuspension(true), U("Service restauration : Cet individu est suspendu à cette date"));
  EXPECT_EQ(TexteTestSuspension(false), U("Service restauration : Cet individu n'est pas suspendu à cette date"));
}

// Gives each test the actions under test and one dataset on the individual's row. The base class
// is set up first and torn down last, because both use its connection.
class ActionsFicheTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    actions = std::make_unique<TActionsFiche>(&sql);
  }
  void TearDown() override {
    record.Close();
    actions.reset();
    EcoleConnecteeTest::TearDown();
  }
  // The reference is to the fixture's own dataset: a second call replaces the row the first one
  // returned.
  TZylClientDataSet& ouvrir(int id) {
    record.SetConnection(&sql);
    record.OpenSQL(U("select * from INDIVIDU where ID = %1").arg(id));
    return record;
  }
  // Asks the database directly, so it sees what has been stored and not what is pending in
  // `record`. The column name goes into the text because a name cannot be a bound parameter.
  QVariant colonne(const char* col, int id) {
    return scalar(U("select %1 from INDIVIDU where ID = ?").arg(QString::fromLatin1(col)), {id});
  }
  std::unique_ptr<TActionsFiche> actions;
  TZylClientDataSet record;
};

// The same individual on the same day is suspended at 12:30 and not at 14:00, so the hour decides.
// The second individual at 12:30 shows that the suspension is not everybody's.
TEST_F(ActionsFicheTest, SuspensionTestOfTheRestaurant) {
  EXPECT_TRUE(actions->TesterSuspension(Ind::DupontNathan, DateTime::fromDateTime(2025, 2, 4, 12, 30)));
  EXPECT_FALSE(actions->TesterSuspension(Ind::DupontNathan, DateTime::fromDateTime(2025, 2, 4, 14, 0)));
  EXPECT_FALSE(actions->TesterSuspension(Ind::BernardEmma, DateTime::fromDateTime(2025, 2, 4, 12, 30)));
}

TEST_F(ActionsFicheTest, LetterModelStoredAndItsBuilderByKind) {
  // Must run before the model is stored: it checks the 0 given when none has been chosen.
  EXPECT_EQ(actions->ModeleFicheInfo(), 0) << "none at first";
  actions->EnregistrerModeleFicheInfo(Ecole::Actions::LettreWord);
  EXPECT_EQ(actions->ModeleFicheInfo(), Ecole::Actions::LettreWord);
  EXPECT_EQ(scalar(U("select LETTRE_FICHE_INDIVIDU from PARAM_APPLI")).toInt(), Ecole::Actions::LettreWord);
  EXPECT_TRUE(actions->EstLettreWord(Ecole::Actions::LettreWord));
  EXPECT_FALSE(actions->EstLettreWord(Ecole::Actions::LettreRtf));
  // An id that no letter has answers false instead of raising.
  EXPECT_FALSE(actions->EstLettreWord(9999));

}

TEST_F(ActionsFicheTest, OgilRowsAndRegimeChangesOfTheQuarter) {
  EXPECT_EQ(actions->InscriptionsOgil(Ind::MartinLea), 1);
  EXPECT_EQ(actions->InscriptionsOgil(Ind::DupontChloe), 0);
  EXPECT_TRUE(actions->ReconstatationTrimestre(Ind::DurandManon));
  EXPECT_FALSE(actions->ReconstatationTrimestre(Ind::MartinLea));
  // Only the quarter changes, so the answer turning false proves that the quarter is compared, not
  // just the individual.
  exec(U("update RECONSTATATION set TRIMESTRE = 1 where INDIVIDU = ?"), {Ind::DurandManon});
  EXPECT_FALSE(actions->ReconstatationTrimestre(Ind::DurandManon)) << "another quarter's";
}

// Covers both modes of EcrireIndividu on one row: first while browsing, where the value reaches
// the database at once, then inside an edit opened by the test.
TEST_F(ActionsFicheTest, WrittenAtOnceWhileBrowsingIntoTheEditOtherwise) {
  TZylClientDataSet& r = ouvrir(Ind::LefevreEloise);
  ASSERT_FALSE(colonne("MESSAGES", Ind::LefevreEloise).isNull());
  TActionsFiche::ViderChamp(r, U("MESSAGES"));
  EXPECT_FALSE(r.IsEditing());
  EXPECT_TRUE(colonne("MESSAGES", Ind::LefevreEloise).isNull());

  r.Edit();
  TActionsFiche::EcrireIndividu(r, {{U("RUM"), U("RUM-1")}, {U("RUM2"), U("RUM-2")}});
  EXPECT_TRUE(r.IsEditing()) << "the validation saves it";
  EXPECT_EQ(r.FieldByName(U("RUM2")).AsString(), U("RUM-2"));
  // The edit holds the new value while the database still has null, which shows that nothing was
  // applied.
  EXPECT_TRUE(colonne("RUM", Ind::LefevreEloise).isNull());
  r.Cancel();
}

// COMMENTAIRES comes first in the list, so it is already cleared when the unknown column raises.
// The test then proves that this half-made change is undone.
TEST_F(ActionsFicheTest, AFailedWriteIsCancelledAndSaid) {
  TZylClientDataSet& r = ouvrir(Ind::DuboisGabriel);
  try {
    TActionsFiche::EcrireIndividu(r, {{U("COMMENTAIRES"), QVariant()}, {U("PAS_DE_COLONNE"), 1}});
    ADD_FAILURE() << "no error";
  } catch (const std::exception&) {
  }
  EXPECT_FALSE(r.IsEditing()) << "the edit it began is cancelled";
  // The old text is back in the dataset, not merely still in the database.
  EXPECT_EQ(r.FieldByName(U("COMMENTAIRES")).AsString(), U("Aucun responsable connu"));
  try {
    TActionsFiche::ViderChamp(r, U("PAS_DE_COLONNE"));
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    // ViderChamp replaces the cause with its own fixed text, raised as Error, whichever field was
    // asked for.
    EXPECT_EQ(e.message(), U("Impossible de supprimer le champ \"message\""));
  }
  EXPECT_FALSE(r.IsEditing());
  // No change is left waiting that a later ApplyUpdates would send.
  EXPECT_EQ(r.ChangeCount(), 0);
  EXPECT_EQ(r.FieldByName(U("COMMENTAIRES")).AsString(), U("Aucun responsable connu"));
}

// The card numbers of one badge, and only his.
TEST_F(ActionsFicheTest, BadgeTableQuery) {
  // Two cards share one badge, and a third has the next number, which the query must leave out.
  exec(U("insert into BADGE (BADGE, BADGE_NUM) values (770123, '0A0077012300')"));
  exec(U("insert into BADGE (BADGE, BADGE_NUM) values (770123, '0B0077012301')"));
  exec(U("insert into BADGE (BADGE, BADGE_NUM) values (770124, '0A0077012400')"));
  QStringList lus = LignesRequete(*db, TActionsFiche::RequeteTableBadge(770123));
  // The query sets no order, so the rows are sorted before the comparison.
  lus.sort();
  EXPECT_EQ(lus, (QStringList{U("770123|0A0077012300"), U("770123|0B0077012301")}));
}
}  // namespace
