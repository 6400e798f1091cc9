/*
 * Reads the closed quarters that ended in debt, adds the two current wallets on request, and
 * shares an amount over these rows. Charger comes first, since it fills the rows and the
 * individual the other methods work on. Ventiler restarts from zero shares, so SetMontant, Ouvrir
 * and Affecter may call it repeatedly. The balances of the current quarter come from the
 * TCalculSoldes engine, which can be shared with the caller.
 */
#include "finance/porte_monnaie_non_solder_model.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/data/logger.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include <algorithm>

PorteMonnaieNonSolderModel::PorteMonnaieNonSolderModel(TCalculSoldes* calcul) : calcul_(calcul) {
  if (!calcul_) {
    // propre_ just keeps a private engine alive; the code goes through calcul_ in both cases.
    propre_ = std::make_unique<TCalculSoldes>();
    calcul_ = propre_.get();
  }
  // A failure is logged and the model is still built, with 0 for a year or quarter that was not
  // read.
  try {
    calcul_->CreerModules();
    TCDMMonnaie& m = *calcul_->CDMMonnaie();
    annee_ = m.GetAnneeCourante();
    trimestre_ = m.GetTrimestreCourant();
  } catch (const std::exception& e) {
    LogError(S("Trimestres non soldés : période courante"), e);
  }
}

PorteMonnaieNonSolderModel::~PorteMonnaieNonSolderModel() = default;

TCalculSoldes& PorteMonnaieNonSolderModel::calcul() { return *calcul_; }

int PorteMonnaieNonSolderModel::Charger(int individu, bool avecCourant) {
  // The individual alone is compared, not avecCourant. Charger(0, ...) empties the rows, after
  // which the same individual is read afresh.
  if (individu != 0 && individu == individu_) return 0;
  lignes_.clear();
  individu_ = 0;
  Solde = true;
  if (individu == 0) return 2;
  try {
    calcul().CreerModules();
    TCDMMonnaie& m = *calcul().CDMMonnaie();
    TZylClientDataSet& ds = m.Select2CDS();
    ds.Close();
    // Subtracting the balance brought forward leaves each debt in the quarter that made it: closed
    // at -50 with -30 brought forward, a quarter owes 20. The sort matters too, as Ventiler serves
    // rows in list order.
    ds.SetText(S("select pm.id, soldecloturer-SOLDE_ANTERIEUR as solde, sous_service, annee, trimestre,  0.00 as "
                 "ventilationMt    from PORTE_MONNAIE pm  where INDIVIDU = :INDIVIDU and SERVICE =  :SERVICE and "
                 "soldecloturer-SOLDE_ANTERIEUR<0 and isCloturer = 1   order by annee, trimestre "));
    ds.Params().ParamByName(S("INDIVIDU")).SetAsInteger(individu);
    ds.Params().ParamByName(S("SERVICE")).SetAsInteger(1);
    ds.Open();
    // Collected apart, so that lignes_ is replaced after the engine's calculation has succeeded as
    // well.
    QList<TLigneNonSoldee> lignes;
    for (ds.First(); !ds.Eof(); ds.Next()) {
      TLigneNonSoldee l;
      l.Id = ds.FieldByName(S("ID")).AsInteger();
      l.Solde = ds.FieldByName(S("SOLDE")).AsMoney();
      l.SousService = ds.FieldByName(S("SOUS_SERVICE")).AsInteger();
      l.Annee = ds.FieldByName(S("ANNEE")).AsInteger();
      l.Trimestre = ds.FieldByName(S("TRIMESTRE")).AsInteger();
      lignes << l;
    }
    ds.Close();
    if (avecCourant) {
      calcul().CalculSoldeIndividu(individu, false);
      const auto courant = [&](const TPorteMonnaieResto* w, int sousService) {
        TLigneNonSoldee l;
        l.Id = w ? w->Id : 0;
        l.Trimestre = trimestre_;
        l.Annee = annee_;
        l.SousService = sousService;
        l.Solde = w ? w->GetSolde() - w->SoldeAnterieur : Money();
        return l;
      };
      // Each is inserted where the cursor stands, the first row: the ticket ends up first.
      lignes.insert(0, courant(calcul().GetPorteMonnaieForfait(), 1));
      lignes.insert(0, courant(calcul().GetPorteMonnaieTicket(), 2));
    }
    lignes_ = lignes;
    individu_ = individu;
  } catch (const std::exception& e) {
    // Nothing to settle, and the next load of that individual tries again.
    LogError(S("Trimestres non soldés de l'individu %1").arg(individu), e);
    lignes_.clear();
    individu_ = 0;
    Solde = true;
    MajDesignations();
    return 2;
  }
  // Current wallets are listed even with a zero or positive balance, so having rows does not prove
  // a debt.
  const bool dette = std::any_of(lignes_.cbegin(), lignes_.cend(), [](const TLigneNonSoldee& l) { return l.Solde.sign() < 0; });
  const int resultat = dette ? 1 : 2;
  Solde = resultat == 2;
  MajDesignations();
  return resultat;
}

void PorteMonnaieNonSolderModel::MajDesignations() {
  for (TLigneNonSoldee& l : lignes_) {
    QString d = l.Trimestre == trimestre_ && l.Annee == annee_
                    ? S("Trim. courant ")
                    : S("T") + QString::number(l.Trimestre) + S(" ") + QString::number(l.Annee);
    d += l.SousService == 1 ? S(" - Forfait") : S(" - Ticket");
    d += S(" - Solde = ") + MontantToStr(l.Solde) + S(" €");
    if (l.VentilationMt.sign() > 0) d += S(" - Ventil : ") + MontantToStr(l.VentilationMt) + S(" €");
    l.Designation = d;
  }
}

// With rows of -20, +5 and -30, an amount of 60 gives shares of 20, 0 and 30, and the remaining 10
// goes on to the current quarter.
void PorteMonnaieNonSolderModel::Ventiler(Money montant) {
  for (TLigneNonSoldee& l : lignes_) l.VentilationMt = Money();
  Money reste = montant;
  for (TLigneNonSoldee& l : lignes_) {
    if (reste.sign() <= 0) break;
    if (l.Solde.sign() >= 0) continue;
    const Money part = std::min(-l.Solde, reste);
    l.VentilationMt = part;
    reste -= part;
  }
  if (reste.sign() > 0 && individu_ != 0) {
    const int k = calcul().CDMMonnaie()->TypesTarifIndividu(individu_);
    // Kinds 1 and 2 match the SousService values; another answer falls back to the ticket row.
    const int sousService = k == 1 || k == 2 ? k : 2;
    for (TLigneNonSoldee& l : lignes_)
      if (l.Trimestre == trimestre_ && l.Annee == annee_ && l.SousService == sousService) {
        // Added to the share the row may already have for its own debt. If no row matches, the
        // rest is not assigned.
        l.VentilationMt += reste;
        break;
      }
  }
  MajDesignations();
}

void PorteMonnaieNonSolderModel::SetMontant(Money montant) {
  MontantEncaissement = montant;
  Ventiler(montant);
}

void PorteMonnaieNonSolderModel::Ouvrir(Money montant) {
  if (montant.sign() > 0) {
    MontantEncaissement = montant;
    Ventiler(montant);
  } else if (!MontantEncaissement.isZero()) {
    Ventiler(montant);
  } else {
    // The amount due is spread as a proposal and not remembered, so Affecter will still ask for
    // the real one.
    Ventiler(GetMontantDu());
  }
}

void PorteMonnaieNonSolderModel::Affecter(const std::function<Money(Money)>& demander) {
  if (!MontantEncaissement.isZero()) return;
  const Money m = demander(GetMontantDu());
  MontantEncaissement = m;
  Ventiler(m);
}

void PorteMonnaieNonSolderModel::calculer() {
  // A shared engine may have moved on to another individual, so it is recalculated when its
  // individual differs.
  if (individu_ != 0 && calcul().Individu() != individu_) calcul().CalculSoldeIndividu(individu_, false);
}

Money PorteMonnaieNonSolderModel::GetMontantDu() {
  calculer();
  Money du;
  const TPorteMonnaieForfait* forfait = calcul().GetPorteMonnaieForfait();
  const TPorteMonnaieTicket* ticket = calcul().GetPorteMonnaieTicket();
  // A debt is a negative balance, so subtracting it raises the total. A credit in one wallet does
  // not offset the other: -30 and +10 give 30 due.
  if (forfait && forfait->GetSolde().sign() < 0) du -= forfait->GetSolde();
  if (ticket && ticket->GetSolde().sign() < 0) du -= ticket->GetSolde();
  return du;
}
