#pragma once
// The tests' FTP and SFTP servers: transfer_server.py on 127.0.0.1, FTP
// through python3-pyftpdlib, SFTP through python3-paramiko (password
// authentication, an RSA host key kept in a file so that a second server can
// show the same key or another one on the same port). Each serves one
// folder of its own and stops with the object.
//
//   ASSERT_EQ(TransferServer::Manquant(), QString()) << "...";
//   TransferServer ftp(TransferServer::Protocole::Ftp);
//   ... "ftp://127.0.0.1:" + ftp.Port() ... files land in ftp.Racine()
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <stdexcept>

class TransferServer {
public:
  enum class Protocole { Ftp, Sftp };
  static inline const QString Utilisateur = QStringLiteral("ogil.depot");
  static inline const QString MotDePasse = QStringLiteral("Depot-Secret-2024");

  // The system's Python (where Debian installs its python3- packages).
  static QString Python() { return QStringLiteral("/usr/bin/python3"); }

  // The Debian package a server needs that is not installed (empty when
  // both are there): the tests fail naming it, scripts/install-deps.sh
  // installs it.
  static QString Manquant() {
    static const QString manquant = [] {
      const std::pair<const char*, const char*> modules[] = {{"pyftpdlib", "python3-pyftpdlib"},
                                                             {"paramiko", "python3-paramiko"}};
      for (const auto& [module, paquet] : modules) {
        QProcess p;
        p.start(Python(), {QStringLiteral("-c"), QStringLiteral("import ") + QLatin1String(module)});
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
          return QLatin1String(paquet) + QStringLiteral(" is not installed (scripts/install-deps.sh installs it)");
      }
      return QString();
    }();
    return manquant;
  }

  // `fichierCle`: the SFTP host key's file (made when missing); by default
  // one of the server's own. `port` 0: a free one.
  explicit TransferServer(Protocole protocole, const QString& fichierCle = QString(), int port = 0,
                          const QString& motDePasse = MotDePasse)
      : protocole_(protocole) {
    if (!dossier_.isValid()) throw std::runtime_error("no temporary folder for the transfer server");
    QDir(dossier_.path()).mkpath(QStringLiteral("racine"));
    QStringList args{Script(),
                     QStringLiteral("--protocol"),
                     protocole == Protocole::Ftp ? QStringLiteral("ftp") : QStringLiteral("sftp"),
                     QStringLiteral("--dir"),
                     Racine(),
                     QStringLiteral("--user"),
                     Utilisateur,
                     QStringLiteral("--password"),
                     motDePasse};
    if (protocole == Protocole::Sftp)
      args << QStringLiteral("--hostkey") << (fichierCle.isEmpty() ? dossier_.filePath(QStringLiteral("hote.key")) : fichierCle);
    if (port > 0) args << QStringLiteral("--port") << QString::number(port);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(Python(), args);
    if (!process_.waitForStarted(20000)) throw std::runtime_error("cannot start the transfer server");
    while (port_ == 0) {
      if (!process_.waitForReadyRead(60000) && !process_.canReadLine())
        throw std::runtime_error("the transfer server did not start: " + process_.readAllStandardError().toStdString());
      while (process_.canReadLine()) {
        const QString ligne = QString::fromUtf8(process_.readLine()).trimmed();
        if (ligne.startsWith(QLatin1String("PORT "))) port_ = ligne.mid(5).toInt();
      }
    }
  }
  ~TransferServer() { Arreter(); }
  TransferServer(const TransferServer&) = delete;
  TransferServer& operator=(const TransferServer&) = delete;

  int Port() const { return port_; }
  bool Sftp() const { return protocole_ == Protocole::Sftp; }
  // The folder the server serves ("/" of its paths).
  QString Racine() const { return dossier_.filePath(QStringLiteral("racine")); }
  QString Chemin(const QString& relatif) const { return QDir(Racine()).filePath(relatif); }
  QByteArray Contenu(const QString& relatif) const {
    QFile f(Chemin(relatif));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void Deposer(const QString& relatif, const QByteArray& contenu) const {
    const QString chemin = Chemin(relatif);
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly) || f.write(contenu) != contenu.size())
      throw std::runtime_error("cannot write " + chemin.toStdString());
  }

  // The server stops (closing its input ends it); its folder stays.
  void Arreter() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.closeWriteChannel();
    if (!process_.waitForFinished(10000)) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }

  static QString Script() {
    return qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/transfer_server.py");
  }

private:
  Protocole protocole_;
  QTemporaryDir dossier_;
  QProcess process_;
  int port_ = 0;
};
