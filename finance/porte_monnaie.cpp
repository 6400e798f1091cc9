#include "finance/porte_monnaie.h"
#include "foundation/common/constants.h"

namespace {
Money arrondi(Money m) { return ArrondiMontant(m); }

// Whole meals of `prix` that `disponible` pays (both positive).
int repasPayes(Money disponible, Money prix) { return int(disponible.raw() / prix.raw()); }
}  // namespace

// ---------------------------------------------------------------- base

Money TPorteMonnaie::GetMontant() const { return arrondi(Montant); }

void TPorteMonnaie::SetMontant(Money montant) { Montant = arrondi(montant); }

Money TPorteMonnaie::GetConsomme() const { return arrondi(Consomme); }

bool TPorteMonnaie::EstUtilise() const { return !GetMontant().isZero() || !GetSolde().isZero() || !Paye.isZero(); }

Money TPorteMonnaie::GetSolde() const {
  return arrondi(GetBoursesTotal() + Paye + RemiseOrdre - GetConsomme() - GetMontant() + soldeAnterieurCompte());
}

bool TPorteMonnaie::ContientMontant() const {
  return !Montant.isZero() || !Consomme.isZero() || !SoldeAnterieur.isZero() || !RemiseOrdre.isZero() ||
         !Paye.isZero() || !GetBoursesTotal().isZero() || !MontantCloture.isZero();
}

// ---------------------------------------------------------------- restaurant

Money TPorteMonnaieResto::GetSolde() const {
  return arrondi(Paye + Bourses + Aides + BoursesCalcul + AidesCalcul + RemiseOrdre - GetConsomme() - GetMontant() +
                 soldeAnterieurCompte());
}

bool TPorteMonnaieResto::ContientMontant() const {
  return TPorteMonnaie::ContientMontant() || !GetAidesTotal().isZero();
}

Money TPorteMonnaieForfait::GetMontant() const { return Courant ? Montant : MontantCloture; }

bool TPorteMonnaieForfait::EstUtiliseForfait() const {
  return !GetMontant().isZero() || !GetSolde().isZero() || !SoldeAnterieur.isZero() || !Paye.isZero() ||
         !GetAidesTotal().isZero() || !GetBoursesTotal().isZero() || !GetConsomme().isZero() ||
         !RemiseOrdre.isZero();
}

Money TPorteMonnaieForfait::GetRemisePrincipeRestante() const {
  const Money reste = MontantRemisePrincipe - RemiseOrdre;
  return reste.sign() < 0 ? Money() : reste;
}

void TPorteMonnaieTicket::SetMontant(Money montant) { PrixRepas = arrondi(montant); }

bool TPorteMonnaieTicket::EstUtilise() const {
  return !PrixRepas.isZero() || !GetConsomme().isZero() || !Paye.isZero() || !GetSolde().isZero();
}

int TPorteMonnaieTicket::GetCreditRepas() const {
  if (TarifMultiple) return -1;
  if (!Courant) return 0;
  const Money net = PrixRepas - AideQuotientRepas;
  if (net.sign() <= 0) return 0;
  const Money disponible = GetSolde() + Decouvert;
  if (disponible.sign() <= 0) return 0;
  const Money prix = arrondi(net);
  if (prix.sign() <= 0) return 0;
  return repasPayes(disponible, prix);
}

int TPorteMonnaieTicket::GetCreditRepasPrix(Money prix) const {
  if (!Courant || prix.isZero()) return 0;
  const Money disponible = GetSolde() + Decouvert;
  if (disponible.sign() <= 0) return 0;
  const Money p = arrondi(prix);
  if (p.sign() <= 0) return 0;
  return repasPayes(disponible, p);
}

// ---------------------------------------------------------------- combined wallet

Money TPorteMonnaieOneServiceFinance::GetMontant() const { return Courant ? Montant : MontantCloture; }

void TPorteMonnaieOneServiceFinance::SetMontant(Money montant) { Montant = arrondi(montant); }

void TPorteMonnaieOneServiceFinance::Vider() {
  Montant = Consomme = SoldeAnterieur = RemiseOrdre = Paye = Bourses = BoursesCalcul = MontantCloture = Aides =
      AidesCalcul = ConsommeRemisePrincipe = Money();
}

void TPorteMonnaieOneServiceFinance::ajouterResto(const TPorteMonnaieResto& w) {
  SetMontant(Montant + w.GetMontant());
  Paye += w.Paye;
  Bourses += w.Bourses;
  BoursesCalcul += w.BoursesCalcul;
  SoldeAnterieur += w.SoldeAnterieur;
  MontantCloture += w.MontantCloture;
  RemiseOrdre += w.RemiseOrdre;
  Consomme += w.GetConsomme();
  Aides += w.Aides;
  AidesCalcul += w.AidesCalcul;
}

void TPorteMonnaieOneServiceFinance::AjouterTicket(const TPorteMonnaieTicket& ticket) {
  ajouterResto(ticket);
  ConsommeRemisePrincipe += ticket.ConsommeRemisePrincipe;
}

void TPorteMonnaieOneServiceFinance::AjouterForfait(const TPorteMonnaieForfait& forfait) {
  ajouterResto(forfait);
  ForfaitPrepaye = forfait.IsPrepaiement();
}

Money TPorteMonnaieOneServiceFinance::GetSoldeDisponible() const {
  const Money resto = TPorteMonnaieResto::GetSolde();
  return ForfaitPrepaye ? resto : resto + GetMontant();
}

Money TPorteMonnaieOneServiceFinance::GetSolde(bool disponible) const {
  return disponible ? GetSoldeDisponible() : TPorteMonnaieResto::GetSolde();
}

// ---------------------------------------------------------------- products

Money TPorteMonnaieFrais::GetSolde() const {
  return arrondi(GetAides() + Paye + Bourses + BoursesCalcul - GetMontant() + soldeAnterieurCompte());
}

bool TPorteMonnaieFrais::EstUtilise() const {
  return !GetMontant().isZero() || !GetSolde().isZero() || !Paye.isZero();
}

bool TPorteMonnaieFrais::ContientMontant() const { return TPorteMonnaie::ContientMontant() || !Aides.isZero(); }
