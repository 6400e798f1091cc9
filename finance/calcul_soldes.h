#pragma once
// Stand-ins of the finance core until it comes: the balances engine (the
// start-up creates the shared one and gives it its two modules), the serial
// cheque reader (opens nothing, reads nothing).
//
// The balances engine stands in with the wallets as the wallet module loads
// them (finance/cdm_monnaie.h: the rows of the period priced by the
// regime's tariffs, or by the family quotient): no scholarships nor aids
// computed (BoursesCalcul and AidesCalcul stay 0).
//
//   TCalculSoldes calcul;                       // the program's wallet module
//   calcul.CalculSoldeIndividu(Ecole::Individu::DupontChloe);
//   calcul.GetPorteMonnaieTicket()->GetSolde();  // 30.00 paid, 12.60 before, 12.60 eaten: 30.00
#include "platform/base/money.h"
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <functional>
#include <memory>

class TBourseDM;
class TCDMMonnaie;
class TPorteMonnaieForfait;
class TPorteMonnaieFrais;
class TPorteMonnaieOneServiceFinance;
class TPorteMonnaieTicket;

class TCalculSoldes : public QObject {
public:
  explicit TCalculSoldes(QObject* owner = nullptr);
  ~TCalculSoldes() override;
  void SetBourseDM(TBourseDM* module) { bourse_ = module; }
  void SetCDMMonnaie(TCDMMonnaie* module) { monnaie_ = module; }
  TBourseDM* BourseDM() const { return bourse_; }
  TCDMMonnaie* CDMMonnaie() const { return monnaie_; }

  // Fresh wallets of the individual for the current year and quarter; 0
  // forgets the individual. The flag plays no part in the stand-in.
  void CalculSoldeIndividu(int individu, bool flag = false);
  // Again as if the individual had that regime (the division plays no part
  // in the stand-in's figures).
  void ChangerRegime(int regime, int division);
  void ChangerDivision(int division, int regime);
  int Individu() const { return individu_; }

  TPorteMonnaieForfait* GetPorteMonnaieForfait();
  TPorteMonnaieTicket* GetPorteMonnaieTicket();
  TPorteMonnaieFrais* GetPorteMonnaieFrais();
  // The combined wallet; nullptr outside single-service finance.
  TPorteMonnaieOneServiceFinance* GetPorteMonnaieOneService();
  // The balance of a service's wallet: 1 the flat rate and the ticket
  // together, 2 products, 5 cafeteria, 7 photocopier, 9 "Foyer"; 0 otherwise.
  Money GetSoldeService(int service);

private:
  // The bound module, else the program's, else one of its own.
  TCDMMonnaie& monnaie();
  void charger(int individu);

  TBourseDM* bourse_ = nullptr;
  TCDMMonnaie* monnaie_ = nullptr;
  std::unique_ptr<TCDMMonnaie> propre_;
  int individu_ = 0;
};

#include "finance/porte_monnaies_suivant.h"

// The shared engine (null until the start-up creates it).
TCalculSoldes* CalculSoldes();
void SetCalculSoldes(TCalculSoldes* engine);


#include "finance/lecteur_cheque_magtek.h"

#include "finance/pre_encaissement_dm.h"
