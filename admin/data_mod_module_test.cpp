#include "admin/data_mod_module.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/global_connection.h"
#include "platform/base/errors.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"
#include <gtest/gtest.h>

using DataModModuleTest = EcoleConnecteeTest;

// A new database records its deleted passages itself; a database where the
// maintenance switched the trigger off leaves it to the client. The module
// only reads the state (the switch, a DDL, is the maintenance window's).
TEST_F(DataModModuleTest, DeletedPassageTriggerStateIsFollowed) {
  TDataModModule module;
  EXPECT_EQ(DataModModule(), &module);
  EXPECT_TRUE(module.TriggerSuppressionPassagesActif());
  exec(QStringLiteral("alter trigger DELETE_PASSAGE_SAVE inactive"));
  EXPECT_FALSE(module.TriggerSuppressionPassagesActif());
  exec(QStringLiteral("alter trigger DELETE_PASSAGE_SAVE active"));
  EXPECT_TRUE(module.TriggerSuppressionPassagesActif());
  exec(QStringLiteral("drop trigger DELETE_PASSAGE_SAVE"));
  EXPECT_FALSE(module.TriggerSuppressionPassagesActif());
}

TEST_F(DataModModuleTest, WithoutConnectionItSaysSo) {
  TDataModModule module;
  SetGlobalConnection(nullptr);
  EXPECT_THROW(module.TriggerSuppressionPassagesActif(), Error);
}

TEST(DataModModuleGlobalTest, TheReferenceGoesWithTheModule) {
  {
    TDataModModule module;
    EXPECT_EQ(DataModModule(), &module);
  }
  EXPECT_EQ(DataModModule(), nullptr);
}
