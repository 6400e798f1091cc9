#pragma once
// The scholarship data module as the finance core sees it: the scholarship
// settings (PARAM_BOURSES, read for real), the individual's scholarship and
// aid totals of the quarter, his BOURSE_INDIV values, the reductions, and
// the operations the balances engine calls in turn (ChargerIndividu …
// CalculerBoursesIndividu). Until the scholarships subsystem fills them,
// those operations read and write no line and every total is 0; the
// boarding-premium count is the real one.
//
// Every computation takes fresh calculation objects from the factory
// members (CreerVentilation …): a test derives from this class to record
// what the engine asks and to hand it objects of its own.
//
//   TBourseDM bourses(nullptr, nullptr, false);   // a private module
//   bourses.ChargerIndividu(individu);
//   auto v = bourses.CreerVentilation();
#include "aids/bourses.h"
#include "platform/base/money.h"
#include <QtCore/QObject>
#include <QtCore/QList>
#include <memory>
#include <optional>

class SqlConnection;
class TZylClientDataSet;

class TBourseDM : public QObject {
public:
  // `connection`: an SqlConnection or IBDatabase; nullptr uses the
  // program's connection. `duProgramme` false: a module of its own (a
  // private balances engine's) that leaves the program's module in place.
  explicit TBourseDM(QObject* owner = nullptr, QObject* connection = nullptr, bool duProgramme = true);
  ~TBourseDM() override;

  // Some regime carries the boarding premium (REGIME.PRIMEINTERNAT = 1).
  bool PrimeInternatExiste = false;

  // The individual's scholarship total (0 until the subsystem comes).
  Money TotalBourses() const;
  // Takes the division's cycle (nothing until the subsystem comes).
  void ChangerDivision(int division);
  // Counts the regimes with the boarding premium again.
  void RecompterPrimeInternat();

  // ------------------------------------------------------------ settings (PARAM_BOURSES)
  // A missing column reads false or 0.
  bool UseQuotientBourse = false;      // USE_QUOTIENT_BOURSE
  bool UseAidesPourcent = false;       // USE_AIDES_POURCENT
  bool UseAideTicketRepas = false;     // USE_AIDE_TICKET_REPAS
  bool QuotientBeforeVentil = false;   // QUOTIENT_BEFORE_VENTIL
  bool ForcerDeductionQuotient = false;
  bool UseReductionBourses = false;    // USE_REDUCTION
  bool FraisPaye = false;              // FRAISPAYE: the fees wallet takes no scholarship
  bool RemisePrincipePaye = false;     // REMISEPRINCIPEPAYE
  // AIDES_DEDUIT_APRES_BOURSES and whether the column exists at all.
  bool AidesDeduitApresBourses = false;
  bool AidesDeduitApresBoursesExiste = false;
  int ExonerationId = 0;
  int ExonerationFullId = 0;
  // Reads the settings again.
  void ChargerParametres();
  // The condition on BOURSE_INDIV (named, never aliased) that makes a
  // scholarship holder under the settings of the database now: part, rate,
  // remise de principe, and the quotients when they are in use.
  QString GetConditionBoursier();

  // ------------------------------------------------------------ the loaded individual
  int Individu = 0;
  // The quarter's totals of his lines and aids.
  Money BoursesPayees;           // active, unprocessed, paid to the payee
  Money BoursesNonPayees;        // active, unprocessed, deducted from the wallets
  Money BoursesDeductionForcee;  // the part of those whose deduction is forced
  Money BoursesRemisePrincipe;   // the scholarships that bear on the remise de principe
  Money AidesPlafonnees;         // sum of the aids' montant_max
  Money AidesTicketRepas;

  // His BOURSE_INDIV row; Existe false without one.
  struct TBourseIndivValeurs {
    bool Existe = false;
    int DeductionType = 0;
    Money DeductionMontant;
    bool PayeExcedant = false;
    int RemisePrincipe = 0;
    Money Quotient1, Quotient2, Quotient3, Quotient4;
    int ReductionBoursesDef = 0;
  };
  TBourseIndivValeurs BourseIndiv;

  // The reductions (BOURSES_DEF rows with a REDUCTION).
  struct TReduction {
    int Id = 0;
    Money Reduction;
    QString Designation;
    bool Paye = false;
  };
  QList<TReduction> Reductions;
  std::optional<TReduction> TrouverReduction(int id) const;

  // The individual's aids of the quarter: MONTANT, MONTANT_MAX,
  // DATE_ATTRIBUTION and ID, in attribution date then id order. Rows are
  // edited and posted by the balances engine, applied by this module.
  TZylClientDataSet& AidesIndivCDS() { return *aidesIndivCds_; }
  // "ExecuteCDS" when the module's query dataset is not on that connection,
  // else "" (the aids' rows live in memory).
  QString JeuHorsConnexion(const SqlConnection* connexion) const;

  // ------------------------------------------------------------ what the balances engine calls
  virtual void ChargerIndividu(int individu);
  virtual void MajLigneRemisePrincipe(bool paye, Money montant);
  virtual void CalculerAidesPourcent(Money base);
  virtual void CalculerAidesTicketRepas();
  virtual void EcrireQuotientBourses(TQuotientBourses& quotient);
  virtual bool UseReduction() const;
  virtual void EcrireReductionBourse(TReductionBourses& reduction);
  // EXONERATION_ID or EXONERATION_FULL_ID is set.
  virtual bool AvecExoneration() const;
  virtual void AppliquerExoneration(Money soldeRestauration);
  virtual bool IsBourseTraitee(int code) const;
  virtual bool EstReductionTraitee(int code) const;
  virtual Money GetTotalAides() const;
  virtual void CalculerBoursesIndividu();

  // ------------------------------------------------------------ fresh objects for each computation
  virtual std::unique_ptr<Tventilation> CreerVentilation();
  virtual std::unique_ptr<TRemisePrincipe> CreerRemisePrincipe();
  virtual std::unique_ptr<TQuotientBourses> CreerQuotientBourses();
  virtual std::unique_ptr<TReductionBourses> CreerReductionBourses();

protected:
  TZylClientDataSet& executeCds() { return *executeCds_; }
  // Empties the individual's totals, values and aids.
  void viderIndividu();

private:
  void creerAidesIndiv();
  std::unique_ptr<TZylClientDataSet> executeCds_;
  std::unique_ptr<TZylClientDataSet> aidesIndivCds_;
  bool duProgramme_;
};

// The program's module (set by its constructor, cleared by its destructor).
TBourseDM* BourseDM();
