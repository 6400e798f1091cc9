#pragma once
#include <QtCore/QHash>
// The catch-up import: the passages a backup reader, a hand reader, a
// pocket terminal or tablet, or another client stored while cut off come
// back as a text file; each line is decided by a plain access decision
// engine with most checks off and recorded (forced when the engine refused
// it late), and the import writes its report.
//
//   TImportPassages imp(contexte, TTypePassage::Secours);
//   imp.Importer(fichier);          // the report in imp.Rapport
//
// The window (TFRattrapageStylo) only gives the file, the confirmations and
// the prestation chooser; every rule is here. Each line is one transaction:
// the decision and its PASSAGE rows are written together or not at all, and
// a line that fails is a report line, never the end of the run.
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <optional>

class TADBSynchro;
class TAllowAcces;
class TCalculSoldes;
class TZylClientDataSet;

// One passage line as read from the file.
struct TLigneImport {
  QString Badge;           // the badge text, empty with an individual
  int Individu = 0;        // "<id>-USERID" of a backup-reader line
  DateTime Moment;
  Money Montant;           // format 3, else 0
  bool Force = false;      // format 3: "1" in the fifth field
  int ChangementService = 0;  // "-serv=" of a backup-reader line: 4, 3 or 1
};

// What the import needs of the program and of its user.
struct TContexteImport {
  // The balances engine and the two scratch datasets, on one connection;
  // the PASSAGE dataset is the balances engine's wallet module's.
  TCalculSoldes* CalculSoldes = nullptr;
  TZylClientDataSet* DataSet = nullptr;
  TZylClientDataSet* DataSetAux = nullptr;
  // Where the archive folders and the log go: the school's install folder
  // (the settings' InstallPath, else the default one) when empty.
  QString DossierInstallation;
  // Now (DateTime::now when unset).
  std::function<DateTime()> Maintenant;
  // The prestation among several (id, designation) for a line's moment:
  // the id chosen, 0 when none.
  std::function<int(int service, DateTime moment, const QList<QPair<int, QString>>& prestations)> ChoisirPrestation;
  // The file's service confirmed or changed by the user ("Sélectionner le
  // service ?" ticked): the service kept, nullopt to keep the one read.
  std::function<std::optional<int>(int service, const QString& message)> ConfirmerService;
  // Line `n` of `total` is being read (the progress bar).
  std::function<void(int n, int total)> Progression;
  // The wait window of a fetch: shown with its text, hidden with an empty one.
  std::function<void(const QString& texte)> Attente;
  // Mode 3: 0 a PDA, 1 an Android tablet.
  int TypeTablette = 1;
  // The PDA's output file (INI ExportPDA/PDAOutFileName) and the device
  // copy program (INI ExportPDA/CecopyProgramme; empty: "cecopy" beside the
  // program, else on the PATH).
  QString PDAOutFileName = QStringLiteral("\\Program Files\\VarnokeCSv2Pocket\\VarnokeCSv2Pocket.out");
  QString Cecopy;
  // Makes the adb object of an Android fetch (a TADBSynchro when unset).
  std::function<std::unique_ptr<TADBSynchro>()> CreerAdb;
};

class TImportPassages {
public:
  TImportPassages(const TContexteImport& contexte, int mode);
  ~TImportPassages();

  // ------------------------------------------------------------ file formats
  // "Secours", "PDA_ANDROID", "Handkey", "ExportFromVRKv2".
  static QString NomMode(int mode);
  // The first passage line, counted from 0: 0 in modes 3 and 6, else 2.
  static int PremiereLigne(int mode);
  // Reads a line by the mode's format; raises on a line it cannot read.
  // `maintenant` dates the backup reader's "dd/mm": this year, or the
  // previous one when that day would be after today.
  static TLigneImport LireLigne(int mode, const QString& ligne, DateTime maintenant, int modulo = 0);
  // The day of a backup-reader "dd/mm" at the time "hh:nn".
  static DateTime DateSecours(const QString& jourMois, const QString& heure, DateTime maintenant);
  // A file's service designation: "PHOTOCOPIE" 7, "CAFETERIA" 5…; 1 when
  // unreadable or unknown.
  static int ServiceDeDesignation(const QString& designation);
  // Opens in `ds` the services (id, designation) a line's service is
  // chosen from, on the program's connection.
  static void OuvrirServices(TZylClientDataSet& ds);
  // The 12-character form of a number read from a file, with the check
  // digit the badge parameters' MODULO asks for; other texts as they are.
  static QString FormeBadge(const QString& texte, int modulo);

  // ------------------------------------------------------------ line rules
  // The badge validation tables loaded (once per run) and their model and
  // MODULO taken for the lines.
  void ChargerReglagesBadges();
  // The badge models' rewriting (6 and 13) and the completion of a short
  // number that is some individual's BADGE.
  QString ConvertirBadge(const QString& texte);
  QString CompleterBadge(const QString& texte);
  // The prestation of a line (search service 1 for 4); its designation in
  // `designation`. 0 when the chooser gave none.
  int ChercherPrestation(int service, DateTime moment, QString& designation);
  // The reservation prestations of a backup-reader "-serv=4" (id, designation).
  QList<QPair<int, QString>> PrestationsReservation();
  // A recorded passage of the same individual (else badge) and prestation
  // within 35 seconds of the moment, whatever the day boundary.
  bool EstDoublon(int individu, int badge, int prestation, DateTime moment);

  // ------------------------------------------------------------ the run
  // The whole import of a file (mode 3 fetches from the device when the
  // name is no existing file). False when it stopped before reading a line
  // (the reason shown); the report and errors stay in Rapport and Erreurs.
  bool Importer(const QString& fichier);
  // The tablet's passage file fetched into "VarnokeCSv2Pocket.out" of the
  // current folder; raises "Erreur : …" when the tablet is not connected.
  void RecupererAndroid();
  // The same from a PDA through cecopy; raises on a non-zero exit.
  void RecupererPDA();
  // The command line of the device copy program, "cecopy" first.
  QString LigneCecopy(const QString& arguments) const;

  QStringList Rapport;
  QStringList Erreurs;
  // Some passage refused and not recorded.
  bool Refus = false;
  // The archive copy's path (empty when it failed).
  QString Archive;
  int Service = 1;

  static inline const QString FichierPoche = QStringLiteral("VarnokeCSv2Pocket.out");
  static inline const QString FichierTablette = QStringLiteral("/sdcard/VRKPocket/vrk_out.txt");

private:
  void traiterLigne(const TLigneImport& l, const QString& ligne);
  void determinerService(const QStringList& lignes);
  void garderFichier(const QString& fichier, DateTime maintenant);
  QString dossierInstallation() const;
  QString texteMoment(DateTime moment) const;
  DateTime maintenant() const;
  QString nomService(int service);

  TContexteImport contexte_;
  int mode_;
  int modele_ = 5;
  int modulo_ = 0;
  int prestation_ = 0;
  QString designation_;
  bool source_ = false;  // the imported file is the fetched one
  // The open slots of the prestations of a service and week day, read once
  // per run of Importer (the rules do not change during an import): each
  // line's prestation is then found in memory. Outside a run each search
  // reads them.
  bool enCours_ = false;
  struct Creneau {
    int prestation = 0;
    QString designation;
    DateTime debut, fin;
  };
  QHash<QPair<int, int>, QList<Creneau>> creneaux_;
};
