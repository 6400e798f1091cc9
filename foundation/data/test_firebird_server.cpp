/*
 * Prepares, starts and stops a Firebird server that lives in a temporary folder. The constructor
 * calls prepare(), which finds the installed programs, picks a port, writes the configuration, has
 * isql create the security database and launches the server, directly or through startGuarded();
 * it then waits until the port answers. What goes wrong is kept as text in failure_, except in
 * handOver(), which raises. The destructor stops the processes before the members are destroyed,
 * since root_ takes the folder away with it.
 */
#include "foundation/data/test_firebird_server.h"
#include "platform/testing/db_fixture.h"
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <arpa/inet.h>
#include <csignal>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

const QString TestFirebirdServer::AdminUser = QStringLiteral("SYSDBA");
const QString TestFirebirdServer::AdminPassword = QStringLiteral("masterkey");

namespace {
// Binding with port 0 lets the system choose a free port, which getsockname() then reads back. The
// socket is closed before returning so that the server can bind that port itself. 0 means failure,
// and prepare() gives up on it.
int freePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

// True once a TCP connection to the loopback address is accepted. Nothing is sent, so this tells
// that the port is open, not that a login would work.
bool listening(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(quint16(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

// The first folder holding a "plugins" directory wins, so the order of the list is the order of
// preference. Empty when none has one.
QString firebirdHome() {
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu/firebird/3.0", "/usr/lib/aarch64-linux-gnu/firebird/3.0",
                          "/usr/lib/firebird/3.0", "/opt/firebird"})
    if (QFileInfo(QString::fromLatin1(dir) + QStringLiteral("/plugins")).isDir()) return QString::fromLatin1(dir);
  return QString();
}

// The order of `names` comes first: for each name the `extra` folders are searched, then the PATH,
// before the next name is tried. An "isql-fb" on the PATH is therefore preferred to an "isql" in
// the extra folder.
QString program(const QStringList& names, const QStringList& extra) {
  for (const QString& n : names) {
    const QString p = QStandardPaths::findExecutable(n, extra);
    if (!p.isEmpty()) return p;
    const QString q = QStandardPaths::findExecutable(n);
    if (!q.isEmpty()) return q;
  }
  return QString();
}

const char* const GuardProgram = "/usr/sbin/fbguard";
const char* const RunFolder = "/run/firebird3.0";

// Signal 0 sends nothing and only checks that the process exists. The pid must be positive because
// kill() takes 0 and negative values as process groups. A child that ended but was not collected
// still counts as alive.
bool alive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

// Collects a process that ended as our child (the guard, which daemonises
// itself, is re-parented to this process: see startGuarded).
void reap(qint64 pid) {
  // WNOHANG keeps this from blocking while the process runs. For a pid that is not our child the
  // call just fails.
  if (pid > 0) ::waitpid(pid_t(pid), nullptr, WNOHANG);
}

// Reaps before each look, otherwise an ended child would stay visible as a zombie until the
// deadline. The deadline is tested after the look, so even a wait of 0 ms checks once.
bool waitGone(qint64 pid, int ms) {
  QDeadlineTimer deadline(ms);
  for (;;) {
    reap(pid);
    if (!alive(pid)) return true;
    if (deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
}

// Reads the parent from /proc: a line "PPid:\t412" loses its first five characters, is trimmed and
// gives 412. Returns 0 when the process is already gone.
qint64 parentOf(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("PPid:")) return line.mid(5).trimmed().toLongLong();
  return 0;
}
}  // namespace

TestFirebirdServer::TestFirebirdServer(Account account) : account_(account) {
  if (!prepare()) return;
  QDeadlineTimer deadline(15000);
  // There is no process_ in this mode, so the wait watches the server's pid instead: it ends early
  // if the server dies, rather than after the full 15 seconds.
  if (account_ == Account::Firebird) {
    while (!deadline.hasExpired() && !listening(port_) && alive(serverPid_)) QThread::msleep(50);
    if (!listening(port_)) failure_ = QStringLiteral("le serveur ne répond pas sur le port %1").arg(port_);
    return;
  }
  while (!deadline.hasExpired() && !listening(port_) && process_->state() == QProcess::Running) QThread::msleep(50);
  // The output channels are merged, so the message carries what the server printed on either one.
  if (!listening(port_)) failure_ = QStringLiteral("le serveur ne répond pas : ") + QString::fromLocal8Bit(process_->readAll());
}

TestFirebirdServer::~TestFirebirdServer() {
  // Does nothing in CurrentUser mode, where the pids stay 0 and pidFile_ stays empty.
  stopGuarded();
  if (process_ && process_->state() != QProcess::NotRunning) {
    process_->terminate();
    if (!process_->waitForFinished(5000)) {
      process_->kill();
      process_->waitForFinished(2000);
    }
  }
}

QString TestFirebirdServer::server() const { return QStringLiteral("localhost/") + QString::number(port_); }

// Returns true when a server process was launched; whether it answers is for the constructor to
// check. Only the checks at the top fill missing_ as well as failure_, which separates a machine
// that can't run the test from a start that went wrong.
bool TestFirebirdServer::prepare() {
  const QString home = firebirdHome();
  const QString server = program({QStringLiteral("firebird"), QStringLiteral("fbserver")},
                                 {QStringLiteral("/usr/sbin"), home + QStringLiteral("/bin")});
  const QString isql = program({QStringLiteral("isql-fb"), QStringLiteral("isql")}, {home + QStringLiteral("/bin")});
  port_ = freePort();
  if (home.isEmpty() || server.isEmpty() || isql.isEmpty() || port_ == 0) {
    failure_ = missing_ = QStringLiteral("pas de serveur Firebird 3 installé");
    return false;
  }
  if (account_ == Account::Firebird) {
    // Root is needed for the chown() in handOver() and for start-stop-daemon to switch accounts.
    if (::geteuid() != 0) {
      failure_ = missing_ = QStringLiteral("le serveur sous le compte firebird demande les droits root");
      return false;
    }
    if (!::getpwnam("firebird") || !QFileInfo(QString::fromLatin1(GuardProgram)).isExecutable() ||
        QStandardPaths::findExecutable(QStringLiteral("start-stop-daemon"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")}).isEmpty() ||
        !QFileInfo(QString::fromLatin1(RunFolder)).isDir()) {
      failure_ = missing_ = QStringLiteral("firebird3.0-server incomplet : compte firebird, fbguard, start-stop-daemon ou /run/firebird3.0 manquant");
      return false;
    }
  }
  const QString r = root_.path();
  // The root folder borrows the installed plugins, messages and libraries through links, while the
  // configuration and the security database beside them are its own.
  for (const char* link : {"plugins", "intl", "firebird.msg", "lib"})
    QFile::link(home + QLatin1Char('/') + QLatin1String(link), r + QLatin1Char('/') + QLatin1String(link));
  QDir().mkpath(r + QStringLiteral("/lock"));
  QDir().mkpath(folder());
  QFile conf(r + QStringLiteral("/firebird.conf"));
  conf.open(QIODevice::WriteOnly);
  // AuthServer and UserManager name the same plugin, so the account created through isql below is
  // one the server can authenticate. The server listens on the loopback address only.
  conf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2/security3.fdb\n"
                            "ServerMode = Super\nAuthServer = Srp\nUserManager = Srp\n")
                 .arg(port_)
                 .arg(r)
                 .toUtf8());
  conf.close();
  QFile(r + QStringLiteral("/databases.conf")).open(QIODevice::WriteOnly);

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // isql and the server both get this environment, so they share one root, one configuration and
  // one lock folder.
  env.insert(QStringLiteral("FIREBIRD"), r);
  env.insert(QStringLiteral("FIREBIRD_LOCK"), r + QStringLiteral("/lock"));
  // The security database is made by the embedded engine of a separate
  // process that reads this root's configuration.
  QProcess make;
  make.setProcessEnvironment(env);
  make.setProcessChannelMode(QProcess::MergedChannels);
  make.start(isql, {QStringLiteral("-q"), QStringLiteral("-user"), AdminUser});
  // The path has no host part, which is what makes isql use the embedded engine.
  make.write(QStringLiteral("create database '%1/security3.fdb';\ncreate user %2 password '%3';\ncommit;\nquit;\n")
                 .arg(r, AdminUser, AdminPassword)
                 .toUtf8());
  make.closeWriteChannel();
  // The file is looked for as well as the exit code, so a run that ended normally without creating
  // the database is still a failure.
  if (!make.waitForFinished(30000) || make.exitCode() != 0 || !QFileInfo::exists(r + QStringLiteral("/security3.fdb"))) {
    failure_ = QStringLiteral("base de sécurité non créée : ") + QString::fromLocal8Bit(make.readAll());
    return false;
  }
  if (account_ == Account::Firebird) return startGuarded(env);
  process_ = std::make_unique<QProcess>();
  process_->setProcessEnvironment(env);
  process_->setProcessChannelMode(QProcess::MergedChannels);
  process_->setWorkingDirectory(r);
  process_->start(server, {});
  if (!process_->waitForStarted(10000)) {
    failure_ = QStringLiteral("serveur non lancé : ") + process_->errorString();
    return false;
  }
  return true;
}

bool TestFirebirdServer::startGuarded(const QProcessEnvironment& env) {
  const QString r = root_.path();
  // The server's account reads the configuration and owns what it writes.
  ::chmod(QFile::encodeName(r).constData(), 0755);
  ::chmod(QFile::encodeName(folder()).constData(), 0755);
  // handOver() raises on failure; no server is running yet, so there is none to stop.
  for (const QString& p : {r + QStringLiteral("/lock"), folder(), r + QStringLiteral("/security3.fdb")}) handOver(p);

  // fbguard daemonises itself: with this process as the reaper of its
  // orphans, the guard ends as our child and is collected when stopped.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  // The port keeps the name apart from other runs: port 41234 gives varnoke-test-41234.pid.
  pidFile_ = QStringLiteral("%1/varnoke-test-%2.pid").arg(QString::fromLatin1(RunFolder)).arg(port_);
  // A leftover file would be taken for the new server's in the loop below.
  QFile::remove(pidFile_);
  QProcess start;
  start.setProcessEnvironment(env);
  start.setProcessChannelMode(QProcess::MergedChannels);
  // What follows "--" goes to fbguard. With -forever the guard restarts a server that ends, which
  // is why stopGuarded() ends the guard first.
  start.start(QStringLiteral("start-stop-daemon"),
              {QStringLiteral("--start"), QStringLiteral("--chuid"), QStringLiteral("firebird"), QStringLiteral("--pidfile"),
               pidFile_, QStringLiteral("--exec"), QString::fromLatin1(GuardProgram), QStringLiteral("--"),
               QStringLiteral("-daemon"), QStringLiteral("-forever"), QStringLiteral("-pidfile"), pidFile_});
  if (!start.waitForFinished(15000) || start.exitStatus() != QProcess::NormalExit || start.exitCode() != 0) {
    failure_ = QStringLiteral("fbguard non lancé : ") + QString::fromLocal8Bit(start.readAll());
    return false;
  }
  // The pid file holds the server's pid; the guard is its parent.
  QDeadlineTimer deadline(15000);
  while (!deadline.hasExpired()) {
    QFile f(pidFile_);
    if (f.open(QIODevice::ReadOnly)) serverPid_ = f.readAll().trimmed().toLongLong();
    if (serverPid_ > 0) guardPid_ = parentOf(serverPid_);
    // An absent or still empty file gives 0 and is read again 20 ms later. A parent of 1 is init,
    // not the guard, and must never be kept as a pid to signal.
    if (serverPid_ > 0 && guardPid_ > 1) return true;
    QThread::msleep(20);
  }
  failure_ = QStringLiteral("pas de fichier pid du serveur : ") + pidFile_;
  return false;
}

// Also cleans up after a partial start, since each pid is tested by itself. Guard and server each
// get 10 seconds to end, then SIGKILL and 2 more.
void TestFirebirdServer::stopGuarded() {
  if (guardPid_ > 1) {
    // The guard stops its server when it is asked to end.
    ::kill(pid_t(guardPid_), SIGTERM);
    if (!waitGone(guardPid_, 10000)) {
      ::kill(pid_t(guardPid_), SIGKILL);
      waitGone(guardPid_, 2000);
    }
  }
  if (serverPid_ > 0 && !waitGone(serverPid_, 10000)) {
    ::kill(pid_t(serverPid_), SIGKILL);
    waitGone(serverPid_, 2000);
  }
  if (!pidFile_.isEmpty()) QFile::remove(pidFile_);
  // Makes a second call harmless and lets the accessors report 0 again.
  guardPid_ = serverPid_ = 0;
}

void TestFirebirdServer::handOver(const QString& path) const {
  if (account_ != Account::Firebird) return;
  const passwd* pw = ::getpwnam("firebird");
  if (!pw || ::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) != 0)
    throw std::runtime_error(("cannot give " + path + " to the firebird account").toStdString());
}

QString TestFirebirdServer::newDatabase(const QString& fileName) const {
  const QString path = TestDb::copyTemplate(folder(), fileName);
  handOver(path);
  return path;
}
