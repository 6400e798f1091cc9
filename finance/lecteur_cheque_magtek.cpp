/*
 * Cuts a reader's line into a cheque and drives the serial reader. What the port delivers goes to
 * Recevoir, which gathers characters in a buffer until a line end, since a line may come in
 * several deliveries. Each full line goes through Decoder, then to OnNewCheque or, on failure, to
 * OnErreurLecture.
 */
#include "finance/lecteur_cheque_magtek.h"
#include "foundation/common/messages.h"
#include "foundation/data/port_serie.h"
#include "platform/base/errors.h"
#include "platform/serial/serial_port.h"

TChequeLu TLecteurChequeMagtek::Decoder(const QString& ligne) {
  if (ligne.size() < 10) throw Error(QStringLiteral("Chèque invalide - Vérifier le sens de lecture du chèque"));
  const qsizetype p = ligne.indexOf(QLatin1Char('C'));
  TChequeLu cheque;
  bool valide = p >= 0;
  if (valide) {
    // Offsets count from the C: in "C7654321<:123456789012<:987654321098" the number starts at 1,
    // zone 2 at 10 and zone 3 at 24. On a short line mid() gives less or nothing, and Verifier
    // judges the result.
    cheque.Numero = ligne.mid(p + 1, 7);
    cheque.Zone2 = ligne.mid(p + 10, 12);
    cheque.Zone3 = ligne.mid(p + 24, 12);
    try {
      TCheque::Verifier(cheque);
    } catch (const Error&) {
      valide = false;
    }
  }
  if (!valide) throw Error(QStringLiteral("Chèque invalide - Vérifier le sens de lecture du chèque "));
  return cheque;
}

TLecteurChequeMagtekSerial::TLecteurChequeMagtekSerial(
    QObject* owner, std::function<void(TLecteurChequeMagtek&, const TChequeLu&)> surCheque, bool ouvrir, int port,
    OuvreurPort ouvrirPort)
    : TLecteurChequeMagtek(owner), Port(port), ouvrirPort_(std::move(ouvrirPort)) {
  OnErreurLecture = [](const QString& message) { AfficheMessageErreur(message); };
  if (surCheque) OnNewCheque = std::move(surCheque);
  if (ouvrir) Ouvrir();
}

TLecteurChequeMagtekSerial::~TLecteurChequeMagtekSerial() {
  if (port_) {
    // The data callback captures this object, so it is detached before the members are destroyed.
    port_->OnDonneesDisponibles = nullptr;
    port_->OnErreur = nullptr;
  }
}

void TLecteurChequeMagtekSerial::Ouvrir() {
  if (!port_) {
    port_ = ouvrirPort_ ? ouvrirPort_() : CreerPortSerie(CheminPortSerie(Port));
    port_->OnDonneesDisponibles = [this] {
      if (port_) Recevoir(QString::fromLatin1(port_->LireTout()));
    };
  }
  if (port_->EstOuvert()) return;
  ReglagesLigneSerie ligne;
  ligne.Bauds = 9600;
  if (!port_->Ouvrir(ligne)) throw Error(port_->TexteErreur());
}

void TLecteurChequeMagtekSerial::Fermer() {
  if (port_) port_->Fermer();
}

bool TLecteurChequeMagtekSerial::EstOuvert() const { return port_ && port_->EstOuvert(); }

void TLecteurChequeMagtekSerial::Recevoir(const QString& caracteres) {
  QStringList erreurs;
  for (const QChar c : caracteres) {
    if (!IsFinLigne(c)) {
      tampon_ += c;
      continue;
    }
    // Empties the buffer before decoding, so a line that throws leaves nothing in front of the
    // next one.
    const QString ligne = std::exchange(tampon_, QString());
    try {
      DernierCheque = Decoder(ligne);
    } catch (const Error& e) {
      // The next cheque of the same delivery is still read.
      erreurs << e.message();
      continue;
    }
    if (OnNewCheque) OnNewCheque(*this, DernierCheque);
  }
  // Noise without end of line never grows into a line.
  if (tampon_.size() > LongueurMax) tampon_.clear();
  // Errors are reported after the loop, so a message window does not hold up the cheques of the
  // same delivery.
  for (const QString& e : erreurs)
    if (OnErreurLecture) OnErreurLecture(e);
}
