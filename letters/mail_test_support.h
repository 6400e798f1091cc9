#pragma once
// What the mail tests share: the school connected as the program's
// database, the install folder (where "MailConfig.xml" lives) in the case's
// temporary folder, the workstation settings the case gives, and this
// computer's PARAM_MAIL row pointed at a test SMTP server.
#include "foundation/common/constants.h"
#include "foundation/common/workstation.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "platform/testing/smtp_sink.h"
#include <QtCore/QHash>

class MailTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    ancienHome_ = qgetenv("VARNOKE_HOME");
    qputenv("VARNOKE_HOME", tmp.path().toLocal8Bit());
    SetLecteurReglagePoste([this](const QString& section, const QString& cle) {
      return reglages.value(section + QLatin1Char('/') + cle);
    });
  }
  void TearDown() override {
    SetLecteurReglagePoste(nullptr);
    qputenv("VARNOKE_HOME", ancienHome_);
    EcoleConnecteeTest::TearDown();
  }

  // This computer's row sends through the server (SSLType, authentication).
  void rangeeVers(const SmtpSink& sink, int sslType, int authentification, const QString& user = QString(),
                  const QString& pass = QString(), int sendReceiveOK = 0) {
    exec("delete from PARAM_MAIL where COMPUTER_NAME = ?", {GetNomOrdinateur()});
    exec("insert into PARAM_MAIL (COMPUTER_NAME, \"host\", \"from\", \"user\", \"pass\", PORT, SSLTYPE, "
         "AUTHENTICATIONTYPE, SENDRECEIVEOK, SENDASPIECEJOINTE) values (?, '127.0.0.1', "
         "'Intendance <intendance@ecole.example>', ?, ?, ?, ?, ?, ?, 1)",
         {GetNomOrdinateur(), user, pass, sink.Port(), sslType, authentification, sendReceiveOK});
    if (sslType != 0) reglages[QStringLiteral("Mail/FichierCA")] = sink.FichierCertificat();
  }

  // Workstation settings ("Section/Clé" to value).
  QHash<QString, QString> reglages;

private:
  QByteArray ancienHome_;
};

#define SKIP_SANS_SERVEUR_SMTP() \
  if (!SmtpSink::Disponible()) GTEST_SKIP() << SmtpSink::RaisonIndisponible().toStdString()
