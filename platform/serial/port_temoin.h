#pragma once
// For tests: the line a program reads, keeping what it handed over, so that
// a test waits for the bytes to be read before it looks at what they did.
#include "platform/serial/serial_port.h"
#include <memory>

class PortTemoin : public ISerialPort {
public:
  PortTemoin(std::unique_ptr<ISerialPort> port, QByteArray& lus) : port_(std::move(port)), lus_(lus) {}
  bool Ouvrir(const ReglagesLigneSerie& r) override {
    port_->OnDonneesDisponibles = [this] {
      if (OnDonneesDisponibles) OnDonneesDisponibles();
    };
    port_->OnErreur = [this](const QString& t) {
      if (OnErreur) OnErreur(t);
    };
    return port_->Ouvrir(r);
  }
  bool EstOuvert() const override { return port_->EstOuvert(); }
  bool Ecrire(const QByteArray& o) override { return port_->Ecrire(o); }
  QByteArray LireTout() override {
    const QByteArray o = port_->LireTout();
    lus_ += o;
    return o;
  }
  void Fermer() override { port_->Fermer(); }
  QString TexteErreur() const override { return port_->TexteErreur(); }

private:
  std::unique_ptr<ISerialPort> port_;
  QByteArray& lus_;
};
