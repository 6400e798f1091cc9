#pragma once
// Stand-in for the family-quotient aid computation until the aids
// subsystem brings it: the main window allows it to write individual aids;
// the stand-in only keeps the answer.
#include "aids/quotient/quotient_familial_base.h"
#include "platform/base/money.h"
#include <QtCore/QList>

class TQuotientFamilialAide : public TQuotientFamilialBase {
public:
  static void SetEcrireAidesIndiv(bool ecrire) { ecrireAidesIndiv() = ecrire; }
  static bool EcrireAidesIndiv() { return ecrireAidesIndiv(); }

  // ------------------------------------------------------------ what the wallet module reads
  // The stand-in computes nothing: every amount is 0 and every flag false
  // until the aids subsystem brings the computation; a test scripts a
  // subclass to give the wallet module its figures.
  explicit TQuotientFamilialAide(QObject* owner = nullptr);
  ~TQuotientFamilialAide() override;

  // The flags of one sub-service's tariff (flat rate or ticket) for the
  // individual computed.
  struct TDrapeauxTarif {
    bool TarifQuotient = false;      // the family-quotient tariff applies
    bool TarifExiste = false;
    bool PrepaiementRegime = false;  // the tariff wants prepayment
    bool TarifMultiple = false;
  };
  // A flat-rate prestation of the computation with its amount for the quarter.
  struct TMontantPrestation {
    int Prestation = 0;
    int Regime = 0;
    Money Montant;
  };

  // The individual of the last computation (0: none).
  int IndividuCalcule = 0;
  // The individual is a collège pupil (priced at his tranche amount).
  bool Collegien = false;
  TDrapeauxTarif TarifsForfait;
  TDrapeauxTarif TarifsTicket;
  QList<TMontantPrestation> MontantsForfait;
  // The individual's flat-rate and ticket brackets (QUOTIENT_FAMILIAL ids), 0
  // when he has none of that kind.
  int TrancheForfait = 0;
  int TrancheTicket = 0;

  // Forgets the last computation.
  virtual void Reinitialiser();
  virtual void CalculerIndividu(int individu);
  virtual Money GetMontantForfait() const { return Money(); }
  Money GetAideForfait() const override { return Money(); }
  virtual Money GetAideTicket() const { return Money(); }
  // The family-quotient price of one ticket meal.
  virtual Money GetPrixTicket() const { return Money(); }
  // The family-quotient price of a ticket passage on that prestation (0
  // when the prestation is not in the computation): what the access
  // decision checks against the wallet.
  virtual Money GetPrixTicketPrestation(int prestation) const {
    (void)prestation;
    return Money();
  }
  // The ticket price less the tranche amount per meal when both are non-zero
  // and the tranche amount is lower, else 0.
  virtual Money GetAideRepas() const { return Money(); }
  // The amount of tranche zero of that kind (1 flat rate).
  virtual Money GetMontantTrancheZero(int genre) const;

private:
  static bool& ecrireAidesIndiv() {
    static bool e = false;
    return e;
  }

public:
  // The individual's tranche amount of the kind, this year or the year
  // before: the base's reading; virtual so that a test scripts them.
  virtual Money GetMontantTrancheIndividu(int individu, int genre) const {
    return TQuotientFamilialBase::GetMontantTrancheIndividu(individu, genre);
  }
  virtual Money GetMontantTrancheIndividuAnneePrecedente(int individu, int genre) const {
    return TQuotientFamilialBase::GetMontantTrancheIndividuAnneePrecedente(individu, genre);
  }
};
