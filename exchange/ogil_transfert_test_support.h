#pragma once
// The OGIL transfer tests: a copy of the school that is the program's
// connection, an application log of their own (a file in a temporary
// folder, written line by line), the SFTP known-hosts file in that folder,
// and rows of OGIL_FTP_CONFIG pointing at the tests' servers.
#include "exchange/data_module_ftp.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/logger.h"
#include "platform/testing/test_support.h"
#include "platform/testing/transfer_server.h"
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class OgilTransfertTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    ASSERT_EQ(TransferServer::Manquant(), QString());
    ASSERT_TRUE(dossier.isValid());
    journal = std::make_unique<TLogger>(nullptr, dossier.filePath(QStringLiteral("LogClient.txt")), 6);
    journal->FlushEachLine();
    SetApplicationLog(journal.get());
  }
  void TearDown() override {
    SetApplicationLog(nullptr);
    journal.reset();
    EcoleConnecteeTest::TearDown();
  }

  struct Options {
    int zyl = 0;
    int notactif = 0;
    QString pass = TransferServer::MotDePasse;
  };
  // A row for the server: its folders are "<uai>/eleves/in", "/<uai>/Repas/in",
  // "<uai>/conv/a/b", "<uai>/res", "<uai>/borne/x".
  void ajouterConfig(const QString& uai, const TransferServer& serveur, const Options& o) {
    exec(U("insert into OGIL_FTP_CONFIG (UAIETAB, HOST, \"USER\", PASS, PORT, REMOTEDIRREPAS, REMOTEDIRELEVES, SFTP, "
           "NOTACTIF, ZYL, REMOTEDIRREPASCONV, REMOTEDIRREPASRES, REMOTEDIRPASSBORNE) "
           "values (?, '127.0.0.1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {uai, TransferServer::Utilisateur, o.pass, serveur.Port(), QStringLiteral("/") + uai + QStringLiteral("/Repas/in"),
          uai + QStringLiteral("/eleves/in"), serveur.Sftp() ? 1 : 0, o.notactif, o.zyl, uai + QStringLiteral("/conv/a/b"),
          uai + QStringLiteral("/res"), uai + QStringLiteral("/borne/x")});
  }
  void ajouterConfig(const QString& uai, const TransferServer& serveur) { ajouterConfig(uai, serveur, Options()); }

  QString fichier(const QString& nom, const QByteArray& contenu) {
    const QString chemin = dossier.filePath(nom);
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly)) ADD_FAILURE() << "cannot write " << chemin.toStdString();
    f.write(contenu);
    return chemin;
  }
  QString texteJournal() {
    journal->Flush();
    QFile f(journal->FileName());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  QString clesConnues() const { return dossier.filePath(QStringLiteral("sftp_known_hosts")); }

  QTemporaryDir dossier;
  std::unique_ptr<TLogger> journal;
};
