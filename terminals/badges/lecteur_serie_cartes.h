#pragma once
// The serial card reader of the card registration windows: opened on
// "COM" + number at 9600 baud when the setting is 9600 or less, else 19200,
// 8 data bits, no parity, one stop bit, no flow control; each delivery of
// the port is handed on as text. A connection error leaves the reader
// disconnected without a message.
#include <QtCore/QString>
#include <functional>
#include <memory>

class ISerialPort;

class TLecteurSerieCartes {
public:
  using OuvreurPort = std::function<std::unique_ptr<ISerialPort>(int port)>;
  // `ouvrir` lets a test give its own line; by default the port's device.
  explicit TLecteurSerieCartes(std::function<void(const QString&)> surMorceau, OuvreurPort ouvrir = {});
  ~TLecteurSerieCartes();

  static int Bauds(int reglage) { return reglage <= 9600 ? 9600 : 19200; }
  // Connects, or disconnects when connected. True when connected after.
  bool Basculer(int port, int bauds);
  bool Connecter(int port, int bauds);
  void Deconnecter();
  bool Connecte() const;
  // "Lecteur de badge connecté sur port COMn" while connected, else empty.
  QString Etat() const;

private:
  std::function<void(const QString&)> surMorceau_;
  OuvreurPort ouvrir_;
  std::unique_ptr<ISerialPort> port_;
  int numero_ = 0;
};
