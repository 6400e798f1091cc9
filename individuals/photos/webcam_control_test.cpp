/*
 * Checks that the two webcam settings and the photo choice built from them agree with the rows
 * stored in PARAMETERS. The fixture reads the stored text directly by SQL, so each setting is
 * checked both through its getter and in the database. The parameterised suite drives one
 * transition per case, and the last test replaces the two window hooks to record the order of the
 * calls.
 */
#include "individuals/photos/webcam_control.h"
#include "individuals/photos/photos_test_support.h"
#include <gtest/gtest.h>

namespace {

class WebCamControlTest : public PhotosDbTest {
protected:
  QString stored(const char* nom) {
    return scalar(QStringLiteral("select CONTENT from PARAMETERS where SECTION = 'photos' and NAME = ? and "
                                 "COMPUTER = '<GLOBAL>'"),
                  {QString::fromLatin1(nom)})
        .toString();
  }
};

TEST_F(WebCamControlTest, TheValuesAreReadOnceAndWrittenAsOneOrZero) {
  exec(QStringLiteral("insert into PARAMETERS (SECTION, NAME, COMPUTER, CONTENT) values "
                      "('photos', 'WebCamScannerActivated', '<GLOBAL>', '1')"));
  // No webcam_direct row is inserted by this test, so the first getter shows the default, false,
  // while the second reads the inserted "1".
  EXPECT_FALSE(TWebCamControl::WebcamDirect());
  EXPECT_TRUE(TWebCamControl::WebCamScannerActive());
  TWebCamControl::SetWebcamDirect(true);
  TWebCamControl::SetWebCamScannerActive(false);
  EXPECT_TRUE(TWebCamControl::WebcamDirect());
  EXPECT_FALSE(TWebCamControl::WebCamScannerActive());
  EXPECT_EQ(stored("webcam_direct"), QStringLiteral("1"));
  EXPECT_EQ(stored("WebCamScannerActivated"), QStringLiteral("0"));
}

// One transition: the two settings before, the choice made, the two texts expected in the table
// afterwards, and whether a restart must be asked for.
struct ChoixCase {
  const char* name;
  bool directAvant, actifAvant;
  ChoixPhotos choix;
  const char* direct;  // stored values
  const char* actif;
  bool redemarrer;
};

class PhotoConfigChoix : public WebCamControlTest, public ::testing::WithParamInterface<ChoixCase> {};

TEST_P(PhotoConfigChoix, TheChoiceSetsBothValuesAndAsksARestartOnlyWhenChanged) {
  const ChoixCase& c = GetParam();
  TWebCamControl::SetWebcamDirect(c.directAvant);
  TWebCamControl::SetWebCamScannerActive(c.actifAvant);
  // The previous choice is derived from the settings just written. In DirectReadFirst, direct =
  // true and active = false already read as WebcamDirecte, so no restart is asked although the
  // second value goes from "0" to "1".
  const ChoixPhotos avant = ChoixPhotosActuel(TWebCamControl::WebcamDirect(), TWebCamControl::WebCamScannerActive());
  EXPECT_EQ(EnregistrerChoixPhotos(avant, c.choix), c.redemarrer);
  EXPECT_EQ(stored("webcam_direct"), QString::fromLatin1(c.direct));
  EXPECT_EQ(stored("WebCamScannerActivated"), QString::fromLatin1(c.actif));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhotoConfigChoix,
    ::testing::Values(ChoixCase{"NoneToWebcam", false, false, ChoixPhotos::WebcamDirecte, "1", "1", true},
                      ChoixCase{"NoneToFolder", false, false, ChoixPhotos::Repertoire, "0", "1", true},
                      ChoixCase{"FolderToNone", false, true, ChoixPhotos::Aucun, "0", "0", true},
                      ChoixCase{"WebcamKept", true, true, ChoixPhotos::WebcamDirecte, "1", "1", false},
                      // Direct wins over the folder when both were set by hand.
                      ChoixCase{"DirectReadFirst", true, false, ChoixPhotos::WebcamDirecte, "1", "1", false},
                      ChoixCase{"NoneKept", false, false, ChoixPhotos::Aucun, "0", "0", false}),
    [](const ::testing::TestParamInfo<ChoixCase>& info) { return std::string(info.param.name); });

TEST_F(WebCamControlTest, ShowingTheWebcamShowsTheMenuEntryAndTheWindow) {
  QStringList appels;
  TWebCamControl::MenuWebcamVisible = [&](bool v) { appels << QStringLiteral("menu %1").arg(v); };
  TWebCamControl::MontrerFenetreWebcam = [&] { appels << QStringLiteral("fenetre"); };
  TWebCamControl::AfficherWebcam();
  // The hooks are static and their lambdas hold a reference to the local list, so they are emptied
  // before it goes out of scope.
  TWebCamControl::MenuWebcamVisible = nullptr;
  TWebCamControl::MontrerFenetreWebcam = nullptr;
  EXPECT_EQ(appels, (QStringList{QStringLiteral("menu 1"), QStringLiteral("fenetre")}));
}

}  // namespace
