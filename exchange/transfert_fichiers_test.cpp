#include "exchange/transfert_fichiers.h"
#include "platform/testing/test_support.h"
#include <QtCore/QElapsedTimer>
#include <QtNetwork/QTcpServer>
#include <gtest/gtest.h>

namespace {

// The addresses the layer logs and raises: no account, no password; FTP
// paths from the account's folder unless they begin with '/', SFTP paths
// from the root; segments percent-encoded.
TEST(TransfertAdresse, WithoutAccountAndEncoded) {
  ServeurTransfert ftp{ServeurTransfert::Protocole::Ftp, U(" depot.example "), 0, U("compte"), U("secret")};
  ServeurTransfert sftp{ServeurTransfert::Protocole::Sftp, U("depot.example"), 2222, U("compte"), U("secret")};
  const struct {
    const ServeurTransfert& serveur;
    const char* chemin;
    const char* adresse;
  } cas[] = {{ftp, "ogil/Repas/in/f.txt", "ftp://depot.example:21/ogil/Repas/in/f.txt"},
             {ftp, "/ogil/Repas/in/f.txt", "ftp://depot.example:21/%2Fogil/Repas/in/f.txt"},
             {ftp, "", "ftp://depot.example:21/"},
             {ftp, "dossier/", "ftp://depot.example:21/dossier/"},
             {ftp, "a b/é#.txt", "ftp://depot.example:21/a%20b/%C3%A9%23.txt"},
             {sftp, "/ogil//Repas/f.txt", "sftp://depot.example:2222/ogil/Repas/f.txt"},
             {sftp, "ogil/f.txt", "sftp://depot.example:2222/ogil/f.txt"}};
  for (const auto& c : cas) {
    const QString a = c.serveur.Adresse(U(c.chemin));
    EXPECT_EQ(a, U(c.adresse)) << c.chemin;
    EXPECT_FALSE(a.contains(U("compte")) || a.contains(U("secret")));
  }
}

// A server that accepts the connection and never answers does not hold the
// program: the transfer stops after the delay with libcurl's time-out.
TEST(TransfertDelais, SilentServerTimesOut) {
  QTcpServer muet;
  ASSERT_TRUE(muet.listen(QHostAddress::LocalHost));
  ServeurTransfert s{ServeurTransfert::Protocole::Ftp, U("127.0.0.1"), muet.serverPort(), U("compte"), U("secret")};
  TransfertFichiersCurl t;
  t.DelaiConnexion = 2;
  t.DelaiInactivite = 2;
  QElapsedTimer duree;
  duree.start();
  try {
    t.Lister(s, QString());
    ADD_FAILURE() << "a silent server: no error";
  } catch (const ErreurTransfert& e) {
    EXPECT_EQ(e.Code(), 28) << e.message().toStdString();  // CURLE_OPERATION_TIMEDOUT
    EXPECT_FALSE(e.message().contains(U("secret")));
  }
  EXPECT_LT(duree.elapsed(), 15000);
}

// Nothing to send or nowhere to send it: said before any connection.
TEST(TransfertErreurs, MissingFileOrHost) {
  TransfertFichiersCurl t;
  ServeurTransfert s{ServeurTransfert::Protocole::Ftp, U("127.0.0.1"), 1, U("u"), U("p")};
  EXPECT_THROW(t.Envoyer(s, U("/nulle/part/fichier.txt"), U("f.txt")), ErreurTransfert);
  s.hote.clear();
  try {
    t.Lister(s, QString());
    ADD_FAILURE() << "no host: no error";
  } catch (const ErreurTransfert& e) {
    EXPECT_EQ(e.message(), U("Le serveur du transfert n'est pas renseigné"));
  }
}

}  // namespace
