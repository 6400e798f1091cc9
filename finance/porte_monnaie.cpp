/*
 * Computes wallet balances and what follows from them: whether a wallet is in use, how many meals
 * it still pays and when a flat rate's rights end. The virtual GetMontant feeds GetSolde, which in
 * turn feeds the other rules, so overriding the amount changes them all. Courant decides whether
 * flat-rate and combined wallets use the live amount or the closing one. The combined wallet is
 * filled by adding ticket and flat-rate wallets into it, and must be emptied before it is filled
 * again.
 */
#include "finance/porte_monnaie.h"
#include "foundation/common/constants.h"
#include "platform/base/errors.h"
#include <algorithm>

namespace {
Money arrondi(Money m) { return ArrondiMontant(m); }

// n / d to the nearest integer, halves to the even one (d not 0).
__int128 arrondiPair128(__int128 n, __int128 d) {
  // The sign is moved to the numerator, then the remainder is made non-negative, so q is the floor
  // and one tie test serves both signs. 5/2 gives q=2, r=1, a tie on an even q, so 2; 7/2 gives 4;
  // -5/2 becomes q=-3, r=1, and the odd q rises to -2.
  if (d < 0) {
    n = -n;
    d = -d;
  }
  __int128 q = n / d;
  __int128 r = n % d;
  if (r < 0) {
    q -= 1;
    r += d;
  }
  if (2 * r > d || (2 * r == d && q % 2 != 0)) q += 1;
  return q;
}

std::int64_t arrondiPair(__int128 n, __int128 d) { return std::int64_t(arrondiPair128(n, d)); }

[[noreturn]] void copieRefusee() {
  throw Error(QStringLiteral("Impossible de copier ce porte-monnaie : il n'est pas de la même sorte."));
}

// Whole meals of `prix` that `disponible` pays (both positive).
int repasPayes(Money disponible, Money prix) { return int(disponible.raw() / prix.raw()); }
}  // namespace

// ---------------------------------------------------------------- identity

TIdentitePorteMonnaie IdentitePorteMonnaie(int service) {
  // The genre and the column list are set together in each case and must agree, since one
  // describes the other. An unknown service raises before anything is returned.
  TIdentitePorteMonnaie id;
  switch (service) {
    case 0:
      id.genre = TIdentitePorteMonnaie::SansService;
      id.colonnes = {QStringLiteral("INDIVIDU"), QStringLiteral("TRIMESTRE"), QStringLiteral("ANNEE")};
      break;
    case 1:
    case 4:
      id.genre = TIdentitePorteMonnaie::ParTrimestre;
      id.colonnes = {QStringLiteral("INDIVIDU"), QStringLiteral("SERVICE"), QStringLiteral("SOUS_SERVICE"),
                     QStringLiteral("TRIMESTRE"), QStringLiteral("ANNEE")};
      break;
    case 2:
    case 5:
    case 7:
    case 8:
    case 9:
      id.genre = TIdentitePorteMonnaie::ParAnnee;
      id.colonnes = {QStringLiteral("INDIVIDU"), QStringLiteral("SERVICE"), QStringLiteral("ANNEE")};
      break;
    default: throw Error(QStringLiteral("Service ") + QString::number(service) + QStringLiteral(" non traité"));
  }
  return id;
}

// ---------------------------------------------------------------- base

void TPorteMonnaie::Assign(const TPorteMonnaie& s) {
  Prepaiement = s.Prepaiement;
  Montant = s.Montant;
  Consomme = s.Consomme;
  Id = s.Id;
  Individu = s.Individu;
  Service = s.Service;
  Annee = s.Annee;
  SoldeAnterieur = s.SoldeAnterieur;
  RemiseOrdre = s.RemiseOrdre;
  Paye = s.Paye;
  Bourses = s.Bourses;
  BoursesCalcul = s.BoursesCalcul;
  MontantCloture = s.MontantCloture;
  Courant = s.Courant;
  AvecSoldeAnterieur = s.AvecSoldeAnterieur;
  Existe = s.Existe;
}

Money TPorteMonnaie::GetMontant() const { return arrondi(Montant); }

void TPorteMonnaie::SetMontant(Money montant) { Montant = arrondi(montant); }

Money TPorteMonnaie::GetConsomme() const { return arrondi(Consomme); }

// Paye is tested apart from the balance because figures can cancel: 10 paid and 10 consumed with
// no amount due leave a balance of 0, yet the wallet has been used.
bool TPorteMonnaie::EstUtilise() const { return !GetMontant().isZero() || !GetSolde().isZero() || !Paye.isZero(); }

// Credits count positive, consumption and the amount due negative, and the sum is rounded once
// more at the end. The earlier balance enters only while AvecSoldeAnterieur is set. The allowed
// overdraft is not part of it; the rules that need it add it themselves.
Money TPorteMonnaie::GetSolde() const {
  return arrondi(GetBoursesTotal() + Paye + RemiseOrdre - GetConsomme() - GetMontant() + soldeAnterieurCompte());
}

bool TPorteMonnaie::ContientMontant() const {
  return !Montant.isZero() || !Consomme.isZero() || !SoldeAnterieur.isZero() || !RemiseOrdre.isZero() ||
         !Paye.isZero() || !GetBoursesTotal().isZero() || !MontantCloture.isZero();
}

// ---------------------------------------------------------------- restaurant

void TPorteMonnaieResto::Assign(const TPorteMonnaie& source) {
  // The kind is checked before any field is written, so a refused copy leaves this wallet
  // unchanged. The other overrides follow the same order.
  const auto* s = dynamic_cast<const TPorteMonnaieResto*>(&source);
  if (!s) copieRefusee();
  TPorteMonnaie::Assign(source);
  RespectRegime = s->RespectRegime;
  PrepaiementRegime = s->PrepaiementRegime;
  Trimestre = s->Trimestre;
  RepasConsommes = s->RepasConsommes;
  Aides = s->Aides;
  AidesCalcul = s->AidesCalcul;
  TarifMultiple = s->TarifMultiple;
}

// Adds both kinds of aid to the base formula. GetMontant is virtual here, so a flat rate that is
// not current subtracts its closing amount.
Money TPorteMonnaieResto::GetSolde() const {
  return arrondi(Paye + Bourses + Aides + BoursesCalcul + AidesCalcul + RemiseOrdre - GetConsomme() - GetMontant() +
                 soldeAnterieurCompte());
}

bool TPorteMonnaieResto::ContientMontant() const {
  return TPorteMonnaie::ContientMontant() || !GetAidesTotal().isZero();
}

void TPorteMonnaieForfait::Assign(const TPorteMonnaie& source) {
  const auto* s = dynamic_cast<const TPorteMonnaieForfait*>(&source);
  if (!s) copieRefusee();
  TPorteMonnaieResto::Assign(source);
  MontantRemisePrincipe = s->MontantRemisePrincipe;
  Reconstatations.CopierPeriodes(s->Reconstatations);
}

// The stored amount, not GetMontant: a past quarter has no end of rights.
DateTime TPorteMonnaieForfait::GetFinDroitsSolde(const TTrimestreInfo& info, Money solde) const {
  if (!Courant || !IsPrepaiement() || Montant.isZero()) return DateTime::fromDayNumber(-1);
  // Rounded to whole days, so a quarter ending at the last second of a day counts that day in
  // full.
  const std::int64_t jours = arrondiPair(info.FinT.ticks() - info.DebutT.ticks(), DateTime::TicksPerDay);
  // Days covered, kept a day or so beyond the quarter at either end: the
  // largest balances cover more days than a date can count.
  const __int128 couverts =
      std::clamp<__int128>(arrondiPair128(__int128((Montant + solde + Decouvert).raw()) * jours, Montant.raw()), -1,
                           std::max<__int128>(__int128(jours) + 1, -1));
  // The covered share of the amount becomes the same share of the days. With 90 days, an amount of
  // 90, a balance of -30 and no overdraft, (90 - 30) * 90 / 90 gives 60 days after DebutT. The
  // tests below then keep the result inside the quarter.
  const DateTime fin = info.DebutT.addDays(std::int64_t(couverts));
  if (fin > info.FinT) return info.FinT;
  if (fin < info.DebutT) return info.DebutT;
  return fin;
}

Money TPorteMonnaieForfait::GetMontant() const { return Courant ? Montant : MontantCloture; }

// Each figure is tested by itself because they can offset one another in the balance.
// SoldeAnterieur counts here even when AvecSoldeAnterieur keeps it out of GetSolde.
bool TPorteMonnaieForfait::EstUtiliseForfait() const {
  return !GetMontant().isZero() || !GetSolde().isZero() || !SoldeAnterieur.isZero() || !Paye.isZero() ||
         !GetAidesTotal().isZero() || !GetBoursesTotal().isZero() || !GetConsomme().isZero() ||
         !RemiseOrdre.isZero();
}

// Never negative: 20 granted against 25 already remitted gives 0, not -5.
Money TPorteMonnaieForfait::GetRemisePrincipeRestante() const {
  const Money reste = MontantRemisePrincipe - RemiseOrdre;
  return reste.sign() < 0 ? Money() : reste;
}

void TPorteMonnaieTicket::Assign(const TPorteMonnaie& source) {
  const auto* s = dynamic_cast<const TPorteMonnaieTicket*>(&source);
  if (!s) copieRefusee();
  TPorteMonnaieResto::Assign(source);
  ConsommeRemisePrincipe = s->ConsommeRemisePrincipe;
  PrixRepas = s->PrixRepas;
}

// Montant is left untouched, so GetSolde, which subtracts Montant, does not charge the price of a
// meal.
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
  // Rounding can bring a tiny positive price down to 0, so the sign is tested again before the
  // division.
  if (prix.sign() <= 0) return 0;
  return repasPayes(disponible, prix);
}

// Takes the price as given: neither the quotient aid nor TarifMultiple plays a part.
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

// Writes Montant again, undoing the ticket override that sends the value to PrixRepas; the sums
// built by ajouterResto depend on it.
void TPorteMonnaieOneServiceFinance::SetMontant(Money montant) { Montant = arrondi(montant); }

// Clears the money sums only; flags, identity fields and PrixRepas keep their values.
void TPorteMonnaieOneServiceFinance::Vider() {
  Montant = Consomme = SoldeAnterieur = RemiseOrdre = Paye = Bourses = BoursesCalcul = MontantCloture = Aides =
      AidesCalcul = ConsommeRemisePrincipe = Money();
}

void TPorteMonnaieOneServiceFinance::ajouterResto(const TPorteMonnaieResto& w) {
  // For a closed flat rate, GetMontant is already its closing amount, which therefore lands in
  // both Montant and MontantCloture. It is not counted twice, as the combined GetMontant returns
  // one or the other.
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
  // Assigned, not accumulated: the last flat rate added decides for the whole account.
  ForfaitPrepaye = forfait.IsPrepaiement();
}

// A flat rate that is not prepaid does not block money, so its amount, subtracted by GetSolde, is
// added back. With 100 paid and 60 due, the result is 100, or 40 when prepaid.
Money TPorteMonnaieOneServiceFinance::GetSoldeDisponible() const {
  const Money resto = TPorteMonnaieResto::GetSolde();
  return ForfaitPrepaye ? resto : resto + GetMontant();
}

Money TPorteMonnaieOneServiceFinance::GetSolde(bool disponible) const {
  return disponible ? GetSoldeDisponible() : TPorteMonnaieResto::GetSolde();
}

// ---------------------------------------------------------------- products

void TPorteMonnaieFrais::Assign(const TPorteMonnaie& source) {
  const auto* s = dynamic_cast<const TPorteMonnaieFrais*>(&source);
  if (!s) copieRefusee();
  TPorteMonnaie::Assign(source);
  PayeNonAffecte = s->PayeNonAffecte;
}

// Unlike the base formula, consumption and remittance orders are left out, while this wallet's own
// aids are added.
Money TPorteMonnaieFrais::GetSolde() const {
  return arrondi(GetAides() + Paye + Bourses + BoursesCalcul - GetMontant() + soldeAnterieurCompte());
}

bool TPorteMonnaieFrais::EstUtilise() const {
  return !GetMontant().isZero() || !GetSolde().isZero() || !Paye.isZero();
}

bool TPorteMonnaieFrais::ContientMontant() const { return TPorteMonnaie::ContientMontant() || !Aides.isZero(); }
