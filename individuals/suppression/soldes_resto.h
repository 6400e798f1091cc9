#pragma once
// The restaurant balances of one individual (flat-rate and ticket wallets of
// the current quarter) as the deletion backup and the personal-messages
// window read them from the balances engine.
#include "platform/base/money.h"
#include <memory>

class TBourseDM;
class TCDMMonnaie;

struct SoldePorteMonnaieResto {
  // The wallet row exists / the wallet holds some amount.
  bool Existe = false;
  bool Utilise = false;
  Money Solde;
  Money MontantCloture;
  Money BoursesCalcul;
  Money AidesCalcul;
  bool Prepaiement = false;
  bool Prelevement = false;
};

struct SoldesResto {
  SoldePorteMonnaieResto Forfait;
  SoldePorteMonnaieResto Ticket;
};

class ISoldesResto {
public:
  virtual ~ISoldesResto() = default;
  // Computes the individual's balances of the current year and quarter.
  virtual SoldesResto Calculer(int individu, bool flag) = 0;
};

// Over a balances engine of its own. Its scholarship and money modules: the
// ones given, else the program's, else modules of its own (owned by the
// engine).
std::unique_ptr<ISoldesResto> CreerSoldesResto(TBourseDM* bourses = nullptr, TCDMMonnaie* monnaie = nullptr);
