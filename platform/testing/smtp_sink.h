#pragma once
// The tests' SMTP server: smtp_sink.py (python3-aiosmtpd) on 127.0.0.1, on a
// free port, in one of three modes (plain, STARTTLS, TLS from the first
// byte) with a self-signed certificate for 127.0.0.1 made by openssl, one
// account for AUTH LOGIN, and each message received saved in a folder.
//
//   if (!SmtpSink::Disponible()) GTEST_SKIP() << SmtpSink::RaisonIndisponible();
//   SmtpSink sink(SmtpSink::Mode::StartTls);
//   ... send to 127.0.0.1:sink.Port(), trusting sink.FichierCertificat() ...
//   QList<QJsonObject> recus = sink.Messages();
//   recus[0]["subject"].toString();   // decoded by Python's email package
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <memory>
#include <stdexcept>

class SmtpSink {
public:
  enum class Mode { Plain, StartTls, Tls };
  static inline const QString Utilisateur = QStringLiteral("compte.test@ecole.example");
  static inline const QString MotDePasse = QStringLiteral("Secret-Smtp-2024");

  // The Python that has aiosmtpd: the system's (where Debian installs
  // python3-aiosmtpd) before the one first on the PATH; empty when none has.
  static QString Python() {
    static const QString trouve = [] {
      for (const QString& py : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(py, {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")});
        if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return py;
      }
      return QString();
    }();
    return trouve;
  }

  // python3 with aiosmtpd, and openssl, are there.
  static bool Disponible() {
    if (Python().isEmpty()) return false;
    QProcess o;
    o.start(QStringLiteral("openssl"), {QStringLiteral("version")});
    return o.waitForFinished(20000) && o.exitStatus() == QProcess::NormalExit && o.exitCode() == 0;
  }
  static QString RaisonIndisponible() {
    return QStringLiteral("python3-aiosmtpd (or openssl) is not installed: the SMTP tests need the test server");
  }

  explicit SmtpSink(Mode mode, const QString& motDePasse = MotDePasse) {
    if (!dossier_.isValid()) throw std::runtime_error("no temporary folder for the SMTP server");
    QDir(dossier_.path()).mkpath(QStringLiteral("recus"));
    QStringList args{Script(), QStringLiteral("--dir"), DossierMessages(), QStringLiteral("--user"), Utilisateur,
                     QStringLiteral("--password"), motDePasse};
    args << QStringLiteral("--mode")
         << (mode == Mode::Plain ? QStringLiteral("plain") : mode == Mode::Tls ? QStringLiteral("tls") : QStringLiteral("starttls"));
    if (mode != Mode::Plain) {
      faireCertificat();
      args << QStringLiteral("--cert") << FichierCertificat() << QStringLiteral("--key") << cle();
    }
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(Python(), args);
    if (!process_.waitForStarted(20000)) throw std::runtime_error("cannot start the SMTP server");
    while (port_ == 0) {
      if (!process_.waitForReadyRead(30000) && !process_.canReadLine())
        throw std::runtime_error("the SMTP server did not start: " + process_.readAllStandardError().toStdString());
      while (process_.canReadLine()) {
        const QString ligne = QString::fromUtf8(process_.readLine()).trimmed();
        if (ligne.startsWith(QLatin1String("PORT "))) port_ = ligne.mid(5).toInt();
      }
    }
  }
  ~SmtpSink() { Arreter(); }
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  int Port() const { return port_; }
  QString FichierCertificat() const { return dossier_.filePath(QStringLiteral("cert.pem")); }
  QString DossierMessages() const { return dossier_.filePath(QStringLiteral("recus")); }

  // The server stops (closing its input ends it); its folder stays.
  void Arreter() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.closeWriteChannel();
    if (!process_.waitForFinished(10000)) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }

  // The messages received, in order.
  QList<QJsonObject> Messages() const {
    QList<QJsonObject> liste;
    const QDir d(DossierMessages());
    for (const QString& n : d.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
      QFile f(d.filePath(n));
      if (f.open(QIODevice::ReadOnly)) liste << QJsonDocument::fromJson(f.readAll()).object();
    }
    return liste;
  }

  // The raw bytes of message n (0-based) as received.
  QByteArray Brut(int n) const {
    QFile f(QDir(DossierMessages()).filePath(QString::asprintf("%03d.eml", n + 1)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  static QString Script() {
    return qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/testdata/smtp_sink.py");
  }

private:
  QString cle() const { return dossier_.filePath(QStringLiteral("key.pem")); }
  void faireCertificat() {
    QProcess o;
    o.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), cle(), QStringLiteral("-out"), FichierCertificat(),
             QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
             QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
    if (!o.waitForFinished(60000) || o.exitCode() != 0)
      throw std::runtime_error("openssl could not make the certificate: " + o.readAllStandardError().toStdString());
  }

  QTemporaryDir dossier_;
  QProcess process_;
  int port_ = 0;
};
