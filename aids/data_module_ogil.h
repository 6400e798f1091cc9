#pragma once
// The OGIL link's data: its reference lists (justification types, pupil
// regimes, statuses), the current year's tranches and the bulk operations on
// the registrations (OGIL_INDIVIDU): creating the missing ones, naming their
// operator, moving them to the next quarter, and bringing the individuals'
// tranches in line with them. One instance for the run.
//
//   TDataModuleOGIL& ogil = TDataModuleOGIL::Instance();
//   DataSet& changes = ogil.GetIndividusTrancheAMettreAJour();   // those whose tranche changed
#include "platform/base/money.h"
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class DataSet;
class IZylDataset;
class TZylClientDataSet;

class TDataModuleOGIL : public QObject {
public:
  explicit TDataModuleOGIL(QObject* owner = nullptr);
  ~TDataModuleOGIL() override;

  // The one instance, created on first use (owner: the application).
  static TDataModuleOGIL& Instance();
  static bool Existe();
  // Frees it (end of run; each test case starts without one).
  static void Liberer();

  // The reference lists (closed when the database lacks them), the current
  // year's tranches, and the two working lists.
  TZylClientDataSet& OGIL_TYPE_JUST_QF_CDS() const { return *typesJustificatif_; }
  TZylClientDataSet& OGIL_REGIME_ELEVE_CDS() const { return *regimesEleve_; }
  TZylClientDataSet& OGIL_STATUT_CDS() const { return *statuts_; }
  TZylClientDataSet& QuotientFamilialCDS() const { return *tranches_; }
  TZylClientDataSet& CDS() const { return *cds_; }

  // The current year and quarter, read again by each bulk operation (a
  // closing may have opened new ones since the module was made).
  int AnneeCourante = 0;
  int TrimestreCourant = 0;
  // Reads the current year and quarter and the current year's tranches
  // again (after a closing, or a change in the tranches' window).
  void Actualiser();
  // Actualiser on the instance, when there is one.
  static void ActualiserSiExiste();

  // The designation of the tranche, or "Tranche non existante <id>".
  QString GetTrancheDesignation(int tranche) const;
  // MONTANT for kind 1, MONTANT_TICKET otherwise; 0 when the tranche is missing.
  Money GetTrancheMontant(int tranche, int genre) const;
  // The label of the justification code; empty when unknown.
  QString GetTypeJustificatifLibelle(const QString& code) const;
  // The base meal price (tranche 0) of the current year; 0 when none.
  static Money GetMontantTicketTrancheZero(IZylDataset& dataSet);

  // Every registration without operator (all years) receives the names.
  void SetNomUtilisateur(const QString& nom, const QString& prenom);
  // Asks the operator's names, then names the registrations. False when the
  // user gave no name: nothing is written.
  bool SaisirUtilisateurOGIL();
  // The registrations of the current year that active individuals lack:
  // their tranche (0 when none), "SAN_JUS" for no tranche, 0 or 10, else
  // "ATT_JUS". One write.
  void CreerOgilIndividus(const QString& nom, const QString& prenom);
  // Asks for confirmation and the operator's names, then creates the
  // missing registrations behind the waiting window.
  void AttribuerTypesJustificatif();
  // The annual step: every ordinary tranche becomes the last ordinary one,
  // every collège tranche the last one (the procedure then aligns them).
  void ReinitialiserTranchesIndividus();
  // The previous quarter's registrations of the current year move to the
  // current quarter; refused in quarter 1.
  void ReporterOgilIndividusTrimestre();
  // The registered individuals on an OGIL regime whose tranche the database
  // procedure changed (CDS filtered on PasBon = 1, with the former and the
  // new designations in qfPasBon and qfBon).
  DataSet& GetIndividusTrancheAMettreAJour();
  // The same individuals whose OGIL flat-rate tranche differs from theirs.
  DataSet& GetIndividusTrancheOgilDifferente();

  // The operator's names as the main window asks them: (caption, prompt,
  // default) to the text typed, empty when cancelled. Set by the interface.
  using SaisieTexte = std::function<QString(const QString&, const QString&, const QString&)>;
  static void SetSaisieTexte(SaisieTexte saisie);

  // The OGIL tariff tranches: "select * from OGIL_TRANCHE_TARIF order by code".
  DataSet& ListeTranches();

private:
  void lirePeriode();
  DataSet& listeAComparer(const std::function<int(int individu)>& trancheAttendue);

  std::unique_ptr<TZylClientDataSet> typesJustificatif_, regimesEleve_, statuts_, tranches_, trancheTarif_, cds_,
      cds2_;
};

// The OGIL steps of the closings, in the closing's transaction.
struct TOGILCloture {
  // The registrations of quarter n - 1 move to the quarter n just opened;
  // then the tranches are brought in line.
  static void ClotureTrimestrielle(IZylDataset& dataSet, int trimestre);
  // Every tranche back to the last one, then brought in line.
  static void ClotureAnnuelle();
};
