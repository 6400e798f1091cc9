#pragma once
#include <vector>
// The wallet data module: the database side of the wallet objects. It finds
// or creates an individual's PORTE_MONNAIE rows, loads them into the wallet
// objects of finance/porte_monnaie.h with the tariffs of his regime, copies
// the computed balances into the calculated fields of its datasets, creates
// the fee and photocopier rows hung on wallets, and hands out ids; and the
// services in use, the family-quotient and overdraft switches.
//
// Every read and write runs on the module's connection: inside the
// transaction its caller holds there (a receipt makes its wallet and its
// product lines in its own transaction), else each in a transaction of its own.
//
// The start-up creates it before the central data module, which builds its
// service and prestation queries from the services in use:
//   QString in = CDMMonnaie()->GetServicesUtilisesSQL({1, 3, 5, 9, 7});   // "(1,5)"
//   CDMMonnaie()->ChargerForfait(individu);                               // PMForfait, PorteMonnaieForfaitCDS
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include "access/acces_class.h"
#include "aids/quotient_familial_aide.h"
#include "finance/porte_monnaie.h"
#include "finance/trimestre_info.h"
#include "foundation/data/zyl_client_dataset.h"

class DataSet;
class SqlConnection;
class TCalculSoldes;
class TVarnokeCSv2Ini;

// Service numbers as SERVICE.ID holds them (the TServices values of
// constants.h, read from the database or written by callers).
using TNumerosServices = QList<int>;

// The flat rate of a regime for one quarter (ChargerTarifForfaitTrimestre).
struct TtarifForfait {
  // GET_TARIF_FORFAIT's amount.
  Money MontantProcedure;
  // The prices of the regime's flat-rate tariffs added up.
  Money Montant;
  bool TarifMultiple = false;
  // Days of the first tariff that has some.
  int Jours = 0;
  int Individu = 0;
};

class TCDMMonnaie : public QObject {
public:
  // `connection`: an SqlConnection or IBDatabase; nullptr uses the
  // program's connection. `ini`: the workstation settings (nullptr: the
  // program's). Loads the services in use and the switches, and makes sure
  // the family-quotient settings exist. `duProgramme` false: a temporary
  // module (the restaurant situation's) that leaves the program's module as it is.
  explicit TCDMMonnaie(QObject* owner = nullptr, QObject* connection = nullptr, TVarnokeCSv2Ini* ini = nullptr,
                       bool duProgramme = true);
  ~TCDMMonnaie() override;

  // ------------------------------------------------------------ switches
  // The services in use, in the order read.
  TNumerosServices Services;
  // PARAM_APPLI.LIMITE_CONSO = 1.
  bool LimiteConsoActive = false;
  // PARAM_APPLI.GESTION_DECOUVERT = 1: overdrafts read from PORTE_MONNAIE.DECOUVERT.
  bool GestionDecouvert = false;
  // PARAMETRES_GENERAUX.FINANCE_ONE_SERVICE = 1.
  bool FinanceOneService = false;
  // Some account (COMPTE) is kept per service.
  bool ComptesParService = false;

  // ------------------------------------------------------------ services in use
  // [7, 6] on a print workstation (General/VRKPrintVersion), [3] on an
  // access-only one (General/sAs), else the active services of SERVICE;
  // [1..9] when SERVICE cannot be read.
  void ChargerServicesUtilises();
  bool IsServiceUtilise(int service) const;
  // The services of `services[0..highIndex]` that are in use, in their
  // order; a high index of -1 gives the whole list in use.
  TNumerosServices FiltrerServicesUtilises(const TNumerosServices& services, int highIndex) const;
  TNumerosServices FiltrerServicesUtilises(const TNumerosServices& services) const;
  // "(1,5)": the filtered services as an SQL in-list; "(0)" when none.
  QString GetServicesUtilisesSQL(const TNumerosServices& services, int highIndex) const;
  QString GetServicesUtilisesSQL(const TNumerosServices& services) const;
  // The same over the service numbers 0 to 11.
  QString GetTousServicesUtilisesSQL() const;

  // Family-quotient pricing is on (the settings of TQuotientfamilialParams).
  bool UseQuotientFamilial() const;
  bool UseQuotientFamilialMois() const;

  // Work datasets for single queries, ids and row creation.
  TZylClientDataSet& SelectCDS() const { return *selectCds_; }
  TZylClientDataSet& Select2CDS() const { return *select2Cds_; }
  TZylClientDataSet& GetIDCDS() const { return *getIdCds_; }
  TZylClientDataSet& CDS() const { return *cds_; }
  // The name of the first of the module's bound datasets that is not on
  // that connection; "" when all are. A caller running everything in one
  // transaction (the access decision) checks it first.
  QString JeuHorsConnexion(const SqlConnection* connexion) const;

  // ------------------------------------------------------------ ids and wallets
  // The next id of the generator `nom`, moved past the table's highest ID
  // when rows were written with ids of their own; without such a generator,
  // the table's max(ID) + 1.
  int GetID(const QString& nom);
  // Opens in `dataSet` the individual's wallet row of that service (year and
  // quarter 0: the current ones; the sub-service for services 1 and 4) and
  // makes it current. Service 0 is the quarter wallet without service;
  // services 2, 5, 7, 8 and 9 have one wallet a year. A missing row is
  // inserted (PREPAIEMENT 1, RESPECT_REGIME 1 but for products) when an
  // individual is given (an id above 0); a row another workstation inserted meanwhile is
  // taken. Returns whether this call created it. Raises "Service n non
  // traité" for the services without wallet, "Impossible de créer le porte
  // monnaie" when the insert fails otherwise.
  bool TrouverOuCreerPorteMonnaie(int individu, int service, TZylClientDataSet& dataSet, int annee = 0,
                                  int trimestre = 0, int sousService = 0);
  // The same for the loaders, but on a read-only workstation (INI
  // Options/ConsultationSeule) or without `CreerManquants` a missing row
  // stays missing: `dataSet` is left open and empty.
  void OuvrirPorteMonnaie(int individu, int service, TZylClientDataSet& dataSet, int annee = 0, int trimestre = 0,
                          int sousService = 0);
  // The id of that wallet, created when missing (0 without individual).
  int GetIDPorteMonnaie(int individu, int service, int annee = 0, int trimestre = 0, int sousService = 0);
  // The id of that wallet, 0 when missing (nothing created).
  int TrouverIDPorteMonnaie(int individu, int service, int annee = 0, int trimestre = 0, int sousService = 0);
  // The products wallet (service 2) of the current year.
  int GetIDPorteMonnaieFrais(int individu);
  int GetIDPorteMonnaieProduits(int individu);
  // Inserts the restaurant wallet (service 1) of the sub-service for the
  // current year and quarter; nothing when it exists. Raises "Impossible de
  // créer le Porte monnaies sous service …" with the server's message.
  void CreerPorteMonnaieResto(int individu, int sousService);
  // The products row of the year (0: the current one) in `dataSet`, left in
  // edit for the caller to post: a new row takes `id`, or a new id when 0.
  void EditPorteMonnaieFrais(int individu, int annee, TZylClientDataSet& dataSet, int id = 0);
  // The same for the current year, posted and applied; its ID.
  int CreerPorteMonnaieFrais(int individu, int id = 0);
  // The row's ANNEE and TRIMESTRE are the current ones.
  bool EstPeriodeCourante(const DataSet& dataSet) const;

  // ------------------------------------------------------------ balances of other periods and services
  // The money-rounded SOLDECLOTURER of the service's wallet of the current
  // year (0 without row). Services 1 and 2 raise: their balances come from
  // the balances engine.
  Money GetSoldeCloturer(int individu, int service);
  // SOLDECLOTURER of a past restaurant wallet, the row created when
  // missing; raises for the current quarter.
  Money getSoldeRestoCloturer(int individu, int service, int annee, int trimestre, int sousService);
  // The scholarships paid to the family this quarter (the wallet without service).
  Money GetBoursesSansService(int individu);
  // Paid on the products wallet and given to no product line.
  Money GetPayeNonAffecte(int idPorteMonnaie);
  // The fees due for the year (CalculMontantFrais).
  Money MontantFrais(int individu);
  // The fees due as if the individual had that regime and division (MtFraisIndiv).
  Money MontantFraisIndiv(int individu, int regime, int division);
  // The closed quarters of the restaurant wallet of the sub-service in
  // ListPMClotureCDS (the current quarter left out in the current year).
  void OuvrirListePMCloture(int individu, int sousService, int annee);

  // ------------------------------------------------------------ fees and photocopier rows
  // The PM_FRAIS_DETAIL row of the fee link (0: the line given to no link)
  // on the products wallet, created when missing; its ID.
  int GetIDPMFraisDetail(int fraisLien, int idPorteMonnaie);
  // A product of the individual's own (FRAIS_LIEN, owner kind 5) and its
  // line on the wallet, in one transaction; the line's ID.
  int AjouterFraisIndividu(int individu, int idPorteMonnaie, Money montant, int produit);
  // The individual's photocopier counter of the prestation, created when missing.
  int GetIDPhotocopieurIndiv(int individu, int prestation);

  // ------------------------------------------------------------ regime periods and remittance orders
  // The individual's RECONSTATATION row of the current quarter in
  // ReconstatationCDS, with its calculated amounts (montant1..3,
  // montant_total, MONTANT_RP_POSSIBLE): the family quotient's when that
  // pricing is on, else the row's.
  void OuvrirReconstatation(int individu);
  // REGIME3, REGIME2 or REGIME1: the last period whose amount has a
  // non-zero integer part; 0 when none.
  int GetDernierRegimeReconstatation();
  // The remittance orders of the flat-rate wallet: per regime period, and
  // those of no period, when it has periods; else all in RemisesOrdre.
  void LoadRemisesOrdreForfait(TPorteMonnaieForfait& porteMonnaie);

  // ------------------------------------------------------------ tariffs of the loaded individual
  // The flat-rate amount, remise-de-principe amount and flags of the wallet:
  // from the regime periods when the quarter has some, else from the
  // regime's flat-rate tariffs of the current quarter. Errors of the
  // tariff queries leave the wallet as far as it got.
  void ChargerTarifForfait(TPorteMonnaieForfait& porteMonnaie);
  // The same from a regime's flat-rate tariffs.
  void TarifForfaitRegime(int regime, TPorteMonnaieForfait& porteMonnaie);
  // The price of a ticket meal of the individual's regime (the first
  // tariff's; 0 when none) and whether the regime has several prices; sets
  // PMTicket's TarifExiste.
  Money GetPrixTicket(bool& plusieursPrix);
  Money PrixTicketRegime(int regime, bool& plusieursPrix);

  // ------------------------------------------------------------ the individual's wallets
  // The individual whose wallets were loaded last (0: none).
  int IndividuCourant = 0;
  // Always present; fresh empty ones replace them at each load.
  std::unique_ptr<TPorteMonnaieForfait> PMForfait;
  std::unique_ptr<TPorteMonnaieTicket> PMTicket;
  std::unique_ptr<TPorteMonnaieFrais> PMFrais;
  std::unique_ptr<TPorteMonnaieCafet> PMCafeteria;
  std::unique_ptr<TPorteMonnaieCafet> PMFoyer;
  std::unique_ptr<TPorteMonnaiePhotocopie> PMPhotocopie;
  // The combined wallet, built after each load in single-service mode.
  std::unique_ptr<TPorteMonnaieOneServiceFinance> PMOneService;
  // The record being edited (its field "regime" prices the wallets before it
  // is saved); nullptr: INDIVIDU.REGIME. Not owned.
  DataSet* IndividuDataSet = nullptr;
  void SetIndividuDataSet(DataSet* dataSet) { IndividuDataSet = dataSet; }
  // Copied into every wallet loaded.
  bool AvecSoldeAnterieur = true;
  // False: the loaders read a missing wallet as empty and make no row (a
  // computation whose writes are rolled back takes no id for nothing).
  bool CreerManquants = true;
  // While it lives, the loaders of `monnaie` make no missing wallet.
  class LectureSansCreation {
  public:
    explicit LectureSansCreation(TCDMMonnaie& monnaie) : m_(monnaie), avant_(monnaie.CreerManquants) {
      m_.CreerManquants = false;
    }
    ~LectureSansCreation() { m_.CreerManquants = avant_; }
    LectureSansCreation(const LectureSansCreation&) = delete;
    LectureSansCreation& operator=(const LectureSansCreation&) = delete;

  private:
    TCDMMonnaie& m_;
    bool avant_;
  };
  // PARAMETRES_GENERAUX's current period, refreshed at each opening of ParamGenerauxCDS.
  TTrimestreInfo TrimestreInfo;
  // The family-quotient computation; only with family-quotient pricing.
  std::unique_ptr<TQuotientFamilialAide> QuotientAide;

  // The current flat-rate and ticket rows (with the calculated fields
  // montant, Solde, finDroits, IsPrepaiement, PrepaiementRegime,
  // BoursesCalcul, AidesCalcul, and creditRepas for the ticket), the
  // products row of the year (Solde, montant, BoursesCalcul, NonAffecte),
  // PARAMETRES_GENERAUX, the restaurant quarters of a year, the combined
  // wallet's quarters; the regime's flat-rate and ticket tariffs, the
  // quarter's regime periods, the passages the access engine writes.
  TZylClientDataSet PorteMonnaieForfaitCDS, PorteMonnaieTicketCDS, PMFraisCDS, ParamGenerauxCDS, ListPMClotureCDS,
      ListPMOneServiceCDS, MontantForfaitCDS, MontantTicketCDS, ReconstatationCDS, PassageCDS;

  // Opens ParamGenerauxCDS again (and so TrimestreInfo).
  void LireParamGeneraux();
  int AnneeCourante() const { return TrimestreInfo.Annee; }
  int TrimestreCourant() const { return TrimestreInfo.Trimestre; }

  // Loading the individual's wallets: each sets IndividuCourant and makes a
  // fresh wallet of its kind from the tariffs and the row of the current
  // period, the row being created when missing; then the row's calculated fields.
  void ChargerForfait(int individu);
  void ChargerTicket(int individu);
  void ChargerFrais(int individu);
  // The flat rate and the ticket priced by the family quotient.
  void ChargerRestoQuotient(int individu);
  // ChargerForfait and ChargerTicket for a caller that needs the wallets
  // only (the access decision): both rows of the quarter and the
  // scholarships paid on no service (for GetBoursesSansService next) in
  // one read, the two wallet datasets left closed. False, nothing loaded,
  // when a wallet is missing: the loaders make it.
  bool ChargerRestoSansJeux(int individu);
  // The individual that read found without scholarship record, stored
  // lines nor aids of the quarter (0: someone else, or not known).
  int SansBourseNiAidesPour() const { return sansBourseNiAidesPour_; }
  // Drops the scholarships on no service read with the wallets or the
  // tariffs: the next GetBoursesSansService reads them.
  void OublierBoursesLues() { boursesLuesPour_ = 0; }
  // A caller pricing passage after passage (the access decision) names the
  // individual's regime, read in the transaction the wallets are read in,
  // and a mark that changes whenever the tariffs may have changed (its
  // cache's epoch): the restaurant tariffs of a regime are then read once
  // while the mark holds, not with each individual's wallets. Individual 0
  // names nobody: the tariffs are read with the wallets again.
  void RegimeConnu(int individu, int regime, qint64 marque);
  // The wallet from the row current in `dataSet`.
  void RemplirPorteMonnaieResto(const DataSet& dataSet, TPorteMonnaieResto& porteMonnaie);
  void RemplirPorteMonnaieFrais(const DataSet& dataSet, TPorteMonnaieFrais& porteMonnaie);
  // The wallet's figures into the row's calculated fields (in memory only:
  // an apply afterwards writes nothing of them).
  void MajChampsCalcules(TZylClientDataSet& dataSet, const TPorteMonnaieResto& porteMonnaie);
  // Refreshes the calculated balances of the flat-rate and ticket rows.
  void UpdateSoldesCDS();
  Money GetSoldeForfait() const { return PMForfait->GetSolde(); }
  Money GetSoldeTicket() const { return PMTicket->GetSolde(); }
  // 1 flat rate only, 2 ticket only, 3 both, 0 none.
  int GetTypesTarifRegime(int regime);
  // Opens the restaurant row of the sub-service (1 flat rate, 2 ticket) of
  // the current year and quarter in `dataSet` and leaves it in edit: a new
  // row (new id, nothing consumed) when missing. The caller posts and applies.
  // `sansId`: a new row's ID is 0, for the caller to draw when it writes
  // the row.
  void EditPorteMonnaieResto(int individu, int sousService, TZylClientDataSet& dataSet, bool sansId = false);
  // The restaurant rows of the sub-service of that year, the current
  // quarter left out in the current year, in ListPMClotureCDS.
  void ListerTrimestresClotures(int individu, int annee, int sousService);
  // The combined wallet's closed quarters of the year in ListPMOneServiceCDS
  // (restaurant sums per quarter, the yearly services' sums added to each).
  void ListerTrimestresOneService(int individu, int annee);
  // Writes the current combined wallet as the current quarter's row there.
  void AjouterTrimestreCourantOneService();

  // ------------------------------------------------------------ reconcile
  // A wallet, tariff or regime-period row the database refused: the
  // server's message shown and the change cancelled (in debug mode the
  // reconcile prompt decides).
  ReconcileAction ReconcileError(ClientDataSet& dataSet, const UpdateError& error);
  // The work datasets cancel silently.
  ReconcileAction SelectCDSReconcileError(ClientDataSet& dataSet, const UpdateError& error);
  // ------------------------------------------------------------ tariffs, accounts, the combined wallet
  // The current school year and quarter: the quarter record's when it holds
  // one, else PARAMETRES_GENERAUX's (read when not open yet).
  int GetAnneeCourante();
  int GetTrimestreCourant();

  // Kinds of restaurant tariff of the current year: 0 none, 1 flat rate
  // only, 2 ticket only, 3 both. A regime is read like an individual's:
  // restaurant prestations only, so that an unsaved regime is not told it
  // has a flat rate by its cafeteria tariffs.
  int TypesTarifIndividu(int individu);
  int TypesTarifRegime(int regime);

  // The regime's tariff of the prestation for the current quarter. Raises
  // "Pas de tarif" when the regime has none.
  std::unique_ptr<TTarif> GetTarif(int regime, int prestation, int service);

  // The regime's flat rate of a quarter (year and quarter 0: the current
  // ones): the database's amount and the sum of the restaurant prices.
  void ChargerTarifForfaitTrimestre(int individu, int regime, TtarifForfait& tarif, int annee = 0,
                                    int trimestre = 0);

  // The flat rate of `jours` days of quarter `trimestre` for the individual
  // priced by `regime` (0: his own). Each share jours x price / days of a
  // tariff is rounded once: half-even with `arrondiExact`, else by the
  // database's rule. The CTF fields hold the result until the next call;
  // returns CTFTrouve.
  bool CalculTarifForfait(int individu, int trimestre, bool arrondiExact, int jours, int regime = 0);
  // The regime's flat-rate prices of the quarter added up (family-quotient
  // rows: the day's tranche amount times their days).
  Money CTFTarif;
  Money CTFTarifQuotient;
  // Days of the last row read; the days every row shares (-1 when they
  // differ, 0 when none).
  int CTFJours = 0;
  int CTFJoursCommun = 0;
  // The flat rate of the days asked.
  Money CTFMontant;
  // The regime the amount was computed for.
  int CTFRegime = 0;
  bool CTFTrouve = false;
  bool CTFMultiple = false;
  bool CTFUnique = false;

  // The COMPTE row that receives the money of the individual's wallet of
  // that service (year and quarter 0: the current ones), from `comptes`
  // when given (the caller's filter is kept), else from COMPTE; 0 when no
  // row applies or when no account is kept per service. Errors give 0.
  int GetCompte(int individu, int service, DataSet* comptes, int produit, int annee = 0, int trimestre = 0,
                int sousService = 0);


  // Fills the combined wallet (made when missing) from the flat-rate and
  // ticket wallets loaded and the year's sums of services 5, 7, 8 and 9,
  // then loads the yearly wallets of those services in use.
  void CalculerPorteMonnaieOneService(int individu);
  // The yearly wallet of service 5, 7 or 9 of the current year (made when
  // missing), only when that service is in use; no row gives zeros.
  void ChargerPorteMonnaieCafet(int individu);
  void ChargerPorteMonnaiePhotocopie(int individu);
  void ChargerPorteMonnaieFoyer(int individu);
  // One row per restaurant quarter of the year (the current one left out
  // in the current year) in ListPMOneServiceCDS, each with the year's sums
  // of services 4, 7, 8 and 9 added.
  void ChargerListePMOneService(int individu, int annee);
  // Writes the combined wallet as the current quarter's row of that list,
  // added when missing.
  void MajListePMOneService(const TPorteMonnaieOneServiceFinance& oneService);

  // The restaurant rows of the current quarter added up, with the
  // calculated fields of SommePorteMonnaieCDSCalcFields.
  TZylClientDataSet SommePorteMonnaieCDS;
  void ChargerSommePorteMonnaie(int individu);
  // montant: the flat-rate row's; BoursesCalcul, AidesCalcul and solde: those
  // of the flat-rate and ticket rows added.
  void SommePorteMonnaieCDSCalcFields(DataSet& ds);

private:
  // The balances engine builds the yearly and combined wallets through
  // these loaders of the module.
  friend class TCalculSoldes;

  TVarnokeCSv2Ini* ini() const;
  void lireSwitches();
  void ouvrirParamGeneraux();
  void lierIdentite(TZylClientDataSet& ds, int individu, int service, int annee, int trimestre, int sousService);
  bool trouverPorteMonnaie(TZylClientDataSet& ds, int individu, int service, int annee, int trimestre,
                           int sousService);
  bool insererPorteMonnaie(int individu, int service, int annee, int trimestre, int sousService);
  int idPorteMonnaieResto(int individu, int sousService);
  void chargerAnnuel(TPorteMonnaie& w, int individu, int service);
  void construireOneService(int individu);
  void calculerChampsResto(DataSet& ds, const TPorteMonnaieResto& w, bool ticket);
  void calculerReconstatation(DataSet& ds);
  void declarerChampsCalcules();
  int trimestreTarif() const;
  QString debutRequeteTarif() const;
  // One row of a restaurant tariff as the wallets read it.
  struct LigneTarif {
    bool tarifNul = true;
    Money tarif;
    bool prepaiement = false;
    bool remisePrincipe = false;
  };
  // The rows of the open tariff dataset, those of kind `genre` (FORFAIT_TICKET)
  // alone when it brings the column GENRE_TARIF.
  static std::vector<LigneTarif> lignesTarif(DataSet& ds, int genre);
  void lireTarifsForfait(TPorteMonnaieForfait& w, const std::vector<LigneTarif>& lignes);
  Money lirePrixTicket(const std::vector<LigneTarif>& lignes, bool& plusieursPrix);
  // The last tariff rows read for the flat-rate and the ticket wallet; the
  // ticket rows of individual `ticketsLusPour_` came with his flat rate's
  // (one statement for both), for the ticket wallet loaded next.
  std::vector<LigneTarif> tarifsForfait_, tarifsTicket_, ticketsLus_;
  int ticketsLusPour_ = 0;
  // The individual the wallets' read found without regime periods this
  // quarter, for the flat rate's tariffs loaded next (0: read them).
  int sansPeriodesPour_ = 0;
  int sansBourseNiAidesPour_ = 0;
  // RegimeConnu: the individual named, his regime, and the restaurant
  // tariff rows kept by regime, year and quarter while `marqueTarifs_` holds.
  int regimeConnuPour_ = 0, regimeConnu_ = 0;
  qint64 marqueTarifs_ = -1;
  struct TarifsRegime {
    std::vector<LigneTarif> forfait, ticket;
  };
  QHash<quint64, TarifsRegime> tarifsParRegime_;
  const TarifsRegime& tarifsDuRegime(int regime);
  // The scholarships paid on no service read with the wallets, for
  // individual `boursesLuesPour_` (0: none waiting).
  int boursesLuesPour_ = 0;
  Money boursesLues_;
  void ajouterRemisesOrdre(const QString& condition, const QList<QPair<QString, int>>& valeurs,
                           const std::function<void(std::unique_ptr<TRemiseOrdre>)>& ajouter);
  int regimeDuDossier(int individu) const;

  TVarnokeCSv2Ini* ini_;
  std::unique_ptr<TZylClientDataSet> selectCds_;
  std::unique_ptr<TZylClientDataSet> select2Cds_;
  std::unique_ptr<TZylClientDataSet> getIdCds_;
  std::unique_ptr<TZylClientDataSet> cds_;
  std::unique_ptr<TZylClientDataSet> trimestreCds_;

  // The datasets of the tariffs and the combined wallet, bound with SelectCDS on first use.
  void preparerDatasetsTarifs();
  bool datasetsTarifsPrets_ = false;
  // The flat-rate row of a quarter seen by CalculTarifForfait.
  struct LigneTarifForfait;
  Money montantJourQuotient(int individu, int quotientFamilial);
  TQuotientFamilialAide& quotientAide();
  int chercherCompte(DataSet& comptes, int service, int sousService, const QVariant& statut, int produit,
                     int codeTrimestre, bool exerciceAnterieur);
  void chargerPorteMonnaieAnnuel(TPorteMonnaie& pm, int individu, int service);
};

// The program's module (set by its constructor, cleared by its destructor).
TCDMMonnaie* CDMMonnaie();
