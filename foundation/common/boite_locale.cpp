/*
 * Receives messages over a local socket by collecting each connection's bytes until the peer
 * disconnects, then handing them to Recu. Ecouter probes the path, clears it and starts the
 * server; nouvelleConnexion gives every socket its own buffer; Arreter cuts the sockets off. A
 * non-null server_ is what marks the box as active.
 */
#include "foundation/common/boite_locale.h"
#include "platform/base/dossier_prive.h"
#include <QtCore/QFile>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

TBoiteLocale::TBoiteLocale(QObject* owner) : QObject(owner) {}

TBoiteLocale::~TBoiteLocale() { Arreter(); }

QString TBoiteLocale::NomServeur(const QString& prefixe, const QString& nom) {
  QString echappe;
  // É is lower-cased, then written %c3%a9; a % itself becomes %25, so different lower-cased names
  // stay different.
  for (const char c : nom.toLower().toUtf8()) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-' || u == '.')
      echappe += QLatin1Char(c);
    else
      echappe += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0'));
  }
  // The escaped name goes in last: a later arg would take its %25 for a placeholder.
  return QStringLiteral("%1-%2-%3").arg(prefixe).arg(::getuid()).arg(echappe);
}

QString TBoiteLocale::Chemin(const QString& nomServeur) {
  const QString dossier = DossierExecutionUtilisateur();
  return dossier.isEmpty() ? QString() : dossier + QLatin1Char('/') + nomServeur;
}

QString TBoiteLocale::CheminSur(const QString& nomServeur) {
  const QString chemin = Chemin(nomServeur);
  struct stat st {};
  // lstat examines the entry itself, so a symbolic link is turned down even when it leads to a
  // socket.
  if (chemin.isEmpty() || ::lstat(QFile::encodeName(chemin).constData(), &st) != 0) return QString();
  return S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid() ? chemin : QString();
}

bool TBoiteLocale::Repond(const QString& nomServeur) {
  const QString chemin = CheminSur(nomServeur);
  if (chemin.isEmpty()) return false;
  QLocalSocket sonde;
  sonde.connectToServer(chemin);
  const bool repond = sonde.waitForConnected(500);
  sonde.abort();
  return repond;
}

bool TBoiteLocale::Ecouter(const QString& nomServeur) {
  // While the box listens, a call with another name also succeeds and the first name stays in use.
  if (Active()) return true;
  erreur_.clear();
  const QString chemin = Chemin(nomServeur);
  if (chemin.isEmpty()) {
    erreur_ = QStringLiteral("aucun dossier privé pour ") + nomServeur;
    return false;
  }
  // Must precede removeServer, which would take the path away from a running program.
  if (Repond(nomServeur)) {
    erreur_ = QStringLiteral("un autre programme répond déjà sous ") + chemin;
    return false;
  }
  // Whatever is left under the name in the private folder is the user's own.
  QLocalServer::removeServer(chemin);
  auto* server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(chemin)) {
    erreur_ = server->errorString() + QStringLiteral(" (") + chemin + QLatin1Char(')');
    delete server;
    return false;
  }
  connect(server, &QLocalServer::newConnection, this, &TBoiteLocale::nouvelleConnexion);
  server_ = server;
  return true;
}

void TBoiteLocale::Arreter() {
  QLocalServer* server = std::exchange(server_, nullptr);
  if (!server) return;
  server->close();
  for (QLocalSocket* socket : server->findChildren<QLocalSocket*>()) {
    // abort can emit disconnected; detached first, the socket cannot deliver half a message.
    socket->disconnect(this);
    socket->abort();
  }
  // Later: stopping may be asked from inside the message's handler.
  server->deleteLater();
}

void TBoiteLocale::nouvelleConnexion() {
  while (server_ && server_->hasPendingConnections()) {
    QLocalSocket* socket = server_->nextPendingConnection();
    auto recu = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [socket, recu] { recu->append(socket->readAll()); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, recu] {
      // Bytes may still be waiting when the disconnection is signalled.
      recu->append(socket->readAll());
      socket->disconnect(this);
      // Released from the server before Recu runs, so an Arreter called by the handler does not
      // find this socket among the children.
      socket->setParent(nullptr);
      socket->deleteLater();
      // A connection that sent nothing, such as Repond's probe, arrives here as an empty array.
      if (Recu) Recu(*recu);
    });
  }
}
