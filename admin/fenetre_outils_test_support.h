#pragma once
// The family programs' tests: dummy processes named as configured programs
// (copies of sleep, or of bash ignoring SIGTERM), stopped when the test ends.
#include "foundation/data/varnoke_ini.h"
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QThread>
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
  // A copy of `binaire` named `nom`, started with `arguments`.
  QProcess* lancer(const QString& binaire, const QString& nom, const QStringList& arguments) {
    const QString exe = dossier_ + QLatin1Char('/') + nom;
    if (!QFile::exists(exe)) {
      EXPECT_TRUE(QFile::copy(binaire, exe));
      QFile(exe).setPermissions(QFile(exe).permissions() | QFileDevice::ExeOwner);
    }
    processus_.push_back(std::make_unique<QProcess>());
    QProcess* p = processus_.back().get();
    p->start(exe, arguments);
    EXPECT_TRUE(p->waitForStarted(3000)) << nom.toStdString();
    QThread::msleep(100);
    return p;
  }
  QProcess* dormeur(const QString& nom) { return lancer(QStringLiteral("/bin/sleep"), nom, {QStringLiteral("60")}); }
  // Ignores SIGTERM.
  QProcess* tetu(const QString& nom) {
    return lancer(QStringLiteral("/bin/bash"), nom,
                  {QStringLiteral("-c"), QStringLiteral("trap '' TERM; while :; do sleep 0.1; done")});
  }
  static bool termine(QProcess* p) { return p->state() == QProcess::NotRunning || p->waitForFinished(1500); }

private:
  QString dossier_;
  std::vector<std::unique_ptr<QProcess>> processus_;
};

// Programmes/Nom<valeur> and Libelle<valeur> of the workstation's settings.
inline void ConfigurerProgramme(TVarnokeCSv2Ini& ini, int valeur, const QString& nom, const QString& libelle = QString()) {
  ini.WriteString(QStringLiteral("Programmes"), QStringLiteral("Nom") + QString::number(valeur), nom);
  if (!libelle.isEmpty())
    ini.WriteString(QStringLiteral("Programmes"), QStringLiteral("Libelle") + QString::number(valeur), libelle);
}
