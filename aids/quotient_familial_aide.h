#pragma once
// Stand-in for the family-quotient aid computation until the aids
// subsystem brings it: the main window allows it to write individual aids;
// the stand-in only keeps the answer.
#include "platform/base/money.h"

class TQuotientFamilialAide {
public:
  static void SetEcrireAidesIndiv(bool ecrire) { ecrireAidesIndiv() = ecrire; }
  static bool EcrireAidesIndiv() { return ecrireAidesIndiv(); }

private:
  static bool& ecrireAidesIndiv() {
    static bool e = false;
    return e;
  }

public:
  // What the flat rate of a number of days reads of the computation
  // (stand-in: it computes nothing, every amount 0 and every flag false;
  // tests derive a scripted one).
  virtual ~TQuotientFamilialAide() = default;
  // The individual computed last (0: none) and whether he is a collège pupil.
  int IndividuCalcule = 0;
  bool Collegien = false;
  virtual void CalculerIndividu(int individu) {
    IndividuCalcule = individu;
    Collegien = false;
  }
  // The amount of tranche zero of the kind (1 flat rate, 2 ticket).
  virtual Money GetMontantTrancheZero(int genre) const {
    (void)genre;
    return Money();
  }
  // The individual's tranche amount of the kind, this year or the year
  // before (the tranche amounts of TQuotientFamilialBase once the
  // computation stands on it).
  virtual Money GetMontantTrancheIndividu(int individu, int genre) const {
    (void)individu;
    (void)genre;
    return Money();
  }
  virtual Money GetMontantTrancheIndividuAnneePrecedente(int individu, int genre) const {
    (void)individu;
    (void)genre;
    return Money();
  }
};
