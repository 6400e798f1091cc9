/*
 * Tests the registry-like settings and the INI file routines against real files. The settings
 * tests write to the stores that OuvrirRegistre chooses, under the shared key and the test
 * program's own key, and read the values back with other spellings. The Ini tests each work in a
 * temporary folder of their own and often compare whole files byte for byte, so line endings,
 * spacing, comments and encoding all count as results.
 */
#include "foundation/common/ini_file.h"
#include "foundation/common/user_settings.h"
#include "platform/base/win1252.h"
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
// A file that cannot be opened reads as empty, so a comparison with expected content fails instead
// of stopping the test.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(UserSettings, RegistryValuesIgnoreCaseAndFallBack) {
  const auto HKCU = RacineRegistre::CurrentUser;
  // Expects the value to be absent, so a user store still holding InstallPath from an earlier run
  // would fail here.
  EXPECT_EQ(LireRegistreStr(HKCU, CleVarnokeCSv2, U("InstallPath"), U("défaut")), U("défaut"));
  EcrireRegistreStr(HKCU, CleVarnokeCSv2, U("InstallPath"), U("/opt/Varnoke élèves"));
  EXPECT_EQ(LireRegistreStr(HKCU, U("\\Software\\VARNOKECSV2\\"), U("installpath"), U("défaut")), U("/opt/Varnoke élèves"));
  EcrireRegistreStr(HKCU, CleVarnokeCSv2, U("VieScolaire"), QString());
  EXPECT_EQ(LireRegistreStr(HKCU, CleVarnokeCSv2, U("VieScolaire"), U("0")), U("0"));  // empty reads as the default
  // A value name holding a separator stays one value.
  EcrireRegistreStr(HKCU, CleVarnokeCSv2, U("a\\b"), U("x"));
  // The name "a\b" is stored as "a|b" in the key, so a value "b" in a sub-key "a" must not find
  // it.
  EXPECT_EQ(LireRegistreStr(HKCU, CleVarnokeCSv2 + U("\\a"), U("b"), U("none")), U("none"));
  EXPECT_EQ(LireRegistreStr(HKCU, CleVarnokeCSv2, U("a\\b"), U("none")), U("x"));

  EcrireRegistreValeur(HKCU, CleProgramme(), U("EditNombre"), 12);
  EXPECT_EQ(LireRegistreValeur(HKCU, CleProgramme(), U("EditNombre")).toInt(), 12);
  EXPECT_FALSE(LireRegistreValeur(HKCU, CleProgramme(), U("Absent")).isValid());
}

TEST(UserSettings, ProgramKeyIsNamedAfterTheProgram) {
  // The expected key contains the test executable's file name, so renaming that program means
  // changing this line.
  EXPECT_EQ(CleProgramme(), U("software\\foundation_common_tests"));
  EcrireRegistreProgramme(true, U("scanner_path"), U("/usr/bin/scan"));
  EXPECT_EQ(LireRegistreProgramme(true, U("scanner_path"), QString()), U("/usr/bin/scan"));
  EXPECT_EQ(LireRegistreStr(RacineRegistre::CurrentUser, CleProgramme(), U("SCANNER_PATH"), QString()), U("/usr/bin/scan"));
  EXPECT_EQ(LireRegistreProgramme(false, U("scanner_path"), U("d")), U("d"));  // the machine's store is another one
}

// GoogleTest builds a new fixture for each test, and QTemporaryDir deletes its folder when the
// fixture goes, so file names can be reused between tests.
class Ini : public ::testing::Test {
protected:
  QString file(const char* name) const { return dir.path() + QLatin1Char('/') + QString::fromLatin1(name); }
  QTemporaryDir dir;
};

TEST_F(Ini, LireIniDefautWritesAMissingKey) {
  IniFile ini(file("poste.ini"));
  EXPECT_EQ(LireIniDefaut(ini, U("General"), U("Lecteur"), U("COM1")), U("COM1"));
  EXPECT_EQ(LireIniDefaut(ini, U("general"), U("LECTEUR"), U("COM2")), U("COM1"));  // found, any case
  // A second object on the same path shows that the default reached the file and not just the
  // first object's memory.
  IniFile again(file("poste.ini"));
  EXPECT_EQ(again.readString(U("General"), U("Lecteur"), QString()), U("COM1"));
  EXPECT_EQ(readFile(file("poste.ini")), QByteArray("[General]\r\nLecteur=COM1\r\n"));
}

TEST_F(Ini, KeepsTheFileAsItWas) {
  const QByteArray original = Win1252::encode(U("; réglages\r\n[General]\r\ndebug=1\r\nvide=\r\nnom = \"Poste élève\" \r\n\r\n[Autre]\r\nx=1\r\n"));
  QFile f(file("a.ini"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(original);
  f.close();

  IniFile ini(file("a.ini"));
  EXPECT_EQ(ini.readString(U("GENERAL"), U("Nom"), QString()), U("Poste élève"));
  EXPECT_EQ(LireIniDefaut(ini, U("General"), U("vide"), U("d")), U("d"));  // empty value: default, not rewritten
  EXPECT_EQ(readFile(file("a.ini")), original);
  EXPECT_EQ(ini.sections(), (QStringList{U("General"), U("Autre")}));
  EXPECT_EQ(ini.keys(U("general")), (QStringList{U("debug"), U("vide"), U("nom")}));

  // One write for each case: a changed key stays in its place, a new key goes after the section's
  // last key and before the blank line, and a new section goes at the end after a blank line.
  ini.writeString(U("General"), U("debug"), U("0"));
  ini.writeString(U("General"), U("ajout"), U("é"));
  ini.writeString(U("Nouvelle"), U("k"), U("v"));
  EXPECT_EQ(readFile(file("a.ini")),
            Win1252::encode(U("; réglages\r\n[General]\r\ndebug=0\r\nvide=\r\nnom = \"Poste élève\" \r\najout=é\r\n\r\n"
                              "[Autre]\r\nx=1\r\n\r\n[Nouvelle]\r\nk=v\r\n")));
}

TEST_F(Ini, FileRoutinesSwallowErrors) {
  // An absent file gives an empty text, not the default "d", and the read must not create it.
  EXPECT_EQ(LireFichierIniDefaut(file("absent.ini"), U("S"), U("k"), U("d")), QString());
  EXPECT_FALSE(QFile::exists(file("absent.ini")));
  EcrireFichierIni(file("b.ini"), U("S"), U("k"), U("v"));
  EXPECT_EQ(LireFichierIniDefaut(file("b.ini"), U("S"), U("k"), U("d")), U("v"));
  EXPECT_EQ(LireFichierIniDefaut(file("b.ini"), U("S"), U("autre"), U("d")), U("d"));
  // The read just above wrote its default into the existing file, which a fresh object now finds.
  EXPECT_EQ(IniFile(file("b.ini")).readString(U("S"), U("autre"), QString()), U("d"));
  EcrireFichierIni(file("no/such/folder/c.ini"), U("S"), U("k"), U("v"));  // no exception
  EXPECT_FALSE(QFile::exists(file("no/such/folder/c.ini")));
}

TEST_F(Ini, Utf8FilesStayUtf8) {
  QFile f(file("u.ini"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(U("[S]\r\nnom=Zoé\r\n").toUtf8());
  f.close();
  IniFile ini(file("u.ini"));
  EXPECT_EQ(ini.readString(U("S"), U("nom"), QString()), U("Zoé"));
  // The added "ç" must be encoded like the rest of the file, which has no byte order mark to
  // announce UTF-8.
  ini.writeString(U("S"), U("ville"), U("Besançon"));
  EXPECT_EQ(readFile(file("u.ini")), U("[S]\r\nnom=Zoé\r\nville=Besançon\r\n").toUtf8());
}
}  // namespace
