#pragma once
// The money side and the histories of the individual's file, without a
// screen: what the wallet pages of "Situation" show (amounts, balances and
// their colour, payment kind, overdraft, next-quarter balance, scholarship
// label), which wallet page is shown, and the nine history views of
// "Historiques": their list, the service choice of each, the passage list,
// the financial table and the restaurant situation by quarter. The figures
// are the balances engine's (finance/calcul_soldes.h); the form
// (TFGestionIndividu, gestion_individu_soldes.cpp) draws what these give.
//
//   TAffichagePorteMonnaies a = DisplayPorteMonnaies(entree);
//   a.Forfait.Libelle;                              // "Régime en prépaiement"
//   TTableauTextes t = GridTableauFinancier(wallets);
//   t.Texte(1, 8);                                  // the flat rate's balance
#include "access/passage_libelle.h"
#include "finance/cdm_monnaie.h"
#include "individuals/fiche/fiche_plan.h"
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <functional>
#include <optional>

class DataSet;
class TCalculSoldes;
class TCDM2;
class TZylClientDataSet;
class TVarnokeCSv2Ini;

// ------------------------------------------------------------ amounts

// The balance shows in red only when its rounding to the cent is below 0
// (-0.004 is black).
bool SoldeEnRouge(Money solde);
// A figure of the tables: empty when it rounds to 0, else "#,##0.00" in
// the user's locale.
QString TexteMontantTableau(Money montant);

// ------------------------------------------------------------ payment kind

// One row of the regime's tariffs folded into the label (PREPAIEMENT and
// POSTPAIEMENT_IF_PRELEV; nullopt for a null column).
QString PlierLibellePaiement(const QString& libelle, std::optional<int> prepaiement,
                             std::optional<int> postpaiementSiPrelevement);
// "Individu en prépaiement" / "Individu en postpaiement".
QString LibellePaiementIndividu(bool prepaiement);
// The payment-kind label of a restaurant wallet: from the regime's tariffs
// of the year when the wallet follows the regime (kind 1 for the flat rate,
// 2 for the ticket), else by its own prepayment flag. Every value is bound;
// an error gives an empty label.
QString GetLibellePaiementRegime(TZylClientDataSet& requete, const TPorteMonnaieResto& porteMonnaie, int regime,
                                 int annee);

// ------------------------------------------------------------ wallet pages

struct TAffichageResto {
  QString Libelle;
  bool PrepaiementVisible = false;
  bool SoldeRouge = false;
  QString Montant, Solde;
  bool DecouvertVisible = false;
  QString Decouvert;
  // Ticket only: a single ticket tariff.
  bool MontantUnitaireVisible = false;
  bool CreditRepasVisible = false;
};

struct TEntreeAffichage {
  const TPorteMonnaieForfait* Forfait = nullptr;
  const TPorteMonnaieTicket* Ticket = nullptr;
  const TPorteMonnaieFrais* Frais = nullptr;
  // nullptr outside single-service finance.
  const TPorteMonnaieOneServiceFinance* OneService = nullptr;
  QString LibelleForfait, LibelleTicket;
  bool GestionDecouvert = false;
  bool FinanceOneService = false;
  bool WarningsEnabled = true;
  // What the photocopier frame reports.
  bool PhotocopieNegatif = false;
};

struct TAffichagePorteMonnaies {
  TAffichageResto Forfait, Ticket;
  QString SoldeOneService;
  bool WarningForfait = false, WarningTicket = false, WarningFrais = false, WarningPhotocopie = false,
       WarningOneService = false;
};

TAffichagePorteMonnaies DisplayPorteMonnaies(const TEntreeAffichage& entree);

// The page names of PorteMonnaieTPC.
struct TEtatsPorteMonnaie {
  bool ForfaitTarif = false, ForfaitUtilise = false;
  bool TicketTarif = false, TicketUtilise = false;
  bool FraisUtilise = false, CafetUtilise = false, PhotocopieUtilise = false, FoyerUtilise = false;
  Money SoldeForfait, SoldeTicket;
};
TEtatsPorteMonnaie EtatsPorteMonnaie(const TCDMMonnaie& monnaie);

// The page to show: with service 1 in use and a restaurant page shown, the
// flat rate with a balance, else the ticket with a balance, else the flat
// rate when the regime has one, else the ticket when it has one; service 1
// off and 5 on: the cafeteria; otherwise the page shown stays.
QString SelectPorteMonnaiePage(const QString& pageCourante, const QList<int>& servicesUtilises,
                               const TEtatsPorteMonnaie& etats);

// The wallet pages that show: those the plan allows, the restaurant ones by
// the regime's tariff kinds when a regime was just chosen (1 flat rate
// only, 2 ticket only, 3 both), else by the wallets' flags.
QStringList ShowPorteMonnaiePages(const TPlanFiche& plan, std::optional<int> typesTarifRegime,
                                  const TEtatsPorteMonnaie& etats);

// ------------------------------------------------------------ labels

struct TLabelBoursier {
  QString Texte;
  int Largeur = 1;
};
// "Boursier" or "Boursier - Total bourses = 240,00 €" (230 pixels); emptied at 1 pixel.
TLabelBoursier LabelBoursier(bool displayIsBoursier, bool displayMontant, bool retardVisible, Money totalBourses);
// The individual's scholarships as the balances engine gave them to his
// restaurant and products wallets.
Money TotalBoursesIndividu(const TCDMMonnaie& monnaie);

// "Solde trim. suivant : 12,00 €" when the OGIL link is off and
// PARAM_APPLI.DISPLAY_SOLDE_TSUIVANT = 1; empty otherwise.
QString LabelSoldeTrimestreSuivant(TZylClientDataSet& requete, const TCDMMonnaie& monnaie, bool lienOgil);

// The flat rate's end of rights: its field exists and is not null (an error hides it).
bool FinDroitsVisible(const DataSet& forfait);

struct TEntreeQuotient {
  bool UseQuotientFamilial = false;
  // A regime was just chosen: its quotient tariffs of kind 1 and 2.
  bool RegimeDonne = false;
  bool RegimeQuotientForfait = false, RegimeQuotientTicket = false;
  // The quotient flags of the current wallets.
  bool QuotientForfait = false, QuotientTicket = false;
  bool RegimeQuotientAffiche = false;  // REGIME.QUOTIENT_FAMILIAL_DISPLAYED = 1
  bool QuotientDate = false;           // PARAMETRES_GENERAUX.QUOTIENT_FAMILIAL_DATE = 1
  bool LienOgil = false;
};
struct TPanneauxQuotient {
  bool Forfait = false, Ticket = false;
  bool DateForfait = false, DateTicket = false;
  bool BoutonsOgil = false;
  // Tag -8 on both combos (changed through the OGIL dialog only).
  bool CombosFiges = false;
};
TPanneauxQuotient ShowQuotientFamilialPanels(const TEntreeQuotient& e);
// The regime's quotient facts for ShowQuotientFamilialPanels (bound query).
void LireQuotientRegime(TZylClientDataSet& requete, int regime, int annee, TEntreeQuotient& e);

// ------------------------------------------------------------ histories

enum TVueHistorique {
  VueAcces = 0,
  VueCalendrier,
  VueMouvements,
  VueTableauFinancier,
  VueSituationRestauration,
  VueLimiteConso,
  VueRetard,
  VueCourriers,
  VueTicketRetard
};
extern const std::array<QString, 9> NomsVuesHistorique;

struct TEntreeVues {
  bool AccesSeul = false;
  bool VieScolaireSansFinances = false;
  bool LimiteConso = false;
  bool RetardActif = false;
  bool SaveCourrier = false;
  bool Service10 = false;
};
// The codes offered by HistoriqueCB, in order.
QList<int> VuesHistorique(const TEntreeVues& e);
TEntreeVues EntreeVues(const TContexteFiche& c, bool limiteConso, bool retardActif, bool saveCourrier);

// How ShowHistorique fills and sets the service combo for a view.
struct TComboHistorique {
  bool Remplir = true;
  TNumerosServices Services;
  QString Champ;
  bool TousServices = false;
  bool Actif = true;
  int Selection = 0;  // the service selected after filling (0: the first entry)
};
// The passages' condition field (the passage query names PASSAGE "ps").
extern const QString ChampServicePassage;
extern const QString ChampServicePorteMonnaie;
TComboHistorique ComboHistorique(int code, const TContexteFiche& contexte);

// ------------------------------------------------------------ passage list

struct TListePassages {
  QStringList Titres;
  QList<QStringList> Lignes;
  // The grid's row count (title row included): 13, doubled when the row
  // being filled is the third from the end.
  int LignesGrille = 13;
};
extern const QStringList TitresPassages;
// One row per passage of `passages` (the query of TCDM2::RequetePassages).
TListePassages RemplirPassages(DataSet& passages, const NomRepasFn& nomRepas);
// The individual's passages restricted by the service combo's condition
// and, with `acceptesSeuls`, to accepted or forced ones.
TListePassages LirePassages(TCDM2& cdm2, int individu, const QString& conditionService, bool acceptesSeuls,
                            const NomRepasFn& nomRepas);

// ------------------------------------------------------------ tables of texts

enum class TStyleCellule { Titre, Normal, Rouge, RougeGras };

struct TTableauTextes {
  QList<QStringList> Cellules;
  QList<QList<TStyleCellule>> Styles;
  int Lignes() const { return int(Cellules.size()); }
  int Colonnes() const { return Cellules.isEmpty() ? 0 : int(Cellules.first().size()); }
  QString Texte(int ligne, int colonne) const { return Cellules.value(ligne).value(colonne); }
  // The row whose first cell is `titre`; -1 when none.
  int LigneDe(const QString& titre) const;
};

struct TEntreeTableauFinancier {
  const TPorteMonnaieForfait* Forfait = nullptr;
  const TPorteMonnaieTicket* Ticket = nullptr;
  const TPorteMonnaie* Cafeteria = nullptr;
  const TPorteMonnaie* Photocopie = nullptr;
  const TPorteMonnaie* Foyer = nullptr;
  const TPorteMonnaieOneServiceFinance* OneService = nullptr;
  bool FinanceOneService = false;
  QList<int> ServicesUtilises;
  QString LibelleCafeteria = QStringLiteral("Cafétéria");
};
extern const QStringList TitresTableauFinancier;
TTableauTextes GridTableauFinancier(const TEntreeTableauFinancier& e);
TEntreeTableauFinancier EntreeTableauFinancier(const TCDMMonnaie& monnaie);

// ------------------------------------------------------------ restaurant situation

// One grid of the situation (the three TSituationResto of the view).
struct TCibleSituation {
  std::function<void()> InitGrille;
  std::function<void(DataSet& trimestres, bool courant)> Afficher;
  std::function<void(DataSet& trimestres, int trimestre, int annee)> AfficherUnService;
  std::function<void()> MasquerPayeSolde;
};
struct TOngletsSituation {
  bool TousServicesVisible = false;
  // "Forfait", "Ticket" or "Tous services" (the first display's tab).
  QString OngletInitial;
};
// The year's quarters of the individual through a temporary wallet module
// on `connection`; `courant` holds the current wallets (the open quarter).
TOngletsSituation AfficherSituationRestauration(int individu, int annee, TCDMMonnaie& courant, QObject* connection,
                                                TVarnokeCSv2Ini* ini, const TCibleSituation& forfait,
                                                const TCibleSituation& ticket, const TCibleSituation& tousServices);

// ------------------------------------------------------------ balances

// The balances of the individual computed again and the wallet rows refreshed.
void RefreshSoldes(TCalculSoldes* calcul, TCDMMonnaie* monnaie, int individu);
