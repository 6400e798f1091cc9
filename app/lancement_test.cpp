// The program's real start, in this process: the settings and database of
// a fresh install folder, or the school with its logins.
#include "app/client_main.h"
#include "app/gestion_form.h"
#include "app/lancement.h"
#include "admin/lancer_vrk.h"
#include "app/session/etab_selected.h"
#include "app/session/login_form.h"
#include "app/session/old_db_connect_list_form.h"
#include "app/startup.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/constants.h"
#include "foundation/data/help.h"
#include "foundation/ui/get_valeur_form.h"
#include "app/data/cdm.h"
#include "foundation/data/parameters.h"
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
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// Each test starts the whole program in this process on a temporary install folder. The usual
// order is to change the school's copy with exec, release the test's connection with db.reset(),
// write the settings with vers, arm the answers to the dialogs, then call lancer, which blocks
// until the program ends. What the tests need from the window is copied into locals, as the window
// is closed by then.
class LancementTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    home = tmp.path() + "/home";
    QDir().mkpath(home);
    // The program finds its install folder through this variable, so it is set before any launch
    // and removed in TearDown, since it would otherwise reach the next tests of the process.
    qputenv("VARNOKE_HOME", QFile::encodeName(home));
    options.DossierVerrou = tmp.path() + "/verrou";
  }
  void TearDown() override {
    qunsetenv("VARNOKE_HOME");
    SchoolDbTest::TearDown();
  }
  // The install folder's settings point at this test's copy of the school;
  // `autres` adds sections and keys.
  void vers(const QString& base, const QString& autres = {}) {
    QFile ini(home + "/" + TVarnokeCSv2Ini::IniFileName);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The file is rewritten whole at each call, with DBConnect alone under [General]; `autres`
    // follows it directly and so has to open with its own section line.
    ini.write(("[General]\r\nDBConnect=" + base + "\r\n" + autres).toUtf8());
  }
  QString reglages() {
    QFile ini(home + "/" + TVarnokeCSv2Ini::IniFileName);
    return ini.open(QIODevice::ReadOnly) ? QString::fromUtf8(ini.readAll()) : QString();
  }
  // Answers the database chooser of the switch "old" with a file of this
  // workstation, everything shown read-only.
  void choisirBase(const QString& chemin) {
    // lancer blocks while the dialog is open, so the answer comes from a timer started beforehand:
    // the dialog's own event loop runs it every 20 ms until the active modal window is the
    // chooser.
    auto* essai = new QTimer(qApp);
    QObject::connect(essai, &QTimer::timeout, [essai, chemin] {
      auto* form = qobject_cast<TOldDbConnectListForm*>(QApplication::activeModalWidget());
      if (!form) return;
      // Stopped before the clicks, so that an event loop started by them cannot run the answer
      // twice; deleteLater, because the timer is still sending this signal.
      essai->stop();
      essai->deleteLater();
      // The buttons are indexed from 0, one below the page constant.
      form->BoutonsMenu[DbChooser::PageLocale - 1]->click();
      form->FilenameEditDataGDB->setText(chemin);
      form->valider->click();
    });
    essai->start(20);
  }
  // Runs the program; `regarder` sees the main window, then it closes.
  int lancer(std::function<void(TFClientMain&)> regarder, const QStringList& arguments = {"VarnokeCSv2"}) {
    // The hook looks first and closes afterwards, so `regarder` sees a live window. It is captured
    // by value because `options` keeps the hook after this call returns.
    options.FenetreOuverte = [regarder](TFClientMain& f) {
      regarder(f);
      f.close();
      QCoreApplication::quit();
    };
    return LancerProgramme(*qApp, arguments, options);
  }
  // The install folder is the program folder too, with its background picture.
  void fond(const QString& nom) {
    options.DossierProgramme = home;
    QDir(home).mkpath("fonds");
    QImage image(800, 500, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(30, 80, 140));
    p.setBrush(QColor(240, 210, 100));
    p.drawEllipse(QRect(250, 120, 300, 260));
    p.end();
    // Saving does not create folders, hence the mkpath above; a format that cannot be written
    // fails here instead of as a missing picture later.
    ASSERT_TRUE(image.save(home + "/fonds/" + nom, "JPG"));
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
  // No settings file is written either: the install folder is empty and the program has to make
  // everything itself.
  db.reset();
  bool vu = false;
  const int code = lancer([&](TFClientMain& f) {
    vu = true;
    EXPECT_EQ(f.windowTitle(), "VarnokeCS");
    f.TimerStart();
    EXPECT_FALSE(f.Gestion().EstOuverte("TFParamGeneraux")) << "a new database carries its school year";
  });
  EXPECT_EQ(code, 0);
  // Without this, a launch that never opened the window would pass, since the checks inside the
  // callback would simply not run.
  EXPECT_TRUE(vu);
  EXPECT_TRUE(QFile::exists(home + "/" + TVarnokeCSv2Ini::IniFileName));
  EXPECT_TRUE(QFile::exists(home + "/database/data.gdb"));
}

TEST_F(LancementTest, ASchoolWithoutItsYearOpensTheGeneralParameters) {
  // USE_LOGIN = 0 skips the login dialog, which nothing here would answer; the null year is the
  // case tested.
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0, ANNEECOURANTE = null");
  db.reset();
  vers(dbPath);
  bool vu = false;
  EXPECT_EQ(lancer([&](TFClientMain& f) {
              vu = true;
              // Called directly, because the window is closed as soon as the callback returns.
              f.TimerStart();
              EXPECT_TRUE(f.Gestion().EstOuverte("TFParamGeneraux"));
            }),
            0);
  EXPECT_TRUE(vu);
  EXPECT_FALSE(ui.shown.empty()) << "the check's message";
}

TEST_F(LancementTest, TheSchoolsLoginOpensTheMainWindowOnItsProfile) {
  db.reset();
  vers(dbPath);
  fond("VRKv2.jpg");
  repondreLogin("cpe", "vie.scolaire");
  QString panneau;
  int versions = -1;
  EXPECT_EQ(lancer([&](TFClientMain& f) {
              panneau = f.Panneau(2)->text();
              f.TimerStart();
              // Counted through the program's own connection while it runs, the test's having been
              // released.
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
  fond("defaut.jpg");
  bool version3 = false;
  QString image;
  EXPECT_EQ(lancer([&](TFClientMain& f) {
              // The action is tested for null before it is asked, so a menu without it reads as
              // the other look rather than crashing.
              version3 = f.Action("MenuFavorisAutres") && f.Action("MenuFavorisAutres")->isVisible();
              image = f.Choix().FichierImageFond;
              RenderScreenshot(f, U("client_main_ecole_v3.png"));
            }),
            0);
  EXPECT_TRUE(version3);
  EXPECT_EQ(image, "fonds/defaut.jpg");
}

// The answers the rules read from the settings and the database, each from
// its own source.
TEST_F(LancementTest, TheWindowReadsItsSettingsAndItsSkinType) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  // The skin named here has no file: the window keeps the name in its context but uses
  // VRKv2_VCL.skn, as the checks below show.
  exec("update PARAM_APPLI set TYPE_SKIN = 1, SKIN_FILENAME = 'absent.skn'");
  db.reset();
  {
    QFile ini(home + "/" + TVarnokeCSv2Ini::IniFileName);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[General]\r\nDBConnect=" + dbPath + "\r\n[Affichage]\r\nBoutonsAccesRapide=1\r\nNoSkinOnMainForm=1\r\n")
                  .toUtf8());
  }
  ContexteMenus lu;
  QString skin, parametre;
  bool barre = false;
  EXPECT_EQ(lancer([&](TFClientMain& f) {
              lu = f.Contexte();
              skin = f.Choix().FichierSkin;
              parametre = EnsureParameters().GetLocalValue("general", "TYPE_SKIN");
              barre = f.findChild<QToolBar*>("ToolBarBoutonAccesRapide")->isVisible();
            }),
            0);
  EXPECT_TRUE(lu.BoutonsAccesRapide);
  EXPECT_TRUE(barre) << "classic look with the quick-access buttons";
  EXPECT_TRUE(lu.PasDeSkinFenetrePrincipale);
  EXPECT_FALSE(lu.PanelDebug);
  EXPECT_EQ(lu.TypeSkin, 1) << "copied from the database into this computer's parameter";
  EXPECT_EQ(lu.SkinFilename, "absent.skn");
  EXPECT_FALSE(lu.SkinFilenameExiste);
  EXPECT_EQ(skin, "VRKv2_VCL.skn");
  EXPECT_FALSE(lu.PreEncaissementsActifs);
  EXPECT_EQ(parametre, "1");
  // Read again after the run: the file written above had no PanelDebug key, so the program added
  // it.
  QFile ini(home + "/" + TVarnokeCSv2Ini::IniFileName);
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_TRUE(ini.readAll().contains("PanelDebug=")) << "the key is written empty when missing";
}

TEST_F(LancementTest, ThePhotoWindowsAreInstalledBeforeTheMainWindow) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  db.reset();
  vers(dbPath);
  // These hooks are static and may still be set by an earlier launch in the same process; cleared,
  // they can only come from this one.
  TgestionPhoto::DemanderDossier = nullptr;
  TDataModPhotos::SaisirTailleMax = nullptr;
  bool installees = false;
  EXPECT_EQ(lancer([&](TFClientMain&) {
              // Sampled while the window is open; a single unset hook makes the whole value false.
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
    // Cancelling ends the program normally: exit code 0, and the window callback never runs.
    form->BtnAnnuler->click();
  });
  essai->start(20);
  bool vu = false;
  EXPECT_EQ(lancer([&](TFClientMain&) { vu = true; }), 0);
  EXPECT_FALSE(vu);
}

TEST_F(LancementTest, TheDebugSwitchStaysInTheSettingsAfterTheRun) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  db.reset();
  vers(dbPath);
  bool debug = false;
  EXPECT_EQ(lancer([&](TFClientMain& f) { debug = f.Contexte().Debug; }, {"VarnokeCSv2", "debug"}), 0);
  EXPECT_TRUE(debug);
  QFile ini(home + "/" + TVarnokeCSv2Ini::IniFileName);
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_TRUE(ini.readAll().contains("debug=1")) << "written back at exit";
}

// The workstation's choice of establishments filters the lists of the
// central modules from the start.
TEST_F(LancementTest, TheWorkstationListsOnlyTheEstablishmentItChose) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  const int college = scalar("select count(*) from INDIVIDU where ETABLISSEMENT = ?", {Ecole::Etablissement::College}).toInt();
  const int tous = scalar("select count(*) from INDIVIDU").toInt();
  // Were the two counts equal, an unfiltered list would pass too.
  ASSERT_LT(college, tous);
  db.reset();
  // The setting names what is left out, not what is kept: excluding the lycée must leave exactly
  // the INDIVIDU records of the collège.
  vers(dbPath, QString("[Options]\r\nListEtabNotSelected=%1,-1\r\nAfficheCommensaux=0\r\n").arg(Ecole::Etablissement::Lycee));
  int lignes = -1;
  QSet<int> etablissements;
  EXPECT_EQ(lancer([&](TFClientMain&) {
              ASSERT_NE(EtabSelected, nullptr);
              DataSet& liste = cdm()->ListIndividuCDS;
              lignes = liste.RecordCount();
              // The set catches a list of the right length holding records of another
              // establishment.
              for (liste.First(); !liste.Eof(); liste.Next()) etablissements << liste.FieldByName("ETABLISSEMENT").AsInteger();
            }),
            0);
  EXPECT_EQ(lignes, college);
  EXPECT_EQ(etablissements, QSet<int>{Ecole::Etablissement::College});
  EXPECT_EQ(EtabSelected, nullptr) << "cleared when freed";
}

// A path the chooser returns that does not exist is a failed connection:
// the question of another database, never a new empty one.
TEST_F(LancementTest, AMistypedArchivePathAsksForAnotherDatabase) {
  db.reset();
  // The year is typed with a letter O for the zero, and neither this file nor its folders exist.
  const QString absente = tmp.path() + "/archives/T1_2O24/data.gdb";
  vers(dbPath);
  choisirBase(absente);
  // Answers No to the question of another database, which ends the program without a window.
  ui.answers = {MsgButton::Non};
  bool vu = false;
  EXPECT_EQ(lancer([&](TFClientMain&) { vu = true; }, {"VarnokeCSv2", "old"}), 0);
  EXPECT_FALSE(vu);
  EXPECT_TRUE(ui.texts().contains(QuestionAutreBase()));
  EXPECT_FALSE(QFileInfo::exists(absente));
  EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/archives"));
}

// An archive consulted read-only stays at its version: an older one opens as
// it is, one this program cannot read is refused.
TEST_F(LancementTest, AnArchiveConsultedIsNeverUpgraded) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  // The cases are taken from the school's own version: were it 40, they would be 39, opened
  // read-only, and 45, refused with a message naming 45 and the range 1 to 40.
  const int derniere = scalar("select max(VERSION) from INFOSBASE").toInt();
  struct Cas {
    int version;
    bool ouverte;
    QString message;
  } cas[] = {
      {derniere - 1, true, U("Base d'archive d'une version antérieure : consultation en lecture seulement")},
      {derniere + 5, false,
       U("Base d'archive illisible par ce programme (version %1, versions 1 à %2 lues) : consultation impossible")
           .arg(derniere + 5)
           .arg(derniere)},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.version);
    if (!db) db = attachAgain();
    exec("update INFOSBASE set VERSION = ?", {c.version});
    db.reset();
    // The settings point at a file that does not exist, so the last check notices if the program
    // creates the configured database on its way to the archive.
    vers(home + "/database/data.gdb");
    // Both turns share the recorder: an old message must not satisfy the search of this turn.
    ui.shown.clear();
    choisirBase(dbPath);
    bool vu = false;
    EXPECT_EQ(lancer([&](TFClientMain& f) { vu = f.Contexte().ConsultationAncienneBase; }, {"VarnokeCSv2", "old"}), 0);
    EXPECT_EQ(vu, c.ouverte);
    EXPECT_TRUE(ui.texts().contains(c.message)) << ui.texts().join(" | ").toStdString();
    // The version is read again from the file through a fresh connection, which also serves the
    // next turn's update.
    db = attachAgain();
    EXPECT_EQ(scalar("select max(VERSION) from INFOSBASE").toInt(), c.version);
    EXPECT_FALSE(QFileInfo::exists(home + "/database/data.gdb")) << "the configured database is not made";
  }
}

// Settings that could not be read make the login compulsory; the dialog
// says so, and goes on saying so when the user moves between its fields,
// until he types.
TEST_F(LancementTest, TheLoginDialogSaysItsSettingsAreUnreadableUntilTheUserTypes) {
  // With its column renamed, the query for the login settings fails while the database still
  // opens.
  exec("alter table PARAMETRES_GENERAUX alter column USE_LOGIN to USE_LOGIN_ILLISIBLE");
  db.reset();
  vers(dbPath);
  QStringList lu;
  auto* essai = new QTimer(qApp);
  QObject::connect(essai, &QTimer::timeout, [&lu, essai] {
    auto* form = qobject_cast<TLoginForm*>(QApplication::activeModalWidget());
    if (!form) return;
    essai->stop();
    essai->deleteLater();
    // The message has to survive focus changes, so the window must be active and the first focus
    // events over (50 ms) before it is read the first time.
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    QTest::qWait(50);
    lu << form->labelMsgError->text();
    QTest::mouseClick(form->EditPass, Qt::LeftButton);
    QTest::qWait(20);
    lu << form->labelMsgError->text();
    RenderScreenshot(*form, U("login_parametres_illisibles.png"));
    // Typing goes to whichever field is shown, since the login field may be hidden.
    QTest::keyClicks(form->EditLogin->isVisible() ? static_cast<QWidget*>(form->EditLogin) : form->EditPass, "a");
    lu << form->labelMsgError->text();
    form->BtnAnnuler->click();
  });
  essai->start(20);
  bool vu = false;
  EXPECT_EQ(lancer([&](TFClientMain&) { vu = true; }), 0);
  EXPECT_FALSE(vu);
  const QString message = U("Paramètres de connexion illisibles : identification obligatoire");
  EXPECT_EQ(lu, (QStringList{message, message, QString()}));
}

// The look and the devices the rules decide, applied on each setting.
TEST_F(LancementTest, TheMainWindowAppliesItsLookAndItsChequeReader) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  struct Cas {
    bool version3;
    bool aide;
    QColor fond;
    TCouleur grille;
  } cas[] = {
      {false, false, QColor(35, 140, 190), TCouleur{44, 164, 199}},
      {true, true, QColor(255, 255, 255), TCouleur{98, 138, 213}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.version3);
    if (!db) db = attachAgain();
    exec("update PARAM_APPLI set ROZA3 = ?", {c.version3 ? 1 : 0});
    db.reset();
    vers(dbPath, "[Options]\r\nLecteurChequeComConnected=1\r\nLecteurChequeComNum=4\r\n");
    // Help starts as the opposite of what is expected, here and in the local below, so a launch
    // that sets nothing fails the check.
    THelp::SetAideActive(!c.aide);
    QString titre;
    bool aide = !c.aide;
    QColor fond;
    TCouleur grille;
    int port = 0;
    QString cheque;
    EXPECT_EQ(lancer([&](TFClientMain& f) {
                titre = QGuiApplication::applicationDisplayName();
                aide = THelp::AideActive();
                fond = f.MdiArea()->background().color();
                grille = CouleurGrille;
                auto* lecteur = dynamic_cast<TLecteurChequeMagtekSerial*>(f.findChild<QObject*>("LecteurChequeSerie"));
                // ASSERT leaves only the callback; port then stays 0 and the check after the run
                // fails as well.
                ASSERT_NE(lecteur, nullptr);
                port = lecteur->Port;
                // What it reads goes to the receipts; a text that is no cheque is said.
                ui.shown.clear();
                // Calls the reader's handler as if "illisible" had been read, so no device is
                // needed.
                lecteur->SurCheque("illisible");
                cheque = ui.lastText();
              }),
              0);
    EXPECT_EQ(titre, "VarnokeCS client");
    EXPECT_EQ(aide, c.aide);
    EXPECT_EQ(fond, c.fond);
    EXPECT_EQ(grille, c.grille);
    EXPECT_EQ(port, 4);
    EXPECT_EQ(cheque, U("Chèque invalide : illisible"));
  }
}

// "P&assages" of the quick-access bar follows the manual-passages right.
TEST_F(LancementTest, TheQuickAccessPassagesFollowTheProfile) {
  db.reset();
  struct Cas {
    const char* login;
    const char* pass;
    bool passages;
  } cas[] = {{Ecole::User::Cpe, "vie.scolaire", false}, {Ecole::User::Intendant, "Compta2024", true}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.login);
    vers(dbPath, "[Affichage]\r\nBoutonsAccesRapide=1\r\n");
    // Each answer serves one dialog, so it is armed again for every login.
    repondreLogin(c.login, c.pass);
    // `passages` starts at the wrong value, so only a callback that ran can make the check pass.
    bool barre = false, passages = !c.passages;
    EXPECT_EQ(lancer([&](TFClientMain& f) {
                barre = f.findChild<QToolBar*>("ToolBarBoutonAccesRapide")->isVisible();
                passages = f.findChild<QAction*>("ToolButtonPassage")->isVisible();
                if (!c.passages) RenderScreenshot(f, U("client_main_sans_passages.png"));
              }),
              0);
    EXPECT_TRUE(barre);
    EXPECT_EQ(passages, c.passages);
  }
}

// Alt+F10 switches the program's debug setting with the window's.
TEST_F(LancementTest, AltF10SwitchesTheProgramsDebugSetting) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  db.reset();
  vers(dbPath);
  bool debug = false;
  EXPECT_EQ(lancer([&](TFClientMain& f) {
              // The key press is delivered before keyClick returns, so the context can be read on
              // the next line.
              QTest::keyClick(&f, Qt::Key_F10, Qt::AltModifier);
              debug = f.Contexte().Debug;
            }),
            0);
  EXPECT_TRUE(debug);
  EXPECT_TRUE(reglages().contains("debug=1")) << reglages().toStdString();
}

// Restarted for a pending closing, the window runs it shortly after showing,
// without the start password.
TEST_F(LancementTest, ARestartForAPendingTaskRunsIt) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  db.reset();
  vers(dbPath);
  // The pending action is static: set before the launch that reads it and put back right after, so
  // that later launches in the process start no task.
  TLancerVRKv2::SetActionRelance(relance_cloture_T);
  bool minuterie = false;
  // Only the armed timer is checked; the window closes without waiting for it to fire.
  EXPECT_EQ(lancer([&](TFClientMain& f) { minuterie = f.MinuterieRelance()->isActive(); }), 0);
  TLancerVRKv2::SetActionRelance(relance_noAction);
  EXPECT_TRUE(minuterie);
}
