/*
 * Drives a MariaDB daemon and its command line tools as child processes. Demarrer installs a data
 * folder, launches the daemon, waits until it answers, creates the account and writes the ODBC
 * files, then remembers the outcome. CreerTables and Sql need that to have succeeded; they work as
 * root through the Unix socket, while ODBC clients come in over TCP with the test account. All
 * files lie in one temporary folder, so the daemon has to stop before that folder is removed.
 */
#pragma once
// A private MariaDB server for the tests of the biometric terminals'
// database: started on first need on a free loopback port with its own data
// folder, a test account and the ODBC configuration of the test program
// (ODBCSYSINI, ODBCINI), stopped at the end of the program.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtNetwork/QTcpServer>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString Compte = QStringLiteral("varnoke");
const QString MotDePasse = QStringLiteral("Mo;t{de}passe");  // braces and a separator in the ODBC string
// Names the section of odbc.ini, so a client's DataSource setting must have this same value.
const QString Source = QStringLiteral("morpho_test");

// The private server: made on first need, stopped at the end of the program.
class ServeurMariaDB {
public:
  static ServeurMariaDB& Instance() {
    static ServeurMariaDB s;
    return s;
  }
  // Empty when it runs; else why it does not.
  QString Demarrer() {
    // A failure is kept as well as a success, so later tests get the same text at once instead of
    // waiting through another installation and start.
    if (demarre_ || !erreur_.isEmpty()) return erreur_;
    erreur_ = demarrer();
    demarre_ = erreur_.isEmpty();
    return erreur_;
  }
  // Given a folder list, findExecutable searches only there, so mariadbd must be in /usr/sbin
  // while the other tools are found through PATH. The driver path is the one written to
  // odbcinst.ini and must stay equal to it.
  bool BinairesManquants() const {
    return QStandardPaths::findExecutable(QStringLiteral("mariadbd"), {QStringLiteral("/usr/sbin")}).isEmpty() ||
           QStandardPaths::findExecutable(QStringLiteral("mariadb-install-db")).isEmpty() ||
           QStandardPaths::findExecutable(QStringLiteral("mariadb")).isEmpty() ||
           !QFileInfo::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so"));
  }
  // Can be called again, or without any start: a null process ends it at once. The daemon first
  // gets 20 seconds to close its data files in order, and is killed only after that.
  void Arreter() {
    if (!serveur_) return;
    serveur_->terminate();
    if (!serveur_->waitForFinished(20000)) serveur_->kill();
    serveur_->waitForFinished(5000);
    serveur_.reset();
  }
  // Runs SQL as the server's administrator, on the terminals' database.
  QString Sql(const QString& sql) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("mariadb")),
            {QStringLiteral("--no-defaults"), QStringLiteral("-S"), socket(), QStringLiteral("-u"),
             QStringLiteral("root"), QStringLiteral("-N"), QStringLiteral("-B"), QStringLiteral("morpho"),
             QStringLiteral("-e"), sql});
    p.waitForFinished(30000);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (p.exitCode() != 0) ADD_FAILURE() << err.toStdString() << " in " << sql.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }

  // The terminal software's three tables, empty; a last name "REFUSÉ" is
  // refused by the server.
  void CreerTables() {
    // Dropping first lets this run before each test. The link table has neither a primary key nor
    // a foreign key, so duplicate links and links left without a user are stored and can be
    // noticed by a test.
    Sql(QStringLiteral(
        "drop table if exists mmbb1_user_xref_accessgroup, mmbb1_accessgroup, mmbb1_users; "
        "create table mmbb1_users (id int not null primary key, firstname varchar(50), lastname varchar(50), "
        "WiegandUserValue1 varchar(20), check (lastname <> 'REFUSÉ')) engine=InnoDB default charset=utf8mb4; "
        "create table mmbb1_accessgroup (name varchar(50) not null primary key) engine=InnoDB; "
        "create table mmbb1_user_xref_accessgroup (User_Id int not null, name varchar(50) not null) engine=InnoDB;"));
  }

private:
  ServeurMariaDB() { dir_.setAutoRemove(true); }
  ~ServeurMariaDB() { Arreter(); }
  QString socket() const { return dir_.filePath(QStringLiteral("mysqld.sock")); }

  QString demarrer() {
    if (BinairesManquants()) return QStringLiteral("mariadbd, mariadb-install-db, mariadb or the MariaDB ODBC driver");
    QTcpServer libre;
    // Port 0 lets the system pick a free port. The listener is closed again before the daemon
    // starts, as both cannot hold the same port.
    if (!libre.listen(QHostAddress::LocalHost, 0)) return QStringLiteral("no free port");
    const int port = libre.serverPort();
    libre.close();
    const QString datadir = dir_.filePath(QStringLiteral("data"));
    QDir().mkpath(datadir);
    // Temporary tables of its own: two test programs may set up their
    // servers at the same time, and /tmp is shared.
    const QString tmpdir = dir_.filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmpdir);
    QProcess install;
    // The "normal" method gives root an ordinary login with no password, so the client can connect
    // as root whatever system account runs the tests.
    install.start(QStandardPaths::findExecutable(QStringLiteral("mariadb-install-db")),
                  {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + datadir,
                   QStringLiteral("--tmpdir=") + tmpdir,
                   QStringLiteral("--auth-root-authentication-method=normal"), QStringLiteral("--skip-test-db"),
                   QStringLiteral("--user=") + qEnvironmentVariable("USER", QStringLiteral("root"))});
    if (!install.waitForFinished(120000) || install.exitCode() != 0)
      return QStringLiteral("mariadb-install-db failed: ") + QString::fromUtf8(install.readAllStandardError());
    serveur_ = std::make_unique<QProcess>();
    // Both output channels go to a file, so the daemon cannot block on a full pipe, and its log
    // can be quoted when it fails to answer.
    serveur_->setProcessChannelMode(QProcess::MergedChannels);
    serveur_->setStandardOutputFile(dir_.filePath(QStringLiteral("server.log")));
    serveur_->start(QStandardPaths::findExecutable(QStringLiteral("mariadbd"), {QStringLiteral("/usr/sbin")}),
                    {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + datadir,
                     QStringLiteral("--tmpdir=") + tmpdir, QStringLiteral("--socket=") + socket(),
                     QStringLiteral("--port=") + QString::number(port),
                     QStringLiteral("--bind-address=127.0.0.1"), QStringLiteral("--skip-name-resolve"),
                     QStringLiteral("--user=root"), QStringLiteral("--innodb-buffer-pool-size=16M"),
                     QStringLiteral("--pid-file=") + dir_.filePath(QStringLiteral("mysqld.pid"))});
    // This only tells that the process was launched; whether it accepts queries is found out by
    // the loop below.
    if (!serveur_->waitForStarted(10000)) return QStringLiteral("mariadbd does not start");
    bool pret = false;
    // Up to 300 rounds with a pause of 100 ms give the daemon at least 30 seconds. If it has
    // exited, waiting on is pointless and the loop ends early.
    for (int i = 0; i < 300 && !pret; ++i) {
      QThread::msleep(100);
      if (serveur_->state() != QProcess::Running) break;
      QProcess ping;
      ping.start(QStandardPaths::findExecutable(QStringLiteral("mariadb")),
                 {QStringLiteral("--no-defaults"), QStringLiteral("-S"), socket(), QStringLiteral("-u"),
                  QStringLiteral("root"), QStringLiteral("-e"), QStringLiteral("select 1")});
      pret = ping.waitForFinished(5000) && ping.exitCode() == 0;
    }
    if (!pret) {
      QFile log(dir_.filePath(QStringLiteral("server.log")));
      log.open(QIODevice::ReadOnly);
      return QStringLiteral("mariadbd did not answer: ") + QString::fromUtf8(log.readAll());
    }
    QProcess p;
    // No database is named on this command line, because "morpho" is created by this very
    // statement.
    p.start(QStandardPaths::findExecutable(QStringLiteral("mariadb")),
            {QStringLiteral("--no-defaults"), QStringLiteral("-S"), socket(), QStringLiteral("-u"),
             QStringLiteral("root"), QStringLiteral("-e"),
             QStringLiteral("create database morpho; create user '%1'@'127.0.0.1' identified by '%2'; "
                            "grant all on morpho.* to '%1'@'127.0.0.1';")
                 .arg(Compte, MotDePasse)});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
      return QStringLiteral("account: ") + QString::fromUtf8(p.readAllStandardError());
    // The ODBC configuration of this test alone.
    QFile inst(dir_.filePath(QStringLiteral("odbcinst.ini")));
    inst.open(QIODevice::WriteOnly);
    inst.write("[MariaDB]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so\n");
    inst.close();
    QFile ini(dir_.filePath(QStringLiteral("odbc.ini")));
    ini.open(QIODevice::WriteOnly);
    // User and password are left out on purpose of the data source: the client has to supply them,
    // so a test can connect with a wrong password.
    ini.write(QStringLiteral("[%1]\nDriver=MariaDB\nServer=127.0.0.1\nPort=%2\nDatabase=morpho\n")
                  .arg(Source)
                  .arg(port)
                  .toUtf8());
    ini.close();
    // ODBCSYSINI names the folder holding odbcinst.ini, ODBCINI the data source file itself. Both
    // must be set before the driver manager first reads its configuration in this process.
    qputenv("ODBCSYSINI", QFile::encodeName(dir_.path()));
    qputenv("ODBCINI", QFile::encodeName(ini.fileName()));
    return QString();
  }

  // Declared first and so destroyed last, after the destructor has stopped the daemon that uses
  // the folder.
  QTemporaryDir dir_;
  std::unique_ptr<QProcess> serveur_;
  bool demarre_ = false;
  QString erreur_;
};

// Stops the daemon when the tests are over, before static objects are destroyed; the later call
// from the destructor then finds nothing to do.
class ArretServeur : public ::testing::Environment {
public:
  void TearDown() override { ServeurMariaDB::Instance().Arreter(); }
};
// The initialiser registers the environment before main runs, and GoogleTest takes ownership of
// the object.
const auto* arret = ::testing::AddGlobalTestEnvironment(new ArretServeur);

}  // namespace
