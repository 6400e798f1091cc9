// varnoke_lock_tool: takes a named lock as a workstation would, holds it and
// answers on its standard streams, so that tests (and a technician checking
// a school's server) can make two programs contend for the same item.
//
//   varnoke_lock_tool --database localhost:/base/data.fdb --user U --password P
//                     --name FicheIndividu --row INDIVIDU=12 [--row ...]
//                     [--computer POSTE-2] [--refresh-ms 60000]
//
// Prints "ACQUIRED TABLE=value ..." or "REFUSED" (exit code 1), or "ERROR text"
// (exit code 2). While held, reads commands on its input, one a line:
//   refresh   refreshes at once, prints "REFRESHED" or "LOST"
//   release   releases, prints "RELEASED" and ends (exit code 0)
//   abandon   ends without releasing, as a workstation that stopped
// The end of the input releases too.
#include "foundation/data/named_lock.h"
#include "platform/base/errors.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/firebird.h"
#include "tools/workstation_tool.h"
#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTextStream>
#include <cstdio>
#include <unistd.h>

namespace {
using workstation_tool::say;

int run(QCoreApplication& app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Prend, garde et rend un verrou nommé."));
  parser.addHelpOption();
  const workstation_tool::ConnectionArgs connection_args;
  const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Nom du verrou."), QStringLiteral("nom"));
  const QCommandLineOption row(QStringLiteral("row"), QStringLiteral("Élément TABLE=valeur (répétable)."), QStringLiteral("element"));
  const QCommandLineOption computer(QStringLiteral("computer"), QStringLiteral("Nom du poste."), QStringLiteral("nom"));
  const QCommandLineOption refresh(QStringLiteral("refresh-ms"), QStringLiteral("Intervalle de rafraîchissement."),
                                   QStringLiteral("ms"), QString::number(TLock::DefaultRefreshIntervalMs));
  connection_args.addTo(parser);
  parser.addOptions({name, row, computer, refresh});
  parser.process(app);
  if (!parser.isSet(connection_args.database) || !parser.isSet(name) || parser.values(row).isEmpty()) {
    say(QStringLiteral("ERROR --database, --name et --row sont demandés"));
    return 2;
  }

  const ConnectionOptions options = connection_args.read(parser);
  SqlConnection connection;
  connection.Open(options);

  TLock lock(parser.value(name), &connection);
  if (parser.isSet(computer)) lock.SetComputerName(parser.value(computer));
  lock.SetRefreshInterval(parser.value(refresh).toInt());
  for (const QString& item : parser.values(row)) {
    const int eq = item.indexOf(QLatin1Char('='));
    if (eq <= 0) {
      say(QStringLiteral("ERROR élément sans '=' : ") + item);
      return 2;
    }
    lock.AddLockRow(item.left(eq), item.mid(eq + 1));
  }
  if (!lock.Acquire()) {
    say(QStringLiteral("REFUSED"));
    return 1;
  }
  say(QStringLiteral("ACQUIRED ") + lock.HeldItems().join(QLatin1Char(' ')));

  int code = 0;
  bool abandoned = false;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      input.setEnabled(false);
      app.quit();
      return;
    }
    for (const QByteArray& raw : QByteArray(buffer, int(n)).split('\n')) {
      const QByteArray command = raw.trimmed();
      if (command == "refresh") {
        lock.RefreshLock();
        say(lock.Held() ? QStringLiteral("REFRESHED") : QStringLiteral("LOST"));
      } else if (command == "release" || command == "abandon") {
        abandoned = command == "abandon";
        input.setEnabled(false);
        app.quit();
        return;
      }
    }
  });
  app.exec();
  if (!abandoned) {
    lock.Release();
    say(QStringLiteral("RELEASED"));
  }
  connection.Close();
  return code;
}
}  // namespace

int main(int argc, char** argv) { return workstation_tool::runTool(argc, argv, run); }
