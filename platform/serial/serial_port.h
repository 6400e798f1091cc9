#pragma once
// A serial line as the terminals and readers on a workstation use it: opened
// with its line settings, written, read when the device has sent something,
// closed. The rules that talk to a device see only ISerialPort, so that a
// test plays the device on a pseudo-terminal or scripts it byte by byte.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <functional>
#include <memory>

class QObject;

struct ReglagesLigneSerie {
  enum class Parite { Aucune, Paire, Impaire };
  int Bauds = 9600;
  int BitsDonnees = 8;
  Parite ParitePort = Parite::Aucune;
  int BitsStop = 1;
};

class ISerialPort {
public:
  virtual ~ISerialPort() = default;
  // False when the device cannot be opened or set; TexteErreur() says why.
  virtual bool Ouvrir(const ReglagesLigneSerie& reglages) = 0;
  virtual bool EstOuvert() const = 0;
  // False when the bytes could not be handed to the device.
  virtual bool Ecrire(const QByteArray& octets) = 0;
  // Everything received and not read yet.
  virtual QByteArray LireTout() = 0;
  virtual void Fermer() = 0;
  virtual QString TexteErreur() const = 0;

  // Called on the owner's thread each time bytes arrived.
  std::function<void()> OnDonneesDisponibles;
  // Called when the open line fails (the device went away): the port is
  // closed and the text says why.
  std::function<void(const QString&)> OnErreur;
};

// The system's serial device at that path ("/dev/ttyS0", "/dev/ttyUSB0", a
// pseudo-terminal's slave), through QSerialPort; its notices come through
// the event loop of the thread that created it.
std::unique_ptr<ISerialPort> CreerPortSerie(const QString& chemin);
