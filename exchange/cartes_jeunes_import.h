#pragma once
// The youth-card import runs of the Occitanie, Auvergne-Rhône-Alpes and
// Grand Est windows, and the history of the first two.
//
//   TImportCarteJeuneOccitanie run;                 // the program's connection
//   run.Fichier.Format = FormatCarteJeune::Occitanie2017;
//   run.CreerIndividus = true; run.Etablissement = 1;
//   run.Importer("/imports/cartes.csv");            // raises Error on a stop
//   run.Rapport;                                     // the report's lines
//
// A run is ONE transaction: a format or establishment error stops before
// anything is written, an error outside the rows writes nothing. Each file
// row runs in a savepoint: a row the database refuses goes back to it, gets
// the error status and its report line, and its history row is still
// written. Values reach SQL bound (names such as D'ORMAZ).
//
// A card number that another individual already holds (as badge or as
// temporary badge) is never written: the row is an error ("… déjà attribué
// à …"), since two individuals with one badge let the wrong one in.
#include "exchange/carte_jeune_fichier.h"
#include "exchange/get_individu.h"
#include "platform/data/client_dataset.h"
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <memory>
#include <optional>

class SqlConnection;
class Transaction;

// Rows read for a grid: column titles, then the values of each row.
struct TableCartesJeunes {
  QStringList colonnes;
  QList<QVariantList> lignes;
  int colonne(const QString& nom) const;
};

// The statuses of the history rows.
namespace StatutCarteJeune {
constexpr int BadgeModifie = 1;
constexpr int BadgeIdentique = 2;
constexpr int NonTrouveNonCree = 3;
constexpr int Cree = 4;
constexpr int Doublon = 5;
constexpr int Erreur = 6;
constexpr int Opposition = 7;  // Auvergne-Rhône-Alpes only
}  // namespace StatutCarteJeune

// What the Occitanie and Auvergne-Rhône-Alpes runs share: the file, the
// matcher, the report. A run object may run again (a window keeps one):
// each run reads the individuals anew and reports its own lines only.
class TImportCarteJeune {
public:
  explicit TImportCarteJeune(SqlConnection* connexion = nullptr);
  virtual ~TImportCarteJeune();

  TFichierCarteJeune Fichier;
  // "Créer les individus qui n'existent pas" and the establishment chosen
  // for them (0 or below: none).
  bool CreerIndividus = false;
  int Etablissement = 0;

  // The report of the last run (also echoed to Journal line by line for
  // Auvergne-Rhône-Alpes) and the start of that run.
  QStringList Rapport;
  QDateTime Debut;
  // The window's log memo.
  std::function<void(const QString&)> Journal;

  // nom + " -" + prenom + " -" + badge
  static QString LigneCarte(const QString& nom, const QString& prenom, const QString& badge);
  // The name of the individual other than `individu` holding the card
  // number as badge or temporary badge; empty when none.
  static QString TitulaireBadge(Transaction& tr, const QVariant& badge, int individu);
  // "Erreur individu : NOM Prénom : badge N déjà attribué à X Y".
  static QString MessageBadgeAttribue(const QString& nom, const QString& prenom, const QString& badge, const QString& titulaire);

  // The card number as a number; null when it is not one.
  static QVariant badgeValeur(const QString& badge);
  // Equal as numbers when both are, else as texts.
  static bool MemeBadge(const QString& a, const QString& b);

  // Reads the file and handles every row. Errors outside the rows (format,
  // establishment, database) reach the caller and leave the database as it was.
  void Importer(const QString& fichier);

  // The individual's column that takes the card number.
  virtual QString ColonneBadge() const { return QStringLiteral("badge"); }

  // The establishments offered for new individuals.
  virtual TableCartesJeunes Etablissements() const = 0;
  // "Tous les statuts" first (id 0), then the run's status table.
  virtual TableCartesJeunes Statuts() const = 0;
  // The history of a day, of one status (0: all), latest first.
  virtual TableCartesJeunes Historique(const QDate& jour, int statut) const = 0;

protected:
  // The file row under the cursor.
  struct LigneFichier {
    QString nom, prenom, badge;
    int dossier = 0;
    QString uid;              // Auvergne-Rhône-Alpes only
    bool opposition = false;  // Auvergne-Rhône-Alpes only
    QString texte;            // LigneCarte(nom, prenom, badge)
  };

  SqlConnection& connexion() const;
  bool colonneDossier(Transaction& tr);
  // Checks made before anything is read.
  virtual void verifier() const;
  virtual LigneFichier lireLigne();
  // One row in its savepoint: the individual looked for, then the row handled
  // as a known individual's, an unknown one's or a namesake's; sets statut,
  // NFind and individu in the CDS.
  void traiterLigne(Transaction& tr);
  // A known individual's row; its status.
  virtual int traiterExistant(Transaction& tr, const LigneFichier& l, int id) = 0;
  // An unknown individual's row: created when asked, else reported; its status.
  virtual int traiterNouveau(Transaction& tr, const LigneFichier& l);
  // The division of new individuals; none: the column is not written.
  virtual std::optional<QVariant> divisionNouveaux() const { return std::nullopt; }
  // After the new individual's row is written.
  virtual void individuCree(Transaction&, const LigneFichier&, int) {}
  // Refuses (Error) a card number another individual than `individu` holds.
  static void verifierBadgeLibre(Transaction& tr, const LigneFichier& l, int individu);
  virtual void enregistrerStatut(Transaction& tr) = 0;
  // The report's lines also go to Journal.
  virtual bool echoJournal() const { return false; }
  void rapport(const QString& ligne);
  // ChercherParDossier then ChercherIndividu; NFind 0 / 1 / 2.
  int chercher(int dossier, const QString& nom, const QString& prenom, int& nfind);

  SqlConnection* connexion_;
  std::unique_ptr<TDataModGetIndividu> matcher_;
  QStringList inchanges_;
  std::optional<bool> dossierExiste_;
};

// The Occitanie run (CARTE_JEUNE_OCCITANIE_IMPORT, statuses 1-6).
class TImportCarteJeuneOccitanie : public TImportCarteJeune {
public:
  using TImportCarteJeune::TImportCarteJeune;

  // The settings row of CARTE_JEUNE_OCC_FTP (missing: defaults).
  struct Parametres {
    bool majIndivStatut = false;
    bool creerIndividus = false;
    int etabDefaut = -1;
  };
  Parametres LireParametres() const;
  // The window's closing: etab_defaut (-1: none) and create_individu_not_exits
  // stored, the row inserted with ID 1 when the table is empty.
  void EcrireParametres(int etablissement, bool creer) const;
  // One history row per individual (MAJ_INDIV_STATUT 1).
  bool MajIndivStatut = false;

  // "select id, designation from etablissement where numero is not null"
  TableCartesJeunes Etablissements() const override;
  // Then CARTE_JEUNE_OCCITANIE_STATUT.
  TableCartesJeunes Statuts() const override;
  TableCartesJeunes Historique(const QDate& jour, int statut) const override;

  // "Associer un individu": the individual's file number (null: none).
  QVariant DossierIndividu(int individu) const;
  // The individual takes the history row's file and card numbers; the
  // history row points to him with status 1. Refused (Error) when the card
  // number belongs to another individual.
  void Associer(int ligneHistorique, int individu) const;

protected:
  void verifier() const override;
  int traiterExistant(Transaction& tr, const LigneFichier& l, int id) override;
  void enregistrerStatut(Transaction& tr) override;
};

// The Auvergne-Rhône-Alpes run (CARTE_JEUNE_RHONESALPES_IMPORT, statuses 1-7,
// the card table BADGE, oppositions).
class TImportCarteJeuneRhonesAlpes : public TImportCarteJeune {
public:
  // The file is read in the Auvergne-Rhône-Alpes layout.
  explicit TImportCarteJeuneRhonesAlpes(SqlConnection* connexion = nullptr);

  // `badge_tempo` instead of `badge` ("Enregistrer badge dans …" ticked).
  bool BadgeTempo = false;
  // "Renseigner badge.individu " ticked (only offered when BADGE has INDIVIDU).
  bool BadgeIndividu = false;
  // The division of new individuals (0: none).
  int Division = 0;
  // The log file of the last run ("logImportCarteJeuneRhonesAlpes" of the
  // install folder, the moment to the second + ".log", with a counter when
  // a log of that second exists), written in every case.
  QString FichierLog;
  // Why the last run's log could not be written; empty when it was.
  QString ErreurLog;
  QString DossierInstallation;

  QString ColonneBadge() const override { return BadgeTempo ? QStringLiteral("badge_tempo") : QStringLiteral("badge"); }
  bool BadgeAColonneIndividu() const;

  TableCartesJeunes Etablissements() const override;
  TableCartesJeunes Divisions() const;
  TableCartesJeunes Statuts() const override;
  TableCartesJeunes Historique(const QDate& jour, int statut) const override;
  // The history rows of the day (of one status when above 0); the count.
  int SupprimerHistorique(const QDate& jour, int statut) const;

  // Importer, the report then saved into a new log file (errors ignored).
  void ImporterAvecLog(const QString& fichier);

protected:
  bool echoJournal() const override { return true; }
  // No file number when INDIVIDU has no DOSSIER column.
  LigneFichier lireLigne() override;
  int traiterExistant(Transaction& tr, const LigneFichier& l, int id) override;
  // An individual in opposition is never created.
  int traiterNouveau(Transaction& tr, const LigneFichier& l) override;
  std::optional<QVariant> divisionNouveaux() const override;
  void individuCree(Transaction& tr, const LigneFichier& l, int individu) override;
  void enregistrerStatut(Transaction& tr) override;
  // True when the BADGE table changed.
  bool synchroniserBadge(Transaction& tr, const QString& badge, const QString& uid, int individu, bool opposition);
};

// The Grand Est run: matches by upper-case name and first given name only,
// never creates, marks the reader model, records the Mifare UID in BADGE.
class TImportCarteJeuneGrandEst {
public:
  struct Colonnes {
    int nom = 0, prenom = 1, badge = 2, idMifare = 3, premiereLigne = 1;
  };

  TImportCarteJeuneGrandEst(SqlConnection* connexion = nullptr, const QString& dossierInstallation = QString());

  // "ImportCarteJeuneGrandEst.ini" of the install folder, section general.
  QString FichierIni() const;
  // The result file "resultat" of the install folder.
  QString FichierResultat() const;
  // The six keys, each missing one written with its default.
  void LireIni();
  // modeleBadgeApplicam: 1 APPLICAM, 0 STID, -1 not asked yet.
  int ModeleBadge = -1;
  void EcrireModeleBadge(int modele);
  Colonnes Col;

  bool ImporterUID = false;
  // nom, prenom, badge, idmifare, NFind; index "CDSIndexNom".
  ClientDataSet& CDS() { return cds_; }
  // The memo: the load's errors, then the run's report.
  QStringList Memo;

  // Reads the lines from PremiereLigne (split at ';'); a line that fails
  // gives "Erreur " + line in the memo, a line with a name, first name,
  // badge or chip id longer than its column (30, 30, 12, 10) its refusal
  // ("Ligne 3 refusée : badge « … » de 14 caractères, 12 au plus").
  void ChargerLignes(const QStringList& lignes);
  void ChargerFichier(const QString& fichier);
  // Handles every row with a name and a badge; one transaction.
  void Executer();
  // The filter of the radio group: 0 non traités, 1 traités, 2 erreurs.
  void Filtrer(int filtre);
  static QString TitreFiltre(int filtre);
  static QString TexteCompte(int filtre, int nombre);
  void Sauver();
  void Recharger();

private:
  void creerCDS();
  // The UID of the individual's card of that number: the card changed is
  // his school card (his own first, then one of no one); another
  // individual's card or a Korrigo card of the same number is left, and a
  // card is added when none is his.
  void majIdMifare(Transaction& tr, int individu, const QString& nom, const QString& prenom, const QString& badge,
                   const QString& idmifare, QStringList& maj);

  SqlConnection* connexion_;
  QString dossierInstallation_;
  ClientDataSet cds_;
  int filtre_ = 0;
};
