// The program's real start, in this process: the settings and database of
// a fresh install folder, or the school with its logins.
#include "app/client_main.h"
#include "app/gestion_form.h"
#include "app/lancement.h"
#include "app/session/login_form.h"
#include "app/data/cdm.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/common/workstation.h"
#include "individuals/photos/data_mod_photos.h"
#include "individuals/photos/scanner_photo.h"
#include "individuals/photos/webcam_control.h"
#include "terminals/gestion_photo.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_db.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

class LancementTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    home = tmp.path() + "/home";
    QDir().mkpath(home);
    qputenv("VARNOKE_HOME", QFile::encodeName(home));
    options.DossierVerrou = tmp.path() + "/verrou";
  }
  void TearDown() override {
    qunsetenv("VARNOKE_HOME");
    SchoolDbTest::TearDown();
  }
  // The install folder's settings point at this test's copy of the school.
  void vers(const QString& base) {
    QFile ini(home + "/" + TVarnokeCSv2Ini::IniFileName);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[General]\r\nDBConnect=" + base + "\r\n").toUtf8());
  }
  // Runs the program; `regarder` sees the main window, then it closes.
  int lancer(std::function<void(TFClientMain&)> regarder) {
    options.FenetreOuverte = [regarder](TFClientMain& f) {
      regarder(f);
      f.close();
      QCoreApplication::quit();
    };
    return LancerProgramme(*qApp, {"VarnokeCSv2"}, options);
  }
  // Answers the login dialog when it shows.
  void repondreLogin(const QString& login, const QString& pass) {
    auto* essai = new QTimer(qApp);
    QObject::connect(essai, &QTimer::timeout, [essai, login, pass] {
      auto* form = qobject_cast<TLoginForm*>(QApplication::activeModalWidget());
      if (!form) return;
      essai->stop();
      essai->deleteLater();
      form->EditLogin->setText(login);
      form->EditPass->setText(pass);
      form->Valider();
    });
    essai->start(20);
  }

  QString home;
  OptionsLancement options;
  RecordingUserInteraction ui;
};

}  // namespace

TEST_F(LancementTest, AnEmptyInstallFolderGetsItsSettingsDatabaseAndMainWindow) {
  db.reset();
  bool vu = false;
  const int code = lancer([&](TFClientMain& f) {
    vu = true;
    EXPECT_EQ(f.windowTitle(), "VarnokeCS");
    f.TimerStart();
    EXPECT_FALSE(f.Gestion().EstOuverte("TParamtresgnraux1Click")) << "a new database carries its school year";
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(vu);
  EXPECT_TRUE(QFile::exists(home + "/" + TVarnokeCSv2Ini::IniFileName));
  EXPECT_TRUE(QFile::exists(home + "/database/data.gdb"));
}

TEST_F(LancementTest, ASchoolWithoutItsYearOpensTheGeneralParameters) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0, ANNEECOURANTE = null");
  db.reset();
  vers(dbPath);
  bool vu = false;
  EXPECT_EQ(lancer([&](TFClientMain& f) {
              vu = true;
              f.TimerStart();
              EXPECT_TRUE(f.Gestion().EstOuverte("TParamtresgnraux1Click"));
            }),
            0);
  EXPECT_TRUE(vu);
  EXPECT_FALSE(ui.shown.empty()) << "the check's message";
}

TEST_F(LancementTest, TheSchoolsLoginOpensTheMainWindowOnItsProfile) {
  db.reset();
  vers(dbPath);
  repondreLogin("cpe", "vie.scolaire");
  QString panneau;
  int versions = -1;
  EXPECT_EQ(lancer([&](TFClientMain& f) {
              panneau = f.Panneau(2)->text();
              f.TimerStart();
              versions = cdm()->SelectCDS.GetSQLInteger(
                  "select count(*) from INFOS_PROGRAMMES where COMPUTER = '" + GetNomOrdinateur() + "'");
              RenderScreenshot(f, U("client_main_ecole.png"));
            }),
            0);
  EXPECT_EQ(panneau, U("Login : cpe - Profil Vie scolaire"));
  EXPECT_EQ(versions, 1);
}

TEST_F(LancementTest, TheVersionThreeLook) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  exec("update PARAM_APPLI set ROZA3 = 1");
  db.reset();
  vers(dbPath);
  bool version3 = false;
  EXPECT_EQ(lancer([&](TFClientMain& f) {
              version3 = f.Action("MenuFavorisAutres") && f.Action("MenuFavorisAutres")->isVisible();
              RenderScreenshot(f, U("client_main_ecole_v3.png"));
            }),
            0);
  EXPECT_TRUE(version3);
}

TEST_F(LancementTest, ThePhotoWindowsAreInstalledBeforeTheMainWindow) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  db.reset();
  vers(dbPath);
  TgestionPhoto::DemanderDossier = nullptr;
  TDataModPhotos::SaisirTailleMax = nullptr;
  bool installees = false;
  EXPECT_EQ(lancer([&](TFClientMain&) {
              installees = TgestionPhoto::DemanderDossier && TDataModPhotos::SaisirTailleMax &&
                           TScannerPhoto::DemanderDossier && TScannerPhoto::Apercu &&
                           TWebCamControl::MontrerFenetreWebcam;
            }),
            0);
  EXPECT_TRUE(installees);
}

TEST_F(LancementTest, ARefusedLoginEndsWithoutMainWindow) {
  db.reset();
  vers(dbPath);
  auto* essai = new QTimer(qApp);
  QObject::connect(essai, &QTimer::timeout, [essai] {
    auto* form = qobject_cast<TLoginForm*>(QApplication::activeModalWidget());
    if (!form) return;
    essai->stop();
    essai->deleteLater();
    form->BtnAnnuler->click();
  });
  essai->start(20);
  bool vu = false;
  EXPECT_EQ(lancer([&](TFClientMain&) { vu = true; }), 0);
  EXPECT_FALSE(vu);
}
