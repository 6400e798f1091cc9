#pragma once
// The regime editor's rules that need no window: which of its controls an
// installation shows, and the deletion of a regime with everything that is
// deleted with it.
#include <QtCore/QSet>
#include <QtCore/QString>

class TZylClientDataSet;

// What the installation uses, read when the editor is created.
struct TContexteRegime {
  QSet<int> ServicesUtilises;
  bool Isc = false;                // PARAMETRES_GENERAUX.ISC: imported regime codes
  bool TableSconet = false;        // REGIME_SCONET could be read
  bool QuotientFamilialOgil = false;
  bool LimiteConso = false;        // PARAM_APPLI.LIMITE_CONSO = 1
  bool QuotientFamilial = false;
  bool ColonneQuotientAffiche = false;  // REGIME.QUOTIENT_FAMILIAL_DISPLAYED exists
  bool BoissonAdd = false;
  bool SuspensionNotActif = false;  // PARAM_APPLI.SUSPENSION_NOT_ACTIF not 0
  bool CompteurMidiSoir = false;
  bool AntiPassBack = false;        // a reader with ANTI_PASS_BACK_SEC > 0
  bool TauxTva = false;             // TAUX_TVA has at least one rate
};

struct TVisibiliteRegime {
  bool DroitsConstates = true;
  bool PrimeInternat = true;
  bool ResaMultiple = true;
  bool PassagesResto = true;
  bool PassagesCafeteria = true;
  bool PassagesAcces = true;
  bool PassagesPhotocopie = true;
  bool BoiteQuotient = true;  // the family-quotient display box
  bool CheckQuotientFamilial = true;
  bool QuotientAffiche = true;  // "Afficher le "Quotient familial" dans la fiche individuelle"
  bool ComboForfait = true;
  bool ComboTypePaiement = true;
  bool LookupCode = true;
  bool EditGep = true;
  QString LabelCode;
  bool BoissonAdd = true;
  bool PageProduits = true;
  bool PageSuspensions = true;
  bool DebitResa = true;
  bool ResaBloquant = true;
  bool NPassagesSemaine = true;
  bool LimiteConso = true;
  bool AntiPassBack = true;
  bool ComboTva = true;
  QString LabelTva;
  QString LabelTarifCafet;
};

// The controls shown, from what the installation uses and the columns its
// database has.
TVisibiliteRegime VisibiliteRegime(const TContexteRegime& c);

// The log line of a regime's deletion.
QString LigneJournalSuppressionRegime(const QString& designation);

// Deletes the regime with its suspensions (and their switch-offs for
// individuals of other regimes), its product fees, its individuals, its
// access rules (with their readers) and its tariffs (with their month
// counts), in one transaction on `requete` (the caller's when one is
// running): no row is left naming the regime.
void SupprimerRegime(TZylClientDataSet& requete, int regime);
