#pragma once
// TImportGep: the run of the GEP import without its window. The pupils of
// one establishment are read from the GEP dBase export (F_ELE, and when
// present F_ERE, F_RCB, f_gfe), matched with the individuals (by matricule,
// then by name and first name) and created or updated, with the regimes and
// divisions the files name.
//
//   TImportGep run;
//   run.PreparerDossiers(ini->InstallPath());   // Database/GEP and its copy folder
//   run.OuvrirLog(ini->InstallPath());          // ImportGepLog.txt
//   OptionsImportGep o; o.code = "L"; o.premierBadge = 5000; ...
//   run.Executer(QStringLiteral("/mnt/gep/F_ELE.DBF"), o);   // copy, files, import, messages
//
// Each pupil brings his two guardians (legal and scholarship: F_ERE), their
// bank (F_RCB, TNormaliseurDomiciliation) and his scholarship row.
//
// The import is ONE transaction on the program's connection (the wallets of
// the new individuals included): a failure leaves the database as it was
// ("Erreur pendant l'importation. Aucune donnée n'a été modifiée."). The
// copy of the database made before the run stays as the school's archive.
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class DataSet;
class SqlConnection;
class TLogger;
class TVarnokeCSv2Ini;
class TableDbf;
class Transaction;

struct OptionsImportGep {
  QString code;                // "Code Etablissement": only its first letter is used
  int typeEtablissement = 0;   // 0 "Lycée", 1 "Collège" (the scholarship columns)
  QString division;            // "Division": prefix of the division codes imported
  int filtreRegime = 0;        // item of "Régime": 0 "TOUS" .. 9 "INDETERMINÉ"
  int premierBadge = 1;        // "Affecter les badges à partir de"
  bool badgesExternes = false; // "Affecter aux externes"
  // "Modification des rubriques": what may change on individuals that exist.
  bool majDivision = false, majRegime = false, majBourses = false, majRemisePrincipe = false,
       majCiviles = false, majFinancieres = false;
};

// The regime filter's items, in the order of the list.
QStringList ElementsFiltreRegimeGep();

// An establishment of the window's list.
struct EtablissementGep {
  int id = 0;
  QString designation, code;
};

// The values of the pupil being imported (emptied before each record).
struct EleveGep {
  int enregistrement = -1;  // record of F_ELE
  QString nom, prenom, matricule, numero;
  QString codeRegime, nomRegime;
  bool regimeRepas = false;
  int codeRemisePrincipe = 0;
  QString codeDivision;
  int regime = 0, division = 0;
  QString nationalite;
  int individu = 0;
  int etat = 0;  // 1 new, 2 found by name and first name, 3 found by matricule
  // Set by the guardians' step: the ids to link, and whether each was
  // created by this run (then an existing individual is linked to it).
  QVariant responsable, responsableBourse;
  bool responsableCree = false, responsableBourseCree = false;
  // The guardian (F_ERE) and his bank (F_RCB), as the guardians' step
  // writes them.
  QString nomResponsable, adresse1, adresse2, codePostal, ville, telephone;
  bool responsableLu = false;  // F_ERE holds the pupil's guardian
  QString rib, domiciliation, banque, mode, titulaire;
  int typeCompte = 0;
  // The designations and rib of the legal guardian already stored.
  QString modeEnregistre, ribEnregistre, banqueEnregistree, domiciliationEnregistree;
  // VILLE (the bank town), MODE_REGLEMENT and ORGANISME_BANCAIRE; 0 for none.
  int idVille = 0, idMode = 0, idBanque = 0;
};

struct ResultatImportGep {
  int etablissement = 0;
  int crees = 0;
  int modifies = 0;
  // The number of pupils processed at each batch applied.
  QList<int> lots;
};

class TImportGep {
public:
  // `connexion`: by default the program's connection.
  explicit TImportGep(SqlConnection* connexion = nullptr);
  ~TImportGep();

  // ------------------------------------------------------------ folders and log
  // installPath + "Database/GEP/" and its "copy/" folder, created when
  // missing; raises "<folder>Impossible de créer le répertoire !" or
  // "<copy folder> : Impossible de créer le répertoire !".
  void PreparerDossiers(const QString& installPath);
  const QString& DossierTravail() const { return dossierTravail_; }
  const QString& DossierCopie() const { return dossierCopie_; }
  QString CheminCopieBase;
  // The import log "ImportGepLog.txt" (level 6) in the install folder.
  void OuvrirLog(const QString& installPath);
  TLogger* Logger() const { return logger_.get(); }
  // A warning: counted and written into the import log.
  void Avertir(const QString& texte);
  // The warnings of the last run.
  const QStringList& Avertissements() const { return avertissements_; }

  // ------------------------------------------------------------ the window's data
  // "select * from ETABLISSEMENT order by id".
  static std::vector<EtablissementGep> Etablissements(SqlConnection* connexion = nullptr);
  // The next badge number of the server module (the largest badge + 1
  // without it).
  static int BadgeSuivant(SqlConnection* connexion = nullptr);

  // ------------------------------------------------------------ the run with its messages
  enum class Fin { Copie, Preparation, Terminee };
  // Steps after the entries' checks: the database copy (its question), the
  // files, the import, the INI keys (when `ini`), the end message. Copie and
  // Preparation: stopped there, the window stays open. Raises Error for what
  // the window shows as "Erreur interne : ...".
  Fin Executer(const QString& fichier, const OptionsImportGep& options, TVarnokeCSv2Ini* ini = nullptr);
  // The last run failed in the import (rolled back).
  bool EchecImport = false;
  // The figures of the last import.
  const ResultatImportGep& Resultat() const { return resultat_; }
  // How the run talks to the user; by default the message window.
  std::function<void(const QString&)> Message;
  std::function<void(const QString&)> MessageErreur;
  std::function<bool(const QString&)> Question;
  // The warnings window: lines, caption, message (the window sets it).
  std::function<void(const QStringList&, const QString&, const QString&)> AfficherAvertissements;
  static QString MessageEchec() {
    return QStringLiteral("Erreur pendant l'importation. Aucune donnée n'a été modifiée.");
  }

  // ------------------------------------------------------------ steps
  // The consistent copy of the database (TVarnokeCSv2Ini::CopyDatabaseTo by
  // default); false with the message in `erreur`.
  std::function<bool(const QString& destination, QString& erreur)> CopieBase;
  bool SauvegarderBase(QString& erreur);
  bool CopieFaite = false;
  static bool EstFichierZip(const QString& fichier);
  // The text AfficherErreurFichier shows ("" for number 0 with a text).
  static QString TexteErreurFichier(int numero, const QString& texte);
  bool AfficherErreurFichier(int numero, const QString& texte);
  // The "f_*" files of the working folder replaced by the archive's or by
  // those of the chosen file's folder. True when it failed (its message
  // shown); raises "Impossible de dézipper le fichier " + path.
  bool PrepareGEPfiles(const QString& fichier);
  // The import in one transaction; raises Error (the transaction rolled
  // back) on any failure.
  ResultatImportGep LancerImport(const OptionsImportGep& options);

  // The progress gauge: (position, maximum).
  std::function<void(int, int)> Jauge;
  // The wallets of the current period, inside the run's transaction. By
  // default the central module's (its write joins the run's transaction).
  std::function<void()> CreerPortesMonnaie;
  // The family-quotient default of a new individual (the individuals'
  // module rule on a row of QUOTIENT_FAMILIAL, STATUT, ETABLISSEMENT).
  std::function<void(DataSet&)> QuotientFamilialParDefaut;

  // ------------------------------------------------------------ rules
  // ELEREG as the regime's code and name ("2" with f_gfe category "1":
  // "251", "DEMI PENSION 5 JOURS 1"); false for a code that names no regime.
  static bool CodeRegime(const QString& elereg, const QString* categorie, QString& code, QString& nom, bool& repas);
  // Whether the regime filter lets the code through; `lisible` false when
  // the filter needs its first character and it is not a digit.
  static bool PasseFiltreRegime(int filtre, const QString& code, bool& lisible);
  // "0" + ELENAT as a country code; false when it is not a number.
  static bool NationaliteGEP(const QString& elenat, QString& nationalite);
  // The next free badge from the counter.
  int ProchainBadgeLibre();

  // Test hook: called before each pupil is processed (its position from 1).
  std::function<void(int)> AvantEleve;

private:
  struct Individu {
    int id = 0;
    QString prenom, matricule;
    QVariant regime, division, etablissement, badge, responsable, responsableBourse;
  };
  struct Tables;
  void ChoisirEtablissement(Transaction& tr, const QString& code);
  void lireDonnees(Transaction& tr);
  void ImporterEleves(Transaction& tr, const OptionsImportGep& o, ResultatImportGep& r);
  void ViderValeursEleve();
  // False when the pupil is left out (a regime code longer than its column).
  bool RegimeGEP(Transaction& tr);
  void DivisionGEP(Transaction& tr);
  void TraiterEleve(Transaction& tr);
  std::vector<int> RechercherHomonymes(const QString& nom, const QString& prenom);
  void EnregistrerIndividu(Transaction& tr);
  void RemplirIndividu(Transaction& tr);
  void MajIndividu(Transaction& tr, Individu& ind);
  void appliquerLot(Transaction& tr);
  // The guardians, their bank and the scholarship row of the pupil
  // (import_gep_coordonnees.cpp): read from F_ERE and F_RCB, the rows of
  // VILLE, MODE_REGLEMENT and ORGANISME_BANCAIRE written when created, the
  // RESPONSABLE and BOURSE_INDIV rows with the run's batches.
  struct Coordonnees;
  void lireCoordonnees(Transaction& tr);
  // False when the pupil is left out (a postcode or telephone longer than
  // its column).
  bool ResponsableGEP(Transaction& tr);
  void BanqueGEP(Transaction& tr);
  void EnregistrerCoordonnees(Transaction& tr);
  int VilleGEP(Transaction& tr, const QString& designation);
  int ModeReglementGEP(Transaction& tr, const QString& designation);
  int OrganismeGEP(Transaction& tr, const QString& designation);
  // The row of VILLE, MODE_REGLEMENT or ORGANISME_BANCAIRE (its generator
  // has the table's name) of that designation, created when missing.
  int ligneDeReference(Transaction& tr, const char* table, QHash<QString, int>& cache, const QString& designation);
  void EnregistrerResponsables(Transaction& tr);
  int CreerResponsable(Transaction& tr);
  void RemplirResponsable(int id, bool nouveau);
  void EnregistrerBourse(Transaction& tr);
  void AppliquerResponsables(Transaction& tr);
  void AppliquerBourses(Transaction& tr);
  // A value longer than its column (valeur_trop_longue.h), the pupil's
  // record of F_ELE named in the warning: a text kept cut; a code or number
  // refusing the pupil (true when it does).
  QString couper(const char* quoi, const QString& valeur, int largeur);
  bool refuser(const char* quoi, const QString& valeur, int largeur);
  QByteArray champ(const TableDbf& t, int enregistrement, const char* nom) const;
  QString texte(const char* nom) const;
  int nouvelId(Transaction& tr, const char* generateur);

  SqlConnection* connexion_ = nullptr;
  QString dossierTravail_;
  QString dossierCopie_;
  std::unique_ptr<TLogger> logger_;
  QStringList avertissements_;
  std::unique_ptr<Tables> tables_;
  OptionsImportGep options_;
  ResultatImportGep resultat_;
  EleveGep eleve_;
  int etablissement_ = 0;
  int prochainId_ = 0;
  int compteurBadge_ = 1;
  int eleves_ = 0;  // pupils processed
  QSet<int> badgesPris_;
  std::map<int, Individu> individus_;
  QHash<QString, int> parMatricule_;
  QHash<QString, QList<int>> parNom_;  // upper(nom)
  QHash<QString, int> regimes_, divisions_;  // by GEP code
  // The new individuals waiting for the next batch: their columns. They are
  // in the indexes above from their creation on, so that a second record of
  // the same pupil finds them.
  std::vector<std::pair<Individu, QVariantList>> enAttente_;
  // The individuals this run created: a record matching one is a duplicate
  // of the file ("fiche en double") and changes nothing.
  QSet<int> crees_;
  std::unique_ptr<DataSet> ligneQf_;
  std::unique_ptr<Coordonnees> coordonnees_;
};
