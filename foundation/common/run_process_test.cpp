/*
 * Runs real programs (sh, true, false, pwd) through RunProcess and LanceProgramme and checks the
 * captured lines, exit codes and refusals, so it needs a Unix-like system. Detached programs
 * report back through marker files in a temporary folder, since nothing else tells when they have
 * finished.
 */
#include "foundation/common/run_process.h"
#include "platform/base/errors.h"
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include "platform/testing/test_support.h"
#include "platform/testing/wait.h"
#include <gtest/gtest.h>

namespace {
TEST(RunProcess, CapturesOutputAndExitCode) {
  // The line already in the list must survive: a capture appends. The é checks the decoding, and
  // the line sent to the error channel checks the merging.
  QStringList out{U("déjà là")};
  const int code = RunProcess(U("sh -c \"echo un; echo 'deux é' >&2; exit 3\""), &out);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(out, (QStringList{U("déjà là"), U("un"), U("deux é"), U("Exit Code =3")}));
}

TEST(RunProcess, SilentProgramGivesTheExitCodeLineOnly) {
  QStringList out;
  EXPECT_EQ(RunProcess(U("true"), &out), 0);
  EXPECT_EQ(out, QStringList{U("Exit Code =0")});
  QStringList failed;
  EXPECT_EQ(ExecuteEtAttend(U("false"), failed), 1);
  EXPECT_EQ(failed, QStringList{U("Exit Code =1")});
}

TEST(RunProcess, RunsInTheWorkingFolder) {
  QTemporaryDir dir;
  QStringList out;
  // pwd may print the folder with its symbolic links resolved, hence the canonical paths. The size
  // is asserted first because out[0] is read next.
  EXPECT_EQ(RunProcess(U("pwd"), &out, true, false, dir.path()), 0);
  ASSERT_EQ(out.size(), 2);
  EXPECT_EQ(QDir(out[0]).canonicalPath(), QDir(dir.path()).canonicalPath());
}

TEST(RunProcess, RefusesWhatCannotStart) {
  const QString command = U("/no/such/program --flag");
  try {
    RunProcess(command, nullptr);
    FAIL() << "no exception";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Impossible de lancer le process ") + command);
  }
  EXPECT_THROW(RunProcess(QString()), Error);
  // Without waiting the start goes through LanceProgramme, another path that must raise as well.
  EXPECT_THROW(RunProcess(command, nullptr, false), Error);
}

TEST(RunProcess, WithoutWaitingReturnsAtOnce) {
  // The program finishes only once the test writes "go", which it does after
  // RunProcess has returned: a RunProcess that waited would come back (after
  // the program gives up) with the marker already written.
  QTemporaryDir dir;
  const QString go = dir.filePath(U("go"));
  const QString marker = dir.filePath(U("fait"));
  // 300 turns of 0.1 s make the program give up after about 30 s, within the 60 s allowed below,
  // so it doesn't linger if "go" is never written.
  const QString program = U("sh -c \"for i in $(seq 300); do [ -e '%1' ] && break; sleep 0.1; done; touch '%2'\"");
  EXPECT_EQ(RunProcess(program.arg(go, marker), nullptr, false), 0);
  EXPECT_FALSE(QFile::exists(marker));
  ASSERT_TRUE(QFile(go).open(QIODevice::WriteOnly));
  EXPECT_TRUE(WaitUntil([&] { return QFile::exists(marker); }, 60000));
}

// A file name is one argument whatever it holds: the desktop's handler gets
// the whole name, not its words.
TEST(LanceProgramme, PassesEachArgumentWhole) {
  QTemporaryDir dir;
  const QString marker = dir.filePath(U("reçu"));
  const QString argument = U("Relevé de \"mars\" 'B' $HOME.pdf");
  // The extra "sh" fills $0, so the argument is $1 and the marker $2. Writing to a .tmp file and
  // renaming it means that the marker, once seen, is complete.
  ASSERT_TRUE(LanceProgramme(U("sh"), {U("-c"), U("printf %s \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\""), U("sh"),
                                       argument, marker}));
  QElapsedTimer t;
  t.start();
  while (!QFile::exists(marker) && t.elapsed() < 10000) QThread::msleep(20);
  QFile f(marker);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()), argument);
}

TEST(LanceProgramme, SaysWhenNothingStarts) {
  EXPECT_FALSE(LanceProgramme(U("/no/such/program"), {U("x")}));
  EXPECT_FALSE(LanceProgramme(QString(), {}));
}

// Captures running at the same time (a timer firing during a wait, another
// thread) each keep their own lines.
TEST(RunProcess, CapturesAtOnceKeepTheirOwnOutput) {
  const QString slow = U("sh -c \"for i in 1 2 3 4; do echo %1$i; sleep 0.1; done\"");
  QStringList inThread;
  QStringList nested;
  QStringList outer;
  // A value the program can't return, so a thread that never ran isn't taken for a success.
  int threadCode = -99;
  QThread* thread = QThread::create([&] { threadCode = RunProcess(slow.arg(U("T")), &inThread); });
  thread->start();
  // The timer fires from the events run by the outer RunProcess below, so this capture starts and
  // ends inside that wait.
  QTimer::singleShot(50, [&] { RunProcess(slow.arg(U("N")), &nested); });
  EXPECT_EQ(RunProcess(slow.arg(U("A")), &outer), 0);
  // The thread writes inThread and threadCode, so they may be read only after it has ended.
  thread->wait();
  delete thread;
  EXPECT_EQ(threadCode, 0);
  const auto expected = [](const char* p) {
    QStringList l;
    for (int i = 1; i <= 4; ++i) l.append(QString::fromLatin1(p) + QString::number(i));
    l.append(U("Exit Code =0"));
    return l;
  };
  EXPECT_EQ(outer, expected("A"));
  EXPECT_EQ(nested, expected("N"));
  EXPECT_EQ(inThread, expected("T"));
}
}  // namespace
