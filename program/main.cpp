// VarnokeCSv2: the management client. The start-up sequence (lancement.h)
// keeps one copy per user, reads the workstation settings, opens their
// database (creating a local one from the schema on the first start, bringing
// an older one up to date), asks for the user when logins are enforced,
// creates the shared modules and shows the main window. It leaves the same
// way whether the window is closed or the program is asked to stop (SIGTERM,
// SIGINT, SIGHUP), even one asked while it opens: the window closes, the settings are written back, the
// database is detached, exit code 0.
#include "program/lancement.h"
#include "admin/lancer_vrk.h"
#include "app/session/installation_command.h"
#include "app/termination_signals.h"
#include "foundation/ui/varnoke_application.h"
#include "platform/db/firebird.h"
#include <QtWidgets/QApplication>

int main(int argc, char** argv) {
  // The administrator's set-up of this workstation runs in the terminal,
  // before any window or database.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (EstOptionReglagesInstallation(arguments)) return ExecuterReglagesInstallation(arguments, ConsoleSysteme());
  // The launcher of a restart: this same program, waiting for the client
  // that started it to end before starting it again.
  if (TLancerVRKv2::EstOptionRelance(arguments)) {
    TLancerVRKv2::FermerDescripteursHerites();
    QCoreApplication lanceur(argc, argv);
    return TLancerVRKv2::ExecuterLanceur(arguments, QCoreApplication::applicationFilePath());
  }

  // Before any thread starts: a stop asked while the program opens waits for
  // the event loop instead of reaching the database engine's handler.
  TerminationSignals::HoldUntilInstalled();
  TVarnokeApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("VarnokeCSv2"));
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  OptionsLancement options;
  options.DialogueConnexionDebug = true;
  const int rc = LancerProgramme(app, arguments, options);
  FirebirdEnv::shutdown();
  return rc;
}
