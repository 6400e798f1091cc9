#pragma once
// Tcdm: the first central data module. It holds the reference lists most
// forms show (services, prestations, regimes, divisions, establishments,
// readers, meals, groups, the quick list of individuals, family-quotient
// brackets), the general parameters of the school year, the application
// flags, the scratch datasets through which forms run ad-hoc SQL, and the
// small services every subsystem asks of it. One module per process,
// reached through cdm(), created at start-up after the server data module,
// the login, the establishment selection and the wallet module.
//
// Interface thread only. The scratch datasets (SelectCDS, SelectCDS2,
// ExecCDS, ExecuteCDS, SelectSDS) are shared by every form: a caller must
// not rely on their content after calling another operation of the module.
#include "foundation/data/dataset_list.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/data/zyl_simple_dataset.h"
#include "platform/base/user_interaction.h"
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <functional>
#include <memory>
#include <vector>

class DataSetProvider;
class Field;
struct UpdateError;

class Tcdm : public QObject {
public:
  // Asked when creation cannot bind its datasets: the program must end.
  using DemandeFin = std::function<void()>;
  // The reference list of the second central module, when it exists.
  using ListeSecondModule = std::function<TDatasetList*()>;

  // Creates every dataset and runs DataModuleCreate.
  explicit Tcdm(QObject* owner = nullptr);
  ~Tcdm() override;

  // Process-wide hooks, set by the start-up sequence (tests set their own).
  static void SetDemandeFin(DemandeFin hook);
  static void SetListeSecondModule(ListeSecondModule source);

  // ------------------------------------------------------------ datasets
  TZylClientDataSet ServiceCDS, ServicesPrestationCDS, ServicePassageCDS, Sous_ServiceCDS, PrestationCDS;
  TZylClientDataSet RegimeCDS, DivisionCDS, EtablissementCDS;
  TZylClientDataSet AccesCDS, HeureCDS, TarifCDS;
  TZylClientDataSet LecteurPrestCDS, Prest_lecteurCDS, AllLecteursCDS;
  TZylClientDataSet RepasCDS, ListIndividuCDS, ParamGenerauxCDS, ParamBoursesCDS, InfosbaseCDS;
  TZylClientDataSet PrestationOfRegimeCDS, SelectCDS, SelectCDS2, ExecCDS;
  TZylClientDataSet GroupeCDS, ParamAppliSDS, CDSQuotientFamilial, CDSBaseInfos, CDSPARAM_RESA;
  TZylSimpleDataSet VieScolaireSDS, ParamsSDS, ExecuteCDS, SelectSDS;

  // Opened together by the main window's open-all operation.
  TDatasetList ListeReferences;
  // Owns the datasets handed out by OuvrirSQL.
  std::vector<std::unique_ptr<TZylSimpleDataSet>> PoolRequetes;

  // ------------------------------------------------------------ flags (set at creation)
  bool BoursesActives = true;
  bool AidesActives = true;
  bool MailsResponsables = false;
  bool FinanceServiceUnique = false;
  bool ResponsablePrelev = false;
  bool ColonneResponsablePrelev = false;
  bool ResponsablePrelev2 = false;
  bool ColonneResponsablePrelev2 = false;
  bool BadgeTempoActif = false;
  bool BadgeTempoEtBadge1 = false;
  bool AccesParGroupe = false;
  bool FraisInactifs = false;
  bool KorrigoActif = false;
  bool AntiPassBackActif = false;
  bool ROZA3 = false;
  bool VRKV4 = false;
  // True when creation could not bind a dataset (the end of the program was asked).
  bool ErreurCreation() const { return erreurCreation_; }

  // ------------------------------------------------------------ handlers
  void DataModuleCreate();
  void DataModuleDestroy();
  // Every client dataset's update-error handler.
  ReconcileAction Reconcile(ClientDataSet& dataSet, const UpdateError& error);
  void ParamAppliSDSAfterOpen(DataSet& dataSet);
  void ParamBoursesCDSAfterOpen(DataSet& dataSet);
  void ParamGenerauxCDSCalcFields(DataSet& dataSet);
  void ListIndividuCDSCalcFields(DataSet& dataSet);
  void CDSQuotientFamilialCalcFields(DataSet& dataSet);
  // A time typed into one of RepasCDS's four time fields.
  void RepasCDSHHeureSetText(Field& field, const QString& text);
  void ParamsSDSApplyUpdates(DataSet& dataSet);
  void CDSPARAM_RESAAfterPost(DataSet& dataSet);
  void RegimeCDSAfterApplyUpdates(DataSet& dataSet);
  void DivisionCDSAfterInsert(DataSet& dataSet);
  void ServiceCDSAfterInsert(DataSet& dataSet);
  void ServiceCDSAfterPost(DataSet& dataSet);
  void RegimeCDSAfterInsert(DataSet& dataSet);
  void GroupeCDSAfterInsert(DataSet& dataSet);

  // ------------------------------------------------------------ SQL services
  int GetAnneeCourante();
  int GetTrimestreCourant();
  // Raises, or with `journaliser` and an application log logs and swallows.
  void ExecuterSQL(const QString& sql, bool journaliser = false);
  // An open dataset of the pool on the query; the caller closes it.
  TZylSimpleDataSet& OuvrirSQL(const QString& sql);
  // The first column of the first row; Null on no row or any error.
  QVariant GetValeurSQL(const QString& sql);
  int NouvelId(const QString& table);
  QString GetParam(const QString& section, const QString& designation);

  // ------------------------------------------------------------ labels
  QString GetLibelleService(int service);
  QString GetLibellePorteMonnaie(int service, int sousService, int trimestre, int annee);
  bool DemanderImpressionRecu(int modeReglement, bool venteBadge);

  // ------------------------------------------------------------ family quotient
  void OuvrirQuotientsFamiliaux(bool reouvrir);
  int getQuotientFamilialID(const QString& display);
  // The bracket text as the lists show it: "TRANCHE_" before a text without "TRANCHE".
  static QString LibelleTranche(const QString& tranche);

  // ------------------------------------------------------------ small answers
  bool AfficherLoginModifFinances();
  bool DisplayLoginModifFinances();
  bool GROUPES_ACTIF();
  bool BoissonAddActif();
  bool DossiersIndividusActifs();
  bool ResponsablesAvecMail() const { return MailsResponsables; }
  bool HandKeyActif();
  int VersionProduit() const;
  bool AccesGroupeIndividu(int individu);
  // Day numbers 1 (Monday) to 7 on which the individual may use the prestation.
  QSet<int> JoursAccesPrestation(int prestation, int individu);
  int ModePrelevementTicketDefaut() const { return 0; }
  // The user's pick among the given services that are in use; raises
  // "Saisie annulée" when refused.
  int ChoisirService(const QList<int>& services);
  int GetVersionBase();

  // ------------------------------------------------------------ operations
  void SupprimerPassage(int passage);
  void CreerPorteMonnaiesPeriodeCourante();
  void CreerPorteMonnaies(int trimestre, int annee);
  void VerifierParametres();
  void VerifierEtablissementPrincipal();
  void CompleterValeursNulles();
  void RecalerGenerateurs();
  void NettoyerRIBResponsables();
  void LancerTelemaintenance();

private:
  void lierDatasets();
  void lierProvider(TZylClientDataSet& ds, const char* provider, const QString& sql = QString());
  void lierConnexionGlobale(TZylClientDataSet& ds);
  void lierDbExpress(TZylSimpleDataSet& ds, const QString& sql);
  struct ChampDeclare {
    QString nom;
    FieldType type;
    int taille;
    FieldKind kind = FieldKind::Data;
  };
  void declarerEvenements();
  void declarerChamps(DataSet& ds, const QString& sonde, const QList<ChampDeclare>& optionnels,
                      const QList<ChampDeclare>& calcules = {});
  void construireRequetesEtab();
  void construireListeReferences();
  void lireParametresGeneraux();
  void lireParamAppli();
  void lireActivations();
  void construireRequetesServices();
  void lireVersionProduit();
  int entierSQL(const QString& sql, const QVariantList& params = {});
  QVariant valeurSQL(const QString& sql, const QVariantList& params = {});
  bool valeurEgaleUn(const QString& sql);
  QList<TZylClientDataSet*> clientDatasets();

  bool erreurCreation_ = false;
  bool lienOgil_ = false;
  // Answers computed on first use: 0 not yet, 1 yes, 2 no.
  int enregistrerPassagesSupprimes_ = 0;
  int dossiersIndividus_ = 0;
  int boissonAdd_ = 0;
};

// The program's module (nullptr before it is created).
Tcdm* cdm();

// Opens every dataset of the shared dataset lists of Tcdm and of the second
// central module; a list that cannot open is logged and the others open.
// Tcdm's creation calls it unless only reports are consulted.
void OpenSharedDatasetLists(Tcdm& cdm);
