#include "admin/sauvegarde.h"
#include "admin/archives_sauvegarde.h"
#include "admin/save_restore.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/messages.h"
#include "foundation/common/zip_extraction.h"
#include "foundation/data/copie_base.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/logger.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "foundation/data/zyl_tools.h"
#include "platform/base/fichier_prive.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/schema_runner.h"
#include "platform/db/transaction.h"
#include "platform/base/date_time.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {
bool contient(const QString& texte, const char* mot) { return texte.contains(S(mot), Qt::CaseInsensitive); }

// The folder of the main database as the server sees it (General/BaseName's).
QString dossierServeur(const TVarnokeCSv2Ini& ini) { return WorkstationPaths::FolderOf(ini.BaseName); }

// The base folder's "backup" folder as the disk names it: the backups write
// into its "BackUp", the same folder where the case of names is ignored.
QString dossierBackup(const TVarnokeCSv2Ini& ini) {
  const QDir base(ini.GetBaseFolder());
  if (base.exists(S("backup"))) return base.filePath(S("backup"));
  for (const QString& nom : base.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (nom.compare(S("backup"), Qt::CaseInsensitive) == 0) return base.filePath(nom);
  return base.filePath(S("backup"));
}

void creerDossier(const QString& dossier, const QString& message) {
  if (!QDir().mkpath(dossier)) throw Error(message);
}

// One rename that replaces `cible` (never a copy over a database file).
bool remplacerParRenommage(const QString& fichier, const QString& cible) {
  return std::rename(QFile::encodeName(fichier).constData(), QFile::encodeName(cible).constData()) == 0;
}

QString sansExtension(const QString& nom) { return QFileInfo(nom).completeBaseName(); }

// What a restore reads of a database before it replaces the school's:
// its version (INFOSBASE.VERSION) and its main establishment (RNE and name).
struct IdentiteBase {
  int Version = 0;
  QString Rne;
  QString Etablissement;
};

// What `lecture` reads of the database at `fichierServeur` (a restored
// file, the server's path) in a read-only transaction, on an attachment of
// its own that is detached after, whatever the reading raises (the
// caller's to word).
template <typename Lecture>
auto lireBase(const TVarnokeCSv2Ini& ini, const QString& fichierServeur, Lecture lecture) {
  ConnectionOptions o = ini.GetConnectionOptions();
  o.database = ini.GetConnectionStringFor(fichierServeur);
  auto base = Attachment::attach(o);
  decltype(lecture(std::declval<Transaction&>())) lu{};
  try {
    Transaction tr(*base, Isolation::ReadOnly);
    lu = lecture(tr);
  } catch (...) {
    base->detach();
    throw;
  }
  base->detach();
  return lu;
}

// Raises when the file is no database of this program.
IdentiteBase lireIdentite(const TVarnokeCSv2Ini& ini, const QString& fichierServeur) {
  return lireBase(ini, fichierServeur, [](Transaction& tr) {
    IdentiteBase identite;
    const QVariant v = selectValue(tr, S("select VERSION from INFOSBASE"));
    if (!v.isValid() || v.isNull()) throw Error(S("La table INFOSBASE est vide"));
    identite.Version = v.toInt();
    try {
      Statement st(tr, S("select e.NUMERO, e.DESIGNATION from ETABLISSEMENT e "
                         "join PARAMETRES_GENERAUX pm on pm.MAIN_ETABLISSEMENT = e.ID"));
      st.open();
      if (st.next()) {
        identite.Rne = st.value(0).toString().trimmed();
        identite.Etablissement = st.value(1).toString().trimmed();
      }
    } catch (const Error&) {
      // No establishment: nothing to compare.
    }
    return identite;
  });
}

int versionBase(const TVarnokeCSv2Ini& ini, const QString& fichierServeur) {
  return lireIdentite(ini, fichierServeur).Version;
}

// A unique name in `dossier` for a dated copy of `nom`: the date to the
// second, then a counter when a copy holds it, so that a copy never
// replaces an earlier one ("15.12.26_18H41m05s_Data.Avant.Restaur.gdb",
// "15.12.26_18H41m05s_2_Data.Avant.Restaur.gdb").
QString copieDatee(const QString& dossier, const QString& nom) {
  return NomFichierHorodate(dossier, QString(), DateTime::now(), S("_") + nom, S("dd.MM.yy_hh'H'mm'm'ss's'"));
}

// The most recent dated copies of a kind ("*_<nom>": the names copieDatee
// makes and the "<date>_<n>_<nom>" of earlier versions alike, by the time
// they were written) kept, the older ones removed, and what a copy killed
// midway left ("*_<nom>.part").
void elaguerCopies(const QString& dossier, const QString& nom) {
  const QDir d(dossier);
  for (const QString& f : d.entryList({S("*_") + nom + S(".part")}, QDir::Files)) QFile::remove(d.filePath(f));
  const QFileInfoList copies = d.entryInfoList({S("*_") + nom}, QDir::Files, QDir::Time);  // the newest first
  for (qsizetype i = CopiesDeSecuriteGardees; i < copies.size(); ++i) QFile::remove(copies[i].absoluteFilePath());
}

QString texteEtablissement(const IdentiteBase& b) {
  if (b.Rne.isEmpty()) return S("« ") + b.Etablissement + S(" » (sans RNE)");
  return S("« ") + b.Etablissement + S(" » (RNE ") + b.Rne + S(")");
}
}  // namespace

const QString TRestaurationBase::MessagePasUneBase =
    QString::fromUtf8("Le fichier restauré n'est pas une base de données VarnokeCS : la base actuelle est conservée.");
const QString TRestaurationBase::MessageAutreEtablissementRefuse =
    QString::fromUtf8("Restauration abandonnée : la base d'un autre établissement n'a pas remplacé la base actuelle, qui est conservée.");

QString TRestaurationBase::MessageBasePlusRecente(int version, int programme) {
  return S("La base restaurée (version ") + QString::number(version) + S(") est plus récente que le programme (version ") +
         QString::number(programme) +
         S(") : elle n'a pas été restaurée, la base actuelle est conservée. Installez la version du programme qui l'a sauvegardée.");
}

QString TRestaurationBase::MessageArchiveSansBase(const QString& archive, const QString& entree) {
  return S("L'archive ") + archive + S(" ne contient pas la sauvegarde de la base de données (") + entree +
         S(") : rien n'a été restauré, la base actuelle est conservée.");
}

QString TRestaurationBase::MessageSauvegardeNonRestauree(const QString& base, bool existante, const QString& erreur) {
  return S("La sauvegarde n'a pas pu être restaurée (") + erreur.trimmed() + S(") : ") +
         (existante ? S("la base ") + base + S(" est conservée.") : S("la base ") + base + S(" n'a pas été créée."));
}

QString DossierCleSauvegarde(const TVarnokeCSv2Ini& ini, const QString& cle) {
  const QString defaut = PathCombine(ini.GetBaseFolder(), S("BackUp"));
  return ini.LocalPath(ini.ReadString(S("Backup"), cle, defaut));
}

void MarquerBaseSaine(const TVarnokeCSv2Ini& ini) {
  try {
    auto base = Attachment::attach(ini.GetConnectionOptions());
    {
      Transaction tr(*base);
      executeSql(tr, S("update INFOSBASE set CORROMPUE=0"));
      tr.commit();
    }
    base->detach();
  } catch (const Error& e) {
    LogError(S("update INFOSBASE set CORROMPUE=0"), e);
  }
}

// ================================================================ backup

TSauvegardeBase::TSauvegardeBase(TVarnokeCSv2Ini& ini, DialoguesFichiers dialogues)
    : DossierBase(ini.GetDatabaseFolder()), ini_(ini), dialogues_(std::move(dialogues)) {}

QStringList TSauvegardeBase::Destinations(const TVarnokeCSv2Ini& ini) {
  QStringList cles;
  ini.ReadSection(S("Backup"), cles);
  if (cles.isEmpty()) cles << S("Autre");
  return cles;
}

bool TSauvegardeBase::ModeSimple(const TVarnokeCSv2Ini& ini, bool force) {
  return force || ini.IsDBConnectWithAt() || ini.SauvegardeSimple;
}

void TSauvegardeBase::log(const QString& texte, bool date) const {
  if (AjouterLog) AjouterLog(texte, date);
}

QString TSauvegardeBase::dossierDestination(const QString& defaut) const {
  const QString valeur = ini_.ReadString(S("Backup"), Entree, defaut);
  return ini_.LocalPath(valeur);
}

bool TSauvegardeBase::refuserDisquette(const QString& dossier) const {
  // The folder as written ("A:\…"), before it is made a local path.
  const QString ecrit = ini_.ReadString(S("Backup"), Entree, dossier);
  if (!EstDisquette(Entree, ecrit)) return false;
  AfficheMessage(MessagePasDeDisquette());
  return true;
}

void TSauvegardeBase::DemanderDossierBase() {
  QString choisi;
  if (!ini_.BaseServer.isEmpty()) {
    AfficheMessage(S("Impossible d'accéder au répertoire du serveur ") + DossierBase + S("\r") +
                   S(". Choisissez le répertoire de la base sur le serveur. ") + ini_.BaseServer + S("\r\r") +
                   S(" Si vous ne pouvez accéder à ce répertoire, vérifier que le répertoire") + S("\"VarnokeCSv2\"") +
                   S(" est") + S(" partagé sur la machine serveur"));
    if (dialogues_.Dossier) choisi = dialogues_.Dossier(S("Répertoire de la base de données sur le serveur ? "), QString());
  } else if (dialogues_.Dossier) {
    choisi = dialogues_.Dossier(S("Sélectionner le répertoire de la base sur la machine locale"), ini_.InstallPath());
  }
  if (choisi.isEmpty()) throw Error(S("Abandon de la sauvegarde "));
  DossierBase = choisi;
}

void TSauvegardeBase::rapatrier(const QString& distant, const QString& local) {
  if (QFileInfo(distant).absoluteFilePath().compare(QFileInfo(local).absoluteFilePath(), Qt::CaseInsensitive) == 0)
    return;
  try {
    CopieFichierPrive(distant, local);
    return;
  } catch (const Error&) {
  }
  AfficheMessage(S("Impossible de copier le fichier du serveur ") + distant + S(" vers le poste local ") + local +
                 S(". Veuillez sélectionner le fichier ") + distant + S(" dans la boite de dialogue "));
  const QString choisi = dialogues_.Ouvrir ? dialogues_.Ouvrir(DossierBase, S("|*.gbk")) : QString();
  if (choisi.isEmpty()) throw EEchecSave(QString(), distant);
  if (QFileInfo(choisi).absoluteFilePath() == QFileInfo(local).absoluteFilePath()) return;
  try {
    CopieFichierPrive(choisi, local);
  } catch (const Error&) {
    throw EEchecSave(S("Impossible de copier le fichier du serveur ") + choisi + S(" vers le poste local ") + local, choisi);
  }
}

void TSauvegardeBase::SauvegarderNormal() {
  const QString dossier = dossierDestination(PathCombine(ini_.GetBaseFolder(), S("BackUp")));
  if (refuserDisquette(dossier)) return;
  LogMessage(S("Début de la sauvegarde"), true, 1);
  // Named to the second, with a counter when taken: a backup never replaces
  // an earlier one.
  QString cible = NomFichierHorodate(dossier, QString(), DateTime::now(), S("_data.gbz"), S("yyyy.MM.dd_hh'H'mm'm'ss's'"));
  if (contient(Entree, "autre")) {
    cible = dialogues_.Enregistrer ? dialogues_.Enregistrer(dossier, QFileInfo(cible).fileName(),
                                                           S("Backup Interbase zipper (*.gbz)|*.gbz"))
                                   : QString();
    if (cible.isEmpty()) throw Error(S("Abandon de la sauvegarde"));
    ini_.WriteString(S("Backup"), S("Autre"), QFileInfo(cible).absolutePath());
  }
  creerDossier(dossier, dossier + S("Impossible de créer le répertoire !") + dossier);
  if (!QDir(DossierBase).exists()) DemanderDossierBase();

  const QString gbkServeur = PathCombine(dossierServeur(ini_), S("data.gbk"));
  const QString gbkDistant = PathCombine(DossierBase, S("data.gbk"));
  const QString gbkLocal = PathCombine(ini_.GetBaseFolder(), S("data.gbk"));
  const QString archive = PathCombine(ini_.GetBaseFolder(), S("data.gbz"));

  QFile::remove(gbkDistant);
  {
    // Written as "data.gbk.part", renamed once whole (a full disk or a kill
    // leaves no partial backup under its name); a full disk says so.
    TsaveRestore service;
    service.ChargerIni(ini_);
    service.BackupFile = gbkServeur;
    service.Atteint = [&](const QString& serveur) { return serveur == gbkServeur ? gbkDistant : QString(); };
    service.Sauvegarder();
  }
  ReserverAuProprietaire(gbkDistant);
  MarquerBaseSaine(ini_);
  if (ini_.debug) log(S("Fichier gbk créé sur le serveur"), false);

  try {
    if (ini_.IsLocalServer()) {
      if (ini_.debug) log(S("Le PC est le serveur (ServeurIsLocal)"), false);
    } else {
      rapatrier(gbkDistant, gbkLocal);
      ReserverAuProprietaire(gbkLocal);
    }
    QFile::remove(archive);
    if (QString raison; Zip(gbkLocal, archive, &raison) != 0)
      throw EEchecSave(MessageSauvegardeEchouee(S("Impossible de Zipper le fichier ") + gbkLocal + S(" en ") + archive +
                                                S(" : ") + raison),
                       gbkLocal);
    if (archive.compare(cible, Qt::CaseInsensitive) != 0) {
      try {
        CopieFichierPrive(archive, cible);
      } catch (const Error& e) {
        throw EEchecSave(MessageSauvegardeEchouee(e.message()), archive);
      }
    }
    const QString dossierCible = QFileInfo(cible).absolutePath();
    for (const QString& f : {ini_.GetTillIniPath(), ini_.GetTillCrpPath(), ini_.GetKeyboardDllPath()}) {
      try {
        if (QFileInfo::exists(f)) {
          CopieFichierPrive(f, PathCombine(dossierCible, QFileInfo(f).fileName()));
        }
      } catch (const Error&) {
      }
    }
    // The letters database of the configuration, copied by the engine
    // (it may be in use).
    if (ini_.SaveCourrier) {
      const QString courriers = ini_.GetLettersDatabase();
      const QString atteint = ini_.BaseServer.isEmpty() || ini_.IsLocalServer()
                                  ? ConnectionString::PathPart(courriers)
                                  : PathCombine(DossierBase, WorkstationPaths::FileNameOf(courriers));
      if (QFileInfo::exists(atteint) &&
          CopyDatabaseOf(ini_, courriers, PathCombine(dossierCible, S("courriers.gdb")), false))
        ReserverAuProprietaire(PathCombine(dossierCible, S("courriers.gdb")));
    }
    Cible = cible;
    AfficheMessage(S("La base de données a été sauvegardée sur ") + cible);
  } catch (const EEchecSave& e) {
    if (!e.message().isEmpty()) log(e.message(), true);
    // A full disk refuses a simple backup as well: none is offered.
    if (EstDisquePlein(e))
      AfficheMessageErreur(e.GetFullMessage());
    else if (AfficheMessageDlg(e.GetFullMessage() + S("\r") + S(" Voulez-vous effectuer une sauvegarde simple (Pas de fichier .gbk) ?"),
                               MessageKind::Question, MsgButton::Oui | MsgButton::Non) == ModalResult::mrYes)
      SauvegarderSimple();
  }
  LogMessage(S("Fin de la sauvegarde"), true, 1);
}

void TSauvegardeBase::SauvegarderSimple() {
  try {
    ini_.CheckOtherConnections(ConnexionsPropres ? ConnexionsPropres() : 0);
  } catch (const Error&) {
    // The copy is the engine's, consistent even while others write: this
    // is an information only.
    AfficheMessage(S("D'autres programmes accèdent à la base de données. \r Vérifier qu'ils ne sont pas actifs  "
                     "(exemple : scanning peut être ouvert mais il ne doit pas enregistrer de passages)"));
  }
  QString dossier = dossierDestination(PathCombine(ini_.GetBaseFolder(), S("BackUp")));
  if (refuserDisquette(dossier)) return;
  QString cible;
  if (Index == 2) {
    cible = dialogues_.Enregistrer ? dialogues_.Enregistrer(dossier, QString(), S("Fichier .gdb zipper (*.ZylZip)|*.ZylZip"))
                                   : QString();
    if (cible.isEmpty()) throw Error(S("Abandon de la sauvegarde"));
    dossier = QFileInfo(cible).absolutePath();
    ini_.WriteString(S("Backup"), S("Autre"), dossier);
  } else {
    cible = PathCombine(dossier, S("data.ZylZip"));
  }
  creerDossier(dossier, dossier + S("Impossible de créer le répertoire !"));
  const QString base = ini_.GetDatabaseCopyPath();
  QTemporaryDir travail(PathCombine(ini_.GetBaseFolder(), S("copie_simple_XXXXXX")));
  const QString copie = QDir(travail.path()).filePath(ini_.GetBaseFileName());
  if (!travail.isValid() || !ini_.CopyDatabaseTo(copie, false) || Zip(copie, cible) != 0)
    throw Error(S("Zip du fichier ") + base + S(" vers ") + cible + S(" impossible"));
  Cible = cible;
  AfficheMessage(S("La base a été sauvegardé vers le fichier ") + cible);
  log(S(" La base a été sauvegardé vers le fichier ") + cible, true);
}

QString TSauvegardeBase::SauvegarderBaseAnnexe(const QString& nom) {
  const QString atteint = PathCombine(DossierBase, nom);
  if (!QFileInfo::exists(atteint))
    throw Error(S("Le fichier ") + atteint + S(" n'est pas accessible ou n'existe pas sur le serveur"));
  const QString nomGbk = sansExtension(nom) + S(".gbk");
  const QString gbkDistant = PathCombine(DossierBase, nomGbk);
  QFile::remove(gbkDistant);
  {
    TsaveRestore service;
    service.ChargerIni(ini_);
    service.DatabaseName = PathCombine(dossierServeur(ini_), nom);
    service.BackupFile = PathCombine(dossierServeur(ini_), nomGbk);
    service.Atteint = [&](const QString& serveur) { return serveur == service.BackupFile ? gbkDistant : QString(); };
    service.Sauvegarder();
  }
  ReserverAuProprietaire(gbkDistant);
  MarquerBaseSaine(ini_);
  log(S("Fichier") + S(" \"") + nom + S("\"") + S(" sauvegardé sur le serveur "), false);
  const QString local = PathCombine(ini_.InstallPath(), nomGbk);
  rapatrier(gbkDistant, local);
  ReserverAuProprietaire(local);
  log(S("Fichier ") + nomGbk + S(" sauvegardé vers ") + local, false);
  return local;
}

void TSauvegardeBase::SauvegarderTout() {
  QString dossier = dossierDestination(DernierDossier.isEmpty() ? PathCombine(ini_.GetBaseFolder(), S("BackUp"))
                                                                : DernierDossier);
  if (refuserDisquette(dossier)) return;
  QString archive;
  if (!contient(Entree, "autre")) {
    archive = PathCombine(dossier, S("VRKV2_DATA.zip"));
  } else {
    archive = dialogues_.Enregistrer ? dialogues_.Enregistrer(dossier, HorodatageFichier() + S("_") + S("VRKV2_DATA.zip"),
                                                             S("Fichiers  base de données Zippés (*.zip)|*.zip"))
                                     : QString();
    if (archive.isEmpty()) throw Error(S("Abandon de la sauvegarde"));
    ini_.WriteString(S("Backup"), S("Autre"), QFileInfo(archive).absolutePath());
  }
  const QString dossierArchive = QFileInfo(archive).absolutePath();
  creerDossier(dossierArchive, S("Impossible de créer le répertoire ! ") + dossierArchive);
  DernierDossier = dossierArchive;
  if (!QDir(DossierBase).exists()) DemanderDossierBase();

  const QString temp = PathCombine(ini_.InstallPath(), S("temp.zip"));
  // The previous archive of that name stays until a whole new one replaces
  // it (the copy below): a backup that fails leaves it as it was.
  QFile::remove(temp);
  QStringList fichiers, aSupprimer;
  const QStringList bases{ini_.GetBaseFileName(), WorkstationPaths::FileNameOf(ini_.GetLettersDatabase()),
                          WorkstationPaths::FileNameOf(ini_.GetReportsDatabase()), S("photos.gdb")};
  for (int i = 0; i < bases.size(); ++i) {
    try {
      const QString copie = SauvegarderBaseAnnexe(bases[i]);
      fichiers << copie;
      aSupprimer << copie;
    } catch (const Error& e) {
      if (i == 0) {
        for (const QString& f : aSupprimer) QFile::remove(f);
        throw;
      }
      log(e.message(), false);
    }
  }
  for (const QString& f : {ini_.GetTillIniPath(), ini_.GetTillCrpPath()})
    if (!f.isEmpty() && QFileInfo::exists(f)) fichiers << f;
  // The workstation settings go without their passwords (no restore reads
  // them back; the archive must not carry the database's keys).
  QTemporaryDir reglages(PathCombine(ini_.InstallPath(), S("reglages_XXXXXX")));
  const QString ini = ini_.IniFilePath();
  if (!ini.isEmpty() && QFileInfo::exists(ini) && reglages.isValid()) {
    const QString copie = QDir(reglages.path()).filePath(QFileInfo(ini).fileName());
    try {
      CopierReglagesSansMotsPasse(ini, copie);
      fichiers << copie;
    } catch (const Error& e) {
      log(e.message(), false);
    }
  }
  // A step that fails says why, in the message and the log.
  auto echec = [this](const Error& e) {
    const QString texte = MessageSauvegardeEchouee(e.message());
    log(texte, true);
    return Error(texte);
  };
  try {
    ZipFichiers(temp, fichiers);
  } catch (const Error& e) {
    for (const QString& f : aSupprimer) QFile::remove(f);
    throw echec(e);
  }
  for (const QString& f : aSupprimer) QFile::remove(f);
  try {
    CopieFichierPrive(temp, archive);
  } catch (const Error& e) {
    QFile::remove(temp);
    throw echec(e);
  }
  QFile::remove(temp);
  Cible = archive;
  const QString texte = S("Sauvegarde terminée vers : ") + archive;
  log(texte, false);
  AfficheMessage(texte);
}

// ================================================================ restore

const QString TRestaurationBase::EntreeGbz = QString::fromUtf8("Fichier interbase zippé (*.gbz)");
const QString TRestaurationBase::EntreeGbk = QStringLiteral("Fichier interbase (*.gbk)");
const QString TRestaurationBase::EntreeArchive = QStringLiteral("Fichier gbk Zipper (*.zip)");
const QString TRestaurationBase::EntreeDisquetteSimple = QStringLiteral("Disquette (.gdb zipper)");
const QString TRestaurationBase::EntreeDisqueSimple = QStringLiteral("Disque dur (.gdb zipper)");

TRestaurationBase::TRestaurationBase(TVarnokeCSv2Ini& ini, DialoguesFichiers dialogues)
    : DossierBase(ini.GetDatabaseFolder()), ini_(ini), dialogues_(std::move(dialogues)) {}

QStringList TRestaurationBase::Sources(const TVarnokeCSv2Ini& ini, bool simple) {
  if (simple) return {EntreeDisquetteSimple, EntreeDisqueSimple};
  QStringList cles;
  ini.ReadSection(S("Backup"), cles);
  for (int i = 0; i < cles.size(); ++i)
    if (cles[i].toLower() == S("autre")) {
      cles.removeAt(i);
      break;
    }
  return cles << EntreeGbz << EntreeGbk << EntreeArchive;
}

void TRestaurationBase::log(const QString& texte) const {
  if (Log) Log(texte);
}

void TRestaurationBase::verifierConnexions() const {
  // A missing database has no attachment to protect.
  if (HorsConnexion || !QFileInfo::exists(ini_.GetDatabaseCopyPath())) return;
  ini_.CheckOtherConnections(ConnexionsPropres ? ConnexionsPropres() : 0);
}

QString TRestaurationBase::choisir(const QString& dossier, const QString& filtre) {
  if (Dialogue) Dialogue(true);
  const QString choisi = dialogues_.Ouvrir ? dialogues_.Ouvrir(dossier, filtre) : QString();
  if (Dialogue) Dialogue(false);
  if (choisi.isEmpty()) throw Error(S("Abandon de la restauration"));
  return choisi;
}

bool TRestaurationBase::SourceDisquette() const {
  if (Entree == EntreeDisquetteSimple) return true;
  const bool cle = Entree != EntreeGbz && Entree != EntreeGbk && Entree != EntreeArchive && Entree != EntreeDisqueSimple;
  return cle && EstDisquette(Entree, ini_.ReadString(S("Backup"), Entree, QString()));
}

void TRestaurationBase::RestaurerBase() {
  const QString gbkDistant = PathCombine(DossierBase, S("data.gbk"));
  const QString gbzLocal = PathCombine(ini_.GetBaseFolder(), S("data.gbz"));
  const bool disquette = SourceDisquette();
  if (disquette) {
    AfficheMessage(MessagePasDeDisquette());
    return;
  }
  if (!HorsConnexion) {
    verifierConnexions();
    try {
      if (Deconnecter) Deconnecter();
    } catch (const Error&) {
      throw Error(S("Impossible de se déconnecter de la base"));
    }
    if (FermerAnnexes) FermerAnnexes();
  }
  // Dated to the second with a counter: a copy never replaces an earlier one.
  const QString avant = copieDatee(ini_.GetBackupFolder(), S("Data.Avant.Restaur.gdb"));
  bool copie = false;
  if (QFileInfo::exists(ini_.GetDatabaseCopyPath()) && ini_.CopyDatabaseTo(avant, false)) {
    ReserverAuProprietaire(avant);
    log(S("Base d'origine copiée vers ") + avant);
    copie = true;
  }
  else
    log(S("Echec de copie de la base  d'origine vers ") + avant);
  // The copy is the way back only once the school's database is replaced:
  // a restore that replaced nothing removes it, one that did keeps the
  // latest copies.
  const auto garderCopies = [&] {
    if (!copie) return;
    if (FichierRestaure.isEmpty() || !destinationCourante()) {
      QFile::remove(avant);
      log(S("Copie de sécurité retirée, la base n'ayant pas été remplacée : ") + avant);
      return;
    }
    elaguerCopies(ini_.GetBackupFolder(), S("Data.Avant.Restaur.gdb"));
    elaguerCopies(dossierBackup(ini_), S("DataAvantRestore.gdb"));
  };
  bool archive = false;
  try {
    archive = restaurerSource(gbkDistant, gbzLocal);
  } catch (...) {
    garderCopies();
    throw;
  }
  garderCopies();

  if (!archive) log(S("Fichier base de données restauré "));
  log(S("Restauration terminée. "));
  log(S("Nota : Le log est enregistré dans le fichier ") + FichierLog);
  if (!HorsConnexion && Reconnecter) {
    try {
      Reconnecter();
    } catch (const Error&) {
      throw Error(S("Impossible de se reconnecter à la base de données"));
    }
  }
}

bool TRestaurationBase::restaurerSource(const QString& gbkDistant, const QString& gbzLocal) {
  bool archive = false;
  if (Entree == EntreeGbk) {
    const QString choisi = choisir(DossierBase, S("Backup interbase (*.gbk)|*.gbk"));
    // The backup file beside the database (where the dialog opens) is restored as it is.
    const QString meme = QFileInfo(gbkDistant).canonicalFilePath();
    if (meme.isEmpty() || QFileInfo(choisi).canonicalFilePath() != meme) CopieFichierPrive(choisi, gbkDistant);
    RestaurerGbk();
  } else if (Entree == EntreeGbz) {
    const QString choisi = choisir(ini_.GetBackupFolder(), S("Backup interbase zippé (*.gbz)|*.gbz"));
    if (UnZip(choisi, gbkDistant) != 0)
      throw Error(S("Impossible de dézipper le fichier ") + choisi + S(" en ") + gbkDistant);
    RestaurerGbk();
  } else if (Entree == EntreeDisqueSimple) {
    const QString choisi =
        choisir(dossierBackup(ini_), S("data.gdb Zippé (*.ZylZip)|*.ZylZip"));
    // Unzipped beside the database, so that it replaces it by a rename.
    const QString temp = PathCombine(FichierDestination.isEmpty() ? DossierBase : QFileInfo(FichierDestination).absolutePath(),
                                     S("dataTemp.gdb"));
    if (UnZip(choisi, temp) != 0) throw Error(S("Impossible de dézipper le fichier ") + choisi + S(" en ") + temp);
    // Kept when the database could not be replaced: the message names it.
    RemplacerBase(temp);
  } else if (Entree == EntreeArchive) {
    archive = true;
    RestaurerArchive(choisir(dossierBackup(ini_),
                             S("Fichiers  base de données Zippés (*.zip)|*.zip")));
  } else {
    const QString dossier = DossierCleSauvegarde(ini_, Entree);
    if (Tout) {
      archive = true;
      RestaurerArchive(PathCombine(dossier, S("VRKV2_DATA.zip")));
    } else {
      const QString source = PathCombine(dossier, S("data.gbz"));
      if (QFileInfo(source).absoluteFilePath() != QFileInfo(gbzLocal).absoluteFilePath()) {
        CopieFichierPrive(source, gbzLocal);
      }
      if (UnZip(gbzLocal, gbkDistant) != 0)
        throw Error(S("Impossible de dézipper le fichier ") + gbzLocal + S(" en ") + gbkDistant);
      RestaurerGbk();
    }
  }
  return archive;
}

void TRestaurationBase::verifierBase(const QString& fichierServeur, bool baseCourante) {
  const IdentiteBase restauree = lireIdentite(ini_, fichierServeur);
  const int programme = Schema::latestVersion();
  if (programme > 0 && restauree.Version > programme) throw Error(MessageBasePlusRecente(restauree.Version, programme));
  if (!baseCourante) return;
  IdentiteBase actuelle;
  try {
    actuelle = lireIdentite(ini_, ini_.BaseName);
  } catch (const Error&) {
    return;  // no current database to tell apart (missing, unreadable)
  }
  if (actuelle.Rne.isEmpty() || actuelle.Rne.compare(restauree.Rne, Qt::CaseInsensitive) == 0) return;
  log(S("Etablissement de la base restaurée : ") + texteEtablissement(restauree) + S(", de la base actuelle : ") +
      texteEtablissement(actuelle));
  const QString question = S("La base restaurée est celle de l'établissement ") + texteEtablissement(restauree) +
                           S(".\rLa base actuelle est celle de l'établissement ") + texteEtablissement(actuelle) +
                           S(".\r\rRemplacer la base actuelle par la base de cet autre établissement ?");
  // The progress window steps aside while the user answers.
  // "Non" is the default: Enter never replaces the school's database by another's.
  if (Dialogue) Dialogue(true);
  const bool oui = DemandeOuiNon(question, false);
  if (Dialogue) Dialogue(false);
  if (!oui) throw Error(MessageAutreEtablissementRefuse);
}

void TRestaurationBase::verifierAnnexe(const QString& fichierServeur, const QString& table) const {
  // Its own table, and the school's pupils (INDIVIDU).
  const auto [sienne, eleves] = lireBase(ini_, fichierServeur, [&](Transaction& tr) {
    const auto existe = [&](const QString& t) {
      return selectValue(tr, S("select count(*) from rdb$relations where rdb$relation_name = ?"), {t}).toLongLong() > 0;
    };
    return std::pair{existe(table), existe(S("INDIVIDU"))};
  });
  if (!sienne || eleves)
    throw Error(S("La sauvegarde ") + WorkstationPaths::FileNameOf(fichierServeur) +
                S(" n'est pas une base annexe de ce genre (table ") + table +
                S(") : elle n'a pas été restaurée, le fichier actuel est conservé."));
}

QString TRestaurationBase::restaurerVers(const QString& gbk, const QString& cible, bool remplacer, Controle controle,
                                         const QString& tableAnnexe) {
  const QString restauree = remplacer ? cible + S(".Restored.gdb") : cible;
  // The restored file as this workstation reaches it.
  const QString atteint = [&] {
    if (ini_.BaseServer.isEmpty() || ini_.IsLocalServer()) return restauree;
    return PathCombine(DossierBase, WorkstationPaths::FileNameOf(restauree));
  }();
  TsaveRestore service;
  service.ChargerIni(ini_);
  service.DatabaseName = restauree;
  service.BackupFile = gbk;
  // Written as "<file>.part", renamed once whole: a restore killed midway
  // leaves no partial ".Restored.gdb" (the next one removes its ".part").
  service.Atteint = [&](const QString& serveur) { return serveur == restauree ? atteint : QString(); };
  try {
    try {
      service.Restaurer();
    } catch (const Error& e) {
      // The server's text alone does not say that nothing was replaced.
      throw Error(MessageSauvegardeNonRestauree(WorkstationPaths::FileNameOf(cible), remplacer, e.message()));
    }
    // A database the program cannot use, or another school's the user
    // does not want, replaces nothing.
    if (controle == Controle::Annexe) verifierAnnexe(restauree, tableAnnexe);
    else verifierBase(restauree, controle == Controle::Etablissement);
  } catch (...) {
    QFile::remove(atteint);
    throw;
  }
  if (!remplacer) return cible;
  // Replaced in one rename, only when nobody is attached to the database.
  const QString fichier = atteint.left(atteint.size() - int(strlen(".Restored.gdb")));
  // The restored database keeps the mode of the one it replaces.
  if (QFileInfo::exists(fichier)) QFile::setPermissions(atteint, QFile::permissions(fichier));
  else ReserverAuProprietaire(atteint);
  int autres = 1;
  try {
    autres = CountAllOtherAttachments(ini_, ini_.GetConnectionStringFor(cible));
  } catch (const Error&) {
    autres = 1;
  }
  if (autres > 0 || !remplacerParRenommage(atteint, fichier))
    throw Error(S("La base ") + cible + S(" est utilisée : elle n'a pas été remplacée. La base restaurée est conservée dans le fichier ") +
                restauree);
  return cible;
}

void TRestaurationBase::RestaurerGbk() {
  verifierConnexions();
  const QString gbk = PathCombine(dossierServeur(ini_), S("data.gbk"));
  // A file that exists is replaced by a rename once the restored one is checked.
  if (!FichierDestination.isEmpty())
    FichierRestaure = restaurerVers(gbk, FichierDestination, QFileInfo::exists(FichierDestination), controleDestination());
  else
    FichierRestaure =
        restaurerVers(gbk, ini_.BaseName, QFileInfo::exists(ini_.GetDatabaseCopyPath()), Controle::Etablissement);
}

bool TRestaurationBase::destinationCourante() const {
  return FichierDestination.isEmpty() ||
         QFileInfo(FichierDestination).absoluteFilePath() == QFileInfo(ini_.GetDatabaseCopyPath()).absoluteFilePath();
}

void TRestaurationBase::RemplacerBase(const QString& fichier) {
  const QString cible = FichierDestination.isEmpty() ? ini_.GetDatabaseCopyPath() : FichierDestination;
  try {
    if (QFileInfo::exists(ini_.GetDatabaseCopyPath())) ini_.CheckOtherConnections(0);
  } catch (const Error& e) {
    throw Error(e.message() + S("\rLa base ") + cible +
                S(" n'a pas été remplacée. La base restaurée est conservée dans le fichier ") + fichier);
  }
  // The unzipped file must be a database of this program before it
  // replaces anything: an archive of anything else is refused.
  const QString fichierServeur = ini_.BaseServer.isEmpty() || ini_.IsLocalServer()
                                     ? fichier
                                     : PathCombine(dossierServeur(ini_), WorkstationPaths::FileNameOf(fichier));
  try {
    versionBase(ini_, fichierServeur);
  } catch (const Error& e) {
    LogError(S("Fichier restauré ") + fichier, e);
    QFile::remove(fichier);
    throw Error(MessagePasUneBase);
  }
  const bool baseCourante = destinationCourante();
  try {
    verifierBase(fichierServeur, baseCourante);
  } catch (const Error&) {
    QFile::remove(fichier);
    throw;
  }
  QThread::msleep(500);
  // The way back: no copy of the current database, no replacement. The
  // previous copy is kept under a dated name first (never overwritten).
  const QString copie = PathCombine(dossierBackup(ini_), S("DataAvantRestore.gdb"));
  const auto garderPrecedente = [&] {
    if (!QFileInfo::exists(copie)) return true;
    const QString datee = copieDatee(QFileInfo(copie).absolutePath(), S("DataAvantRestore.gdb"));
    if (!QFileInfo(copie).isFile() || !QFile::rename(copie, datee)) return false;
    log(S("Copie de sécurité précédente conservée dans ") + datee);
    return true;
  };
  if (baseCourante && QFileInfo::exists(ini_.GetDatabaseCopyPath())) {
    if (!garderPrecedente() || !ini_.CopyDatabaseTo(copie, false))
      throw Error(S("La copie de sécurité de la base actuelle vers ") + copie +
                  S(" a échoué : la base actuelle est conservée. La base restaurée est conservée dans le fichier ") +
                  fichier);
    log(S("Base d'origine copiée vers ") + copie);
  } else if (garderPrecedente()) {
    ini_.CopyDatabaseTo(copie, false);
  }
  if (QFileInfo(copie).isFile()) ReserverAuProprietaire(copie);
  // The restored database keeps the mode of the one it replaces.
  if (QFileInfo::exists(cible)) QFile::setPermissions(fichier, QFile::permissions(cible));
  // A file that cannot be renamed onto the target (another disk) is copied
  // beside it first.
  bool ok = remplacerParRenommage(fichier, cible);
  if (!ok) {
    const QString voisin = cible + S(".part.gdb");
    try {
      CopieFichier(fichier, voisin, true);
      ok = remplacerParRenommage(voisin, cible);
    } catch (const Error&) {
    }
    QFile::remove(voisin);
  }
  if (!ok)
    throw Error(S("Impossible de remplacer le fichier base de données par le fichier ") + fichier + S("\r\r") +
                S("Arréter VarnokeCSv2 et remplacer le fichier data.gdb par le fichier ") + fichier);
  QFile::remove(fichier);
  FichierRestaure = FichierDestination.isEmpty() ? ini_.BaseName : FichierDestination;
}

QString TRestaurationBase::EntreeBase() const { return sansExtension(ini_.GetBaseFileName()) + S(".gbk"); }

QString TRestaurationBase::TableAnnexe(const QString& fichierGdb) const {
  const auto est = [&](const QString& chemin) {
    return WorkstationPaths::FileNameOf(chemin).compare(fichierGdb, Qt::CaseInsensitive) == 0;
  };
  if (est(ini_.GetLettersDatabase())) return S("ARCHIVE_COURRIER");
  if (est(ini_.GetReportsDatabase())) return S("ETATS");
  if (fichierGdb.compare(S("photos.gdb"), Qt::CaseInsensitive) == 0) return S("PHOTO");
  return QString();
}

void TRestaurationBase::RestaurerGbkAnnexe(const QString& gbk) {
  // The main database's backup goes back under the database's own name.
  const bool principale = QFileInfo(gbk).fileName().compare(EntreeBase(), Qt::CaseInsensitive) == 0;
  const QString nom = principale ? ini_.GetBaseFileName() : sansExtension(QFileInfo(gbk).fileName()) + S(".gdb");
  const QString cible = PathCombine(dossierServeur(ini_), nom);
  const QString gbkServeur = ini_.BaseServer.isEmpty() || ini_.IsLocalServer()
                                 ? gbk
                                 : PathCombine(dossierServeur(ini_), QFileInfo(gbk).fileName());
  if (!principale) {
    // Only the annexes a complete backup writes, each under its own name
    // and checked to be of its kind: any other entry is no file of ours.
    const QString table = TableAnnexe(nom);
    if (table.isEmpty())
      throw Error(S("La sauvegarde ") + QFileInfo(gbk).fileName() +
                  S(" n'est pas une base que la sauvegarde complète écrit : elle n'a pas été restaurée."));
    restaurerVers(gbkServeur, cible, QFileInfo::exists(PathCombine(DossierBase, nom)), Controle::Annexe, table);
    return;
  }
  // The school's database: checked as every restore of it is, then remembered as restored.
  restaurerVers(gbkServeur, ini_.BaseName, QFileInfo::exists(ini_.GetDatabaseCopyPath()), Controle::Etablissement);
  FichierRestaure = ini_.BaseName;
}

void TRestaurationBase::RestaurerArchive(const QString& archive) {
  verifierConnexions();
  const QString travail = PathCombine(ini_.GetBaseFolder(), S("BackUp"));
  creerDossier(travail, S("Impossible de créer le répertoire ! ") + travail);
  QStringList entrees = EntreesZip(archive);
  // The database's entry is the one the complete backup names after the
  // database file ("ecole.fdb" gives "ecole.gbk"). Without it the archive
  // is refused before anything is extracted; with it, it goes first: an
  // error there stops the restore and nothing else is replaced.
  const QString principale = EntreeBase();
  int index = -1;
  for (int i = 0; i < entrees.size(); ++i)
    if (entrees[i].compare(principale, Qt::CaseInsensitive) == 0) index = i;
  if (index < 0) throw Error(MessageArchiveSansBase(archive, principale));
  entrees.move(index, 0);
  // What a restore killed while extracting left is no archive's entry.
  NettoyerExtractionsInterrompues(travail);
  // Each entry by its file name alone: the names listed above, each its
  // owner's alone from its first byte. An extraction that fails leaves
  // none of them.
  ExtraireZip(archive, travail, CheminsZip::NomDeFichier);
  const QString souche = QFileInfo(ini_.GetTillIniPath()).completeBaseName().toLower();
  const auto effacerExtraits = [&](int depuis) {
    for (int i = depuis; i < entrees.size(); ++i) QFile::remove(PathCombine(travail, entrees[i]));
  };
  for (int i = 0; i < entrees.size(); ++i) {
    const QString& entree = entrees[i];
    const QString nom = entree.toLower();
    try {
      const QString extrait = PathCombine(travail, entree);
      // The workstation's settings are never read back.
      if (nom.contains(S("varnokecsv2.ini"))) {
        QFile::remove(extrait);
        continue;
      }
      bool restaure = false;
      if (i == 0 || nom.endsWith(S(".gbk"))) {
        QString fichier = extrait;
        if (!ini_.IsLocalServer()) {
          fichier = PathCombine(DossierBase, entree);
          CopieFichierPrive(extrait, fichier);
          QFile::remove(extrait);
        }
        try {
          RestaurerGbkAnnexe(fichier);
        } catch (...) {
          QFile::remove(fichier);
          throw;
        }
        QFile::remove(fichier);
        restaure = true;
      } else if (!souche.isEmpty() && nom.contains(souche)) {
        if (nom.endsWith(S(".ini"))) {
          CopieFichier(extrait, ini_.GetTillIniPath(), true);
          restaure = true;
        } else if (nom.endsWith(S(".crp"))) {
          CopieFichier(extrait, ini_.GetTillCrpPath(), true);
          restaure = true;
        }
      }
      // Only what was put back is said restored; the extracted file goes either way.
      log((restaure ? S("Fichier restauré : ") : S("Fichier ignoré : ")) + entree);
      QFile::remove(extrait);
    } catch (const Error& e) {
      log(S("Erreur : ") + e.message());
      // The database's entry: the restore stops with its error.
      if (i == 0) {
        effacerExtraits(i);
        throw;
      }
      // Another entry: said not restored, and the next ones are tried.
      QFile::remove(PathCombine(travail, entree));
      log(S("Fichier non restauré : ") + entree);
      EntreesNonRestaurees << entree;
      AfficheMessage(S("Erreur : ") + e.message());
    }
  }
}

QString TRestaurationBase::MessageFin() const {
  // A success only when the database was restored and opens.
  if (FichierRestaure.isEmpty())
    return S("La restauration n'a pas abouti : la base de données n'a pas été restaurée, la base actuelle est conservée.");
  int version = 0;
  try {
    version = versionBase(ini_, FichierRestaure);
  } catch (const Error& e) {
    // Never a success when the restored database cannot be read.
    LogError(S("Version de la base restaurée"), e);
    return S("La restauration n'a pas abouti : la base restaurée ne peut pas être ouverte (") + e.message() +
           S(").\rLes copies de la base d'origine sont dans le dossier ") + ini_.GetBackupFolder() + S(" et ") +
           dossierBackup(ini_) + S(".\n\rL'application doit maintenant s'arrêter.");
  }
  // Every entry of the archive put back, or the ones that were not named.
  const QString debut =
      EntreesNonRestaurees.isEmpty()
          ? S("La restauration s'est correctement terminée.")
          : S("La restauration n'est que partielle : la base de données a été restaurée, mais pas ces fichiers de "
              "l'archive : ") +
                EntreesNonRestaurees.join(S(", ")) + S(" (voir le journal).");
  // The program's schema: an older database is brought up to date by the
  // upgrade every start runs.
  const int plusHaut = Schema::latestVersion();
  if (version < plusHaut && destinationCourante())
    return debut + S("\rLa version de la base restaurée ") + QString::number(version) +
           S(" est inférieur à la version courante ") + QString::number(plusHaut) +
           S("\r La base sera mise à jour au prochain démarrage.");
  return debut + S("\n\rL'application doit maintenant s'arrêter.");
}
