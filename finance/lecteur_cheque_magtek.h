#pragma once
// The Magtek cheque readers: they deliver the cheque's CMC7 line, ended by
// CR on the serial model and by the letter "A" on the USB model (which types
// it as a keyboard). The line is decoded here into the cheque's number and
// two zones.
#include "finance/cheque.h"
#include <QtCore/QObject>
#include <functional>
#include <memory>

class ISerialPort;

class TLecteurChequeMagtek : public QObject {
public:
  explicit TLecteurChequeMagtek(QObject* owner) : QObject(owner) {}

  // The letter C, the 7-digit number, two separators, zone 2 (12 digits),
  // two separators, zone 3 (12 digits). Shorter than 10 characters raises
  // "Chèque invalide - Vérifier le sens de lecture du chèque"; a line that
  // does not decode into a valid cheque (one read upside down) raises the
  // same followed by a blank.
  static TChequeLu Decoder(const QString& ligne);

  virtual bool IsFinLigne(QChar c) const = 0;
  virtual void Ouvrir() = 0;
  virtual void Fermer() = 0;

  TChequeLu DernierCheque;
  std::function<void(TLecteurChequeMagtek&, const TChequeLu&)> OnNewCheque;

protected:
  QString tampon_;
};

class TLecteurChequeMagtekUSB {
public:
  static bool IsFinLigne(QChar c) { return c == QLatin1Char('A'); }
};

// The serial model, 9600 baud 8N1 on the device of its COM number.
class TLecteurChequeMagtekSerial : public TLecteurChequeMagtek {
public:
  static constexpr int LongueurMax = 45;
  // `ouvrir`: the port is opened at once (Error with the port's text when it
  // cannot be). `ouvrirPort` lets a test give its own line.
  using OuvreurPort = std::function<std::unique_ptr<ISerialPort>()>;
  TLecteurChequeMagtekSerial(QObject* owner, std::function<void(TLecteurChequeMagtek&, const TChequeLu&)> surCheque,
                             bool ouvrir, int port, OuvreurPort ouvrirPort = {});
  ~TLecteurChequeMagtekSerial() override;

  const int Port;
  bool IsFinLigne(QChar c) const override { return c == QChar(0x0D); }
  void Ouvrir() override;
  void Fermer() override;
  bool EstOuvert() const;

  // The characters one delivery of the port brought.
  void Recevoir(const QString& caracteres);
  // A line that does not decode (the buffer is emptied all the same). By
  // default the program's error window shows it: the port's notice is the
  // boundary where nobody else would.
  std::function<void(const QString&)> OnErreurLecture;

private:
  OuvreurPort ouvrirPort_;
  std::unique_ptr<ISerialPort> port_;
};
