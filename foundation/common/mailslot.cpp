#include "foundation/common/mailslot.h"

#include "foundation/common/files_folders.h"
#include "platform/base/user_interaction.h"
#include "platform/base/win1252.h"

#include <QtCore/QStringList>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <memory>
#include <utility>
#include <unistd.h>

TALMailSlot::TALMailSlot(QObject* owner) : QObject(owner) {}

TALMailSlot::~TALMailSlot() {
  if (Active()) desactiver();
}

QString TALMailSlot::NomServeur(const QString& mailBox) {
  // Box names are case-insensitive, as the family's programs expect; any
  // character that could leave the socket folder or upset its name is
  // escaped. The user id keeps each user's box apart on a shared machine.
  QString nom;
  for (const char c : mailBox.toLower().toUtf8()) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-' || u == '.')
      nom += QLatin1Char(c);
    else
      nom += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0'));
  }
  return QStringLiteral("varnoke-mailslot-%1-%2").arg(::getuid()).arg(nom);
}

void TALMailSlot::SetMailBox(const QString& nom) {
  if (nom == mailBox_) return;
  if (nom.size() > 8) {
    UserInteraction::get().systemMessage(QStringLiteral("MailBox name cannot be greater than 8 characters long."),
                                         QStringLiteral("Warning"), MessageKind::Warning);
    return;
  }
  mailBox_ = nom;
  if (Active()) {
    desactiver();
    activer();
  }
}

void TALMailSlot::SetActive(bool actif) {
  if (actif == Active()) return;
  if (actif)
    activer();
  else
    desactiver();
}

void TALMailSlot::activer() {
  const QString nom = NomServeur(mailBox_);
  {
    // A box that answers belongs to a running program: it stays its own.
    // The probe posts an empty message there, which the owner drops.
    QLocalSocket sonde;
    sonde.connectToServer(nom);
    if (sonde.waitForConnected(500)) {
      sonde.abort();
      return;
    }
  }
  // Nobody answers: whatever socket is left there is from a program that
  // died without closing its box.
  QLocalServer::removeServer(nom);
  auto* server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(nom)) {
    delete server;
    return;
  }
  connect(server, &QLocalServer::newConnection, this, &TALMailSlot::nouvelleConnexion);
  server_ = server;
}

void TALMailSlot::desactiver() {
  QLocalServer* server = std::exchange(server_, nullptr);
  server->close();
  // Messages still arriving die with the box, as they did with the mailslot.
  for (QLocalSocket* socket : server->findChildren<QLocalSocket*>()) {
    socket->disconnect(this);
    socket->abort();
  }
  // Later: deactivating may be asked from inside OnNewMessage.
  server->deleteLater();
}

void TALMailSlot::nouvelleConnexion() {
  while (server_ && server_->hasPendingConnections()) {
    QLocalSocket* socket = server_->nextPendingConnection();
    // One connection carries one message: it is complete when the sender
    // disconnects.
    auto recu = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [socket, recu] { recu->append(socket->readAll()); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, recu] {
      recu->append(socket->readAll());
      socket->disconnect(this);
      socket->setParent(nullptr);
      socket->deleteLater();
      TraiterMessage(*recu);
    });
  }
}

void TALMailSlot::TraiterMessage(const QByteArray& message) {
  // Senders often post the terminating NUL of their buffer: the text ends there.
  const qsizetype nul = message.indexOf('\0');
  QStringList lignes;
  for (const QByteArray& ligne : DecoupeLignes(nul < 0 ? message : message.left(nul)))
    lignes.append(Win1252::decode(ligne));
  if (lignes.isEmpty() || lignes.first() != QLatin1String("Message") || !OnNewMessage) return;
  // A message cut short gives empty parts rather than nothing.
  const QString userName = lignes.value(1);
  const QString computer = lignes.value(2);
  QString texte;
  for (qsizetype i = 3; i < lignes.size(); ++i) texte += lignes[i] + QStringLiteral("\r\n");
  // The handler may deactivate or even destroy the component.
  const TNewMessageEvent evenement = OnNewMessage;
  evenement(this, computer, userName, texte);
}
