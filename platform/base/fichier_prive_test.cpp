// The names taken from the clock and the archive copy: a file the program
// wrote is never replaced by a later one, and an archive is said made only
// when it holds its source whole.
#include "platform/base/fichier_prive.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString U(const char* t) { return QString::fromUtf8(t); }

void ecrire(const QString& chemin, const QByteArray& contenu) {
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << chemin.toStdString();
  f.write(contenu);
}

QByteArray lire(const QString& chemin) {
  QFile f(chemin);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const DateTime Midi = DateTime::fromDateTime(2026, 12, 17, 12, 35, 7);

// Names taken at the same second, each written before the next is taken:
// the seconds, then a counter.
TEST(FichiersHorodates, TheSameSecondGivesACounter) {
  QTemporaryDir d;
  QStringList noms;
  for (int i = 0; i < 3; ++i) {
    const QString chemin = NomFichierHorodate(d.path(), U("Journal."), Midi, U(".txt"));
    ecrire(chemin, QByteArray::number(i));
    noms << QFileInfo(chemin).fileName();
  }
  EXPECT_EQ(noms, (QStringList{U("Journal.17.12.26 12.35.07.txt"), U("Journal.17.12.26 12.35.07_2.txt"),
                               U("Journal.17.12.26 12.35.07_3.txt")}));
  EXPECT_EQ(QFileInfo(NomFichierHorodate(d.path(), U("Journal."), Midi.addSecs(1), U(".txt"))).fileName(),
            U("Journal.17.12.26 12.35.08.txt"));
  EXPECT_EQ(QFileInfo(NomFichierHorodate(d.path(), QString(), Midi, U("_x.csv"), U("yyyy.MM.dd_hh'H'mm'm'ss's'")))
                .fileName(),
            U("2026.12.17_12H35m07s_x.csv"));
}

TEST(FichiersHorodates, AnArchiveHoldsItsSourceAndReplacesNothing) {
  QTemporaryDir d;
  const QString source = d.filePath(U("source.txt"));
  QByteArray contenu;
  for (int i = 0; i < 300000; ++i) contenu += "ligne " + QByteArray::number(i) + "\n";
  ecrire(source, contenu);
  const QString archive = d.filePath(U("archive.txt"));
  ASSERT_TRUE(ArchiverFichierPrive(source, archive));
  EXPECT_EQ(lire(archive), contenu);
  EXPECT_EQ(QFileInfo(archive).permissions() & QFileDevice::Permissions(0x7077), PermissionsFichierPrive);
  // A second archive under the same name: refused, the first one intact.
  ecrire(source, "autre contenu");
  EXPECT_FALSE(ArchiverFichierPrive(source, archive));
  EXPECT_EQ(lire(archive), contenu);
  // A source that cannot be read: no archive.
  EXPECT_FALSE(ArchiverFichierPrive(d.filePath(U("absent.txt")), d.filePath(U("autre.txt"))));
  EXPECT_FALSE(QFileInfo::exists(d.filePath(U("autre.txt"))));
}

}  // namespace
