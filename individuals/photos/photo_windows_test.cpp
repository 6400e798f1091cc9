// The capture windows: the drop folder's preview, the settings dialog and
// the webcam window with the fake source.
#include "app/session/dm_login.h"
#include "foundation/data/zyl_client_dataset.h"
#include "individuals/photos/capture.h"
#include "individuals/photos/photo_config_form.h"
#include "individuals/photos/photo_windows.h"
#include "individuals/photos/photos_test_support.h"
#include "individuals/photos/scanner_photo.h"
#include "individuals/photos/scanner_photo_form.h"
#include "individuals/photos/webcam_control.h"
#include "individuals/photos/webcam_form.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/screenshot.h"
#include <QtMultimedia/QCameraDevice>
#include <QtMultimedia/QMediaDevices>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <gtest/gtest.h>

namespace {

// The answer Non is queued before the click, so the refusal must stop the button before it reaches
// the folder dialog; demande would record such a call.
TEST(ScannerPhotoForm, ShowsThePictureAndAsksBeforeChangingTheFolder) {
  RecordingUserInteraction ui;
  QTemporaryDir dir;
  const QString fichier = dir.filePath(QStringLiteral("scan.jpg"));
  ASSERT_TRUE(ImageDeTest(300, 400).save(fichier, "JPEG"));
  TScannerPhotoForm form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Photo"));
  EXPECT_EQ(form.BtnOk->text(), QStringLiteral("Enregistrer la photo"));
  form.Afficher(fichier);
  RenderScreenshot(form, QStringLiteral("individuals_scanner_photo_form.png"));
  EXPECT_FALSE(form.Image->pixmap().isNull());

  bool demande = false;
  TScannerPhoto::DemanderDossier = [&](const QString&) {
    demande = true;
    return QString();
  };
  ui.answers.push_back(MsgButton::Non);
  form.BtnDossier->click();
  // The hook is static and holds a reference to the local demande, so it is cleared before the
  // test ends.
  TScannerPhoto::DemanderDossier = nullptr;
  EXPECT_FALSE(demande);
  EXPECT_EQ(ui.texts(), QStringList{TScannerPhotoForm::QuestionChangerDossier});
  EXPECT_FALSE(ui.lastText().contains(QStringLiteral("supprimées")));
}

class PhotoWindowsTest : public PhotosDbTest {
protected:
  // Reads the table itself instead of asking TWebCamControl, so the tests check the text really
  // written. A setting that was not stored comes back as an empty string.
  QString stored(const char* nom) {
    return scalar(QStringLiteral("select CONTENT from PARAMETERS where SECTION = 'photos' and NAME = ? and "
                                 "COMPUTER = '<GLOBAL>'"),
                  {QString::fromLatin1(nom)})
        .toString();
  }
};

// One dialog run: the two settings beforehand, the radio clicked, the texts expected in the table
// and whether a restart is asked. choix is an index into the radios array of the test, in the
// order none, webcam, folder.
struct DialogCase {
  const char* name;
  bool direct, actif;   // before
  int choix;            // 0, 1, 2: the radio clicked
  const char* directStocke;
  const char* actifStocke;
  bool redemarrer;
};

// PhotoWindowsTest is already a fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class PhotoConfigFormTest : public PhotoWindowsTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(PhotoConfigFormTest, TheChoiceIsStoredAndARestartAskedOnlyWhenChanged) {
  const DialogCase& c = GetParam();
  RecordingUserInteraction ui;
  // Both settings must be in place before the form is built, since its constructor reads them to
  // fix the initial choice.
  TWebCamControl::SetWebcamDirect(c.direct);
  TWebCamControl::SetWebCamScannerActive(c.actif);
  TPhotoConfigForm form;
  QRadioButton* radios[] = {form.ChoixAucun, form.ChoixWebcam, form.ChoixRepertoire};
  radios[c.choix]->click();
  // The form is not shown here, so isVisible would be false in every case; isVisibleTo tells
  // whether the button would appear along with the form.
  EXPECT_EQ(form.BtnRepertoire->isVisibleTo(&form), c.choix == 2);
  form.BtnValider->click();
  EXPECT_EQ(stored("webcam_direct"), QString::fromLatin1(c.directStocke));
  EXPECT_EQ(stored("WebCamScannerActivated"), QString::fromLatin1(c.actifStocke));
  EXPECT_EQ(ui.texts(),
            c.redemarrer ? QStringList{QStringLiteral(
                               "Veuillez redémarrer le programme pour que les modifications soient prises en compte")}
                         : QStringList());
}

// "Webcam" starts from false and false, no device; clicking radio 1 stores 1 and 1 and asks for a
// restart. "Unchanged" starts from false and true, which already is the folder, so clicking radio
// 2 changes nothing and no message is expected.
INSTANTIATE_TEST_SUITE_P(Cases, PhotoConfigFormTest,
                         ::testing::Values(DialogCase{"Webcam", false, false, 1, "1", "1", true},
                                           DialogCase{"Folder", false, false, 2, "0", "1", true},
                                           DialogCase{"None", true, true, 0, "0", "0", true},
                                           DialogCase{"Unchanged", false, true, 2, "0", "1", false}),
                         [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

// With both settings on, the direct webcam wins over the folder.
TEST_F(PhotoWindowsTest, TheDialogOpensOnTheStoredChoice) {
  TWebCamControl::SetWebcamDirect(true);
  TWebCamControl::SetWebCamScannerActive(true);
  TPhotoConfigForm form;
  EXPECT_TRUE(form.ChoixWebcam->isChecked());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Photos configuration"));
  RenderScreenshot(form, QStringLiteral("individuals_photo_config_form.png"));
}

// Start, capture, store for the individual chosen in the list, and the
// preview's size kept for the next time.
TEST_F(PhotoWindowsTest, TheWebcamWindowCapturesFromTheFakeSourceAndStores) {
  RecordingUserInteraction ui;
  module();
  SourceCaptureFactice* source = nullptr;
  // The window receives ownership of the source; the test keeps a plain pointer just to read the
  // number of captures, valid while the window holds the source.
  SetFabriqueSourceCapture([&]() -> std::unique_ptr<ISourceCapture> {
    auto s = std::make_unique<SourceCaptureFactice>();
    source = s.get();
    return s;
  });
  TZylClientDataSet liste;
  liste.SetConnection(&sql);
  liste.OpenSQL(QStringLiteral("select ID, NOM || ' ' || coalesce(PRENOM, '') as NOMPRENOM, BADGE from INDIVIDU "
                               "order by NOM, PRENOM"));
  // The list is placed on the individual before the window is made, because the window starts on
  // the current row.
  ASSERT_TRUE(liste.Locate(QStringLiteral("ID"), Ecole::Individu::DupontChloe));
  TWebCamFormU::ListeIndividus = [&] { return &liste; };

  TWebCamFormU form;
  form.show();
  EXPECT_EQ(form.IndividuChoisi(), Ecole::Individu::DupontChloe);
  EXPECT_FALSE(form.BtnCapturer->isEnabled());
  form.BtnDemarrer->click();
  ASSERT_NE(source, nullptr);
  EXPECT_FALSE(form.BtnDemarrer->isEnabled());
  EXPECT_TRUE(form.BtnCapturer->isEnabled());
  EXPECT_FALSE(form.BtnEnregistrer->isEnabled());
  form.BtnCapturer->click();
  EXPECT_EQ(source->Captures, 1);
  EXPECT_EQ(form.Image().size(), QSize(317, 240));
  EXPECT_TRUE(form.BtnEnregistrer->isEnabled());
  EXPECT_TRUE(form.ImageFixe->isVisible());
  RenderScreenshot(form, QStringLiteral("individuals_webcam_form.png"));
  // The checks on Videosource further down use isVisible, which needs the window itself to be on
  // screen, hence a show after the screenshot.
  form.show();
  form.BtnEnregistrer->click();
  const QImage stockee = ImageDepuisBlob(
      photosScalar(QStringLiteral("select PHOTO from PHOTO where INDIVIDU = ?"), {Ecole::Individu::DupontChloe}));
  // The photo is reduced with its proportions kept: 317 x 240 brought to a width of 200 gives a
  // height of 240 x 200 / 317 = 151.4, hence 151.
  EXPECT_EQ(stockee.size(), QSize(200, 151));
  // Going back to the live picture takes away the right to store until another capture is made.
  form.BtnVideo->click();
  EXPECT_TRUE(form.Videosource->isVisible());
  EXPECT_FALSE(form.BtnEnregistrer->isEnabled());

  form.BtnTaille->click();
  form.EditLargeur->setValue(400);
  form.EditHauteur->setValue(300);
  form.BtnTailleOk->click();
  EXPECT_EQ(stored("webcam_width"), QStringLiteral("400"));
  EXPECT_EQ(stored("webcam_height"), QStringLiteral("300"));
  // A second window shows that the size comes from the stored settings and not from the state of
  // the first one.
  TWebCamFormU autre;
  autre.show();
  EXPECT_EQ(autre.Videosource->size(), QSize(400, 300));
  EXPECT_TRUE(ui.shown.isEmpty());
  // The factory refers to the local variable source, so it must not outlive the test.
  SetFabriqueSourceCapture(nullptr);
}

// The photo is the individual's file: a login that may only consult it
// captures but stores nothing, by the button or by its handler.
TEST_F(PhotoWindowsTest, AConsultOnlyLoginCapturesButStoresNoPhoto) {
  RecordingUserInteraction ui;
  module();
  Ecole::Droits::AjouterConsultation(*db);
  TDMLogin login;
  login.VerifierLogin(QString::fromLatin1(Ecole::Droits::Login), QString::fromLatin1(Ecole::Droits::MotPasse));
  DMLogin = &login;
  // Undoes the global settings in a destructor, so that they are restored even when an ASSERT
  // leaves the test early. remise is declared after login and thus destroyed before it: DMLogin is
  // null again by the time login goes away.
  struct Remise {
    ~Remise() {
      DMLogin = nullptr;
      SetFabriqueSourceCapture(nullptr);
    }
  } remise;
  SetFabriqueSourceCapture([] { return std::make_unique<SourceCaptureFactice>(); });
  TZylClientDataSet liste;
  liste.SetConnection(&sql);
  liste.OpenSQL(QStringLiteral("select ID, NOM || ' ' || coalesce(PRENOM, '') as NOMPRENOM, BADGE from INDIVIDU "
                               "order by NOM, PRENOM"));
  ASSERT_TRUE(liste.Locate(QStringLiteral("ID"), Ecole::Individu::DupontChloe));
  TWebCamFormU::ListeIndividus = [&] { return &liste; };

  TWebCamFormU form;
  form.show();
  form.BtnDemarrer->click();
  form.BtnCapturer->click();
  // An image has to be there, or the refusals below could come from having nothing to store
  // instead of from the missing right.
  ASSERT_FALSE(form.Image().isNull());
  EXPECT_FALSE(form.BtnEnregistrer->isEnabled());
  // Calls the handler directly, past the disabled button, to show that the right is checked there
  // too.
  EXPECT_THROW(form.Enregistrer(), std::exception);
  EXPECT_EQ(photosScalar(QStringLiteral("select count(*) from PHOTO")).toInt(), 0);

  // The preview's size and the capture settings are every workstation's:
  // the size holds for this window only, the dialog changes nothing.
  form.BtnTaille->click();
  form.EditLargeur->setValue(400);
  form.EditHauteur->setValue(300);
  form.BtnTailleOk->click();
  EXPECT_EQ(form.Videosource->size(), QSize(400, 300));
  TPhotoConfigForm config;
  EXPECT_FALSE(config.RadioGroupWebcam->isEnabled());
  // A radio inside a disabled group is itself disabled, and click does nothing on a disabled
  // button. BtnValider still works, so the next line checks that Valider writes nothing.
  config.ChoixWebcam->click();
  config.BtnValider->click();
  for (const char* nom : {"webcam_width", "webcam_height", "webcam_direct", "WebCamScannerActivated"})
    EXPECT_EQ(stored(nom), QString()) << nom;
  EXPECT_FALSE(TWebCamControl::WebcamDirect());
}

TEST_F(PhotoWindowsTest, WithoutACameraTheWindowSaysSo) {
  // This test depends on the machine: no fake source is set up, so a camera that is plugged in
  // would start instead of giving the message.
  if (!QMediaDevices::videoInputs().isEmpty()) GTEST_SKIP() << "a camera is plugged in";
  RecordingUserInteraction ui;
  TWebCamFormU form;
  form.BtnDemarrer->click();
  EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Aucune webcam n'est branchée sur ce poste.")});
  EXPECT_TRUE(form.BtnDemarrer->isEnabled());
  EXPECT_FALSE(form.BtnCapturer->isEnabled());
}

TEST_F(PhotoWindowsTest, ShowingTheWebcamGoesThroughTheMainWindowsHook) {
  InstallerFenetresPhotos();
  QList<bool> menu;
  TWebCamControl::MenuWebcamVisible = [&](bool v) { menu << v; };
  TWebCamControl::AfficherWebcam();
  ASSERT_NE(FenetreWebcam(), nullptr);
  EXPECT_TRUE(FenetreWebcam()->isVisible());
  FenetreWebcam()->close();
  EXPECT_NE(FenetreWebcam(), nullptr) << "closing only hides";
  // Closing leaves the window alive, so the test has to free it itself.
  delete FenetreWebcam();
  // Compared after the deletion on purpose: showing gives one true, and closing and deleting
  // together give a single false.
  EXPECT_EQ(menu, (QList<bool>{true, false}));
  // The hooks are static and would stay set for the tests that follow in the same process; this
  // one also refers to the local list menu.
  TWebCamControl::MenuWebcamVisible = nullptr;
  TWebCamControl::MontrerFenetreWebcam = nullptr;
  TDataModPhotos::SaisirTailleMax = nullptr;
  TScannerPhoto::DemanderDossier = nullptr;
  TScannerPhoto::Apercu = nullptr;
}

}  // namespace
