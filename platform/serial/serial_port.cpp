#include "platform/serial/serial_port.h"
#include <QtSerialPort/QSerialPort>

namespace {

// Why the port failed, in the user's words: the system's own text is in the
// system's language and says little to a school's staff.
QString raison(const QSerialPort& port) {
  switch (port.error()) {
    case QSerialPort::DeviceNotFoundError: return QStringLiteral("port série introuvable");
    case QSerialPort::PermissionError:
      return QStringLiteral("accès refusé (port pris par un autre programme, ou droits insuffisants)");
    case QSerialPort::OpenError: return QStringLiteral("port déjà ouvert");
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError: return QStringLiteral("périphérique débranché ou ligne coupée");
    case QSerialPort::WriteError: return QStringLiteral("écriture impossible sur le port");
    case QSerialPort::UnsupportedOperationError: return QStringLiteral("réglages de ligne refusés par le port");
    default: return QStringLiteral("erreur du port série (") + port.errorString() + QLatin1Char(')');
  }
}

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
      const QString texte = chemin_ + QStringLiteral(" : ") + raison(port_);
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
      erreur_ = chemin_ + QStringLiteral(" : ") + raison(port_);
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
      erreur_ = chemin_ + QStringLiteral(" : ") + raison(port_);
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
