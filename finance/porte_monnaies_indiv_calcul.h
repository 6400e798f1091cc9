#pragma once
// The batch wallets' own remise de principe, scholarship quotient and
// distribution: simpler than the scholarship subsystem's classes of the same
// names (no deduction limits, no forced minimum) and kept apart from them on
// purpose, the report having always shown these figures. Included by the
// batch wallets and their tests only.
#include "platform/base/money.h"

namespace porte_monnaies_indiv {

// Remise de principe: base × rate / 100 (never more than the base) when the
// base and the rate are positive, rounded
// to the cent by the database-wide remise rule (nearest cent when
// ArrondiVraiRemisePrincipe is on, else the installation's ArrondiMontant).
class TRemisePrincipe {
public:
  static Money GetMontantRemise(Money base, Money taux);
};

// Scholarship quotient: up to four percentages applied in turn to what
// remains, each while the rest and its percentage are positive, never more
// than the rest.
class TQuotientBourses {
public:
  Money Quotients[4];
  // The deductions of the last computation, in order; Calculer returns their sum.
  Money Deductions[4];
  Money Calculer(Money reste);
};

class Tventilation {
public:
  // Inputs: the wallets' balances (moved as aids are applied) and flags.
  Money SoldeForfait, SoldeTicket, SoldeFrais;
  bool ForfaitUtilise = false, TicketUtilise = false, FraisUtilise = false;
  // Unpaid scholarships to deduct, paid scholarships, aids of the quarter.
  Money BoursesADeduire, BoursesPayees, Aides;
  bool FraisPaye = false;
  bool AidesDeduitApresBourses = false;
  bool PayeExcedant = false;

  // Results.
  Money BoursesForfait, BoursesTicket, BoursesFrais;
  Money AidesForfait, AidesTicket;
  Money BoursesVersees;

  // Both distributions in the order the switch gives.
  void Ventiler();
  void VentilerBourses();
  void VentilerAides();
};

}  // namespace porte_monnaies_indiv
