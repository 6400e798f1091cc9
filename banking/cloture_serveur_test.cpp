// The closing's archive of a database held by another computer's server:
// backed up and restored by that server in its own folder, reached here
// through its share, registered under the server's name. The server is a
// Firebird server of the test's own on loopback, named "127.1" so that this
// workstation does not take it for itself; the share is a link to its folder.
#include "banking/cloture.h"
#include "banking/connexions_cloture.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_module_fixture.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/test_firebird_server.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {
using server_module_test::writeSettings;

TEST(ClotureServeurTest, TheArchiveOfADatabaseOnAnotherServerIsNamedByThatServer) {
  TestFirebirdServer server;
  if (!server.missing().isEmpty()) GTEST_SKIP() << server.missing().toStdString();
  ASSERT_TRUE(server.failure().isEmpty()) << server.failure().toStdString();
  ASSERT_TRUE(QDir().mkpath(server.folder() + U("/database")));
  const QString base = server.newDatabase(U("database/data.gdb"));
  const QString port = server.server().section(QLatin1Char('/'), 1);
  const QString hote = U("127.1");

  // The share of the server, as this workstation mounts it.
  QTemporaryDir partages;
  ASSERT_TRUE(QDir().mkpath(partages.path() + U("/") + hote));
  ASSERT_TRUE(QFile::link(server.folder(), partages.path() + U("/") + hote + U("/VarnokeCSv2")));
  const QByteArray avant = qgetenv("VARNOKE_SHARES");
  qputenv("VARNOKE_SHARES", QFile::encodeName(partages.path()));

  QTemporaryDir poste;
  writeSettings(poste.path(), "BaseServer=" + (hote + U("/") + port).toUtf8() + "\r\nBaseName=" +
                                  QFile::encodeName(base) + "\r\nUserName=SYSDBA\r\nPassword=" +
                                  TestFirebirdServer::AdminPassword.toUtf8() +
                                  "\r\nDBAUserName=SYSDBA\r\nDBAPassword=" +
                                  TestFirebirdServer::AdminPassword.toUtf8() + "\r\nnewpass=0\r\n");
  TVarnokeCSv2Ini ini(nullptr, poste.path(), true);
  ini.NoSave = true;
  SetGlobalIni(&ini);
  ASSERT_FALSE(ini.IsLocalServer());
  RecordingUserInteraction ui;
  {
    TServeurRDM rdm;
    TClotureTrimestrielle cloture;
    cloture.Annee = 2024;
    cloture.Trimestre = 2;
    cloture.Sauvegarder(false);
    // Made by the server in its "cloture" folder, its backup file removed
    // through the share; BASE_SAVED names it with its server.
    const QString archive = server.folder() + U("/database/cloture/Cloture.Trim.2024.T2.gdb");
    EXPECT_TRUE(QFileInfo::exists(archive));
    EXPECT_FALSE(QFileInfo::exists(server.folder() + U("/database/cloture/Cloture.Trim.2024.T2.gbk")));
    EXPECT_EQ(rdm.SelectCDS()->GetSQLString(U("select FILENAME from BASE_SAVED where AN = 2024 and TRIMESTRE = 2 and "
                                              "BASE_SAVED_TYPE = 1")),
              hote + U("/") + port + U(":") + archive);
    EXPECT_TRUE(cloture.Infos.isEmpty()) << cloture.Infos.join(U("\n")).toStdString();
    // The archive opens through the server under that name.
    ConnectionOptions o;
    o.database = hote + U("/") + port + U(":") + archive;
    o.user = TestFirebirdServer::AdminUser;
    o.password = TestFirebirdServer::AdminPassword;
    auto copie = Attachment::attach(o);
    {
      Transaction tr(*copie, Isolation::ReadOnly);
      EXPECT_EQ(selectValue(tr, U("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'BASE_SAVED'")).toInt(), 1);
    }
    copie->detach();

    // Without the share the archive goes beside the database, on the server.
    QFile::remove(partages.path() + U("/") + hote + U("/VarnokeCSv2"));
    cloture.Infos.clear();
    cloture.Sauvegarder(false);
    EXPECT_TRUE(QFileInfo::exists(server.folder() + U("/database/Cloture.Trim.2024.T2.gdb")));
    EXPECT_EQ(cloture.Infos,
              QStringList({U("La sauvegarde ") + server.folder() + U("/database/Cloture.Trim.2024.T2.gbk") +
                           U(" reste sur le serveur")}));
    EXPECT_EQ(rdm.SelectCDS()->GetSQLInteger(U("select count(*) from BASE_SAVED where AN = 2024 and TRIMESTRE = 2")), 1);

    // The closing dialogs name the other programs attached: this
    // program's own connections are not listed, another process is.
    const int propres = rdm.ConnectedCount();
    EXPECT_TRUE(ListerAutresConnexions(ini, propres).isEmpty());
    const QString isql = QStandardPaths::findExecutable(U("isql-fb"));
    if (!isql.isEmpty()) {
      QProcess autre;
      autre.setProcessChannelMode(QProcess::MergedChannels);
      autre.start(isql, {U("-user"), TestFirebirdServer::AdminUser, U("-password"), TestFirebirdServer::AdminPassword,
                         ini.GetConnectionString()});
      ASSERT_TRUE(autre.waitForStarted(10000));
      autre.write("select 'attache' from rdb$database;\n");
      QByteArray sortie;
      for (int i = 0; i < 200 && !sortie.contains("attache"); ++i)
        if (autre.waitForReadyRead(100)) sortie += autre.readAll();
      ASSERT_TRUE(sortie.contains("attache")) << sortie.toStdString();
      const QStringList lignes = ListerAutresConnexions(ini, propres);
      ASSERT_EQ(lignes.size(), 1) << lignes.join(U("\n")).toStdString();
      EXPECT_TRUE(lignes[0].contains(U(" - isql-fb - "))) << lignes[0].toStdString();
      autre.write("quit;\n");
      autre.closeWriteChannel();
      autre.waitForFinished(10000);
    }
  }
  SetGlobalIni(nullptr);
  if (avant.isEmpty()) qunsetenv("VARNOKE_SHARES");
  else qputenv("VARNOKE_SHARES", avant);
}

}  // namespace
