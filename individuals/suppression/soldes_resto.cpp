#include "individuals/suppression/soldes_resto.h"
#include "aids/bourse_dm.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"

namespace {

SoldePorteMonnaieResto lire(const TPorteMonnaieResto* pm) {
  SoldePorteMonnaieResto s;
  if (!pm) return s;
  s.Existe = pm->Existe;
  s.Utilise = pm->ContientMontant();
  s.Solde = pm->GetSolde();
  s.MontantCloture = pm->GetSolde();
  s.BoursesCalcul = pm->BoursesCalcul;
  s.AidesCalcul = pm->AidesCalcul;
  s.Prepaiement = pm->IsPrepaiement();
  s.Prelevement = pm->Prelevement;
  return s;
}

class SoldesCalculSoldes : public ISoldesResto {
public:
  SoldesCalculSoldes(TBourseDM* bourses, TCDMMonnaie* monnaie) {
    // The program's modules when it has them. The modules made here belong
    // to the engine and go with it; the money module is made as a
    // temporary one, so that it never takes the program's place.
    if (!bourses) bourses = BourseDM();
    if (!monnaie) monnaie = CDMMonnaie();
    calcul_.SetBourseDM(bourses ? bourses : new TBourseDM(&calcul_, nullptr, false));
    calcul_.SetCDMMonnaie(monnaie ? monnaie : new TCDMMonnaie(&calcul_, nullptr, nullptr, false));
  }
  SoldesResto Calculer(int individu, bool flag) override {
    calcul_.CalculSoldeIndividu(individu, flag);
    SoldesResto r;
    r.Forfait = lire(calcul_.GetPorteMonnaieForfait());
    r.Ticket = lire(calcul_.GetPorteMonnaieTicket());
    return r;
  }

private:
  TCalculSoldes calcul_;
};

}  // namespace

std::unique_ptr<ISoldesResto> CreerSoldesResto(TBourseDM* bourses, TCDMMonnaie* monnaie) {
  return std::make_unique<SoldesCalculSoldes>(bourses, monnaie);
}
