/*
 * Checks the process lookup and kill functions against real child processes. A copy of `sleep`
 * under a random name is started from a temporary directory, then listed, looked up and killed by
 * that name. The child must be visible under its name before a query and ended before a test
 * asserts its absence, so starting and stopping both go through helpers that wait. The rule that a
 * process never matches itself can only be seen from inside, so the test binary also runs a
 * renamed copy of itself with one environment variable set.
 */
#include "foundation/common/process_utils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace {

// A name no other program of the machine carries, with capitals so that the
// case rule shows.
QString nomUnique(const char* prefixe) {
  // The process id separates test runs going on at the same time, and the random number separates
  // calls within one run. The arg calls run in turn, so a prefix must not hold a marker such as
  // %2: the next call would fill it too.
  return QStringLiteral("%1%2x%3")
      .arg(QLatin1String(prefixe))
      .arg(::getpid())
      .arg(QRandomGenerator::global()->bounded(1000000));
}

// A copy of `sleep` under a name of our own, so that stopping it by name can
// never reach anybody else's program.
class ProgrammeUnique {
public:
  // A constructor cannot use the ASSERT macros, so the outcome goes to ok_ and each test asserts
  // it before launching.
  ProgrammeUnique() {
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    nom_ = nomUnique("VrkDort");
    chemin_ = dossier_.filePath(nom_);
    // The copy is attempted only when `sleep` was found on the PATH.
    ok_ = !sleep.isEmpty() && QFile::copy(sleep, chemin_)
          && QFile::setPermissions(chemin_, QFile::ReadOwner | QFile::ExeOwner);
  }
  bool ok() const { return ok_; }
  const QString& nom() const { return nom_; }

  // Started and visible under its name in the process table.
  std::unique_ptr<QProcess> lancer() {
    // Destroying a QProcess kills its child, so a test that leaves early on a failed assertion
    // does not leave the program running.
    auto p = std::make_unique<QProcess>();
    // Sixty seconds outlasts the waits of five seconds used here, so the program does not end by
    // itself in the middle of a test.
    p->start(chemin_, {QStringLiteral("60")});
    if (!p->waitForStarted(5000)) return nullptr;
    // The tests search by name, so the child is polled until its name can be read. When the delay
    // expires the process is returned all the same, and the caller's own checks show the failure.
    const QDeadlineTimer delai(5000);
    while (TProcessUtils::NomProcessus(p->processId()) != nom_ && !delai.hasExpired()) QThread::msleep(5);
    return p;
  }

private:
  // Deletes the directory and the copied program on destruction. The tests declare this object
  // before the process, so the child is destroyed first.
  QTemporaryDir dossier_;
  QString nom_;
  QString chemin_;
  bool ok_ = false;
};

// The state is tested first because waitForFinished answers false for a process that has already
// ended, which would look like a timeout.
bool attendreFin(QProcess& p) {
  return p.state() == QProcess::NotRunning || p.waitForFinished(5000);
}

}  // namespace

TEST(ProcessUtils, ListsRunningProgramWithItsPid) {
  ProgrammeUnique prog;
  ASSERT_TRUE(prog.ok());
  auto p = prog.lancer();
  ASSERT_TRUE(p);

  // The stale entry shows that the list is replaced and not appended to.
  QList<TProcessusInfo> liste{{QStringLiteral("reste d'avant"), 1}};
  TProcessUtils::GetListeProcessus(&liste);
  qsizetype trouves = 0;
  for (const TProcessusInfo& info : liste) {
    if (info.Nom == prog.nom()) {
      EXPECT_EQ(info.Pid, p->processId());
      ++trouves;
    }
    EXPECT_NE(info.Nom, QStringLiteral("reste d'avant"));
  }
  // Exactly one: zero would mean the program was missed, two that it was listed twice.
  EXPECT_EQ(trouves, 1);
  p->kill();
  attendreFin(*p);
}

TEST(ProcessUtils, IsProcessusActifIgnoresCaseAndExe) {
  ProgrammeUnique prog;
  ASSERT_TRUE(prog.ok());
  auto p = prog.lancer();
  ASSERT_TRUE(p);
  const QString nom = prog.nom();

  struct Cas {
    QString nom;
    bool actif;
  };
  // Only ".exe" is dropped from the asked name, in either case; the rest must match in full.
  const Cas cas[] = {
      {nom, true},
      {nom.toUpper(), true},
      {nom.toLower(), true},
      {nom + QStringLiteral(".exe"), true},
      {nom.toUpper() + QStringLiteral(".EXE"), true},
      {nom.chopped(1), false},  // a prefix is not the name
      {nom + QStringLiteral("x"), false},
      {nom + QStringLiteral(".bat"), false},
  };
  for (const Cas& c : cas) EXPECT_EQ(TProcessUtils::IsProcessusActif(c.nom), c.actif) << c.nom.toStdString();

  p->kill();
  // The absence check below means something only once the child has really ended.
  ASSERT_TRUE(attendreFin(*p));
  EXPECT_FALSE(TProcessUtils::IsProcessusActif(nom));
}

class TerminerProcessusTest : public ::testing::TestWithParam<const char*> {};

// The name as the caller gives it: %1 stands for the program's name.
TEST_P(TerminerProcessusTest, StopsTheProgramByName) {
  ProgrammeUnique prog;
  ASSERT_TRUE(prog.ok());
  auto p = prog.lancer();
  ASSERT_TRUE(p);
  // With "%1.exe", a program named VrkDort12x34 is asked for as "VrkDort12x34.exe".
  const QString nom = QString::fromLatin1(GetParam()).arg(prog.nom());

  EXPECT_TRUE(TProcessUtils::TerminerProcessus(nom));
  ASSERT_TRUE(attendreFin(*p));
  // QProcess reports an end by SIGKILL as CrashExit; a `sleep` that ran out by itself would give
  // NormalExit.
  EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
  EXPECT_FALSE(TProcessUtils::IsProcessusActif(prog.nom()));
  EXPECT_FALSE(TProcessUtils::TerminerProcessus(nom));  // nothing left to stop
}

INSTANTIATE_TEST_SUITE_P(Names, TerminerProcessusTest, ::testing::Values("%1", "%1.exe", "%1.EXE"));

TEST(ProcessUtils, TerminerProcessusNomStopsOnlyTheFirstMatch) {
  ProgrammeUnique prog;
  ASSERT_TRUE(prog.ok());
  auto p1 = prog.lancer();
  auto p2 = prog.lancer();
  ASSERT_TRUE(p1 && p2);

  EXPECT_TRUE(TProcessUtils::TerminerProcessusNom(prog.nom().toUpper()));
  // The short wait lets the loop below alternate between the two children without blocking for
  // long on the survivor.
  auto fini = [](QProcess& p) { return p.state() == QProcess::NotRunning || p.waitForFinished(50); };
  bool fini1 = false, fini2 = false;
  const QDeadlineTimer delai(5000);
  while (!fini1 && !fini2 && !delai.hasExpired()) {
    fini1 = fini(*p1);
    fini2 = fini(*p2);
  }
  fini1 = fini(*p1);  // give a second kill, were there one, time to show
  fini2 = fini(*p2);
  // Different values mean that one child ended and the other did not.
  EXPECT_NE(fini1, fini2);
  EXPECT_TRUE(TProcessUtils::IsProcessusActif(prog.nom()));
  EXPECT_TRUE(TProcessUtils::TerminerProcessusNom(prog.nom()));
  attendreFin(*p1);
  attendreFin(*p2);
  EXPECT_FALSE(TProcessUtils::IsProcessusActif(prog.nom()));
}

// Run inside a copy of this test program under a name of its own (see
// below): the copy sees itself in the list but never matches itself.
TEST(ProcessUtilsSelfProbe, NeverMatchesItself) {
  // In an ordinary run the variable is absent and this test is skipped.
  if (qEnvironmentVariableIsEmpty("VARNOKE_SELF_PROBE")) GTEST_SKIP() << "runs only inside the renamed copy";
  const QString moi = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  QList<TProcessusInfo> liste;
  TProcessUtils::GetListeProcessus(&liste);
  bool liste_moi = false;
  // Finding its own entry first proves that the two refusals below come from the process id and
  // not from a name that failed to match.
  for (const TProcessusInfo& info : liste) liste_moi |= info.Pid == ::getpid() && info.Nom == moi;
  EXPECT_TRUE(liste_moi);
  EXPECT_FALSE(TProcessUtils::IsProcessusActif(moi));
  // Were the process to match itself, SIGKILL would end it here and the parent would see a
  // CrashExit.
  EXPECT_FALSE(TProcessUtils::TerminerProcessus(moi));
}

TEST(ProcessUtils, NeverStopsItsOwnProcess) {
  QTemporaryDir dossier;
  const QString copie = dossier.filePath(nomUnique("VrkSoi"));
  ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copie));
  ASSERT_TRUE(QFile::setPermissions(copie, QFile::ReadOwner | QFile::ExeOwner));

  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Added to the inherited environment, so the copy keeps settings it may need to start, such as
  // library paths.
  env.insert(QStringLiteral("VARNOKE_SELF_PROBE"), QStringLiteral("1"));
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  // Without the filter the copy would run this very test and launch a further copy of itself.
  p.start(copie, {QStringLiteral("--gtest_filter=ProcessUtilsSelfProbe.*")});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString sortie = QString::fromLocal8Bit(p.readAll());
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << sortie.toStdString();
  EXPECT_EQ(p.exitCode(), 0) << sortie.toStdString();
  // Exit code 0 is not enough: a skipped test or a filter that matches nothing also gives 0, but
  // neither prints one passed test.
  EXPECT_TRUE(sortie.contains(QStringLiteral("[  PASSED  ] 1 test"))) << sortie.toStdString();
}
