#include "app/messages_fenetres.h"
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <memory>
#include <unistd.h>
#include <utility>

namespace {
const QByteArray Entete = QByteArrayLiteral("VARNOKE-MSG 1");
}

const QString TFenetreMessages::TitreClient = QStringLiteral("VarnokeCS");
const QString TFenetreMessages::TitrePortes = QStringLiteral("Gestion des accès");
const QString TFenetreMessages::TitresAcquisition[2] = {QStringLiteral("VarnokeCSv2  Scanning"),
                                                        QStringLiteral("VarnokeCS Scanning")};

QStringList TFenetreMessages::NomsClient(bool programmePortes) {
  QStringList noms{QStringLiteral("WM_CHEQUE_SCANNING"), QStringLiteral("WM_PRINT_TICKET_PASSAGE"),
                   QStringLiteral("WM_PRINT_TICKET_RETARD")};
  if (programmePortes) noms << QStringLiteral("WM_SHOW_WINDOW_NUM");
  return noms;
}

TFenetreMessages::TFenetreMessages(const QString& titre, QObject* owner) : QObject(owner), titre_(titre) {}

TFenetreMessages::~TFenetreMessages() { Arreter(); }

QString TFenetreMessages::NomServeur(const QString& titre) {
  // Window titles were found without regard to case; every other character
  // (blanks, accents) is escaped so that "VarnokeCSv2  Scanning" and
  // "VarnokeCS Scanning" stay two names.
  QString nom;
  for (const char c : titre.toLower().toUtf8()) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-' || u == '.')
      nom += QLatin1Char(c);
    else
      nom += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0'));
  }
  return QStringLiteral("varnoke-fenetre-%1-%2").arg(::getuid()).arg(nom);
}

void TFenetreMessages::Enregistrer(const QString& nom) { noms_.insert(nom); }

bool TFenetreMessages::Ecouter() {
  if (Active()) return true;
  const QString nom = NomServeur(titre_);
  if (FenetreExiste(titre_)) return false;
  // Nobody answers: a socket left there is from a program that died.
  QLocalServer::removeServer(nom);
  auto* server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(nom)) {
    delete server;
    return false;
  }
  connect(server, &QLocalServer::newConnection, this, &TFenetreMessages::nouvelleConnexion);
  server_ = server;
  return true;
}

void TFenetreMessages::Arreter() {
  QLocalServer* server = std::exchange(server_, nullptr);
  if (!server) return;
  server->close();
  for (QLocalSocket* socket : server->findChildren<QLocalSocket*>()) {
    socket->disconnect(this);
    socket->abort();
  }
  // Later: stopping may be asked from inside OnMessage.
  server->deleteLater();
}

void TFenetreMessages::nouvelleConnexion() {
  while (server_ && server_->hasPendingConnections()) {
    QLocalSocket* socket = server_->nextPendingConnection();
    // One connection, one message: complete when the sender disconnects.
    auto recu = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [socket, recu] { recu->append(socket->readAll()); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, recu] {
      recu->append(socket->readAll());
      socket->disconnect(this);
      socket->setParent(nullptr);
      socket->deleteLater();
      Recevoir(*recu);
    });
  }
}

bool TFenetreMessages::FenetreExiste(const QString& titre) {
  // The probe sends nothing; the owner drops the empty connection.
  QLocalSocket sonde;
  sonde.connectToServer(NomServeur(titre));
  const bool existe = sonde.waitForConnected(500);
  sonde.abort();
  return existe;
}

bool TFenetreMessages::Poster(const QString& titre, const QString& nom, qint64 param1, qint64 param2,
                              const QString& texte) {
  QLocalSocket socket;
  socket.connectToServer(NomServeur(titre));
  if (!socket.waitForConnected(500)) return false;
  socket.write(Encoder(Message{nom, param1, param2, texte}));
  const bool ecrit = socket.waitForBytesWritten(2000) || socket.bytesToWrite() == 0;
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(500);
  return ecrit;
}

QByteArray TFenetreMessages::Encoder(const Message& m) {
  QString nom = m.Nom;
  nom.remove(QLatin1Char('\n'));
  return Entete + '\n' + nom.toUtf8() + '\n' + QByteArray::number(m.Param1) + '\n' + QByteArray::number(m.Param2) +
         '\n' + m.Texte.left(LongueurTexteMax).toUtf8();
}

std::optional<TFenetreMessages::Message> TFenetreMessages::Decoder(const QByteArray& octets) {
  // Header, name, first and second parameter, then the text to the end.
  QList<QByteArray> lignes;
  qsizetype debut = 0;
  for (int i = 0; i < 4; ++i) {
    const qsizetype fin = octets.indexOf('\n', debut);
    if (fin < 0) return std::nullopt;
    lignes << octets.mid(debut, fin - debut);
    debut = fin + 1;
  }
  if (lignes[0] != Entete || lignes[1].isEmpty()) return std::nullopt;
  bool ok1 = false;
  bool ok2 = false;
  Message m;
  m.Nom = QString::fromUtf8(lignes[1]);
  m.Param1 = lignes[2].toLongLong(&ok1);
  m.Param2 = lignes[3].toLongLong(&ok2);
  if (!ok1 || !ok2) return std::nullopt;
  m.Texte = QString::fromUtf8(octets.mid(debut)).left(LongueurTexteMax);
  return m;
}

void TFenetreMessages::Recevoir(const QByteArray& octets) {
  const std::optional<Message> m = Decoder(octets);
  if (!m || !noms_.contains(m->Nom) || !OnMessage) return;
  // The handler may stop or even destroy this object.
  const auto evenement = OnMessage;
  evenement(*m);
}
