#include "foundation/data/varnoke_ini.h"
#include "foundation/common/constants.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/ini_file.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/workstation_paths.h"
#include "foundation/data/zyl_tools.h"
#include "platform/db/attachment.h"
#include "platform/db/db_error.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <variant>

using WorkstationPaths::FileNameOf;
using WorkstationPaths::FolderOf;

const QString TVarnokeCSv2Ini::IniFileName = QStringLiteral("VarnokeCSv2.ini");
const QString TVarnokeCSv2Ini::AlternatePassword = QStringLiteral("41526qxw");
const QString TVarnokeCSv2Ini::DefaultUserName = QStringLiteral("VARNOKE");

namespace {
using T = TVarnokeCSv2Ini;

// How a key is read: a "1"/"0" text, a text (a missing key written back), an
// integer (never written back), or a text read as an integer.
enum class Kind { Bool, Text, Int, TextInt };
// An unreadable TextInt keeps the member's value unless a fallback is given.
constexpr int Unchanged = std::numeric_limits<int>::min();

struct Key {
  QString section;
  QString key;
  Kind kind;
  QString def;
  std::variant<bool T::*, QString T::*, int T::*> member;
  std::function<QString(const T&)> computedDefault = {};
  int fallback = Unchanged;
  bool zeroIsFallback = false;
};

QString readServerDirectory() {
  const QString dir = LireRegistreStr(RacineRegistre::LocalMachine, QStringLiteral("SOFTWARE\\Borland\\InterBase\\CurrentVersion"),
                                      QStringLiteral("ServerDirectory"), QString());
  // The distribution's Firebird utilities (gbak, gfix, isql-fb).
  return dir.isEmpty() ? QStringLiteral("/usr/bin") : dir;
}

// Every key, by section in the order the file receives them.
const std::vector<Key>& keys() {
  static const std::vector<Key> all = [] {
    const QString G = QStringLiteral("General"), O = QStringLiteral("Options"), D = QStringLiteral("Debug");
    const QString CP = QStringLiteral("CartePuce"), S = QStringLiteral("Scanning"), A = QStringLiteral("Affichage");
    auto b = [](const QString& s, const char* k, const char* d, bool T::*m) {
      return Key{s, QString::fromUtf8(k), Kind::Bool, QString::fromUtf8(d), m};
    };
    auto t = [](const QString& s, const char* k, const char* d, QString T::*m) {
      return Key{s, QString::fromUtf8(k), Kind::Text, QString::fromUtf8(d), m};
    };
    auto i = [](const QString& s, const char* k, int d, int T::*m) {
      return Key{s, QString::fromUtf8(k), Kind::Int, QString::number(d), m};
    };
    auto ti = [](const QString& s, const char* k, const char* d, int T::*m, int fallback = Unchanged, bool zero = false) {
      return Key{s, QString::fromUtf8(k), Kind::TextInt, QString::fromUtf8(d), m, {}, fallback, zero};
    };
    std::vector<Key> v{
        b(G, "debug", "0", &T::debug),
        Key{G, QStringLiteral("BaseName"), Kind::Text, QString(), &T::BaseName,
            [](const T&) { return WorkstationPaths::DefaultDatabasePath(); }},
        t(G, "SQLDialect", "3", &T::SQLDialect),
        t(G, "BaseServer", "", &T::BaseServer),
        t(G, "DBPort", "", &T::DBPort),
        t(G, "UserName", "", &T::UserName),
        t(G, "Password", "pomelo", &T::Password),
        t(G, "DBAUserName", "UJCXKL", &T::DBAUserName),
        t(G, "DBAPassword", "quillbark", &T::DBAPassword),
        b(G, "MultiVarnokeCSv2", "0", &T::MultiVarnokeCSv2),
        t(G, "DBConnect", "", &T::DBConnect),
        t(G, "DBCopy", "", &T::DBCopy),
        b(G, "CafeteriaMode", "0", &T::CafeteriaMode),
        b(G, "VRKPrintVersion", "0", &T::VRKPrintVersion),
        b(G, "sAs", "0", &T::sAs),
        b(G, "SauvegardeSimple", "0", &T::SauvegardeSimple),
        b(G, "ArrondiVraiRemisePrincipe", "0", &T::ArrondiVraiRemisePrincipe),
        b(G, "ArrondiVrai", "0", &T::ArrondiVrai),
        Key{G, QStringLiteral("ServerExePath"), Kind::Text, QString(), &T::ServerExePath,
            [](const T&) { return readServerDirectory(); }},
        b(G, "newpass", "0", &T::newpass),
        t(G, "newpassCrypt", "", &T::newpassCrypt),

        t(D, "Sourcepath", "D:\\SOURCES\\VRKv2", &T::Sourcepath),
        Key{D, QStringLiteral("DebugScriptPath"), Kind::Text, QString(), &T::DebugScriptPath,
            [](const T& s) { return PathCombine(s.Sourcepath, QStringLiteral("Scripts")); }},
        Key{D, QStringLiteral("DebugEtatPath"), Kind::Text, QString(), &T::DebugEtatPath,
            [](const T& s) { return PathCombine(s.Sourcepath, QStringLiteral("Etats")); }},

        Key{QStringLiteral("Backup"), QStringLiteral("Disque dur"), Kind::Text, QString(), &T::DisqueDur,
            [](const T& s) { return PathCombine(FolderOf(s.BaseName), QStringLiteral("BackUp")); }},

        ti(QStringLiteral("ControleAcces"), "WaitSecondesBadgeForceRefus", "60", &T::WaitSecondesBadgeForceRefus, 60, true),

        i(O, "encaissement_maj_toujours_ok", 0, &T::encaissement_maj_toujours_ok),
        i(O, "Prox_Badge5_chiffres", 0, &T::Prox_Badge5_chiffres),
        i(O, "LecteurChequeComConnected", 0, &T::LecteurChequeComConnected),
        i(O, "LecteurChequeComNum", 1, &T::LecteurChequeComNum),
        i(O, "LecteurChequeMagtekUSB", 0, &T::LecteurChequeMagtekUSB),
        i(O, "EnregistrementBadgesProx", 0, &T::EnregistrementBadgesProx),
        b(O, "ActiverVisu_EtatCourrier", "0", &T::ActiverVisu_EtatCourrier),
        b(O, "affichePresencePrevue", "0", &T::affichePresencePrevue),
        b(O, "CheckMaxId", "0", &T::CheckMaxId),
        b(O, "versionSpecial1", "0", &T::versionSpecial1),
        b(O, "debugLog", "0", &T::debugLog),
        b(O, "LogPassages", "0", &T::LogPassages),
        t(O, "logPath", "", &T::logPath),
        ti(O, "logLevel", "0", &T::logLevel),
        b(O, "LogInDatabase", "0", &T::LogInDatabase),
        b(O, "ConsultationSeule", "0", &T::ConsultationSeule),
        b(O, "ExportationFiches", "0", &T::ExportationFiches),
        b(O, "ImportationFiches", "0", &T::ImportationFiches),
        t(O, "FilenameExportFiches", "", &T::FilenameExportFiches),
        b(O, "ExportCorbelin", "0", &T::ExportCorbelin),
        b(O, "ImportCorbelin", "0", &T::ImportCorbelin),
        ti(O, "EtabExporterCorbelin", "0", &T::EtabExporterCorbelin),
        ti(O, "IDImprimantePassageRegularise", "0", &T::IDImprimantePassageRegularise),
        b(O, "PassageReguleForfaitAdmission", "0", &T::PassageReguleForfaitAdmission),
        b(O, "CheckDoublonImportPassage", "0", &T::CheckDoublonImportPassage),
        b(O, "SearchIndivOnPassBadge", "1", &T::SearchIndivOnPassBadge),
        b(O, "utiliserClavierVirtuel", "0", &T::utiliserClavierVirtuel),

        b(CP, "BadgeCartePuce", "0", &T::BadgeCartePuce),
        b(CP, "BadgeCartePucePrioritaire", "0", &T::BadgeCartePucePrioritaire),
        ti(CP, "BadgeCartePuceDelaiMemeBadge_ms", "3000", &T::BadgeCartePuceDelaiMemeBadge_ms, 3000),

        b(S, "Scanning_EssaiBadge", "0", &T::Scanning_EssaiBadge),
        b(S, "MultiScanning", "0", &T::MultiScanning),
        b(S, "BadgeMalLuAfficher", "0", &T::BadgeMalLuAfficher),
        t(S, "CompteurBase2_dbConnect", "", &T::CompteurBase2_dbConnect),

        t(QStringLiteral("ExportPDA"), "PDAOutFileName", "\\Program Files\\VarnokeCSv2Pocket\\VarnokeCSv2Pocket.out",
          &T::PDAOutFileName),

        b(A, "BoutonsAccesRapide", "0", &T::BoutonsAccesRapide),
        b(A, "NoSkinOnMainForm", "0", &T::NoSkinOnMainForm),
        b(A, "DisplayIsBousier", "1", &T::DisplayIsBousier),
        b(A, "DisplayIsBousierMontant", "0", &T::DisplayIsBousierMontant),
        b(A, "RemboursementAutoDisplayMode", "0", &T::RemboursementAutoDisplayMode),
        b(A, "TraiterBoursesDeductibleSeparemment", "0", &T::TraiterBoursesDeductibleSeparemment),

        b(QStringLiteral("Etats"), "SaveEtatsValue", "0", &T::SaveEtatsValue),
        b(QStringLiteral("Etats"), "SaveCourrier", "0", &T::SaveCourrier),
        b(QStringLiteral("log"), "logResa", "0", &T::logResa),
        b(QStringLiteral("Reservation"), "AutoValideResaClavier", "0", &T::AutoValideResaClavier),
        t(QStringLiteral("foreignBase"), "connection", "", &T::foreignConnection),
    };
    // The application's user is a constant of the class, not a literal.
    for (Key& k : v)
      if (k.key == QLatin1String("UserName")) k.def = T::DefaultUserName;
    return v;
  }();
  return all;
}

const Key* findKey(const QString& section, const QString& key) {
  for (const Key& k : keys())
    if (k.section.compare(section, Qt::CaseInsensitive) == 0 && k.key.compare(key, Qt::CaseInsensitive) == 0) return &k;
  return nullptr;
}

QString boolText(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

// The member's value as the file writes it.
QString valueText(const T& ini, const Key& k) {
  return std::visit(
      [&](auto member) -> QString {
        using M = std::decay_t<decltype(ini.*member)>;
        if constexpr (std::is_same_v<M, bool>) return boolText(ini.*member);
        else if constexpr (std::is_same_v<M, int>) return QString::number(ini.*member);
        else return ini.*member;
      },
      k.member);
}

// A default that cannot be written is still the value read: reading the
// settings never fails because the file is read-only.
QString readOrDefault(IniFile& ini, const QString& section, const QString& key, const QString& def) {
  try {
    return LireIniDefaut(ini, section, key, def);
  } catch (const Error&) {
    const QString v = ini.readString(section, key, def);
    return v.isEmpty() ? def : v;
  }
}

void readKey(T& s, IniFile& ini, const Key& k) {
  const QString def = k.computedDefault ? k.computedDefault(s) : k.def;
  switch (k.kind) {
    case Kind::Bool:
      s.*std::get<bool T::*>(k.member) = readOrDefault(ini, k.section, k.key, def) == QLatin1String("1");
      break;
    case Kind::Text:
      s.*std::get<QString T::*>(k.member) = readOrDefault(ini, k.section, k.key, def);
      break;
    case Kind::Int: {
      bool ok = false;
      const int v = ini.readString(k.section, k.key, def).trimmed().toInt(&ok);
      s.*std::get<int T::*>(k.member) = ok ? v : def.toInt();
      break;
    }
    case Kind::TextInt: {
      bool ok = false;
      const int v = readOrDefault(ini, k.section, k.key, def).trimmed().toInt(&ok);
      int& m = s.*std::get<int T::*>(k.member);
      if (ok && !(k.zeroIsFallback && v == 0)) m = v;
      else if (k.fallback != Unchanged) m = k.fallback;
      break;
    }
  }
}

// Writes only a value that differs, so that a line laid out by hand stays as it is.
void writeIfChanged(IniFile& ini, const QString& section, const QString& key, const QString& value) {
  if (ini.valueExists(section, key) && ini.readString(section, key, QString()) == value) return;
  ini.writeString(section, key, value);
}

bool g_fallbackUsed = false;
TVarnokeCSv2Ini* g_global = nullptr;

bool isPasswordError(const Error& e) {
  if (const auto* db = dynamic_cast<const DbError*>(&e); db && db->is(DbError::Kind::LoginFailed)) return true;
  return e.message().contains(QLatin1String("password"));
}

}  // namespace

QString EEchecSave::GetFullMessage() const {
  QString text = message();
  if (!text.isEmpty()) text += QLatin1Char('\n');
  return text + QStringLiteral("Le processus de sauvegarde n'a pu être terminé, la base est sauvée dans le fichier ") + file_;
}

// ============================================================== construction

TVarnokeCSv2Ini::TVarnokeCSv2Ini(QObject* owner, const QString& folder, bool readOnly, MissingFile missing)
    : QObject(owner), readOnly_(readOnly) {
  SQLDialect = QStringLiteral("3");
  readRegistry();
  iniPath_ = GetIniFilePath(folder);
  if (!QFileInfo::exists(iniPath_) && missing == MissingFile::Create) {
    QDir().mkpath(QFileInfo(iniPath_).absolutePath());
    QFile(iniPath_).open(QIODevice::WriteOnly);
  }
  if (!QFileInfo::exists(iniPath_))
    throw Error(QStringLiteral("le fichier ") + iniPath_ + QStringLiteral(" n'existe pas"));
  // A file that holds nothing yet is about to receive the database passwords.
  const bool fresh = QFileInfo(iniPath_).size() == 0;
  readAll();
  if (fresh) makePrivate(true);
}

TVarnokeCSv2Ini::~TVarnokeCSv2Ini() {
  if (g_global == this) SetGlobalIni(nullptr);
  if (readOnly_ || NoSave) return;
  try {
    Save();
  } catch (...) {
    // Written back on the way out: nobody is left to tell.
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
  if (v.typeId() != QMetaType::QString)
    throw Error(QStringLiteral("la valeur InstallPath n'est pas un texte (") + QString::fromLatin1(v.typeName()) +
                QLatin1Char(')'));
  return v.toString().trimmed();
}

// A folder this user can enter; a missing one may still be made by the installer.
bool usableFolder(const QString& folder) {
  const QFileInfo fi(folder);
  return !fi.exists() || (fi.isDir() && fi.isReadable() && fi.isExecutable());
}
}  // namespace

void TVarnokeCSv2Ini::readRegistry() {
  const QString def = WorkstationPaths::DefaultInstallFolder();
  const QString useDefault =
      QStringLiteral("Impossible d'acceder au chemin d'installation défini dans la base de registre.  Le chemin sera le chemin par défaut ") +
      def;
  installPath_ = def;
  const std::unique_ptr<QSettings> store = OuvrirRegistre(RacineRegistre::CurrentUser);
  if (store->status() == QSettings::AccessError) {
    AfficheMessage(useDefault);
    return;
  }
  try {
    const QString path = readInstallPath(*store);
    if (!path.isEmpty()) {
      const QString local = WorkstationPaths::LocalPath(path, def);
      if (usableFolder(local)) installPath_ = local;
      else AfficheMessage(useDefault);
    }
  } catch (const Error& e) {
    AfficheMessage(QStringLiteral("Impossible de lire la valeur du chemin d'installation dans la base de registre\rLa valeur par défaut est fixée à ") +
                   def + QStringLiteral("\n\n(Erreur : ") + e.message() + QLatin1Char(')'));
  }
  const QVariant v = store->value(CleRegistre(CleVarnokeCSv2, QStringLiteral("VieScolaire")));
  if (v.isValid()) {
    vieScolaire_ = v.toBool();
  } else {
    vieScolaire_ = false;
    try {
      EcrireRegistreValeur(RacineRegistre::CurrentUser, CleVarnokeCSv2, QStringLiteral("VieScolaire"), false);
    } catch (const Error&) {
      // Read again, and written, at the next start.
    }
  }
}

QString TVarnokeCSv2Ini::GetIniFilePath(const QString& folder) {
  return iniPath_ = WorkstationPaths::FindIniFile(folder, GetDossierProgramme(), installPath_, IniFileName);
}

void TVarnokeCSv2Ini::readAll() {
  IniFile ini(iniPath_);
  for (const Key& k : keys()) readKey(*this, ini, k);
  SQLDialect = SQLDialect.trimmed();
  if (SQLDialect != QLatin1String("1") && SQLDialect != QLatin1String("3")) SQLDialect.clear();
  SetDBConnect(DBConnect);
}

void TVarnokeCSv2Ini::makePrivate(bool created) {
  if (created) QFile::setPermissions(iniPath_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// ============================================================== file access

QString TVarnokeCSv2Ini::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
  const QString v = IniFile(iniPath_).readString(section, key, defaultValue);
  return v.isEmpty() ? defaultValue : v;
}

QString TVarnokeCSv2Ini::ReadStringOrDefault(const QString& section, const QString& key, const QString& defaultValue) {
  IniFile ini(iniPath_);
  return readOrDefault(ini, section, key, defaultValue);
}

void TVarnokeCSv2Ini::WriteString(const QString& section, const QString& key, const QString& value) {
  IniFile ini(iniPath_);
  ini.writeString(section, key, value);
}

void TVarnokeCSv2Ini::ReadSection(const QString& section, QStringList& list) const {
  try {
    list = IniFile(iniPath_).keys(section);
  } catch (...) {
  }
}

void TVarnokeCSv2Ini::Save() {
  try {
    EcrireRegistreStr(RacineRegistre::CurrentUser, CleVarnokeCSv2, QStringLiteral("InstallPath"), installPath_);
  } catch (const Error& e) {
    AfficheMessage(QStringLiteral("Impossible d'écrire la valeur du chemin d'installation dans la base de registre\r(Erreur : ") +
                   e.message() + QLatin1Char(')'));
  }
  try {
    EcrireRegistreValeur(RacineRegistre::CurrentUser, CleVarnokeCSv2, QStringLiteral("VieScolaire"), vieScolaire_);
  } catch (...) {
  }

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
  IniFile ini(iniPath_);
  for (const auto& [section, key] : saved) {
    const Key* k = findKey(QString::fromUtf8(section), QString::fromUtf8(key));
    writeIfChanged(ini, k->section, k->key, valueText(*this, *k));
  }
}

void TVarnokeCSv2Ini::SaveConnectionSettings() {
  IniFile ini(iniPath_);
  const QString G = QStringLiteral("General");
  writeIfChanged(ini, G, QStringLiteral("BaseName"), BaseName);
  writeIfChanged(ini, G, QStringLiteral("BaseServer"), BaseServer);
  writeIfChanged(ini, G, QStringLiteral("DBPort"), DBPort);
  writeIfChanged(ini, G, QStringLiteral("UserName"), UserName);
  writeIfChanged(ini, G, QStringLiteral("Password"), Password);
  writeIfChanged(ini, G, QStringLiteral("newpass"), boolText(newpass));
  writeIfChanged(ini, G, QStringLiteral("DBConnect"), DBConnect);
  writeIfChanged(ini, G, QStringLiteral("DBCopy"), DBCopy);
}

void TVarnokeCSv2Ini::SetNewPass(bool value) {
  newpass = value;
  IniFile ini(iniPath_);
  writeIfChanged(ini, QStringLiteral("General"), QStringLiteral("newpass"), boolText(value));
}

void TVarnokeCSv2Ini::SetVieScolaire(bool value) {
  vieScolaire_ = value;
  try {
    EcrireRegistreValeur(RacineRegistre::CurrentUser, CleVarnokeCSv2, QStringLiteral("VieScolaire"), value);
  } catch (...) {
  }
}

void TVarnokeCSv2Ini::SetConsultationSeule(bool value) {
  ConsultationSeule = value;
  IniFile ini(iniPath_);
  writeIfChanged(ini, QStringLiteral("Options"), QStringLiteral("ConsultationSeule"), boolText(value));
}

// ============================================================== connection

QString TVarnokeCSv2Ini::GetConnectionString() const {
  if (!DBConnect.isEmpty())
    return ConnectionString::NamesServer(DBConnect) ? DBConnect : LocalPath(DBConnect);
  if (!BaseServer.isEmpty()) {
    QString server = BaseServer;
    if (!DBPort.isEmpty() && !BaseServer.contains(QLatin1Char('/'))) server += QLatin1Char('/') + DBPort;
    return server + QLatin1Char(':') + BaseName;
  }
  return LocalPath(BaseName);
}

QString TVarnokeCSv2Ini::GetConnectionStringFor(const QString& databasePath) const {
  if (databasePath.isEmpty()) throw Error(QStringLiteral("Pas de fichier base de données renseigné"));
  const QString path = ConnectionString::PathPart(databasePath);
  const QString server = ConnectionString::ServerPart(GetConnectionString());
  return server.isEmpty() ? LocalPath(path) : server + QLatin1Char(':') + path;
}

void TVarnokeCSv2Ini::SetDBConnect(const QString& text) {
  DBConnect = text;
  const QString server = ConnectionString::ServerPart(text);
  if (server.isEmpty()) return;
  const qsizetype slash = server.indexOf(QLatin1Char('/'));
  if (slash >= 0) {
    BaseServer = server.left(slash);
    DBPort = server.mid(slash + 1, 6);
  } else {
    BaseServer = server;
  }
}

void TVarnokeCSv2Ini::SetBaseNameFromDBConnect() { BaseName = GetDBConnectPath(); }

QString TVarnokeCSv2Ini::GetDBConnectPath() const { return ConnectionString::PathPart(DBConnect); }

bool TVarnokeCSv2Ini::IsDBConnectWithAt() const { return !DBConnect.isEmpty() && DBConnect.contains(QLatin1Char('@')); }

bool TVarnokeCSv2Ini::IsLocalServer() const { return TFBConnectionString::IsLocal(WorkstationPaths::ServerHost(BaseServer)); }

QString TVarnokeCSv2Ini::GetDBPassword() const { return newpass ? AlternatePassword : Password; }

QString TVarnokeCSv2Ini::GetOtherDBPassword() const { return newpass ? Password : AlternatePassword; }

ConnectionOptions TVarnokeCSv2Ini::GetConnectionOptions() const {
  ConnectionOptions o;
  o.database = GetConnectionString();
  o.user = UserName;
  o.password = GetDBPassword();
  o.dialect = SQLDialect == QLatin1String("1") ? 1 : 3;
  return o;
}

bool TVarnokeCSv2Ini::PasswordFallbackUsed() { return g_fallbackUsed; }
void TVarnokeCSv2Ini::ResetPasswordFallback() { g_fallbackUsed = false; }

bool TVarnokeCSv2Ini::ConnectWithPasswordFallback(ConnectionOptions& options, std::unique_ptr<Attachment>& connection,
                                                  bool retryAtOnce, const Connector& connect) {
  const Connector open = connect ? connect : Connector([](const ConnectionOptions& o) { return Attachment::attach(o); });

  if (g_fallbackUsed) {
    // The other password has had its one try: the configured one (flipped
    // when that try worked) is the one to use, and its outcome is the answer.
    options.password = GetDBPassword();
    try {
      connection = open(options);
      return true;
    } catch (const Error& e) {
      if (retryAtOnce || isPasswordError(e)) return false;
      throw;
    }
  }

  if (!retryAtOnce) {
    try {
      connection = open(options);
      return true;
    } catch (const Error& e) {
      if (!isPasswordError(e)) throw;
    }
  }

  g_fallbackUsed = true;
  options.password = GetOtherDBPassword();
  try {
    connection = open(options);
  } catch (const Error&) {
    options.password = GetDBPassword();
    return false;
  }
  try {
    SetNewPass(!newpass);
  } catch (const Error&) {
    // The switch is kept for this run even when the file cannot take it.
  }
  return true;
}

void TVarnokeCSv2Ini::CheckOtherConnections(int allowed) const {
  const int count = CountOtherAttachments(GetConnectionString(), UserName, GetDBPassword());
  if (count > allowed)
    throw EOtherConnections(QStringLiteral("Il y a ") + QString::number(count - allowed) +
                            QStringLiteral(" autre(s) connection(s) active(s) sur la base de données"));
}

// ============================================================== paths

QString TVarnokeCSv2Ini::LocalPath(const QString& path) const { return WorkstationPaths::LocalPath(path, installPath_); }

namespace {
QString join(const QString& folder, const QString& name) { return ConcatChemin(folder, name); }
bool folderExists(const QString& folder) { return !folder.isEmpty() && QFileInfo(folder).isDir(); }
}  // namespace

QString TVarnokeCSv2Ini::GetBaseFileName() const { return FileNameOf(BaseName); }

QString TVarnokeCSv2Ini::GetBaseFolder() const { return LocalPath(FolderOf(BaseName)); }

QString TVarnokeCSv2Ini::GetInstallFolder() const {
  if (!DBCopy.isEmpty()) return QFileInfo(QFileInfo(LocalPath(DBCopy)).absolutePath()).absolutePath();
  if (!BaseServer.isEmpty() && !IsLocalServer()) return WorkstationPaths::ServerShareFolder(BaseServer);
  return installPath_;
}

QString TVarnokeCSv2Ini::GetDatabaseFolder() const {
  if (!DBCopy.isEmpty()) return QFileInfo(LocalPath(DBCopy)).absolutePath() + QLatin1Char('/');
  if (IsLocalServer()) return GetBaseFolder();
  return WorkstationPaths::ServerShareFolder(BaseServer) + QStringLiteral("/database/");
}

QString TVarnokeCSv2Ini::GetDatabaseCopyPath() const {
  if (!DBCopy.isEmpty()) return LocalPath(DBCopy);
  return join(GetDatabaseFolder(), GetBaseFileName());
}

QString TVarnokeCSv2Ini::GetClosingFolder() const { return join(installPath_, QStringLiteral("database/Cloture")); }

namespace {
// A sibling of the connection's database file, on the same server.
QString siblingOf(const QString& connectionString, const QString& name) {
  const QString server = ConnectionString::ServerPart(connectionString);
  const QString path = PathCombine(FolderOf(ConnectionString::PathPart(connectionString)), name);
  return server.isEmpty() ? path : server + QLatin1Char(':') + path;
}
}  // namespace

QString TVarnokeCSv2Ini::GetLettersDatabase() const { return siblingOf(GetConnectionString(), QStringLiteral("courriers.gdb")); }
QString TVarnokeCSv2Ini::GetReportsDatabase() const { return siblingOf(GetConnectionString(), QStringLiteral("Etats.gdb")); }

QString TVarnokeCSv2Ini::GetDefaultLettersDatabase() const {
  return join(GetInstallFolder(), QStringLiteral("database/courriers.gdb"));
}
QString TVarnokeCSv2Ini::GetDefaultReportsDatabase() const {
  return join(GetInstallFolder(), QStringLiteral("database/Etats.gdb"));
}

QString TVarnokeCSv2Ini::GetBackupFolder() const { return LocalPath(DisqueDur); }

QString TVarnokeCSv2Ini::GetReportsFolder() const {
  QString folder;
  if (debug) {
    folder = LocalPath(DebugEtatPath);
    if (!folderExists(folder)) folder = GetDebugReportsFolder();
    if (!folderExists(folder)) folder = join(installPath_, QStringLiteral("client/Etats"));
  } else {
    folder = join(installPath_, QStringLiteral("client/Etats"));
  }
  if (!folderExists(folder))
    throw Error(QStringLiteral("Répertoire des états \"") + folder + QStringLiteral("\" inexistant"));
  return folder;
}

QString TVarnokeCSv2Ini::GetScriptsFolder() const {
  QString folder;
  if (debug) {
    folder = LocalPath(DebugScriptPath);
    if (!folderExists(folder)) folder = GetDebugScriptsFolder();
    if (!folderExists(folder)) folder = join(GetBaseFolder(), QStringLiteral("script"));
  } else {
    folder = join(GetBaseFolder(), QStringLiteral("script"));
  }
  if (!folderExists(folder))
    throw Error(QStringLiteral("Répertoire des scripts \"") + folder + QStringLiteral("\" inexistant"));
  return folder;
}

QString TVarnokeCSv2Ini::GetHelpFolder() const {
  if (debug && folderExists(GetDebugHelpFolder())) return GetDebugHelpFolder();
  return join(installPath_, QStringLiteral("Aides"));
}

QString TVarnokeCSv2Ini::GetDebugReportsFolder() const { return join(LocalPath(Sourcepath), QStringLiteral("Etats")); }
QString TVarnokeCSv2Ini::GetDebugHelpFolder() const { return join(LocalPath(Sourcepath), QStringLiteral("Aides")); }
QString TVarnokeCSv2Ini::GetDebugScriptsFolder() const { return join(LocalPath(Sourcepath), QStringLiteral("Scripts")); }

QString TVarnokeCSv2Ini::GetTouchPanelFilesFolder() const {
  return join(installPath_, QStringLiteral("VRKServeur/fichiers_envoyés_par_touchpanel"));
}
QString TVarnokeCSv2Ini::GetKeyboardDllPath() const { return join(installPath_, QStringLiteral("scandup/clavier.dll")); }
QString TVarnokeCSv2Ini::GetTillIniPath() const { return join(installPath_, QStringLiteral("scandup/scandup.ini")); }
QString TVarnokeCSv2Ini::GetTillCrpPath() const { return join(installPath_, QStringLiteral("scandup/scandup.crp")); }

// ============================================================== scripts

int TVarnokeCSv2Ini::GetScriptNumber(const QString& fileName) {
  const QString name = FileNameOf(fileName);
  const QString stem = name.left(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')));
  QString digits;
  for (QChar c : stem)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
  bool ok = false;
  const int n = digits.toInt(&ok);
  if (!ok) throw Error(QStringLiteral("'") + digits + QStringLiteral("' n'est pas une valeur entière correcte"));
  return n;
}

int TVarnokeCSv2Ini::GetHighestScriptNumber(const QString& folder) const {
  const QString dir = folder.isEmpty() ? GetScriptsFolder() : folder;
  int highest = 0;
  for (const QString& file : ListeFichiersMasque(dir, QStringLiteral("*.sql"), false)) {
    try {
      highest = std::max(highest, GetScriptNumber(file));
    } catch (const Error&) {
      // A script without a number counts 0.
    }
  }
  return highest;
}

// ============================================================== database copies

bool TVarnokeCSv2Ini::CopyFileToDatabase(const QString& file) {
  try {
    CopyFileChecked(file, GetDatabaseCopyPath(), true);
    return true;
  } catch (const Error&) {
    return false;
  }
}

namespace {
QString serverLines(const QString& server) {
  if (server.isEmpty()) return QString();
  return QStringLiteral("\n Votre base est sur le serveur distant \"") + server + QStringLiteral("\".") +
         QStringLiteral("\n Vérifier que le répertoire \"c:\\VarnokeCSv2\" sur le serveur est partagé.");
}
}  // namespace

QString TVarnokeCSv2Ini::GetBackupErrorMessage(const QString& destination) const {
  return QStringLiteral(" Impossible de sauvegarder le fichier base de données \"") + GetDatabaseCopyPath() +
         QStringLiteral("\" vers sa destination \"") + destination + QStringLiteral("\". ") + serverLines(BaseServer);
}

QString TVarnokeCSv2Ini::GetRestoreErrorMessage(const QString& file) const {
  if (QFileInfo::exists(file))
    return QStringLiteral(" Impossible de restaurer le fichier base de données \"") + file + QStringLiteral("\" ") +
           serverLines(BaseServer);
  return QStringLiteral(" Le fichier a restauré \"") + file + QStringLiteral("\" n'existe pas ");
}

// ============================================================== background image

QString TVarnokeCSv2Ini::GetBackgroundImage() {
  BackgroundImage = LireRegistreProgramme(true, QStringLiteral("IMAGEFOND_FILENAME"), QString());
  if (g_global && g_global != this) g_global->BackgroundImage = BackgroundImage;
  return BackgroundImage;
}

void TVarnokeCSv2Ini::SetBackgroundImage(const QString& path) {
  QString kept;
  if (!path.isEmpty()) {
    kept = path;
    const QString copy = GetDossierProgramme() + QStringLiteral("fonds/") + QFileInfo(path).fileName();
    if (QFileInfo(copy).absoluteFilePath() != QFileInfo(path).absoluteFilePath()) {
      try {
        QDir().mkpath(QFileInfo(copy).absolutePath());
        CopyFileChecked(path, copy, true);
        kept = copy;
      } catch (const Error&) {
        // The program folder is often read-only here: the image stays where it is.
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

void SetGlobalIni(TVarnokeCSv2Ini* ini) {
  g_global = ini;
  if (!ini) {
    SetLecteurReglagePoste(nullptr);
    return;
  }
  SetLecteurReglagePoste([ini](const QString& section, const QString& key) {
    if (const Key* k = findKey(section, key)) return valueText(*ini, *k);
    return ini->ReadString(section, key, QString());
  });
}

QString GetSkinFileName(bool versionTrois) {
  const QString file = GetDossierProgramme() + (versionTrois ? QStringLiteral("VarnokeCSv3.skn") : QStringLiteral("VarnokeCSv2.skn"));
  return QFileInfo::exists(file) ? file : QString();
}

QString GetSkinFileNameByVersion(int version) {
  QString name = QStringLiteral("VarnokeCSv2.skn");
  if (version == 4 && QFileInfo::exists(QStringLiteral("VarnokeCSv4.skn"))) name = QStringLiteral("VarnokeCSv4.skn");
  else if (version == 3 && QFileInfo::exists(QStringLiteral("VarnokeCSv3.skn"))) name = QStringLiteral("VarnokeCSv3.skn");
  const QString file = GetDossierProgramme() + name;
  return QFileInfo::exists(file) ? file : QString();
}
