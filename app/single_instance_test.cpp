#include "app/single_instance.h"
#include "platform/base/dossier_prive.h"
#include "platform/testing/autre_compte.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>

TEST(InstanceUniqueTest, ASecondCopyIsRefusedUntilTheFirstEnds) {
  QTemporaryDir dossier;
  {
    InstanceUnique premiere(dossier.path());
    ASSERT_TRUE(premiere.Prendre());
    EXPECT_TRUE(premiere.Prendre()) << "taking it again in the same copy";
    InstanceUnique seconde(dossier.path());
    EXPECT_FALSE(seconde.Prendre());
  }
  InstanceUnique apres(dossier.path());
  EXPECT_TRUE(apres.Prendre());
  EXPECT_EQ(InstanceUnique::Message(), QString::fromUtf8("VarnokeCS est déjà lancé ou en cours d'ouverture."));
  EXPECT_EQ(InstanceUnique::Titre(), QString::fromUtf8("Attention !"));
}

TEST(InstanceUniqueTest, ALockLeftByADeadProcessIsTakenWhateverItsAge) {
  QTemporaryDir dossier;
  // A process that ended: its id is free (or reused by another program).
  QProcess p;
  p.start("sleep", {"0"});
  ASSERT_TRUE(p.waitForStarted());
  const qint64 pid = p.processId();
  ASSERT_TRUE(p.waitForFinished());
  QFile f(QDir(dossier.path()).filePath("VarnokeCSv2.lock"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray::number(pid) + "\nVarnokeCSv2\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  f.close();
  InstanceUnique copie(dossier.path());
  EXPECT_TRUE(copie.Prendre());
}

// Without a runtime folder from the session, the lock never sits where
// another account can put something first: not in the shared temporary
// folder itself, nor in a folder (or a link) another account made.
TEST(InstanceUniqueTest, TheDefaultFolderIsTheUsersOwnWhatAnotherAccountPlants) {
  QTemporaryDir partage;
  ASSERT_EQ(::chmod(QFile::encodeName(partage.path()).constData(), 01777), 0);
  const QByteArray ancienXdg = qgetenv("XDG_RUNTIME_DIR");
  const QByteArray ancienTmp = qgetenv("TMPDIR");
  qunsetenv("XDG_RUNTIME_DIR");
  qputenv("TMPDIR", QFile::encodeName(partage.path()));
  const QString utilisateur = QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name);
  // Every per-user name a program would try there.
  ASSERT_TRUE(autre_compte::CreerDossier(partage.filePath("runtime-" + utilisateur), 0777));
  ASSERT_TRUE(autre_compte::CreerLien(partage.path(), partage.filePath(QStringLiteral("varnoke-%1").arg(::getuid()))));

  const QString dossier = InstanceUnique::DossierParDefaut();
  EXPECT_EQ(DefautDossierPrive(dossier), QString()) << dossier.toStdString();
  {
    InstanceUnique copie;
    EXPECT_TRUE(copie.Prendre());
    EXPECT_TRUE(QFile::exists(QDir(dossier).filePath("VarnokeCSv2.lock")));
  }
  EXPECT_FALSE(QFile::exists(partage.filePath("VarnokeCSv2.lock")));
  ancienXdg.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", ancienXdg);
  ancienTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", ancienTmp);
}
