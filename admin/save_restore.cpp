#include "admin/save_restore.h"
#include "admin/archives_sauvegarde.h"
#include "foundation/common/event_loops.h"
#include "foundation/data/zyl_tools.h"
#include "foundation/common/hourglass.h"
#include "foundation/common/messages.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/fichier_prive.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/db_error.h"
#include "platform/db/services.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

void TsaveRestore::ChargerIni(const TVarnokeCSv2Ini& ini) {
  // The server as the connection names it: with its port (DBPort, or a
  // DBConnect "host/port:path").
  ServerName = ConnectionString::ServerPart(ini.GetConnectionString());
  DatabaseName = ini.BaseName;
  // The embedded engine of this process knows no password: its services
  // run as SYSDBA, as the copies of the database do.
  if (ServerName.isEmpty()) {
    UserName = S("SYSDBA");
    Password.clear();
    return;
  }
  UserName = ini.DBAUserName.isEmpty() ? S("SYSDBA") : ini.DBAUserName;
  Password = ini.DBAPassword;
}

bool EstDisquePlein(const Error& erreur) {
  if (const auto* db = dynamic_cast<const DbError*>(&erreur); db && db->is(DbError::Kind::DiskFull)) return true;
  const QString& t = erreur.message();
  return t.contains(S("free disk space exhausted"), Qt::CaseInsensitive) ||
         t.contains(S("No space left on device"), Qt::CaseInsensitive) ||
         t.contains(RaisonEchecSysteme(S("No space left on device"))) ||
         t.contains(RaisonEchecSysteme(S("Disk quota exceeded")));
}

QString TexteDisquePlein(const QString& fichier) {
  return S("il n'y a plus de place sur le disque pour écrire le fichier « ") + QDir::toNativeSeparators(fichier) + S(" »");
}

QString MessageSauvegardeEchouee(QString cause) {
  if (!cause.isEmpty()) cause[0] = cause[0].toLower();
  return S("La sauvegarde a échoué : ") + cause +
         S(". La base de données n'a pas été modifiée et les sauvegardes précédentes sont conservées.");
}

QString MessageSauvegardeDisquePlein(const QString& fichier) { return MessageSauvegardeEchouee(TexteDisquePlein(fichier)); }

std::function<void(const QString&, const QString&)>& TsaveRestore::SuiviLignes() {
  static std::function<void(const QString&, const QString&)> suivi;
  return suivi;
}

void TsaveRestore::ecrireEntier(const QString& fichier,
                                const std::function<void(const QString&, const QString&)>& ecrire, bool dossierPrive) {
  const QString ici = Atteint ? Atteint(fichier) : QString();
  if (ici.isEmpty()) {
    ecrire(fichier, QString());
    return;
  }
  const QString partielIci = ici + S(".part");
  // The embedded engine gives a database it creates rw-rw----, whatever
  // the umask: it writes it in a folder of its owner's alone beside the
  // file (the same disk, for the rename), and the file, made owner-only,
  // takes the ".part" name too as soon as it is there.
  const QString dossier = dossierPrive ? partielIci + S(".d") : QString();
  const QString ecritIci = dossierPrive ? dossier + QLatin1Char('/') + QFileInfo(ici).fileName() : partielIci;
  const auto nettoyer = [&] {
    QFile::remove(partielIci);
    if (dossier.isEmpty()) return;
    if (QFileInfo(dossier).isSymLink()) QFile::remove(dossier);
    else QDir(dossier).removeRecursively();
  };
  // What a run killed midway left.
  nettoyer();
  partielIci_ = partielIci;
  ecritIci_ = ecritIci;
  partielPrive_.clear();
  try {
    if (dossierPrive) {
      if (::mkdir(QFile::encodeName(dossier).constData(), 0700) != 0)
        throw Error(S("Impossible de créer le dossier ") + dossier + S(" : ") +
                    RaisonEchecSysteme(QString::fromLocal8Bit(std::strerror(errno))));
      partielPrive_ = ecritIci;
      ecrire(ecritIci, ecritIci);
      reserverPartiel();
    } else {
      ecrire(fichier + S(".part"), partielIci);
    }
    if (!ReserverAuProprietaire(ecritIci) && !QFileInfo::exists(ecritIci))
      throw Error(S("Le fichier ") + ecritIci + S(" écrit par le serveur est introuvable"));
    if (AvantRemplacement) AvantRemplacement();
    if (std::rename(QFile::encodeName(ecritIci).constData(), QFile::encodeName(ici).constData()) != 0)
      throw Error(S("Impossible de renommer le fichier ") + ecritIci + S(" en ") + ici);
  } catch (...) {
    partielPrive_.clear();
    nettoyer();
    throw;
  }
  partielPrive_.clear();
  nettoyer();
}

// The file the engine writes in its private folder, once there: owner-only,
// then under the ".part" name beside the file as well (a run killed midway
// leaves that name).
void TsaveRestore::reserverPartiel() {
  if (partielPrive_.isEmpty() || !QFileInfo::exists(partielPrive_) || !ReserverAuProprietaire(partielPrive_)) return;
  ::link(QFile::encodeName(partielPrive_).constData(), QFile::encodeName(partielIci_).constData());
  partielPrive_.clear();
}

// Events are processed every `seuil` lines, so that a long run keeps the
// window alive without slowing the service down.
void TsaveRestore::ligne(const QString& texte, int seuil) {
  reserverPartiel();
  if (SuiviLignes()) SuiviLignes()(ecrit_, texte);
  if (compteur_ > seuil) {
    RunPendingEvents();
    compteur_ = 0;
  }
  ++compteur_;
  if (Verbose && Log) Log->append(texte);
}

namespace {
// The errors a validation line reports: "… : 3 ERRORS found" (a table or
// an index), or a line that names an error without a count.
int erreursLigne(const QString& ligne) {
  static const QRegularExpression compte(QStringLiteral("(\\d+)\\s+errors?\\s+found"),
                                         QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = compte.match(ligne);
  if (m.hasMatch()) return m.captured(1).toInt();
  return ligne.contains(QStringLiteral("error"), Qt::CaseInsensitive) ? 1 : 0;
}
}  // namespace

int TsaveRestore::Valider(bool reparer) {
  SablierScope sablier;
  compteur_ = 0;
  int erreurs = 0;
  ServiceManager service(ServerName, UserName, Password);
  const auto rapport = [this, &erreurs](const QString& l) {
    erreurs += erreursLigne(l);
    if (compteur_ > 100) {
      RunPendingEvents();
      compteur_ = 0;
    }
    ++compteur_;
    if (Log) Log->append(l);
  };
  service.validate(DatabaseName, false, rapport);
  if (reparer && erreurs > 0) {
    if (Log) Log->append(S("Réparation de la base"));
    service.validate(DatabaseName, true, rapport);
  }
  if (Log) Log->append(S("Validation terminée"));
  return erreurs;
}

void TsaveRestore::Sauvegarder() {
  SablierScope sablier;
  compteur_ = 0;
  ServiceManager service(ServerName, UserName, Password);
  try {
    ecrireEntier(BackupFile, [&](const QString& fichier, const QString& ici) {
      // The engine writes over a file that is there, keeping its mode: the
      // owner's alone from the first byte.
      if (!ici.isEmpty()) {
        QFile vide(ici);
        if (!OuvrirFichierPrive(vide, QIODevice::WriteOnly | QIODevice::Truncate))
          throw Error(S("Impossible de créer le fichier ") + ici + S(" : ") + RaisonEchecFichier(vide));
      }
      ecrit_ = fichier;
      service.backup(DatabaseName, fichier, [this](const QString& l) { ligne(l, 100); });
    });
  } catch (const Error& e) {
    // The engine's words ("free disk space exhausted") tell the user nothing.
    if (EstDisquePlein(e)) throw Error(MessageSauvegardeDisquePlein(BackupFile));
    throw;
  }
  if (Log) Log->append(S("Sauvegarde terminée"));
}

void TsaveRestore::Restaurer() {
  SablierScope sablier;
  compteur_ = 0;
  ServiceManager service(ServerName, UserName, Password);
  try {
    ecrireEntier(
        DatabaseName,
        [&](const QString& fichier, const QString&) {
          ecrit_ = fichier;
          service.restore(BackupFile, fichier, 3000, [this](const QString& l) { ligne(l, 500); });
        },
        ServerName.isEmpty());
  } catch (const Error& e) {
    if (EstDisquePlein(e)) throw Error(TexteDisquePlein(DatabaseName));
    throw;
  }
  if (Log)
    Log->append(S("Restauration terminée à : ") + DateTime::now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
}

int TsaveRestore::NombreAutresConnexions(const TVarnokeCSv2Ini& ini) {
  return CountAllOtherAttachments(ini, ini.GetConnectionString());
}

int TsaveRestore::NombreAutresConnexions() {
  return NombreAutresConnexions(GlobalIniRequise());
}

void TsaveRestore::ReconstruireBase(QStringList* log, bool reparer) {
  // Read again from the file: the cycle does not depend on what the
  // program changed in its own settings object.
  const TVarnokeCSv2Ini* global = GlobalIni();
  const QString dossier = global ? QFileInfo(global->IniFilePath()).absolutePath() : QString();
  TVarnokeCSv2Ini ini(nullptr, dossier, true);
  ini.NoSave = true;
  ReconstruireBase(log, ini, reparer);
}

void TsaveRestore::ReconstruireBase(QStringList* log, TVarnokeCSv2Ini& ini, bool reparer) {
  QStringList local;
  TsaveRestore s;
  s.Log = log ? log : &local;
  s.ChargerIni(ini);
  s.BackupFile = PathCombine(ini.GetBaseFolder(), S("data.gbk"));
  // The restore is written beside the database and renamed onto it by this
  // workstation: the database must be within its reach, here or through
  // the server's share. Out of reach, the server would restore over the
  // database itself, and a restore that fails or is stopped would leave
  // part of one: nothing is run.
  const bool ici = ini.BaseServer.isEmpty() || ini.IsLocalServer();
  const QString baseAtteinte = ici ? s.DatabaseName : ini.GetDatabaseCopyPath();
  if (!ici && !QFileInfo(baseAtteinte).isFile())
    throw Error(S("La base de données du serveur n'est pas accessible depuis ce poste (") +
                QDir::toNativeSeparators(baseAtteinte) +
                S(") : la réindexation ne peut pas la remplacer sans risque. Lancez la réindexation sur le serveur."));
  const auto maintenant = [] { return DateTime::now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); };
  s.Log->append(S("Sauvegarde/restauration de la base lancée à : ") + maintenant());
  s.Log->append(S("Attention : l'opération peut prendre plusieurs minutes"));
  s.Valider(reparer);
  // The backup beside the database: written whole under a temporary name
  // (owner-only) when the workstation reaches it; the restore through the
  // share, on a server.
  if (ici) s.Atteint = MemeChemin;
  else s.Atteint = [&s, baseAtteinte](const QString& serveur) { return serveur == s.DatabaseName ? baseAtteinte : QString(); };
  s.Sauvegarder();

  const QString copie = PathCombine(ini.GetBackupFolder(), S("data.gdb"));
  if (ini.CopyDatabaseTo(copie, true)) {
    s.Log->append(S("Copie de la base faites :") + copie);
  } else {
    const QString ligne = S("Impossible de faire une copie de la base d'origine vers :") + copie;
    s.Log->append(ligne);
    if (AfficheMessageDlg(ligne, MessageKind::Warning, MsgButton::Oui | MsgButton::Non) != ModalResult::mrYes)
      throw Error(ligne + S(". Restauration abandonnée."));
  }

  // The server replaces the file only when nobody uses it: a restore over
  // a database in use would leave a mix of both.
  const auto seule = [&ini] {
    if (NombreAutresConnexions(ini) > 0)
      throw Error(S("D'autres utilisateurs (ou programmes) sont connectés à la base.\r La restauration est impossible "));
  };
  seule();
  // Reached here, the restore is written beside the database and renamed
  // onto it once whole, the database still alone: a restore that fails or
  // is killed midway never leaves part of a database in its place.
  s.AvantRemplacement = [&] {
    seule();
    // The rebuilt database keeps the mode of the one it replaces.
    const QString base = s.Atteint(s.DatabaseName);
    if (QFileInfo::exists(base)) QFile::setPermissions(s.ecritIci_, QFile::permissions(base));
  };
  s.Restaurer();
  s.Log->append(S("Reconnexion OK et MAJ InfoBase"));
}
