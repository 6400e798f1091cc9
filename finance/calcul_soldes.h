#pragma once
// Stand-ins of the finance core until it comes: the balances engine (the
// start-up creates the shared one and gives it its two modules), the serial
// cheque reader (opens nothing, reads nothing) and the pre-receipts module
// (never usable yet).
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <functional>

class TBourseDM;
class TCDMMonnaie;

class TCalculSoldes : public QObject {
public:
  explicit TCalculSoldes(QObject* owner = nullptr) : QObject(owner) {}
  void SetBourseDM(TBourseDM* module) { bourse_ = module; }
  void SetCDMMonnaie(TCDMMonnaie* module) { monnaie_ = module; }
  TBourseDM* BourseDM() const { return bourse_; }
  TCDMMonnaie* CDMMonnaie() const { return monnaie_; }

private:
  TBourseDM* bourse_ = nullptr;
  TCDMMonnaie* monnaie_ = nullptr;
};

// The shared engine (null until the start-up creates it).
TCalculSoldes* CalculSoldes();
void SetCalculSoldes(TCalculSoldes* engine);


class TLecteurChequeMagtekSerial : public QObject {
public:
  TLecteurChequeMagtekSerial(QObject* owner, int port, std::function<void(const QString&)> surCheque)
      : QObject(owner), Port(port), SurCheque(std::move(surCheque)) {}
  const int Port;
  // Never called by the stand-in: no port is opened.
  std::function<void(const QString&)> SurCheque;
};

class TPreEncaissementDM {
public:
  static bool IsActif() { return false; }
};
