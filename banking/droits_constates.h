#pragma once
// The receivables for the school accounting ("droits constatés"): for the
// current quarter, what each individual owes for the restaurant flat rate
// and what settles it (scholarships, bonuses, remittance orders, aids,
// payments), one or more rows per individual in DROITS_CONSTATES.
//
//   DroitsConstates::Options o;  o.poste = GetNomOrdinateur();
//   DroitsConstates::TCalculDroitsConstates run(o);   // an engine of its own
//   run.DetecterColonnes(att);
//   run.Calculer(att);                 // rows written in one transaction
//   run.Valider(att, false);           // the run becomes the reference set
//
// A run belongs to its workstation (column POSTE): its rows stay unvalidated
// until validated, the next run of the same workstation deletes them first,
// and nothing of another workstation's run is read, deleted or validated.
// A row the database refuses stops the run: nothing of it is kept.
#include "platform/base/money.h"
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <memory>

class Attachment;
class Statement;
class TCalculSoldes;
class TQuotientFamilialAide;
class Transaction;

namespace DroitsConstates {

inline const QString Titre = QStringLiteral("Droits constatés et bourses Sconet");
inline const QString TitreReconstatation = QStringLiteral("Reconstatation Sconet");
inline const QString Question = QStringLiteral("Voulez-vous valider la reconstatation ? ");
inline const QString QuestionExport = QStringLiteral("Voulez vous afficher l'état avant de créer le fichier ?");
inline const QString MessageExportReconstatation =
    QStringLiteral("L'état \"reconstatation ne peut être exporté au format Excell");
inline const QString Progression = QStringLiteral("Création de l'état en cours");
inline const QString ProgressionAnnulation = QStringLiteral("Annulation en cours");
inline const QString ProgressionMontantTotal = QStringLiteral("Mise à jour \"montant total\" en cours ...");
inline const QString ProgressionMontantTotalSuite = QStringLiteral("Mise à jour \"montant total\" (suite) ...");
inline const QString SansRegime = QStringLiteral("Sans régime");
inline const QString PageAidesDetail = QStringLiteral("EtatDroitConstateSconet_AidesDetail.htm");
inline const QString ModeleDroits = QStringLiteral("Recettes\\Restauration\\BordDroitConstGEP");
inline const QString ModeleReconstatation = QStringLiteral("Recettes\\Restauration\\ReconstatationGEP");
inline const QString FichierConstatations = QStringLiteral("constatations.csv");
inline const QString FichierReconstatations = QStringLiteral("reconstatations.csv");
inline const QString FichierDebug = QStringLiteral("reconstation1.csv");

// ---------------------------------------------------------------- the bonuses

// Bonus letters with their accumulated amount, numbered 1..10 in order of
// first appearance; the letter "A" (any other scholarship) has an entry
// reserved at its first use.
class TPrimeList {
public:
  static constexpr int Maximum = 10;
  void Ajouter(const QString& lettre, Money montant);
  // 1..10; 0 when absent.
  int IndexOf(const QString& lettre) const;
  Money GetMontant(int entree) const;
  QString GetTypePrime(int entree) const;
  Money GetTotal() const { return total_; }
  // The list holds at least `entree` entries.
  bool Existe(int entree) const { return entree >= 1 && entree <= int(entrees_.size()); }
  int Count() const { return int(entrees_.size()); }

private:
  struct Entree {
    QString lettre;
    Money montant;
  };
  QList<Entree> entrees_;
  int entreeA_ = 0;
  Money total_;
};

// A detail entry of a reconstated individual: a regime period, a remittance
// order, or the head of the orders of one regime without period.
struct TDesMt {
  QString Designation;
  int Regime = 0;
  Money Montant;
  bool EstRO = false;
  int Jours = 0;
  friend bool operator==(const TDesMt&, const TDesMt&) = default;
};
using TArrayTDesMt = QList<TDesMt>;

// ---------------------------------------------------------------- the rules

// The kind of a scholarship code: reminder codes (from 1100, from 1200)
// lose their offset; a remainder above 12 is kind 0.
int GenreBourse(int code);
// The bonus letter of a kind ("" for kinds 1 and 2, and for an entry bonus
// of another kind than 1, 2, 3).
QString LettrePrime(int genre, int typePrimeEntree);
// The payee's payment-mode letter from MODE_REGLEMENT.TYPE_REGT: 0 "V",
// 1 "C", 2 "M"; anything else (3, none) "".
QString LettreVersement(const QVariant& typeRegt);
// The deducted scholarships B split into this quarter's shortfall S and
// the rest.
struct Repartition {
  Money courant, autres;
  friend bool operator==(const Repartition&, const Repartition&) = default;
};
Repartition RepartirBourseDeduite(Money B, Money S);
// The flat rate's days of a regime from its tariff rows' days: the first
// row's, -1 when another row differs.
int JoursTarifs(const QList<int>& jours);
// The amounts the aid rows show: an aid of a family-quotient kind or of a
// wallet's sub-service shows its amount; the others share what remains of
// `reste` (the flat-rate aids), in order.
struct AideDetail {
  QString designation;
  Money montant;
  bool sousServiceFixe = false;
};
QList<Money> MontantsAides(const QList<AideDetail>& aides, Money reste);

// ---------------------------------------------------------------- the rows

// One row of DROITS_CONSTATES in memory: its columns by upper-case name.
struct Ligne {
  QHash<QString, QVariant> v;
  QVariant operator[](const QString& c) const { return v.value(c); }
  Money m(const QString& c) const;
  void set(const QString& c, const QVariant& x) { v.insert(c, x); }
  void setMoney(const QString& c, Money x);
};

// The optional columns the table has.
struct Colonnes {
  bool split = true;         // BOURSEDEDUITCOURANT, BOURSEDEDUITAUTRES
  bool aides = true;         // AIDE_DES, AIDE_MT
  bool montantTotal = true;  // MONTANT_TOTAL
  bool echelon = false;      // BOURSENAT_TYPE stored (TBourseDM::EchelonDisponible)
};

struct Options {
  bool reconstatation = false;
  bool quotientFamilial = false;  // PARAMETRES_GENERAUX.USE_QUOTIENT_FAMILIAL = 1
  // The conditions of the establishment list, the division frame and the
  // tranche list (empty: no filter), as the lists write them.
  QString filtreEtablissement, filtreDivision, filtreTranche;
  // The regimes checked; empty: the list filters nothing.
  QList<int> regimes;
  int tri = 0;  // 0 "Nom/Prénom", 1 "Division", 2 "Régime"
  bool detailAides = false;  // aids this quarter and "Afficher le détail des aides"
  QString poste;             // this workstation
};

// The individual as the run reads him.
struct Individu {
  int id = 0;
  QVariant badge;
  QString nom, prenom, division, regime, etablissement, quotientFamilial;
  int regimeId = 0, divisionId = 0;
  bool ticket = false, forfait = false;
  bool reconstate = false;
};

// The window's settings: PARAMETRES_GENERAUX.USE_QUOTIENT_FAMILIAL = 1,
// and aids recorded for the current quarter.
bool QuotientFamilialActif(Transaction& tr);
bool AidesDuTrimestre(Transaction& tr);

QStringList LibellesTri();
// " order by nomprenom,id", … after the sort.
QString OrdreTri(int tri);

class TCalculDroitsConstates {
public:
  explicit TCalculDroitsConstates(const Options& o);
  ~TCalculDroitsConstates();
  const Options& options() const { return o_; }
  Options& options() { return o_; }

  Colonnes colonnes;
  // Detects the optional columns and the echelon mode.
  void DetecterColonnes(Attachment& att);

  // The condition of the selection (joined by " and ", empty when none).
  QString GetFiltreSelection(int mode) const;
  // The individuals of mode 0 (not reconstated) or 1 (reconstated).
  QString GetRequeteIndividus(int mode);
  // Every statement a run prepares, to check them against the schema.
  QStringList TextesRequetes();

  // The run: this workstation's unvalidated rows deleted, then every
  // individual computed and his rows written, in one transaction (any
  // refusal rolls all back and raises). `avancer(position, max)` shows the
  // progress; it may raise to cancel.
  void Calculer(Attachment& att, const std::function<void(int, int)>& avancer = {});
  // The same in the caller's transaction, which the caller ends.
  void Calculer(Transaction& tr, const std::function<void(int, int)>& avancer = {});
  // A preview rolled back by its caller: the rows are numbered below the
  // table's lowest id instead of from the generator, which does not move.
  bool Apercu = false;
  // The individuals and rows of the last run.
  QList<Individu> Individus;
  QList<Ligne> Lignes;
  // One line per individual of the last run: id;NOM;PRENOM.
  QStringList LignesExport;
  // Statements the last run executed.
  quint64 RequetesCalcul = 0;

  // The rows of one individual (the loaded state); public for the tests.
  void CalculerIndividu(Transaction& tr, const Individu& ind);

  // Validation of this workstation's run: the validated rows of its
  // individuals having a line 1 replaced by the run's. Returns the rows validated.
  int Valider(Attachment& att);

  // Reconstatation mode, after the run is stored.
  void CalculerCommun(Transaction& tr);
  // Fills MONTANT_TOTAL of validated rows lacking it; `progression(texte,
  // position, max)` (max 0 for a message alone).
  void RemplirMontantTotal(Attachment& att,
                           const std::function<void(const QString&, int, int)>& progression = {});
  void RemplirMontantTotal(Transaction& tr,
                           const std::function<void(const QString&, int, int)>& progression = {});
  // The sums of the validated rows of the selection's individuals.
  QString RequeteAnciensTotaux() const;
  // The debug list of the validated individuals (header and lines).
  QStringList ListeAnciensIndividus(Transaction& tr) const;
  // The CSV export's query of this workstation's unvalidated rows.
  QString RequeteExportCSV() const;
  // The report's queries, the sort's ORDER BY to add: this workstation's
  // rows (its one parameter, the workstation) and the old rows that changed.
  QString RequeteResultat() const;
  QString RequeteAnciennesLignes() const;
  QString RequeteNouvellesLignes() const;

  TCalculSoldes& moteur() { return *moteur_; }

private:
  struct Etat;
  Statement& requete(Transaction& tr, const QString& cle, const QString& texte);
  bool regimeSelectionne(int regime) const;
  void lireParametres(Transaction& tr);
  Ligne& nouvelleLigne(Etat& e);
  void poster(Etat& e);
  void ajouterLigneBourses(Transaction& tr, Etat& e);
  void ajouterLignePrimes(Etat& e, int i);
  void ajouterMontantRegime(Transaction& tr, Etat& e);
  void ajouterLignesRemisesOrdre(Transaction& tr, Etat& e);
  void ajouterLigneReconstatation(Etat& e, int i);
  void ajouterLignesAides(Transaction& tr, Etat& e);
  Money getMontantDu(const Etat& e, const Ligne& l) const;
  TArrayTDesMt getDetailReconstatation() const;
  void ecrire(Transaction& tr);
  QString colonnesEcrites() const;

  Options o_;
  std::unique_ptr<TCalculSoldes> moteur_;
  std::unique_ptr<TQuotientFamilialAide> quotient_;
  QHash<QString, std::shared_ptr<Statement>> requetes_;
  Transaction* tr_ = nullptr;
  int annee_ = 0, trimestre_ = 0;
  QHash<int, QString> regimes_;
};

}  // namespace DroitsConstates
