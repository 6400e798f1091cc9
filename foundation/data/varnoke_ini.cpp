// The workstation settings: construction, the settings file and the
// per-user values, writing back, the background image and the program's one
// settings object. The key table is in varnoke_ini_keys.cpp; connection
// strings and passwords, paths, database rows and database copies each have
// their own varnoke_ini_*.cpp.
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/reglages_lisibles.h"
#include "platform/base/fichier_prive.h"
#include "foundation/data/logger.h"
#include "foundation/common/constants.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/ini_file.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/varnoke_ini_keys.h"
#include "foundation/data/workstation_paths.h"
#include "foundation/data/zyl_tools.h"
#include "platform/db/schema_runner.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <unistd.h>

using namespace SettingsKeys;

const QString TVarnokeCSv2Ini::IniFileName = QStringLiteral("VarnokeCSv2.ini");
const QString TVarnokeCSv2Ini::AlternatePassword = QStringLiteral("41526qxw");
const QString TVarnokeCSv2Ini::DefaultUserName = Schema::defaultProgramAccount();

namespace {
// Not owned: the object registers through SetGlobalIni() and its destructor clears the pointer.
TVarnokeCSv2Ini* g_global = nullptr;
}  // namespace

// ============================================================== construction

TVarnokeCSv2Ini::TVarnokeCSv2Ini(QObject* owner, const QString& folder, bool readOnly, MissingFile missing)
    : QObject(owner), readOnly_(readOnly) {
  SQLDialect = QStringLiteral("3");
  // Must come before GetIniFilePath(), which searches with the installPath_ set here.
  readRegistry();
  iniPath_ = GetIniFilePath(folder);
  // Without MissingFile::Create, or when the creation fails, the test below raises. An exception
  // from this constructor means the destructor does not run, so Save() can't write into a file
  // that was refused.
  if (!QFileInfo::exists(iniPath_) && missing == MissingFile::Create) {
    QDir().mkpath(QFileInfo(iniPath_).absolutePath());
    // It is about to receive the database passwords: its owner's alone.
    QFile vide(iniPath_);
    OuvrirFichierPrive(vide, QIODevice::WriteOnly);
  }
  if (!QFileInfo::exists(iniPath_))
    throw Error(QStringLiteral("le fichier ") + iniPath_ + QStringLiteral(" n'existe pas"));
  // Reading writes the defaults of the keys it misses: never into a file
  // that is not one of settings.
  if (const QString raison = FichierReglagesIllisible(iniPath_); !raison.isEmpty()) throw Error(raison);
  // The file holds the database passwords (read, or written as defaults
  // now): its owner's alone, whatever mode it was found with (copied by
  // hand, put back from a copy, made by an older version).
  readAll();
  makePrivate();
}

TVarnokeCSv2Ini::~TVarnokeCSv2Ini() {
  // Done before the early return so that a read-only object is unregistered too. The reader
  // installed by SetGlobalIni() holds this pointer and would outlive the object.
  if (g_global == this) SetGlobalIni(nullptr);
  if (readOnly_ || NoSave) return;
  try {
    Save();
  } catch (const std::exception& e) {
    // Written back on the way out: nobody is left to tell but the log.
    LogError(QStringLiteral("Enregistrement des paramètres du poste impossible"), e);
  }
}

namespace {
// The per-user InstallPath: empty when it is not set; raises with the reason
// when the stored value cannot be read.
QString readInstallPath(const QSettings& store) {
  if (store.status() == QSettings::FormatError)
    throw Error(QStringLiteral("le fichier ") + store.fileName() + QStringLiteral(" est mal formé"));
  const QVariant v = store.value(CleRegistre(CleVarnokeCSv2, QStringLiteral("InstallPath")));
  if (!v.isValid()) return QString();
  // A list of two texts, for example, would become an empty string through toString() and pass for
  // a value that is not set; raising keeps the two cases apart.
  if (v.typeId() != QMetaType::QString)
    throw Error(QStringLiteral("la valeur InstallPath n'est pas un texte (") + QString::fromLatin1(v.typeName()) +
                QLatin1Char(')'));
  return v.toString().trimmed();
}

// A folder this user can enter; a missing one may still be made by the installer.
bool usableFolder(const QString& folder) {
  // An existing path must be a directory that can be listed and entered; a plain file is refused.
  const QFileInfo fi(folder);
  return !fi.exists() || (fi.isDir() && fi.isReadable() && fi.isExecutable());
}
}  // namespace

void TVarnokeCSv2Ini::readRegistry() {
  const QString def = WorkstationPaths::DefaultInstallFolder();
  const QString useDefault =
      QStringLiteral("Impossible d'acceder au chemin d'installation défini dans la base de registre.  Le chemin sera le chemin par défaut ") +
      def;
  // The default goes in first, so each failure below only has to report and leave it there.
  installPath_ = def;
  const std::unique_ptr<QSettings> store = OuvrirRegistre(RacineRegistre::CurrentUser);
  // Leaves before VieScolaire as well: it is neither read nor written when the store can't be
  // opened.
  if (store->status() == QSettings::AccessError) {
    AfficheMessage(useDefault);
    return;
  }
  try {
    const QString path = readInstallPath(*store);
    if (!path.isEmpty()) {
      // The converted path is the one tested and kept, and Save() later writes installPath_ back
      // in place of the stored text.
      const QString local = WorkstationPaths::LocalPath(path, def);
      if (usableFolder(local)) installPath_ = local;
      else AfficheMessage(useDefault);
    }
  } catch (const Error& e) {
    AfficheMessage(QStringLiteral("Impossible de lire la valeur du chemin d'installation dans la base de registre\rLa valeur par défaut est fixée à ") +
                   def + QStringLiteral("\n\n(Erreur : ") + e.message() + QLatin1Char(')'));
  }
  // Outside the try block above, so a bad InstallPath doesn't prevent this value from being read.
  // When it is absent, false is used and stored.
  const QVariant v = store->value(CleRegistre(CleVarnokeCSv2, QStringLiteral("VieScolaire")));
  if (v.isValid()) {
    vieScolaire_ = v.toBool();
  } else {
    vieScolaire_ = false;
    try {
      EcrireRegistreValeur(RacineRegistre::CurrentUser, CleVarnokeCSv2, QStringLiteral("VieScolaire"), false);
    } catch (const Error& e) {
      // Read again, and written, at the next start.
      LogError(QStringLiteral("Enregistrement de VieScolaire impossible"), e);
    }
  }
}

// Also stores the result in iniPath_, so calling it again with another folder changes the file
// that later reads and writes use.
QString TVarnokeCSv2Ini::GetIniFilePath(const QString& folder) {
  return iniPath_ = WorkstationPaths::FindIniFile(folder, GetDossierProgramme(), installPath_, IniFileName);
}

// Fills the members from the key table, then tidies two of them. The steps after the loop need the
// values it has read.
void TVarnokeCSv2Ini::readAll() {
  IniFile ini(iniPath_, AccesFichier::ProprietaireSeul);
  for (const Key& k : All()) Read(*this, ini, k);
  SQLDialect = SQLDialect.trimmed();
  // Only 1 and 3 are accepted: " 3 " is trimmed to "3", while "2" becomes empty.
  if (SQLDialect != QLatin1String("1") && SQLDialect != QLatin1String("3")) SQLDialect.clear();
  SetDBConnect(DBConnect);
}

// Takes away the rights of group and others. A failure is only logged, so the settings stay
// usable.
void TVarnokeCSv2Ini::makePrivate() {
  const QFileDevice::Permissions prive = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  const QFileInfo info(iniPath_);
  // Another account's file (read only) is its owner's business.
  if (!info.exists() || info.ownerId() != ::geteuid()) return;
  // Only these bits are tested: a file in mode 0644 is set to 0600, while one in 0700 is left
  // alone because the owner's bits don't count.
  const QFileDevice::Permissions autres = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  if ((info.permissions() & autres) && !QFile::setPermissions(iniPath_, prive))
    LogMessage(QStringLiteral("Le fichier de réglages ") + iniPath_ +
               QStringLiteral(" n'a pas pu être réservé à son propriétaire : il contient les mots de passe de la base"));
}

// ============================================================== file access

QString TVarnokeCSv2Ini::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
  const QString v = IniFile(iniPath_, AccesFichier::ProprietaireSeul).readString(section, key, defaultValue);
  // A key present with nothing after the "=" is treated like a missing one and gives the default.
  return v.isEmpty() ? defaultValue : v;
}

QString TVarnokeCSv2Ini::ReadStringOrDefault(const QString& section, const QString& key, const QString& defaultValue) {
  IniFile ini(iniPath_, AccesFichier::ProprietaireSeul);
  return ReadOrDefault(ini, section, key, defaultValue);
}

void TVarnokeCSv2Ini::WriteString(const QString& section, const QString& key, const QString& value) {
  IniFile ini(iniPath_, AccesFichier::ProprietaireSeul);
  ini.writeString(section, key, value);
}

// When the file can't be read, the exception stops here and `list` keeps what it held before.
void TVarnokeCSv2Ini::ReadSection(const QString& section, QStringList& list) const {
  try {
    list = IniFile(iniPath_, AccesFichier::ProprietaireSeul).keys(section);
  } catch (...) {
  }
}

// Writes the per-user values, then a chosen set of keys. A raised Error on either per-user value
// is reported and doesn't stop the rest, but errors from the settings file reach the caller; the
// destructor catches them.
void TVarnokeCSv2Ini::Save() {
  try {
    EcrireRegistreStr(RacineRegistre::CurrentUser, CleVarnokeCSv2, QStringLiteral("InstallPath"), installPath_);
  } catch (const Error& e) {
    AfficheMessage(QStringLiteral("Impossible d'écrire la valeur du chemin d'installation dans la base de registre\r(Erreur : ") +
                   e.message() + QLatin1Char(')'));
  }
  try {
    EcrireRegistreValeur(RacineRegistre::CurrentUser, CleVarnokeCSv2, QStringLiteral("VieScolaire"), vieScolaire_);
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Enregistrement de VieScolaire impossible"), e);
  }

  // Only these keys are written back here. The connection settings, newpass and ConsultationSeule
  // are not among them and have their own methods, so changing those members alone is not saved by
  // Save().
  static const std::pair<const char*, const char*> saved[] = {
      {"General", "debug"},
      {"Debug", "DebugScriptPath"},
      {"Debug", "DebugEtatPath"},
      {"Backup", "Disque dur"},
      {"General", "SauvegardeSimple"},
      {"General", "ArrondiVraiRemisePrincipe"},
      {"General", "ArrondiVrai"},
      {"Options", "ActiverVisu_EtatCourrier"},
      {"Options", "affichePresencePrevue"},
      {"Options", "CheckMaxId"},
      {"Options", "debugLog"},
      {"CartePuce", "BadgeCartePuce"},
      {"CartePuce", "BadgeCartePucePrioritaire"},
      {"CartePuce", "BadgeCartePuceDelaiMemeBadge_ms"},
      {"Scanning", "Scanning_EssaiBadge"},
      {"ExportPDA", "PDAOutFileName"},
      {"Options", "ExportationFiches"},
      {"Options", "ImportationFiches"},
      {"Options", "FilenameExportFiches"},
      {"General", "ServerExePath"},
      {"Options", "EtabExporterCorbelin"},
      {"Etats", "SaveEtatsValue"},
      {"Etats", "SaveCourrier"},
      {"Affichage", "NoSkinOnMainForm"},
      {"Affichage", "DisplayIsBousier"},
      {"Affichage", "DisplayIsBousierMontant"},
      {"General", "sAs"},
      {"Options", "SearchIndivOnPassBadge"},
  };
  IniFile ini(iniPath_, AccesFichier::ProprietaireSeul);
  for (const auto& [section, key] : saved) {
    // The result is used without a test: each pair listed above must exist in the key table with
    // the same section and key.
    const Key* k = Find(QString::fromUtf8(section), QString::fromUtf8(key));
    WriteIfChanged(ini, k->section, k->key, ValueText(*this, *k));
  }
}

// Has to be called explicitly after a change to the connection, since neither Save() nor the
// destructor writes these keys. The members are written as they stand.
void TVarnokeCSv2Ini::SaveConnectionSettings() {
  IniFile ini(iniPath_, AccesFichier::ProprietaireSeul);
  const QString G = QStringLiteral("General");
  WriteIfChanged(ini, G, QStringLiteral("BaseName"), BaseName);
  WriteIfChanged(ini, G, QStringLiteral("BaseServer"), BaseServer);
  WriteIfChanged(ini, G, QStringLiteral("DBPort"), DBPort);
  WriteIfChanged(ini, G, QStringLiteral("UserName"), UserName);
  WriteIfChanged(ini, G, QStringLiteral("Password"), Password);
  WriteIfChanged(ini, G, QStringLiteral("newpass"), BoolText(newpass));
  WriteIfChanged(ini, G, QStringLiteral("DBConnect"), DBConnect);
  WriteIfChanged(ini, G, QStringLiteral("DBCopy"), DBCopy);
}

// Writes at once because Save() leaves this key out. The member is set first and keeps the new
// value even if the writing raises.
void TVarnokeCSv2Ini::SetNewPass(bool value) {
  newpass = value;
  IniFile ini(iniPath_, AccesFichier::ProprietaireSeul);
  WriteIfChanged(ini, QStringLiteral("General"), QStringLiteral("newpass"), BoolText(value));
}

// A failed write is only logged; vieScolaire_ keeps the value and Save() tries again with it.
void TVarnokeCSv2Ini::SetVieScolaire(bool value) {
  vieScolaire_ = value;
  try {
    EcrireRegistreValeur(RacineRegistre::CurrentUser, CleVarnokeCSv2, QStringLiteral("VieScolaire"), value);
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Enregistrement de VieScolaire impossible"), e);
  }
}

// Written at once, like newpass, and an error in the settings file reaches the caller.
void TVarnokeCSv2Ini::SetConsultationSeule(bool value) {
  ConsultationSeule = value;
  IniFile ini(iniPath_, AccesFichier::ProprietaireSeul);
  WriteIfChanged(ini, QStringLiteral("Options"), QStringLiteral("ConsultationSeule"), BoolText(value));
}

// ============================================================== background image

QString TVarnokeCSv2Ini::GetBackgroundImage() {
  // Read from the program's store at each call, not from the settings file, then copied to the
  // global object so that both give the same path.
  BackgroundImage = LireRegistreProgramme(true, QStringLiteral("IMAGEFOND_FILENAME"), QString());
  if (g_global && g_global != this) g_global->BackgroundImage = BackgroundImage;
  return BackgroundImage;
}

// Tries to keep a copy in the program's "fonds" folder and remembers that copy's path. An empty
// path clears the image.
void TVarnokeCSv2Ini::SetBackgroundImage(const QString& path) {
  QString kept;
  if (!path.isEmpty()) {
    kept = path;
    // With a program folder of "/opt/app/", "/home/u/mer.png" gives "/opt/app/fonds/mer.png". The
    // text is joined directly, so the folder must end with a slash.
    const QString copy = GetDossierProgramme() + QStringLiteral("fonds/") + QFileInfo(path).fileName();
    // An image already in that folder must not be copied onto itself.
    if (QFileInfo(copy).absoluteFilePath() != QFileInfo(path).absoluteFilePath()) {
      try {
        QDir().mkpath(QFileInfo(copy).absolutePath());
        CopyFileChecked(path, copy, true);
        // Reached only when the copy succeeded; otherwise `kept` is still the original path.
        kept = copy;
      } catch (const Error& e) {
        // The program folder is often read-only here: the image stays where it is.
        LogError(QStringLiteral("Copie de l'image de fond impossible"), e);
      }
    } else {
      kept = copy;
    }
  }
  BackgroundImage = kept;
  if (g_global && g_global != this) g_global->BackgroundImage = kept;
  EcrireRegistreProgramme(true, QStringLiteral("IMAGEFOND_FILENAME"), kept);
}

// ============================================================== global object

TVarnokeCSv2Ini* GlobalIni() { return g_global; }

// For code that can't go on without settings: raises instead of handing out a null pointer.
TVarnokeCSv2Ini& GlobalIniRequise() {
  if (!g_global) throw Error(QStringLiteral("Paramètres du poste non chargés"));
  return *g_global;
}

// Takes no ownership, and an object registered before is replaced without being deleted. The
// settings reader changes together with the pointer, so the two refer to the same object.
void SetGlobalIni(TVarnokeCSv2Ini* ini) {
  g_global = ini;
  if (!ini) {
    SetLecteurReglagePoste(nullptr);
    return;
  }
  // Captures the raw pointer, so the object must be unregistered before it dies, as its destructor
  // does.
  SetLecteurReglagePoste([ini](const QString& section, const QString& key) {
    // A key of the table gives the member's current value, even one not yet saved. Other keys are
    // read from the file, and a missing one gives an empty text.
    if (const Key* k = Find(section, key)) return ValueText(*ini, *k);
    return ini->ReadString(section, key, QString());
  });
}
