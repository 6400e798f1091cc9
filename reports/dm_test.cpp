#include "reports/dm.h"
#include <gtest/gtest.h>

// The central data module's start-up check asks for the header
// establishment once the main establishment is known: the calls are
// counted so that its tests can see it.
TEST(ReportModulesTest, HeaderEstablishmentCallsAreCounted) {
  QObject application;
  auto* dm = new TDM(&application);
  EXPECT_EQ(DM(), dm);
  EXPECT_EQ(dm->AppelsOuvrirCoordEtabEnTete(), 0);
  dm->OuvrirCoordEtabEnTete();
  dm->OuvrirCoordEtabEnTete();
  EXPECT_EQ(dm->AppelsOuvrirCoordEtabEnTete(), 2);
  delete dm;
  EXPECT_EQ(DM(), nullptr);
}

TEST(ReportModulesTest, ReportsDatabaseModuleIsPublishedWhileItLives) {
  {
    TDataModEtat etat;
    EXPECT_EQ(DataModEtat(), &etat);
    // Without the workstation's settings there is no reports database to open.
    etat.ConnecterBaseEtats(true, false);
    EXPECT_FALSE(etat.Connectee());
  }
  EXPECT_EQ(DataModEtat(), nullptr);
}
