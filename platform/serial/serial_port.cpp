#include "platform/serial/serial_port.h"
#include <QtSerialPort/QSerialPort>

namespace {

class PortSerieQt : public ISerialPort {
public:
  explicit PortSerieQt(const QString& chemin) : chemin_(chemin) {
    port_.setPortName(chemin);
    QObject::connect(&port_, &QSerialPort::readyRead, [this] {
      if (OnDonneesDisponibles) OnDonneesDisponibles();
    });
    QObject::connect(&port_, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError erreur) {
      // A lost device (a USB adapter pulled out, a hung-up line) keeps
      // failing every read: the line ends. Other errors are answered by the
      // caller of the failed call.
      if ((erreur != QSerialPort::ResourceError && erreur != QSerialPort::ReadError) || !port_.isOpen()) return;
      const QString texte = port_.errorString();
      erreur_ = texte;
      port_.close();
      if (OnErreur) OnErreur(texte);
    });
  }

  bool Ouvrir(const ReglagesLigneSerie& r) override {
    if (port_.isOpen()) return true;
    port_.setBaudRate(r.Bauds);
    port_.setDataBits(static_cast<QSerialPort::DataBits>(r.BitsDonnees));
    port_.setParity(r.ParitePort == ReglagesLigneSerie::Parite::Paire    ? QSerialPort::EvenParity
                    : r.ParitePort == ReglagesLigneSerie::Parite::Impaire ? QSerialPort::OddParity
                                                                          : QSerialPort::NoParity);
    port_.setStopBits(r.BitsStop == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!port_.open(QIODevice::ReadWrite)) {
      erreur_ = chemin_ + QStringLiteral(" : ") + port_.errorString();
      return false;
    }
    erreur_.clear();
    return true;
  }

  bool EstOuvert() const override { return port_.isOpen(); }

  bool Ecrire(const QByteArray& octets) override {
    if (!port_.isOpen()) {
      erreur_ = QStringLiteral("Port fermé : ") + chemin_;
      return false;
    }
    if (port_.write(octets) != octets.size()) {
      erreur_ = port_.errorString();
      return false;
    }
    // The bytes leave now, not when the event loop next runs: the device
    // answers within milliseconds and the caller's timers count from here.
    port_.flush();
    return true;
  }

  QByteArray LireTout() override { return port_.readAll(); }

  void Fermer() override {
    if (port_.isOpen()) port_.close();
  }

  QString TexteErreur() const override { return erreur_; }

private:
  const QString chemin_;
  QSerialPort port_;
  QString erreur_;
};

}  // namespace

std::unique_ptr<ISerialPort> CreerPortSerie(const QString& chemin) { return std::make_unique<PortSerieQt>(chemin); }
