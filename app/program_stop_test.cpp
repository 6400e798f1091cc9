// The program, started as a desktop session or a terminal starts it, on a
// new embedded database, then asked to stop by a signal: it leaves through
// its normal exit (code 0) and writes its settings back on the way.
#include "foundation/common/ini_file.h"
#include "platform/testing/wait.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {
// The program's environment in a test folder of its own: a per-user store
// (it writes its install path there on the way out), its one-copy lock and
// sockets apart from the other programs of the test run.
QProcessEnvironment EnvironnementPropre(const QTemporaryDir& tmp, const QString& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(U("XDG_CONFIG_HOME"), tmp.path() + U("/config"));
  env.insert(U("XDG_RUNTIME_DIR"), tmp.path() + U("/runtime"));
  env.insert(U("QT_QPA_PLATFORM"), U("offscreen"));
  env.insert(U("VARNOKE_HOME"), home);
  env.remove(U("VARNOKE_EXIT_AFTER_START"));
  env.remove(U("VARNOKE_READY_FILE"));
  return env;
}

class ProgramStop : public ::testing::TestWithParam<int> {};

TEST_P(ProgramStop, LeavesThroughItsNormalExit) {
  QTemporaryDir tmp;
  const QString home = tmp.path() + U("/home"), ready = tmp.path() + U("/ready");
  QProcess program;
  QProcessEnvironment env = EnvironnementPropre(tmp, home);
  env.insert(U("VARNOKE_READY_FILE"), ready);
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(U(VARNOKE_PROGRAM), QStringList());
  ASSERT_TRUE(program.waitForStarted(10000));

  // The first start makes the settings file and the database from the schema.
  const bool started = WaitUntil([&] { return QFileInfo::exists(ready) || program.state() == QProcess::NotRunning; }, 120000);
  ASSERT_TRUE(started && program.state() == QProcess::Running) << "the program did not get ready";
  const QString settings = home + U("/VarnokeCSv2.ini");
  ASSERT_TRUE(QFileInfo::exists(settings));
  ASSERT_TRUE(QFileInfo::exists(home + U("/database/data.gdb")));
  // Emptied while it runs: what the file holds afterwards was written on the way out.
  QFile(settings).resize(0);

  QElapsedTimer stopping;
  stopping.start();
  ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), GetParam()), 0);
  const bool ended = program.waitForFinished(10000);
  const qint64 ms = stopping.elapsed();
  if (!ended) program.kill();
  ASSERT_TRUE(ended) << "still running 10 s after the signal";
  RecordProperty("stop_ms", static_cast<int>(ms));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);

  IniFile written(settings);
  EXPECT_EQ(written.readString(U("General"), U("debug"), U("(absent)")), U("0"));
  EXPECT_EQ(written.readString(U("Options"), U("SearchIndivOnPassBadge"), U("(absent)")), U("1"));
}

// The signal comes the moment the main window appears, before the event
// loop runs (the program sends it to itself then, as a logout would): it
// still leaves through its normal exit, the settings written back.
TEST_P(ProgramStop, LeavesThroughItsNormalExitWhenStoppedAsTheWindowAppears) {
  QTemporaryDir tmp;
  const QString home = tmp.path() + U("/home");
  QDir().mkpath(home);
  // "nodebug" turns debug off for the run; only the write-back at exit puts
  // that into the file.
  const QString settings = home + U("/VarnokeCSv2.ini");
  {
    QFile f(settings);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[General]\r\ndebug=1\r\n");
  }
  QProcess program;
  QProcessEnvironment env = EnvironnementPropre(tmp, home);
  env.insert(U("VARNOKE_SIGNAL_WHEN_SHOWN"), QString::number(GetParam()));
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(U(VARNOKE_PROGRAM), QStringList{U("nodebug")});
  ASSERT_TRUE(program.waitForStarted(10000));

  // The first start makes the database from the schema before the window.
  const bool ended = program.waitForFinished(120000);
  if (!ended) program.kill();
  ASSERT_TRUE(ended) << "still running after the signal";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  ASSERT_TRUE(QFileInfo::exists(home + U("/database/data.gdb")));
  EXPECT_EQ(IniFile(settings).readString(U("General"), U("debug"), U("(absent)")), U("0"));
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramStop, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(i.param == SIGTERM ? "TERM" : i.param == SIGINT ? "INT" : "HUP");
                         });
}  // namespace
