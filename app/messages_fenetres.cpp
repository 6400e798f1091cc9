/*
 * Carries messages between programs of one user over local sockets named after window titles, one
 * message per connection. On the receiving side the box hands its bytes to Recevoir, which decodes
 * them, counts the message, drops names not registered and calls OnMessage. Sending is static and
 * needs no listening object: Poster finds the socket's path, connects, writes and leaves without
 * reading a reply. Encoder and Decoder are the two ends of one format and have to change together.
 */
#include "app/messages_fenetres.h"
#include "foundation/common/boite_locale.h"
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <memory>
#include <unistd.h>
#include <utility>

namespace {
// Decoder compares this line whole, number included, so programs with different values drop each
// other's messages.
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

TFenetreMessages::TFenetreMessages(const QString& titre, QObject* owner)
    : QObject(owner), titre_(titre), boite_(new TBoiteLocale(this)) {
  boite_->Recu = [this](const QByteArray& octets) { Recevoir(octets); };
}

bool TFenetreMessages::Active() const { return boite_->Active(); }

// The box is a child that QObject deletes only after this class's members are gone, and its
// callback uses them; stopping it here comes before that.
TFenetreMessages::~TFenetreMessages() { Arreter(); }

// Window titles were found without regard to case; every other character
// (blanks, accents) is escaped so that "VarnokeCSv2  Scanning" and
// "VarnokeCS Scanning" stay two names.
QString TFenetreMessages::NomServeur(const QString& titre) {
  return TBoiteLocale::NomServeur(QStringLiteral("varnoke-fenetre"), titre);
}

void TFenetreMessages::Enregistrer(const QString& nom) { noms_.insert(nom); }

bool TFenetreMessages::Ecouter() { return boite_->Ecouter(NomServeur(titre_)); }

const QString& TFenetreMessages::Erreur() const { return boite_->Erreur(); }

void TFenetreMessages::Arreter() { boite_->Arreter(); }

bool TFenetreMessages::FenetreExiste(const QString& titre) { return TBoiteLocale::Repond(NomServeur(titre)); }

bool TFenetreMessages::Poster(const QString& titre, const QString& nom, qint64 param1, qint64 param2,
                              const QString& texte) {
  // Only a socket of this user: a name another account made could be
  // anyone's listener.
  const QString chemin = TBoiteLocale::CheminSur(NomServeur(titre));
  if (chemin.isEmpty()) return false;
  QLocalSocket socket;
  socket.connectToServer(chemin);
  if (!socket.waitForConnected(500)) return false;
  socket.write(Encoder(Message{nom, param1, param2, texte}));
  // waitForBytesWritten also returns false when nothing was left to write, hence the second test.
  // True means the bytes left, not that the receiver knows the name.
  const bool ecrit = socket.waitForBytesWritten(2000) || socket.bytesToWrite() == 0;
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(500);
  return ecrit;
}

QByteArray TFenetreMessages::Encoder(const Message& m) {
  QString nom = m.Nom;
  // A line break in the name would shift the fields after it. The text may keep its own, being
  // last.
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
    // For "VARNOKE-MSG 1\nN\n0\n0\nx" the start moves to 14, 16, 18 and 20, where the text begins.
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
  if (!m) return;
  ++lus_;
  if (!noms_.contains(m->Nom) || !OnMessage) return;
  // The handler may stop or even destroy this object.
  const auto evenement = OnMessage;
  // Function and message are both locals and no member is read after this call.
  evenement(*m);
}
