/*
 * Pins down the string rules used when choosing a database: how a choice is described, labelled,
 * named for a copy, redirected to another file and reached through a server. Each block pairs a
 * case struct with a parameterised suite, whose table feeds one rule and compares the answer with
 * the expected text or decision. Inputs are plain strings, and the one question about existing
 * files is passed in as a callback, so no test sets up a file or a database. Windows and Linux
 * spellings sit side by side in the tables because both must be understood whatever system runs
 * the tests.
 */
#include "app/session/db_chooser_rules.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_support.h"
#include <QtCore/QSet>
#include <gtest/gtest.h>

using namespace DbChooserRules;

namespace {
struct DescriptionCase {
  const char* name;
  QString comment;
  int type, trimestre, an;
  // QString equality treats null and empty alike, so a case expecting QString() accepts either.
  QString expected;
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// its type. A failure then prints the case name instead of the raw bytes of the struct.
void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.name; }
class ChooserDescription : public ::testing::TestWithParam<DescriptionCase> {};
TEST_P(ChooserDescription, Describes) {
  const auto& c = GetParam();
  EXPECT_EQ(Description(c.comment, c.type, c.trimestre, c.an), c.expected);
}
// A comment wins whatever the type. Without one, type 1 builds its text from the quarter and year,
// so 2 and 2023 give "Cloture T2 2023", while type 2 gives nothing. The lambda turns the case name
// into the test name, so names must be unique in a table and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooserDescription,
    ::testing::Values(DescriptionCase{"Comment", U("Clôture mois 12"), 2, 0, 2024, U("Clôture mois 12")},
                      DescriptionCase{"CommentWinsOverClosing", U("avant import"), 1, 2, 2023, U("avant import")},
                      DescriptionCase{"ClosingWithoutComment", QString(), 1, 2, 2023, U("Cloture T2 2023")},
                      DescriptionCase{"OtherTypeWithoutComment", QString(), 2, 2, 2023, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// Shared by the two suites that turn a path into a short text.
struct PathCase {
  const char* name;
  QString path;
  QString expected;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class ChooserCopyName : public ::testing::TestWithParam<PathCase> {};
// A file under a closing folder keeps its last three path parts joined by dots, because closings
// share the name data.gdb and would collide in one folder. The folder is recognised in either case
// and keeps its own spelling. Other files keep just their name.
TEST_P(ChooserCopyName, NamesTheCopy) { EXPECT_EQ(CopyName(GetParam().path), GetParam().expected); }
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooserCopyName,
    ::testing::Values(PathCase{"WindowsClosing", U("D:\\VarnokeCSv2\\cloture\\T1_2023\\data.gdb"),
                               U("cloture.T1_2023.data.gdb")},
                      PathCase{"LinuxClosing", U("/home/u/VarnokeCSv2/Cloture/T1_2023/data.gdb"),
                               U("Cloture.T1_2023.data.gdb")},
                      PathCase{"WindowsPlain", U("E:\\archives\\vieille.gdb"), U("vieille.gdb")},
                      PathCase{"LinuxPlain", U("/media/cle/vieille.gdb"), U("vieille.gdb")}),
    [](const auto& info) { return std::string(info.param.name); });

class ChooserClosingLabel : public ::testing::TestWithParam<PathCase> {};
// The label comes from the folder holding the file, not from the file:
// D:\x\cloture\T2_2023\DATA.GDB gives "Cloture T2_2023".
TEST_P(ChooserClosingLabel, NamesTheFolder) { EXPECT_EQ(ClosingLabel(GetParam().path), GetParam().expected); }
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooserClosingLabel,
    ::testing::Values(PathCase{"Linux", U("/x/cloture/T1_2023/data.gdb"), U("Cloture T1_2023")},
                      PathCase{"Windows", U("D:\\x\\cloture\\T2_2023\\DATA.GDB"), U("Cloture T2_2023")}),
    [](const auto& info) { return std::string(info.param.name); });

// The relative path takes the place of the file name at the end of the connection; server, port
// and folder stay as they were.
struct SubstituteCase {
  const char* name;
  QString connection;
  QString relative;
  QString expected;
};
void PrintTo(const SubstituteCase& c, std::ostream* os) { *os << c.name; }
class ChooserSubstitute : public ::testing::TestWithParam<SubstituteCase> {};
TEST_P(ChooserSubstitute, PointsAtTheOtherFile) {
  const auto& c = GetParam();
  EXPECT_EQ(Substitute(c.connection, c.relative), c.expected);
}
// Separators follow the connection, not the relative path: "srv:D:\base\data.gdb" with
// "cloture/T1_2023/data.gdb" comes out with backslashes, and a Linux server turns
// "Restauration\x.gdb" the other way.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooserSubstitute,
    ::testing::Values(
        SubstituteCase{"DriveServerUpperCase", U("srv:D:\\VarnokeCSv2\\database\\DATA.GDB"),
                       U("Restauration\\cloture.T1_2023.data.gdb"),
                       U("srv:D:\\VarnokeCSv2\\database\\Restauration\\cloture.T1_2023.data.gdb")},
        SubstituteCase{"DriveServerLinuxRelative", U("srv:D:\\base\\data.gdb"), U("cloture/T1_2023/data.gdb"),
                       U("srv:D:\\base\\cloture\\T1_2023\\data.gdb")},
        SubstituteCase{"LinuxServer", U("srv/3051:/var/lib/varnoke/DATA.GDB"), U("Restauration\\x.gdb"),
                       U("srv/3051:/var/lib/varnoke/Restauration/x.gdb")},
        SubstituteCase{"LinuxLocal", U("/home/u/database/Data.Gdb"), U("cloture\\T1\\data.gdb"),
                       U("/home/u/database/cloture/T1/data.gdb")},
        // Another file name: the live database is never what comes out.
        SubstituteCase{"OtherFileName", U("srv:D:\\base\\ecole.fdb"), U("Restauration\\x.gdb"),
                       U("srv:D:\\base\\Restauration\\x.gdb")},
        SubstituteCase{"OtherFileNameLinux", U("srv:/var/db/ecole.fdb"), U("Restauration\\x.gdb"),
                       U("srv:/var/db/Restauration/x.gdb")}),
    [](const auto& info) { return std::string(info.param.name); });

struct CopyCase {
  const char* name;
  QString server;
  QString path;
  bool expected;
};
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }
class ChooserNeedsCopy : public ::testing::TestWithParam<CopyCase> {};
TEST_P(ChooserNeedsCopy, Decides) {
  const auto& c = GetParam();
  EXPECT_EQ(NeedsCopy(c.server, c.path), c.expected);
}
// A copy is needed when the server is another machine and the path is a plain one. The colon of a
// drive letter must not pass for a server prefix: "D:\cloture" needs a copy, "srv:D:\cloture" does
// not. A path holding the host name, such as a mount under /mnt/intendance, counts as already on
// the server, and the port in "intendance/3051" is left out of that match.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooserNeedsCopy,
    ::testing::Values(CopyCase{"NoServer", QString(), U("/home/u/cloture/T1/data.gdb"), false},
                      CopyCase{"Localhost", U("localhost"), U("/home/u/cloture/T1/data.gdb"), false},
                      CopyCase{"Loopback", U("127.0.0.1"), U("D:\\cloture\\T1\\data.gdb"), false},
                      CopyCase{"RemoteLinuxPath", U("srv"), U("/home/u/cloture/T1/data.gdb"), true},
                      CopyCase{"RemoteDrivePath", U("srv/3051"), U("D:\\cloture\\T1\\data.gdb"), true},
                      CopyCase{"RemoteConnectionString", U("srv"), U("srv:D:\\cloture\\T1\\data.gdb"), false},
                      CopyCase{"OtherServerString", U("srv"), U("autre:/var/db/data.gdb"), false},
                      CopyCase{"PathHoldsTheHost", U("intendance/3051"), U("/mnt/intendance/VarnokeCSv2/x.gdb"),
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

struct FinalCase {
  const char* name;
  QString wanted;
  QStringList taken;
  QString expected;
};
void PrintTo(const FinalCase& c, std::ostream* os) { *os << c.name; }
class ChooserFinalName : public ::testing::TestWithParam<FinalCase> {};
TEST_P(ChooserFinalName, AvoidsTakenNames) {
  const auto& c = GetParam();
  // Stands for the content of the destination folder. Lookup is exact, so the case of a name
  // matters here.
  const QSet<QString> taken(c.taken.begin(), c.taken.end());
  EXPECT_EQ(FinalName(c.wanted, [&](const QString& n) { return taken.contains(n); }), c.expected);
}
// The number goes before the last extension and starts at 2. With a.GDB and a_2.GDB taken, the
// search moves on to a_3.GDB. A name without extension gets the number at its end.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooserFinalName,
    ::testing::Values(FinalCase{"Free", U("cloture.T1_2023.data.gdb"), {}, U("cloture.T1_2023.data.gdb")},
                      FinalCase{"Taken", U("cloture.T1_2023.data.gdb"), {U("cloture.T1_2023.data.gdb")},
                                U("cloture.T1_2023.data_2.gdb")},
                      FinalCase{"TwiceTaken", U("a.GDB"), {U("a.GDB"), U("a_2.GDB")}, U("a_3.GDB")},
                      FinalCase{"NoExtension", U("base"), {U("base")}, U("base_2")}),
    [](const auto& info) { return std::string(info.param.name); });

struct SavedCase {
  const char* name;
  QString fileName;
  QString server;
  QString expected;
};
void PrintTo(const SavedCase& c, std::ostream* os) { *os << c.name; }
class ChooserBaseSavedPath : public ::testing::TestWithParam<SavedCase> {};
TEST_P(ChooserBaseSavedPath, ReachesTheFileThroughTheServer) {
  const auto& c = GetParam();
  EXPECT_EQ(BaseSavedPath(c.fileName, c.server), c.expected);
}
// The server, port included, is put in front only when there is one and the path does not name a
// server already; otherwise "srv:D:\save\a.gdb" would become "srv:srv:D:\save\a.gdb".
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooserBaseSavedPath,
    ::testing::Values(SavedCase{"DriveNoServer", U("D:\\save\\a.gdb"), QString(), U("D:\\save\\a.gdb")},
                      SavedCase{"DriveWithServer", U("D:\\save\\a.gdb"), U("srv"), U("srv:D:\\save\\a.gdb")},
                      SavedCase{"LinuxWithServer", U("/var/save/a.gdb"), U("srv/3051"), U("srv/3051:/var/save/a.gdb")},
                      SavedCase{"AlreadyAConnection", U("srv:D:\\save\\a.gdb"), U("srv"), U("srv:D:\\save\\a.gdb")}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
