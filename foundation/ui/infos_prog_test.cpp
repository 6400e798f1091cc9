/*
 * Checks the conversion of version texts to numbers and back, then the recording and the warning
 * against a test database. The conversion tests run without a database, from a table of texts and
 * expected numbers. The database tests share a fixture that builds a TInfosProg for this computer,
 * overrides its Version to simulate older or newer programs, and reads the rows back after
 * Controler. Queued answers stand for the user's clicks, and the list of messages shown proves
 * whether a question was asked.
 */
#include "foundation/ui/infos_prog.h"
#include "foundation/common/workstation.h"
#include "platform/base/user_interaction.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/recording_user_interaction.h"
#include <gtest/gtest.h>

namespace {
struct VersionCase {
  const char* text;
  int number;
};

// GoogleTest finds this by overload and prints the version text, rather than raw bytes, as the
// parameter of a case.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class NumeroVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(NumeroVersion, ReadsTheFourNumbers) {
  EXPECT_EQ(TInfosProg::NumeroVersion(QString::fromLatin1(GetParam().text)), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(Versions, NumeroVersion,
                         ::testing::Values(VersionCase{"4.3.0.0", 403000000}, VersionCase{"4.2.10.0", 402100000},
                                           VersionCase{"4.2.1.5", 402010005}, VersionCase{"2.0.0.1", 200000001},
                                           VersionCase{"4.2", 402000000}, VersionCase{" 3.1.0.12 ", 301000012},
                                           // Parts above their range count as their maximum.
                                           VersionCase{"4.100.0.0", 499000000}, VersionCase{"25.0.0.0", 2000000000},
                                           VersionCase{"99.99.99.99999", 2099999999},
                                           VersionCase{"", 0}, VersionCase{"4.x.1.0", 0}, VersionCase{"4..1.0", 0},
                                           VersionCase{"1.2.3.4.5", 0}, VersionCase{"-4.2.0.0", 0},
                                           VersionCase{"File not found", 0}));

TEST(Versions, CompareInTheOrderOfTheirNumbersAndReadBack) {
  EXPECT_GT(TInfosProg::NumeroVersion("4.3.0.0"), TInfosProg::NumeroVersion("4.2.10.0"));
  EXPECT_GT(TInfosProg::NumeroVersion("4.2.10.0"), TInfosProg::NumeroVersion("4.2.9.99"));
  // The tightest boundary between two majors: 1000000000 against 999999999, a difference of one.
  EXPECT_GT(TInfosProg::NumeroVersion("10.0.0.0"), TInfosProg::NumeroVersion("9.99.99.9999"));
  EXPECT_EQ(TInfosProg::TexteVersion(TInfosProg::NumeroVersion("4.2.10.7")), "4.2.10.7");
  // A number written by an older client (digits run together) is shown as it is.
  EXPECT_EQ(TInfosProg::TexteVersion(4215), "4215");
  // The running program's own version, from the build.
  EXPECT_EQ(TInfosProg().Version, TInfosProg::NumeroVersion(GetVersionProgramme()));
  EXPECT_GT(TInfosProg().Version, 0);
}

// The program and computer names are the real ones of the test process, so the rows inserted for
// "here" are those Controler looks up. Tests set infos.Version before the call, since the
// constructor puts the running program's own version there.
class InfosProg : public DbTest {
protected:
  // The row of this program on a computer: version and CONTROLE_INACTIVE, or {-1, -1} when none.
  std::pair<int, int> row(const QString& computer) {
    const QVariant v = scalar(QStringLiteral("select VERSION from INFOS_PROGRAMMES where PROG_NAME=? and COMPUTER=?"),
                              {infos.NomProgramme, computer});
    // An invalid value means no row was found, which keeps a missing row distinct from a row
    // holding version 0.
    if (!v.isValid()) return {-1, -1};
    return {v.toInt(), scalar(QStringLiteral("select CONTROLE_INACTIVE from INFOS_PROGRAMMES where PROG_NAME=? and "
                                             "COMPUTER=?"),
                              {infos.NomProgramme, computer})
                           .toInt()};
  }
  void insertRow(const QString& computer, int version, int inactive) {
    // The fixed old date serves as a marker: if it is still there after Controler, the row was not
    // rewritten.
    exec(QStringLiteral("insert into INFOS_PROGRAMMES (PROG_NAME, COMPUTER, VERSION, DATE_MAJ, CONTROLE_INACTIVE) "
                        "values (?, ?, ?, '2020-01-01 10:00:00', ?)"),
         {infos.NomProgramme, computer, version, inactive});
  }

  TInfosProg infos;
  RecordingUserInteraction ui;
  const QString here = GetNomOrdinateur();
};

// With an empty table the highest version is 0, so the check passes without a question and the row
// is inserted with the warning on.
TEST_F(InfosProg, RecordsTheFirstRunOfThisComputer) {
  infos.Version = TInfosProg::NumeroVersion("4.3.0.0");
  EXPECT_TRUE(infos.Controler(*db, false));
  EXPECT_EQ(row(here), std::make_pair(403000000, 0));
  EXPECT_TRUE(scalar(QStringLiteral("select DATE_MAJ from INFOS_PROGRAMMES")).isValid());
  EXPECT_TRUE(ui.shown.isEmpty());
}

// Three calls in a row against a newer version on POSTE-2: yes leaves the flag at 0, no sets it to
// 1 but still answers false, and the third call passes on the flag alone.
TEST_F(InfosProg, WarnsOfANewerVersionElsewhereUntilTheUserSaysNo) {
  insertRow(QStringLiteral("POSTE-2"), TInfosProg::NumeroVersion("4.3.0.0"), 0);
  infos.Version = TInfosProg::NumeroVersion("4.2.10.0");

  ui.answers.push_back(MsgButton::Oui);
  EXPECT_FALSE(infos.Controler(*db, false));
  EXPECT_EQ(infos.VersionMax, 403000000);
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.lastText(),
            QString::fromUtf8("Une version du programme plus récentes (4.3.0.0 au lieu de 4.2.10.0)  est installée sur un "
                              "autre poste. Il est conseillé de mettre à jour la version de ce programme. \r\r"
                              "Voulez-vous de nouveau afficher ce message au prochain lancement ?"));
  // This computer's lower version is recorded although the check answered false: the write comes
  // before the comparison.
  EXPECT_EQ(row(here), std::make_pair(402100000, 0));

  ui.answers.push_back(MsgButton::Non);
  EXPECT_FALSE(infos.Controler(*db, false));
  EXPECT_EQ(row(here).second, 1);

  // Switched off for this computer: no question, and the check passes.
  EXPECT_TRUE(infos.Controler(*db, false));
  // Still the two questions of the first two calls; the third added none.
  EXPECT_EQ(ui.shown.size(), 2);
}

// The silent mode drops only the question: the row is written and the answer stays false.
TEST_F(InfosProg, SilentCheckAsksNothingAndStillAnswersFalse) {
  insertRow(QStringLiteral("POSTE-2"), TInfosProg::NumeroVersion("4.3.0.0"), 0);
  infos.Version = TInfosProg::NumeroVersion("4.2.0.0");
  EXPECT_FALSE(infos.Controler(*db, true));
  EXPECT_TRUE(ui.shown.isEmpty());
  EXPECT_EQ(row(here), std::make_pair(402000000, 0));
}

// The higher version comes from this computer's own row, since the maximum covers it as well. The
// check then passes only when the flag is 1, and neither version, flag nor date changes.
TEST_F(InfosProg, ARowOfAHigherVersionStaysAsItIs) {
  for (int inactive : {0, 1}) {
    // Empties the table so that the second pass does not insert the same program and computer
    // again, and the date query below finds a single row.
    exec(QStringLiteral("delete from INFOS_PROGRAMMES"));
    insertRow(here, TInfosProg::NumeroVersion("4.3.0.0"), inactive);
    infos.Version = TInfosProg::NumeroVersion("4.2.10.0");
    EXPECT_EQ(infos.Controler(*db, true), inactive == 1) << inactive;
    EXPECT_EQ(row(here), std::make_pair(403000000, inactive));
    EXPECT_EQ(scalar(QStringLiteral("select cast(DATE_MAJ as varchar(30)) from INFOS_PROGRAMMES")).toString(),
              "2020-01-01 10:00:00.0000");
  }
}

TEST_F(InfosProg, ANewerVersionTakesTheRowAndSwitchesTheWarningBackOn) {
  // A row an older client wrote: its digits run together compare low.
  insertRow(here, 4215, 1);
  insertRow(QStringLiteral("POSTE-ANCIEN"), 4300, 0);
  infos.Version = TInfosProg::NumeroVersion("2.0.0.1");
  // The highest number read is 4300, far below 200000001, so nothing newer is found. The update of
  // this computer's row resets its flag from 1 to 0.
  EXPECT_TRUE(infos.Controler(*db, false));
  EXPECT_EQ(row(here), std::make_pair(200000001, 0));
  // The update is limited to one computer, so the other workstation's row keeps its old number.
  EXPECT_EQ(row(QStringLiteral("POSTE-ANCIEN")), std::make_pair(4300, 0));
  EXPECT_TRUE(ui.shown.isEmpty());
}

// Goes through the static entry point, which builds its own TInfosProg, so the fixture's Version
// plays no part in the number stored.
TEST_F(InfosProg, EnregistrerVersionRecordsTheRunningProgram) {
  TInfosProg::EnregistrerVersion(*db);
  EXPECT_EQ(row(here).first, TInfosProg::NumeroVersion(GetVersionProgramme()));
}
}  // namespace
