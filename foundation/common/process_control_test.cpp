/*
 * Runs real shell commands through TProcessControl and checks the end notice, the captured lines
 * and the fate of the child process. The notice is queued onto the creating thread, so it can
 * arrive only while that thread handles events, which is why the tests wait on a condition after a
 * launch. The `Fin` and the list given to a run are written from that notice and must outlive it.
 * Process ids written to a file by the child let the tests ask the system whether it is really
 * gone.
 */
#include "foundation/common/process_control.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include "platform/testing/wait.h"
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>

namespace {


// What a creator sees of one run.
struct Fin {
  bool recue = false;
  // 255 is none of the three statuses; starting from 0 would look like StatutArrete even if the
  // notice passed nothing on.
  quint8 statut = 255;
  quint32 exitCode = 12345;
  bool surLeThreadDuCreateur = false;
  // A copy taken inside the notice, to prove that the lines were appended before it and not after.
  QStringList sortieAuMomentDeLaFin;
};

QPointer<TProcessControl> lancer(const QString& commande, QStringList* sortie, Fin& fin,
                                 const QString& dossier = QString()) {
  QPointer<TProcessControl> control = new TProcessControl(commande, dossier, true, sortie);
  // Set after the worker has started, yet not too late: the notice waits for this thread's event
  // loop, which has not run since the construction.
  control->OnFinProcessus = [&fin, sortie](QObject* sender, quint8 statut, quint32 exitCode) {
    EXPECT_EQ(sender, nullptr);
    fin.recue = true;
    fin.statut = statut;
    fin.exitCode = exitCode;
    fin.surLeThreadDuCreateur = QThread::currentThread() == QCoreApplication::instance()->thread();
    if (sortie) fin.sortieAuMomentDeLaFin = *sortie;
  };
  return control;
}

}  // namespace

struct CasProgramme {
  const char* nom;
  const char* commande;
  quint8 statut;
  quint32 exitCode;
  QStringList sortie;  // with the capture
};

void PrintTo(const CasProgramme& cas, std::ostream* os) { *os << cas.commande; }

class ProcessControlRun : public ::testing::TestWithParam<CasProgramme> {};

TEST_P(ProcessControlRun, ReportsOutcomeOnTheCreatorsThread) {
  const CasProgramme& cas = GetParam();
  for (const bool avecSortie : {false, true}) {
    SCOPED_TRACE(avecSortie ? "with capture" : "without capture");
    // A line already present shows that the capture appends to the creator's list and does not
    // replace it.
    QStringList sortie{QStringLiteral("déjà là")};
    Fin fin;
    QPointer<TProcessControl> control =
        lancer(QString::fromUtf8(cas.commande), avecSortie ? &sortie : nullptr, fin);
    ASSERT_TRUE(WaitUntil([&] { return fin.recue; }, 10000));
    EXPECT_TRUE(fin.surLeThreadDuCreateur);
    EXPECT_EQ(fin.statut, cas.statut);
    EXPECT_EQ(fin.exitCode, cas.exitCode);
    if (avecSortie) {
      // The captured lines are all there when the notice comes.
      EXPECT_EQ(fin.sortieAuMomentDeLaFin, QStringList{QStringLiteral("déjà là")} + cas.sortie);
      EXPECT_EQ(sortie, fin.sortieAuMomentDeLaFin);
    } else {
      EXPECT_EQ(sortie, QStringList{QStringLiteral("déjà là")});
    }
    // The object goes through deleteLater after the notice, so the pointer becomes null on a later
    // turn of the event loop, not when `recue` is set.
    EXPECT_TRUE(WaitUntil([&] { return control.isNull(); }, 10000)) << "frees itself after the notice";
  }
}

// Status 1 is StatutTermine, 2 is StatutNonLance. A program that never started still gets its
// "Exit Code =0" line, since the lines are built on both paths. The crash reports -1 as an
// unsigned 32-bit number, 4294967295. "trois" has no line end and must still count as a line.
INSTANTIATE_TEST_SUITE_P(
    Programs, ProcessControlRun,
    ::testing::Values(
        CasProgramme{"ExitCode", R"(sh -c "exit 3")", 1, 3, {"Exit Code =3"}},
        CasProgramme{"OutputAndErrors", R"(sh -c "echo un; echo deux >&2; printf trois; exit 4")", 1, 4,
                     {"un", "deux", "trois", "Exit Code =4"}},
        // Split without a shell: double quotes group, nothing is expanded.
        CasProgramme{"NoShell", R"(printf "%s|" "a b" $HOME c)", 1, 0, {"a b|$HOME|c|", "Exit Code =0"}},
        CasProgramme{"Crash", R"(sh -c "kill -SEGV $$")", 1, 4294967295u, {"Exit Code =4294967295"}},
        CasProgramme{"MissingProgram", "/nonexistent/varnoke_nothing --x", 2, 0, {"Exit Code =0"}},
        CasProgramme{"EmptyCommand", "   ", 2, 0, {"Exit Code =0"}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(ProcessControl, RunsInItsWorkingFolder) {
  QTemporaryDir dossier;
  QStringList sortie;
  Fin fin;
  lancer(QStringLiteral("pwd"), &sortie, fin, dossier.path());
  ASSERT_TRUE(WaitUntil([&] { return fin.recue; }, 10000));
  // One line from pwd and one for the exit code.
  ASSERT_EQ(sortie.size(), 2);
  // Canonical paths on both sides, as the temporary folder may be reached through a symbolic link
  // that pwd resolves.
  EXPECT_EQ(QDir(sortie[0]).canonicalPath(), QDir(dossier.path()).canonicalPath());
}

TEST(ProcessControl, TerminateKillsARunningProgram) {
  QTemporaryDir dossier;
  const QString fichierPid = dossier.filePath(QStringLiteral("pid"));
  QStringList sortie;
  Fin fin;
  // The shell writes its pid, then becomes the long sleep.
  QPointer<TProcessControl> control = lancer(
      QStringLiteral(R"(sh -c "echo parti; echo $$ > '%1'; exec sleep 60")").arg(fichierPid), &sortie, fin);
  qint64 pid = 0;
  // The redirection creates the file before the pid is in it; an empty file reads as 0, so the
  // wait goes on until a positive number appears.
  ASSERT_TRUE(WaitUntil([&] {
    QFile f(fichierPid);
    if (f.open(QIODevice::ReadOnly)) pid = f.readAll().trimmed().toLongLong();
    return pid > 0;
  }, 10000));
  // Signal 0 sends nothing and just tells whether the process exists.
  ASSERT_EQ(::kill(pid_t(pid), 0), 0);

  QElapsedTimer chrono;
  chrono.start();
  control->Terminate();
  ASSERT_TRUE(WaitUntil([&] { return fin.recue; }, 10000));
  // The worker sees the request within its 200 ms wait; 3 seconds leaves room for a slow machine
  // and is still far below the 60 of the sleep.
  EXPECT_LT(chrono.elapsed(), 3000);
  EXPECT_EQ(fin.statut, TProcessControl::StatutArrete);
  EXPECT_EQ(fin.exitCode, 0u);
  EXPECT_EQ(sortie, (QStringList{QStringLiteral("parti"), QStringLiteral("Exit Code =0")}));
  // Cleared so that the ESRCH below can only come from this call. A killed child not yet waited
  // for would still be found.
  errno = 0;
  EXPECT_EQ(::kill(pid_t(pid), 0), -1);  // gone, and reaped
  EXPECT_EQ(errno, ESRCH);
}

TEST(ProcessControl, TwoCapturesAtOnceKeepTheirOwnOutput) {
  // `%1` and `%2` are filled in by arg, while `$i` is left for the shell. The short sleeps make
  // the two runs overlap, and the different letters and exit codes would reveal any mixing.
  const QString script =
      QStringLiteral(R"(sh -c "for i in 1 2 3 4 5; do echo %1$i; sleep 0.05; done; exit %2")");
  QStringList sortieA, sortieB;
  Fin finA, finB;
  lancer(script.arg(QStringLiteral("A")).arg(5), &sortieA, finA);
  lancer(script.arg(QStringLiteral("B")).arg(6), &sortieB, finB);
  ASSERT_TRUE(WaitUntil([&] { return finA.recue && finB.recue; }, 10000));
  EXPECT_EQ(sortieA, (QStringList{"A1", "A2", "A3", "A4", "A5", "Exit Code =5"}));
  EXPECT_EQ(sortieB, (QStringList{"B1", "B2", "B3", "B4", "B5", "Exit Code =6"}));
}

TEST(ProcessControl, DestroyedEarlyStopsItsProgram) {
  QTemporaryDir dossier;
  const QString fichierPid = dossier.filePath(QStringLiteral("pid"));
  auto* control = new TProcessControl(
      QStringLiteral(R"(sh -c "echo $$ > '%1'; exec sleep 60")").arg(fichierPid), QString(), false, nullptr);
  qint64 pid = 0;
  ASSERT_TRUE(WaitUntil([&] {
    QFile f(fichierPid);
    if (f.open(QIODevice::ReadOnly)) pid = f.readAll().trimmed().toLongLong();
    return pid > 0;
  }, 10000));
  bool notifiee = false;
  control->OnFinProcessus = [&](QObject*, quint8, quint32) { notifiee = true; };
  // The destructor raises the stop flag and waits for the worker, which kills the program and
  // waits for its end, so the pid can be checked at once without polling.
  delete control;
  errno = 0;
  EXPECT_EQ(::kill(pid_t(pid), 0), -1);
  EXPECT_EQ(errno, ESRCH);
  // Gives a notice still in the queue its chance to run; Qt drops the events queued for a
  // destroyed object, so none may come.
  QCoreApplication::processEvents();
  EXPECT_FALSE(notifiee);
}
