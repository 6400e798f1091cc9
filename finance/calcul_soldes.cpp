#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "platform/base/program_state.h"
#include "platform/data/field.h"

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
  charger(individu);
}

void TCalculSoldes::charger(int individu) {
  TCDMMonnaie& m = monnaie();
  m.IndividuCourant = individu;
  m.PMForfait = std::make_unique<TPorteMonnaieForfait>();
  m.PMTicket = std::make_unique<TPorteMonnaieTicket>();
  m.PMFrais = std::make_unique<TPorteMonnaieFrais>();
  m.PMCafeteria = std::make_unique<TPorteMonnaieCafet>();
  m.PMFoyer = std::make_unique<TPorteMonnaieCafet>();
  m.PMPhotocopie = std::make_unique<TPorteMonnaiePhotocopie>();
  m.PMOneService.reset();
  if (individu == 0) {
    m.PorteMonnaieForfaitCDS.Close();
    m.PorteMonnaieTicketCDS.Close();
    m.PMFraisCDS.Close();
    return;
  }
  if (m.UseQuotientFamilial()) {
    m.ChargerRestoQuotient(individu);
  } else {
    m.ChargerForfait(individu);
    m.ChargerTicket(individu);
  }
  m.ChargerFrais(individu);
  // Every yearly wallet the individual has, in use or not: the balances
  // the individual's file and the deletion show.
  m.chargerAnnuel(*m.PMCafeteria, individu, 5);
  m.chargerAnnuel(*m.PMFoyer, individu, 9);
  m.chargerAnnuel(*m.PMPhotocopie, individu, 7);
  if (m.FinanceOneService) m.construireOneService(individu);
  m.UpdateSoldesCDS();
}

// The wallets priced as if the individual had that regime: the module reads
// the regime of the record being edited, here a record of that regime alone.
void TCalculSoldes::ChangerRegime(int regime, int) {
  TCDMMonnaie& m = monnaie();
  TZylClientDataSet dossier;
  dossier.AddField(QStringLiteral("ID"), FieldType::Integer);
  dossier.AddField(QStringLiteral("REGIME"), FieldType::Integer);
  dossier.CreateDataSet();
  dossier.Append();
  dossier.FieldByName(QStringLiteral("ID")).SetAsInteger(individu_);
  dossier.FieldByName(QStringLiteral("REGIME")).SetAsInteger(regime);
  dossier.Post();
  DataSet* avant = m.IndividuDataSet;
  m.SetIndividuDataSet(&dossier);
  try {
    charger(individu_);
  } catch (...) {
    m.SetIndividuDataSet(avant);
    throw;
  }
  m.SetIndividuDataSet(avant);
}

void TCalculSoldes::ChangerDivision(int, int regime) { ChangerRegime(regime, 0); }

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
