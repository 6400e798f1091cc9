#pragma once
// A copy of the school whose workstation places two system keys
// ("Initialisation" on key 1, "4" on key 17), with the server module the
// cafeteria objects reach the database through. A test alters its copy
// first (exec), then starts the module.
#include "foundation/data/server_module_fixture.h"
#include "platform/testing/school_db.h"
#include "terminals/devices/cafeteria_articles.h"

class CafeteriaDbTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    server_module_test::writeSettings(tmp.path(), "BaseName=" + QFile::encodeName(dbPath) +
                                                      "\r\nUserName=SYSDBA\r\nPassword=masterkey\r\n"
                                                      "[Cafeteria]\r\nTSTARTUP=1\r\nT4=17\r\n");
    ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, tmp.path(), true);
    ini->NoSave = true;
    SetGlobalIni(ini.get());
    tFamilleArticleTab::Reset();
  }
  void TearDown() override {
    tFamilleArticleTab::Reset();
    serveur.reset();
    SetGlobalIni(nullptr);
    ini.reset();
    SchoolDbTest::TearDown();
  }
  void demarrer() {
    if (!serveur) serveur = std::make_unique<TServeurRDM>();
  }

  RecordingUserInteraction ui;
  std::unique_ptr<TVarnokeCSv2Ini> ini;
  std::unique_ptr<TServeurRDM> serveur;
};
