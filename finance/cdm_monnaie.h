#pragma once
// Stand-in for the wallet data module, until the finance core brings the
// real one: the services in use, the family-quotient and overdraft
// switches, ids from the generators and the find-or-create of wallet rows,
// with the real SQL. Its datasets, wallet objects and balances come with
// the finance core.
//
// The start-up creates it before the central data module, which builds its
// service and prestation queries from the services in use:
//   QString in = CDMMonnaie()->GetServicesUtilisesSQL({1, 3, 5, 9, 7});   // "(1,5)"
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <memory>

class TVarnokeCSv2Ini;
class TZylClientDataSet;

using TArrayOfServices = QList<int>;

class TCDMMonnaie : public QObject {
public:
  // `connection`: an SqlConnection or IBDatabase; nullptr uses the
  // program's connection. `ini`: the workstation settings (nullptr: the
  // program's). Loads the services in use and the switches, and makes sure
  // the family-quotient settings exist.
  explicit TCDMMonnaie(QObject* owner = nullptr, QObject* connection = nullptr, TVarnokeCSv2Ini* ini = nullptr);
  ~TCDMMonnaie() override;

  // ------------------------------------------------------------ switches
  // The services in use, in the order read.
  TArrayOfServices Services;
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
  TArrayOfServices FiltrerServicesUtilises(const TArrayOfServices& services, int highIndex) const;
  TArrayOfServices FiltrerServicesUtilises(const TArrayOfServices& services) const;
  // "(1,5)": the filtered services as an SQL in-list; "(0)" when none.
  QString GetServicesUtilisesSQL(const TArrayOfServices& services, int highIndex) const;
  QString GetServicesUtilisesSQL(const TArrayOfServices& services) const;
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

private:
  TVarnokeCSv2Ini* ini() const;
  void lireSwitches();
  int trouverPorteMonnaie(int individu, int service, int annee, int trimestre, int sousService);

  TVarnokeCSv2Ini* ini_;
  std::unique_ptr<TZylClientDataSet> selectCds_;
  std::unique_ptr<TZylClientDataSet> getIdCds_;
};

// The program's module (set by its constructor, cleared by its destructor).
TCDMMonnaie* CDMMonnaie();
