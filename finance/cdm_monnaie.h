#pragma once
// Stand-in for the wallet data module, until the finance core brings the
// real one: the services in use, the family-quotient and overdraft
// switches, ids from the generators and the find-or-create of wallet rows,
// with the real SQL; and the individual's wallets as the balances stand-in
// reads them: the objects of finance/porte_monnaie.h filled from his
// PORTE_MONNAIE rows of the current year (no tariff reckoning: a flat rate's
// amount is its MONTANT_CLOTURE), the regime's tariff flags, the wallet rows
// with their calculated balances for the individual's file. Scholarships and
// aids computed, family quotients, ends of rights and remittance orders come
// with the finance core.
//
// The start-up creates it before the central data module, which builds its
// service and prestation queries from the services in use:
//   QString in = CDMMonnaie()->GetServicesUtilisesSQL({1, 3, 5, 9, 7});   // "(1,5)"
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <memory>
#include "access/acces_class.h"
#include "aids/quotient_familial_aide.h"
#include "finance/porte_monnaie.h"
#include "finance/trimestre_info.h"
#include "foundation/data/zyl_client_dataset.h"

class DataSet;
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

  // ------------------------------------------------------------ ids and wallets
  // The generator's next value; when there is no such generator, the
  // table's max(ID) + 1.
  int GetID(const QString& nom);
  // The PORTE_MONNAIE id of the individual's wallet of that service (year
  // and quarter 0: the current ones), the row being created when missing.
  // Service 0 is the quarter wallet without service; services 2, 5, 7, 8
  // and 9 have one wallet a year. Raises "Service n non traité" for the
  // services without wallet.
  int GetIDPorteMonnaie(int individu, int service, int annee = 0, int trimestre = 0, int sousService = 0);
  // The products wallet (service 2) of the current year.
  int GetIDPorteMonnaieFrais(int individu);
  int GetIDPorteMonnaieProduits(int individu);
  // Inserts the restaurant wallet (service 1) of the sub-service for the
  // current year and quarter. Raises "Impossible de créer le Porte
  // monnaies sous service …" with the server's message.
  void CreerPorteMonnaieResto(int individu, int sousService);

  TZylClientDataSet& SelectCDS() const { return *selectCds_; }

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

  // The current flat-rate and ticket rows (with the calculated fields
  // montant, Solde, finDroits (null), IsPrepaiement, PrepaiementRegime,
  // BoursesCalcul, AidesCalcul, and creditRepas for the ticket), the
  // products row of the year (Solde, montant, BoursesCalcul, NonAffecte),
  // PARAMETRES_GENERAUX, the restaurant quarters of a year, the combined
  // wallet's quarters.
  TZylClientDataSet PorteMonnaieForfaitCDS, PorteMonnaieTicketCDS, PMFraisCDS, ParamGenerauxCDS, ListPMClotureCDS,
      ListPMOneServiceCDS;

  // PARAMETRES_GENERAUX.ANNEECOURANTE and TRIMESTRECOURANT, read again.
  void LireParamGeneraux();
  int AnneeCourante() const { return annee_; }
  int TrimestreCourant() const { return trimestre_; }

  // Fresh wallets of the individual from his rows of the current year
  // (restaurant of the current quarter; services 2, 5, 7, 9 of the year),
  // priced by `regime` (-1: the record's or the stored one); no row gives
  // an empty wallet that does not exist; 0 forgets the individual. Then
  // the combined wallet and the calculated fields.
  void ChargerPorteMonnaies(int individu, int regime = -1);
  // The tariff flags of the regime's restaurant tariffs of the year: flat
  // rates (FORFAIT_TICKET 1) and tickets (2) with this quarter's price.
  void AppliquerTarifs(int regime);
  // 1 flat rate only, 2 ticket only, 3 both, 0 none.
  int GetTypesTarifRegime(int regime);
  // The regime the wallets are priced by.
  int RegimeIndividu(int individu);
  // Refreshes the calculated balances of the flat-rate and ticket rows.
  void UpdateSoldesCDS();
  Money GetSoldeForfait() const { return PMForfait->GetSolde(); }
  Money GetSoldeTicket() const { return PMTicket->GetSolde(); }
  // Opens the restaurant row of the sub-service (1 flat rate, 2 ticket) of
  // the current year and quarter in `dataSet` and leaves it in edit: a new
  // row (new id, nothing consumed) when missing. The caller posts and applies.
  void EditPorteMonnaieResto(int individu, int sousService, TZylClientDataSet& dataSet);
  // The restaurant rows of the sub-service of that year, the current
  // quarter left out in the current year, in ListPMClotureCDS.
  void ListerTrimestresClotures(int individu, int annee, int sousService);
  // The combined wallet's closed quarters of the year in ListPMOneServiceCDS
  // (restaurant sums per quarter, the yearly services' sums added to each).
  void ListerTrimestresOneService(int individu, int annee);
  // Writes the current combined wallet as the current quarter's row there.
  void AjouterTrimestreCourantOneService();

  // ------------------------------------------------------------ tariffs, accounts, the combined wallet
  // The current school year and quarter: the quarter record's when it holds
  // one, else PARAMETRES_GENERAUX's (read when not open yet).
  TTrimestreInfo TrimestreInfo;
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

  // The family-quotient computation of the individual's prices; created
  // when first needed with family-quotient pricing on.
  std::unique_ptr<TQuotientFamilialAide> QuotientAide;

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
  // A second work dataset, for a query read while SelectCDS holds rows.
  TZylClientDataSet& Select2CDS() const { return *select2Cds_; }

private:
  TVarnokeCSv2Ini* ini() const;
  void lireSwitches();
  int trouverPorteMonnaie(int individu, int service, int annee, int trimestre, int sousService);
  void ouvrirPorteMonnaie(TZylClientDataSet& ds, int individu, int service, int sousService);
  void chargerAnnuel(TPorteMonnaie& w, int individu, int service);
  void construireOneService(int individu);
  void calculerChampsResto(DataSet& ds, const TPorteMonnaieResto& w, bool ticket);
  void declarerChampsCalcules();

  int annee_ = 0;
  int trimestre_ = 0;

  TVarnokeCSv2Ini* ini_;
  std::unique_ptr<TZylClientDataSet> selectCds_;
  std::unique_ptr<TZylClientDataSet> getIdCds_;

  // The datasets of the tariffs and the combined wallet, bound with SelectCDS on first use.
  void preparerDatasetsTarifs();
  bool datasetsTarifsPrets_ = false;
  std::unique_ptr<TZylClientDataSet> select2Cds_ = std::make_unique<TZylClientDataSet>();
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
