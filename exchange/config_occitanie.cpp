/*
 * Loads the import's settings row and INI mode into a TDMConfig, then builds from them the
 * fetchers that bring an establishment's files down from the server. Changes start in
 * EditerParametres and reach the database, then the INI, through Enregistrer. CreerRecuperateur
 * copies the row's server values into an FTP or SFTP fetcher, and both run the same loop in
 * recuperer, told apart by the protocol in their ServeurTransfert. A shared instance lives between
 * CreerDMConfig and LibererDMConfig.
 */
#include "exchange/config_occitanie.h"
#include "foundation/common/ini_file.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/update_delta.h"
#include <QtCore/QDir>
#include <QtCore/QRegularExpression>

namespace {
std::unique_ptr<TDMConfig> instance;

// The install path of the global INI comes first; with no INI object or an empty path, a folder in
// the user's home is taken.
QString dossierInstallationParDefaut() {
  QString d;
  if (TVarnokeCSv2Ini* ini = GlobalIni()) d = ini->InstallPath();
  if (d.isEmpty()) d = QDir::home().filePath(QStringLiteral("VarnokeCSv2"));
  return d;
}
}  // namespace

TDMConfig::TDMConfig(QObject* connexion, const QString& dossierInstallation)
    : connexion_(connexion), dossierInstallation_(dossierInstallation.isEmpty() ? dossierInstallationParDefaut() : dossierInstallation) {
  try {
    BindToConnectionOrGlobal(parametres_, connexion);
    parametres_.SetIdKeyOnly(true);
    parametres_.OpenSQL(QStringLiteral("select * from CARTE_JEUNE_OCC_FTP"));
    parametres_.ClearReconcileErrorHandler();
    // Runs last in the try block: if opening the table throws, mode_ keeps its initial 0.
    LireMode();
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Configuration carte jeune Occitanie"), e);
  }
}

void TDMConfig::EditerParametres() {
  // An edit already begun is kept as it is, so calling this repeatedly before a post neither loses
  // values nor appends a second row.
  if (parametres_.IsEditing()) return;
  if (parametres_.IsEmpty()) {
    parametres_.Append();
    parametres_.FieldByName(QStringLiteral("ID")).SetAsInteger(1);
  } else {
    parametres_.Edit();
  }
}

QString TDMConfig::Valeur(const QString& champ) const {
  // A closed dataset, an empty table and an unknown column all read as an empty string, so callers
  // need no check of their own.
  if (!parametres_.Active() || parametres_.IsEmpty()) return QString();
  const Field* f = parametres_.FindField(champ);
  return f ? f->AsString().trimmed() : QString();
}

TZylClientDataSet& TDMConfig::Etablissements() {
  // The query runs only while the dataset is closed; later calls return the rows already loaded,
  // without refreshing them.
  if (!etablissements_.Active()) {
    BindToConnectionOrGlobal(etablissements_, connexion_);
    etablissements_.OpenSQL(QStringLiteral("select id, designation from ETABLISSEMENT order by designation"));
  }
  return etablissements_;
}

void TDMConfig::LireMode() {
  IniFile ini(FichierIni());
  bool ok = false;
  const int m = ini.readString(QStringLiteral("general"), QStringLiteral("mode"), QStringLiteral("0")).toInt(&ok);
  mode_ = ok ? m : 0;
}

void TDMConfig::EcrireMode() {
  // The INI sits directly in the install folder, which may not exist yet on a first save.
  QDir().mkpath(dossierInstallation_);
  IniFile ini(FichierIni());
  ini.writeString(QStringLiteral("general"), QStringLiteral("mode"), QString::number(mode_));
}

void TDMConfig::Enregistrer(int etablissement, int mode) {
  const QString actuel = Valeur(QStringLiteral("ETAB_DEFAUT"));
  // The empty text is tested apart because toInt turns it into 0, which would pass for an
  // establishment numbered 0. With "12" stored and 12 chosen, no edit is opened.
  if (parametres_.IsEmpty() || actuel.isEmpty() || actuel.toInt() != etablissement) {
    EditerParametres();
    parametres_.FieldByName(QStringLiteral("ETAB_DEFAUT")).SetAsInteger(etablissement);
  }
  // Also posts an edit the caller opened through EditerParametres, even when the establishment is
  // unchanged.
  if (parametres_.IsEditing()) parametres_.Post();
  mode_ = mode;
  QString message;
  parametres_.OnReconcileError = [&message](ClientDataSet&, const UpdateError& e) {
    // Only the first non-empty message is kept for the exception raised below.
    if (message.isEmpty()) message = e.message;
    return ReconcileAction::Abort;
  };
  const int refuses = parametres_.ApplyUpdates(0);
  // The handler refers to the local message, so it is detached before this function returns or
  // throws.
  parametres_.OnReconcileError = nullptr;
  if (refuses > 0) throw Error(message);
  // Reached only when no row was refused; a refusal leaves the mode in the INI untouched.
  EcrireMode();
}

ServeurTransfert TDMConfig::Serveur(bool sftp) const {
  ServeurTransfert s;
  s.protocole = sftp ? ServeurTransfert::Protocole::Sftp : ServeurTransfert::Protocole::Ftp;
  s.hote = Valeur(QStringLiteral("HOST"));
  // An empty or non-numeric port gives 0.
  s.port = Valeur(QStringLiteral("PORT")).toInt();
  // Login and password bypass Valeur because it trims: spaces at either end may belong to them.
  const Field* u = parametres_.Active() && !parametres_.IsEmpty() ? parametres_.FindField(QStringLiteral("USER")) : nullptr;
  const Field* p = parametres_.Active() && !parametres_.IsEmpty() ? parametres_.FindField(QStringLiteral("PASS")) : nullptr;
  s.utilisateur = u ? u->AsString() : QString();
  s.motDePasse = p ? p->AsString() : QString();
  s.FichierClesConnues = QDir(dossierInstallation_).filePath(QStringLiteral("sftp_known_hosts"));
  return s;
}

// Every type other than Ftp gets the SFTP fetcher. The server values are copied now, so later
// edits of the row need a new fetcher. `transfert` is not owned and must outlive the fetcher; null
// selects TransfertParDefaut.
std::unique_ptr<TgetFileCustom> TDMConfig::CreerRecuperateur(TypeRecuperation type, TransfertFichiers* transfert) const {
  if (type == TypeRecuperation::Ftp)
    return std::make_unique<TGetFileFTP>(Serveur(false), DebugMode(), DossierImport(), transfert);
  return std::make_unique<TGetFileSFTP>(Serveur(true), type == TypeRecuperation::Sftp2018, DebugMode(), DossierImport(),
                                        transfert);
}

QString TDMConfig::DossierImport() const { return QDir(dossierInstallation_).filePath(QStringLiteral("CarteJeuneOccitanie")); }

QString TDMConfig::DossierLog(const QString& dossier) const {
  return QDir(dossier.isEmpty() ? dossierInstallation_ : dossier).filePath(QStringLiteral("log"));
}

QString TDMConfig::FichierLogOccitanie() const {
  // With "/home/u/V" as install folder, this gives
  // "/home/u/V/CarteJeuneOccitanie/log/ImportCJOccitanie.log".
  return QDir(DossierLog(DossierImport())).filePath(QStringLiteral("ImportCJOccitanie.log"));
}

QString TDMConfig::FichierIni() const { return QDir(dossierInstallation_).filePath(QStringLiteral("ImportCJOccitanie.ini")); }

TDMConfig& CreerDMConfig() {
  if (!instance) instance = std::make_unique<TDMConfig>();
  return *instance;
}
// Null before CreerDMConfig and after LibererDMConfig.
TDMConfig* DMConfig() { return instance.get(); }
// References obtained from CreerDMConfig dangle after this call.
void LibererDMConfig() { instance.reset(); }

// ------------------------------------------------------------------ fetchers

void TgetFileCustom::recuperer(const ServeurTransfert& serveur, const QString& etab, bool journalListe) {
  TransfertFichiers& t = transfert();
  const QStringList liste = t.Lister(serveur, QString());
  if (journalListe) Log << liste;
  const QString numero = etab.trimmed().toLower();
  // Every string contains the empty string, so without this return a blank number would fetch and
  // delete every ".csv" entry. The listing is already logged by then.
  if (numero.isEmpty()) return;
  QDir().mkpath(dossierReception_);
  for (const QString& ligne : liste) {
    const QString l = ligne.toLower();
    if (!l.contains(numero) || !l.contains(QLatin1String(".csv"))) continue;
    Log << QStringLiteral("Téléchargement du fichier : ") + ligne;
    // A listing line may carry more than the name: "-rw-r--r-- 1 u g 120 0340001a_1.csv" splits
    // into six pieces, and only the last holds the number "0340001a".
    for (const QString& nom : ligne.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
      if (!nom.toLower().contains(numero)) continue;
      // A name is a name: a piece that would lead out of the folder is left.
      if (nom.contains(QLatin1Char('/')) || nom.contains(QLatin1Char('\\')) || nom == QLatin1String("..")) continue;
      Log << QStringLiteral("Chargement du fichier \"") + nom + QStringLiteral("\" en cours ...");
      const QString local = QDir(dossierReception_).filePath(nom);
      t.Telecharger(serveur, nom, local);
      Log << QStringLiteral("Fichier chargé ") + nom;
      // Called before the deletion, so an exception thrown by the handler leaves the file on the
      // server. With no handler set, the file is still deleted once downloaded.
      if (OnFichierRecu) OnFichierRecu(*this, local);
      t.Supprimer(serveur, nom);
      Log << QStringLiteral("Fichier supprimé ") + nom;
    }
  }
}

TGetFileFTP::TGetFileFTP(const ServeurTransfert& serveur, bool debugMode, const QString& dossierReception,
                         TransfertFichiers* transfert)
    : TgetFileCustom(dossierReception, transfert), serveur_(serveur), debugMode_(debugMode) {
  // Overrides the caller's protocol, so this class speaks FTP whatever `serveur` held.
  serveur_.protocole = ServeurTransfert::Protocole::Ftp;
}

void TGetFileFTP::RecupererFichiers(const QString& etab) { recuperer(serveur_, etab, debugMode_); }

TGetFileSFTP::TGetFileSFTP(const ServeurTransfert& serveur, bool annee2018, bool debugMode, const QString& dossierReception,
                           TransfertFichiers* transfert)
    : TgetFileCustom(dossierReception, transfert), serveur_(serveur), annee2018_(annee2018), debugMode_(debugMode) {
  serveur_.protocole = ServeurTransfert::Protocole::Sftp;
}

void TGetFileSFTP::RecupererFichiers(const QString& etab) {
  Log << QStringLiteral("Récupération SFTP des fichiers de l'établissement ") + etab + QStringLiteral(", mode ") +
             (annee2018_ ? QStringLiteral("2018") : QStringLiteral("2017"));
  // Debug mode only adds the raw listing to Log; the choice of files stays the same.
  recuperer(serveur_, etab, debugMode_);
}
