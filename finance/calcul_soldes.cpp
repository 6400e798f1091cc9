#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "platform/base/program_state.h"

namespace {
QPointer<TCalculSoldes>& engine() {
  static QPointer<TCalculSoldes> e;
  return e;
}
const bool reinitialisation = [] {
  RegisterProgramStateReset([] { engine() = nullptr; });
  return true;
}();
}  // namespace

TCalculSoldes* CalculSoldes() { return engine(); }

void SetCalculSoldes(TCalculSoldes* e) {
  (void)reinitialisation;
  engine() = e;
}

// ---------------------------------------------------------------- balances engine

TCalculSoldes::TCalculSoldes(QObject* owner) : QObject(owner) {}

TCalculSoldes::~TCalculSoldes() = default;

TCDMMonnaie& TCalculSoldes::monnaie() {
  if (monnaie_) return *monnaie_;
  if (TCDMMonnaie* programme = ::CDMMonnaie()) return *programme;
  if (!propre_) propre_ = std::make_unique<TCDMMonnaie>();
  return *propre_;
}

void TCalculSoldes::CalculSoldeIndividu(int individu, bool) {
  individu_ = individu;
  monnaie().ChargerPorteMonnaies(individu);
}

void TCalculSoldes::ChangerRegime(int regime, int) { monnaie().ChargerPorteMonnaies(individu_, regime); }

void TCalculSoldes::ChangerDivision(int, int regime) { monnaie().ChargerPorteMonnaies(individu_, regime); }

TPorteMonnaieForfait* TCalculSoldes::GetPorteMonnaieForfait() { return monnaie().PMForfait.get(); }

TPorteMonnaieTicket* TCalculSoldes::GetPorteMonnaieTicket() { return monnaie().PMTicket.get(); }

TPorteMonnaieFrais* TCalculSoldes::GetPorteMonnaieFrais() { return monnaie().PMFrais.get(); }

TPorteMonnaieOneServiceFinance* TCalculSoldes::GetPorteMonnaieOneService() { return monnaie().PMOneService.get(); }

Money TCalculSoldes::GetSoldeService(int service) {
  TCDMMonnaie& m = monnaie();
  switch (service) {
    case 1: return m.PMForfait->GetSolde() + m.PMTicket->GetSolde();
    case 2: return m.PMFrais->GetSolde();
    case 5: return m.PMCafeteria->GetSolde();
    case 7: return m.PMPhotocopie->GetSolde();
    case 9: return m.PMFoyer->GetSolde();
    default: return Money();
  }
}

TPorteMonnaiesSuivant::TPorteMonnaiesSuivant(QObject* owner, QObject*)
    : QObject(owner),
      forfait_(std::make_unique<TPorteMonnaieForfait>()),
      ticket_(std::make_unique<TPorteMonnaieTicket>()) {}

TPorteMonnaiesSuivant::~TPorteMonnaiesSuivant() = default;

void TPorteMonnaiesSuivant::Calculer(int individu, bool tarifQuotient, Money, Money, Money soldeTicket,
                                     Money soldeForfait) {
  forfait_ = std::make_unique<TPorteMonnaieForfait>();
  ticket_ = std::make_unique<TPorteMonnaieTicket>();
  forfait_->Individu = ticket_->Individu = individu;
  forfait_->TarifQuotient = tarifQuotient;
  forfait_->SoldeAnterieur = soldeForfait;
  ticket_->SoldeAnterieur = soldeTicket;
}
