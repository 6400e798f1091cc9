#pragma once
// The database server's backup and restore runs with the workstation's
// connection settings. The closings and the monthly family-quotient close
// keep a restorable copy of the database with them:
//
//   TsaveRestore s;
//   s.ChargerIni(*GlobalIni());               // server, DBA account, database
//   s.BackupFile = dossier + "/Cloture.Trim.2024.T2.gbk";
//   s.Sauvegarder();                          // a logical backup (gbak)
//   s.DatabaseName = dossier + "/Cloture.Trim.2024.T2.gdb";
//   s.Restaurer();                            // the copy as a database file
//
// Every run blocks its caller until the server has finished; pending events
// are processed now and then meanwhile. A failing run raises the server's
// error (a full disk raises a French message instead, saying what was kept);
// nothing is retried.
//
// With `Atteint` set (the files as this workstation reaches them), a run
// writes under a temporary name, the file's own followed by ".part", made
// its owner's alone and renamed to the file once whole: a run killed midway
// leaves only that name, never a partial file under the archive's, and the
// next run of the same file removes it first. A failed run removes it too.
// A restore by the embedded engine (which makes a database it creates
// rw-rw----) is written in a folder of its owner's alone beside the file,
// "<file>.part.d", and is its owner's alone under the ".part" name from
// the first line of the restore's output; the next run removes that folder
// too.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class Error;
class TVarnokeCSv2Ini;

// What the server or the system says when the disk written to is full,
// whatever its words ("free disk space exhausted", "No space left on
// device", "le disque est plein", a quota reached).
bool EstDisquePlein(const Error& erreur);
// "il n'y a plus de place sur le disque pour écrire le fichier « f »"
QString TexteDisquePlein(const QString& fichier);
// A backup that failed, its cause given (first letter lowered): "La
// sauvegarde a échoué : <cause>. La base de données n'a pas été modifiée
// et les sauvegardes précédentes sont conservées."
QString MessageSauvegardeEchouee(QString cause);
// A backup stopped by a full disk: "La sauvegarde a échoué : il n'y a plus
// de place … La base de données n'a pas été modifiée et les sauvegardes
// précédentes sont conservées."
QString MessageSauvegardeDisquePlein(const QString& fichier);

class TsaveRestore {
public:
  // Empty: the embedded engine of this process (a local connection);
  // otherwise the server, reached over TCP.
  QString ServerName;
  // Paths as the server sees them.
  QString DatabaseName;
  QString BackupFile;
  QString UserName;
  QString Password;
  // Receives the progress lines; not owned; may be null.
  QStringList* Log = nullptr;
  // The backup and restore services' own lines are copied into Log.
  bool Verbose = false;
  // A path of the server as this workstation reaches it (empty: out of
  // reach). Unset, the files are written directly under their names.
  std::function<QString(const QString& cheminServeur)> Atteint;
  // The path of a file of this workstation, the same for the server (the
  // embedded engine, or a server on this machine).
  static QString MemeChemin(const QString& chemin) { return chemin; }
  // With Atteint: run once the file is whole, before it replaces the one of
  // its name (a restore over the database checks the database is still
  // alone); raising keeps that one as it was and the new one is removed.
  std::function<void()> AvantRemplacement;
  // Every line of the server's output as it comes, for every backup and
  // restore, with the file being written (as the server was given it);
  // empty (tests stop a run there, midway through its file).
  static std::function<void(const QString& fichier, const QString& ligne)>& SuiviLignes();

  // ServerName = General/BaseServer, UserName = General/DBAUserName
  // ("SYSDBA" when empty), Password = General/DBAPassword, DatabaseName =
  // General/BaseName; without a server (the embedded engine) SYSDBA without
  // password.
  void ChargerIni(const TVarnokeCSv2Ini& ini);

  // The server's check of DatabaseName: its report lines into Log, then
  // "Validation terminée". The check only reports; with `reparer`, when it
  // found errors, the engine's full validation then repairs what it can
  // (which may drop damaged records: only when the user asks for it).
  // Returns the number of errors the check reported.
  int Valider(bool reparer = false);
  // Backs DatabaseName up into BackupFile; "Sauvegarde terminée" into Log.
  void Sauvegarder();
  // Restores BackupFile into DatabaseName, replacing it, with 3000 page
  // buffers; "Restauration terminée à : " and the date and time into Log.
  void Restaurer();

  // The full cycle (the re-indexing of the database): validation, backup
  // into "data.gbk" beside the database, a dated copy of the database in the
  // backup folder, then the restore in place, which needs the database
  // alone; on a server, the database reached through its share (without
  // it, the cycle is refused before it runs). `log` (not null) receives the
  // progress lines. With `reparer` the
  // validation repairs the errors it finds. A copy that cannot be made asks
  // whether to go on; "Non" raises "… Restauration abandonnée.".
  static void ReconstruireBase(QStringList* log, bool reparer = false);
  static void ReconstruireBase(QStringList* log, TVarnokeCSv2Ini& ini, bool reparer = false);

  // The attachments to the workstation's database other than the check's
  // own (this program's other connections included).
  static int NombreAutresConnexions();
  static int NombreAutresConnexions(const TVarnokeCSv2Ini& ini);

private:
  void ligne(const QString& texte, int seuil);
  QString ecrit_;  // the file the running backup or restore writes
  // Runs `ecrire` on the file, or on its temporary name renamed when whole
  // (see Atteint); `ecrire` gets the name for the server and, when
  // reached, the same here. With `dossierPrive` (a file the engine of this
  // process creates), the temporary file is written in a folder of its
  // owner's alone, "<file>.part.d".
  void ecrireEntier(const QString& fichier, const std::function<void(const QString&, const QString&)>& ecrire,
                    bool dossierPrive = false);
  void reserverPartiel();
  QString partielIci_;   // "<file>.part", as reached here
  QString ecritIci_;     // the temporary file written, as reached here
  QString partielPrive_; // the one in the private folder, until owner-only
  int compteur_ = 0;
};
