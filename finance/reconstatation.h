#pragma once
// The regime periods of a quarter: an individual who changes regime inside
// a quarter has up to three periods (RECONSTATATION.REGIME1..3, JOUR1..3,
// MONTANT1..3), each with the remittance orders recorded for its regime,
// and the orders that belong to none of them.
//
//   TReconstatationList periodes;
//   periodes.Load(connection, individu);       // the current quarter's row
//   if (periodes.HasJours()) regime = periodes.GetDernierRegime();
#include "platform/base/money.h"
#include <QtCore/QString>
#include <array>
#include <memory>
#include <vector>

class QObject;

// One remittance order: a reduction of the flat rate for days not eaten
// (a FINANCES movement and its VENTILATION line on the flat-rate wallet).
class TRemiseOrdre {
public:
  int Jours = 0;         // FINANCES.NB_JOURS
  Money Montant;         // VENTILATION.MONTANT
  QString Motif;         // FINANCES.REFERENCE
  int Regime = 0;        // FINANCES.REGIME
  QString RegimeDesignation;
};

using TListeRemisesOrdre = std::vector<std::unique_ptr<TRemiseOrdre>>;

class TReconstatation {
public:
  int Regime = 0;
  // Rounded to the cent.
  Money Montant;
  int Jours = 0;
  TListeRemisesOrdre RemisesOrdre;

  int GetJoursRemisesOrdre() const;
  Money GetMontantRemisesOrdre() const;
  // Regime, amount and days; the orders stay where they are.
  void Copier(const TReconstatation& source);
};

class TReconstatationList {
public:
  // The period of slot 1 to 3, created empty when missing and `creer`;
  // nullptr outside 1..3 or for an empty slot not to be created.
  TReconstatation* GetPeriode(int index, bool creer = false);
  const TReconstatation* GetPeriode(int index) const;
  // 0 outside 1..3 or for an empty slot.
  int GetRegime(int index) const;
  Money GetMontant(int index) const;
  bool HasJours() const;
  // 0 when no period has days; else the regime of the last period whose
  // amount is above 0. The missing periods are created on the way.
  int GetDernierRegime();
  // The orders of the periods; those without a period are not counted.
  Money GetTotalRemisesOrdre() const;
  void Clear();
  // Clears, then reads the individual's row of the current quarter and year
  // on a dataset of `connection` (nullptr: the program's): period n is set
  // where MONTANT<n> is not 0. No row leaves the list empty.
  void Load(QObject* connection, int individu);
  // The present periods of `source` (created here when missing), without orders.
  void CopierPeriodes(const TReconstatationList& source);

  // Orders whose regime is none of the periods' or is null.
  TListeRemisesOrdre RemisesOrdreSansPeriode;

private:
  std::array<std::unique_ptr<TReconstatation>, 3> periodes_;
};
