#pragma once
// Two requests the access checks weigh: the yearly ceiling of an
// individual's ticket-meal consumption (PARAM_APPLI.LIMITE_CONSO = 1) and
// one demand at a photocopier.
//
//   TLimiteConso limite(annee, individu, dataset);
//   Money accorde = limite.GetMontantAutorise(prix);   // 0 once the ceiling is passed
#include "platform/base/money.h"
#include <QtCore/QString>

class IZylDataset;

// The ceiling is a sum, not a minimum: the regime's limit adjusted by the
// division's and the individual's, either of which may be negative.
class TLimiteConso {
public:
  // Reads the three limits and the consumption of the year's ticket
  // wallets (service 1, sub-service 2) on `dataset`. An error keeps what
  // was read, the rest 0, and is logged; in debug mode it is raised.
  TLimiteConso(int annee, int individu, IZylDataset& dataset);
  TLimiteConso() = default;

  Money LimiteRegime;
  Money LimiteDivision;
  Money LimiteIndividu;
  Money ConsommeAnnee;

  // Rounded sum of the three limits.
  Money GetLimite() const;
  // Rounded limit less the consumption; below 0 once it is passed.
  Money GetReste() const;
  // The amount when it fits in what is left, else what is left; 0 when
  // nothing is left.
  Money GetMontantAutorise(Money montant) const;
  QString FormaterMontant(Money montant) const;
};

class TPhotocopiePassage {
public:
  int NbDemandees = 0;
  int GratuitRestant = 0;
  Money TarifUnitaire;
  // Copies the wallet's balance can pay.
  int NbPayables = 0;
  // The balance limits the copies (the wallet is under a prepayment rule).
  bool Controle = false;
  // The asked number must be allowed in full.
  bool NbImpose = false;

  int GetNbGratuits() const;
  int GetNbPayants() const;
  Money GetMontant() const;
  // -1 without control (no limit); else the free and payable copies, less
  // the asked ones when `net`.
  int GetNbPossibles(bool net) const;
};
