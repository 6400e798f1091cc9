#pragma once
// The attendance reports' rules, without any window: "Liste présences" (the
// passages of a service, one line each or one line per badge, and its modes:
// regularised, forced, deleted, forgotten-badge passages, unused
// reservations, the photocopier's copies) and "Bilan présences" (the totals
// of a service, and the family-quotient counts: per bracket and meal, the
// bracket × regime matrix, the reservations paid and never consumed).
//
// Each form hands its state to one function here and gets back its
// statement with the values to bind (days, hours), its caption, the controls
// it shows, its template and its report variables:
//   Presences::ChoixListe choix; ...                        // from the form's controls
//   Presences::Requete r = Presences::RequeteListe(choix);
//   r.Appliquer(dataSDS);
// Ids read from the database (establishments, regimes, brackets...) are
// numbers written into the text; dates and hours are bound.
#include "platform/base/money.h"
#include "reports/attendance/etats_passages.h"
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTime>
#include <functional>
#include <optional>

class ClientDataSet;
class DataSet;
class Report;

namespace Presences {

using EtatsPassages::Heures;
using EtatsPassages::Periode;
using EtatsPassages::Requete;
using EtatsPassages::Tri;

// The function of the pass badge among the technical badges, and the highest
// function printed with the pass badges.
constexpr int kFonctionLaisserPasser = 2;
constexpr int kFonctionMaxLaisserPasser = 3;

// A check list as the rules take it: the ids of its checked rows, whether
// its "Non défini" item (rows without value) is checked, and whether it
// restricts anything at all (every item checked, or none, restricts nothing).
struct ListeIds {
  QList<int> ids;
  bool nonDefini = false;
  bool restreint = false;
};
// "(" + champ + " in (ids) or " + champ + " is null or " + champ + " <= 0)"
// as the checked items say; empty when the list restricts nothing.
QString ConditionIds(const ListeIds& liste, const QString& champ);

// ====================================================================== Liste présences

// The state the menu sets before the form shows.
struct EtatListe {
  int service = 1;
  bool regularises = false;
  bool forces = false;
  bool resaNonUtilisees = false;
  bool badgesOublies = false;
  bool supprimes = false;
  bool enregistrerPassagesResa = false;
};
// The menu's Mode: passagesManuels, passagesForces, reservationsInutilisees,
// reservationsInutiliseesAjout, badgesOublies, passagesSupprimes. False for
// another text (nothing changes).
bool AppliquerModeListe(EtatListe& etat, const QString& mode);
// The services offered by "Sélectionner un service", in this order, when in use.
const QList<int>& ServicesSupprimes();
inline const QString kSelectionnerService = QStringLiteral("Sélectionner un service");

// The caption as SetTypeService builds it.
QString CaptionListe(const EtatListe& etat);

// What the form shows once SetTypeService and its show steps are applied.
struct AffichageListe {
  bool repas = true;             // the meal combo and its label
  bool jetable = true;           // "Badge jetable"
  bool jetableDecoche = false;   // forgotten badges: the box unchecked
  bool laisserPasser = true;     // "Badge \"laisser passer\""
  bool detail = true;            // "Données détaillées" visible
  bool detailForce = false;      // details on, whatever the box
  bool heures = true;            // the time range
  bool seulementRegularises = false;  // "Seulement les passages régularisés" (reservation service)
  bool lecteurs = true;          // the readers list (else the panel "Passages régularisés")
  bool periodeSuppression = false;    // "Période " with its two choices (deleted mode)
  bool jourUnique = false;       // the day field "Jour" in place of the date range
  bool optionsEnregistrement = false; // "Enregistrer un passage par…", "Inclure les réservations à 0.00 €"
  bool archive = true;           // the archive frame
  bool montantJourResa = false;  // "Indiquer le montant et le jour de la réservation"
};
AffichageListe AffichageDe(const EtatListe& etat);
// The count bounds and the reservation box after a click on "Données détaillées".
inline bool BornesVisibles(bool details) { return !details; }
inline bool MontantJourResaVisible(const EtatListe& etat, bool details) { return etat.resaNonUtilisees && details; }

// The sorts: "Nom/prénom", "Badge", "Division", "Régime", "Repas",
// "Chronologique", "Lecteur", then "Tranche" with the family quotient in
// use, then "Date de suppression" in the deleted mode. Second: the ORDER BY list.
QList<Tri> TrisListe(bool qf, bool supprimes);
inline const QString kTriChronologique = QStringLiteral("Chronologique");
inline const QString kTriNomPrenom = QStringLiteral("Nom/prénom");

// The date range: the field it filters and its label.
struct ChampDate {
  QString champ, libelle;
};
ChampDate ChampDateListe(const EtatListe& etat, bool dateSuppression);

// Everything a preview of the list reads.
struct ChoixListe {
  EtatListe etat;
  bool qf = false;              // family quotient in use
  bool qfPassages = false;      // brackets stored on the passages (OGIL)
  bool aideParPassage = false;  // aids stored on each passage
  bool badgesOubliesRecents = false;  // BADGE_OUBLI_PASSAGE rows of the last 30 days
  int individu = 0;             // picked on "Individu", 0 for none
  QString nomIndividu;
  // The individual lists' conditions, as their controls give them (empty: none).
  QString conditionEtablissements, conditionDivisions, conditionRegimes, conditionStatuts;
  ListeIds tranches;            // on the bracket field of each source
  QString conditionLecteurs;    // on p.lecteur
  bool lecteursRestreints = false;
  int repas = -1;               // -1 "Tous", 0 "Aucun", else REPAS.ID
  bool repasVisible = true;
  bool afficherPrestation = false;
  QString conditionPrestations; // on p.prestation
  Periode periode;
  Heures heures;
  bool heuresVisibles = true;
  bool dateSuppression = false; // deleted mode: the range filters the deletion's date
  bool jetable = true, laisserPasser = true;
  bool repasSansReservation = false;
  bool details = true;
  int bornesMin = 0, bornesMax = 0;  // used only without details
  bool inclureResaAZero = true;
  bool jourDeResa = false;      // "Indiquer le montant et le jour de la réservation" visible and checked
  int tri = 0;
  // The selection texts (the lists' captions, the ranges' texts).
  QString libelleEtablissements, libelleDivisions, libelleRegimes, libelleStatuts, libelleLecteurs,
      libelleTranches, libelleRepas, libellePrestations, libellePeriode, libelleHeures;
};
// The details as the preview uses them (forced in the deleted and regularisation modes).
bool DetailsListe(const ChoixListe& c);

// The selection condition (GetRequestWhere) with the bracket list on `champTranche`.
QString ConditionListe(const ChoixListe& c, const QString& champTranche, Requete& r);
// The query of one bracket source: the passage's own bracket or the individual's.
enum class SourceTranche { Passage, Individu };
QString RequeteSource(const ChoixListe& c, SourceTranche source, Requete& r);
// The forgotten-badge query.
QString RequeteBadgesOublies(const ChoixListe& c, Requete& r);
// The photocopier's query.
QString RequetePhotocopie(const ChoixListe& c, Requete& r);
// The statement of a preview: the photocopier's, the forgotten badges' or
// the bracket sources' (their union with brackets on the passages), with
// the sort's ORDER BY.
Requete RequeteListe(const ChoixListe& c);

// The calculated fields of a line.
struct ChampsCalcules {
  QString lecteur, nomDes, badgeDes;
};
ChampsCalcules CalculerChamps(int typePassage, int typeBadge, int fctBadge, const QString& nom, const QString& badge,
                              const QString& lecteurdes, bool details);
inline const QString kRegularise = QStringLiteral("Régularisé");
inline const QString kLecteurSecours = QStringLiteral("lecteur secours");
inline const QString kBadgeJetable = QStringLiteral("\"Badge jetable\"");
inline const QString kLaisserPasser = QStringLiteral("\"Laisser passer\"");

// The fields of dataSDS (declared before it opens): the calculated ones and
// those read only in some modes; OnCalcFields fills lecteur, NomDes, BadgeDes.
void DeclarerChampsListe(DataSet& ds, const ChoixListe& c);

// The template, relative to the templates folder.
QString ModeleListe(const ChoixListe& c);
// The report variables.
struct VariablesListe {
  bool Cafeteria = false;
  QString Tri, Title;
  int Service = 0;
  bool cumul = false;
  QString LabelDateCaption, LabelHeureCaption;
  int regularise = 0;
  QString Selections;
  int QF = 0;
  bool aide = false;
};
VariablesListe VariablesDeListe(const ChoixListe& c);
// Sets the variables the template declares.
void PoserVariables(Report& etat, const VariablesListe& v);

namespace ModelesListe {
inline const QString ListePresences = QStringLiteral("Passages\\ListePresences");
inline const QString Aide = QStringLiteral("Passages\\ListePresencesAide");
inline const QString Deleted = QStringLiteral("Passages\\ListePresencesDeleted");
inline const QString ResaNotUsedDetails = QStringLiteral("Passages\\ListePresencesResaNotUsedDetails");
inline const QString Photocopie = QStringLiteral("Passages\\Photocopie\\ListePresences");
}  // namespace ModelesListe

// ====================================================================== Bilan présences

struct EtatBilan {
  int service = 1;
  bool parQuotient = false;
  bool parQuotientRegime = false;
  bool resaNonConsommees = false;
};
// The menu's Mode: quotient, quotientRegime, aidesNonConsommees.
bool AppliquerModeBilan(EtatBilan& etat, const QString& mode);
QString CaptionBilan(const EtatBilan& etat);

struct AffichageBilan {
  bool jetable = true, laisserPasser = true;
  bool heures = true;
  bool sousTotauxJour = true;
  bool tranches = false;        // the page "Tranches"
  bool divisions = false;       // the page "Divisions"
  bool ancienneMethode = false; // "Calcul des repas par ancienne méthode : régime de l'individu"
};
AffichageBilan AffichageDe(const EtatBilan& etat, bool utiliserQuotientFamilial, bool debug, bool ancienneMethode);
// "Trier par établissement" beyond two items of the establishment list.
inline bool TriEtablissementVisible(int etablissements) { return etablissements > 2; }

struct ChoixBilan {
  EtatBilan etat;
  int individu = 0;
  QString conditionEtablissements, conditionStatuts, conditionDivisions;
  ListeIds regimes, lecteurs, prestations, tranches;
  bool divisionsVisibles = false, tranchesVisibles = false, prestationsVisibles = false;
  int repas = -1;
  bool repasVisible = true;
  Periode periode;
  Heures heures;
  bool heuresVisibles = true;
  bool jetable = true, laisserPasser = true;
  bool sansTempo = false;
  bool trierEtablissement = false;
  bool sousTotauxJour = false;
  bool boisson = false;  // drinks recorded with the meals (Tcdm::BoissonAddActif)
  bool ancienneMethode = false;
  QString libellePeriode, libelleHeures, libelleEtablissements, libelleLecteurs, libelleRegimes, libelleStatuts,
      libellePrestations, libelleTranches, libelleRepas;
};
// GetRequestWhere with the table prefix ("passage" or "p").
QString ConditionBilan(const ChoixBilan& c, const QString& prefixe, Requete& r);
// The plain summary.
Requete RequeteBilan(const ChoixBilan& c);
// Counts per bracket and meal (indexed on qf).
Requete RequeteBilanQuotient(const ChoixBilan& c);
// Counts per bracket and regime (indexed on "regime; qf ").
Requete RequeteBilanQuotientRegime(const ChoixBilan& c);
// Reservations paid and not consumed, per bracket and regime.
Requete RequeteResaNonConsommees(const ChoixBilan& c);
// The template of the plain summary.
QString ModeleBilan(const ChoixBilan& c);
// The calculated regime of a line.
QString RegimeBilan(int typeBadge, const QString& regimedes);
// dataSDS's declared fields (jour data only with per-day totals, boisson
// with drinks) and its calculated regime.
void DeclarerChampsBilan(DataSet& ds, const ChoixBilan& c);

// ------------------------------------------------------------ the bracket × regime matrix
// The column of a bracket: the two characters after "TRANCHE_" (one with
// `unCaractere`), else the designation; a number 1 to 99 becomes the letter
// of code 64 + n (without `unCaractere`).
QString ColonneTranche(const QString& designation, bool unCaractere);
// FT of a regime from its restaurant tariffs' kinds: "Forfait" for the one
// value 1, "Ticket" for another single value, empty otherwise.
QString FTDe(const QList<int>& genres);
inline const QString kSelectFT = QStringLiteral(
    "select distinct t.FORFAIT_TICKET from tarif t join PRESTATION p on p.id = t.PRESTATION and p.SERVICE = 1 "
    "where t.regime = ");
// CDS_QF_Regime, empty.
void CreerMatrice(ClientDataSet& matrice);
// The matrix from rows sorted by regime and bracket (fields regime,
// regimeid, qf, NOMBRE); `ft` gives a regime's FT.
void RemplirMatrice(DataSet& source, ClientDataSet& matrice, bool unCaractere, const std::function<QString(int)>& ft);
inline const QString kLettres = QStringLiteral("ABCDEFGHIJ");

struct VariablesBilan {
  QString TriEtablissement, Tri, Title, Selections;
  bool jour = false;
  QString periode, repas;
  QList<QPair<QString, QString>> lettres;  // "A" → the aid as an amount
  std::optional<Money> tarif_base_ticket;
};
// The variables of every mode; `aides`: designation → aide_forfait of
// QUOTIENT_FAMILIAL_DISPLAY_AIDE (read by the caller in the matrix modes).
VariablesBilan VariablesDeBilan(const ChoixBilan& c, const QString& caption,
                                const QList<QPair<QString, Money>>& aides, std::optional<Money> tarifBase);
void PoserVariables(Report& etat, const VariablesBilan& v);
inline const QString kPatienterCalcul = QStringLiteral("Veuillez patienter. Le calcul peut prendre plusieurs minutes ...");

namespace ModelesBilan {
inline const QString BilanPresences = QStringLiteral("Passages\\BilanPresences");
inline const QString Boisson = QStringLiteral("Passages\\BilanPresencesBoisson");
inline const QString Quotient = QStringLiteral("Passages\\BilanPresencesQuotientFamilial");
inline const QString QuotientRegime = QStringLiteral("Passages\\BilanPresencesQuotientFamilialRegime");
inline const QString ResaNoConso = QStringLiteral("Passages\\BilanPresencesQuotientFamilialRegime_ResaNoConso");
}  // namespace ModelesBilan

}  // namespace Presences
