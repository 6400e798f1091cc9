#pragma once
// The monthly family-quotient procedure: at each change of month every
// active individual's flat-rate wallet of the current quarter (regimes with
// a family-quotient tariff) is recorded for the closing month in
// QFM_MONTANT_DU, optionally with a receipt of the month's amount or of the
// wallet's debt, his aids of the quarter detached and, when asked, his
// wallet's running totals reset. Each individual is one transaction: an
// error rolls his receipt, detachment and reset back, is logged, and the
// run goes on with the next one.
//
//   TQuotientFamilialProcedureMois p;
//   p.Mois = 1; p.TypeEncaissement = 2; p.ModeReglement = 2;
//   p.ChangerMois();              // p.Journal: "Individus traités pour le mois de janvier", ...
//
// The button's whole flow (settings stored, questions, backup, the new
// month) is Executer, headless: the windows give it the month dialog and
// the progress window.
#include "platform/base/money.h"
#include <QtCore/QString>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QStringList>
#include <functional>

class TCalculSoldes;
class TZylClientDataSet;
class TPorteMonnaieForfait;

// The monthly mode's settings: PARAMETRES_GENERAUX and the PARAMETERS value
// "<GLOBAL>" "quotient_familial" / "mode_encaissement".
struct TQuotientMoisReglages {
  bool UseMois = false;
  int MoisCourant = 0;
  int ModeEncaissement = 0;  // MODE_REGLEMENT.ID; 0 none

  // Reads them; a missing or non-numeric payment mode gives 0.
  static TQuotientMoisReglages Charger();
  // Writes MOIS_COURANT and USE_QUOTIENT_FAMILIAL_MOIS, then the payment
  // mode (one transaction), and sets the monthly mode of the family-quotient
  // settings object when it exists.
  void Enregistrer() const;
  // The payment mode alone.
  static void EnregistrerModeEncaissement(int mode);
  // The payment modes offered: id and designation, by designation.
  static QList<QPair<int, QString>> ModesReglement();
};

class TQuotientFamilialProcedureMois {
public:
  // The receipt kinds of the choice "Encaissement à réaliser".
  enum { PasEncaissement = 0, EncaissementMois = 1, EncaissementSolde = 2 };
  static const QStringList& TextesEncaissement();
  // Registry values of the workstation.
  static QString CleSoldeZero() { return QStringLiteral("QuotientFSoldeZero"); }
  static QString CleSauvegarde() { return QStringLiteral("QuotientFsavebase"); }
  static QString CleTypeEncaissement() { return QStringLiteral("QuotientFamilialEncaisseType"); }

  // The receipt's amount: kind 1 the wallet's amount due, kind 2 its debt
  // (-B when its balance B is negative, the scholarships the distribution
  // put on it being inside B), 0 otherwise.
  static Money MontantEncaissement(int type, const TPorteMonnaieForfait& pm);

  // The wallets of the run: active individuals whose regime has a
  // family-quotient tariff, one row per flat-rate wallet of the quarter.
  static QString RequeteIndividus();
  // The grid of "Liste des montants transférés" (year bound as :ANNEE).
  static QString RequeteListeMontants();
  // Opens it on the current school year.
  static void OuvrirListeMontants(TZylClientDataSet& ds);
  // One individual's months, every year, with the receipt's amount as
  // ENCAISSE_MONTANT (the individual's file).
  static void OuvrirMoisIndividu(TZylClientDataSet& ds, int individu);

  // ------------------------------------------------------------ the run
  int Mois = 0;  // the closing month
  int TypeEncaissement = PasEncaissement;
  int ModeReglement = 0;  // 0: the receipt has no mode
  bool SoldeAZero = false;
  bool Sauvegarde = false;
  // The balances engine (the program's shared one when null, else one of
  // the run's own).
  TCalculSoldes* Calcul = nullptr;
  QStringList Journal;
  // The result window (lines, caption, message); AfficheMessage of the
  // message without it.
  std::function<void(const QStringList&, const QString&, const QString&)> AfficherLignes;

  // The receipt kind asked in "Encaissement à réaliser" (preselected from
  // the registry) and confirmed, then stored in the registry. False, after
  // "Traitement annulé", when the choice is not validated or not confirmed:
  // nothing is stored then.
  bool ChoisirEncaissement();
  // Settles the closing month for every wallet of the run; the log in Journal.
  void ChangerMois();
  // The receipt of one wallet (nomPrenom for the log); its id, 0 when the
  // amount is 0. Joins the caller's transaction; raises on an error.
  int EncaisserMois(int individu, const QVariant& badge, const QString& nomPrenom, const QString& tire,
                    const TPorteMonnaieForfait& pm);
  // The backup of the database and its archive copy
  // "cloture/Cloture.Mois.<m>.<year>.gdb", registered in BASE_SAVED (type 2).
  static void SauvegarderBase(int mois);

  // "lancer la procédure": stores the settings, confirms, asks the new
  // month (choisirMois gets the one offered, the next one, and returns it
  // or 0 to cancel), backs the base up when asked (through progression),
  // settles the closing month, then makes the new month current. False
  // when cancelled; errors of the backup reach the caller before any row.
  bool Executer(const std::function<int(int propose)>& choisirMois,
                const std::function<void(const std::function<void()>&)>& progression = {});
};
