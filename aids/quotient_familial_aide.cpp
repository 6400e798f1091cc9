#include "aids/quotient_familial_aide.h"

TQuotientFamilialAide::TQuotientFamilialAide(QObject* owner) : TQuotientFamilialBase(owner) {}

TQuotientFamilialAide::~TQuotientFamilialAide() = default;

void TQuotientFamilialAide::Reinitialiser() {
  IndividuCalcule = 0;
  Collegien = false;
  TarifsForfait = TDrapeauxTarif();
  TarifsTicket = TDrapeauxTarif();
  MontantsForfait.clear();
  TrancheForfait = 0;
  TrancheTicket = 0;
  MontantRemisePrincipe = Money();
}

void TQuotientFamilialAide::CalculerIndividu(int individu) {
  Reinitialiser();
  IndividuCalcule = individu;
}

Money TQuotientFamilialAide::GetMontantTrancheZero(int) const { return Money(); }
