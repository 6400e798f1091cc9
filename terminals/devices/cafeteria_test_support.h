#pragma once
// The workstation of the cafeteria tests: a settings file in a temporary
// folder (a copy of a fixture, or written by the test) published as the
// program's settings, and the recording user interface.
#include "foundation/data/varnoke_ini.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include "terminals/devices/rciopres.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace cafeteria_test {

inline QString fixture(const QString& name) { return QStringLiteral(CAFETERIA_FIXTURES "/") + name; }

class Poste {
public:
  // The settings file is the fixture's copy, or `contenu` (Windows-1252).
  void installer(const QString& fixtureIni = QString(), const QByteArray& contenu = QByteArray()) {
    dossier = tmp.path() + QStringLiteral("/poste");
    QDir().mkpath(dossier);
    chemin = dossier + QStringLiteral("/VarnokeCSv2.ini");
    QFile::remove(chemin);
    if (!fixtureIni.isEmpty()) {
      ASSERT_TRUE(QFile::copy(fixture(fixtureIni), chemin));
      QFile::setPermissions(chemin, QFile::ReadOwner | QFile::WriteOwner);
    } else {
      QFile f(chemin);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(contenu.isEmpty() ? QByteArray("[General]\r\n") : contenu);
    }
    ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, dossier, true);
    ini->NoSave = true;
    SetGlobalIni(ini.get());
    tFamilleArticleTab::Reset();
  }
  ~Poste() {
    tFamilleArticleTab::Reset();
    if (ini) SetGlobalIni(nullptr);
  }
  QByteArray contenu() const {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir tmp;
  QString dossier;
  QString chemin;
  std::unique_ptr<TVarnokeCSv2Ini> ini;
};

}  // namespace cafeteria_test
