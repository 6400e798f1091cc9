// VarnokeCSv2: the management client. Until the start-up sequence is built,
// the program opens its embedded database (creating it from the schema on
// the first start) and shows its main window.
#include "foundation/ui/varnoke_application.h"
#include "platform/base/errors.h"
#include "platform/db/attachment.h"
#include "platform/db/firebird.h"
#include "platform/db/schema_runner.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMessageBox>

namespace {
// The install folder: VARNOKE_HOME, else ~/VarnokeCSv2 (the workstation's
// C:\VarnokeCSv2 of the Windows installations).
QString installFolder() {
  const QString env = qEnvironmentVariable("VARNOKE_HOME");
  return env.isEmpty() ? QDir::homePath() + QStringLiteral("/VarnokeCSv2") : env;
}

// General/BaseName of "VarnokeCSv2.ini" next to the program, else the default
// database of the install folder.
QString databasePath() {
  const QString ini = QCoreApplication::applicationDirPath() + QStringLiteral("/VarnokeCSv2.ini");
  if (qEnvironmentVariableIsEmpty("VARNOKE_HOME") && QFileInfo::exists(ini)) {
    QSettings s(ini, QSettings::IniFormat);
    const QString base = s.value(QStringLiteral("General/BaseName")).toString();
    if (!base.isEmpty()) return base;
  }
  return installFolder() + QStringLiteral("/database/data.gdb");
}
}  // namespace

int main(int argc, char** argv) {
  TVarnokeApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("VarnokeCSv2"));
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());

  int rc = 0;
  std::unique_ptr<Attachment> db;
  try {
    ConnectionOptions options;
    options.database = databasePath();
    const bool local = !options.database.contains(QLatin1Char(':'));
    if (local && !QFileInfo::exists(options.database)) {
      QDir().mkpath(QFileInfo(options.database).absolutePath());
      db = Schema::createDatabase(options);
    } else {
      db = Attachment::attach(options);
    }
    Schema::upgradeDatabase(*db);
  } catch (const Error& e) {
    if (qEnvironmentVariableIsEmpty("VARNOKE_EXIT_AFTER_START"))
      QMessageBox::critical(nullptr, QStringLiteral("Erreur"),
                            QStringLiteral("Impossible de se connecter à la base :\n") + e.message());
    else
      qCritical("%s", e.what());
    rc = 1;
  }

  if (db) {
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("VarnokeCS"));
    window.resize(1024, 700);
    window.show();
    if (!qEnvironmentVariableIsEmpty("VARNOKE_EXIT_AFTER_START")) QTimer::singleShot(0, &app, &QCoreApplication::quit);
    rc = app.exec();
    db->detach();
  }
  db.reset();
  FirebirdEnv::shutdown();
  return rc;
}
