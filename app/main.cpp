// VarnokeCSv2: the management client. Until the start-up sequence is built,
// the program reads the workstation settings, opens their database
// (creating a local one from the schema on the first start) and shows its
// main window. It leaves the same way whether the window is closed or the
// program is asked to stop (SIGTERM, SIGINT, SIGHUP): the window closes, the
// settings are written back, the database is detached, exit code 0.
#include "app/session/installation_command.h"
#include "app/termination_signals.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "foundation/ui/varnoke_application.h"
#include "platform/base/errors.h"
#include "platform/db/attachment.h"
#include "platform/db/firebird.h"
#include "platform/db/schema_runner.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMessageBox>

namespace {
// The schema belongs to the database's owner: a new local database is created,
// and an older one upgraded, through an owner's attachment (SYSDBA for the
// embedded engine, the INI's DBA account for a server) before the
// workstation's own attachment opens, since the upgrade refuses to run while
// another attachment is open.
std::unique_ptr<Attachment> openDatabase(const TVarnokeCSv2Ini& settings) {
  const ConnectionOptions options = settings.GetConnectionOptions();
  const bool server = ConnectionString::NamesServer(options.database);
  ConnectionOptions owner;
  owner.database = options.database;
  if (server) {
    owner.user = settings.DBAUserName;
    owner.password = settings.DBAPassword;
  }
  if (!server && !QFileInfo::exists(options.database)) {
    QDir().mkpath(QFileInfo(options.database).absolutePath());
    Schema::createDatabase(owner)->detach();
    return Attachment::attach(options);
  }
  std::unique_ptr<Attachment> db = Attachment::attach(options);
  if (Schema::databaseVersion(*db) >= Schema::latestVersion()) return db;
  db->detach();
  db.reset();
  std::unique_ptr<Attachment> admin = Attachment::attach(owner);
  Schema::upgradeDatabase(*admin);
  admin->detach();
  return Attachment::attach(options);
}

// Unattended runs (VARNOKE_EXIT_AFTER_START, the tests) get the error on
// stderr instead of a window nobody would close.
void reportStartFailure(const Error& e) {
  if (qEnvironmentVariableIsEmpty("VARNOKE_EXIT_AFTER_START"))
    QMessageBox::critical(nullptr, QStringLiteral("Erreur"), QStringLiteral("Impossible de se connecter à la base :\n") + e.message());
  else
    qCritical("%s", e.what());
}

int runMainWindow(TVarnokeApplication& app) {
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("VarnokeCS"));
  window.resize(1024, 700);
  window.show();
  // Only now: the engine, started by the attachment, has put its own
  // handlers in place, and ours must be the last ones.
  TerminationSignals stop([&](int) {
    window.close();
    QCoreApplication::quit();
  });
  if (!qEnvironmentVariableIsEmpty("VARNOKE_EXIT_AFTER_START")) QTimer::singleShot(0, &app, &QCoreApplication::quit);
  // Tells a test that starts the program when it is ready to be stopped.
  if (const QString ready = qEnvironmentVariable("VARNOKE_READY_FILE"); !ready.isEmpty())
    QTimer::singleShot(0, &app, [ready] { QFile(ready).open(QIODevice::WriteOnly); });
  return app.exec();
}
}  // namespace

int main(int argc, char** argv) {
  // The administrator's set-up of this workstation runs in the terminal,
  // before any window or database.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (EstOptionReglagesInstallation(arguments)) return ExecuterReglagesInstallation(arguments, ConsoleSysteme());

  TVarnokeApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("VarnokeCSv2"));
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());

  int rc = 1;
  {
    std::unique_ptr<TVarnokeCSv2Ini> settings;
    std::unique_ptr<Attachment> db;
    try {
      settings = std::make_unique<TVarnokeCSv2Ini>(nullptr, QString(), false, TVarnokeCSv2Ini::MissingFile::Create);
      SetGlobalIni(settings.get());
      db = openDatabase(*settings);
    } catch (const Error& e) {
      reportStartFailure(e);
    }
    if (db) {
      rc = runMainWindow(app);
      db->detach();
    }
    // Destroying the settings writes them back.
  }
  FirebirdEnv::shutdown();
  return rc;
}
