#pragma once
// Archives for the restores' tests, made as the backups make them: the
// ".gbz" of a database as it is now, and a complete archive whose
// database entry holds a text instead of a backup.
#include "admin/archives_sauvegarde.h"
#include "admin/save_restore.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

namespace SauvegardeTest {

// The ".gbz" of `base` (a live backup by this process's embedded engine),
// written as `gbz`; the ".gbk" beside it is removed.
inline void SauvegarderGbz(const QString& base, const QString& gbz) {
  QDir().mkpath(QFileInfo(gbz).absolutePath());
  const QString gbk = QFileInfo(gbz).absolutePath() + QStringLiteral("/") + QFileInfo(gbz).completeBaseName() +
                      QStringLiteral(".gbk");
  TsaveRestore s;
  s.DatabaseName = base;
  s.BackupFile = gbk;
  s.Sauvegarder();
  ASSERT_EQ(Zip(gbk, gbz), 0) << gbz.toStdString();
  QFile::remove(gbk);
}

// A complete archive `archive` whose only entry, `entree` (the name the
// complete backup gives the database's backup), is a text file.
inline void ArchiveTexte(const QString& archive, const QString& entree) {
  const QString dossier = QFileInfo(archive).absolutePath() + QStringLiteral("/texte");
  QDir().mkpath(dossier);
  const QString texte = dossier + QStringLiteral("/") + entree;
  {
    QFile f(texte);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << texte.toStdString();
    f.write("Ceci est une note, pas une sauvegarde.\n");
  }
  ZipFichiers(archive, {texte});
}

}  // namespace SauvegardeTest
