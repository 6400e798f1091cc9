#pragma once
// File transfers to and from FTP and SFTP servers, in process through
// libcurl (its SFTP through libssh2). The account and the password go to
// libcurl's options only: no text this layer builds, logs or raises holds
// them (the addresses it gives are "ftp://host:port/path").
//
//   ServeurTransfert s{ServeurTransfert::Protocole::Sftp, "depot.example", 22, "compte", "secret"};
//   s.FichierClesConnues = FichierClesSftp();
//   TransfertFichiersCurl t;
//   t.Envoyer(s, "/tmp/f.txt", "ogil/Repas/in/f.txt");  // folders made when missing
//   QStringList lignes = t.Lister(s, "");                 // detailed listing, one line per entry
//   t.Telecharger(s, "0340001A_carte.csv", "/tmp/0340001A_carte.csv");
//   t.Supprimer(s, "0340001A_carte.csv");
//
// Remote paths are '/'-separated. SFTP paths start at the server's root;
// FTP paths at the account's folder, or at the server's root when they
// begin with '/' (as curl's "ftp://host//path" did).
// Connection timeout 30 s; a transfer that moves no byte for 60 s stops.
//
// SFTP host keys: the known-hosts file (by default "sftp_known_hosts" in the
// install folder) holds the key of each server met. A server met for the
// first time has its key recorded there and logged ("Clé du serveur SFTP
// enregistrée : " + host); a server whose key changed is refused ("La clé
// du serveur SFTP " + host + " a changé : transfert refusé").
#include "platform/base/errors.h"
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

struct ServeurTransfert {
  enum class Protocole { Ftp, Sftp };
  Protocole protocole = Protocole::Ftp;
  QString hote;
  int port = 0;  // 0: 21 for FTP, 22 for SFTP
  QString utilisateur;
  QString motDePasse;
  // SFTP only; empty: FichierClesSftp().
  QString FichierClesConnues;

  bool Sftp() const { return protocole == Protocole::Sftp; }
  int PortEffectif() const { return port > 0 ? port : (Sftp() ? 22 : 21); }
  // "ftp://host:port/" + the path, percent-encoded, without account.
  QString Adresse(const QString& cheminDistant = QString()) const;
};

// A transfer that failed: libcurl's code and its text (or our own reason).
class ErreurTransfert : public Error {
public:
  ErreurTransfert(int code, const QString& message) : Error(message), code_(code) {}
  int Code() const { return code_; }

private:
  int code_;
};

// The known-hosts file of the SFTP servers: "sftp_known_hosts" in the
// install folder (the home folder's "VarnokeCSv2" without settings).
QString FichierClesSftp();

class TransfertFichiers {
public:
  virtual ~TransfertFichiers() = default;
  // Uploads the local file to the remote path, making the missing folders.
  virtual void Envoyer(const ServeurTransfert& serveur, const QString& fichierLocal, const QString& cheminDistant) = 0;
  // The detailed listing of a remote folder ("" the starting folder), one
  // text line per entry as the server gives it.
  virtual QStringList Lister(const ServeurTransfert& serveur, const QString& dossierDistant) = 0;
  // Downloads a remote file; the local file is replaced only once the whole
  // file has arrived.
  virtual void Telecharger(const ServeurTransfert& serveur, const QString& cheminDistant, const QString& fichierLocal) = 0;
  virtual void Supprimer(const ServeurTransfert& serveur, const QString& cheminDistant) = 0;
};

class TransfertFichiersCurl : public TransfertFichiers {
public:
  void Envoyer(const ServeurTransfert& serveur, const QString& fichierLocal, const QString& cheminDistant) override;
  QStringList Lister(const ServeurTransfert& serveur, const QString& dossierDistant) override;
  void Telecharger(const ServeurTransfert& serveur, const QString& cheminDistant, const QString& fichierLocal) override;
  void Supprimer(const ServeurTransfert& serveur, const QString& cheminDistant) override;

  // Seconds; the tests shorten them.
  long DelaiConnexion = 30;
  long DelaiInactivite = 60;
};

// The transfer layer the modules use: libcurl unless a test set another.
TransfertFichiers& TransfertParDefaut();
void SetTransfertParDefaut(TransfertFichiers* transfert);
