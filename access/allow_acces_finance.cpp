// The money checks of a passage: the restaurant's flat-rate and ticket
// wallets through the balances engine, the cafeteria and common-room
// wallets and the photocopier's counters from their rows. What a passage
// consumes is taken in memory only, for the balance shown after it: the
// wallets change through the PASSAGE rows the recording writes.
#include "access/acces_exception.h"
#include "access/allow_acces.h"
#include "access/cache_decision.h"
#include "access/decision_sql.h"
#include "aids/bourses.h"
#include "aids/quotient_familial_aide.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/limite_conso.h"
#include "finance/porte_monnaie.h"
#include "finance/pre_encaissement_dm.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/data/logger.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/statement.h"
#include <algorithm>

namespace {
// A shortfall of half a cent or less is rounding, not a debt.
const Money Tolerance = Money::fromRaw(-50);

bool manque(Money disponible, Money prix) { return disponible - prix < Tolerance; }

Money montant(Statement& st, int i) { return st.isNull(i) ? Money() : st.value(i).value<Money>(); }
bool vaut1(Statement& st, int i) { return !st.isNull(i) && st.value(i).toInt() == 1; }

// The reading of the running decision, or one of its own for a check run
// outside a decision (the recording runs the money check when the decision
// did not), dropped at the end of the check.
class LectureDuControle {
public:
  LectureDuControle(std::unique_ptr<LectureDecision>& lecture, TZylClientDataSet* dataSet) : lecture_(lecture) {
    if (lecture_) return;
    if (!dataSet) throw Error(S("La décision n'a pas de jeu de données de travail"));
    lecture_ = std::make_unique<LectureDecision>(*dataSet);
    propre_ = true;
  }
  ~LectureDuControle() {
    if (propre_) lecture_.reset();
  }
  LectureDuControle(const LectureDuControle&) = delete;
  LectureDuControle& operator=(const LectureDuControle&) = delete;

private:
  std::unique_ptr<LectureDecision>& lecture_;
  bool propre_ = false;
};
}  // namespace

TCalculSoldes& TAllowAcces::calculSoldes() {
  TCalculSoldes* calcul = CalculSoldes;
  if (!calcul) {
    // A caller that bound no balances engine still gets its money checked.
    if (!calculSoldesPropre_) calculSoldesPropre_ = std::make_unique<TCalculSoldes>();
    calcul = calculSoldesPropre_.get();
  }
  calcul->CreerModules();
  return *calcul;
}

bool TAllowAcces::financeOneService() { return calculSoldes().CDMMonnaie()->FinanceOneService; }

void TAllowAcces::CheckFinance() {
  LogAux(S("debut TAllowAcces.CheckFinance"));
  LectureDuControle lecture(lecture_, DataSet);
  FinanceControlee = true;
  GenrePreEncaissement = 0;
  Prepaye = false;
  FinDroits = DateTime();
  CreditRepas = 0;
  const bool forfait = Tarif && Tarif->FORFAIT_TICKET;
  if (Service == 7) {
    controlePhotocopieur();
  } else if ((Service == 5 || Service == 9) && !forfait && !TAllowAccesGeneralParams::Instance(*DataSet).CafetLiee) {
    controleCafeteria();
  } else {
    ChargerSoldes();
    ControleSolde();
  }
  LogAux(S("après TAllowAcces.CheckFinance"));
}

void TAllowAcces::ChargerSoldes() {
  TCalculSoldes& calcul = calculSoldes();
  // Only the restaurant balances matter here: the fees are left out, and
  // the wallet datasets, which no window shows here, are not filled.
  struct SansJeux {
    TCalculSoldes& c;
    bool avant;
    explicit SansJeux(TCalculSoldes& calcul) : c(calcul), avant(calcul.SansJeux) { c.SansJeux = true; }
    ~SansJeux() { c.SansJeux = avant; }
  } sansJeux(calcul);
  // Within a decision, the individual's regime was read in this transaction
  // and the cache says whether the tariffs moved since: the wallets' tariffs
  // are then read once per regime.
  struct RegimeConnu {
    TCDMMonnaie& m;
    RegimeConnu(TCDMMonnaie& monnaie, int individu, int regime, qint64 marque) : m(monnaie) {
      m.RegimeConnu(individu, regime, marque);
    }
    ~RegimeConnu() { m.RegimeConnu(0, 0, -1); }
  };
  const bool connu = cache_ && lecture_ && luAvecIndividu_.individu != 0 && luAvecIndividu_.individu == GetIndividu();
  RegimeConnu regime(*calcul.CDMMonnaie(), connu ? GetIndividu() : 0, luAvecIndividu_.regime,
                     connu ? cache_->Epoque() : -1);
  calcul.CalculSoldeIndividu(GetIndividu(), true);
  PMForfait = calcul.GetPorteMonnaieForfait();
  PMTicket = calcul.GetPorteMonnaieTicket();
  PMOneService = calcul.CDMMonnaie()->FinanceOneService ? calcul.GetPorteMonnaieOneService() : nullptr;
  CreditSupplementaire = calcul.Ventilation() ? calcul.Ventilation()->AidesRestantes : Money();
}

bool TAllowAcces::preEncaissementPossible(int genre) {
  if (!TPreEncaissementDM::IsActif()) return false;
  // Asked only: the passage is counted on the pre-receipt when it is recorded.
  if (!GetPreEncaissementDM()->PreEncaissementPossible(GetIndividu(), genre, Service, false)) return false;
  GenrePreEncaissement = genre;
  return true;
}

void TAllowAcces::ControleSolde() {
  if (!Tarif) return;
  if (!PMForfait || !PMTicket) throw Error(S("Les porte-monnaie de l'individu ne sont pas chargés"));
  TCDMMonnaie& monnaie = *calculSoldes().CDMMonnaie();
  const bool compteUnique = PMOneService != nullptr;

  if (Tarif->FORFAIT_TICKET) {
    Solde = compteUnique ? PMOneService->GetSolde(false) : PMForfait->GetSolde();
    IdPorteMonnaie = PMForfait->Id;
    PMForfait->SetPrepaiementRegime(Tarif->PREPAIEMENT);
    Prepaye = PMForfait->IsPrepaiement();
    if (!Prepaye || SansRefusFinance) return;
    const DateTime fin = compteUnique ? PMForfait->GetFinDroitsSolde(monnaie.TrimestreInfo, PMOneService->GetSolde(false))
                                      : PMForfait->GetFinDroits(monnaie.TrimestreInfo);
    FinDroits = fin.ticks() > 0 ? fin : DateTime();
    if (!FinDroits.isNull() && DateHeure.dayNumber() > FinDroits.dayNumber() && !preEncaissementPossible(1))
      throw EFinanceException(CR_DroitsEpuises, QString());
    return;
  }

  if (PrixUnitaire.isZero()) PrixUnitaire = Tarif->GetTarifTTC();
  Money prix = PrixUnitaire;
  if (PMTicket->TarifQuotient && monnaie.QuotientAide) {
    prix = monnaie.QuotientAide->GetPrixTicketPrestation(Prestation);
    PrixUnitaire = monnaie.QuotientAide->GetPrixTicket();
  }
  if (monnaie.LimiteConsoActive) {
    // The yearly ceiling lowers what is charged, never what must be paid for.
    TLimiteConso limite(monnaie.AnneeCourante(), GetIndividu(), DataSetAux ? *DataSetAux : *DataSet);
    if (limite.GetLimite().sign() > 0) PrixUnitaire = limite.GetMontantAutorise(PrixUnitaire);
  }
  // Checked and consumed as it is charged: at the installation's cent (a
  // 3.4150 price must not pass against 3.41 and be recorded 3.42). The
  // half-cent tolerance then changes nothing.
  prix = ArrondiMontant(prix);
  PrixUnitaire = ArrondiMontant(PrixUnitaire);
  IdPorteMonnaie = PMTicket->Id;
  Solde = compteUnique ? PMOneService->GetSoldeDisponible() : PMTicket->GetSolde();
  PMTicket->SetPrepaiementRegime(Tarif->PREPAIEMENT);
  Prepaye = PMTicket->IsPrepaiement();
  if (Prepaye && !SansRefusFinance && prix.sign() > 0 &&
      manque(Solde + CreditSupplementaire + PMTicket->Decouvert, prix) && !preEncaissementPossible(2))
    throw EFinanceException(CR_DroitsEpuises, QString());

  TPorteMonnaieTicket& porteMonnaie = compteUnique ? *PMOneService : *PMTicket;
  if (compteUnique) PMOneService->PrixRepas = PMTicket->PrixRepas;
  porteMonnaie.Consomme = prix + porteMonnaie.GetConsomme();
  const Money apres = compteUnique ? PMOneService->GetSoldeDisponible() : porteMonnaie.GetSolde();
  Solde = apres.sign() >= 0 ? apres : std::min(Money(), apres + CreditSupplementaire);
  CreditRepas = porteMonnaie.GetCreditRepas();
}

TAllowAcces::PorteMonnaieAnnuel TAllowAcces::chargerPorteMonnaieAnnuel() {
  TCDMMonnaie& monnaie = *calculSoldes().CDMMonnaie();
  IdPorteMonnaie = monnaie.GetIDPorteMonnaie(GetIndividu(), Service, monnaie.AnneeCourante(), monnaie.TrimestreCourant());
  PorteMonnaieAnnuel pm;
  Money soldeCloture;
  lecture().Lignes(S("select PREPAIEMENT, RESPECT_REGIME, SOLDECLOTURER from PORTE_MONNAIE where ID = ?"),
                   {IdPorteMonnaie}, [&](Statement& st) {
                     pm.prepaiement = vaut1(st, 0);
                     pm.respectRegime = vaut1(st, 1);
                     soldeCloture = montant(st, 2);
                     return false;
                   });
  Solde = ArrondiMonetaire(soldeCloture);
  if (monnaie.FinanceOneService) {
    ChargerSoldes();
    if (PMOneService) Solde = PMOneService->GetSoldeDisponible();
  }
  return pm;
}

void TAllowAcces::controleCafeteria() {
  if (PrixUnitaire.isZero() && Tarif) PrixUnitaire = Tarif->GetTarifTTC();
  // Checked as it is charged, at the installation's cent.
  PrixUnitaire = ArrondiMontant(PrixUnitaire);
  if (PrixUnitaire.isZero()) return;
  const PorteMonnaieAnnuel pm = chargerPorteMonnaieAnnuel();
  Prepaye = (pm.respectRegime && Tarif && Tarif->PREPAIEMENT) ||
            (!pm.respectRegime && pm.prepaiement && !SansRefusFinance);
  // A forced passage is never refused for money, whichever rule the wallet follows.
  if (Prepaye && !SansRefusFinance && manque(Solde, PrixUnitaire)) throw EFinanceException(CR_DroitsEpuises, QString());
  Solde = Solde - PrixUnitaire;
}

void TAllowAcces::controlePhotocopieur() {
  if (!Photocopie) Photocopie = std::make_unique<TPhotocopiePassage>();
  const PorteMonnaieAnnuel pm = chargerPorteMonnaieAnnuel();
  bool trouve = false;
  bool prepaiementCompteur = false;
  lecture().Lignes(S("select GRATUITRESTANT, TARIFUNITAIRE, PREPAIEMENT from R_PHOTOCOPIEUR_INDIV(?, ?)"),
                   {GetIndividu(), Tarif ? Tarif->ID : 0}, [&](Statement& st) {
                     trouve = true;
                     Photocopie->GratuitRestant = st.isNull(0) ? 0 : st.value(0).toInt();
                     Photocopie->TarifUnitaire = montant(st, 1);
                     prepaiementCompteur = vaut1(st, 2);
                     return false;
                   });
  if (!trouve) throw Error(S("Erreur dans le controle des passage à la photocopieuse"));
  TPhotocopiePassage& p = *Photocopie;
  // Whole copies the balance pays, counted exactly.
  p.NbPayables = p.TarifUnitaire.sign() <= 0 || Solde.sign() <= 0 ? 0 : int(Solde.raw() / p.TarifUnitaire.raw());
  Prepaye = (pm.respectRegime && prepaiementCompteur) || (!pm.respectRegime && pm.prepaiement && !SansRefusFinance);
  p.Controle = Prepaye;
  const int possibles = p.GetNbPossibles(false);
  const bool refus = p.NbImpose ? possibles < p.NbDemandees
                                : possibles < 1 && (p.NbDemandees == 0 || (TypePassage == 1 && possibles < p.NbDemandees));
  if (refus && p.Controle && !SansRefusFinance) throw EFinanceException(CR_DroitsEpuises, QString());
}

void TAllowAcces::LoadPMTicketInfos() {
  try {
    ChargerSoldes();
    if (PMOneService) {
      IdPorteMonnaie = PMOneService->Id;
      Solde = PMOneService->GetSolde(false);
      CreditRepas = PMOneService->GetCreditRepasPrix(Tarif ? Tarif->GetTarifTTC() : Money());
    } else if (PMTicket) {
      IdPorteMonnaie = PMTicket->Id;
      Solde = PMTicket->GetSolde();
      CreditRepas = PMTicket->GetCreditRepas();
    }
  } catch (const std::exception& e) {
    LogMessage(S("Erreur dans : LoadPMTicketInfos :") + MessageException(e), false, 1);
  }
}
