#pragma once
// The configuration of one workstation: "VarnokeCSv2.ini", the per-user
// InstallPath and VieScolaire, and the few rows of the database that
// override or complete them. Reading a missing text key writes it with its
// default, so a fresh file fills itself on first use; the file keeps its
// order, comments and unknown keys (see IniFile).
//
// Booleans of the file are "1" and "0" and are true only for exactly "1".
// The paths written in the file are read on Linux as workstation_paths.h
// says.
#include "platform/base/errors.h"
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class Attachment;
struct ConnectionOptions;
namespace Schema {
struct Accounts;
}

// A backup that did not finish; the database was saved in File().
class EEchecSave : public Error {
public:
  EEchecSave(const QString& message, const QString& file) : Error(message), file_(file) {}
  const QString& File() const { return file_; }
  QString GetFullMessage() const;

private:
  QString file_;
};

class TVarnokeCSv2Ini : public QObject {
public:
  static const QString IniFileName;        // "VarnokeCSv2.ini"
  static const QString AlternatePassword;  // the database user's second password
  // The application's database user: the default of General/UserName.
  static const QString DefaultUserName;

  // What the constructor does when no settings file is found: raise "le
  // fichier … n'existe pas", or (the program, on a workstation's first
  // start) make an empty one in the install folder, which then fills itself
  // with the defaults.
  enum class MissingFile { Raise, Create };

  // Reads the settings file found in `folder` (may be empty), the program
  // folder or the install folder. A read-only object never writes its
  // settings back when destroyed.
  TVarnokeCSv2Ini(QObject* owner, const QString& folder = QString(), bool readOnly = false,
                  MissingFile missing = MissingFile::Raise);
  ~TVarnokeCSv2Ini() override;

  // ------------------------------------------------------------------ file
  const QString& IniFilePath() const { return iniPath_; }
  // The settings file's path, searched as documented and kept.
  QString GetIniFilePath(const QString& folder);
  // The value, or the default when it is empty or missing; nothing written.
  QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
  // A missing key is written with the default.
  QString ReadStringOrDefault(const QString& section, const QString& key, const QString& defaultValue);
  void WriteString(const QString& section, const QString& key, const QString& value);
  // The key names of the section; errors leave the list as it is.
  void ReadSection(const QString& section, QStringList& keys) const;
  // Writes the editable settings (registry and file). Values already in the
  // file are not rewritten, so a file laid out by hand keeps its lines.
  void Save();
  void SaveConnectionSettings();
  void SetNewPass(bool value);
  // Nothing is written when the object is destroyed.
  bool NoSave = false;
  bool ReadOnly() const { return readOnly_; }

  // ---------------------------------------------------------- per-user values
  const QString& InstallPath() const { return installPath_; }
  void SetInstallPath(const QString& path) { installPath_ = path; }
  bool VieScolaire() const { return vieScolaire_; }
  virtual void SetVieScolaire(bool value);
  // Writes Options/ConsultationSeule at once.
  virtual void SetConsultationSeule(bool value);

  // ---------------------------------------------------------- database access
  QString GetConnectionString() const;
  // Another database file on the configured server.
  QString GetConnectionStringFor(const QString& databasePath) const;
  // DBConnect, when set, names the database in use: BaseServer and DBPort
  // take its server part and BaseName its path, so that everything working
  // on the database's folder and file (backups, restores) acts on that one.
  void SetDBConnect(const QString& text);
  void SetBaseNameFromDBConnect();
  // The path of DBConnect without its server part.
  QString GetDBConnectPath() const;
  bool IsDBConnectWithAt() const;
  bool IsLocalServer() const;
  QString GetDBPassword() const;
  QString GetOtherDBPassword() const;
  int GetRoundingMode() const { return 3; }
  // Connection options for the current settings (user, password, string, dialect).
  ConnectionOptions GetConnectionOptions() const;
  // Who a database made or upgraded from this workstation gives its rights
  // to: UserName (every right) and the reading account.
  Schema::Accounts GetDatabaseAccounts() const;

  // Opens `options` into `connection`. Without `retryAtOnce`: connects, and on
  // a refused password tries the other password; with it: tries the other
  // password directly (the caller's connect just failed). The other password
  // is tried once per process; when it works the newpass switch flips so that
  // it becomes the configured one. Later calls connect with the configured
  // password. Returns whether the connection is open. A failure that is not
  // a password refusal is raised with the server's text (without
  // `retryAtOnce`).
  using Connector = std::function<std::unique_ptr<Attachment>(const ConnectionOptions&)>;
  bool ConnectWithPasswordFallback(ConnectionOptions& options, std::unique_ptr<Attachment>& connection,
                                   bool retryAtOnce, const Connector& connect = Connector());
  static bool PasswordFallbackUsed();
  // For the tests of the fallback: the process has not used it yet.
  static void ResetPasswordFallback();

  // Raises EOtherConnections when more than `allowed` other attachments are
  // open, of any account (counted as the engine's administrator).
  void CheckOtherConnections(int allowed) const;

  // ------------------------------------------------------------------ paths
  QString GetBaseFileName() const;
  QString GetBaseFolder() const;
  QString GetInstallFolder() const;
  QString GetDatabaseFolder() const;
  QString GetDatabaseCopyPath() const;
  QString GetClosingFolder() const;
  QString GetLettersDatabase() const;
  QString GetReportsDatabase() const;
  QString GetDefaultLettersDatabase() const;
  QString GetDefaultReportsDatabase() const;
  QString GetBackupFolder() const;
  // The installation's client/Etats (in debug mode first the debug folders);
  // without it the templates beside the program (GetProgramReportsFolder).
  QString GetReportsFolder() const;
  // "Etats" beside the program: the build copies the source tree's templates there.
  static QString GetProgramReportsFolder();
  QString GetScriptsFolder() const;
  QString GetHelpFolder() const;
  QString GetDebugReportsFolder() const;
  QString GetDebugHelpFolder() const;
  QString GetDebugScriptsFolder() const;
  QString GetTouchPanelFilesFolder() const;
  QString GetKeyboardDllPath() const;
  QString GetTillIniPath() const;
  QString GetTillCrpPath() const;
  // A path written in the settings, as a local path of this workstation.
  QString LocalPath(const QString& path) const;

  // ---------------------------------------------------------------- scripts
  static int GetScriptNumber(const QString& fileName);
  int GetHighestScriptNumber(const QString& folder = QString()) const;

  // ---------------------------------------------------- copies of the database
  // A consistent copy of the database (never of the live file) at the
  // destination, optionally named "dd.mm.yy_hh'H'mm_" + its name; true on success.
  bool CopyDatabaseTo(const QString& destination, bool withDatePrefix);
  const QString& LastCopyDestination() const { return lastCopy_; }
  bool CopyFileToDatabase(const QString& file);
  QString GetBackupErrorMessage(const QString& destination) const;
  QString GetRestoreErrorMessage(const QString& file) const;

  // -------------------------------------------------------- background image
  QString GetBackgroundImage();
  void SetBackgroundImage(const QString& path);
  QString BackgroundImage;

  // Reads VRKV2INI, SERVICE, PARAM_APPLI, PARAM_BADGES and PARAMS through
  // the program's connection; errors are ignored.
  void LoadDatabaseSettings();
  void LoadDatabaseSettings(Attachment& connection);

  // ------------------------------------------------------------- the settings
  // [General]
  bool debug = false;
  QString BaseName;
  QString SQLDialect;  // "1", "3" or empty (not set)
  QString BaseServer;
  QString DBPort;
  QString UserName;
  QString Password;
  QString DBAUserName;
  QString DBAPassword;
  bool MultiVarnokeCSv2 = false;
  QString DBConnect;
  QString DBCopy;
  bool CafeteriaMode = false;
  bool VRKPrintVersion = false;
  bool sAs = false;
  bool SauvegardeSimple = false;
  bool ArrondiVraiRemisePrincipe = false;  // both read by a database's first start only:
  bool ArrondiVrai = false;                // the rules are its rows (regles_arrondi.h)
  QString ServerExePath;
  bool newpass = false;
  QString newpassCrypt;
  // [Options]
  int Prox_Badge5_chiffres = 0;
  int LecteurChequeComConnected = 0;
  int LecteurChequeComNum = 1;
  int LecteurChequeMagtekUSB = 0;
  int EnregistrementBadgesProx = 0;
  bool ActiverVisu_EtatCourrier = false;
  bool affichePresencePrevue = false;
  bool CheckMaxId = false;
  bool versionSpecial1 = false;
  bool debugLog = false;
  bool LogPassages = false;
  QString logPath;
  int logLevel = 0;
  bool LogInDatabase = false;
  bool ConsultationSeule = false;
  bool ExportationFiches = false;
  bool ImportationFiches = false;
  QString FilenameExportFiches;
  bool ExportCorbelin = false;
  bool ImportCorbelin = false;
  int EtabExporterCorbelin = 0;
  int IDImprimantePassageRegularise = 0;
  bool PassageReguleForfaitAdmission = false;
  bool CheckDoublonImportPassage = false;
  bool SearchIndivOnPassBadge = true;
  bool utiliserClavierVirtuel = false;
  // [Debug]
  QString Sourcepath;
  QString DebugScriptPath;
  QString DebugEtatPath;
  // [Backup] "Disque dur"
  QString DisqueDur;
  // [ControleAcces]
  int WaitSecondesBadgeForceRefus = 60;
  // [CartePuce]
  bool BadgeCartePuce = false;
  bool BadgeCartePucePrioritaire = false;
  int BadgeCartePuceDelaiMemeBadge_ms = 3000;
  // [Scanning]
  bool Scanning_EssaiBadge = false;
  bool MultiScanning = false;
  bool BadgeMalLuAfficher = false;
  QString CompteurBase2_dbConnect;
  // [ExportPDA]
  QString PDAOutFileName;
  // [Affichage]
  bool BoutonsAccesRapide = false;
  bool NoSkinOnMainForm = false;
  bool DisplayIsBousier = true;
  bool DisplayIsBousierMontant = false;
  bool RemboursementAutoDisplayMode = false;
  bool TraiterBoursesDeductibleSeparemment = false;
  // [Etats]
  bool SaveEtatsValue = false;
  bool SaveCourrier = false;
  // [log]
  bool logResa = false;
  // [Reservation]
  bool AutoValideResaClavier = false;
  // [foreignBase] "connection"
  QString foreignConnection;

  // From the database (LoadDatabaseSettings).
  bool NoDeleteInForms = false;
  int LookVersion = 2;  // 1 or 2 (PARAM_APPLI.ROZa3)
  bool BadgeModele13 = false;
  bool BJTicket = false;

  // Set by the start-up sequence when it opens another or an archived database.
  bool ReportsOnly = false;
  bool OtherDatabase = false;

private:
  void readRegistry();
  void readAll();
  void makePrivate();

  QString iniPath_;
  QString installPath_;
  bool vieScolaire_ = false;
  bool readOnly_ = false;
  QString lastCopy_;
};

// The settings of the process; set by the start-up sequence.
TVarnokeCSv2Ini* GlobalIni();
// The global settings; raises "Paramètres du poste non chargés" when none
// are loaded.
TVarnokeCSv2Ini& GlobalIniRequise();
// Publishes the object (nullptr removes it) and the reader of the shared
// constants' workstation settings.
void SetGlobalIni(TVarnokeCSv2Ini* ini);

// "VarnokeCSv2.skn" or (flag) "VarnokeCSv3.skn" of the program folder; empty when missing.
QString GetSkinFileName(bool versionTrois);
QString GetSkinFileNameByVersion(int version);
