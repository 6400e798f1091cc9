#pragma once
// For tests: a Firebird server of our own, on a free local port, with its
// own configuration and security database (account SYSDBA / masterkey, made
// by the embedded engine before the server starts), so that accounts,
// logins and several workstations are tested without touching the machine's
// server, its security database or its SYSDBA password. Everything lives in
// a temporary folder that goes with the object.
//
// Two ways to run it:
//   CurrentUser  the server process is a child of the test, under its user;
//   Firebird     as a school's server runs: fbguard under the "firebird"
//                account, started by start-stop-daemon, pid file in
//                /run/firebird3.0; stopped through the guard's pid (never by
//                name). The databases it serves must belong to that account:
//                make them with newDatabase(). Needs root.
// A database the server holds is never opened through the embedded engine
// of the test meanwhile (two engines on one file would damage it).
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <memory>

class TestFirebirdServer {
public:
  static const QString AdminUser;
  static const QString AdminPassword;
  enum class Account { CurrentUser, Firebird };

  explicit TestFirebirdServer(Account account = Account::CurrentUser);
  ~TestFirebirdServer();
  TestFirebirdServer(const TestFirebirdServer&) = delete;
  TestFirebirdServer& operator=(const TestFirebirdServer&) = delete;

  // Empty when the server runs; else why it could not start.
  const QString& failure() const { return failure_; }
  // What this machine lacks to run the server that way (no Firebird 3
  // server, not root, no firebird account or guard); empty when it has all.
  // A test skips with it: a failure with nothing missing is a fault.
  const QString& missing() const { return missing_; }
  // "localhost/<port>": the server part of a connection string.
  QString server() const;
  // A folder the server can use for its databases.
  QString folder() const { return root_.path() + QStringLiteral("/data"); }
  // A copy of the template database in folder(), owned by the account the
  // server runs under; returns its path. Raises std::runtime_error.
  QString newDatabase(const QString& fileName = QStringLiteral("data.fdb")) const;
  // server() + ":" + path
  QString connectionString(const QString& path) const { return server() + QLatin1Char(':') + path; }

  // Firebird mode: the guard's and the server's process ids (0 otherwise).
  qint64 guardPid() const { return guardPid_; }
  qint64 serverPid() const { return serverPid_; }

private:
  bool prepare();
  bool startGuarded(const QProcessEnvironment& env);
  void stopGuarded();
  void handOver(const QString& path) const;

  Account account_;
  QTemporaryDir root_;
  std::unique_ptr<QProcess> process_;
  int port_ = 0;
  QString failure_;
  QString missing_;
  QString pidFile_;
  qint64 guardPid_ = 0;
  qint64 serverPid_ = 0;
};
