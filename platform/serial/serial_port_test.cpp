/*
 * Runs the port made by CreerPortSerie against a pseudo-terminal, or a path that does not exist,
 * and checks the bytes exchanged and the French error texts. The port's notices need this thread's
 * event loop, so the scripted device answers from a second thread. Callbacks are set before
 * opening, so that no early notice is missed.
 */
#include "platform/serial/pty_peer.h"
#include "platform/serial/serial_port.h"
#include "platform/testing/test_support.h"
#include "platform/testing/wait.h"
#include <gtest/gtest.h>

namespace {

ReglagesLigneSerie Ligne7E1() {
  ReglagesLigneSerie r;
  r.Bauds = 1200;
  r.BitsDonnees = 7;
  r.ParitePort = ReglagesLigneSerie::Parite::Paire;
  return r;
}

TEST(PortSerie, WritesToTheDeviceAndReadsWhatItAnswers) {
  PtyPeer pair;
  auto port = CreerPortSerie(pair.Chemin());
  QByteArray recu;
  port->OnDonneesDisponibles = [&] { recu += port->LireTout(); };
  ASSERT_TRUE(port->Ouvrir(Ligne7E1())) << port->TexteErreur().toStdString();
  pair.Jouer([](PtyPeer& p) {
    // The literals are split because a hex escape takes every hex digit that follows: "\x05ab"
    // would be one escape, not three bytes.
    if (p.Lire(3) == "\x05" "ab") p.Ecrire("\x06" "ok\r");
  });
  ASSERT_TRUE(port->Ecrire("\x05" "ab"));
  // The four bytes (0x06, o, k, CR) may come in several notices, hence the accumulation in recu.
  EXPECT_TRUE(WaitUntil([&] { return recu.size() >= 4; }));
  pair.Attendre();
  EXPECT_EQ(recu, QByteArray("\x06" "ok\r"));
  EXPECT_EQ(pair.Recu(), QByteArray("\x05" "ab"));
  port->Fermer();
  EXPECT_FALSE(port->EstOuvert());
  EXPECT_FALSE(port->Ecrire("x"));
}

TEST(PortSerie, AMissingDeviceIsRefusedWithItsPath) {
  auto port = CreerPortSerie(QStringLiteral("/dev/nexistepas-varnoke"));
  EXPECT_FALSE(port->Ouvrir(Ligne7E1()));
  EXPECT_FALSE(port->EstOuvert());
  // The user reads why in French, whatever the system's language.
  EXPECT_EQ(port->TexteErreur(), QStringLiteral("/dev/nexistepas-varnoke : port série introuvable"));
}

TEST(PortSerie, ADeviceGoneEndsTheLineWithItsText) {
  auto pair = std::make_unique<PtyPeer>();
  auto port = CreerPortSerie(pair->Chemin());
  QString erreur;
  port->OnErreur = [&](const QString& texte) { erreur = texte; };
  ASSERT_TRUE(port->Ouvrir(Ligne7E1()));
  pair->FermerEsclave();
  // Closing the master hangs up the slave that the port still holds open.
  pair->FermerMaitre();
  EXPECT_TRUE(WaitUntil([&] { return !erreur.isEmpty(); }, 3000));
  EXPECT_EQ(erreur, QStringLiteral("%1 : périphérique débranché ou ligne coupée").arg(pair->Chemin()));
  EXPECT_FALSE(port->EstOuvert());
}

}  // namespace
