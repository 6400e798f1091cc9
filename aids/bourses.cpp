/*
 * Computes what scholarships and aids take off a family's debts, on objects whose public fields
 * are both inputs and results. The remise, quotient and reduction classes share ArrondiBourse and
 * cap each deduction at what is still owed. Tventilation spreads amounts over the wallets; a
 * negative balance is a debt, and its balances "après" include what has been placed so far, so the
 * order of VentilerBourses and VentilerAides changes the outcome. The reminder codes and the sums
 * over one individual's lines complete the set.
 */
#include "aids/bourses.h"
#include "foundation/common/amount_routines.h"
#include "platform/base/errors.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include <algorithm>

Money ArrondiBourse(Money montant, Money pourcentage) {
  // Both raw values carry Scale and the rate is a percentage, hence the division by Scale twice
  // and by 100. The product is taken in 128 bits so that it cannot overflow 64, and the exact
  // fraction is rounded once.
  const MontantExact part = MontantExact::fraction(__int128(montant.raw()) * pourcentage.raw(),
                                                   __int128(Money::Scale) * Money::Scale * 100);
  return RegleArrondiVraiRemisePrincipe() ? ArrondiMonetaire(part) : ArrondiMontant(part);
}

// ---------------------------------------------------------------- remise de principe

Money TRemisePrincipe::GetMontantRemise() {
  // Set before the early return, so Base can be read even when no remise is due.
  Base = Montant + MontantTicket - Deduit;
  if (Base <= Money() || Taux <= 0) return Money();
  // Never more than the base, whatever the rate.
  return std::min(ArrondiBourse(Base, Money::fromInt(Taux)), Base);
}

// ---------------------------------------------------------------- quotients and reduction

void TQuotientBourse_custom::initialiserReste() {
  Reste = Montant + MontantTicket;
  if (!AvantVentilation) Reste -= Deduit;
}

Money TQuotientBourse_custom::prendre(Money pourcentage) {
  if (Reste <= Money() || pourcentage <= Money()) return Money();
  // Never more than what is still owed, whatever the percentage stored.
  const Money part = std::min(ArrondiBourse(Reste, pourcentage), Reste);
  Reste -= part;
  return part;
}

// Starts again from the inputs, so it can be repeated. Order matters: on 200, two quotients of 10
// % give 20, then 18 on the remaining 180.
void TQuotientBourses::Calculer() {
  initialiserReste();
  Deduction1 = prendre(Quotient1);
  Deduction2 = prendre(Quotient2);
  Deduction3 = prendre(Quotient3);
  Deduction4 = prendre(Quotient4);
}

Money TQuotientBourses::GetDeduction(int index) const {
  switch (index) {
    case 1: return Deduction1;
    case 2: return Deduction2;
    case 3: return Deduction3;
    case 4: return Deduction4;
    default: throw Error(QStringLiteral("TQuotientBourses : Index hors limite"));
  }
}

void TReductionBourses::Calculer() {
  initialiserReste();
  MontantReduction = prendre(Pourcentage);
}

// ---------------------------------------------------------------- distribution

Money Tventilation::Prendre(Money solde) {
  // Takes the debt or what is left to deduct, whichever is smaller: a balance of -100 with 150
  // left gives 100 and leaves 50.
  if (solde >= Money()) return Money();
  const Money pris = std::min(solde.abs(), ResteADeduire);
  ResteADeduire -= pris;
  return pris;
}

// Expects result fields at zero: the balances read here include earlier results, and Excedent
// accumulates.
void Tventilation::VentilerBourses() {
  // A ceiling counts what the wallets already hold: only the rest of it may
  // cover debts; what lies beyond is excess.
  Money excedent;
  auto plafonner = [&](Money plafond) {
    const Money d = plafond - DejaDeduit;
    if (d < BoursesADeduire) {
      ResteADeduire = d;
      excedent = BoursesADeduire - d;
    } else {
      ResteADeduire = BoursesADeduire;
    }
  };
  if (PlafondLimite - DejaDeduit > Money())
    plafonner(PlafondLimite);
  else if (PlafondImpose - DejaDeduit > Money())
    plafonner(PlafondImpose);
  else
    ResteADeduire = BoursesADeduire;

  // The flag stays set on the object, so VentilerAides run afterwards also finds the ticket wallet
  // in use.
  if (!ForfaitUtilise && !TicketUtilise && !FraisUtilise) TicketUtilise = true;
  const bool fraisPossibles = FraisUtilise && !FraisExclus;

  if (ForfaitUtilise && ResteADeduire > Money()) BoursesForfait = Prendre(GetSoldeForfaitApres());
  if (TicketUtilise && ResteADeduire > Money()) BoursesTicket = Prendre(GetSoldeTicketApres());
  if (fraisPossibles && ResteADeduire > Money()) BoursesFrais = Prendre(GetSoldeFraisApres());

  if (GetTotalBoursesVentilees() < DeductionForcee) {
    ComplementForce = DeductionForcee - GetTotalBoursesVentilees();
    if (ForfaitUtilise)
      BoursesForfait += ComplementForce;
    else if (TicketUtilise)
      BoursesTicket += ComplementForce;
    else if (fraisPossibles)
      BoursesFrais += ComplementForce;
    else
      BoursesTicket += ComplementForce;
    // May go below zero, which keeps the total right. With 150 to deduct, a ceiling of 100 spent
    // on debts and 120 forced, the complement is 20 and the rest -20; added to the excess of 50 it
    // leaves 30, and 120 + 30 = 150.
    ResteADeduire -= ComplementForce;
  }

  Money credit;
  if (!VerserExcedent) {
    credit = ResteADeduire + excedent;
  } else {
    // Under an imposed ceiling the unused part stays as credit. With a ceiling of 100, 150 to
    // deduct and a debt of 60, 40 is credited and 50 becomes excess.
    if (PlafondImpose - DejaDeduit > Money() && ResteADeduire > Money()) {
      if (PlafondImpose - GetTotalBoursesVentilees() >= ResteADeduire) {
        credit = ResteADeduire;
      } else {
        credit = (PlafondImpose - DejaDeduit) - GetTotalBoursesVentilees();
        Excedent = ResteADeduire - credit;
      }
    } else {
      credit = Money();
      Excedent = ResteADeduire;
    }
    Excedent += excedent;
  }

  ResteADeduire = Money();
  if (credit > Money()) {
    // Credit prefers the ticket wallet, whereas debts are covered starting with the flat rate.
    if (TicketUtilise)
      BoursesTicket += credit;
    else if (ForfaitUtilise)
      BoursesForfait += credit;
    else if (!VerserExcedent && RestaurationUtilisee)
      BoursesTicket += credit;
    else
      Excedent += credit;
  }
}

void Tventilation::VentilerAides() {
  AidesRestantes = Aides;
  if (AidesRestantes > Money() && ForfaitUtilise) {
    Money part;
    // Without a ticket wallet the flat rate takes everything, even beyond its debt. Otherwise it
    // takes its debt alone: 100 of aid on a debt of 60 leaves 40 for the ticket.
    if (!TicketUtilise) {
      part = AidesRestantes;
    } else if (GetSoldeForfaitApres() < Money()) {
      const Money dette = GetSoldeForfaitApres().abs();
      part = dette > Aides ? AidesRestantes : dette;
    }
    AidesForfait = ArrondiMontant(part);
    AidesRestantes -= part;
  }
  if (AidesRestantes > Money() && TicketUtilise) {
    AidesTicket = AidesRestantes;
    AidesRestantes = Money();
  }
  if (AidesTicketRepas > Money()) AidesTicket += AidesTicketRepas;
  VentilerAidesPlafonnees();
}

// Aids with a maximum cover debts and create no credit, so they come after the others: 50 on debts
// of 30 and 10 leaves 10 undistributed.
void Tventilation::VentilerAidesPlafonnees() {
  AidesPlafonneesVentilees = Money();
  if (AidesPlafonnees <= Money()) return;
  Money r = AidesPlafonnees;
  if (GetSoldeForfaitApres() < Money()) {
    const Money pris = std::min(GetSoldeForfaitApres().abs(), r);
    AidesForfait += pris;
    AidesPlafonneesVentilees += pris;
    r -= pris;
  }
  if (r > Money() && GetSoldeTicketApres() < Money()) {
    const Money pris = std::min(GetSoldeTicketApres().abs(), r);
    AidesTicket += pris;
    AidesPlafonneesVentilees += pris;
    r -= pris;
  }
  AidesRestantes = r;
}

Money Tventilation::GetMontantAVerser() const { return ArrondiMonetaire(BoursesAVerser + Excedent); }

Money Tventilation::GetBoursesVersees() const { return ArrondiMonetaire(GetMontantAVerser() + DejaVerse); }

Money Tventilation::GetTotalAidesVentilees() const { return ArrondiMonetaire(GetAidesForfait() + GetAidesTicket()); }

Money Tventilation::GetTotalAides() const { return ArrondiMonetaire(GetTotalAidesVentilees() + AidesRestantes); }

// ---------------------------------------------------------------- reminders

int TRappelBourses::GetCodeRappel(int code, int typeRappel) {
  if (typeRappel == TypeRappelT1()) return 1100 + code;
  if (typeRappel == TypeRappelT2()) return 1200 + code;
  return code;
}

TRappelBourses::TCodeDecode TRappelBourses::DecoderCode(int code) {
  TCodeDecode d;
  // Tested from the top, since a code from 1200 up also passes the 1100 test. 1201 gives type 2,
  // code 1. A remainder above 12 becomes code 0, so IsRappel refuses 1150 although GetTypeRappel,
  // which looks at the range alone, returns 1.
  if (code >= 1200) {
    d.TypeRappel = 2;
    d.Code = code - 1200;
  } else if (code >= 1100) {
    d.TypeRappel = 1;
    d.Code = code - 1100;
  } else {
    d.Code = code;
  }
  if (d.Code > 12) d.Code = 0;
  return d;
}

bool TRappelBourses::IsRappel(int code) {
  const TCodeDecode d = DecoderCode(code);
  return d.TypeRappel != 0 && d.Code != 0;
}

int TRappelBourses::GetTypeRappel(int code) {
  if (code >= 1200) return 2;
  if (code >= 1100) return 1;
  return 0;
}

QString TRappelBourses::GetFiltreBoursesRappel() {
  return QStringLiteral(" ((BOURSE between 1101 and 1111) or (BOURSE between 1201 and 1211)) ");
}

// ---------------------------------------------------------------- one individual's lines

void TBourseIndiv::Vider() {
  TauxRemisePrincipe = 0;
  RemisePrincipePayee = false;
  NonPayees = Payees = DeductionMontant = SommeTypes = Money();
  DeductionType = 0;
}

Money TBourseIndiv::autresBourses(bool avecRappels, int paye) const {
  // No dataset, or a closed one, counts as zero. The loop moves the dataset's own cursor and
  // leaves it at the end, despite the const method.
  if (!Lignes || !Lignes->Active()) return Money();
  Money total;
  for (Lignes->First(); !Lignes->Eof(); Lignes->Next()) {
    if (Lignes->FieldByName(QStringLiteral("ACTIF")).AsInteger() != 1) continue;
    const bool autre = Lignes->FieldByName(QStringLiteral("AUTRE_BOURSE")).AsInteger() == 1;
    const bool rappel = avecRappels && TRappelBourses::IsRappel(Lignes->FieldByName(QStringLiteral("BOURSE")).AsInteger());
    if (!autre && !rappel) continue;
    if (Lignes->FieldByName(QStringLiteral("PAYE")).AsInteger() != paye) continue;
    total += Lignes->FieldByName(QStringLiteral("MONTANT")).AsMoney();
  }
  return total;
}

Money TBourseIndiv::GetAutresBoursesAPayer(bool avecRappels) const { return autresBourses(avecRappels, 0); }

Money TBourseIndiv::GetAutresBoursesPayees(bool avecRappels) const { return autresBourses(avecRappels, 1); }
