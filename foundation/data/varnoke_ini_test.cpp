/*
 * Runs the TVarnokeCSv2Ini settings object, and the path and connection-string helpers behind it,
 * against real files in temporary folders. The usual path is to write an ini file, construct the
 * object, which reads the file and fills in missing keys, then check its fields, the paths it
 * derives or the bytes left on disk. IniFolder points the environment and the per-user store at a
 * temporary folder, and must exist before the settings object does. Tests that check the
 * write-back at destruction keep the object in an inner block and read the file after it.
 */
#include "foundation/data/varnoke_ini.h"
#include "foundation/common/ini_file.h"
#include "foundation/common/user_settings.h"
#include "foundation/common/workstation.h"
#include "foundation/data/workstation_paths.h"
#include "platform/base/win1252.h"
#include "platform/db/attachment.h"
#include "platform/db/db_error.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// The result of open is not checked: a missing file reads as empty bytes, which the install path
// fixture below can rely on when the per-user store has no file yet.
QByteArray readAll(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// ASSERT_TRUE needs a void function and returns from this helper alone, so the calling test
// records the failure but carries on.
void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// A settings folder of its own, and the install folder under it.
struct IniFolder {
  // VARNOKE_HOME and the stored InstallPath both name the same home folder, so the install path
  // lands inside tmp whichever of the two supplies it. tmp is ready here although declared last,
  // since members are initialised before the constructor body runs. The home folder itself is not
  // created.
  IniFolder() {
    qputenv("VARNOKE_HOME", QFile::encodeName(tmp.path() + QStringLiteral("/home")));
    EcrireRegistreStr(RacineRegistre::CurrentUser, CleVarnokeCSv2, U("InstallPath"), tmp.path() + U("/home"));
  }
  // The settings file sits directly in tmp, not in home: tests pass tmp as the given folder, which
  // is searched before the program and install folders.
  QString path() const { return tmp.path() + QLatin1Char('/') + TVarnokeCSv2Ini::IniFileName; }
  QTemporaryDir tmp;
};
}  // namespace

// A fresh file receives every text key with its default, sections in the
// order the settings are read, and no integer key of Options.
TEST(foundation_settings_Ini, EmptyFileFillsItselfInOrder) {
  IniFolder folder;
  writeAll(folder.path(), QByteArray());
  {
    // The inner block destroys the object before the file is read again, so the checks below see
    // its final state on disk.
    TVarnokeCSv2Ini ini(nullptr, folder.tmp.path(), true);
    EXPECT_EQ(ini.IniFilePath(), folder.path());
  }
  IniFile file(folder.path());
  EXPECT_EQ(file.sections(),
            (QStringList{U("General"), U("Debug"), U("Backup"), U("ControleAcces"), U("Options"), U("CartePuce"),
                         U("Scanning"), U("ExportPDA"), U("Affichage"), U("Etats"), U("log"), U("Reservation"),
                         U("foreignBase")}));
  EXPECT_EQ(file.keys(U("General")),
            (QStringList{U("debug"), U("BaseName"), U("SQLDialect"), U("BaseServer"), U("DBPort"), U("UserName"),
                         U("Password"), U("DBAUserName"), U("DBAPassword"), U("MultiVarnokeCSv2"), U("DBConnect"),
                         U("DBCopy"), U("CafeteriaMode"), U("VRKPrintVersion"), U("sAs"), U("SauvegardeSimple"),
                         U("ArrondiVraiRemisePrincipe"), U("ArrondiVrai"), U("ServerExePath"), U("newpass"),
                         U("newpassCrypt")}));
  const QStringList options = file.keys(U("Options"));
  EXPECT_EQ(options.first(), U("ActiverVisu_EtatCourrier"));
  EXPECT_EQ(options.last(), U("utiliserClavierVirtuel"));
  EXPECT_EQ(options.size(), 21);
  EXPECT_FALSE(options.contains(U("LecteurChequeComNum")));

  struct Expected { const char* section; const char* key; QString value; };
  // The default database and backup paths are built from the install path, so the expected values
  // have to be computed at run time.
  const QString home = folder.tmp.path() + U("/home");
  const Expected expected[] = {
      {"General", "BaseName", home + U("/database/data.gdb")},
      {"General", "SQLDialect", U("3")},
      {"General", "Password", U("pomelo")},
      {"General", "DBAUserName", U("UJCXKL")},
      {"General", "DBAPassword", U("quillbark")},
      {"General", "UserName", TVarnokeCSv2Ini::DefaultUserName},
      {"General", "BaseServer", QString()},
      {"Debug", "Sourcepath", U("D:\\SOURCES\\VRKv2")},
      {"Debug", "DebugScriptPath", U("D:\\SOURCES\\VRKv2\\Scripts")},
      {"Debug", "DebugEtatPath", U("D:\\SOURCES\\VRKv2\\Etats")},
      {"Backup", "Disque dur", home + U("/database/BackUp")},
      {"ControleAcces", "WaitSecondesBadgeForceRefus", U("60")},
      {"CartePuce", "BadgeCartePuceDelaiMemeBadge_ms", U("3000")},
      {"Options", "SearchIndivOnPassBadge", U("1")},
      {"Affichage", "DisplayIsBousier", U("1")},
      {"ExportPDA", "PDAOutFileName", U("\\Program Files\\VarnokeCSv2Pocket\\VarnokeCSv2Pocket.out")},
      {"foreignBase", "connection", QString()},
  };
  // The fallback text separates a missing key from an empty one: BaseServer and
  // foreignBase/connection are expected empty, and would read as <absent> if they had not been
  // written.
  for (const auto& e : expected)
    EXPECT_EQ(file.readString(U(e.section), U(e.key), U("<absent>")), e.value) << e.section << "/" << e.key;
  // It holds the database passwords.
  EXPECT_EQ(QFile::permissions(folder.path()) & 0x0077, QFileDevice::Permissions());
}

// With the file in none of the searched folders, the search settles on the install folder, which
// is why the message names the path under home and not the given folder. Without
// MissingFile::Create, construction throws.
TEST(foundation_settings_Ini, MissingFileIsAnError) {
  IniFolder folder;
  try {
    TVarnokeCSv2Ini ini(nullptr, folder.tmp.path(), true);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("le fichier ") + folder.tmp.path() + U("/home/VarnokeCSv2.ini n'existe pas"));
  }
}

// The program's first start on a workstation: the file is made in the install
// folder, readable by this user only, and fills itself.
TEST(foundation_settings_Ini, MissingFileMadeForTheProgram) {
  IniFolder folder;
  const QString made = folder.tmp.path() + U("/home/VarnokeCSv2.ini");
  {
    // An empty given folder leaves only the program and install folders to search. Create then
    // makes the file, home folder included, where the previous test gets an error.
    TVarnokeCSv2Ini ini(nullptr, QString(), false, TVarnokeCSv2Ini::MissingFile::Create);
    EXPECT_EQ(ini.IniFilePath(), made);
    EXPECT_EQ(ini.BaseName, WorkstationPaths::DefaultDatabasePath());
  }
  IniFile file(made);
  EXPECT_EQ(file.readString(U("General"), U("BaseName"), QString()), WorkstationPaths::DefaultDatabasePath());
  // In Qt's permission flags 0x0077 covers the group and other digits, so an empty result means
  // that nobody but the owner has any right on the file.
  EXPECT_EQ(QFile::permissions(made) & 0x0077, QFileDevice::Permissions());
}

// A file found readable by others (copied by hand, put back from a copy,
// made by an older version) receives the database passwords: it is its
// owner's alone from then on, and stays so through every later write,
// under the usual umask.
TEST(foundation_settings_Ini, AFileReadableByOthersIsMadeOwnerOnlyBeforeItHoldsThePasswords) {
  // Under umask 022 a plainly created file comes out as 0644, readable by everyone. Setting it
  // here makes the test depend on the settings code restricting the file, not on a strict umask
  // inherited from the shell.
  const mode_t masque = ::umask(022);
  // The umask belongs to the whole process. The destructor puts it back even when an ASSERT leaves
  // the test early, so later tests are not affected.
  struct Remise {
    mode_t m;
    ~Remise() { ::umask(m); }
  } remise{masque};
  IniFolder folder;
  writeAll(folder.path(), "[General]\r\nBaseName=/srv/ecole/data.gdb\r\n");
  ASSERT_TRUE(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadGroup | QFileDevice::ReadOther));
  // Reads the rights from disk at each call, because they are checked again after each write.
  const auto prive = [&] { return QFile::permissions(folder.path()) & 0x0077; };
  {
    TVarnokeCSv2Ini ini(nullptr, folder.tmp.path());
    EXPECT_EQ(prive(), QFileDevice::Permissions());
    // The password key has already been written by construction, so the rights checked just above
    // are those of a file that holds it.
    ASSERT_TRUE(readAll(folder.path()).contains("Password="));
    // Made readable again behind the program's back, then written: owner-only again.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::permissions(folder.path()) | QFileDevice::ReadOther));
    ini.Password = U("secret");
    // This write happens while the object is alive. It must narrow the rights again by itself,
    // since the construction step was undone by the line above.
    ini.SaveConnectionSettings();
    EXPECT_EQ(prive(), QFileDevice::Permissions());
  }
  EXPECT_TRUE(readAll(folder.path()).contains("Password=secret"));
  // The object has now been destroyed and has written itself back, so this covers the last write
  // as well.
  EXPECT_EQ(prive(), QFileDevice::Permissions());
}

// A file laid out by hand (comments, accents in Windows-1252, unknown keys,
// spaces around "=") keeps every byte through a save but the changed line.
TEST(foundation_settings_Ini, HandWrittenFileKeptThroughSave) {
  IniFolder folder;
  QByteArray text;
  text += "; Poste de la cantine \xE9l\xE8ves\r\n";
  text += "[General]\r\n";
  text += "debug = 0\r\n";
  // The literal is split because a hex escape takes every hex digit that follows: without the
  // break, the e of "es" would be read as part of \xE9.
  text += "BaseName=D:\\base\\donn\xE9" "es.gdb\r\n";
  // An unknown key inside a known section, while [Inconnue] below is an unknown section; both must
  // survive.
  text += "Commentaire=caf\xE9t\xE9ria du coll\xE8ge\r\n";
  text += "\r\n";
  text += "[Inconnue]\r\n";
  text += "cl\xE9=valeur\r\n";
  text += "\r\n";
  text += "[Options]\r\n";
  text += "; niveau de trace\r\n";
  text += "logLevel=abc\r\n";
  text += "Prox_Badge5_chiffres=x\r\n";
  writeAll(folder.path(), text);
  {
    TVarnokeCSv2Ini ini(nullptr, folder.tmp.path(), true);
    EXPECT_EQ(ini.BaseName, U("D:\\base\\données.gdb"));
    EXPECT_EQ(ini.logLevel, 0);               // unreadable: unchanged
    EXPECT_EQ(ini.Prox_Badge5_chiffres, 0);  // unreadable: default
  }
  const QByteArray filled = readAll(folder.path());
  // Missing keys of General are added after its existing lines, so the original text up to the
  // blank line before [Inconnue] is still an exact prefix of the file.
  ASSERT_TRUE(filled.startsWith(text.left(text.indexOf("\r\n\r\n[Inconnue]"))));
  ASSERT_TRUE(filled.contains("[Inconnue]\r\ncl\xE9=valeur\r\n"));
  // The unreadable values stay in the file as typed, even though the object works with 0 for both
  // of them.
  ASSERT_TRUE(filled.contains("; niveau de trace\r\nlogLevel=abc\r\nProx_Badge5_chiffres=x\r\n"));

  {
    TVarnokeCSv2Ini ini(nullptr, folder.tmp.path());  // writes itself back when destroyed
    ini.debug = true;
  }
  // The expected bytes come from the filled file, not from the hand-written text, because the
  // first opening added keys. The changed line loses the spaces around its equals sign; an
  // unchanged line keeps its own layout, so any other difference fails the comparison.
  QByteArray expected = filled;
  expected.replace("debug = 0\r\n", "debug=1\r\n");
  EXPECT_EQ(readAll(folder.path()), expected);
}

// Only the text 1 counts as true: sAs=true reads as false. An empty value is treated like a
// missing one, which for DisplayIsBousier gives true.
TEST(foundation_settings_Ini, BooleansAreExactlyOne) {
  IniFolder folder;
  writeAll(folder.path(), "[General]\r\ndebug=1\r\nsAs=true\r\nCafeteriaMode= 1\r\n[Affichage]\r\nDisplayIsBousier=\r\n");
  TVarnokeCSv2Ini ini(nullptr, folder.tmp.path(), true);
  EXPECT_TRUE(ini.debug);
  EXPECT_FALSE(ini.sAs);
  EXPECT_TRUE(ini.CafeteriaMode);     // the value is trimmed as Windows reads it
  EXPECT_TRUE(ini.DisplayIsBousier);  // empty gives the default
}

// Each unusable value falls back in its own way. Dialect 2 is not kept: the field ends up empty
// and the connection options use 3. A wait of 0 becomes 60, and the text "vite" becomes 3000. The
// valid integers 7 and 3 are read as they stand.
TEST(foundation_settings_Ini, NumbersAndDialectFallBack) {
  IniFolder folder;
  writeAll(folder.path(),
           "[General]\r\nSQLDialect= 2 \r\n[ControleAcces]\r\nWaitSecondesBadgeForceRefus=0\r\n"
           "[CartePuce]\r\nBadgeCartePuceDelaiMemeBadge_ms=vite\r\n[Options]\r\nlogLevel=7\r\nLecteurChequeComNum=3\r\n");
  TVarnokeCSv2Ini ini(nullptr, folder.tmp.path(), true);
  EXPECT_EQ(ini.SQLDialect, QString());
  EXPECT_EQ(ini.GetConnectionOptions().dialect, 3);
  EXPECT_EQ(ini.WaitSecondesBadgeForceRefus, 60);
  EXPECT_EQ(ini.BadgeCartePuceDelaiMemeBadge_ms, 3000);
  EXPECT_EQ(ini.logLevel, 7);
  EXPECT_EQ(ini.LecteurChequeComNum, 3);
}

TEST(foundation_settings_Ini, NoSaveAndSetters) {
  IniFolder folder;
  writeAll(folder.path(), "[General]\r\ndebug=0\r\n");
  {
    TVarnokeCSv2Ini ini(nullptr, folder.tmp.path());
    // NoSave holds back the write at destruction, so the debug field changed next never reaches
    // the file. The two setters below write their own key at once and are not held back.
    ini.NoSave = true;
    ini.debug = true;
    ini.SetConsultationSeule(true);  // written at once
    ini.SetNewPass(true);
    // Turning newpass on swaps the two passwords: the alternate one becomes current, and the
    // ordinary one is what GetOtherDBPassword returns.
    EXPECT_EQ(ini.GetDBPassword(), TVarnokeCSv2Ini::AlternatePassword);
    EXPECT_EQ(ini.GetOtherDBPassword(), U("pomelo"));
  }
  IniFile file(folder.path());
  EXPECT_EQ(file.readString(U("General"), U("debug"), QString()), U("0"));
  EXPECT_EQ(file.readString(U("Options"), U("ConsultationSeule"), QString()), U("1"));
  EXPECT_EQ(file.readString(U("General"), U("newpass"), QString()), U("1"));
}

// The connect string is split at its parts: srv/3051:D:\base\data.gdb gives server srv, port 3051
// and path D:\base\data.gdb. The drive colon is not mistaken for the server separator.
TEST(foundation_settings_Ini, SaveConnectionSettings) {
  IniFolder folder;
  writeAll(folder.path(), QByteArray());
  TVarnokeCSv2Ini ini(nullptr, folder.tmp.path(), true);
  ini.SetDBConnect(U("srv/3051:D:\\base\\data.gdb"));
  ini.SetBaseNameFromDBConnect();
  ini.DBCopy = U("\\\\srv\\VarnokeCSv2\\database\\data.gdb");
  ini.SaveConnectionSettings();
  // The object is still alive here, so these values can only come from SaveConnectionSettings and
  // not from the write at destruction.
  IniFile file(folder.path());
  EXPECT_EQ(file.readString(U("General"), U("BaseServer"), QString()), U("srv"));
  EXPECT_EQ(file.readString(U("General"), U("DBPort"), QString()), U("3051"));
  EXPECT_EQ(file.readString(U("General"), U("BaseName"), QString()), U("D:\\base\\data.gdb"));
  EXPECT_EQ(file.readString(U("General"), U("DBConnect"), QString()), U("srv/3051:D:\\base\\data.gdb"));
  EXPECT_EQ(file.readString(U("General"), U("DBCopy"), QString()), ini.DBCopy);
}

// Where the settings file is taken from; a program folder the user cannot
// write hands its file over to the install folder, once.
TEST(foundation_settings_Ini, SettingsFileSearch) {
  QTemporaryDir tmp;
  // Only the given and program folders are created below. The install folder is left out, so the
  // search has to create it before copying the file there.
  const QString given = tmp.path() + U("/given"), program = tmp.path() + U("/usr/lib/vrk"),
                install = tmp.path() + U("/home/VarnokeCSv2");
  for (const QString& d : {given, program}) QDir().mkpath(d);
  const QString name = TVarnokeCSv2Ini::IniFileName;
  // The callback replaces the check of real rights on disk, so both answers can be tried without
  // changing permissions, and the result does not depend on the user running the test.
  auto find = [&](bool programWritable) {
    return WorkstationPaths::FindIniFile(given, program, install, name, [&](const QString&) { return programWritable; });
  };
  EXPECT_EQ(find(true), install + U("/") + name);  // nowhere yet: the install folder's
  writeAll(program + U("/") + name, "[General]\r\ndebug=1\r\n");
  EXPECT_EQ(find(true), program + U("/") + name);
  // The same program file that was used in place a line earlier is now copied, because it is
  // reported as not writable. The copy must have the same bytes and be owner-only.
  EXPECT_EQ(find(false), install + U("/") + name);
  EXPECT_EQ(readAll(install + U("/") + name), QByteArray("[General]\r\ndebug=1\r\n"));
  EXPECT_EQ(QFile::permissions(install + U("/") + name) & 0x0077, QFileDevice::Permissions());
  writeAll(program + U("/") + name, "[General]\r\ndebug=0\r\n");
  find(false);  // the user's copy is not replaced
  EXPECT_EQ(readAll(install + U("/") + name), QByteArray("[General]\r\ndebug=1\r\n"));
  // Existence alone decides: an empty file in the given folder wins over the filled copies in the
  // other two.
  writeAll(given + U("/") + name, "");
  EXPECT_EQ(find(false), given + U("/") + name);
}

// ---------------------------------------------------------------- connection strings

struct ConnectionCase {
  const char* name;
  // When empty, the connection string is built from the three fields that follow.
  const char* dbConnect;
  const char* baseServer;
  const char* dbPort;
  const char* baseName;
  const char* expected;  // "~" stands for the install folder
  const char* server;    // BaseServer after SetDBConnect
  // DBPort after SetDBConnect, cut to six characters: 30512345 is kept as 305123, while the
  // connection string keeps the full text.
  const char* port;
};

class foundation_settings_ConnectionString : public ::testing::TestWithParam<ConnectionCase> {};

// The separate fields are set before SetDBConnect, since a connect string naming a server replaces
// BaseServer and DBPort, while an empty one leaves them as they were. The last check ties the
// result to NamesServer: a string built without a server must not look as if it named one.
TEST_P(foundation_settings_ConnectionString, Builds) {
  IniFolder folder;
  writeAll(folder.path(), QByteArray());
  TVarnokeCSv2Ini ini(nullptr, folder.tmp.path(), true);
  const ConnectionCase& c = GetParam();
  ini.BaseServer = U(c.baseServer);
  ini.DBPort = U(c.dbPort);
  ini.BaseName = U(c.baseName);
  ini.SetDBConnect(U(c.dbConnect));
  QString expected = U(c.expected);
  expected.replace(QLatin1Char('~'), ini.InstallPath());
  EXPECT_EQ(ini.GetConnectionString(), expected);
  EXPECT_EQ(ini.BaseServer, U(c.server));
  EXPECT_EQ(ini.DBPort, U(c.port));
  EXPECT_EQ(ConnectionString::NamesServer(ini.GetConnectionString()), !U(c.server).isEmpty());
}

// With a server, the path is passed on untouched, as it is a path on that server: srv, 3051 and
// D:\b.gdb give srv/3051:D:\b.gdb. A port already in the server text wins, so srv/3050 with DBPort
// 3051 stays srv/3050. Without a server the path becomes local: D:\base\data.gdb gives
// /base/data.gdb, and the Windows install folder, in any letter case, becomes this workstation's
// own.
INSTANTIATE_TEST_SUITE_P(
    Cases, foundation_settings_ConnectionString,
    ::testing::Values(
        ConnectionCase{"DBConnectWithPort", "srv/3051:D:\\base\\data.gdb", "", "", "", "srv/3051:D:\\base\\data.gdb", "srv", "3051"},
        ConnectionCase{"DBConnectLinuxPath", "srv:/var/lib/vrk/data.gdb", "", "", "", "srv:/var/lib/vrk/data.gdb", "srv", ""},
        ConnectionCase{"PortCutAtSix", "srv/30512345:x.gdb", "", "", "", "srv/30512345:x.gdb", "srv", "305123"},
        ConnectionCase{"ServerAndPort", "", "srv", "3051", "D:\\b.gdb", "srv/3051:D:\\b.gdb", "srv", "3051"},
        ConnectionCase{"ServerCarriesPort", "", "srv/3050", "3051", "D:\\b.gdb", "srv/3050:D:\\b.gdb", "srv/3050", "3051"},
        ConnectionCase{"DefaultInstallPath", "", "", "", "C:\\VarnokeCSv2\\database\\data.gdb", "~/database/data.gdb", "", ""},
        ConnectionCase{"OtherDrive", "", "", "", "D:\\base\\data.gdb", "/base/data.gdb", "", ""},
        ConnectionCase{"LinuxPath", "", "", "", "/srv/vrk/data.gdb", "/srv/vrk/data.gdb", "", ""},
        ConnectionCase{"LocalDBConnect", "c:\\varnokecsv2\\database\\data.gdb", "", "", "", "~/database/data.gdb", "", ""}),
    [](const ::testing::TestParamInfo<ConnectionCase>& info) { return std::string(info.param.name); });

TEST(foundation_settings_Ini, ConnectionStringForAnotherFile) {
  IniFolder folder;
  writeAll(folder.path(), QByteArray());
  TVarnokeCSv2Ini ini(nullptr, folder.tmp.path(), true);
  ini.SetDBConnect(U("srv/3051:D:\\base\\data.gdb"));
  EXPECT_EQ(ini.GetConnectionStringFor(U("D:\\arch\\2023.gdb")), U("srv/3051:D:\\arch\\2023.gdb"));
  // A server written in the argument is dropped for the one in use, so other:D:\arch\2023.gdb
  // still goes to srv/3051.
  EXPECT_EQ(ini.GetConnectionStringFor(U("other:D:\\arch\\2023.gdb")), U("srv/3051:D:\\arch\\2023.gdb"));
  // The letters database is looked for beside the current base, under its own file name.
  EXPECT_EQ(ini.GetLettersDatabase(), U("srv/3051:D:\\base\\courriers.gdb"));
  EXPECT_EQ(ini.GetDBConnectPath(), U("D:\\base\\data.gdb"));
  ini.SetDBConnect(QString());
  // An empty connect string does not clear the server taken from the previous one, so it has to be
  // emptied by hand to get back to a local database.
  ini.BaseServer.clear();
  ini.BaseName = U("C:\\VarnokeCSv2\\database\\data.gdb");
  // With no server in use, the srv prefix is removed and the rest is translated to a local path.
  EXPECT_EQ(ini.GetConnectionStringFor(U("srv:C:\\VarnokeCSv2\\database\\Etats.gdb")),
            ini.InstallPath() + U("/database/Etats.gdb"));
  EXPECT_EQ(ini.GetReportsDatabase(), ini.InstallPath() + U("/database/Etats.gdb"));
  try {
    ini.GetConnectionStringFor(QString());
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Pas de fichier base de données renseigné"));
  }
}

// ---------------------------------------------------------------- paths

TEST(foundation_settings_Ini, PathsOfServerAndLocalDatabase) {
  IniFolder folder;
  writeAll(folder.path(), QByteArray());
  // Replaces the default mount root /mnt with a known one. It has to be unset at the end, since
  // the environment outlives the test.
  qputenv("VARNOKE_SHARES", "/srv/shares");
  TVarnokeCSv2Ini ini(nullptr, folder.tmp.path(), true);
  const QString home = ini.InstallPath();
  ini.BaseName = U("C:\\VarnokeCSv2\\database\\data.gdb");
  EXPECT_EQ(ini.GetBaseFileName(), U("data.gdb"));
  EXPECT_EQ(ini.GetBaseFolder(), home + U("/database/"));
  EXPECT_EQ(ini.GetDatabaseFolder(), home + U("/database/"));
  EXPECT_EQ(ini.GetDatabaseCopyPath(), home + U("/database/data.gdb"));
  EXPECT_EQ(ini.GetInstallFolder(), home);
  EXPECT_EQ(ini.GetClosingFolder(), home + U("/database/Cloture"));
  EXPECT_EQ(ini.GetDefaultReportsDatabase(), home + U("/database/Etats.gdb"));

  // The port is no part of the share's name: ecole/3051 is cut at the slash, giving
  // /srv/shares/ecole/VarnokeCSv2.
  ini.BaseServer = U("ecole/3051");
  EXPECT_EQ(ini.GetInstallFolder(), U("/srv/shares/ecole/VarnokeCSv2"));
  EXPECT_EQ(ini.GetDatabaseFolder(), U("/srv/shares/ecole/VarnokeCSv2/database/"));
  EXPECT_EQ(ini.GetDatabaseCopyPath(), U("/srv/shares/ecole/VarnokeCSv2/database/data.gdb"));
  EXPECT_EQ(ini.GetDefaultLettersDatabase(), U("/srv/shares/ecole/VarnokeCSv2/database/courriers.gdb"));

  ini.BaseServer = U("localhost");
  EXPECT_EQ(ini.GetInstallFolder(), home);

  // DBCopy takes priority over BaseServer, which is still localhost here. The share path
  // \\ecole\... becomes a path under the mount root, and the install folder is worked out from it.
  ini.DBCopy = U("\\\\ecole\\VarnokeCSv2\\database\\data.gdb");
  EXPECT_EQ(ini.GetDatabaseCopyPath(), U("/srv/shares/ecole/VarnokeCSv2/database/data.gdb"));
  EXPECT_EQ(ini.GetInstallFolder(), U("/srv/shares/ecole/VarnokeCSv2"));
  qunsetenv("VARNOKE_SHARES");
}

// A server that is this workstation has no share to mount: its install and
// database folders are this workstation's own.
class foundation_settings_LocalServer : public ::testing::TestWithParam<QString> {};

TEST_P(foundation_settings_LocalServer, UsesTheWorkstationsOwnFolders) {
  IniFolder folder;
  writeAll(folder.path(), QByteArray());
  qputenv("VARNOKE_SHARES", "/srv/shares");
  TVarnokeCSv2Ini ini(nullptr, folder.tmp.path(), true);
  ini.BaseName = U("C:\\VarnokeCSv2\\database\\data.gdb");
  ini.BaseServer = GetParam();
  EXPECT_TRUE(ini.IsLocalServer());
  EXPECT_EQ(ini.GetInstallFolder(), ini.InstallPath());
  EXPECT_EQ(ini.GetDatabaseFolder(), ini.InstallPath() + U("/database/"));
  EXPECT_EQ(ini.GetDefaultLettersDatabase(), ini.InstallPath() + U("/database/courriers.gdb"));
  // The connection still goes through the server named.
  EXPECT_EQ(ini.GetConnectionString(), GetParam() + U(":C:\\VarnokeCSv2\\database\\data.gdb"));
  qunsetenv("VARNOKE_SHARES");
}

// The local names are recognised in any letter case and with a port or an instance name after
// them. The last value is this machine's own name, asked for when the tests are registered.
INSTANTIATE_TEST_SUITE_P(Servers, foundation_settings_LocalServer,
                         ::testing::Values(U("localhost"), U("LocalHost/3051"), U("127.0.0.1"), U("127.0.0.1\\fb3"),
                                           GetNomOrdinateur()));

// ---------------------------------------------------------------- per-user install path

// The per-user store in a state the settings cannot use; the install path
// falls back to the default, and the user is told why.
struct StoreCase {
  const char* name;
  // Called after IniFolder has stored a valid path and before the settings are constructed;
  // scratch is the test's temporary folder.
  std::function<void(const QString& store, const QString& scratch)> spoil;
  const char* message;  // "" for none; "~" stands for the default install folder
};

// Each case damages the per-user store, which is shared with the other tests, so its bytes are
// saved before the test body and put back afterwards. SetUp runs before IniFolder is constructed,
// so the InstallPath written by IniFolder is undone too.
class foundation_settings_InstallPath : public ::testing::TestWithParam<StoreCase> {
protected:
  void SetUp() override {
    store = OuvrirRegistre(RacineRegistre::CurrentUser)->fileName();
    saved = readAll(store);
  }
  void TearDown() override {
    // One case leaves a folder under the store's name; the file cannot be written back until that
    // folder is gone.
    if (QFileInfo(store).isDir()) QDir(store).removeRecursively();
    writeAll(store, saved);
  }
  QString store;
  QByteArray saved;
};

TEST_P(foundation_settings_InstallPath, FallsBackToTheDefaultAndSaysWhy) {
  IniFolder folder;
  writeAll(folder.path(), QByteArray());
  const QString def = WorkstationPaths::DefaultInstallFolder();
  GetParam().spoil(store, folder.tmp.path());
  // Must be in place before the settings are constructed, because the message is shown during
  // construction.
  RecordingUserInteraction ui;
  TVarnokeCSv2Ini ini(nullptr, folder.tmp.path(), true);
  QString expected = U(GetParam().message);
  expected.replace(U("~"), def);
  if (expected.isEmpty()) {
    EXPECT_EQ(ui.texts(), QStringList());
    EXPECT_EQ(ini.InstallPath(), folder.tmp.path() + U("/home"));
  } else {
    ASSERT_EQ(ui.texts().size(), 1);
    // Only the start is compared, since the read error goes on with a detail that is not fixed
    // here. VARNOKE_HOME and InstallPath name the same folder, so it is the message that tells a
    // fallback from a normal read.
    EXPECT_TRUE(ui.lastText().startsWith(expected)) << ui.lastText().toStdString();
    EXPECT_EQ(ui.shown.last().kind, U("message"));
    EXPECT_EQ(ini.InstallPath(), def);
  }
}

// Ends at the opening of the error detail, so it serves as a prefix and not as the whole message.
const char* const CannotRead =
    "Impossible de lire la valeur du chemin d'installation dans la base de registre\rLa valeur par défaut est fixée à ~\n\n(Erreur : ";
const char* const CannotAccess =
    "Impossible d'acceder au chemin d'installation défini dans la base de registre.  Le chemin sera le chemin par défaut ~";

INSTANTIATE_TEST_SUITE_P(
    Stores, foundation_settings_InstallPath,
    ::testing::Values(
        StoreCase{"Readable", [](const QString&, const QString&) {}, ""},
        // The store cannot be opened at all (a folder stands where its file should).
        StoreCase{"StoreNotAFile",
                  [](const QString& store, const QString&) {
                    // The file has to go first, as a folder cannot be made under a name that is
                    // already taken.
                    QFile::remove(store);
                    QDir().mkpath(store);
                  },
                  CannotAccess},
        StoreCase{"StoreMalformed",
                  [](const QString& store, const QString&) { writeAll(store, "[software\nvarnokecsv2\\installpath=/x\n"); },
                  CannotRead},
        // Two values where one text is expected.
        StoreCase{"ValueNotAText",
                  [](const QString&, const QString&) {
                    OuvrirRegistre(RacineRegistre::CurrentUser)
                        ->setValue(CleRegistre(CleVarnokeCSv2, U("InstallPath")), QStringList{U("/a"), U("/b")});
                  },
                  CannotRead},
        // The path names a file, not a folder.
        StoreCase{"PathNotAFolder",
                  [](const QString&, const QString& scratch) {
                    // The path exists and can be read from the store, so this gives the access
                    // message and not the read message.
                    writeAll(scratch + U("/fichier"), "x");
                    EcrireRegistreStr(RacineRegistre::CurrentUser, CleVarnokeCSv2, U("InstallPath"), scratch + U("/fichier"));
                  },
                  CannotAccess}),
    [](const ::testing::TestParamInfo<StoreCase>& i) { return std::string(i.param.name); });

// Reports are looked for in client/Etats first, then beside the program, and a folder found in
// neither place is an error naming the first. Creating the folders in reverse order shows each
// step of that search.
TEST(foundation_settings_Ini, MissingReportsAndScriptsFolders) {
  IniFolder folder;
  writeAll(folder.path(), QByteArray());
  TVarnokeCSv2Ini ini(nullptr, folder.tmp.path(), true);
  const QString etats = ini.InstallPath() + U("/client/Etats");
  try {
    ini.GetReportsFolder();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Répertoire des états \"") + etats + U("\" inexistant"));
  }
  // The templates beside the program stand in for a missing client/Etats.
  const QString aCote = TVarnokeCSv2Ini::GetProgramReportsFolder();
  // The folder lies outside the temporary one and is deleted with its contents below, so the test
  // stops here if it already exists.
  ASSERT_FALSE(QFileInfo::exists(aCote));
  ASSERT_TRUE(QDir().mkpath(aCote));
  EXPECT_EQ(ini.GetReportsFolder(), aCote);
  QDir().mkpath(etats);
  EXPECT_EQ(ini.GetReportsFolder(), etats);
  QDir(aCote).removeRecursively();

  // Scripts are expected in a folder named script beside the database file, so moving BaseName
  // moves the place searched.
  ini.BaseName = folder.tmp.path() + U("/db/data.gdb");
  try {
    ini.GetScriptsFolder();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Répertoire des scripts \"") + folder.tmp.path() + U("/db/script\" inexistant"));
  }
  // Debug mode falls back through the developer folders to the base's own.
  ini.debug = true;
  // A developer folder that does not exist must be passed over without an error, leaving the
  // base's own script folder to be found.
  ini.DebugScriptPath = folder.tmp.path() + U("/nulle-part");
  QDir().mkpath(folder.tmp.path() + U("/db/script"));
  EXPECT_EQ(ini.GetScriptsFolder(), folder.tmp.path() + U("/db/script"));
}

// The first run of digits in the file name is the number: script_0412.sql gives 412, leading zero
// dropped, and v2.5-17.sql gives 2. A name without digits throws.
TEST(foundation_settings_Ini, ScriptNumbers) {
  EXPECT_EQ(TVarnokeCSv2Ini::GetScriptNumber(U("script_0412.sql")), 412);
  EXPECT_EQ(TVarnokeCSv2Ini::GetScriptNumber(U("/x/v2.5-17.sql")), 2);
  EXPECT_THROW(TVarnokeCSv2Ini::GetScriptNumber(U("lisezmoi.sql")), Error);

  IniFolder folder;
  writeAll(folder.path(), QByteArray());
  TVarnokeCSv2Ini ini(nullptr, folder.tmp.path(), true);
  const QString scripts = folder.tmp.path() + U("/scripts");
  QDir().mkpath(scripts);
  // An empty folder gives 0 and no error.
  EXPECT_EQ(ini.GetHighestScriptNumber(scripts), 0);
  // The highest is 412: 0099 is lower, lisezmoi.sql has no number and is skipped instead of
  // throwing, and 9999.txt is left out by its extension.
  for (const char* name : {"0099.sql", "0412_maj.sql", "lisezmoi.sql", "9999.txt"}) writeAll(scripts + U("/") + U(name), "--");
  EXPECT_EQ(ini.GetHighestScriptNumber(scripts), 412);
}

TEST(foundation_settings_Ini, BackupMessages) {
  EEchecSave e(U("Disque plein"), U("/sauve/data.gdb"));
  EXPECT_EQ(e.GetFullMessage(),
            U("Disque plein\nLe processus de sauvegarde n'a pu être terminé, la base est sauvée dans le fichier /sauve/data.gdb"));
  // With no reason given, the message starts directly with the second sentence, without a blank
  // first line.
  EXPECT_EQ(EEchecSave(QString(), U("f")).GetFullMessage(),
            U("Le processus de sauvegarde n'a pu être terminé, la base est sauvée dans le fichier f"));

  IniFolder folder;
  writeAll(folder.path(), QByteArray());
  TVarnokeCSv2Ini ini(nullptr, folder.tmp.path(), true);
  // The backup message names DBCopy as its source. The lines about the remote server and its
  // shared folder come from BaseServer being set to another machine.
  ini.DBCopy = U("/db/data.gdb");
  ini.BaseServer = U("ecole");
  EXPECT_EQ(ini.GetBackupErrorMessage(U("/usb/s.gdb")),
            U(" Impossible de sauvegarder le fichier base de données \"/db/data.gdb\" vers sa destination \"/usb/s.gdb\". "
              "\n Votre base est sur le serveur distant \"ecole\".\n Vérifier que le répertoire \"c:\\VarnokeCSv2\" sur le "
              "serveur est partagé."));
  EXPECT_EQ(ini.GetRestoreErrorMessage(U("/nulle/part.gdb")), U(" Le fichier a restauré \"/nulle/part.gdb\" n'existe pas "));
}

TEST(foundation_settings_Ini, GlobalObjectFeedsTheSharedSettings) {
  IniFolder folder;
  writeAll(folder.path(), "[General]\r\nArrondiVrai=1\r\n");
  {
    TVarnokeCSv2Ini ini(nullptr, folder.tmp.path(), true);
    SetGlobalIni(&ini);
    EXPECT_EQ(GlobalIni(), &ini);
    ini.debug = true;
    // Declares the lookup function locally; its definition is found at link time.
    extern QString ReglagePoste(const QString&, const QString&);
    EXPECT_EQ(ReglagePoste(U("General"), U("ArrondiVrai")), U("1"));
    // Section and key names match in any letter case. Setting the field is enough for the lookup
    // to return 1, without a save in between.
    EXPECT_EQ(ReglagePoste(U("general"), U("DEBUG")), U("1"));
  }
  // Destroying the object withdraws it from the global pointer, so no caller is left holding a
  // dead address.
  EXPECT_EQ(GlobalIni(), nullptr);
}

// DBConnect, when set, names the database in use: BaseName (the folder and the
// file every backup and restore act on) is taken from it, whatever the file's
// own BaseName says.
TEST(foundation_settings_Ini, DBConnectNamesTheDatabaseFile) {
  struct Case {
    const char* lines;   // the General section of the file
    const char* folder;  // GetBaseFolder, "~" for the settings' folder
    const char* file;    // GetBaseFileName
  };
  // The second and third cases swap the two lines, to show that the order of the keys in the file
  // does not matter. The fourth carries a server and port that must be removed before the path is
  // split into folder and file.
  const Case cases[] = {
      {"DBConnect=~/base/ecole.fdb\r\n", "~/base", "ecole.fdb"},
      {"BaseName=~/autre/data.gdb\r\nDBConnect=~/base/ecole.fdb\r\n", "~/base", "ecole.fdb"},
      {"DBConnect=~/base/ecole.fdb\r\nBaseName=~/autre/data.gdb\r\n", "~/base", "ecole.fdb"},
      {"BaseName=~/autre/data.gdb\r\nDBConnect=localhost/3051:~/base/lycee.gdb\r\n", "~/base", "lycee.gdb"},
      {"BaseName=~/autre/data.gdb\r\n", "~/autre", "data.gdb"},
  };
  for (const Case& c : cases) {
    IniFolder folder;
    QByteArray lines = QByteArray("[General]\r\n") + c.lines;
    // The replacement is done on bytes with the path in file-name encoding, as the text goes to
    // disk without further conversion.
    lines.replace('~', QFile::encodeName(folder.tmp.path()));
    writeAll(folder.path(), lines);
    TVarnokeCSv2Ini ini(nullptr, folder.tmp.path(), true);
    SCOPED_TRACE(c.lines);
    QString expectedFolder = U(c.folder);
    expectedFolder.replace(QLatin1Char('~'), folder.tmp.path());
    // GetBaseFolder ends with a slash, which cleanPath removes before the comparison.
    EXPECT_EQ(QDir::cleanPath(ini.GetBaseFolder()), expectedFolder);
    EXPECT_EQ(ini.GetBaseFileName(), U(c.file));
  }
  // Set while running (another database chosen), the same.
  IniFolder folder;
  writeAll(folder.path(), "[General]\r\nBaseName=/autre/data.gdb\r\n");
  TVarnokeCSv2Ini ini(nullptr, folder.tmp.path(), true);
  ini.SetDBConnect(U("srv/3051:/var/lib/vrk/ecole.fdb"));
  // SetDBConnect alone updates BaseName, and the path stays as the server knows it.
  EXPECT_EQ(ini.BaseName, U("/var/lib/vrk/ecole.fdb"));
  EXPECT_EQ(ini.GetBaseFileName(), U("ecole.fdb"));
}
