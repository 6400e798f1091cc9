#pragma once
// The rules of the reference-table editors that need no window: the fee
// products' amount carried to the individuals, the protected payment mode,
// the bank-code choice, the main establishment, the reader's service
// settings and its touch panel, the division's OGIL status and the
// deletion of a division with its individuals.
#include "platform/base/money.h"
#include <QtCore/QSet>
#include <QtCore/QString>

class TZylClientDataSet;

// ------------------------------------------------------------ fee products
// The longest designation of a fee product.
constexpr int LongueurMaxDesignationFrais = 40;
// "update FRAIS_LIEN set montant=" + amount + " where FRAIS=" + id: every
// individual's line of the product takes the new amount.
void MettreAJourMontantFraisLien(TZylClientDataSet& requete, int frais, Money montant);

// ------------------------------------------------------------ payment modes
// The direct-debit mode, which is neither deleted nor renamed.
QString DesignationModePrelevement();
bool EstModePrelevement(const QString& designation);

// ------------------------------------------------------------ bank codes
enum class ChoixCodeBanque { Rien, Prendre, Demander };
// What a code chosen in the lookup does to an organisation's code: nothing
// (none chosen, or the same), taken (none yet), or asked first (another).
ChoixCodeBanque ChoisirCodeBanque(const QString& actuel, int choisi);
// The 5-digit form of a bank code.
QString CodeBanqueTexte(int code);

// ------------------------------------------------------------ establishments
// PARAMETRES_GENERAUX.MAIN_ETABLISSEMENT becomes `etablissement` when it is
// still 0 (or null): the first establishment saved is the main one. True
// when it changed.
bool DevenirEtablissementPrincipal(TZylClientDataSet& requete, int etablissement);

// ------------------------------------------------------------ readers
struct TVisibiliteLecteur {
  bool Acces = false;         // group "Service accès", no-record box, zones, anti-pass-back
  bool Reservation = false;   // group "Réservation"
  bool Prestation = false;    // group "Réservation et cafétéria (facultatif)"
  bool Boisson = false;       // "Imprimer un ticket \"boisson\""
};
// The groups shown for a reader of `service`: 1 the drinks box when the
// option is on, 3 access, 4 reservation and prestation, 5 prestation.
TVisibiliteLecteur VisibiliteLecteur(int service, bool boissonActif);
// "update LECTEUR_TOUCHPANEL set DO_MAJ_CONFIG = 1 where id = " + id: the
// reader's touch panel reloads its configuration. An error is ignored
// (false).
bool DemanderMajConfigLecteur(TZylClientDataSet& requete, int lecteur);

// ------------------------------------------------------------ divisions
// The OGIL status is offered (combo and label) when the OGIL link is on and
// the division's establishment is not a college.
bool StatutOgilVisible(bool ogilActif, bool etablissementCollege);
// A division must have an OGIL status when the link is on, its designation
// does not contain "TEMPO" and its establishment is not a college.
bool StatutOgilRequis(bool ogilActif, const QString& designation, bool etablissementCollege);
// What the installation and the workstation allow the divisions editor.
struct TContexteDivision {
  QSet<int> ServicesUtilises;
  bool BoursesGerees = true;        // PARAM_APPLI.bourse_not_actif is 0 or absent
  bool SuspensionNotActif = false;  // PARAM_APPLI.SUSPENSION_NOT_ACTIF exists and is not 0
  bool LimiteConso = false;         // PARAM_APPLI.LIMITE_CONSO exists and is 1
  bool OgilActif = false;           // PARAMETRES_GENERAUX.USE_QUOTIENT_FAMILIAL_OGIL = 1
  bool VieScolaire = false;         // a school-life workstation, with its PARAM_VIE_SCOLAIRE switches:
  bool NotAcces = false, NotSuspension = false, NotModifDivision = false;
};
// Reads the settings (a missing column or table reads as its default).
TContexteDivision LireContexteDivision(TZylClientDataSet& requete, const QSet<int>& servicesUtilises,
                                       bool vieScolaire);
struct TVisibiliteDivision {
  bool PageSuspensions = true;
  bool PageBourses = true;
  bool PageProduits = true;
  bool LimiteConso = false;
  QString TitreBourses;
  bool Ajouter = true, Supprimer = true, Modifier = true;
  bool SuspensionsLectureSeule = false;  // even in edit state
  bool AccesLectureSeule = false;        // even in edit state
};
TVisibiliteDivision VisibiliteDivision(const TContexteDivision& c);
// F1's help entry of a page of the divisions editor (0 "Accès", 1
// "Suspensions", 2 "Bourses", 3 "Produits annexes").
int AideDivisionPage(int page);

// The log line of a division's deletion.
QString LigneJournalSuppressionDivision(int division);
// Deletes the division's suspensions (with their switch-offs), its
// FRAIS_LIEN rows (owner kind 2), its individuals, its access rules (with
// their readers) and its row, in one transaction on `requete` (the caller's
// when one is running).
void SupprimerDivision(TZylClientDataSet& requete, int division);
// What the divisions editor shows: the establishments (ID > 0, by
// designation, with OGIL_LYCEE0_COLLEGE1); the OGIL statuses (raises where
// the table is missing); the division's fee lines (owner kind 2, by date
// then amount); the ids of its individuals (saved before its deletion).
void OuvrirEtablissementsDivision(TZylClientDataSet& ds);
void OuvrirStatutsOgil(TZylClientDataSet& ds);
void OuvrirFraisDivision(TZylClientDataSet& frais, int division);
void OuvrirIndividusDivision(TZylClientDataSet& ds, int division);
