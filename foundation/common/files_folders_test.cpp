/*
 * Checks the file routines against real files in a temporary folder, plus the path and
 * special-folder functions on their own. The fixture gives each test a new folder, and its helpers
 * turn short names into full paths and back. The copy tests compare the destination's bytes after
 * a success, a refusal and a failure, using a device that breaks off partway and a set of other
 * names for one file. The remaining tests cover sizes, text encodings, error messages, searches
 * and deletion.
 */
#include "foundation/common/files_folders.h"
#include "foundation/common/delimited_text.h"
#include "platform/base/errors.h"
#include "platform/base/win1252.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>

namespace {
// Makes the parent folders too, so a test can write "data/d.txt" directly. A failed ASSERT leaves
// this helper alone: the failure is recorded, but the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  // A file that cannot be opened reads as empty, so this cannot tell a missing file from an empty
  // one; tests that care check existence separately.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// GoogleTest builds a new fixture for each test, so no files carry over from one to the next, and
// QTemporaryDir deletes its folder when the fixture goes.
class FilesFolders : public ::testing::Test {
protected:
  QString path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
  // Removes the temporary folder's path, different at each run, so that results can be compared
  // with fixed names. The order is kept, which lets tests check the sorting as well.
  QStringList relative(const QStringList& paths) const {
    QStringList out;
    for (const QString& p : paths) out.append(QDir(dir.path()).relativeFilePath(p));
    return out;
  }
  QTemporaryDir dir;
};

TEST(Paths, ConcatChemin) {
  const struct { const char* folder; const char* name; const char* out; } cases[] = {
      {"", "a.txt", "a.txt"}, {"/x", "", "/x"}, {"/x", "a.txt", "/x/a.txt"}, {"/x/", "a.txt", "/x/a.txt"},
      {"C:\\x\\", "a.txt", "C:\\x\\a.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(ConcatChemin(U(c.folder), U(c.name)), U(c.out));
  }
  // One of each dropped character sits between the letters, while ':' and '*' come through.
  EXPECT_EQ(NomFichierValide(U("a\"b/c<d>e?f\\g|h:i*j")), U("abcdefgh:i*j"));
  EXPECT_TRUE(GetDossierProgramme().endsWith(QLatin1Char('/')));
  EXPECT_EQ(CheminProgramme(U("dbnames.txt")), GetDossierProgramme() + U("dbnames.txt"));
  // Ties the test to the name of its own executable; renaming that program breaks this line and
  // the CheminAppData check in SpecialFolders.
  EXPECT_EQ(GetNomProgramme(), U("foundation_common_tests"));
}

TEST(Paths, SpecialFolders) {
  EXPECT_EQ(GetDossierSysteme(7), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
  // 99 is beyond the last kind, 26, and falls back to the desktop, which is also kind 7.
  EXPECT_EQ(GetDossierSysteme(99), GetDossierSysteme(7));
  EXPECT_EQ(GetDossierSysteme(14), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  EXPECT_EQ(GetDossierSysteme(22), GetDossierSysteme(14));
  EXPECT_EQ(GetDossierSysteme(0), QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
  EXPECT_EQ(GetDossierSysteme(13), QString());  // no network neighbourhood here
  // With `create` the folder is really made under the user's data folder, not in a temporary one.
  // The file itself is not created, so the checks look at the path and at its folder.
  const QString appData = CheminAppData(U("journal.log"), QString(), true);
  EXPECT_EQ(appData, GetDossierSysteme(0) + U("/foundation_common_tests/journal.log"));
  EXPECT_TRUE(QFileInfo(QFileInfo(appData).absolutePath()).isDir());
  // Without `create` this builds the path alone; "sous" takes the place of the program's name.
  EXPECT_EQ(CheminAppData(U("a"), U("sous")), GetDossierSysteme(0) + U("/sous/a"));
}

TEST_F(FilesFolders, CopieFichier) {
  writeFile(path("src.txt"), "one");
  // Neither "new" nor "deep" exists yet, so this also proves that the target's folders are made.
  CopieFichier(path("src.txt"), path("new/deep/dst.txt"), false);
  EXPECT_EQ(readFile(path("new/deep/dst.txt")), QByteArray("one"));
  // The source now differs from the target, so the reads below show whether the refused copy or
  // the allowed one wrote anything.
  writeFile(path("src.txt"), "two");
  try {
    CopieFichier(path("src.txt"), path("new/deep/dst.txt"), false);
    FAIL() << "an existing target must not be replaced";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Impossible de copier le fichier ") + path("src.txt") + U(" vers ") + path("new/deep/dst.txt"));
  }
  EXPECT_EQ(readFile(path("new/deep/dst.txt")), QByteArray("one"));
  CopieFichier(path("src.txt"), path("new/deep/dst.txt"), true);
  EXPECT_EQ(readFile(path("new/deep/dst.txt")), QByteArray("two"));
  EXPECT_THROW(CopieFichier(path("missing.txt"), path("x.txt"), true), Error);
}

// A copy that cannot complete leaves the destination byte for byte as it was.
TEST_F(FilesFolders, CopieFichierNeverLosesItsTarget) {
  writeFile(path("live.gdb"), "the live database");
  try {
    CopieFichier(path("wrong-name.gdb"), path("live.gdb"), true);
    FAIL() << "a missing source must raise";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Impossible de copier le fichier ") + path("wrong-name.gdb") + U(" vers ") + path("live.gdb"));
  }
  EXPECT_EQ(readFile(path("live.gdb")), QByteArray("the live database"));
  // A folder given as the source.
  QDir().mkpath(path("folder"));
  // A folder passes the existence test in CopyFileSafely and is refused by the isDir test after
  // it.
  EXPECT_THROW(CopieFichier(path("folder"), path("live.gdb"), true), Error);
  EXPECT_EQ(readFile(path("live.gdb")), QByteArray("the live database"));
  // Nothing is left beside it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{U("live.gdb")});
}

TEST_F(FilesFolders, CopieFichierKeepsTheTargetsPermissions) {
  writeFile(path("src"), "new");
  writeFile(path("dst"), "old");
  // Narrows the old target to its owner so that its mode can differ from that of the source, which
  // is created with the default permissions. The checks after the copy then show which of the two
  // was kept.
  QFile::setPermissions(path("dst"), QFile::ReadOwner | QFile::WriteOwner);
  CopieFichier(path("src"), path("dst"), true);
  EXPECT_EQ(readFile(path("dst")), QByteArray("new"));
  const QFile::Permissions kept = QFile::permissions(path("dst"));
  EXPECT_TRUE(kept.testFlags(QFile::ReadOwner | QFile::WriteOwner));
  EXPECT_FALSE(kept & (QFile::ReadGroup | QFile::ReadOther));
  // A destination reached through a link is replaced, the link kept.
  ASSERT_TRUE(QFile::link(path("dst"), path("dst-link")));
  writeFile(path("src"), "newer");
  CopieFichier(path("src"), path("dst-link"), true);
  EXPECT_TRUE(QFileInfo(path("dst-link")).isSymLink());
  EXPECT_EQ(readFile(path("dst")), QByteArray("newer"));
}

namespace {
// A source that gives `good` bytes, then fails as a disk read error would.
class FailingDevice : public QIODevice {
public:
  // Opens itself, because CopyDeviceToFile expects a source that is already open.
  explicit FailingDevice(qint64 good) : good_(good) { open(QIODevice::ReadOnly); }
protected:
  qint64 readData(char* data, qint64 max) override {
    // The failure comes on the read after the last good byte, not in place of it, so the copy has
    // already written data when it learns of the error. The text set here is what CopyDeviceToFile
    // reports.
    if (given_ >= good_) {
      setErrorString(QStringLiteral("Erreur d'entrée/sortie"));
      return -1;
    }
    // Gives no more than what is left: with 600 KB good and reads of 256 KB, the blocks are 256,
    // 256 and 88 KB.
    const qint64 n = qMin(max, good_ - given_);
    std::fill(data, data + n, 'x');
    given_ += n;
    return n;
  }
  // QIODevice declares this pure virtual, so it must exist for the class to be usable; the device
  // is opened for reading alone.
  qint64 writeData(const char*, qint64) override { return -1; }
private:
  qint64 good_;
  qint64 given_ = 0;
};
}  // namespace

TEST_F(FilesFolders, ASourceFailingMidReadLeavesTheTargetAsItWas) {
  writeFile(path("live.gdb"), "the live database");
  FailingDevice source(600 * 1024);  // past the first blocks
  const CopyResult r = CopyDeviceToFile(source, path("live.gdb"), true, QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_EQ(r.outcome, CopyOutcome::Failed);
  // Looks for the text inside the error, since the destination's path is added after it.
  EXPECT_TRUE(r.error.contains(U("Erreur d'entrée/sortie"))) << r.error.toStdString();
  EXPECT_EQ(readFile(path("live.gdb")), QByteArray("the live database"));
  // The listing would also show a temporary file left beside the target, not just a damaged
  // target.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{U("live.gdb")});
  // Without a previous file, none is left behind.
  FailingDevice again(10);
  EXPECT_EQ(CopyDeviceToFile(again, path("new.gdb"), true, QFile::ReadOwner).outcome, CopyOutcome::Failed);
  EXPECT_FALSE(QFile::exists(path("new.gdb")));
}

// The same file reached by another name is never copied onto itself (the
// old copy removed the target first: the source with it).
struct SelfCopyCase {
  // Becomes the last part of the test's name, so it must be unique and hold letters, digits or
  // underscores, with no spaces or dashes.
  const char* name;
  const char* target;  // relative to the folder holding "a.txt"
};
// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in a
// second ::testing::Test base beside the one FilesFolders already has.
class FilesFoldersSelfCopy : public FilesFolders, public ::testing::WithParamInterface<SelfCopyCase> {};

TEST_P(FilesFoldersSelfCopy, IsRefusedAndTheSourceStays) {
  writeFile(path("a.txt"), "precious");
  QFile::link(path("a.txt"), path("link-to-a"));
  // "sub/../a.txt" resolves on disk only if "sub" exists; without it stat would fail and the two
  // names would count as different files.
  QDir().mkpath(path("sub"));
  const QString target = path(QString::fromUtf8(GetParam().target));
  // `overwrite` is true, so the refusal comes from the same-file test and not from the target
  // being there.
  EXPECT_EQ(CopyFileSafely(path("a.txt"), target, true).outcome, CopyOutcome::SameFile);
  EXPECT_THROW(CopieFichier(path("a.txt"), target, true), Error);
  EXPECT_EQ(readFile(path("a.txt")), QByteArray("precious"));
}

INSTANTIATE_TEST_SUITE_P(Names, FilesFoldersSelfCopy,
                         ::testing::Values(SelfCopyCase{"SameName", "a.txt"}, SelfCopyCase{"DotSlash", "./a.txt"},
                                           SelfCopyCase{"ThroughParent", "sub/../a.txt"},
                                           SelfCopyCase{"SymbolicLink", "link-to-a"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesFolders, SizesAndEmptyFiles) {
  EXPECT_EQ(TailleFichier(QString()), 0);
  EXPECT_EQ(TailleFichier(path("missing")), 0);
  writeFile(path("five"), "12345");
  EXPECT_EQ(TailleFichier(path("five")), 5);
  // Called on a file that holds five bytes, to show that an existing file is emptied rather than
  // refused.
  CreerFichierVide(path("five"));
  EXPECT_EQ(TailleFichier(path("five")), 0);
  EXPECT_TRUE(QFile::exists(path("five")));
}

TEST_F(FilesFolders, AjouteLignesFichierWritesAnsiWithCrLf) {
  // An empty list must not even create the file.
  AjouteLignesFichier(path("log.txt"), {});
  EXPECT_FALSE(QFile::exists(path("log.txt")));
  AjouteLignesFichier(path("log.txt"), {U("élève")});
  AjouteLignesFichier(path("log.txt"), {U("a"), U("€")});
  // In Windows-1252 each accented letter is one byte, é being E9 and è E8, and the euro sign is
  // 80; UTF-8 would take two or three. The first line is still there after the second call, which
  // shows that it appends.
  EXPECT_EQ(readFile(path("log.txt")), QByteArray("\xE9l\xE8ve\r\na\r\n\x80\r\n"));
  // Unlike CopieFichier, this does not make missing folders.
  EXPECT_THROW(AjouteLignesFichier(path("no/such/folder/x.txt"), {U("x")}), Error);
}

// A file that cannot be made says why in the user's words, whichever
// writer was asked.
TEST_F(FilesFolders, AFileThatCannotBeMadeSaysWhyInFrench) {
  const QString absent = path("no/such/folder/x.txt");
  // Each entry pairs the start of the expected message with the call that must raise it. The calls
  // share one path whose folder does not exist, so the reason at the end is the same for all of
  // them.
  const struct {
    const char* debut;
    std::function<void()> ecrire;
  } cas[] = {
      {"Impossible de créer le fichier ", [&] { CreerFichierVide(absent); }},
      {"Impossible d'ouvrir le fichier ", [&] { AjouteLignesFichier(absent, {U("x")}); }},
      {"Impossible de créer le fichier ", [&] { DelimitedWriter w(absent, QLatin1Char(';')); }},
  };
  int vus = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.debut);
    try {
      c.ecrire();
      ADD_FAILURE() << "no exception";
    } catch (const Error& e) {
      // Compares the whole message: opening words, path, then reason. A system text in another
      // language, or one added after it, would fail.
      EXPECT_EQ(e.message(), U(c.debut) + absent + U(" : le dossier n'existe pas"));
    }
    ++vus;
  }
  EXPECT_EQ(vus, 3);
}

TEST_F(FilesFolders, ChargeFichierTexteUtf8TakesEachLineAsItCan) {
  // One file with a UTF-8 line after a byte order mark, a Windows-1252 line, an empty line and a
  // last line without a break. In "Noël" the single byte EB followed by 'l' is not valid UTF-8, so
  // that line falls back to Windows-1252. The mark must not show up in "Zoé".
  writeFile(path("mixed.txt"), QByteArray("\xEF\xBB\xBF") + U("Zoé").toUtf8() + "\r\n" + Win1252::encode(U("Noël")) + "\n\nfin");
  EXPECT_EQ(ChargeFichierTexteUtf8(path("mixed.txt")), (QStringList{U("Zoé"), U("Noël"), QString(), U("fin")}));
  EXPECT_TRUE(ChargeFichierTexteUtf8(path("missing.txt")).isEmpty());
  // Has CR LF, LF and a lone CR, and ends with a break that must not add a fifth entry.
  EXPECT_EQ(DecoupeLignes("a\r\nb\nc\rd\r\n"), (QList<QByteArray>{"a", "b", "c", "d"}));
}

TEST_F(FilesFolders, SearchesByMaskAndByExtension) {
  writeFile(path("a.txt"), "");
  writeFile(path("B.TXT"), "");
  writeFile(path("c.csv"), "");
  writeFile(path("data/d.txt"), "");
  writeFile(path("notes.txt/e.txt"), "");  // a folder whose name matches the mask
  // "data" does not match "*.txt", so d.txt is not found, while the folder "notes.txt" is entered
  // for e.txt without being listed itself. Matching and sorting ignore case, which puts B.TXT
  // second.
  EXPECT_EQ(relative(ListeFichiersMasque(dir.path(), U("*.txt"), true)),
            (QStringList{U("a.txt"), U("B.TXT"), U("notes.txt/e.txt")}));
  EXPECT_EQ(relative(ListeFichiersMasque(dir.path(), U("*.txt"), false)), (QStringList{U("a.txt"), U("B.TXT")}));
  // The same tree by extension: every sub-folder is entered, so data/d.txt now appears, and ".TXT"
  // finds names in either case.
  EXPECT_EQ(relative(ListeFichiersExtensions(dir.path(), {U(".TXT")}, true)),
            (QStringList{U("a.txt"), U("B.TXT"), U("data/d.txt"), U("notes.txt/e.txt")}));
  EXPECT_EQ(relative(ListeFichiersExtensions(dir.path(), {}, false)), (QStringList{U("a.txt"), U("B.TXT"), U("c.csv")}));
  QStringList appended{U("kept")};
  ChercheFichiersExtensions(dir.path(), appended, {U(".csv")}, false);
  // "kept" and c.csv: the search adds to the caller's list and does not clear it.
  EXPECT_EQ(appended.size(), 2);

  SupprimeFichiersMasque(dir.path(), true, U("*.txt"));
  // The deletion follows the mask search, so data/d.txt survives for the same reason it was not
  // listed above.
  EXPECT_EQ(relative(ListeFichiersExtensions(dir.path(), {}, true)), (QStringList{U("c.csv"), U("data/d.txt")}));
}

TEST_F(FilesFolders, SupprimeDossier) {
  writeFile(path("tree/sub/x.txt"), "x");
  EXPECT_TRUE(SupprimeDossier(path("tree")));
  EXPECT_FALSE(QFileInfo::exists(path("tree")));
  writeFile(path("single.txt"), "x");
  EXPECT_TRUE(SupprimeDossier(path("single.txt")));
  // Nothing at that path gives false, not an exception.
  EXPECT_FALSE(SupprimeDossier(path("missing")));
}
}  // namespace
