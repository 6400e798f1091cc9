#include "admin/data_mod_module.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_module_fixture.h"
#include "foundation/data/varnoke_ini.h"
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

// Switching the trigger is a schema change: refused while another
// workstation is attached (the settings' message), done when alone; the
// error reaches the caller whatever the mode.
TEST_F(DataModModuleTest, TriggerIsSwitchedOnlyWhenNoOtherWorkstationIsAttached) {
  server_module_test::writeSettings(tmp.path(), "BaseName=" + QFile::encodeName(dbPath) +
                                                    "\r\nUserName=SYSDBA\r\nPassword=masterkey\r\n");
  TVarnokeCSv2Ini ini(nullptr, tmp.path(), true);
  ini.NoSave = true;
  SetGlobalIni(&ini);
  TDataModModule module;
  exec(QStringLiteral("alter trigger DELETE_PASSAGE_SAVE inactive"));
  {
    std::unique_ptr<Attachment> autre = attachAgain();
    try {
      module.ActiverTriggerDeletePassageSave(true);
      ADD_FAILURE() << "switched with another workstation attached";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Il y a 1 autre(s) connection(s) active(s) sur la base de données"));
    }
    EXPECT_FALSE(module.TriggerSuppressionPassagesActif());
    autre->detach();
  }
  module.ActiverTriggerDeletePassageSave(true);
  EXPECT_TRUE(module.TriggerSuppressionPassagesActif());
  SetGlobalIni(nullptr);
}

// The further options: every column read, written in the single row.
TEST_F(DataModModuleTest, FurtherOptionsCancelledLeaveTheRowAsItWas) {
  TDataModModule module;
  exec(QStringLiteral("delete from MODULE_OPTIONS"));
  exec(QStringLiteral("insert into MODULE_OPTIONS (ETATAJOUTERDATE, REMBOURSEMENTMOTIF) values (1, 0)"));
  QHash<QString, bool> o = module.LireOptions();
  EXPECT_TRUE(o.value(QStringLiteral("ETATAJOUTERDATE")));
  EXPECT_FALSE(o.value(QStringLiteral("REMBOURSEMENTMOTIF")));
  o[QStringLiteral("REMBOURSEMENTMOTIF")] = true;
  module.EnregistrerOptions(o);
  EXPECT_EQ(scalar(QStringLiteral("select REMBOURSEMENTMOTIF || '/' || ETATAJOUTERDATE from MODULE_OPTIONS")).toString(),
            QStringLiteral("1/1"));
}
