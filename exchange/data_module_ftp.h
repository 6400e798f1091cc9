#pragma once
// TDataModuleFTP: the upload of the OGIL exchange files, and of the log of
// their production, to the servers of OGIL_FTP_CONFIG (one row per FTP or
// SFTP server), through the transfer layer (transfert_fichiers.h), and the
// configuration dataset the dialog "Configuration FTP" edits.
//
//   TDataModuleFTP ftp;                                   // the program's connection
//   ftp.EnvoyerFichier(chemin, ogil_file_repas);          // to every active row
//   ftp.EnvoyerLog(uai);                                  // the application log to the zyl rows
//
// The rows are read again before every file, so a configuration saved in
// the dialog applies to the next upload. Each upload's outcome is logged in
// the application log; neither the account nor the password is ever logged.
#include "exchange/transfert_fichiers.h"
#include "foundation/data/zyl_client_dataset.h"
#include <QtCore/QString>
#include <vector>

class SqlConnection;

// The OGIL file kinds, in this order.
enum TOGILFileType {
  ogil_file_eleve = 0,
  ogil_file_repas = 1,
  ogil_file_repas_convives = 2,
  ogil_file_repas_res = 3,
  ogil_file_passborne = 4,
};

// One row of OGIL_FTP_CONFIG.
struct LigneConfigFTP {
  QString UAIETAB, host, user, pass;
  int port = 0;
  QString RemoteDirRepas, RemoteDirEleves, RemoteDirRepasConv, RemoteDirRepasRes, RemoteDirPassBorne;
  bool SFTP = false;
  int notactif = 0;
  int zyl = 0;

  // The remote folder of a kind; for the log (`log`), RemoteDirRepas with
  // its first "REPAS" (case ignored) replaced by "LOG".
  QString DossierDistant(TOGILFileType type, bool log) const;
};

class TDataModuleFTP {
public:
  // `connexion`: an SqlConnection or IBDatabase, by default the program's.
  // `transfert`: by default the libcurl layer (TransfertParDefaut()).
  explicit TDataModuleFTP(QObject* connexion = nullptr, TransfertFichiers* transfert = nullptr);

  // "select * from OGIL_FTP_CONFIG", as the dialog edits it.
  TZylClientDataSet& Config() { return config_; }
  // The rows of the table, in table order, read now.
  std::vector<LigneConfigFTP> LireConfig() const;

  // The command-logging flag: each upload of a file (not of the log) writes
  // the "COMMANDE FTP" block (address without account, outcome) in the log.
  bool LogCommandes = false;
  // The SFTP known-hosts file; empty: FichierClesSftp().
  QString FichierClesConnues;

  // Sends the file to each active row taken by the flags (zyl 0 when
  // `versRegion`, zyl 1 when `versZyl`), logging one line per row. Raises
  // "Il n'y a pas de configuration FTP" without rows, and "Fichier non
  // envoyé : aucun serveur n'a reçu le fichier" when every row tried failed.
  void EnvoyerFichier(const QString& fichierLocal, TOGILFileType type, const QString& nomDistant = QString(),
                      bool versRegion = true, bool versZyl = true, const QString& sousDossier = QString());
  // One upload of the remembered file to `ligne`; raises "Fichier non envoyé
  // (" + code + ")" (the transfer's own text is in DerniereErreur()).
  void EnvoyerParCurl(const LigneConfigFTP& ligne, bool log);
  // A copy of the application log, named UAI + "." + the copy's name +
  // ".log", to the active rows with zyl 1, under their log folder; the first
  // failure ends the sending with its error.
  void EnvoyerLog(const QString& uai);
  // Posts a pending edit or insert of Config() and writes it; raises the
  // database's message.
  void EnregistrerConfig();

  const QString& DerniereErreur() const { return derniereErreur_; }

private:
  ServeurTransfert serveur(const LigneConfigFTP& ligne) const;

  QObject* connexion_;
  TransfertFichiers* transfert_;
  TZylClientDataSet config_;
  // The file being sent.
  QString fichierLocal_, nomDistant_, sousDossier_;
  TOGILFileType type_ = ogil_file_repas;
  QString derniereErreur_;
};
