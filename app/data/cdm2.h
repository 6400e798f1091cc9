#pragma once
// TCDM2: the second central data module. It holds the datasets of the
// individual being edited and of his guardians, the finance rows, wallets,
// passages, aids, suspensions and reconstatations, and the editable
// reference tables; its finance services (locks, history copies, product
// payments, mandate references, the finances selection) are in
// cdm2_finances.cpp. One instance per process, created by the start-up
// before Tcdm and reached through CDM2(); no window.
#include "foundation/data/dataset_list.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <memory>
#include <vector>

class TFinancesSelection;
struct Optionnel;
class TFrais;
class TIndividuReglementInfo;
class TMouvementProduit;
class TPMFraisDetail;
class TServeurRDM;

// The start-up sets it when the database chooser asked to see only the
// reports of another database: the module then opens no passage list.
void SetConsultationEtatsSeuls(bool on);
bool ConsultationEtatsSeuls();

class TCDM2 : public QObject {
public:
  // Creates every dataset and runs DataModuleCreate. `serveur` gives the
  // providers (nullptr: the program's server module).
  explicit TCDM2(QObject* owner = nullptr, TServeurRDM* serveur = nullptr);
  ~TCDM2() override;

  // ------------------------------------------------------------ datasets
  TZylClientDataSet EtablissementCDS, EtablissementsAllCDS;
  TZylClientDataSet Ville1CDS, Ville2CDS, Ville3CDS, Ville4CDS;
  TZylClientDataSet StatutCDS, RegroupementCDS, TypeAccesCDS, OrgBancCDS, OrgBanq2CDS;
  TZylClientDataSet FraisCDS, AutreBourseCDS, ModeReglementCDS, LecteurCDS;
  TZylClientDataSet IndividuCDS, ListIndividuCDS2, IndividuGroupeCDS;
  TZylClientDataSet ResponsableCDS, ResponsableBourseCDS, Responsable2CDS, ResponsablePrelevCDS,
      ResponsablePrelev2CDS;
  TZylClientDataSet FinancesCDS, VentilationCDS, Ventilation2CDS, PorteMonnaieCDS;
  TZylClientDataSet TrimestreCDS, CompteCDS, AideCDS, AideIndivCDS, SuspensionCDS, SuspensionIndivCDS;
  TZylClientDataSet ReconstatationCDS, Regime1CDS, Regime2CDS, Regime3CDS;
  TZylClientDataSet BadgeJetableCDS, BadgeJetableGestionCDS, GepCDS;
  TZylClientDataSet PassageCDS, PassageIndivSDS, FraisLienSDS, PMFraisDetailSDS, ZonesCDS;
  TZylClientDataSet SuspInactifCDS, SelectCDS, ExecuteCDS;

  // Every dataset of the module, in the order of its table.
  QList<TZylClientDataSet*> Datasets();

  // ------------------------------------------------------------ flags
  bool ZonesActives() const { return zonesActives_; }
  bool PrelevRejeteActif = false;
  bool NumFqeParAn = false;
  bool PassagesNonModifiablesActif = false;
  bool ComptesParService = false;
  // INDIVIDU.MAIL is a data field of IndividuCDS.
  bool MailIndividuActif() const;
  DateTime JourPassages;
  TFinancesSelection* Selection = nullptr;
  // The reference lists the main window opens together.
  TDatasetList ListeReferences2;

  // ------------------------------------------------------------ services
  // 0 for today.
  void OuvrirPassagesJour(DateTime jour);
  void OuvrirPassagesIndividu(int individu, bool autorisesSeuls = false, DateTime jour = DateTime(),
                              const QString& condition = QString());
  static QString RequetePassages();
  // The guardian dataset of a role ("responsable", "responsable_bourse",
  // "responsable_prelev", "responsable_prelev2", "responsable2", any case);
  // nullptr for any other name.
  TZylClientDataSet* GetResponsableCDS(const QString& role);
  bool ReconstatationIndividu();
  // Sets the bank organisation of the guardians from the bank code of
  // their account (only those without one when asked); says how many.
  void RenseignerOrganismesBancaires(bool seulementVides);
  // Recomputes ComptesParService (false on error).
  void CalculerComptesParService();

  // ------------------------------------------------------------ finance services
  static QString GetLoginUtilisateur();
  void HistoriserFinanceAvant(int finance);
  void HistoriserFinanceApres(int finance);
  // May the current row of FinancesCDS be changed (deleted)? Asks, and asks
  // the maintenance pass, when the row is locked.
  bool AutoriserModifFinance(bool suppression);
  void MarquerFinancesNonModifiables(bool nonModifiable);
  void MarquerPassagesNonModifiables(bool nonModifiable);
  void MarquerFinancesAvant(bool nonModifiable, DateTime date);
  bool PassageModifiable(int passage);
  QString LibelleNumFqe(int numero);
  // The SEPA mandate reference of the individual (of his second payer).
  QString GetRUM(int individu, bool secondMandat);
  std::vector<std::unique_ptr<TFrais>> GetListeFrais();
  std::vector<std::unique_ptr<TPMFraisDetail>> ListePMFraisDetail(int individu, bool sommerNonAffectes);
  // Spreads an amount over the individual's unpaid products (see
  // cdm2_finances.cpp); `reglement` may be nullptr.
  std::vector<std::unique_ptr<TMouvementProduit>> RepartirMontantProduits(int individu, int typeEnreg, Money montant,
                                                                          bool solderNonAffecte,
                                                                          bool enregistrerFinances,
                                                                          const TIndividuReglementInfo* reglement);
  void OuvrirAidesIndividu(const QString& condition);

  // ------------------------------------------------------------ handlers
  void DataModuleCreate();
  ReconcileAction ReconcileError(ClientDataSet& dataSet, const UpdateError& error);
  void IndividuCDSBeforePost(DataSet& dataSet);
  void FinancesCDSAfterInsert(DataSet& dataSet);
  void FinancesCDSBeforeDelete(DataSet& dataSet);

private:
  void attacherFournisseurs(TServeurRDM& serveur);
  void declarerChamps();
  void declarerOptionnels(TZylClientDataSet& ds, const QString& sonde, const Optionnel* optionnels, int nombre,
                          QStringList* presents);
  void brancherEvenements();
  void etablissementAvantOuverture();
  void calculerPassage(DataSet& ds);
  QString nomRepas(int id);
  int nouvelId(const QString& table);
  void historiser(int finance, int phase);
  int courant(const char* colonne);

  TServeurRDM* serveur_ = nullptr;
  QHash<int, QString> repas_;
  bool zonesActives_ = false;
  bool sondeIndividu2Faite_ = false;
  bool mailIndividu_ = false;
};

// The program's module (nullptr until the start-up creates it).
TCDM2* CDM2();

class Tcdm;
// Reads the individual lists of the central modules again (TCDM2's
// IndividuCDS, Tcdm's ListIndividuCDS), each only when open and each back on
// the individual it stood on; a null module is passed over.
void RafraichirListesIndividus(TCDM2* cdm2, Tcdm* cdm);
