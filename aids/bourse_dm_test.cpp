#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "foundation/data/global_connection.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"
#include <gtest/gtest.h>

class BourseDMTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    TQuotientfamilialParams::Liberer();
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
  }
  void TearDown() override {
    TQuotientfamilialParams::Liberer();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  SqlConnection sql;
};

// The start-up creates the wallet module (which loads the settings) before
// this one: the settings made then are kept.
TEST_F(BourseDMTest, CreationMakesTheSettingsOnlyWhenMissing) {
  QObject application;
  {
    TBourseDM module(&application);
    EXPECT_EQ(BourseDM(), &module);
    ASSERT_TRUE(TQuotientfamilialParams::Existe());
    // Owned by the application: they outlive the module.
    EXPECT_EQ(TQuotientfamilialParams::Instance().parent(), &application);
  }
  EXPECT_EQ(BourseDM(), nullptr);
  EXPECT_TRUE(TQuotientfamilialParams::Existe());

  TQuotientfamilialParams* existant = &TQuotientfamilialParams::Instance();
  TBourseDM again(&application);
  EXPECT_EQ(&TQuotientfamilialParams::Instance(), existant);
}

TEST_F(BourseDMTest, BoardingPremiumCountedAgainOnDemand) {
  TBourseDM module;
  EXPECT_TRUE(module.PrimeInternatExiste);  // the school's boarding regime has it
  exec(QStringLiteral("update REGIME set PRIMEINTERNAT = 0"));
  EXPECT_TRUE(module.PrimeInternatExiste);
  module.RecompterPrimeInternat();
  EXPECT_FALSE(module.PrimeInternatExiste);
  exec(QStringLiteral("update REGIME set PRIMEINTERNAT = 1 where ID = ?"), {Ecole::Regime::Ticket});
  module.RecompterPrimeInternat();
  EXPECT_TRUE(module.PrimeInternatExiste);
}

TEST_F(BourseDMTest, ScholarshipTotalAndDivisionChangeDoNothingYet) {
  TBourseDM module;
  module.ChangerDivision(Ecole::Division::TermC);
  EXPECT_EQ(module.TotalBourses(), Money());
}
