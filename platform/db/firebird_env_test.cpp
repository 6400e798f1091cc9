/*
 * Checks which lock folder is chosen when the temporary folder is shared with other accounts. The
 * fixture redirects TMPDIR to partage, and the tests compare the answer with nomHabituel, once
 * with that name taken by another account and once with it free.
 */
#include "platform/base/dossier_prive.h"
#include "platform/db/firebird.h"
#include "platform/testing/autre_compte.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>

namespace {

// The environment of a session without a runtime folder, over a shared
// temporary folder of the test's own; put back afterwards.
class LockFolderTest : public ::testing::Test {
protected:
  // The old values are saved before the assertion because TearDown runs even when SetUp fails, and
  // would otherwise unset both variables.
  void SetUp() override {
    ancienXdg_ = qgetenv("XDG_RUNTIME_DIR");
    ancienTmp_ = qgetenv("TMPDIR");
    // The sticky bit, as on /tmp: anyone may create entries, but not remove those of others.
    ASSERT_EQ(::chmod(QFile::encodeName(partage.path()).constData(), 01777), 0);
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(partage.path()));
  }
  void TearDown() override {
    // A null value means the variable was not set, which differs from set but empty.
    ancienXdg_.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", ancienXdg_);
    ancienTmp_.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", ancienTmp_);
  }
  // Must match the name defaultLockFolder builds under the temporary folder.
  QString nomHabituel() const { return partage.filePath(QStringLiteral("varnoke-firebird-%1").arg(::getuid())); }

  QTemporaryDir partage;
  QByteArray ancienXdg_, ancienTmp_;
};

}  // namespace

TEST_F(LockFolderTest, AFolderPlantedByAnotherAccountIsNeverTheLockFolder) {
  // Another user's folder, and the link he would plant to send the lock data
  // into the victim's files.
  const QString fichiers = partage.filePath(QStringLiteral("fichiers-de-la-victime"));
  ASSERT_TRUE(QDir().mkdir(fichiers));
  const QString autre = partage.filePath(QStringLiteral("a-lui"));
  ASSERT_TRUE(autre_compte::CreerDossier(autre, 0777));
  for (const auto& planter : {std::function<bool()>([&] { return autre_compte::CreerDossier(nomHabituel(), 0777); }),
                              std::function<bool()>([&] { return autre_compte::CreerLien(fichiers, nomHabituel()); }),
                              std::function<bool()>([&] { return autre_compte::CreerLien(autre, nomHabituel()); })}) {
    // The link goes first: removeRecursively on a link would empty the folder it points to. On a
    // real folder remove fails and the next line clears it.
    QFile::remove(nomHabituel());
    QDir(nomHabituel()).removeRecursively();
    ASSERT_TRUE(planter());
    const QString dossier = FirebirdEnv::defaultLockFolder();
    EXPECT_NE(dossier, nomHabituel());
    EXPECT_FALSE(QFileInfo(dossier).canonicalFilePath().startsWith(QFileInfo(fichiers).canonicalFilePath()));
    // An empty answer means no defect was found, so the replacement folder must itself be private.
    EXPECT_EQ(DefautDossierPrive(dossier), QString()) << dossier.toStdString();
  }
}

TEST_F(LockFolderTest, TheUsualFolderIsMadePrivate) {
  const QString dossier = FirebirdEnv::defaultLockFolder();
  EXPECT_EQ(dossier, nomHabituel());
  EXPECT_EQ(DefautDossierPrive(dossier), QString());
}
