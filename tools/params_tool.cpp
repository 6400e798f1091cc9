// varnoke_params_tool: sets PARAMS values as a workstation would
// (TParamsTable::SetValue on the program's connection), so that tests can
// make two programs write the same new designations at the same moment.
//
//   varnoke_params_tool --database localhost:/base/data.fdb --user U --password P
//                       --section GUI --designation cle --count 50 --value POSTE-2
//
// Connects, prints "READY" and waits for one line on its input; then sets
// "<designation>0" ... "<designation><count - 1>" of the section to the
// value, prints "DONE" and ends (exit code 0), or "ERROR text" (exit code 2).
#include "foundation/data/global_connection.h"
#include "foundation/data/params_table.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/firebird.h"
#include "tools/workstation_tool.h"
#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QTextStream>
#include <cstdio>
#include <iostream>
#include <string>

namespace {
using workstation_tool::say;

int run(QCoreApplication& app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Écrit des valeurs de PARAMS comme un poste."));
  parser.addHelpOption();
  const workstation_tool::ConnectionArgs connection_args;
  const QCommandLineOption section(QStringLiteral("section"), QStringLiteral("Section."), QStringLiteral("nom"));
  const QCommandLineOption designation(QStringLiteral("designation"), QStringLiteral("Début des désignations."), QStringLiteral("nom"));
  const QCommandLineOption count(QStringLiteral("count"), QStringLiteral("Nombre de désignations."), QStringLiteral("n"), QStringLiteral("1"));
  const QCommandLineOption value(QStringLiteral("value"), QStringLiteral("Valeur écrite."), QStringLiteral("texte"));
  connection_args.addTo(parser);
  parser.addOptions({section, designation, count, value});
  parser.process(app);
  if (!parser.isSet(connection_args.database) || !parser.isSet(section) || !parser.isSet(designation)) {
    say(QStringLiteral("ERROR --database, --section et --designation sont demandés"));
    return 2;
  }
  const ConnectionOptions options = connection_args.read(parser);
  SqlConnection connection;
  connection.Open(options);
  SetGlobalConnection(&connection);

  say(QStringLiteral("READY"));
  std::string go;
  std::getline(std::cin, go);
  const int n = parser.value(count).toInt();
  for (int i = 0; i < n; ++i)
    TParamsTable::SetValue(parser.value(section), parser.value(designation) + QString::number(i), parser.value(value));
  say(QStringLiteral("DONE"));
  SetGlobalConnection(static_cast<SqlConnection*>(nullptr));
  connection.Close();
  return 0;
}
}  // namespace

int main(int argc, char** argv) { return workstation_tool::runTool(argc, argv, run); }
