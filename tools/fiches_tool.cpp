// varnoke_fiches_tool: the records window's import of a file, run on a
// database from the command line in a process of its own, so that a test
// can run it where its own process cannot go: on a small filesystem mounted
// for it alone (a mount namespace), or under a limit of file size.
//
//   varnoke_fiches_tool --database /chemin/base.fdb --file fiches.csv [--file-size-limit octets]
//
// The engine's lock files go where FIREBIRD_LOCK says, else to the user's
// folder. With --file-size-limit no file of the process grows past that many
// bytes (a write beyond fails, as on a full disk, instead of ending the
// process). Prints the import's log, one line a line, then "STOPPED text"
// when a database error stopped the run, then "END" (exit code 0); or, when
// the import raised, its log and "ERROR text" (exit code 2). The central
// module's wallets of the other individuals are not made (no central module).
#include "exchange/fiches.h"
#include "foundation/data/global_connection.h"
#include "platform/base/message_exception.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/firebird.h"
#include "tools/workstation_tool.h"
#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <csignal>
#include <sys/resource.h>

namespace {
using workstation_tool::say;

int run(QCoreApplication& app, Fiches::TImportFiches& import) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Importe un fichier de fiches dans une base."));
  parser.addHelpOption();
  const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("Chemin de la base."), QStringLiteral("chemin"));
  const QCommandLineOption file(QStringLiteral("file"), QStringLiteral("Fichier des fiches."), QStringLiteral("chemin"));
  const QCommandLineOption limit(QStringLiteral("file-size-limit"), QStringLiteral("Taille maximale d'un fichier."),
                                 QStringLiteral("octets"));
  parser.addOptions({database, file, limit});
  parser.process(app);
  if (!parser.isSet(database) || !parser.isSet(file)) {
    say(QStringLiteral("ERROR --database et --file sont demandés"));
    return 2;
  }
  if (parser.isSet(limit)) {
    // A write past the limit fails with EFBIG rather than ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlim_t octets = parser.value(limit).toULongLong();
    const rlimit r{octets, octets};
    if (::setrlimit(RLIMIT_FSIZE, &r) != 0) {
      say(QStringLiteral("ERROR limite de taille refusée"));
      return 2;
    }
  }
  ConnectionOptions options;
  options.database = parser.value(database);
  std::unique_ptr<Attachment> att = Attachment::attach(options);
  SqlConnection connection;
  connection.UseAttachment(att.get());
  // The import's connection is the program's.
  SetGlobalConnection(&connection);
  import.CreerPorteMonnaies = nullptr;
  Fiches::OptionsFiches o;
  import.Importer(parser.value(file), o);
  for (const QString& ligne : import.Log) say(ligne);
  if (!import.Arret.isEmpty()) say(QStringLiteral("STOPPED ") + import.Arret);
  say(QStringLiteral("END"));
  SetGlobalConnection(nullptr);
  connection.Close();
  att->detach();
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  Fiches::TImportFiches import;
  int code = 2;
  try {
    code = run(app, import);
  } catch (const std::exception& e) {
    for (const QString& ligne : import.Log) say(ligne);
    say(QStringLiteral("ERROR ") + MessageException(e));
  }
  FirebirdEnv::shutdown();
  return code;
}
