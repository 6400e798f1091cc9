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
// error; nothing is retried.
#include <QtCore/QString>

#include <QtCore/QStringList>
class TVarnokeCSv2Ini;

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
  // alone. `log` (not null) receives the progress lines. With `reparer` the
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
  int compteur_ = 0;
};
