#pragma once
// The rules of the revenue-order reports, of the finance situation reports
// and of the days by family-quotient bracket, without widgets: the
// statements of every variant (values bound or list conditions of ids), the
// templates' names, the per-individual figures the report walks with, and
// the in-memory pivots of days.
//
// `where` texts are the forms' list conditions; the period conditions are
// the period panel's, without "and".
#include "platform/base/money.h"
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <memory>
#include <vector>

class ClientDataSet;
class DataSet;
class Statement;
class TCalculSoldes;
class TQuotientFamilialAide;
class Transaction;

namespace OrdresRecettesEtats {

// ================================================================ settings and lists

// The settings these forms read; a failed read leaves its feature off.
struct Parametres {
  bool cafetLiee = false;          // PARAMETRES_GENERAUX.CAFET_LIEE = 1
  bool quotientFamilial = false;   // PARAMETRES_GENERAUX.USE_QUOTIENT_FAMILIAL = 1
  bool fraisInactifs = false;      // PARAMETRES_GENERAUX.FRAISINACTIFS_USE = 1
  bool aideBadgesJetables = false; // PARAM_BOURSES.AIDE_BADGE_JETABLE_ACTIF = 1
  bool aidesFrais = false;         // a products' detail line with aids
  int anneeCourante = 0, trimestreCourant = 0;
};
Parametres LireParametres(Transaction& tr);
// The service's name (SERVICE.DESIGNATION), empty when unknown.
QString LibelleService(Transaction& tr, int service);
// The lists' statements (id, designation).
QString RequeteLecteursRestauration();
QString RequeteFrais(bool triees);
QString RequeteTarifsBadges();
QString RequeteTrimestres();
QString RequetePrestationsPhotocopie();

// ================================================================ revenue orders

// The individuals of "Ordre de recettes": with the bracket column QF (family
// quotient) or null; for a service other than 1 and 7 one line per wallet
// of that service and year with consumption or payments.
QString RequeteIndividus(int service, bool quotient, int anneeCourante, const QString& where,
                         const QString& orderBy);
// The same for "Tous services" (no wallet; QF empty: the templates are the
// restaurant's).
QString RequeteIndividusOneService(const QString& where, const QString& orderBy);

// The template's choice, in this order: consumption only (enabled and
// ticked), scholarships and aids, movements, per reader, else "Consommés"
// with the format's caption. Service 7 reads "Recettes\photocopie\".
struct ChoixModele {
  int service = 1;
  bool consoOnlyActif = false;  // "Afficher uniquement les consommations" enabled
  bool consoOnly = false;       // … and ticked
  bool bourses = false;         // "Prise en compte des bourses et aides"
  bool mouvements = false;      // "Méthode" = "Mouvements"
  bool lecteurs = false;        // the reader-selection flag of the run
  QString format = QStringLiteral("Paysage");
};
QString ModeleOrdreRecettes(const ChoixModele& c);
// "Tous services": no consumption-only template.
QString ModeleOrdreRecettesOneService(bool bourses, bool mouvements, bool lecteurs, const QString& format);

// An individual's totals from a day onward.
struct Totaux {
  Money emis, recu, encaisse, consomme;
  int nbRepas = 0;
  int nbGratuit = 0, nbPayant = 0;  // the photocopier's copies
  friend bool operator==(const Totaux&, const Totaux&) = default;
};
struct TotauxLecteurs {
  Money consomme;
  int nbRepas = 0;
  friend bool operator==(const TotauxLecteurs&, const TotauxLecteurs&) = default;
};

// The per-individual statements of "Ordre de recettes" (service 1, 5, 9,
// 7) or of "Tous services" (6), prepared once and run for each individual
// the report reaches. `conditionLecteurs`: the reader list's condition on
// PASSAGE.lecteur (with its leading " and "); `lecteurs` false: no reader
// totals.
class TTotauxOrdreRecettes {
public:
  TTotauxOrdreRecettes(int service, bool cafetLiee, bool lecteurs, const QString& conditionLecteurs = QString());
  ~TTotauxOrdreRecettes();
  QStringList TextesRequetes() const;
  void PreparerRequetes(Transaction& tr);
  // The procedure(s) from `depuis` (amounts rounded), plus for the
  // restaurant with a linked cafeteria its passages paid from the tickets.
  Totaux Calculer(Transaction& tr, int individu, const QDate& depuis);
  TotauxLecteurs CalculerLecteurs(Transaction& tr, int individu, const QDate& depuis);

private:
  Statement& requete(Transaction& tr, int indice);
  Totaux procedure(Transaction& tr, int indice, int individu, int service, const QDate& depuis);
  int service_;
  bool cafetLiee_, lecteurs_;
  QString conditionLecteurs_;
  std::vector<std::unique_ptr<Statement>> requetes_;
  Transaction* tr_ = nullptr;
};

// The balance of "Consommés" and, with the scholarships' box, the aids and
// scholarships of the ticket wallet the engine computed: its computed aids
// less the quarter's meal-ticket and family-quotient ticket aids, plus those
// aids over the period [debut, fin] when the quarter has any.
struct SoldesIndividu {
  Money soldeCourant, aides, bourses;
};
SoldesIndividu SoldesOrdreRecettes(TCalculSoldes& moteur, TQuotientFamilialAide& quotient, int individu, int service,
                                   bool bourses, bool quotientFamilial, const QDate& debut, const QDate& fin);
// "Tous services": the balance of service 6 and the combined wallet's totals.
SoldesIndividu SoldesOneService(TCalculSoldes& moteur, int individu, bool bourses);

// ---------------------------------------------------------------- by family quotient

// The selection of "Ordre de recettes restauration quotient": every text is
// a list condition with its leading " and " (empty: the list does not
// filter), on the field the name says.
struct SelectionQuotient {
  QString periode;       // on p.jour, without "and"
  QString periodeResas;  // the same period on p.DATE_REPAS_RESA
  QString individus;  // GetConditionIndividus (its regime part included)
  QString tranchesPassage, tranchesIndividu;  // on p.Quotient_familial, I.Quotient_familial
  QString regimesPassage, regimesIndividu;    // on p.regime, i.regime
};
enum class PartieQuotient { Passage, Individu, TranchePassageRegimeIndividu };
// The condition on the individuals: the picker's (on i.id) when any, else
// the lists', the regime taken from the passage when it has one.
QString ConditionIndividusQuotient(const QString& picker, const QString& listes, const QString& regimesIndividu,
                                   const QString& regimesPassage);
QString RequetePassagesQuotient(PartieQuotient partie, const SelectionQuotient& s);
// The three parts as one derived table ORTQuotient (no view written).
QString TableQuotient(const SelectionQuotient& s);
// The report's rows: per individual, bracket and regime.
QString RequeteOrdreQuotient(const SelectionQuotient& s);
// The meals per bracket (debug counts).
QString RequeteNombreParTranche(const SelectionQuotient& s);
// The reservations: not taken in the period (`ulterieures` false), or
// booked by its end `fin` for a meal after it.
QString RequeteResas(const SelectionQuotient& s, bool ulterieures, const QDate& fin);
// A reservation's aid: amount − ticket price, never below 0.
Money AideResa(Money montant, Money montantTicket);
// Debug mode: the order's meals of each tranche (`parTranche`, the rows of
// RequeteNombreParTranche: qf, nombre) written into the unconsumed
// reservations' NombreORT, in memory; a tranche they lack is appended with
// its meals and NOMBRE 0. Returns how many tranches were written.
int CompleterNombreORT(DataSet& resas, DataSet& parTranche);
// The in-memory sort of the report's rows by the sort's caption.
QString IndexQuotient(const QString& tri);

// ---------------------------------------------------------------- annex products
QString RequeteFraisLignes(const QString& where, const QString& orderBy);
QString RequeteFraisTotaux(const QString& where);

// ================================================================ finance situations

enum class TypeBadgesJetables { OrdreRecettes = 0, Encaissements = 1, BordereauRemiseCheques = 2 };
QString TitreBadgesJetables(TypeBadgesJetables t);
QString ModeleBadgesJetables(TypeBadgesJetables t);
// The badge range, either order (a text that is no integer raises), then
// `autres` (the lists' and the period's conditions, each with " and ").
QString ConditionBadgesJetables(const QString& badge1, const QString& badge2, const QString& autres);
QString RequeteBadgesJetables(bool aide, const QString& condition, const QString& orderBy);
QString RequeteNombreComptesBadges();
QString RequeteComptesBadges();
// The account page: the receipts' kind with sales on more than one account.
bool PageCompteBadges(TypeBadgesJetables t, int nombreComptes);

// The remittance orders: FINANCES rows of type 2 with the regime stored on them.
QString RequeteRemisesOrdre(bool quotient, const QString& champLogin, const QString& where, const QString& orderBy);

// `listes`: the lists' conditions (each with its leading " and ").
QString RequeteSituationFrais(const QString& listes, const QString& orderBy);
// The products wallet of the individual (fees included in the computation).
struct FiguresFrais {
  Money bourses, montant, anterieur, paye, nonVentile, solde, aides;
};
FiguresFrais FiguresSituationFrais(TCalculSoldes& moteur, int individu);
QString ModeleSituationFrais(bool aides);

// The fees' assignment.
QString ExpressionSoldeFrais(bool aides);
// The inactive products' panel: hidden, or its two boxes.
QString ConditionActiviteFrais(bool panneau, bool afficherInactifs, bool seulementInactifs);
struct OptionsAffectation {
  bool aides = false;
  bool panneau = false, afficherInactifs = false, seulementInactifs = false;
  bool nonSoldes = false;  // "Uniquemment les produits non soldés"
  int anneeCourante = 0;
};
// `conditions`: the period's condition then the lists' (each with " and ").
QString RequeteAffectationFiche(const OptionsAffectation& o, const QString& conditions, const QString& orderBy);
QString ModeleAffectationFiche(bool aides);
QString TitreAffectation(bool seulementInactifs);

// The photocopier situation.
QString ConditionPhotocopie(const QString& listes, bool consommateursSeulement);
QString RequetePhotocopieSituation(const QString& where, const QString& orderBy);
// Whole copies still payable from the closed balance (0 unless both above
// 0), as the photocopier's account counts them, and with those consumed.
int PayantRestant(Money soldeCloture, Money tarifUnitaire);
int PayantTotal(int payantConso, Money soldeCloture, Money tarifUnitaire);

// ================================================================ days by family quotient

// The pivot's column of a bracket designation: the letter after "TRANCHE_"
// (or the designation itself) when it is one of A to J, else "Aucun".
QString ColonneTranche(const QString& designation);
inline const QStringList Lettres = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                                    QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G"), QStringLiteral("H"),
                                    QStringLiteral("I"), QStringLiteral("J")};

struct LignePivot {
  QString regime;
  int regimeID = 0;
  QString FT;
  QMap<QString, int> jours;    // "A".."J", "Aucun"
  int total = 0;
  QMap<QString, int> joursRO;  // the remittance-order days (flat-rate form)
  int totalRO = 0;
  void Ajouter(const QString& colonne, int n, int nRO);
};

// The quarters of the remittance-order form: (id, caption).
QList<std::pair<int, QString>> TrimestresRemisesOrdre(int annee, int anneeCourante, int trimestreCourant);
// "Trimestre suivant" with the third quarter current: refused.
inline const QString MessageTrimestreSuivant = QStringLiteral(
    "La sélection \"Trimestre suivant\" n'est pas possible si le trimestre courant est le 3ieme trimestre");
bool TrimestreSuivantRefuse(const QString& choix, int trimestreCourant);
// The quarters of the flat-rate form: up to the current one.
QList<std::pair<int, QString>> TrimestresForfait(int trimestreCourant);
QString RequeteAnneesRemisesOrdre();

// The remittance-order days per regime and bracket. `where`: the lists',
// year's and quarter's conditions (each with " and ").
QString ConditionRemisesOrdreQF(const QString& listes);
QString RequeteJoursRO(const QString& where);
QList<LignePivot> CalculerJoursRO(Transaction& tr, const QString& where);
// "Forfait", "Ticket" or empty from the regime's restaurant tariffs.
QString ForfaitTicket(Transaction& tr, int regime);

// The flat-rate days of quarter q and the remittance-order days to deduct.
QString ConditionForfaitQF(const QString& listes);
QList<LignePivot> CalculerJoursForfait(Transaction& tr, const QString& where, int q);
int GetJoursRORegime(Transaction& tr, int individu, int regime, int q);

// The letters' variables: aide_forfait − 0.20 of the bracket designated by
// that letter, as an amount text.
QMap<QString, QString> VariablesLettres(Transaction& tr);
QString MontantLettre(Money aideForfait);

// The pivot as the template's dataset (fields of the pivot table).
void RemplirPivot(const QList<LignePivot>& lignes, bool forfait, ClientDataSet& ds);

}  // namespace OrdresRecettesEtats
