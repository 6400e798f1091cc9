#pragma once
// The two maps the OGIL exports read: each regime's OGIL pupil regime code
// (REGIME.REGIME_OGIL, a CODE of OGIL_REGIME_ELEVE) and each division's OGIL
// pupil status (DIVISION.OGIL_STATUT, a STATUT of OGIL_STATUT).
//
//   TOgilRegimesDM r;                  // regimes and codes
//   r.Regimes().Locate("ID", 3);
//   r.EcrireRegimeOgil("DP4");         // "" writes null: the regime leaves the exports
//
//   TOgilDivisionStatutDM d;
//   d.AppliquerStatut("SCOL", {"12", "14"});   // "" for "Aucun"
#include "foundation/data/zyl_client_dataset.h"
#include <QtCore/QStringList>

class TOgilRegimesDM {
public:
  explicit TOgilRegimesDM(QObject* connexion = nullptr);
  // "select id, designation, REGIME_OGIL from REGIME order by designation "
  TZylClientDataSet& Regimes() { return regimes_; }
  // The OGIL codes as ID and DESIGNATION, by code.
  TZylClientDataSet& Codes() { return codes_; }
  // The current regime's code, written at once; empty writes null.
  void EcrireRegimeOgil(const QString& code);

private:
  TZylClientDataSet regimes_;
  TZylClientDataSet codes_;
};

class TOgilDivisionStatutDM {
public:
  explicit TOgilDivisionStatutDM(QObject* connexion = nullptr);
  // The statuses as ID and DESIGNATION.
  TZylClientDataSet& Statuts() { return statuts_; }
  // The divisions but the TEMPO ones, as ID, DESIGNATION ("designation" +
  // two blanks + status) and OGIL_STATUT, grouped by status.
  TZylClientDataSet& Divisions() { return divisions_; }
  void RelireDivisions();
  // Gives the ticked divisions (ids) the status ("" for none), in one
  // transaction, never a TEMPO division; then reads the list again.
  // Raises "Aucune division sélectionnée" when no id is given.
  void AppliquerStatut(const QString& statut, const QStringList& ids);

private:
  QObject* connexion_;
  TZylClientDataSet statuts_;
  TZylClientDataSet divisions_;
};
