/*
 * Keeps at most one serial port open for a card reader and passes what arrives to the callback
 * given at construction. Connecter replaces an open port, Deconnecter closes it, and Basculer
 * picks one of the two by asking Connecte. The state is port_ together with numero_: the reader
 * counts as connected only while the port is open and the number is above zero.
 */
#include "terminals/badges/lecteur_serie_cartes.h"
#include "foundation/data/port_serie.h"
#include "platform/serial/serial_port.h"

TLecteurSerieCartes::TLecteurSerieCartes(std::function<void(const QString&)> surMorceau, OuvreurPort ouvrir)
    : surMorceau_(std::move(surMorceau)), ouvrir_(std::move(ouvrir)) {
  if (!ouvrir_) ouvrir_ = [](int port) { return CreerPortSerie(CheminPortSerie(port)); };
}

TLecteurSerieCartes::~TLecteurSerieCartes() { Deconnecter(); }

bool TLecteurSerieCartes::Basculer(int port, int bauds) {
  if (Connecte()) {
    Deconnecter();
    return false;
  }
  return Connecter(port, bauds);
}

bool TLecteurSerieCartes::Connecter(int port, int bauds) {
  Deconnecter();
  if (port <= 0) return false;
  try {
    auto p = ouvrir_(port);
    if (!p) return false;
    ReglagesLigneSerie r;
    r.Bauds = Bauds(bauds);
    r.BitsDonnees = 8;
    r.ParitePort = ReglagesLigneSerie::Parite::Aucune;
    r.BitsStop = 1;
    if (!p->Ouvrir(r)) return false;
    ISerialPort* brut = p.get();
    // The raw pointer stays valid after the move below, which changes the owner and not the
    // object. Latin-1 turns each byte into one character, so a delivery may be cut anywhere
    // without spoiling the text.
    p->OnDonneesDisponibles = [this, brut] {
      const QByteArray octets = brut->LireTout();
      if (!octets.isEmpty() && surMorceau_) surMorceau_(QString::fromLatin1(octets));
    };
    // Only the number is cleared, because destroying the port here would destroy the handler that
    // is running. Connecte is false from now on, and the port object goes at the next Deconnecter,
    // which Connecter also calls first.
    p->OnErreur = [this](const QString&) { numero_ = 0; };
    port_ = std::move(p);
    numero_ = port;
    return true;
  } catch (const std::exception&) {
    port_.reset();
    return false;
  }
}

void TLecteurSerieCartes::Deconnecter() {
  if (port_) port_->Fermer();
  port_.reset();
  numero_ = 0;
}

bool TLecteurSerieCartes::Connecte() const { return port_ && port_->EstOuvert() && numero_ > 0; }

QString TLecteurSerieCartes::Etat() const {
  return Connecte() ? QStringLiteral("Lecteur de badge connecté sur port COM%1").arg(numero_) : QString();
}
