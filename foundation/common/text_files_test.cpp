/*
 * Tests the text file functions on real files, in a temporary folder created by each test and
 * removed at its end. The write cases share one parameterized test: each calls its own writer,
 * then the raw bytes are read back with LireFichierOctets, so encoding, byte-order mark and line
 * ends are checked exactly. The other tests cover replacement, the error for a missing folder, the
 * round trip through LireFichierTexte and files whose lines differ in encoding.
 */
#include "foundation/common/text_files.h"
#include "platform/base/errors.h"
#include "platform/base/win1252.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {
struct WriteCase {
  const char* name;
  std::function<void(const QString& fileName)> write;
  // Bytes as stored, not decoded text, so a wrong encoding or a bare LF shows. The null array of
  // the case without lines compares equal to an empty file's contents.
  QByteArray expected;
};

class TextFileWrite : public ::testing::TestWithParam<WriteCase> {};

// Each way of writing a whole text file, with the bytes another program gets.
TEST_P(TextFileWrite, GivesTheBytesOtherProgramsRead) {
  QTemporaryDir dir;
  const QString name = dir.filePath(U("sortie.txt"));
  GetParam().write(name);
  EXPECT_EQ(LireFichierOctets(name), GetParam().expected);
}

// Some literals are cut before a or b because a \x escape takes every hexadecimal digit that
// follows it. The case name becomes part of the test name, so it must be unique and hold only
// ASCII letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFileWrite,
    ::testing::Values(
        WriteCase{"LinesInWindows1252",
                  [](const QString& f) { EcrireLignesFichier(f, {U("Élève"), U("Noël;€")}); },
                  QByteArray("\xC9l\xE8ve\r\nNo\xEBl;\x80\r\n")},
        WriteCase{"LinesKeepABreakInsideAField",
                  [](const QString& f) { EcrireLignesFichier(f, {U("\"a\nb\";c")}); },
                  QByteArray("\"a\nb\";c\r\n")},
        WriteCase{"NoLinesIsAnEmptyFile", [](const QString& f) { EcrireLignesFichier(f, {}); }, QByteArray()},
        WriteCase{"CharacterWindows1252LacksBecomesAQuestionMark",
                  [](const QString& f) { EcrireLignesFichier(f, {U("a→b")}); }, QByteArray("a?b\r\n")},
        WriteCase{"LinesInUtf8",
                  [](const QString& f) { EcrireLignesFichier(f, {U("a→b")}, EncodageFichier::Utf8); },
                  QByteArray("a\xE2\x86\x92" "b\r\n")},
        WriteCase{"LinesInUtf8BehindItsMark",
                  [](const QString& f) { EcrireLignesFichier(f, {U("é")}, EncodageFichier::Utf8AvecBom); },
                  QByteArray("\xEF\xBB\xBF\xC3\xA9\r\n")},
        WriteCase{"EveryLineEndBecomesCrLf",
                  [](const QString& f) { EcrireFichierCrLf(f, U("a\nb\r\nc\rd"), EncodageFichier::Windows1252); },
                  QByteArray("a\r\nb\r\nc\r\nd")},
        WriteCase{"WindowTextInWindows1252WhenItFits",
                  [](const QString& f) { EcrireFichierTexte(f, U("ligne 1\nélève")); },
                  QByteArray("ligne 1\r\n\xE9l\xE8ve")},
        WriteCase{"WindowTextInUtf8RatherThanLoseACharacter",
                  [](const QString& f) { EcrireFichierTexte(f, U("a→b\n")); },
                  QByteArray("\xEF\xBB\xBF" "a\xE2\x86\x92" "b\r\n")},
        WriteCase{"WindowTextReadFromUtf8StaysUtf8",
                  [](const QString& f) { EcrireFichierTexte(f, U("é"), true); },
                  QByteArray("\xEF\xBB\xBF\xC3\xA9")}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST(TextFileWrite, ReplacesTheWholeFile) {
  QTemporaryDir dir;
  const QString name = dir.filePath(U("sortie.txt"));
  EcrireLignesFichier(name, {U("une ligne bien plus longue que la suivante")});
  // The second text is shorter: writing over the old bytes without truncating would leave the end
  // of the first line behind.
  EcrireLignesFichier(name, {U("court")});
  EXPECT_EQ(LireFichierOctets(name), QByteArray("court\r\n"));
  // Nothing of the temporary file the write goes through stays beside it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{U("sortie.txt")});
}

TEST(TextFileWrite, SaysWhichFileItCouldNotWrite) {
  QTemporaryDir dir;
  // The folder absent is never created, so the write has nowhere to put its file.
  const QString name = dir.filePath(U("absent/sortie.txt"));
  try {
    EcrireLignesFichier(name, {U("x")});
    FAIL() << "no exception";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().startsWith(U("Impossible d'écrire le fichier ") + name + U(" : "))) << e.message().toStdString();
    // The cause in the user's words, not the system's English.
    EXPECT_EQ(e.message(), U("Impossible d'écrire le fichier ") + name + U(" : le dossier n'existe pas"));
  }
  EXPECT_FALSE(QFile::exists(name));
}

// What is written comes back as it was, whichever encoding was chosen.
TEST(TextFileWrite, ReadsBackWhatItWrote) {
  QTemporaryDir dir;
  const QString name = dir.filePath(U("aller-retour.txt"));
  // The text fits Windows-1252, so the flag alone decides: false gives Windows-1252, true gives
  // UTF-8 behind its mark.
  for (bool utf8 : {false, true}) {
    EcrireFichierTexte(name, U("Élève\nfin"), utf8);
    const FichierTexte back = LireFichierTexte(name);
    // The file holds CR LF, yet the text comes back with LF, as it was given.
    EXPECT_EQ(back.texte, U("Élève\nfin"));
    EXPECT_EQ(back.utf8, utf8);
  }
}
// A UTF-8 file with one Windows-1252 line (two programs wrote it): each
// line comes back whole.
TEST(TextFileRead, EachLineInItsOwnEncoding) {
  QTemporaryDir dir;
  const QString name = dir.filePath(U("mixte.csv"));
  // The ASCII line reads the same in both encodings. In the Windows-1252 line, é is the byte E9
  // followed by l, which no UTF-8 sequence allows, so that line alone falls back.
  const QByteArray octets = U("Élodie;Zoé\r\n").toUtf8() + Win1252::encode(U("Hélène;Noël\r\n")) + QByteArray("ASCII\r\n") +
                            U("Ève").toUtf8();
  EcrireFichierOctets(name, octets);
  const FichierTexte lu = LireFichierTexte(name);
  EXPECT_EQ(lu.texte, U("Élodie;Zoé\nHélène;Noël\nASCII\nÈve"));
  EXPECT_TRUE(lu.utf8);
  // Without any UTF-8 line the flag stays false, and the final CR LF comes back as a final LF.
  EcrireFichierOctets(name, Win1252::encode(U("Hélène\r\nNoël\r\n")));
  EXPECT_EQ(LireFichierTexte(name).texte, U("Hélène\nNoël\n"));
  EXPECT_FALSE(LireFichierTexte(name).utf8);
}
// A Windows-1252 line whose last letter is accented (an LF file, or the
// last line without an end): its last byte opens a UTF-8 sequence that never
// comes; the letter is kept.
TEST(TextFileRead, AWindows1252LineEndingWithAnAccentKeepsIt) {
  QTemporaryDir dir;
  const QString name = dir.filePath(U("fin.csv"));
  // Both situations are covered: the first é is followed by LF, the second by the end of the file.
  // Its byte E9 announces a three-byte sequence in UTF-8.
  EcrireFichierOctets(name, Win1252::encode(U("DUPONT;Chloé\nMARTIN;René")));
  EXPECT_EQ(LireFichierTexte(name).texte, U("DUPONT;Chloé\nMARTIN;René"));
}
}  // namespace
