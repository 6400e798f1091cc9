/*
 * Holds the table of ini keys and the functions that move values between the file and the members
 * of the settings. The table is built once, on the first call of All, and each entry carries a
 * pointer to the member it fills, so Read and ValueText need no code per key. Read works out the
 * default, gets the text through ReadOrDefault or straight from the file, and converts it
 * according to the key's kind. Some defaults are computed from members read earlier, so the keys
 * have to be read in table order. For writing, ValueText gives the text and WriteIfChanged stores
 * it.
 */
#include "foundation/data/varnoke_ini_keys.h"
#include "foundation/common/ini_file.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/workstation_paths.h"
#include "foundation/data/zyl_tools.h"

using WorkstationPaths::FolderOf;

namespace SettingsKeys {

namespace {
QString readServerDirectory() {
  // The registry setting wins; the fixed folder is used only when it is missing or empty.
  const QString dir = LireRegistreStr(RacineRegistre::LocalMachine, QStringLiteral("SOFTWARE\\Borland\\InterBase\\CurrentVersion"),
                                      QStringLiteral("ServerDirectory"), QString());
  // The distribution's Firebird utilities (gbak, gfix, isql-fb).
  return dir.isEmpty() ? QStringLiteral("/usr/bin") : dir;
}

}  // namespace

// Every key, by section in the order the file receives them.
const std::vector<Key>& All() {
  // A static local is initialised once, even with several threads, and is never changed
  // afterwards. References to it and the pointers that Find returns therefore stay valid while the
  // program runs.
  static const std::vector<Key> all = [] {
    const QString G = QStringLiteral("General"), O = QStringLiteral("Options"), D = QStringLiteral("Debug");
    const QString CP = QStringLiteral("CartePuce"), S = QStringLiteral("Scanning"), A = QStringLiteral("Affichage");
    // These four helpers build the entries with a fixed default, and the type of the member
    // pointer they take makes a mismatch between kind and member a compile error. Entries with a
    // computed default are written out as Key, where nothing checks this.
    auto b = [](const QString& s, const char* k, const char* d, bool T::*m) {
      return Key{s, QString::fromUtf8(k), Kind::Bool, QString::fromUtf8(d), m};
    };
    auto t = [](const QString& s, const char* k, const char* d, QString T::*m) {
      return Key{s, QString::fromUtf8(k), Kind::Text, QString::fromUtf8(d), m};
    };
    // The default is given as a number but kept as text, because Key holds every default as a
    // string.
    auto i = [](const QString& s, const char* k, int d, int T::*m) {
      return Key{s, QString::fromUtf8(k), Kind::Int, QString::number(d), m};
    };
    // Without the last two arguments, unreadable text leaves the member alone and a zero is
    // accepted as a value.
    auto ti = [](const QString& s, const char* k, const char* d, int T::*m, int fallback = Unchanged, bool zero = false) {
      return Key{s, QString::fromUtf8(k), Kind::TextInt, QString::fromUtf8(d), m, {}, fallback, zero};
    };
    // Order matters here as well as in the file: the two debug paths are computed from Sourcepath
    // and the backup folder from BaseName, so those two must stand above the entries that use
    // them. An entry moved above its source would get a default built from whatever the member
    // held before reading.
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
    // The key comparison in the loop is exact, so DBAUserName keeps its own default.
    return v;
  }();
  return all;
}

// Section and key must both match, since the same key name may stand in several sections. The
// pointer leads into the static table, so the caller must not delete it.
const Key* Find(const QString& section, const QString& key) {
  for (const Key& k : All())
    if (k.section.compare(section, Qt::CaseInsensitive) == 0 && k.key.compare(key, Qt::CaseInsensitive) == 0) return &k;
  return nullptr;
}

// Gives the same two texts that Read expects, so a flag written and read again keeps its value.
QString BoolText(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

// The member's value as the file writes it.
QString ValueText(const T& ini, const Key& k) {
  // The variant tells which type of member the key has. The branches are chosen at compile time,
  // because for a given type the others would not all convert to a string.
  return std::visit(
      [&](auto member) -> QString {
        using M = std::decay_t<decltype(ini.*member)>;
        if constexpr (std::is_same_v<M, bool>) return BoolText(ini.*member);
        else if constexpr (std::is_same_v<M, int>) return QString::number(ini.*member);
        else return ini.*member;
      },
      k.member);
}

// A default that cannot be written is still the value read: reading the
// settings never fails because the file is read-only.
QString ReadOrDefault(IniFile& ini, const QString& section, const QString& key, const QString& def) {
  try {
    // The normal path: a missing key gets its default written into the file, and that write is
    // what can fail.
    return LireIniDefaut(ini, section, key, def);
  } catch (const Error&) {
    // The second attempt only reads. An empty value counts as missing here, so the default
    // replaces it.
    const QString v = ini.readString(section, key, def);
    return v.isEmpty() ? def : v;
  }
}

void Read(T& s, IniFile& ini, const Key& k) {
  // A computed default takes precedence over the fixed one and sees the settings as they stand at
  // this moment, including the keys read just before.
  const QString def = k.computedDefault ? k.computedDefault(s) : k.def;
  switch (k.kind) {
    case Kind::Bool:
      // Only the exact text "1" is true; "true", "yes" or "01" all give false. std::get throws if
      // the entry's member is not of the type its kind calls for, which applies to the cases below
      // too.
      s.*std::get<bool T::*>(k.member) = ReadOrDefault(ini, k.section, k.key, def) == QLatin1String("1");
      break;
    case Kind::Text:
      s.*std::get<QString T::*>(k.member) = ReadOrDefault(ini, k.section, k.key, def);
      break;
    case Kind::Int: {
      bool ok = false;
      // Reads the file directly instead of through ReadOrDefault, which is why an Int key that is
      // missing is not added to the file.
      const int v = ini.readString(k.section, k.key, def).trimmed().toInt(&ok);
      // Text that is no number falls back on the default: "abc" for LecteurChequeComNum gives 1.
      s.*std::get<int T::*>(k.member) = ok ? v : def.toInt();
      break;
    }
    case Kind::TextInt: {
      bool ok = false;
      const int v = ReadOrDefault(ini, k.section, k.key, def).trimmed().toInt(&ok);
      int& m = s.*std::get<int T::*>(k.member);
      // WaitSecondesBadgeForceRefus has fallback 60 and refuses zero: "45" gives 45, while "0" and
      // "abc" give 60. BadgeCartePuceDelaiMemeBadge_ms accepts zero, so "0" stays 0 and only "abc"
      // gives 3000. logLevel has no fallback, so "abc" leaves the member as it was.
      if (ok && !(k.zeroIsFallback && v == 0)) m = v;
      else if (k.fallback != Unchanged) m = k.fallback;
      break;
    }
  }
}

// Writes only a value that differs, so that a line laid out by hand stays as it is.
void WriteIfChanged(IniFile& ini, const QString& section, const QString& key, const QString& value) {
  // The existence test is needed for empty values: a missing key reads as an empty string, which
  // would equal an empty value, and the key would never be written.
  if (ini.valueExists(section, key) && ini.readString(section, key, QString()) == value) return;
  ini.writeString(section, key, value);
}

}  // namespace SettingsKeys
