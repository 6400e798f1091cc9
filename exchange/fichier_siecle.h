#pragma once
// TFichierSiecle: the SIECLE (formerly SCONET) pupil export read into memory
// for the pupil import wizard.
//
//   TFichierSiecle fichier;                 // mode "SCONET" until ModeSiecle()
//   fichier.ModeSiecle();
//   fichier.NomFichier = "/tmp/export.csv";
//   fichier.ChargerFichier();               // raises Error with the user's message
//   for (int i : fichier.OrdreIndexDivision()) fichier.Valeur(i, "INE");
//
// The working table SconetCDS holds one row per pupil line; each of its
// fields is a known column of the export, found in the header by one of the
// titles of table SCONET_FILE or, failing that, by its own name. The lists
// of regimes (RegimeSconetVRK) and divisions (DivisionSconetCDS) met in the
// file outlive a reading: a second file adds to them.
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <vector>

class SqlConnection;

class TFichierSiecle {
public:
  enum class TypeChamp { Texte, Date, Entier };
  // A column index below 0: not found in the file.
  static constexpr int ObligatoireManquant = -1;
  static constexpr int OptionnelManquant = -2;

  struct Champ {
    QString nom;  // the field's name, also its default column title
    TypeChamp type = TypeChamp::Texte;
    int taille = 0;  // characters kept of a text
    bool obligatoire = false;
    int colonne = OptionnelManquant;
  };
  // One stored line of the file.
  struct Ligne {
    QStringList valeurs;  // one text per field, in field order ("" when absent)
    QDate dateNaissance;  // null when absent or unreadable
    bool dateIllisible = false;  // a birth date was given but could not be read
    int numero = 0;              // the line of the file (the header is line 1)
    int NoImportCode = 0;  // 1: the line was refused by the import
    int Doublon = 0;       // 1: repeat of the line before it in index order
    int idIndividu = 0;    // the individual the import made of it
  };
  struct RegimeSconet {
    QString ident;        // the file's code in capitals
    QString designation;  // the same
    bool DoImport = true;
    int rid = 0;          // the REGIME it is mapped to
    QString rdes;         // that REGIME's designation
  };
  struct DivisionSconet {
    QString id;           // the division as written in the file
    QString designation;  // the same
    bool doImport = true;
  };
  // A regime of the program, for the correspondence's pick list.
  struct RegimeVRK {
    int id = 0;
    QString designation;
    QString regimeSconet;
  };

  // `connexion`: the database of SCONET_FILE, REGIME_SCONET and REGIME (by
  // default the program's connection).
  explicit TFichierSiecle(SqlConnection* connexion = nullptr);

  // ------------------------------------------------------------ mode
  void ModeSiecle() { mode_ = QStringLiteral("SIECLE"); }
  // "SCONET" or "SIECLE": in the messages.
  const QString& NomMode() const { return mode_; }

  // ------------------------------------------------------------ reading
  QString NomFichier;
  // The import log: each problem of the reading, one line (by default kept
  // in Journal).
  std::function<void(const QString&)> Journaliser;
  QStringList Journal;
  // Called with the line count before the lines, then after each line.
  std::function<void(int position, int total)> Progression;

  // Reads NomFichier into SconetCDS; raises Error with the user's message
  // when the file cannot be used.
  void ChargerFichier();
  // Maps the header's pieces to the fields without column through SCONET_FILE;
  // with NoterTitresTrouves, marks there the titles found (is_the_col),
  // else writes nothing.
  void AssocierColonnes(const QStringList& entete);
  // False for a profile that may not import: the reading of a file then
  // leaves SCONET_FILE and REGIME_SCONET as they are.
  bool NoterTitresTrouves = true;
  // Header title against a possible title: capitals without accents, one
  // pair of quotes and every blank dropped; "NOM DE FAMILLE" counts as "NOM".
  static bool TitreColonneEgal(const QString& colonneEntete, const QString& titre);
  // Stores one line cut into its pieces. The regime code and the division
  // are kept, listed and compared at the width the line stores.
  void AjouterLigne(const QStringList& pieces);
  // The workstation's short date, else day.month.year; a null date (and a
  // line in the log, `quoi` naming the pupil and the line) when unreadable.
  QDate LireDateNaissance(const QString& texte, const QString& quoi = QString());
  // Marks the repeats (same INE, name and first given name as the line
  // before in index order) and leaves them out of LignesAImporter.
  void MarquerDoublons();

  // ------------------------------------------------------------ the table
  const std::vector<Champ>& Champs() const { return champs_; }
  // Index of a field by name (-1 when none).
  int IndexChamp(const QString& nom) const;
  // The column of a field in the file (below 0: not found).
  int Colonne(const QString& nom) const;
  bool AColonne(const QString& nom) const { return Colonne(nom) >= 0; }
  std::vector<Ligne>& SconetCDS() { return lignes_; }
  const std::vector<Ligne>& SconetCDS() const { return lignes_; }
  QString Valeur(int ligne, const QString& champ) const;
  // The rows in the order of the index "IndexDivision": Division, nom,
  // "Prénom 1" descending, INE.
  std::vector<int> OrdreIndexDivision() const;
  // OrdreIndexDivision without the repeats once MarquerDoublons has run.
  std::vector<int> LignesAImporter() const;
  bool FiltreDoublons() const { return filtreDoublons_; }

  std::vector<RegimeSconet>& RegimeSconetVRK() { return regimes_; }
  std::vector<DivisionSconet>& DivisionSconetCDS() { return divisions_; }
  const std::vector<RegimeVRK>& RegimesVRK() const { return regimesVRK_; }
  // The regime column's pick list: an empty entry, then every REGIME.
  QStringList ListeRegimesVRK() const;
  // False when the file's regime codes could not be recorded in REGIME_SCONET.
  bool RegimesEnregistrables() const { return regimesEnregistrables_; }

  // Counters of the last reading.
  int NombreLignesFichier = 0;  // every line, header included
  int NombreLignesChargees = 0;
  int NombreLignesSansDivision = 0;

  // The optional bank columns the file has.
  bool APrelevement = false;
  bool ADomiciliation = false;
  bool ACompensation = false;
  bool AOrganisme = false;

private:
  void journaliser(const QString& texte);
  void reinitialiserColonnes();
  void enregistrerRegimes();
  SqlConnection* connexion() const;

  QString mode_ = QStringLiteral("SCONET");
  SqlConnection* connexion_ = nullptr;
  std::vector<Champ> champs_;
  std::vector<Ligne> lignes_;
  std::vector<RegimeSconet> regimes_;
  std::vector<DivisionSconet> divisions_;
  std::vector<RegimeVRK> regimesVRK_;
  std::vector<bool> colonnesUtilisees_;
  bool regimesEnregistrables_ = true;
  bool filtreDoublons_ = false;
  QChar separateur_;
  int numeroLigne_ = 0;  // the line AjouterLigne stores (0: not from a file)
};

// The regime codes of an import file against the program's regimes, for
// the SIECLE ("REGIME_SCONET") and Aplon ("REGIME_APLON") imports: the
// column of REGIME and the table of the codes share that name. Reads every
// REGIME into `regimesVRK`, records in the table the codes of `regimes` it
// lacks (one transaction), and gives each code the designation of the
// REGIME mapped to it (rdes). False when the codes cannot be recorded: the
// reason goes to `journaliser` (`echec` when the insert fails). Without
// `noter` (a profile that may not import) nothing is written: the table is
// only read.
bool LireCorrespondanceRegimes(SqlConnection& connexion, const QString& colonne,
                               std::vector<TFichierSiecle::RegimeSconet>& regimes,
                               std::vector<TFichierSiecle::RegimeVRK>& regimesVRK,
                               const std::function<void(const QString&)>& journaliser, const QString& echec,
                               bool noter = true);
