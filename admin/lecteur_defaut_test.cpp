// The default reader's row and its frame on a copy of the school whose
// reader 0 was deleted, as in databases older than the default rows.
#include "admin/frame_lecteur_defaut.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

// Each test starts without row 0, so a test that needs one inserts it before calling Charger.
class LecteurDefautTest : public EcoleConnecteeTest {
protected:
  // A database older than the default rows: no reader 0.
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    exec(U("delete from LECTEUR where ID = 0"));
  }
  // Asks the database with its own query instead of the dataset under test, so a change that was
  // only cached and not applied shows up as a failure.
  QVariant colonne(const char* c) {
    return scalar(U("select %1 from LECTEUR where ID = 0").arg(QLatin1String(c)));
  }
  RecordingUserInteraction ui;
};

struct CasCharger {
  const char* nom;
  const char* avant;  // the row 0 before, or null for none
  const char* designation;
  int entree;
};
class Chargement : public LecteurDefautTest, public ::testing::WithParamInterface<CasCharger> {};

// The count of rows catches a second row 0, and the empty ui proves that a successful creation or
// naming says nothing to the user.
TEST_P(Chargement, RowZeroIsCreatedOrNamedButAGivenNameKept) {
  const CasCharger& c = GetParam();
  if (c.avant) exec(QString::fromUtf8(c.avant));
  TLecteurDefaut d;
  d.Charger();
  EXPECT_EQ(colonne("DESIGNATION").toString(), QString::fromUtf8(c.designation));
  EXPECT_EQ(colonne("ENTREE").toInt(), c.entree);
  EXPECT_EQ(scalar(U("select count(*) from LECTEUR where ID = 0")).toInt(), 1);
  EXPECT_TRUE(ui.shown.isEmpty());
}

// Nommee keeps ENTREE 0 because a filled name makes Charger return before it writes. SansNom has a
// null ENTREE, so it gets both the name and 1. NomBlancEntreeGardee has a name of two spaces,
// which trims to empty: the name is replaced but its 0 is kept.
INSTANTIATE_TEST_SUITE_P(
    Lecteurs, Chargement,
    ::testing::Values(
        CasCharger{"SansLigne", nullptr, "lecteur défaut", 1},
        CasCharger{"Nommee", "insert into LECTEUR (ID, DESIGNATION, ENTREE) values (0, 'Commun', 0)", "Commun", 0},
        CasCharger{"SansNom", "insert into LECTEUR (ID, DESIGNATION, ENTREE) values (0, '', null)", "lecteur défaut", 1},
        CasCharger{"NomBlancEntreeGardee", "insert into LECTEUR (ID, DESIGNATION, ENTREE) values (0, '  ', 0)",
                   "lecteur défaut", 0}),
    [](const auto& info) { return std::string(info.param.nom); });

// The row is inserted before the trigger exists, and the trigger only stops updates, so Charger
// finds a nameless row and its naming is what fails.
TEST_F(LecteurDefautTest, ARefusedNamingIsShownAndTheRowStaysUsable) {
  exec(U("insert into LECTEUR (ID, DESIGNATION, ENTREE, DISPLAY_SOLDE) values (0, null, 1, 1)"));
  exec(U("create exception E_LECTEUR 'lecteur verrouillé'"));
  exec(U("create trigger LECTEUR_VERROU for LECTEUR before update as begin exception E_LECTEUR; end"));
  TLecteurDefaut d;
  d.Charger();
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_TRUE(ui.shown[0].text.startsWith(U("Erreur de changement du nom du \"lecteur défaut\" : ")));
  EXPECT_TRUE(ui.shown[0].text.contains(U("lecteur verrouillé")));
  // Read from the dataset after CancelUpdates, which must undo the naming without losing the
  // loaded row.
  EXPECT_EQ(d.Lecteur().FieldByName(U("DISPLAY_SOLDE")).AsInteger(), 1);
  // Saving through the same lock is refused with its words.
  d.Lecteur().Edit();
  d.Lecteur().FieldByName(U("DISPLAY_SOLDE")).SetAsInteger(0);
  try {
    d.Enregistrer();
    FAIL() << "saved through the trigger";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().startsWith(U("Erreur d'enregistrement des propriétés communes : ")));
    EXPECT_TRUE(e.message().contains(U("lecteur verrouillé")));
  }
  // The refused 0 never reached the table.
  EXPECT_EQ(colonne("DISPLAY_SOLDE").toInt(), 1);
}

TEST_F(LecteurDefautTest, TheFrameSavesWhatTheBoxesChangedAndCancelsTheRest) {
  TFrameLecteurDefaut f;
  f.Charger();
  EXPECT_FALSE(f.CheckRepasSeul->isHidden());
  f.CheckSoldeEleves->click();
  f.Enregistrer();
  EXPECT_EQ(colonne("DISPLAY_SOLDE_STUDENT").toInt(), 1);
  EXPECT_EQ(colonne("ENTREE").toInt(), 1);
  // This second click is cancelled before the save that follows, so that save must leave
  // DISPLAY_SOLDE as it was.
  f.CheckSolde->click();
  f.Annuler();
  f.Enregistrer();
  // The row was created without a DISPLAY_SOLDE, so its unset value may be null as well as 0.
  EXPECT_TRUE(colonne("DISPLAY_SOLDE").isNull() || colonne("DISPLAY_SOLDE").toInt() == 0);
  EXPECT_FALSE(f.CheckSolde->isChecked());
  f.resize(340, 150);
  RenderScreenshot(f, U("frame_lecteur_defaut.png"));
}

// The column is dropped before the frame loads, since AvecRepasSeul is decided in Charger from the
// columns the query returns.
TEST_F(LecteurDefautTest, TheMealsOnlyBoxNeedsItsColumn) {
  exec(U("alter table LECTEUR drop DISPLAYSOLDE_NREPASSEUL"));
  TFrameLecteurDefaut f;
  f.Charger();
  EXPECT_TRUE(f.CheckRepasSeul->isHidden());
  EXPECT_FALSE(f.Regles().AvecRepasSeul());
  EXPECT_FALSE(f.CheckSolde->isHidden());
}

}  // namespace
