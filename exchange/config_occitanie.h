#pragma once
// The settings of the Occitanie youth-card import and the fetch of its files
// from the region's server.
//
// TDMConfig holds the settings row of CARTE_JEUNE_OCC_FTP (one row, ID 1:
// server, login, password in clear, daily import time, the import's
// options, the default establishment) and the mode of
// "ImportCJOccitanie.ini" (section "general", key "mode"). The import
// folder, its log and the INI live in the install folder (per user).
//
// The fetchers take, from the server's starting folder, the files whose
// listing line holds the establishment number and ".csv": each is
// downloaded into the import folder, handed to OnFichierRecu, then deleted
// on the server. TGetFileFTP speaks FTP, TGetFileSFTP SFTP (same rule; the
// year of its mode is logged).
//
//   TDMConfig& config = CreerDMConfig();
//   auto f = config.CreerRecuperateur(TypeRecuperation::Ftp);
//   f->OnFichierRecu = [](TgetFileCustom&, const QString& chemin) { ... };
//   f->RecupererFichiers("0340001A");   // f->Log then holds what was done
#include "exchange/transfert_fichiers.h"
#include "foundation/data/zyl_client_dataset.h"
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class TgetFileCustom;

// The fetchers of the test window's radio group, in its order.
enum class TypeRecuperation { Sftp2018 = 0, Sftp2017 = 1, Ftp = 2 };

class TDMConfig {
public:
  // Errors while reading the settings go to the application log and are not
  // raised. `dossierInstallation` empty: the install folder of the settings.
  explicit TDMConfig(QObject* connexion = nullptr, const QString& dossierInstallation = QString());

  // "select * from CARTE_JEUNE_OCC_FTP"
  TZylClientDataSet& Parametres() { return parametres_; }
  // The settings row in edit (inserted with ID 1 when the table is empty).
  void EditerParametres();
  QString Valeur(const QString& champ) const;
  // "select id, designation from ETABLISSEMENT order by designation", read on first use.
  TZylClientDataSet& Etablissements();

  int Mode() const { return mode_; }
  void SetMode(int mode) { mode_ = mode; }
  // "general"/"mode" of the INI: 0 when missing or not a number.
  void LireMode();
  void EcrireMode();

  // The dialog's "Enregistrer": the establishment chosen (-1: none) when it
  // differs from etab_defaut, the pending edit posted, the mode taken, the
  // row written and the mode written into the INI. Raises the database's
  // message.
  void Enregistrer(int etablissement, int mode);

  // The server of the settings row (SFTP keys in "sftp_known_hosts" of the
  // install folder).
  ServeurTransfert Serveur(bool sftp) const;
  bool DebugMode() const { return Valeur(QStringLiteral("DEBUG_MODE")) == QLatin1String("1"); }
  std::unique_ptr<TgetFileCustom> CreerRecuperateur(TypeRecuperation type, TransfertFichiers* transfert = nullptr) const;

  const QString& DossierInstallation() const { return dossierInstallation_; }
  // "CarteJeuneOccitanie" in the install folder.
  QString DossierImport() const;
  // The folder joined with "log" (the install folder's "log" when empty).
  QString DossierLog(const QString& dossier = QString()) const;
  // "ImportCJOccitanie.log" in the log folder of the import folder.
  QString FichierLogOccitanie() const;
  // "ImportCJOccitanie.ini" in the install folder.
  QString FichierIni() const;

private:
  QObject* connexion_;
  TZylClientDataSet parametres_;
  TZylClientDataSet etablissements_;
  QString dossierInstallation_;
  int mode_ = 0;
};

// The one instance, created on first use over the program's connection.
TDMConfig& CreerDMConfig();
TDMConfig* DMConfig();
void LibererDMConfig();

class TgetFileCustom {
public:
  explicit TgetFileCustom(const QString& dossierReception, TransfertFichiers* transfert = nullptr)
      : dossierReception_(dossierReception), transfert_(transfert) {}
  virtual ~TgetFileCustom() = default;

  QStringList Log;
  std::function<void(TgetFileCustom& sender, const QString& cheminLocal)> OnFichierRecu;
  virtual void RecupererFichiers(const QString& etab) = 0;
  const QString& DossierReception() const { return dossierReception_; }

protected:
  // The listing's rule, shared by both protocols.
  void recuperer(const ServeurTransfert& serveur, const QString& etab, bool journalListe);
  TransfertFichiers& transfert() const { return transfert_ ? *transfert_ : TransfertParDefaut(); }

private:
  QString dossierReception_;
  TransfertFichiers* transfert_;
};

class TGetFileFTP : public TgetFileCustom {
public:
  TGetFileFTP(const ServeurTransfert& serveur, bool debugMode, const QString& dossierReception,
              TransfertFichiers* transfert = nullptr);
  void RecupererFichiers(const QString& etab) override;

private:
  ServeurTransfert serveur_;
  bool debugMode_;
};

class TGetFileSFTP : public TgetFileCustom {
public:
  TGetFileSFTP(const ServeurTransfert& serveur, bool annee2018, bool debugMode, const QString& dossierReception,
               TransfertFichiers* transfert = nullptr);
  void RecupererFichiers(const QString& etab) override;
  bool Annee2018() const { return annee2018_; }

private:
  ServeurTransfert serveur_;
  bool annee2018_;
  bool debugMode_;
};
