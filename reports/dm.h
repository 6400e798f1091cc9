#pragma once
// The two report data modules: TDM, the datasets every report form shares,
// and TDataModEtat, the reports database and its archive of printed reports.
#include "foundation/data/zyl_client_dataset.h"
#include "platform/db/attachment.h"
#include <QtCore/QDate>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <optional>

class PreparedReport;
class SqlConnection;
class Transaction;
class TVarnokeCSv2Ini;

// TDM: the datasets report forms share, bound to the program's connection.
// At creation (with a connection): the header establishment, the lists the
// selection check lists fill from (the establishment-based ones limited to
// the establishments this workstation shows), the TEMPO rule, the general
// parameters and the family-quotient switch. The fixed lists only get their
// text: a form opens the ones it shows.
class TDM : public QObject {
public:
  explicit TDM(QObject* owner = nullptr);
  ~TDM() override;

  // ------------------------------------------------ the header establishment
  // Reloads CDSCoordEtab with the header establishment of this workstation
  // (GetIdEtabEnTete); the calls are counted, so that the start-up's order
  // can be checked (the creation's own loading is not counted).
  void OuvrirCoordEtabEnTete();
  int AppelsOuvrirCoordEtabEnTete() const { return appelsCoordEtab_; }
  // That establishment (id > 0), else the main one. An older ETABLISSEMENT
  // without BIC2 gives BIC and BIC2 empty. RIB_IBAN and RIB_IBAN2 are the
  // display forms of CLE_RIB and CLE_RIB2, followed by " - " and the BIC
  // when there is one.
  void OuvrirCoordEtab(int id);
  // The parameter Etats/EtabEnTete of this computer when it names an
  // establishment; else the only numbered establishment; else the main one;
  // 0 when even that cannot be read.
  int GetIdEtabEnTete();
  // This computer's Etats/EtabEnTete (0 when missing or not a number).
  int GetEtabEnTeteParametre();
  void SetEtabEnTeteParametre(int id);
  TZylClientDataSet CDSCoordEtab;
  // The establishments eligible as header: the numbered ones other than the main one.
  TZylClientDataSet CDSEtabHeader;

  // ------------------------------------------------ lists
  TZylClientDataSet CDSOngletEtablissements;
  TZylClientDataSet CDSOngletDivision;
  TZylClientDataSet CDSOngletRegime, CDSOngletStatut, CDSOngletDiversService;
  TZylClientDataSet CDSOngletOrganismeBancaire, CDSOngletOrganismes;
  TZylClientDataSet CDSOngletCompensation, CDSOngletDomiciliations;
  TZylClientDataSet CDSOngletFrais, CDSOngletAutresBourses, CDSOngletAides, CDSOngletModes, CDSOngletPrestations;
  TZylClientDataSet CDSOngletDiversRepas;
  // The central list of readers (id above 0, by designation); the access
  // slot dialog looks reader ids up in it.
  TZylClientDataSet CDSOngletDiversLecteur;
  TZylClientDataSet CDSOngletCompte, CDSOngletDiversAnnee, CDSOngletDiversTrimestre;
  // Every dataset that fills a selection list, for the forms that walk them.
  QList<TZylClientDataSet*> ListesReference();

  TZylClientDataSet CDSParamGeneraux;
  // Scholarship holders (rate, share or principle remission above 0).
  TZylClientDataSet CDSGeneralBourse;
  // Restaurant presences, with M_S_LECTEUR (the reader, else "R" for a
  // regularised passage, "S" for a back-up entry) and the group titles
  // totaldivision, totalregime, totalrepas ("<Aucune>"/"<Aucun>" for none);
  // HEURE shows hh:nn and DATE_PASSAGE the date.
  TZylClientDataSet CDSPresenceResto;
  // Its query over the restaurant passages, narrowed by a condition.
  static QString RequetePresenceResto(const QString& condition);
  // One in-memory record of report parameters some forms fill (CreerParamReport).
  TZylClientDataSet CDSParamReport;
  void CreerParamReport();
  // Scratch datasets: one-off queries, catalogue queries, statements.
  TZylClientDataSet CDSSelect, CDSBaseInfos, CDSExec, CDS;

  // ------------------------------------------------ state
  QString DesignationEtabPrincipal;
  bool UtiliserQuotientFamilial = false;
  // Hide the TEMPO divisions in every report: the version-3 behaviour
  // (PARAM_APPLI.ROZA3 = 1) with PARAM_APPLI.ETAT_NO_DISPLAY_TEMPO = 1.
  bool SansDivisionsTempo() const { return sansDivisionsTempo_; }
  // Reads the rule again from the database.
  void LireSansDivisionsTempo();

  // PARAMETRES_GENERAUX.ANNEECOURANTE and TRIMESTRECOURANT as text.
  QString GetAnneeCourante();
  QString GetTrimestreCourant();

  // The divisions of the establishments this workstation shows (with their
  // establishment's designation), the TEMPO ones left out unless asked for;
  // the dataset's text is rebuilt, it opens when loaded.
  TZylClientDataSet& GetDataSetDivisions(bool avecTempo);
  // Its text; `filtreEtab` is the workstation's condition on DIVISION.etablissement (empty: all).
  static QString RequeteDivisions(const QString& filtreEtab, bool avecTempo);
  // The plain division list (id, designation) under the workstation's
  // establishments and the TEMPO rule.
  void GetSQLDivisions(QString& sql) const;
  // Rows without division, or of a division that is not TEMPO.
  static void GetConditionSansTempo(const QString& champ, QString& condition);

  // Asks whether every report shows the TEMPO divisions; false when the
  // user cancels (nothing changes), else the choice is stored. The window
  // that asks (`fenetre`) may be closed while the choice shows: the choice
  // is stored all the same, and false tells it is gone, so that the caller
  // touches nothing of it.
  bool ChoisirAffichageDivisionsTempo(const QObject* fenetre = nullptr);
  // PARAM_APPLI.ETAT_NO_DISPLAY_TEMPO and the rule in memory.
  void SetSansDivisionsTempo(bool sans);

  // MODULE_OPTIONS.ETATAJOUTERDATE = 1: report forms print the date in the page footer.
  bool EtatAjouterDate();
  // PARAMS ETATS/SIGNATURES = '1' (section and name in any case): report
  // forms add the signatures line.
  bool SignaturesActives();
  // The field's text, or `defaut` when it is null.
  static void TitreSousTotal(const DataSet& dataSet, const QString& champ, QString& texte, const QString& defaut);

  // The refusal of a change of CDSOngletEtablissements, as told to the user.
  static QString MessageReconcileEtablissements(const QString& erreur);

private:
  void chargerCoordEtab(int id);
  void construireListesEtablissements();
  void calculerCoordEtab(DataSet& ds);
  void calculerPresenceResto(DataSet& ds);

  int appelsCoordEtab_ = 0;
  bool sansDivisionsTempo_ = false;
};

// The designations of validated documents: their archived copies are the
// documents themselves and no purge by date removes them (the daily receipts
// sheet, the validated revenue orders).
inline const QString kDesignationFQE = QStringLiteral("Fiche quotidienne d'encaissements");
inline const QString kDesignationORTValide = QStringLiteral("Ordre de recettes Restauration validé");
const QStringList& DesignationsDocumentsValides();

// The reports database Etats.gdb (beside the main database, on its own
// attachment) and the archive of prepared reports kept there:
//   ETATS          one key per designation, whatever its case: IS_ARCHIVE
//                  and LASTNUM, the number of its last archived copy;
//   ARCHIVE_ETATS  one row per copy (ID from the generator ARCHIVE_ETATS,
//                  DESIGNATION, JOUR, NUM, ETAT = PreparedReport::toBytes()).
// Every lookup compares upper-cased designations and every update reaches
// each row of the key (an older database may hold several). A copy takes
// its number in the transaction that inserts it, ETATS read with lock, so
// that two workstations never give two copies the same number.
class TDataModEtat : public QObject {
public:
  // The workstation's settings (GlobalIni) give the connection when it is made.
  explicit TDataModEtat(QObject* owner = nullptr);
  TDataModEtat(QObject* owner, const ConnectionOptions& options);
  ~TDataModEtat() override;

  // The reports database of the settings: GetReportsDatabase, the
  // workstation's database user and GetDBPassword.
  static ConnectionOptions OptionsBaseEtats(const TVarnokeCSv2Ini& ini);

  SqlConnection* DatabaseEtats = nullptr;
  // The empty ARCHIVE_ETATS set, the designations, a scratch dataset.
  TZylClientDataSet CDSSave;
  TZylClientDataSet CDSEtats;
  TZylClientDataSet CDSgetID;

  bool Connectee() const { return connectee_; }
  // Closes, then (connecter) opens the database again; a failure leaves
  // Connectee false and, with afficherErreur, tells the user.
  void ConnecterBaseEtats(bool connecter, bool afficherErreur);
  static const QString MessageBaseInaccessible;

  // Archives a copy under an explicit number (a revenue order's, a daily
  // sheet's): ETATS marked archived, LASTNUM the larger of it and `num`.
  // Returns the new ID; raises (after logging) on failure.
  int ArchiverEtat(const QString& designation, const PreparedReport& etat, int num);
  // Archives a copy under the designation's next number, taken in the
  // same transaction. Raises (after logging) on failure.
  struct Archive {
    int id = 0;
    int num = 0;
  };
  Archive ArchiverEtatSuivant(const QString& designation, const PreparedReport& etat);
  // A validated document's copy in two steps around the main database's
  // commit: its id taken first (the main rows keep it), the copy written
  // under that id once the main rows are committed. Both raise (the second
  // after logging) on failure.
  int ReserverIdArchive();
  void ArchiverEtatSous(int id, const QString& designation, const PreparedReport& etat, int num);
  // The archived copy, read in memory. Raises "L'archive de cet état
  // n'existe pas" for a vanished row and fromBytes's message for bytes the
  // program cannot read.
  PreparedReport ChargerArchive(int id);
  static const QString MessageArchiveAbsente;

  // LASTNUM of the designation, 0 when none.
  int GetDernierNumero(const QString& designation);
  bool EstArchive(const QString& designation);
  // IS_ARCHIVE of the designation, its row made when missing; raises (after
  // logging) on failure.
  void SetArchive(const QString& designation, bool archive);
  // Deletes the copies stamped before that day, those of validated
  // documents excepted; returns how many went.
  int PurgerArchives(const QDate& date);
  // The copies of that designation and number (num > 0).
  void SupprimerArchive(const QString& designation, int num);
  void SupprimerArchiveId(int id);
  // Those copies, in one transaction: all or none.
  void SupprimerArchivesIds(const QList<int>& ids);
  // The same inside `tr`, a transaction of this module's attachment (the
  // reports side of a TransactionDeuxBases, when the copies go with rows of
  // the main database): nothing is committed here.
  void SupprimerArchivesIds(Transaction& tr, const QList<int>& ids);

  // The attachment; raises when not connected.
  Attachment& attachment() const;

private:
  void init();
  Archive archiver(const QString& designation, const PreparedReport& etat, std::optional<int> num,
                   std::optional<int> id = std::nullopt);

  std::optional<ConnectionOptions> options_;
  bool connectee_ = false;
};

// The module, made on demand (the archive frame and window) when the
// start-up did not make it.
TDataModEtat& AssurerDataModEtat();

// The program's modules (set by their constructors, cleared by their destructors).
TDM* DM();
TDataModEtat* DataModEtat();
