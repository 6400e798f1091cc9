#pragma once
// The records window's rules (TFormExportationFiche): the record export with
// the fields the user chose, the export in the SIECLE column layout, the
// records import of individuals (TImportFiches) and the four imports that
// bring one value per individual found by name (TImportDonneesIndividus:
// guardians' mails, portal logins and passwords, vehicle registrations,
// aids).
//
// Files are read and written in Windows-1252 with CR LF, fields separated by
// ';'. Every import is one transaction; each line runs in a savepoint, so a
// failing line is logged and undone alone while the others are written. A
// line that fails because the database itself failed (a full disk, a lost
// connection) stops the run: the lines written before it are kept, and the
// log ends with the error and the lines written and not written.
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <optional>

class Attachment;
class SqlConnection;
class Transaction;

namespace Fiches {

// ------------------------------------------------------------------ keys
// Key of the first given name: trimmed, folded to capitals, cut at the first
// blank or hyphen, letters A-Z only ("jean-pierre" and "Jean Pierre": "JEAN").
QString ClePrenom(const QString& prenom);
// The text folded to capitals, letters A-Z only.
QString Lettres(const QString& texte);

// ------------------------------------------------------------------ export
struct ChampExportable {
  QString libelle;
  QString expression;
};
// The fields of the record export in the order "Champs à exporter" offers them.
const QList<ChampExportable>& ChampsExportables();
QStringList LibellesExportables();
// The select of the record export: the chosen labels' expressions in order
// (labels compared without case; "null as " + label for an unknown one),
// the joins each only when a chosen field needs it, and the selection
// frame's condition (written on INDIVIDU, turned onto the alias i).
QString RequeteExport(const QStringList& libelles, bool badgeLu, const QString& condition);
// The selection frame's condition (columns named INDIVIDU.x) on the alias i.
QString ConditionSurAlias(const QString& condition);
// The 34 column titles and the select of the SIECLE export; without a
// condition there is no WHERE.
QStringList TitresSiecle();
QString RequeteSiecle(const QString& condition);
// Runs the select and writes the file: the titles (else the column names the
// database returns), then one line per row, values as text (dates
// dd/mm/yyyy, decimals with ','), no quoting. Returns the number of rows.
int EcrireExport(SqlConnection& connexion, const QString& sql, const QString& chemin, const QStringList& titres = {});

// ------------------------------------------------------------------ progress
// Label, position, maximum; false stops the run (before anything is written).
using Progression = std::function<bool(const QString& etape, int position, int maximum)>;

// ------------------------------------------------------------------ records import
struct OptionsFiches {
  bool regime = true;
  bool division = true;
  bool badge = true;
  bool groupe = true;
  bool statut = true;
  // "Les homonymes d'établissements différents sont considérés comme différents".
  bool memeEtablissement = true;
  // The establishment of a new division when the line names none (0: the lowest id).
  int etablissementCourant = 0;
};

class TImportFiches {
public:
  struct Ligne {
    QString badge, nom, prenom, division, etablissement, regime, groupe, statut, dateNaissance;
    int nFind = 0;
    QString description() const;
  };
  explicit TImportFiches(SqlConnection* connexion = nullptr);
  // Reads the file (the first line holds titles), then imports every row;
  // a new individual is written with his two restaurant wallets of the
  // current period, or not at all.
  void Importer(const QString& fichier, const OptionsFiches& options);
  QStringList Log;  // this run's lines (emptied as each run starts)
  QList<Ligne> Lignes;
  // The error that stopped the run (empty when it went to its end), and the
  // lines of the file written and not written.
  QString Arret;
  int Enregistrees = 0, NonEnregistrees = 0;
  Progression progression;
  // Creates the wallets of the current period; the program's central module
  // by default (nothing when it does not exist).
  std::function<void()> CreerPorteMonnaies;
  // For tests: run once the lists of references are read.
  std::function<void()> ApresLectureReferences;

private:
  // False for a line not written (a name found more than once).
  bool importerLigne(Transaction& tr, Ligne& l);
  int reference(Transaction& tr, const QString& table, QHash<QString, int>& liste, const QString& designation,
                const QString& journal, int etablissement = 0);
  SqlConnection* connexion_;
  OptionsFiches options_;
  QStringList inchanges_;
  QHash<QString, int> regimes_, etablissements_, divisions_, groupes_;
  int etablissementDefaut_ = 0;
  int annee_ = 0, trimestre_ = 0;
  QSet<QString> idsVerifies_;
  // The log lines of the references the current line made.
  QStringList creeesLigne_;
};

// ------------------------------------------------------------------ one value per individual
enum class ModeDonnees { Mails, Logins, Immatriculations, Aides };

struct OptionsDonnees {
  bool modifierExistants = false;  // "Modifier les mails existants" / "Modifier les logins / passe existants"
  bool loginSeules = false;        // "Login seules": existing passwords stay
  int aide = 0;                    // the aid chosen in "Aides : "
};

// The aids a file of amounts may go to (id, designation), by designation:
// the choice "Aides : ".
QList<QPair<int, QString>> AidesImportables(SqlConnection& connexion);

// The width of INDIVIDU.MOT_PASSE: a longer password rejects its line.
constexpr int LongueurMotPasse = 10;
// INDIVIDU.SESSION: a login and the suffix that makes it unique.
constexpr int LongueurLogin = 30;

class TImportDonneesIndividus {
public:
  explicit TImportDonneesIndividus(SqlConnection* connexion = nullptr);
  // Raises "Vous devez choisir une aide" without an aid, the reading error of
  // an unreadable file, and for the aids a file without its three titles,
  // before anything is written.
  void Importer(ModeDonnees mode, const QString& fichier, const OptionsDonnees& options);
  QStringList Log;  // this run's lines (emptied as each run starts)
  Progression progression;
  // As TImportFiches: the error that stopped the run, the lines written
  // (their value is in the database) and the others.
  QString Arret;
  int Enregistrees = 0, NonEnregistrees = 0;

  struct Individu {
    int id = 0;
    QString nomprenom, nomFirstprenom;
  };
  // The table of individuals, loaded once per run.
  const QList<Individu>& Individus();
  // The logins taken (in lower case, with their holder), loaded in the
  // run's transaction and forgotten when the next run starts.
  struct Logins {
    QHash<QString, int> parLogin;
    QHash<int, QString> parId;
  };

private:
  struct Ligne {
    QString nom, cle, valeur, motPasse, prenom;
    int nFind = 0;
  };
  void logins(Transaction& tr, QList<Ligne>& lignes, const OptionsDonnees& o, QStringList& nonTraites);
  void mails(Transaction& tr, QList<Ligne>& lignes, const OptionsDonnees& o);
  void immatriculations(Transaction& tr, QList<Ligne>& lignes, QStringList& nonTraites);
  void aides(Transaction& tr, const QString& fichier, const OptionsDonnees& o, QStringList& nonTraites);
  // The candidates of a name whose first-name key is the row's, then the
  // individual whose nomprenom is the name and the key (second chance).
  QList<int> candidats(Transaction& tr, const QString& sql, const Ligne& l, QHash<QString, QVariant>& dernier);
  std::optional<QString> loginUnique(Transaction& tr, int id, const QString& login);
  void chargerLogins(Transaction& tr);
  template <class F> void parLigne(QList<Ligne>& lignes, const QString& etape, F&& f);

  SqlConnection* connexion_;
  SqlConnection& cx();
  std::optional<QList<Individu>> individus_;
  QHash<QString, QList<int>> parNomprenom_, parNomFirst_;
  std::optional<Logins> logins_;
  int lignesLues_ = 0;
  QSet<QString> idsVerifies_;
};

}  // namespace Fiches
