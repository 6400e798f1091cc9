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
#include "finance/porte_monnaie.h"
#include "foundation/data/zyl_client_dataset.h"

class DataSet;
class TVarnokeCSv2Ini;

// Service numbers as SERVICE.ID holds them (the TServices values of
// constants.h, read from the database or written by callers).
using TNumerosServices = QList<int>;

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
};

// The program's module (set by its constructor, cleared by its destructor).
TCDMMonnaie* CDMMonnaie();
