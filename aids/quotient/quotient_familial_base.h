#pragma once
// What every family-quotient computation stands on: the current year's
// tranches, the tranche amount of one individual, the names of tranches and
// the copy of a year's tranches onto another; and the current month of the
// monthly mode.
//
//   TQuotientFamilialBase qf;
//   Money prix = qf.GetMontantTrancheIndividu(individu, TQuotientFamilialBase::Ticket);
//   TQuotientFamilialBase::CopierTranchesAnneeSuivante(0);   // this year onto the next one
#include "platform/base/money.h"
#include <QtCore/QObject>
#include <QtCore/QString>
#include <memory>

class TZylClientDataSet;

class TQuotientFamilialBase : public QObject {
public:
  // The kinds of amount: the flat rate of a day, the price of a ticket meal.
  static constexpr int Forfait = 1;
  static constexpr int Ticket = 2;

  explicit TQuotientFamilialBase(QObject* owner = nullptr);
  ~TQuotientFamilialBase() override;

  // Read at creation.
  int Annee = 0;
  int Trimestre = 0;
  // The tranches' saves counted when they were read (VersionTranchesQuotient,
  // aids/quotient/quotient_familial_periode.h).
  int VersionTranches = 0;

  // The current year's tranches by ID (closed on a schema without
  // designations); last year's when boarders pay last year's tariff.
  TZylClientDataSet& Tranches() const { return *tranches_; }
  TZylClientDataSet* TranchesAnneePrecedente() const { return tranchesPrecedentes_.get(); }

  // MONTANT_TICKET for kind 2, else MONTANT, of the individual's tranche in
  // the object's year (or the year before); 0 without tranche or row.
  Money GetMontantTrancheIndividu(int individu, int genre) const;
  Money GetMontantTrancheIndividuAnneePrecedente(int individu, int genre) const;
  // The flat-rate amount of the last computation over the remise-de-principe prestations.
  Money GetMontantRemisePrincipe() const { return MontantRemisePrincipe; }
  // The flat-rate aid of the last computation; none here.
  virtual Money GetAideForfait() const { return Money(); }

  // "Aucun" for 0, "A" to "N" for 1 to 14, else the number.
  static QString GetNomTranche(int numero);
  // Empty for 0, else the letter (1 is A), "TRANCHE " in front when asked.
  static QString GetLettreTranche(int numero, bool prefixe);

  // Each tranche of the source year onto the target year: updated when the
  // target has it, added otherwise; target rows without source stay. The
  // amounts only when asked. One transaction.
  static void CopierTranches(int anneeSource, int anneeCible, bool avecMontants);
  // That year (0: the current one) onto the next one, with amounts.
  static void CopierTranchesAnneeSuivante(int annee);
  // The previous year onto the current one.
  static void CopierTranchesAnneePrecedente(bool avecMontants);

protected:
  Money MontantRemisePrincipe;

private:
  Money montant(int individu, int annee, int genre) const;

  std::unique_ptr<TZylClientDataSet> scratch_;
  std::unique_ptr<TZylClientDataSet> tranches_;
  std::unique_ptr<TZylClientDataSet> tranchesPrecedentes_;
};

struct TQuotientFamilialMois {
  // Writes PARAMETRES_GENERAUX.MOIS_COURANT; -1 moves the stored month on
  // (June to August give September, December January).
  static void SetMoisCourant(int mois);
  // The month after that one: June to August give September, December
  // January (0, no month yet, gives January).
  static int MoisSuivant(int mois);
};
