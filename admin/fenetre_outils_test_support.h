#pragma once
// The family programs' tests: dummy processes named as configured programs
// (copies of sleep, one of them started with SIGTERM ignored), stopped when
// the test ends.
//
// The names given are made this test program's own (its pid is added before
// any ".exe"), in the settings and for the processes alike: the test
// programs run side by side, and the tools window's rules list and stop
// every process of a configured name on the machine, so two programs using
// "bornes612" would list (and stop) each other's dummies.
#include "foundation/common/process_utils.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/testing/wait.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class ProcessusFactices {
public:
  explicit ProcessusFactices(const QString& dossier) : dossier_(dossier) {}
  ~ProcessusFactices() {
    for (auto& p : processus_) {
      p->kill();
      p->waitForFinished(2000);
    }
  }
  // `nom` with this test program's pid before any ".exe" ("bornes612" gives
  // "bornes612-4242", "cafet612.exe" "cafet612-4242.exe").
  static QString Nom(const QString& nom) {
    const QString exe = QStringLiteral(".exe");
    const QString suffixe = QLatin1Char('-') + QString::number(QCoreApplication::applicationPid());
    if (nom.endsWith(exe, Qt::CaseInsensitive)) return nom.chopped(exe.size()) + suffixe + nom.right(exe.size());
    return nom + suffixe;
  }
  // A copy of `binaire` named Nom(`nom`), started with `arguments`.
  QProcess* lancer(const QString& binaire, const QString& nom, const QStringList& arguments,
                   bool ignoreTerm = false) {
    const QString exe = dossier_ + QLatin1Char('/') + Nom(nom);
    if (!QFile::exists(exe)) {
      EXPECT_TRUE(QFile::copy(binaire, exe));
      QFile(exe).setPermissions(QFile(exe).permissions() | QFileDevice::ExeOwner);
    }
    processus_.push_back(std::make_unique<QProcess>());
    QProcess* p = processus_.back().get();
    // Set in the child before it runs the copy: ignored from its first
    // instruction on, and without a child of its own carrying its name
    // (a shell's trap would leave a window before it is set, and its
    // forks would show the name twice).
    if (ignoreTerm) p->setChildProcessModifier([] { ::signal(SIGTERM, SIG_IGN); });
    p->start(exe, arguments);
    EXPECT_TRUE(p->waitForStarted(3000)) << nom.toStdString();
    // Listed under its name, as the rules look for it.
    EXPECT_TRUE(WaitUntil([&] { return TProcessUtils::NomProcessus(p->processId()) == Nom(nom); })) << nom.toStdString();
    return p;
  }
  QProcess* dormeur(const QString& nom) { return lancer(QStringLiteral("/bin/sleep"), nom, {QStringLiteral("60")}); }
  // Ignores SIGTERM.
  QProcess* tetu(const QString& nom) {
    return lancer(QStringLiteral("/bin/sleep"), nom, {QStringLiteral("60")}, true);
  }
  static bool termine(QProcess* p) { return p->state() == QProcess::NotRunning || p->waitForFinished(1500); }

private:
  QString dossier_;
  std::vector<std::unique_ptr<QProcess>> processus_;
};

// Programmes/Nom<valeur> and Libelle<valeur> of the workstation's settings.
// The name is made the test program's own as the dummies' are.
inline void ConfigurerProgramme(TVarnokeCSv2Ini& ini, int valeur, const QString& nom, const QString& libelle = QString()) {
  ini.WriteString(QStringLiteral("Programmes"), QStringLiteral("Nom") + QString::number(valeur),
                  ProcessusFactices::Nom(nom));
  if (!libelle.isEmpty())
    ini.WriteString(QStringLiteral("Programmes"), QStringLiteral("Libelle") + QString::number(valeur), libelle);
}
