// The photo frames on the school's database and a photo database beside it.
#include "individuals/photos/frame_photo.h"
#include "app/session/dm_login.h"
#include "app/session/droits_actions.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/file_dialogs.h"
#include "individuals/photos/frame_photo_display.h"
#include "individuals/photos/image_zyl.h"
#include "individuals/photos/photos_test_support.h"
#include "individuals/photos/scanner_photo.h"
#include "foundation/common/user_settings.h"
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtCore/QFileInfo>
#include "platform/data/field.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/screenshot.h"
#include "platform/ui/db_image.h"
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// Replaces the file dialog with a lambda that answers fichierChoisi, where an empty string stands
// for a cancelled dialog, and records the path each request proposed in demandes. Stored photos
// are read back by SQL, not through the frames, so a test can tell what is pending from what is in
// the database.
class FramePhotoTest : public PhotosDbTest {
protected:
  void SetUp() override {
    PhotosDbTest::SetUp();
    FileDialogs::setChooser([this](QWidget*, const FileDialogs::Request& r) {
      demandes << r.proposed;
      return fichierChoisi;
    });
  }
  void TearDown() override {
    // The chooser captures this fixture, so it is removed before the fixture is destroyed.
    FileDialogs::setChooser(nullptr);
    PhotosDbTest::TearDown();
  }
  QString jpeg(const QString& nom, int largeur, int hauteur, QColor couleur = QColor(40, 120, 200)) {
    const QString chemin = tmp.path() + QLatin1Char('/') + nom;
    // The encoder is named explicitly, so the content is JPEG whatever the name's extension or its
    // case.
    EXPECT_TRUE(ImageDeTest(largeur, hauteur, couleur).save(chemin, "JPEG"));
    return chemin;
  }
  QByteArray stockee(int id) {
    return photosScalar(QStringLiteral("select PHOTO from PHOTO where INDIVIDU = ?"), {id}).toByteArray();
  }
  // Counts the whole table, without a filter on the individual, so a row written for the wrong one
  // shows up as well.
  int lignes() { return photosScalar(QStringLiteral("select count(*) from PHOTO")).toInt(); }

  // The individual's file as it shows the photo: the editable frame and the
  // display frame side by side in one window.
  std::pair<TFramePhoto*, TFramePhotoDisplay*> cadres(QWidget& fenetre) {
    // Both frames are children of the window and are destroyed with it: the returned pointers are
    // valid as long as the caller's window lives.
    auto* layout = new QHBoxLayout(&fenetre);
    auto* frame = new TFramePhoto(&fenetre);
    auto* display = new TFramePhotoDisplay(&fenetre);
    frame->SetFrameDisplay(display);
    layout->addWidget(frame);
    layout->addWidget(display);
    fenetre.resize(520, 300);
    return {frame, display};
  }

  QString fichierChoisi;
  QStringList demandes;
};

TEST_F(FramePhotoTest, AFileLoadIsStoredAtOnceReducedAndSurvivesACancel) {
  RecordingUserInteraction ui;
  module();
  TFramePhoto frame;
  // Everything below assumes database mode, so the test stops here if the frame did not find the
  // photo database connected.
  ASSERT_TRUE(frame.ModeBase());
  int enregistrees = 0;
  frame.OnPhotoEnregistree = [&] { ++enregistrees; };
  frame.ChargerIndividu(Ecole::Individu::MartinLea);
  EXPECT_FALSE(frame.PhotoPresente);

  // Capital extension, read with the JPEG decoder.
  fichierChoisi = jpeg(QStringLiteral("GRANDE.JPG"), 2000, 1500);
  frame.ChargerDepuisFichier();
  frame.AnnulerPhoto();  // the record is cancelled: the file load stays
  const QByteArray blob = stockee(Ecole::Individu::MartinLea);
  // A Windows bitmap file begins with the letters BM, which shows that the JPEG was converted
  // before being stored.
  EXPECT_EQ(blob.left(2), QByteArray("BM"));
  // 2000 x 1500 gives a ratio of 0.75: the width becomes 200 and the height 0.75 * 200 = 150.
  EXPECT_EQ(QImage::fromData(blob).size(), QSize(200, 150));
  // One store gives one notification; the cancel that followed must not add another.
  EXPECT_EQ(enregistrees, 1);
  EXPECT_TRUE(frame.PhotoPresente);
  EXPECT_EQ(frame.DBImage1->Picture().size(), QSize(200, 150));
  EXPECT_TRUE(ui.shown.isEmpty());

  // A file that cannot be decoded abandons the row.
  fichierChoisi = tmp.path() + QStringLiteral("/absente.jpg");
  frame.ChargerDepuisFichier();
  EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Impossible de charger l'image")});
  // The earlier photo must survive the failed load byte for byte, and the row must not stay in
  // edit, or a later validation could store a half-made change.
  EXPECT_EQ(stockee(Ecole::Individu::MartinLea), blob);
  EXPECT_FALSE(frame.Ligne()->CDS()->IsEditing());

  // A cancelled dialog stores nothing either.
  fichierChoisi.clear();
  frame.ChargerIndividu(Ecole::Individu::MartinHugo);
  frame.ChargerDepuisFichier();
  // This individual has no photo yet, so a store by mistake would bring the count to 2.
  EXPECT_EQ(lignes(), 1);
}

TEST_F(FramePhotoTest, APasteWaitsForValidationAndACancelKeepsTheStoredPhoto) {
  RecordingUserInteraction ui;
  module().EnregistrerPhoto(ImageDeTest(160, 120, Qt::red), Ecole::Individu::DupontChloe);
  const QByteArray avant = stockee(Ecole::Individu::DupontChloe);
  TFramePhoto frame;
  frame.ChargerIndividu(Ecole::Individu::DupontChloe);
  ASSERT_TRUE(frame.PhotoPresente);

  // Neither side exceeds 200, so the size is kept. It differs from the stored 160 x 120, which
  // lets the size alone tell which picture is shown.
  QGuiApplication::clipboard()->setImage(ImageDeTest(100, 200, Qt::green));
  // The answer is queued beforehand because the question is asked, and answered, inside Coller.
  ui.answers.push_back(MsgButton::Oui);  // "Une photo existe déjà…"
  frame.Coller();
  EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Une photo existe déjà, souhaitez-vous la remplacer ?")});
  EXPECT_EQ(frame.DBImage1->Picture().size(), QSize(100, 200));
  EXPECT_EQ(stockee(Ecole::Individu::DupontChloe), avant) << "not stored before the validation";
  frame.AnnulerPhoto();
  EXPECT_EQ(stockee(Ecole::Individu::DupontChloe), avant);
  // The cancel must bring back the stored picture on screen as well as leave the table untouched.
  EXPECT_EQ(frame.DBImage1->Picture().size(), QSize(160, 120));

  // The stored photo is back after the cancel, so the same question comes again and needs a second
  // answer.
  ui.answers.push_back(MsgButton::Oui);
  frame.Coller();
  frame.ValiderPhoto();
  EXPECT_EQ(QImage::fromData(stockee(Ecole::Individu::DupontChloe)).size(), QSize(100, 200));
}

TEST_F(FramePhotoTest, PasteWithoutIndividualIsRefused) {
  RecordingUserInteraction ui;
  module();
  TFramePhoto frame;
  // Vider leaves the frame on no individual. The clipboard does hold a picture, so the refusal can
  // only come from the missing individual.
  frame.Vider();
  QGuiApplication::clipboard()->setImage(ImageDeTest(10, 10));
  frame.Coller();
  EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Pas d'individu")});
  EXPECT_EQ(lignes(), 0);
}

TEST_F(FramePhotoTest, CopyToTheClipboardLeavesThePhoto) {
  RecordingUserInteraction ui;
  module().EnregistrerPhoto(ImageDeTest(120, 90), Ecole::Individu::BernardEmma);
  const QByteArray avant = stockee(Ecole::Individu::BernardEmma);
  TFramePhoto frame;
  frame.ChargerIndividu(Ecole::Individu::BernardEmma);
  // The clipboard outlives each test; emptying it ensures that the picture found afterwards comes
  // from this copy.
  QGuiApplication::clipboard()->clear();
  frame.CopierVersPressePapier();
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(120, 90));
  // Copying only reads: if it put the row in edit, the validation below could rewrite the photo.
  EXPECT_FALSE(frame.Ligne()->CDS()->IsEditing());
  frame.ValiderPhoto();
  EXPECT_EQ(stockee(Ecole::Individu::BernardEmma), avant);
  EXPECT_TRUE(frame.PhotoPresente);
}

TEST_F(FramePhotoTest, ADeleteIsStoredByTheValidation) {
  RecordingUserInteraction ui;
  module().EnregistrerPhoto(ImageDeTest(120, 90), Ecole::Individu::PetitLucas);
  TFramePhoto frame;
  frame.ChargerIndividu(Ecole::Individu::PetitLucas);
  // The refusal is tried first, while the photo is still there to be kept.
  ui.answers.push_back(MsgButton::Non);
  frame.SupprimerPhoto();
  EXPECT_TRUE(frame.PhotoPresente);
  ui.answers.push_back(MsgButton::Oui);
  frame.SupprimerPhoto();
  EXPECT_EQ(ui.texts(), QStringList(2, QStringLiteral("Confirmez-vous la suppression de la photo ?")));
  EXPECT_FALSE(frame.PhotoPresente);
  // The frame already shows no photo, yet the row is still in the table: the delete is pending
  // until ValiderPhoto, which removes the whole row instead of emptying its PHOTO field.
  EXPECT_EQ(lignes(), 1);
  frame.ValiderPhoto();
  EXPECT_EQ(lignes(), 0);
}

// The drop folder's route stores at once, like a file load.
TEST_F(FramePhotoTest, AScannedFileIsStoredAtOnce) {
  RecordingUserInteraction ui;
  module();
  TFramePhoto frame;
  frame.ChargerIndividu(Ecole::Individu::RobertJade);
  frame.AjouterPhotoDepuisFichier(jpeg(QStringLiteral("scan.jpg"), 300, 400));
  // No ValiderPhoto is called before this check. 300 x 400 gives a ratio of 4/3: the width is 200
  // / (4/3) = 150 and the height 4/3 * 150 = 200.
  EXPECT_EQ(QImage::fromData(stockee(Ecole::Individu::RobertJade)).size(), QSize(150, 200));
}

TEST_F(FramePhotoTest, BothFramesShowTheSamePhotoAndTheFormatIsShared) {
  RecordingUserInteraction ui;
  module().EnregistrerPhoto(ImageDeTest(600, 800, QColor(200, 140, 60)), Ecole::Individu::DurandManon);
  QWidget fenetre;
  auto [frame, display] = cadres(fenetre);
  // The editable frame loads first: when the display frame uses its row, Afficher does not load
  // but compares the row's individual with the one asked for.
  frame->ChargerIndividu(Ecole::Individu::DurandManon);
  display->Afficher(Ecole::Individu::DurandManon);
  EXPECT_TRUE(display->PhotoPresente);
  EXPECT_EQ(display->DBImage1->Picture().size(), QSize(150, 200));
  EXPECT_FALSE(display->DBImage1->Stretch());
  // One command on the editable frame has to reach the module, both DBImage1 widgets and the
  // PARAMS table, each checked below.
  frame->ChangerFormat();
  EXPECT_TRUE(DataModPhotos()->AjusterAuCadre());
  EXPECT_TRUE(frame->DBImage1->Stretch());
  EXPECT_TRUE(display->DBImage1->Stretch());
  EXPECT_EQ(photosScalar(QStringLiteral("select STRECHPHOTO from PARAMS")).toInt(), 1);
  fenetre.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
  EXPECT_TRUE(SaveScreenshot(*frame, QStringLiteral("individuals_frame_photo.png")));
  EXPECT_TRUE(SaveScreenshot(*display, QStringLiteral("individuals_frame_photo_display.png")));

  // The editable frame stays on the previous individual. A lent row therefore does not match the
  // number asked for, and the display must report no photo instead of showing someone else's.
  display->Afficher(Ecole::Individu::GirardLina);
  EXPECT_FALSE(display->PhotoPresente);
}

// The format is stored in the photo database for every workstation: a
// login that may only consult the files finds the entry greyed in both
// menus, and reaching it anyway changes nothing.
TEST_F(FramePhotoTest, AConsultOnlyLoginCannotChangeTheSharedFormat) {
  RecordingUserInteraction ui;
  module().EnregistrerPhoto(ImageDeTest(600, 800), Ecole::Individu::DurandManon);
  Ecole::Droits::AjouterConsultation(*db);
  TDMLogin login;
  login.VerifierLogin(QString::fromLatin1(Ecole::Droits::Login), QString::fromLatin1(Ecole::Droits::MotPasse));
  DMLogin = &login;
  // DMLogin points at a local object. The destructor resets it even when an ASSERT leaves the test
  // early and, being declared after login, runs before login is destroyed.
  struct Remise {
    ~Remise() { DMLogin = nullptr; }
  } remise;
  const QVariant avant = photosScalar(QStringLiteral("select STRECHPHOTO from PARAMS"));
  QWidget fenetre;
  auto [frame, display] = cadres(fenetre);
  fenetre.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
  frame->ChargerIndividu(Ecole::Individu::DurandManon);
  display->Afficher(Ecole::Individu::DurandManon);

  // Finds the entry by the text both menus share. It gives null when the entry is absent, hence
  // the ASSERT_NE before each use.
  const auto entree = [](QMenu* menu) -> QAction* {
    for (QAction* a : menu->actions())
      if (a->text() == TexteChangerFormat) return a;
    return nullptr;
  };
  // The two menus open differently, by a left click on the editable frame and by a context menu
  // event on the display frame. Both must be opened, because the display frame sets its entry's
  // state at that moment.
  QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_NE(entree(frame->PopupMenu), nullptr);
  EXPECT_FALSE(entree(frame->PopupMenu)->isEnabled());
  frame->PopupMenu->close();
  QContextMenuEvent clic(QContextMenuEvent::Mouse, QPoint(10, 10), display->mapToGlobal(QPoint(10, 10)));
  QCoreApplication::sendEvent(display, &clic);
  ASSERT_NE(entree(display->PopupMenu), nullptr);
  EXPECT_FALSE(entree(display->PopupMenu)->isEnabled());
  display->PopupMenu->close();

  // The commands are called directly, past the greyed entries. The editable frame refuses by
  // throwing, the display frame by a message.
  EXPECT_THROW(frame->ChangerFormat(), std::exception);
  display->ChangerFormat();
  EXPECT_EQ(ui.lastText(), MessageDroitRefuse(ActionDroit::Modifier));
  // Compared with the value read at the start, so the check holds whatever the column contained.
  EXPECT_EQ(photosScalar(QStringLiteral("select STRECHPHOTO from PARAMS")), avant);
  EXPECT_FALSE(DataModPhotos()->AjusterAuCadre());
  EXPECT_FALSE(display->DBImage1->Stretch());
}

// Another workstation stored a photo for the same individual meanwhile: the
// database refuses the insert, the paste is dropped and the reason shown.
TEST_F(FramePhotoTest, ARefusedValidationDropsThePendingPhotoAndSaysWhy) {
  RecordingUserInteraction ui;
  module();
  TFramePhoto frame;
  int enregistrees = 0;
  frame.OnPhotoEnregistree = [&] { ++enregistrees; };
  // Loaded while the individual has no photo: the paste then becomes an insert and asks nothing
  // about replacing, which leaves the refusal as the one message counted below.
  frame.ChargerIndividu(Ecole::Individu::GarciaInes);
  QGuiApplication::clipboard()->setImage(ImageDeTest(50, 50));
  frame.Coller();
  // Written by SQL behind the frame's back, after its load and before its validation, which is
  // what makes the two inserts collide.
  photosExec(QStringLiteral("insert into PHOTO (INDIVIDU, PHOTO) values (?, ?)"),
             {Ecole::Individu::GarciaInes, TImageZyl::VersBitmap(ImageDeTest(20, 20, Qt::red))});
  frame.ValiderPhoto();
  ASSERT_EQ(ui.shown.size(), 1);
  // The test checks that a reason is given without depending on its wording.
  EXPECT_FALSE(ui.lastText().isEmpty());
  EXPECT_EQ(enregistrees, 0);
  // No change may remain in the row, or the next validation would send the refused insert again.
  EXPECT_EQ(frame.Ligne()->CDS()->ChangeCount(), 0);
  // The 20 x 20 picture is the other workstation's; the pasted one was 50 x 50.
  EXPECT_EQ(QImage::fromData(stockee(Ecole::Individu::GarciaInes)).size(), QSize(20, 20));
}

// "Activer Scanner / WebCam" starts the drop folder's watch for this frame;
// a second time it stops it.
TEST_F(FramePhotoTest, TheScannerCommandWatchesTheDropFolderForThisFrame) {
  RecordingUserInteraction ui;
  module();
  const QString dossier = tmp.path() + QStringLiteral("/scans");
  QDir().mkpath(dossier);
  EcrireRegistreProgramme(true, QStringLiteral("scanner_path"), dossier);
  // Apercu is a static hook, set here to accept every picture without a window. It is reset at the
  // end because it would otherwise last into the following tests.
  TScannerPhoto::Apercu = [](const QString&) { return true; };
  TFramePhoto frame;
  frame.ChargerIndividu(Ecole::Individu::RouxAlice);
  frame.ActiverScanner();
  ASSERT_NE(ScannerPhoto(), nullptr);
  EXPECT_EQ(ui.texts(),
            QStringList{QStringLiteral("Nota : Il est souhaitable de le désactiver, quand vous ne vous en servez plus")});
  // With the timer stopped, the folder is examined by the explicit Tick calls alone, so the result
  // does not depend on timing.
  ScannerPhoto()->Timer()->stop();
  ASSERT_TRUE(ImageDeTest(400, 300).save(dossier + QStringLiteral("/photo.jpg"), "JPEG"));
  ScannerPhoto()->Tick();
  ScannerPhoto()->Tick();
  // 400 x 300 is reduced to 200 x 150 and stored without any validation.
  EXPECT_EQ(QImage::fromData(stockee(Ecole::Individu::RouxAlice)).size(), QSize(200, 150));
  // The treated file must be found in the traitees subfolder.
  EXPECT_TRUE(QFileInfo::exists(dossier + QStringLiteral("/traitees/photo.jpg")));
  frame.ActiverScanner();
  EXPECT_EQ(ScannerPhoto(), nullptr);
  TScannerPhoto::Apercu = nullptr;
}

// The photo database cannot be reached: the frame shows the file named in
// INDIVIDU.PHOTO_FILENAME and stores a new path there.
TEST_F(FramePhotoTest, UnreachablePhotoDatabaseGivesFileMode) {
  RecordingUserInteraction ui;
  // The path goes through a folder that does not exist, so the connection cannot succeed.
  SetDataModPhotos(new TDataModPhotos(nullptr, true, TestDb::optionsFor(tmp.path() + QStringLiteral("/absent/photos.gdb"))));
  EXPECT_FALSE(DataModPhotosConnecte());
  // This file is never created: it serves first to obtain the message about a photo not found,
  // then to check the path proposed by the dialog.
  const QString manquante = tmp.path() + QStringLiteral("/photos/martin.jpg");
  exec(QStringLiteral("update INDIVIDU set PHOTO_FILENAME = ? where ID = ?"), {manquante, Ecole::Individu::MartinLea});
  // Declared before the frame, which keeps a plain pointer to it, so that it is destroyed after
  // the frame.
  TZylClientDataSet individus;
  individus.SetConnection(&sql);
  individus.OpenSQL(QStringLiteral("select * from INDIVIDU where ID = ") + QString::number(Ecole::Individu::MartinLea));

  TFramePhoto frame;
  frame.SetIndividus(&individus);
  ASSERT_FALSE(frame.ModeBase());
  // The frame itself is not shown, so isVisible would be false for every child; isVisibleTo tells
  // whether the child would appear with its parent.
  EXPECT_FALSE(frame.DBImage1->isVisibleTo(&frame));
  EXPECT_FALSE(frame.ButtonPaste->isVisibleTo(&frame));
  frame.ChargerIndividu(Ecole::Individu::MartinLea);
  EXPECT_FALSE(frame.PhotoPresente);
  EXPECT_TRUE(frame.MemoPhotoFileName->isVisibleTo(&frame));
  EXPECT_EQ(frame.MemoPhotoFileName->text(), QStringLiteral("Photo introuvable ") + manquante);

  fichierChoisi = jpeg(QStringLiteral("martin.jpg"), 240, 320);
  frame.ChargerDepuisFichier();
  EXPECT_EQ(demandes, QStringList{manquante}) << "the dialog starts at the stored path";
  EXPECT_TRUE(frame.PhotoPresente);
  EXPECT_FALSE(frame.MemoPhotoFileName->isVisibleTo(&frame));
  // Read from the table with no ValiderPhoto in between: in file mode too, a load is stored at
  // once.
  EXPECT_EQ(scalar(QStringLiteral("select PHOTO_FILENAME from INDIVIDU where ID = ?"), {Ecole::Individu::MartinLea})
                .toString(),
            fichierChoisi);
  frame.resize(220, 280);
  RenderScreenshot(frame, QStringLiteral("individuals_frame_photo_file_mode.png"));
  EXPECT_TRUE(ui.shown.isEmpty());

  // Deleting clears the path and, when asked, the file.
  ui.answers.push_back(MsgButton::Oui);
  ui.answers.push_back(MsgButton::Oui);
  frame.SupprimerPhoto();
  EXPECT_FALSE(QFileInfo::exists(fichierChoisi));
  // coalesce makes a NULL and an empty path equal, so either counts as cleared.
  EXPECT_EQ(scalar(QStringLiteral("select coalesce(PHOTO_FILENAME, '') from INDIVIDU where ID = ?"),
                   {Ecole::Individu::MartinLea})
                .toString(),
            QString());
}

}  // namespace
