/*
 * Formats a wallet's amounts as the panel texts, flags and colour the finance frame copies; a null
 * wallet takes the same path, with zero standing in for each amount.
 */
#include "banking/affichage_one_service.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/amount_routines.h"

TAffichageOneService AffichageOneService(const TPorteMonnaieOneServiceFinance* w) {
  TAffichageOneService a;
  const Money zero;
  // Read once, so the balance's text and its colour come from the same value.
  const Money solde = w ? w->GetSolde(false) : zero;
  a.Solde = MontantToStr(solde);
  // The colour follows the cents shown: -0.004 reads 0,00 and stays black.
  a.SoldeRouge = solde.round(2).sign() < 0;
  a.SoldeAnterieur = MontantToStr(w ? w->SoldeAnterieur : zero);
  a.Paye = MontantToStr(w ? w->Paye : zero);
  a.Bourses = MontantToStr(w ? w->GetBoursesTotal() : zero);
  a.Aides = MontantToStr(w ? w->GetAidesTotal() : zero);
  a.Consomme = MontantToStr(w ? w->GetConsomme() : zero);
  const Money montant = w ? w->GetMontant() : zero;
  a.Montant = MontantToStr(montant);
  const Money ro = w ? w->RemiseOrdre : zero;
  a.RemiseOrdre = MontantToStr(ro);
  a.ROVisible = !ro.isZero();
  if (a.ROVisible) a.LabelRO = QStringLiteral("Remise d'ordre");
  a.MontantVisible = !montant.isZero();
  if (a.MontantVisible) a.LabelMontant = QStringLiteral("Montant forfait");
  // Depends on the flag alone: the text is set even when the amount is zero and MontantVisible is
  // false.
  if (w && !w->ForfaitPrepaye) a.LabelPostpaiementForfait = QStringLiteral("(Postpaiement)");
  return a;
}
