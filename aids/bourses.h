#pragma once
// The small calculation objects of the scholarships: the remise de
// principe, the quotient and reduction deductions, and the distribution
// ("ventilation") of the quarter's scholarships and aids over the
// flat-rate, ticket and fees wallets. They read nothing from the database:
// the balances engine (finance/calcul_soldes.h) fills their inputs from the
// wallets and the scholarship module's totals, runs them and copies their
// results back into the wallets.
//
//   Tventilation v;
//   v.SoldeForfait = Money::fromInt(-100); v.ForfaitUtilise = true;
//   v.BoursesADeduire = Money::fromInt(150); v.PlafondLimite = Money::fromInt(100);
//   v.DejaDeduit = Money::fromInt(30);
//   v.VentilerBourses();   // 70 on the flat rate, 80 beyond the ceiling
//
// Their operations are virtual so that a test can stand in a recording
// object through the scholarship module's factory members.
#include "foundation/common/constants.h"
#include "platform/base/money.h"
#include <QtCore/QString>
#include <cstdint>

class DataSet;


// The rounding of scholarship amounts: the nearest cent when the
// installation's ArrondiVraiRemisePrincipe rule is on, else ArrondiMontant.
// The rule is the database's, so every workstation finds the same cents.
Money ArrondiBourse(Money montant, Money pourcentage);

class TRemisePrincipe {
public:
  virtual ~TRemisePrincipe() = default;
  // Scholarships that already reduce the base.
  Money Deduit;
  // The ticket and flat-rate amounts that bear the remise.
  Money MontantTicket;
  Money Montant;
  // Percent: 0, 20, 30 or 40.
  int Taux = 0;
  // Montant + MontantTicket - Deduit, set by GetMontantRemise (may be negative).
  Money Base;
  // The remise is paid to the payee instead of deducted.
  bool Paye = false;

  // Base x Taux / 100 rounded as scholarships are, never more than the base;
  // 0 when the base or the rate is not positive.
  virtual Money GetMontantRemise();
};

class TQuotientBourse_custom {
public:
  virtual ~TQuotientBourse_custom() = default;
  Money Deduit;
  Money MontantTicket;
  Money Montant;
  // The working base, what the percentages applied so far left.
  Money Reste;
  bool Paye = false;
  // The percentages apply before the scholarships reduce the base.
  bool AvantVentilation = false;
  bool ForcerDeduction = false;

protected:
  void initialiserReste();
  // One step: the rounded share of the rest, taken off the rest; never more
  // than the rest, whatever the percentage (above 100 % it would pay the
  // family), and nothing at a percentage not positive.
  Money prendre(Money pourcentage);
};

class TQuotientBourses : public TQuotientBourse_custom {
public:
  Money Quotient1, Quotient2, Quotient3, Quotient4;
  Money Deduction1, Deduction2, Deduction3, Deduction4;

  // Each percentage applies to what the previous ones left.
  virtual void Calculer();
  // Index 1 to 4; any other raises "TQuotientBourses : Index hors limite".
  Money GetDeduction(int index) const;
  Money GetTotal() const { return Deduction1 + Deduction2 + Deduction3 + Deduction4; }
};

class TReductionBourses : public TQuotientBourse_custom {
public:
  // BOURSE_INDIV.REDUCTION_BOURSES_DEF, also the code of its line.
  int IdReduction = 0;
  Money Pourcentage;
  Money MontantReduction;
  QString Designation;

  virtual void Calculer();
  Money GetMontantReduction() const { return MontantReduction; }
};

class Tventilation {
public:
  virtual ~Tventilation() = default;

  Money ResteADeduire;
  Money ComplementForce;
  Money AidesForfait;
  Money AidesTicket;
  // Active, unprocessed lines deducted from the wallets; the part of them
  // whose deduction is forced; lines paid to the payee.
  Money BoursesADeduire;
  Money DeductionForcee;
  Money BoursesAVerser;
  // Amount and percentage aids of the quarter; those with a maximum; meal-ticket aids.
  Money Aides;
  Money AidesPlafonnees;
  Money AidesTicketRepas;
  // Scholarships already paid to the family this quarter, and those the
  // three wallets already hold.
  Money DejaVerse;
  Money DejaDeduit;
  // BOURSE_INDIV.DEDUCTION_MONTANT by DEDUCTION_TYPE: 1 "Limitée", 2 "Imposée".
  Money PlafondLimite;
  Money PlafondImpose;
  bool VerserExcedent = false;
  // The fees wallet takes no scholarship.
  bool FraisExclus = false;
  bool AidesApresBourses = false;
  Money AideQFForfait;
  Money AideQFTicket;
  Money SoldeForfait;
  Money SoldeTicket;
  Money SoldeFrais;
  bool ForfaitUtilise = false;
  bool TicketUtilise = false;
  bool FraisUtilise = false;
  // The restaurant service is in use: credit left when the excess is kept
  // goes to the ticket wallet even when no wallet is in use.
  bool RestaurationUtilisee = false;

  Money BoursesForfait;
  Money BoursesTicket;
  Money BoursesFrais;
  Money Excedent;
  Money AidesPlafonneesVentilees;
  Money AidesRestantes;

  virtual void VentilerBourses();
  virtual void VentilerAides();

  Money GetSoldeForfaitApres() const { return SoldeForfait + AidesForfait + AideQFForfait + BoursesForfait; }
  Money GetSoldeTicketApres() const { return SoldeTicket + AidesTicket + AideQFTicket + BoursesTicket; }
  Money GetSoldeFraisApres() const { return SoldeFrais + BoursesFrais; }
  Money GetAidesForfait() const { return AidesForfait + AideQFForfait; }
  Money GetAidesTicket() const { return AidesTicket + AideQFTicket; }
  Money GetTotalBourses() const { return BoursesADeduire + BoursesAVerser; }
  Money GetTotalBoursesVentilees() const { return BoursesForfait + BoursesTicket + BoursesFrais; }
  Money GetMontantAVerser() const;
  Money GetBoursesVersees() const;
  Money GetTotalAidesVentilees() const;
  Money GetTotalAides() const;

protected:
  Money Prendre(Money solde);
  void VentilerAidesPlafonnees();
};

// Reminder codes: a line paying an earlier quarter carries 1100 + its code
// (first quarter) or 1200 + its code (second quarter).
class TRappelBourses {
public:
  static int TypeRappelAucun() { return 0; }
  static int TypeRappelT1() { return 1; }
  static int TypeRappelT2() { return 2; }
  static int GetCodeRappel(int code, int typeRappel);
  struct TCodeDecode {
    int TypeRappel = 0;
    int Code = 0;
  };
  static TCodeDecode DecoderCode(int code);
  static bool IsRappel(int code);
  static int GetTypeRappel(int code);
  static QString GetFiltreBoursesRappel();
};

// One individual's scholarship lines and their sums. The lines (ACTIF,
// AUTRE_BOURSE, BOURSE, PAYE, MONTANT) are a dataset its user fills and
// keeps open; the sums are filled by whoever reads the lines.
class TBourseIndiv {
public:
  virtual ~TBourseIndiv() = default;
  DataSet* Lignes = nullptr;

  // BOURSE_INDIV.REMISE_PRINCIPE (percent) and whether its line is paid.
  int TauxRemisePrincipe = 0;
  bool RemisePrincipePayee = false;
  // Active lines deducted from the wallets, and those paid to the payee.
  Money NonPayees;
  Money Payees;
  // BOURSE_INDIV.DEDUCTION_TYPE and DEDUCTION_MONTANT.
  std::uint8_t DeductionType = 0;
  Money DeductionMontant;
  // The national scholarship and the qualification, entry, merit and
  // boarding premiums (kinds 1, 3, 5, 6, 7): what bears on the remise.
  Money SommeTypes;

  // Clears the sums (the lines stay).
  void Vider();
  // Active other scholarships (and reminder lines when asked), unpaid or paid.
  Money GetAutresBoursesAPayer(bool avecRappels) const;
  Money GetAutresBoursesPayees(bool avecRappels) const;

private:
  Money autresBourses(bool avecRappels, int paye) const;
};
