/*
 * Checks the folder watch from end to end on real files in a temporary folder. The fixture stores
 * that folder in the registry setting, replaces the preview by a recorder with a preset answer,
 * and starts a watch whose timer is stopped, so that each test decides when a pass happens. Tests
 * drop pictures, call Tick and then compare three things: the names previewed, the names handed
 * over and the content of "traitees". RecordingUserInteraction collects the messages that would
 * otherwise be shown.
 */
#include "individuals/photos/scanner_photo.h"
#include "foundation/common/process_utils.h"
#include "foundation/common/user_settings.h"
#include "individuals/photos/photos_test_support.h"
#include "platform/testing/recording_user_interaction.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QImageReader>
#include <gtest/gtest.h>

namespace {

// The drop folder with its watch; the test drives the ticks.
class ScannerPhotoTest : public ::testing::Test {
protected:
  // The folder has to exist and be stored before a watch is created, because the constructor reads
  // the setting and would otherwise ask for a folder.
  void SetUp() override {
    dossier = tmp.path() + QStringLiteral("/scans");
    QDir().mkpath(dossier);
    EcrireRegistreProgramme(true, QStringLiteral("scanner_path"), dossier);
    TScannerPhoto::Apercu = [this](const QString& f) {
      apercus << QFileInfo(f).fileName();
      return accepter;
    };
  }
  // The watch goes first, then the hooks, whose lambdas capture the fixture and must not survive
  // it.
  void TearDown() override {
    delete ScannerPhoto();
    TScannerPhoto::Apercu = nullptr;
    TScannerPhoto::DemanderDossier = nullptr;
  }
  // The caller does not own the result: the watch registers itself as the program's one and
  // TearDown deletes it through ScannerPhoto().
  TScannerPhoto& demarrer() {
    auto* s = new TScannerPhoto;
    s->OnPhotoScannee = [this](const QString& f) {
      // The frame reads the file while it is still there.
      EXPECT_TRUE(QFileInfo::exists(f));
      recues << QFileInfo(f).fileName();
    };
    EXPECT_TRUE(s->Actif());
    s->Timer()->stop();  // the ticks come from the test
    return *s;
  }
  // Accepts a name with a sub-folder, such as "lot1/photo.tif", and creates that folder. The
  // format is named for "tif"; for the others the null format lets Qt choose by suffix.
  QString deposer(const QString& nom, QColor couleur = Qt::blue) {
    const QString chemin = dossier + QLatin1Char('/') + nom;
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    EXPECT_TRUE(ImageDeTest(40, 30, couleur).save(chemin, QFileInfo(nom).suffix().toLower() == QLatin1String("tif")
                                                              ? "TIFF"
                                                              : nullptr));
    return chemin;
  }
  // Sorted by name so that lists can be compared directly; empty as long as nothing has been moved
  // and the folder does not exist.
  QStringList traitees() const {
    return QDir(dossier + QStringLiteral("/traitees")).entryList(QDir::Files, QDir::Name);
  }
  // Two ticks: one notes the new file's size, the next sees it unchanged.
  void deuxTicks(TScannerPhoto& s) {
    s.Tick();
    s.Tick();
  }

  QTemporaryDir tmp;
  QString dossier;
  bool accepter = true;
  QStringList apercus, recues;
};

TEST_F(ScannerPhotoTest, AFilePresentBeforeActivationStays) {
  RecordingUserInteraction ui;
  // Dropped before demarrer, so the activation snapshot contains it; the other tests drop their
  // files afterwards.
  const QString ancien = deposer(QStringLiteral("ancien.jpg"));
  TScannerPhoto& s = demarrer();
  deuxTicks(s);
  deuxTicks(s);
  EXPECT_TRUE(QFileInfo::exists(ancien));
  EXPECT_TRUE(apercus.isEmpty());
  EXPECT_TRUE(traitees().isEmpty());
}

TEST_F(ScannerPhotoTest, AnAcceptedFileIsGivenThenMovedAside) {
  RecordingUserInteraction ui;
  TScannerPhoto& s = demarrer();
  const QString f = deposer(QStringLiteral("eleve.jpg"));
  s.Tick();
  EXPECT_TRUE(apercus.isEmpty()) << "taken only once its size held for a tick";
  s.Tick();
  EXPECT_EQ(apercus, QStringList{QStringLiteral("eleve.jpg")});
  EXPECT_EQ(recues, QStringList{QStringLiteral("eleve.jpg")});
  // The path is free again after the second tick, and the file is found under the same name in
  // "traitees".
  EXPECT_FALSE(QFileInfo::exists(f));
  EXPECT_EQ(traitees(), QStringList{QStringLiteral("eleve.jpg")});
  EXPECT_TRUE(ui.shown.isEmpty());
}

// A scan larger than what the decoders may allocate (limit lowered so that
// 2000 x 1500 is over it) is a photo like the others, not an unreadable file.
TEST_F(ScannerPhotoTest, AScanOverTheDecodersLimitIsGivenNotPutAside) {
  RecordingUserInteraction ui;
  const int avant = QImageReader::allocationLimit();
  // The limit is in megabytes. At 4 bytes a pixel, 2000 x 1500 needs 12,000,000 bytes, about 11.4
  // MB, which is over 8.
  QImageReader::setAllocationLimit(8);
  TScannerPhoto& s = demarrer();
  QImage grande(2000, 1500, QImage::Format_RGB32);
  grande.fill(Qt::darkCyan);
  ASSERT_TRUE(grande.save(dossier + QStringLiteral("/grande.jpg"), "JPEG"));
  deuxTicks(s);
  // The limit applies to the whole process, so it is put back before the results are checked.
  QImageReader::setAllocationLimit(avant);
  EXPECT_EQ(recues, QStringList{QStringLiteral("grande.jpg")});
  EXPECT_TRUE(ui.shown.isEmpty()) << ui.lastText().toStdString();
}

TEST_F(ScannerPhotoTest, ARefusedFileIsMovedWithoutCallback) {
  RecordingUserInteraction ui;
  accepter = false;
  TScannerPhoto& s = demarrer();
  deposer(QStringLiteral("refus.bmp"));
  deuxTicks(s);
  // The preview was reached, so the empty recues below comes from the refusal and not from a file
  // that was missed.
  EXPECT_EQ(apercus, QStringList{QStringLiteral("refus.bmp")});
  EXPECT_TRUE(recues.isEmpty());
  EXPECT_EQ(traitees(), QStringList{QStringLiteral("refus.bmp")});
}

TEST_F(ScannerPhotoTest, TwoNewFilesAreBothMovedWithTheMessage) {
  RecordingUserInteraction ui;
  TScannerPhoto& s = demarrer();
  deposer(QStringLiteral("a.jpg"));
  deposer(QStringLiteral("b.jpeg"));
  // Both files are noted on the first tick and ready on the second, which is what leads to the
  // branch for several files.
  deuxTicks(s);
  EXPECT_TRUE(apercus.isEmpty());
  EXPECT_TRUE(recues.isEmpty());
  EXPECT_EQ(traitees(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpeg")}));
  EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Il y a plusieurs fichiers scannés, veuillez rescanner la photo")});
}

TEST_F(ScannerPhotoTest, AFileInASubFolderIsFoundAndTheSameNameIsKeptApart) {
  RecordingUserInteraction ui;
  TScannerPhoto& s = demarrer();
  deposer(QStringLiteral("lot1/photo.tif"));
  deuxTicks(s);
  EXPECT_EQ(recues, QStringList{QStringLiteral("photo.tif")});
  // Same file name from another sub-folder: "traitees" is flat, so the second one has to be
  // renamed on arrival.
  deposer(QStringLiteral("lot2/photo.tif"));
  deuxTicks(s);
  EXPECT_EQ(recues.size(), 2);
  // "photo (2).tif" sorts first because a space comes before a dot.
  EXPECT_EQ(traitees(), (QStringList{QStringLiteral("photo (2).tif"), QStringLiteral("photo.tif")}));
  // What is in "traitees" is never offered again.
  deuxTicks(s);
  EXPECT_EQ(apercus.size(), 2);
}

TEST_F(ScannerPhotoTest, AnUnreadableFileIsReportedMovedAndTheWatchGoesOn) {
  RecordingUserInteraction ui;
  TScannerPhoto& s = demarrer();
  QFile abime(dossier + QStringLiteral("/abime.jpg"));
  ASSERT_TRUE(abime.open(QIODevice::WriteOnly));
  // Plain text under a .jpg name: its size is stable and not zero, so it passes the size check and
  // fails on decoding.
  abime.write("pas une photo");
  abime.close();
  // Tick restarts the timer only if it was running at the start of the pass, so it is started here
  // to make the check after the ticks meaningful.
  s.Timer()->start();
  deuxTicks(s);
  EXPECT_TRUE(s.Actif()) << "the watch keeps running";
  s.Timer()->stop();
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("La photo scannée « abime.jpg » ne peut pas être lue")))
      << ui.lastText().toStdString();
  EXPECT_TRUE(apercus.isEmpty());
  EXPECT_EQ(traitees(), QStringList{QStringLiteral("abime.jpg")});

  // A good file after the bad one shows that no state left by the failure blocks the next picture.
  deposer(QStringLiteral("suivante.jpg"));
  deuxTicks(s);
  EXPECT_EQ(recues, QStringList{QStringLiteral("suivante.jpg")});
}

TEST_F(ScannerPhotoTest, AGrowingFileWaits) {
  RecordingUserInteraction ui;
  TScannerPhoto& s = demarrer();
  // The full file written here is never seen by a tick: it is cut to half before the first one.
  const QString chemin = deposer(QStringLiteral("lent.jpg"));
  QFile f(chemin);
  QByteArray contenu;
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  contenu = f.readAll();
  f.close();
  // Half written, then the rest at every tick.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(contenu.left(contenu.size() / 2));
  f.close();
  s.Tick();
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(contenu.left(contenu.size() * 3 / 4));
  f.close();
  s.Tick();
  EXPECT_TRUE(apercus.isEmpty());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(contenu);
  f.close();
  // With a full size of 800 bytes the ticks see 400, 600 and 800, each different from the one
  // before, so nothing is taken yet.
  s.Tick();
  EXPECT_TRUE(apercus.isEmpty());
  // The fourth tick sees 800 again, and the file is taken.
  s.Tick();
  EXPECT_EQ(recues, QStringList{QStringLiteral("lent.jpg")});
  EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(ScannerPhotoTest, AMissingFolderIsAskedAndStored) {
  RecordingUserInteraction ui;
  // Replaces the folder stored by SetUp with one that does not exist, which makes the constructor
  // ask. demarrer also checks that the watch is active after the answer.
  EcrireRegistreProgramme(true, QStringLiteral("scanner_path"), tmp.path() + QStringLiteral("/absent"));
  TScannerPhoto::DemanderDossier = [this](const QString&) { return dossier; };
  TScannerPhoto& s = demarrer();
  EXPECT_EQ(s.Dossier, dossier);
  EXPECT_EQ(LireRegistreProgramme(true, QStringLiteral("scanner_path"), QString()), dossier);
  EXPECT_EQ(ui.texts(),
            QStringList{QStringLiteral("Veuillez sélectionner le répertoire ou se trouvent les photos scannées")});
}

// The outside program named in scanner_process runs while the watch is on.
TEST_F(ScannerPhotoTest, TheOutsideProgramStartsAndStopsWithTheWatch) {
  RecordingUserInteraction ui;
  const QString source = QCoreApplication::applicationDirPath() + QStringLiteral("/individuals_fake_capture_program");
  ASSERT_TRUE(QFileInfo::exists(source)) << source.toStdString();
  // Processes are looked up by file name, so the process id in the name keeps this copy apart from
  // one used by another test run.
  const QString nom = QStringLiteral("capt%1").arg(QCoreApplication::applicationPid());
  const QString programme = tmp.path() + QLatin1Char('/') + nom;
  ASSERT_TRUE(QFile::copy(source, programme));
  QFile::setPermissions(programme, QFile::permissions(source));
  // Written before demarrer, since the constructor reads the setting and starts the program on
  // activation.
  EcrireRegistreProgramme(true, QStringLiteral("scanner_process"), programme);

  // Starting and ending a process take time, so the state is polled every 20 ms for up to 5
  // seconds, then read once more for the result.
  auto attendre = [&](bool actif) {
    QElapsedTimer t;
    t.start();
    while (TProcessUtils::IsProcessusActif(nom) != actif && t.elapsed() < 5000) QThread::msleep(20);
    return TProcessUtils::IsProcessusActif(nom) == actif;
  };
  TScannerPhoto& s = demarrer();
  EXPECT_TRUE(attendre(true));
  // demarrer has already stopped the timer, yet this still ends the program: SetActif acts on the
  // process whatever the timer's state.
  s.SetActif(false);
  EXPECT_TRUE(attendre(false));
  EXPECT_FALSE(s.Actif());
}

}  // namespace
