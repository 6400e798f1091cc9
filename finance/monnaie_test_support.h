#pragma once
// The wallet module on a copy of the school, for the tests of finance/.
#include "finance/cdm_monnaie.h"
#include "aids/quotient_familial_params.h"
#include "foundation/common/ini_file.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <gtest/gtest.h>

// The wallet module on a copy of the school, with a settings file of its
// own (the workstation switches of the services in use).
class MonnaieTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    qputenv("VARNOKE_HOME", QFile::encodeName(tmp.path() + U("/home")));
    EcrireRegistreStr(RacineRegistre::CurrentUser, CleVarnokeCSv2, U("InstallPath"), tmp.path() + U("/home"));
    iniPath = tmp.path() + U("/") + TVarnokeCSv2Ini::IniFileName;
    QFile f(iniPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TQuotientfamilialParams::Liberer();
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
  }
  void TearDown() override {
    monnaie.reset();
    TQuotientfamilialParams::Liberer();
    SetGlobalConnection(nullptr);
    sql.Close();
    ini.reset();
    SchoolDbTest::TearDown();
  }
  void general(const char* key, const char* value) {
    IniFile(iniPath).writeString(U("General"), U(key), U(value));
  }
  TCDMMonnaie& creer() {
    monnaie.reset();
    ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, tmp.path(), true);
    monnaie = std::make_unique<TCDMMonnaie>(nullptr, nullptr, ini.get());
    return *monnaie;
  }
  int nombre(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }

  QString iniPath;
  std::unique_ptr<TVarnokeCSv2Ini> ini;
  std::unique_ptr<TCDMMonnaie> monnaie;
  SqlConnection sql;
};

