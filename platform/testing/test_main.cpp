// Test main for core tests (QCoreApplication), with VARNOKE_TEST_GUI tests
// that measure text or paint images (QGuiApplication) and, with
// VARNOKE_TEST_UI, widget tests (QApplication); both on the offscreen platform.
#include "platform/base/program_state.h"
#include "platform/db/firebird.h"
#include "platform/db/money_scale.h"
#include "platform/testing/debut_cas.h"
#include <QtCore/QLocale>
#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>
#ifdef VARNOKE_TEST_UI
#include <QtWidgets/QApplication>
using TestApplication = QApplication;
#elif defined(VARNOKE_TEST_GUI)
#include <QtGui/QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QtCore/QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {
std::vector<DebutCas>& debutsCas() {
  static std::vector<DebutCas> debuts;
  return debuts;
}
}  // namespace

bool EnregistrerDebutCas(DebutCas debut) {
  debutsCas().push_back(debut);
  return true;
}

namespace {
// Each case starts from the program's start-up state, whatever the cases run
// before it (in any order, any number of times) left behind: the registered
// program-wide values, the default locale, and an empty settings store of
// its own, then what the modules it links start a case with (debut_cas.h:
// the program's skin). Binding a Money with digits below a column's decimals is an error
// in every case (platform/db/money_scale.h): no path may leave its rounding
// to the binding; the program keeps the binding's rounding.
class FreshStateForEachTest : public ::testing::EmptyTestEventListener {
public:
  explicit FreshStateForEachTest(QString settingsRoot) : settingsRoot_(std::move(settingsRoot)) {}

  void OnTestStart(const ::testing::TestInfo&) override {
    ResetProgramState();
    setStrictMoneyScale(true);
    QLocale::setDefault(startLocale_);
    const QString settings = settingsRoot_ + QStringLiteral("/%1").arg(++count_);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
    for (DebutCas debut : debutsCas()) debut();
  }

private:
  const QLocale startLocale_;
  const QString settingsRoot_;
  int count_ = 0;
};
}  // namespace

int main(int argc, char** argv) {
#if defined(VARNOKE_TEST_UI) || defined(VARNOKE_TEST_GUI)
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
  // The build's folders, for tests run outside CTest too.
  if (qEnvironmentVariableIsEmpty("VARNOKE_BINARY_DIR")) qputenv("VARNOKE_BINARY_DIR", VARNOKE_BINARY_DIR_DEFAULT);
  if (qEnvironmentVariableIsEmpty("VARNOKE_TEMPLATE_DB")) qputenv("VARNOKE_TEMPLATE_DB", VARNOKE_TEMPLATE_DB_DEFAULT);
  // Settings and per-user files of the tests never touch the real user's.
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
  qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
  // Sockets and locks of one test program apart from those of the programs
  // CTest runs beside it: two started main windows would otherwise answer
  // under the same name.
  const QString runtime = home.path() + "/runtime";
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
  QStandardPaths::setTestModeEnabled(true);
  TestApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("VarnokeTests"));
  QCoreApplication::setApplicationName(QStringLiteral("VarnokeCSv2Tests"));
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path() + "/settings");
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path() + "/settings");
  QSettings::setDefaultFormat(QSettings::IniFormat);
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());

  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStateForEachTest(home.path() + "/settings"));
  int rc = RUN_ALL_TESTS();
  FirebirdEnv::shutdown();
  return rc;
}
