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

  // Backs DatabaseName up into BackupFile; "Sauvegarde terminée" into Log.
  void Sauvegarder();
  // Restores BackupFile into DatabaseName, replacing it, with 3000 page
  // buffers; "Restauration terminée à : " and the date and time into Log.
  void Restaurer();

  // The attachments to the workstation's database other than the check's
  // own (this program's other connections included).
  static int NombreAutresConnexions();
  static int NombreAutresConnexions(const TVarnokeCSv2Ini& ini);

private:
  void ligne(const QString& texte, int seuil);
  int compteur_ = 0;
};
