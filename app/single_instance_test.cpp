#include "app/single_instance.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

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
