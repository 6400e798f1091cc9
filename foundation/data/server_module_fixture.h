/*
 * Sets up a workstation around the test database: a settings file, the global settings object read
 * from it, and a connector that accepts or refuses by password. The file is written before the
 * object is built, and the global pointer is withdrawn before the object is freed. Tests steer
 * logins through the accepted set and read the recorded attempts afterwards.
 */
#pragma once
// The fixture of the server data module's tests: the workstation settings of
// a test database, and a connector that plays the database's refusal of a
// password (the embedded engine checks none).
#include "foundation/common/user_settings.h"
#include "foundation/data/base_connection.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/db/attachment.h"
#include "platform/db/db_error.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <gtest/gtest.h>

namespace server_module_test {
inline const QString Configured = U("mauvais-ou-bon");

// A failed ASSERT_TRUE leaves only this helper, so the caller carries on with the test already
// marked as failed. The file is flushed and closed when it goes out of scope.
inline void writeSettings(const QString& folder, const QByteArray& general) {
  qputenv("VARNOKE_HOME", QFile::encodeName(folder + U("/home")));
  EcrireRegistreStr(RacineRegistre::CurrentUser, CleVarnokeCSv2, U("InstallPath"), folder + U("/home"));
  QFile f(folder + U("/VarnokeCSv2.ini"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[General]\r\n" + general);
}

// Reads through a fresh object, so the answer comes from the file and not from what the fixture's
// own object holds in memory. "(absent)" tells a missing key from an empty one.
inline QString settingsValue(const QString& folder, const QString& key) {
  TVarnokeCSv2Ini ini(nullptr, folder, true);
  ini.NoSave = true;
  return ini.ReadString(U("General"), key, U("(absent)"));
}

class ServerModule : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    writeSettings(tmp.path(), "BaseName=" + QFile::encodeName(dbPath) + "\r\nUserName=SYSDBA\r\nPassword=" +
                                  Configured.toUtf8() + "\r\n");
    ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, tmp.path(), true);
    ini->NoSave = true;
    SetGlobalIni(ini.get());
    TVarnokeCSv2Ini::ResetPasswordFallback();
    SetConnectionDialog({});
  }
  void TearDown() override {
    SetConnectionDialog({});
    SetGlobalIni(nullptr);
    ini.reset();
    DbTest::TearDown();
  }
  // The passwords the "database" accepts; every attempt is recorded.
  TServeurRDM::Connector connector() {
    // Captures the fixture itself, so the connector must not be called after the test ends;
    // changes to the accepted set count from the next attempt.
    return [this](const ConnectionOptions& o) {
      // Recorded before the check, so refused passwords are listed too, in the order tried.
      attempts << o.password;
      if (!accepted.contains(o.password))
        throw DbError(U("Your user name and password are not defined. Ask your database administrator to set up a Firebird login."),
                      -902, U("28000"), 335544472, DbError::Kind::LoginFailed);
      return Attachment::attach(o);
    };
  }

  RecordingUserInteraction ui;
  std::unique_ptr<TVarnokeCSv2Ini> ini;
  // The configured password works by default; a test that wants it refused replaces this set.
  QSet<QString> accepted{Configured};
  QStringList attempts;
};
}  // namespace server_module_test
