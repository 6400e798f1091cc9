#pragma once
// What the command-line workstations of the server tests share: the answer
// lines on standard output, the connection options, and a main that reports
// any error as "ERROR text" (exit code 2) and stops the engine cleanly.
#include "platform/base/message_exception.h"
#include "platform/db/attachment.h"
#include "platform/db/firebird.h"
#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QTextStream>
#include <exception>

namespace workstation_tool {

inline void say(const QString& line) {
  QTextStream out(stdout);
  out << line << Qt::endl;
}

// --database, --user (SYSDBA by default) and --password.
struct ConnectionArgs {
  QCommandLineOption database{QStringLiteral("database"), QStringLiteral("Chaîne de connexion."), QStringLiteral("chaine")};
  QCommandLineOption user{QStringLiteral("user"), QStringLiteral("Utilisateur."), QStringLiteral("nom"), QStringLiteral("SYSDBA")};
  QCommandLineOption password{QStringLiteral("password"), QStringLiteral("Mot de passe."), QStringLiteral("texte")};

  void addTo(QCommandLineParser& parser) const { parser.addOptions({database, user, password}); }
  ConnectionOptions read(const QCommandLineParser& parser) const {
    ConnectionOptions options;
    options.database = parser.value(database);
    options.user = parser.value(user);
    options.password = parser.value(password);
    return options;
  }
};

template <class Run>
int runTool(int argc, char** argv, Run run) {
  QCoreApplication app(argc, argv);
  FirebirdEnv::setLockFolder(FirebirdEnv::defaultLockFolder());
  int code = 2;
  try {
    code = run(app);
  } catch (const std::exception& e) {
    say(QStringLiteral("ERROR ") + MessageException(e));
  }
  FirebirdEnv::shutdown();
  return code;
}

}  // namespace workstation_tool
