#pragma once
// A case of this test program run in a child process: the same program,
// filtered to that one case, with variables added to its environment. The
// cases meant to run only so are named "DISABLED_…": the usual run passes
// them by, the child runs them on purpose.
//
// Two uses: a case killed (SIGKILL) in the middle of its work, and a case on
// a small filesystem that fills up. The latter needs no root: the child runs
// in a user and mount namespace of its own (unshare), where it mounts a tmpfs
// of the size given over a folder; the parent's view of the folder stays
// empty. A kernel that refuses such namespaces makes the case skip, saying so.
//
//   QString pourquoi;
//   if (!PetitDisquePossible(&pourquoi)) GTEST_SKIP() << pourquoi;
//   const ResultatEnfant r = LancerCasSurPetitDisque("Suite.DISABLED_Cas", dossier, 1 << 20, env);
//   EXPECT_TRUE(r.Reussi()) << r.sortie.toStdString();
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

struct ResultatEnfant {
  bool fini = false;  // ended by itself, without a signal
  int code = -1;
  QString sortie;     // its output and errors, merged
  // Ended with 0, its one case run and passed (not skipped, not filtered out).
  bool Reussi() const {
    return fini && code == 0 && sortie.contains(QStringLiteral("[  PASSED  ] 1 test")) &&
           !sortie.contains(QStringLiteral("[  SKIPPED ]"));
  }
};

// The environment of a child: this one, less the sharding of the parent's
// run (the child's one case must not be left to another shard), plus `env`.
inline QProcessEnvironment EnvironnementEnfant(const QProcessEnvironment& env) {
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
  e.remove(QStringLiteral("GTEST_SHARD_INDEX"));
  e.insert(env);
  return e;
}

inline QStringList ArgumentsCas(const QString& filtre) {
  return {QStringLiteral("--gtest_filter=") + filtre, QStringLiteral("--gtest_also_run_disabled_tests")};
}

// The case started, not waited for; its output merged.
inline std::unique_ptr<QProcess> DemarrerCas(const QString& filtre, const QProcessEnvironment& env = {}) {
  auto p = std::make_unique<QProcess>();
  p->setProcessEnvironment(EnvironnementEnfant(env));
  p->setProcessChannelMode(QProcess::MergedChannels);
  p->start(QCoreApplication::applicationFilePath(), ArgumentsCas(filtre));
  return p;
}

// What a child gave once ended (waited for as long as it takes: the
// child's own time-outs, or ctest's, end it).
inline ResultatEnfant Attendre(QProcess& p) {
  p.waitForFinished(-1);
  ResultatEnfant r;
  r.sortie = QString::fromLocal8Bit(p.readAll());
  r.fini = p.exitStatus() == QProcess::NormalExit;
  r.code = p.exitCode();
  return r;
}

// In a child: writes "<marque> <texte>" on its output, then waits to be killed.
[[noreturn]] inline void AttendreDEtreTue(const QString& marque, const QString& texte) {
  std::printf("\n%s %s\n", qPrintable(marque), qPrintable(texte));
  std::fflush(stdout);
  for (;;) ::pause();
}

// In the parent: waits until the child writes a line "<marque> …" and gives
// what follows the mark; empty when the child ends first (its output is
// then in `sortie`).
inline QString AttendreMarque(QProcess& p, const QString& marque, QString* sortie) {
  for (;;) {
    while (p.canReadLine()) {
      const QString ligne = QString::fromLocal8Bit(p.readLine()).trimmed();
      *sortie += ligne + QLatin1Char('\n');
      if (ligne.startsWith(marque + QLatin1Char(' '))) return ligne.mid(marque.size() + 1);
    }
    if (p.state() == QProcess::NotRunning || !p.waitForReadyRead(-1)) {
      if (p.state() == QProcess::NotRunning) {
        *sortie += QString::fromLocal8Bit(p.readAll());
        return QString();
      }
    }
  }
}

// The child killed at once (SIGKILL: nothing of it runs after), then reaped.
inline void Tuer(QProcess& p) {
  ::kill(pid_t(p.processId()), SIGKILL);
  p.waitForFinished(-1);
}

inline ResultatEnfant LancerCas(const QString& filtre, const QProcessEnvironment& env = {}) {
  auto p = DemarrerCas(filtre, env);
  return Attendre(*p);
}

namespace processus_enfant_detail {
// The command that runs `programme arguments…` with a tmpfs of `octets`
// mounted over `dossier`, in a user and mount namespace of its own.
inline QStringList CommandePetitDisque(const QString& dossier, qint64 octets, const QString& programme,
                                       const QStringList& arguments) {
  QStringList c{QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("mount -t tmpfs -o size=%1 tmpfs \"$0\" && exec \"$@\"").arg(octets), dossier, programme};
  return c + arguments;
}
}  // namespace processus_enfant_detail

// Whether a small filesystem can be made here without privileges; why not in `pourquoi`.
inline bool PetitDisquePossible(QString* pourquoi) {
  if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()) {
    *pourquoi = QStringLiteral("no unshare program (util-linux): no small filesystem to fill");
    return false;
  }
  QTemporaryDir essai;
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("unshare"),
          processus_enfant_detail::CommandePetitDisque(essai.path(), 1 << 20, QStringLiteral("true"), {}));
  p.waitForFinished(-1);
  if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
  *pourquoi = QStringLiteral("this kernel refuses an unprivileged user and mount namespace with a tmpfs (") +
              QString::fromLocal8Bit(p.readAll()).trimmed() + QStringLiteral("): no small filesystem to fill");
  return false;
}

// The case run with a tmpfs of `octets` over `dossier` (an existing, empty folder).
inline ResultatEnfant LancerCasSurPetitDisque(const QString& filtre, const QString& dossier, qint64 octets,
                                              const QProcessEnvironment& env = {}) {
  QProcess p;
  p.setProcessEnvironment(EnvironnementEnfant(env));
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("unshare"), processus_enfant_detail::CommandePetitDisque(
                                         dossier, octets, QCoreApplication::applicationFilePath(), ArgumentsCas(filtre)));
  return Attendre(p);
}
