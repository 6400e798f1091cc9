#pragma once
// The payment of one individual's scholarship lines of the quarter: the
// chosen lines are marked processed in BOURSES, distributed again over his
// wallets with only those lines, and written as receipts: one "Virement
// bourse" (TYPE_ENREG 8) per wallet that takes scholarship money and one
// "Paiement bourse" (TYPE_ENREG 5) for what goes to his scholarship payee
// (INDIVIDU.RESPONSABLE_BOURSE).
//
//   TPaiementBourse paiement(CalculSoldes());
//   paiement.TypesChoisis = {BourseNationale, AutreBourse};
//   paiement.TraiterDeductions = true;
//   if (paiement.Verifier(individu)) paiement.Payer(individu);   // Payer raises on failure
//   else lignes << paiement.GetLignesAnomalies();
//
// Verifier writes nothing (what the computation makes is rolled back).
// Payer is one transaction: the marks, the receipts and their lines, and
// any wallet or fee line made on the way are all kept or none is; a failure
// adds Erreur_Traitement to the anomalies.
#include "aids/bourse_dm.h"
#include "aids/reglement_info.h"
#include "foundation/common/constants.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QList>
#include <functional>
#include <QtCore/QStringList>

class TCalculSoldes;

// The kind of box that chooses a line: an other scholarship (AUTRE_BOURSE
// 1) is kind 0, the individual's reduction line 12, the codes 1 to 11 their
// own kind, a reminder (1100 + code, 1200 + code) its code's kind; any
// other code kind 0.
int TypeBoursePaiement(const TBourseDM::TLigne& ligne, int reductionIndividu);
// The kind is among the chosen ones.
bool TypeBourseDansTableau(const TArrayTypeBourse& types, int type);

class TPaiementBourse {
public:
  // Reads the quarter, the year and PARAM_APPLI.ON_ANCIENNE_CREANCE (false
  // when it cannot be read). `calcul`: the balances engine the payment
  // loads the individual with (its modules on the program's connection).
  explicit TPaiementBourse(TCalculSoldes* calcul);

  ArrayAnomaliePaiement Anomalies;
  int IdFinances = 0;     // the last FINANCES row written
  int IdVentilation = 0;  // the last VENTILATION row written
  DateTime DatePaiement;
  QStringList IdsTraites;  // BOURSES ids processed by the current payment
  bool VerifierSeulement = false;
  bool APayer = false;     // something goes to the payee
  bool AncienneCreance = false;
  // Workstation setting Affichage/TraiterBoursesDeductibleSeparemment: the
  // deducted lines follow the chosen kinds too.
  bool DeductionsParType = false;
  int Individu = 0;
  TCalculSoldes* Calcul = nullptr;
  Money ADeduire, DeductionForcee, AVerser;
  TIndividuReglementInfo Info;
  TArrayTypeBourse TypesChoisis;
  bool TraiterDeductions = false;
  // Shown a row the database refused while paying (the payment is rolled
  // back whatever it answers): the form's update-error dialog in debug mode.
  std::function<void(const UpdateError& refus)> SurRefusEcriture;
  int Trimestre = 0;
  int Annee = 0;

  // Checks the payment of the individual without writing anything; false
  // with the anomalies when it would fail.
  bool Verifier(int individu);
  // Pays; raises EPaiementBourse (or the server's error) on failure, with
  // nothing of this individual written.
  void Payer(int individu);
  // One line per anomaly: the badge on 6 characters (blank here), " ", the
  // name on 25, " :" and the anomaly's name.
  QStringList GetLignesAnomalies() const;

  // The payee through INDIVIDU.RESPONSABLE_BOURSE; Individu_Manquant and
  // EPaiementBourse when the individual cannot be read.
  void ChargerBeneficiaire(int individu);

  // The writing steps of a payment, in the transaction the caller has open.
  // One receipt of `montant`: with the old-debt setting a restaurant amount
  // first settles the closed negative wallets of the sub-service, oldest
  // first; the rest goes on `porteMonnaie` (0: the wallet of the quarter,
  // the year with quarter 0 for the fees, made when missing).
  void Verser(int typeEnreg, int service, int sousService, Money montant, int porteMonnaie = 0,
              int pmFraisDetail = 0);
  // The fees' share: per owing fee line when it covers them all or only one
  // is owed, else all of it on the fees wallet without a line.
  void VerserFrais(Money montant);

private:
  void traiter();
  void marquerLignes(const QList<TBourseDM::TLigne>& lignes);
  void ligneVentilation(int porteMonnaie, Money montant, int service, int pmFraisDetail);
  TZylClientDataSet scratch_, finances_, ventilation_;
};
