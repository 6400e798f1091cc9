// The program's real start, in this process: the settings and database of
// a fresh install folder, or the school with its logins.
#include "admin/gestion_statut.h"
#include "app/client_main.h"
#include "app/gestion_form.h"
#include "program/lancement.h"
#include "program/programme_consultation.h"
#include "app/data/cdm2.h"
#include "banking/responsables_prelevement_fiche.h"
#include "foundation/common/bank_settings.h"
#include "app/window_classes.h"
#include "program/menu_commandes.h"
#include "reports/framework/etats_select_frame.h"
#include "reports/framework/form_test_select_etat.h"
#include "finance/encaissement_form.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_edit.h"
#include "individuals/fiche/gestion_individu_form.h"
#include "app/data/nav_frame.h"
#include "app/session/login_form.h"
#include "app/session/dm_login.h"
#include "app/session/password_hash.h"
#include "app/session/login_gestion_form.h"
#include "admin/lancer_vrk.h"
#include "app/session/etab_selected.h"
#include "app/session/old_db_connect_list_form.h"
#include "app/startup.h"
#include "finance/calcul_soldes.h"
#include "finance/compte_form.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/data/help.h"
#include "foundation/data/logger.h"
#include "foundation/ui/get_valeur_form.h"
#include "app/data/cdm.h"
#include "foundation/data/parameters.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/common/workstation.h"
#include "foundation/data/global_connection.h"
#include "platform/data/sql_connection.h"
#include "individuals/fiche/gestion_individu_form.h"
#include "individuals/fiche/fiche_individu.h"
#include "individuals/photos/data_mod_photos.h"
#include "individuals/photos/scanner_photo.h"
#include "individuals/photos/webcam_control.h"
#include "terminals/gestion_photo.h"
#include "platform/db/db_error.h"
#include "platform/db/schema_runner.h"
#include "platform/db/statement.h"
#include "platform/ui/db_edit.h"
#include "platform/db/transaction.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/serial/pty_peer.h"
#include "platform/testing/wait.h"
#include "platform/testing/school_db.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QToolBar>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtCore/QDirIterator>
#include "platform/testing/school_ogil_export.h"
#include "platform/testing/transfer_server.h"
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>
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
  // The install folder's settings point at this test's copy of the school;
  // `autres` adds sections and keys.
  void vers(const QString& base, const QString& autres = {}) {
    QFile ini(home + "/" + TVarnokeCSv2Ini::IniFileName);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[General]\r\nDBConnect=" + base + "\r\n" + autres).toUtf8());
  }
  QString reglages() {
    QFile ini(home + "/" + TVarnokeCSv2Ini::IniFileName);
    return ini.open(QIODevice::ReadOnly) ? QString::fromUtf8(ini.readAll()) : QString();
  }
  // Answers the database chooser of the switch "old" with a file of this
  // workstation, everything shown read-only.
  void choisirBase(const QString& chemin) {
    auto* essai = new QTimer(qApp);
    QObject::connect(essai, &QTimer::timeout, [essai, chemin] {
      auto* form = qobject_cast<TOldDbConnectListForm*>(QApplication::activeModalWidget());
      if (!form) return;
      essai->stop();
      essai->deleteLater();
      form->BoutonsMenu[DbChooser::PageLocale - 1]->click();
      form->FilenameEditDataGDB->setText(chemin);
      form->valider->click();
    });
    essai->start(20);
  }
  // Runs the program; `regarder` sees the main window, then it closes.
  int lancer(std::function<void(TFClientMain&)> regarder, const QStringList& arguments = {"VarnokeCSv2"}) {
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
    ASSERT_TRUE(image.save(home + "/fonds/" + nom, "JPG"));
  }
  // Answers the login dialog when it shows.
  void repondreLogin(const QString& login, const QString& pass) { RepondreLogin(login, pass); }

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
    EXPECT_FALSE(f.Gestion().EstOuverte("TFParamGeneraux")) << "a new database carries its school year";
  });
  EXPECT_EQ(code, 0) << ui.texts().join("\n").toStdString();
  EXPECT_TRUE(vu);
  EXPECT_TRUE(QFile::exists(home + "/" + TVarnokeCSv2Ini::IniFileName));
  EXPECT_TRUE(QFile::exists(home + "/database/data.gdb"));
}

// The first individual of a new database, added through the file's
// navigator: once stored, the navigator offers to change or delete him.
TEST_F(LancementTest, TheFirstIndividualAddedCanBeChangedAtOnce) {
  db.reset();
  QString stocke;
  bool modifiable = false, supprimable = false;
  EXPECT_EQ(lancer([&](TFClientMain& f) {
              f.Action("FicheIndividuelle1")->trigger();
              auto* fiche = qobject_cast<TFGestionIndividu*>(f.Gestion().GetFenetre("TFGestionIndividu"));
              ASSERT_NE(fiche, nullptr);
              TNavFrame* nav = fiche->NavFrame1;
              f.activateWindow();
              ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
              ASSERT_FALSE(nav->Modifier->isEnabled()) << "nobody to change yet";
              QTest::mouseClick(nav->Ajouter, Qt::LeftButton);
              ASSERT_FALSE(fiche->BrowseMode);
              fiche->Nom->setFocus();
              QTest::keyClicks(fiche->Nom, U("durand"));
              fiche->Prenom->setFocus();
              QTest::keyClicks(fiche->Prenom, U("Alice"));
              QTest::mouseClick(nav->Valider, Qt::LeftButton);
              ASSERT_TRUE(fiche->BrowseMode) << ui.lastText().toStdString();
              stocke = cdm()->SelectCDS.GetSQLString("select NOM || ' ' || PRENOM from INDIVIDU");
              modifiable = nav->Modifier->isEnabled();
              supprimable = nav->Supprimer->isEnabled();
            }),
            0);
  EXPECT_EQ(stocke, U("DURAND Alice"));
  EXPECT_TRUE(modifiable);
  EXPECT_TRUE(supprimable);
}

TEST_F(LancementTest, ASchoolWithoutItsYearOpensTheGeneralParameters) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0, ANNEECOURANTE = null");
  db.reset();
  vers(dbPath);
  bool vu = false;
  EXPECT_EQ(lancer([&](TFClientMain& f) {
              vu = true;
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
  QFile ini(home + "/" + TVarnokeCSv2Ini::IniFileName);
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_TRUE(ini.readAll().contains("PanelDebug=")) << "the key is written empty when missing";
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
  QuandLoginMontre([](TLoginForm& form) { form.BtnAnnuler->click(); });
  bool vu = false;
  EXPECT_EQ(lancer([&](TFClientMain&) { vu = true; }), 0);
  EXPECT_FALSE(vu);
}

// Settings no file system would take open nothing and make nothing: the
// program says in French which setting is unreadable, and the file stays as
// it was found.
TEST_F(LancementTest, UnreadableSettingsOpenAndMakeNothing) {
  db.reset();
  QByteArray binaire(3000, '\0');
  for (int i = 0; i < binaire.size(); ++i) binaire[i] = static_cast<char>((i * 7919 + 13) % 256);
  const struct {
    const char* nom;
    QByteArray contenu;
    QString dit;
  } cas[] = {
      {"bytes that are no text", binaire, U("ce n'est pas un fichier texte")},
      {"a name too long for any file system",
       "[General]\r\nBaseName=" + QFile::encodeName(tmp.path()) + "/" + QByteArray(300, 'x') + ".gdb\r\n",
       U("plus de 255 octets")},
      {"a path too long for any file system", "[General]\r\nBaseName=" + ("/" + QByteArray(100, 'a')).repeated(42) + "/data.gdb\r\n",
       U("plus de 4 095 octets")},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const QString fichier = home + "/" + TVarnokeCSv2Ini::IniFileName;
    {
      QFile f(fichier);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(c.contenu);
    }
    ui.shown.clear();
    bool vu = false;
    EXPECT_NE(lancer([&](TFClientMain&) { vu = true; }), 0);
    EXPECT_FALSE(vu);
    const QString dit = ui.texts().join("\n");
    EXPECT_TRUE(dit.contains(U("est illisible")) && dit.contains(c.dit) && dit.contains(U("Aucune base n'a été ouverte ni créée")))
        << dit.toStdString();
    EXPECT_FALSE(dit.contains(U("I/O error"))) << dit.toStdString();
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray lu = f.readAll();
    if (c.contenu.startsWith("[General]")) EXPECT_TRUE(lu.startsWith(c.contenu)) << "the database setting is kept";
    else EXPECT_EQ(lu, c.contenu) << "a file that is no text is left as found";
    EXPECT_EQ(QDir(home).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{TVarnokeCSv2Ini::IniFileName});
    EXPECT_EQ(QDir(tmp.path()).entryList({"x*", "a*"}, QDir::AllEntries), QStringList{});
  }
}

// A database the settings name and that is gone (renamed, a share not
// mounted) is made again only when the user says so; "non" makes nothing and
// says what to check. A first start, with no settings, still makes its own.
TEST_F(LancementTest, AMissingDatabaseTheSettingsNameIsMadeOnlyWhenTheUserSaysSo) {
  db.reset();
  for (const char* cle : {"DBConnect", "BaseName"})
  for (const bool creer : {false, true}) {
    SCOPED_TRACE(std::string(cle) + (creer ? " oui" : " non"));
    const QString absente = tmp.path() + "/" + cle + (creer ? "/partage-oui" : "/partage-non") + "/data.gdb";
    {
      QFile ini(home + "/" + TVarnokeCSv2Ini::IniFileName);
      ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ini.write(("[General]\r\n" + QString::fromLatin1(cle) + "=" + absente + "\r\n").toUtf8());
    }
    ui.shown.clear();
    ui.answers = {creer ? MsgButton::Oui : MsgButton::Non};
    bool vu = false;
    const int code = lancer([&](TFClientMain&) { vu = true; });
    const QString dit = ui.texts().join("\n");
    EXPECT_TRUE(dit.contains(U("La base de données ") + absente + U(", indiquée dans le fichier de paramètres")))
        << dit.toStdString();
    EXPECT_EQ(vu, creer);
    EXPECT_EQ(code == 0, creer);
    EXPECT_EQ(QFileInfo::exists(absente), creer);
    if (!creer) {
      EXPECT_TRUE(dit.contains(U("aucune base n'a été créée"))) << dit.toStdString();
      EXPECT_FALSE(QFileInfo::exists(QFileInfo(absente).absolutePath())) << "not even its folder";
    }
  }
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

// In debug mode the program asks for its connection before the first one
// ("Paramètres base", once): the database validated is the one opened, kept
// in the settings file on "Enregistrer"; "Annuler" ends the program at once.
struct CasConnexionDebug {
  const char* nom;
  bool debug;
  bool annuler;
};

void PrintTo(const CasConnexionDebug& c, std::ostream* os) { *os << c.nom; }

class ConnexionDebugTest : public LancementTest, public ::testing::WithParamInterface<CasConnexionDebug> {};

TEST_P(ConnexionDebugTest, TheDebugModeAsksForTheConnectionFirst) {
  const CasConnexionDebug& c = GetParam();
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  db.reset();
  // The settings name another copy of the school; the dialog gives this one.
  const QString autre = tmp.path() + "/autre.fdb";
  ASSERT_TRUE(QFile::copy(dbPath, autre));
  vers(autre, c.debug ? "debug=1\r\n" : "");
  options.DossierProgramme = home;
  options.DialogueConnexionDebug = true;
  int dialogues = 0;
  auto* essai = new QTimer(qApp);
  QObject::connect(essai, &QTimer::timeout, [&dialogues, &c, this] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w->objectName() != "FParamBase") return;
    ++dialogues;
    if (c.annuler) {
      w->findChild<QPushButton*>("Annuler")->click();
      return;
    }
    w->findChild<QLineEdit*>("EditdbConnect")->setText(dbPath);
    w->findChild<QPushButton*>("ButtonSave")->click();
    w->findChild<QPushButton*>("Valider")->click();
  });
  essai->start(20);
  bool vu = false;
  QString ouverte;
  const int code = lancer([&](TFClientMain&) {
    vu = true;
    ouverte = GlobalSQLConnection()->attachment().options().database;
  });
  delete essai;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(dialogues, c.debug ? 1 : 0);
  EXPECT_EQ(vu, !c.annuler);
  EXPECT_FALSE(ui.texts().contains(QuestionAutreBase()));
  if (c.annuler) return;
  EXPECT_EQ(ouverte, c.debug ? dbPath : autre);
  EXPECT_EQ(reglages().contains("DBConnect=" + dbPath), c.debug) << reglages().toStdString();
  EXPECT_EQ(QFile::exists(home + "/dbnames.txt"), c.debug);
}

INSTANTIATE_TEST_SUITE_P(Connexion, ConnexionDebugTest,
                         ::testing::Values(CasConnexionDebug{"DebugValidated", true, false},
                                           CasConnexionDebug{"DebugCancelled", true, true},
                                           CasConnexionDebug{"NoDebugNoDialog", false, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// "Gestion" > "Fiches Individuelles" in the started program: the file opens
// in the main window's area with its navigator on top, under no other
// control; the area scrolls to the file's bottom tabs; "Modifier", a first
// name typed and "Valider" store it.
TEST_F(LancementTest, TheIndividualsFileFromTheMenuEditsThroughItsNavigator) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  db.reset();
  vers(dbPath);
  int id = 0;
  QString stocke;
  EXPECT_EQ(lancer([&](TFClientMain& f) {
              QAction* menu = f.Action("FicheIndividuelle1");
              ASSERT_NE(menu, nullptr);
              menu->trigger();
              auto* fiche = qobject_cast<TFGestionIndividu*>(f.Gestion().GetFenetre("TFGestionIndividu"));
              ASSERT_NE(fiche, nullptr);
              ASSERT_NE(fiche->CadreMdi(), nullptr) << "a child window of the main window";
              TNavFrame* nav = fiche->NavFrame1;
              f.activateWindow();
              ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
              for (QWidget* w : std::initializer_list<QWidget*>{nav->Ajouter, nav->Modifier, nav->Supprimer, nav->Valider,
                                                                nav->Annuler, nav->Premier, nav->Dernier, nav->Recherche,
                                                                nav->DBLookupComboBox1, fiche->Nom, fiche->Prenom}) {
                SCOPED_TRACE(w->objectName().toStdString());
                EXPECT_TRUE(w->isVisible());
                const QWidget* dessous = fiche->childAt(w->mapTo(fiche, w->rect().center()));
                EXPECT_TRUE(dessous == w || w->isAncestorOf(dessous))
                    << "covered by " << (dessous ? dessous->objectName().toStdString() : "nothing");
              }
              EXPECT_LT(nav->geometry().bottom(), fiche->IdentitePanel->geometry().top()) << "the navigator above the banner";
              SaveScreenshot(f, U("client_main_fiche_individuelle.png"));
              // The bottom tabs within reach, scrolled to when the area is smaller than the file.
              QMdiArea* zone = f.MdiArea();
              zone->verticalScrollBar()->setValue(zone->verticalScrollBar()->maximum());
              QTabBar* onglets = fiche->InformationTPC->tabBar();
              const QRect visible = zone->viewport()->rect();
              const QRect ongletsDansZone(onglets->mapTo(zone->viewport(), QPoint(0, 0)), onglets->size());
              EXPECT_TRUE(ongletsDansZone.top() >= 0 && ongletsDansZone.bottom() <= visible.bottom())
                  << "tabs from " << ongletsDansZone.top() << " to " << ongletsDansZone.bottom() << ", area "
                  << visible.height() << " high";
              SaveScreenshot(f, U("client_main_fiche_individuelle_bas.png"));
              zone->verticalScrollBar()->setValue(0);

              // MARTIN Léa, chosen in the navigator's combo.
              const int index = nav->DBLookupComboBox1->findData(Ecole::Individu::MartinLea);
              ASSERT_GE(index, 0);
              nav->DBLookupComboBox1->setCurrentIndex(index);
              emit nav->DBLookupComboBox1->activated(index);
              id = fiche->Fiche()->IdCourant();
              ASSERT_EQ(id, Ecole::Individu::MartinLea);
              QTest::mouseClick(nav->Modifier, Qt::LeftButton);
              ASSERT_FALSE(fiche->BrowseMode);
              EXPECT_EQ(nav->STATUS->text(), U("Modification"));
              fiche->Prenom->setFocus();
              fiche->Prenom->selectAll();
              QTest::keyClicks(fiche->Prenom, U("Anne-Sophie"));
              SaveScreenshot(f, U("client_main_fiche_individuelle_edition.png"));
              EXPECT_EQ(fiche->Prenom->text(), U("Anne-Sophie"));
              // The start-up's own notices (this test folder has no reports
              // database) are not the validation's.
              ui.shown.clear();
              QTest::mouseClick(nav->Valider, Qt::LeftButton);
              EXPECT_TRUE(fiche->BrowseMode);
              EXPECT_TRUE(ui.shown.empty()) << ui.lastText().toStdString();
              stocke = cdm()->SelectCDS.GetSQLString("select PRENOM from INDIVIDU where ID = " + QString::number(id));
            }),
            0);
  EXPECT_GT(id, 0);
  EXPECT_EQ(stocke, U("Anne-Sophie"));
}

// "Quitter" while the individual's file is being typed: the file says so
// and asks whether to save, as it does when closed alone; the program stays
// open on it, and what was typed is saved ("Oui").
TEST_F(LancementTest, QuittingWhileAFileIsBeingTypedLetsItAskAndStaysOpen) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  db.reset();
  vers(dbPath);
  bool resteOuverte = false;
  QStringList montres;
  QString stocke;
  EXPECT_EQ(lancer([&](TFClientMain& f) {
              f.Action("FicheIndividuelle1")->trigger();
              auto* fiche = qobject_cast<TFGestionIndividu*>(f.Gestion().GetFenetre("TFGestionIndividu"));
              ASSERT_NE(fiche, nullptr);
              TNavFrame* nav = fiche->NavFrame1;
              const int index = nav->DBLookupComboBox1->findData(Ecole::Individu::MartinLea);
              ASSERT_GE(index, 0);
              nav->DBLookupComboBox1->setCurrentIndex(index);
              emit nav->DBLookupComboBox1->activated(index);
              QTest::mouseClick(nav->Modifier, Qt::LeftButton);
              ASSERT_FALSE(fiche->BrowseMode);
              fiche->Prenom->setFocus();
              fiche->Prenom->selectAll();
              QTest::keyClicks(fiche->Prenom, U("Anne-Sophie"));
              ui.shown.clear();
              ui.answers = {MsgButton::Oui};
              f.Action("Quitter1")->trigger();
              QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
              resteOuverte = f.isVisible() && f.Gestion().GetFenetre("TFGestionIndividu") == fiche;
              montres = ui.texts();
              stocke = cdm()->SelectCDS.GetSQLString("select PRENOM from INDIVIDU where ID = " +
                                                     QString::number(Ecole::Individu::MartinLea));
            }),
            0);
  EXPECT_TRUE(resteOuverte) << "the program closed over the file being typed";
  EXPECT_EQ(montres, QStringList({U("La fiche est en cours de saisie. Valider ou annuler puis fermer. ! "),
                                  U("Voulez vous enregistrer les modifications ?")}));
  EXPECT_EQ(stocke, U("Anne-Sophie"));
}

// Debug mode shows the "Configuration" menu; the profiles editor in it opens
// only for a profile that manages logins (or a run no login rules), debug or
// not. Intendance is given the general-settings right here, without the
// right to manage logins.
struct CasProfils {
  const char* nom;
  const char* login;  // nullptr: logins off
  const char* pass;
  bool debug;
  bool offert;  // "Configuration" > "Profils et logins" shown
  bool ouvert;  // the command opens the editor
};

void PrintTo(const CasProfils& c, std::ostream* os) { *os << c.nom; }

class ProfilsDebugTest : public LancementTest, public ::testing::WithParamInterface<CasProfils> {};

TEST_P(ProfilsDebugTest, TheProfilesEditorFollowsTheRightNotTheDebugMode) {
  const CasProfils& c = GetParam();
  exec("update PROFIL set PARAM_GENERAUX = 1 where ID = 2");
  if (!c.login) exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  db.reset();
  vers(dbPath);
  if (c.login) repondreLogin(c.login, c.pass);
  bool offert = false, ouvert = false;
  QStringList messages;
  QStringList arguments{"VarnokeCSv2"};
  if (c.debug) arguments << "debug";
  EXPECT_EQ(lancer([&](TFClientMain& f) {
              EXPECT_EQ(f.Contexte().Debug, c.debug);
              offert = f.Menus().Visible("Configuration1") && f.Menus().Visible("MenuGestionProfils");
              const qsizetype avant = ui.shown.size();
              auto* fermer = new QTimer(&f);
              QObject::connect(fermer, &QTimer::timeout, [&ouvert, fermer] {
                if (auto* editeur = qobject_cast<TLoginGestionForm*>(QApplication::activeModalWidget())) {
                  ouvert = true;
                  fermer->stop();
                  editeur->BtnFermer->click();
                }
              });
              fermer->start(20);
              f.ExecuterMenu("MenuGestionProfils");
              fermer->stop();
              for (qsizetype i = avant; i < ui.shown.size(); ++i) messages << ui.shown[i].text;
            },
                   arguments),
            0);
  EXPECT_EQ(offert, c.offert);
  EXPECT_EQ(ouvert, c.ouvert);
  EXPECT_EQ(messages, c.ouvert ? QStringList() : QStringList{U("Vous n'avez pas accés à cette fonction")});
}

INSTANTIATE_TEST_SUITE_P(
    ProfilsEtDebug, ProfilsDebugTest,
    ::testing::Values(CasProfils{"AdministratorWithoutDebug", "admin", "admin", false, false, true},
                      CasProfils{"AdministratorInDebug", "admin", "admin", true, true, true},
                      CasProfils{"SettingsRightWithoutDebug", "intendant", "Compta2024", false, false, false},
                      CasProfils{"SettingsRightInDebug", "intendant", "Compta2024", true, false, false},
                      CasProfils{"ReadingProfileWithoutDebug", "cpe", "vie.scolaire", false, false, false},
                      CasProfils{"ReadingProfileInDebug", "cpe", "vie.scolaire", true, false, false},
                      CasProfils{"LoginsOffWithoutDebug", nullptr, nullptr, false, false, true},
                      CasProfils{"LoginsOffInDebug", nullptr, nullptr, true, true, true}),
    [](const auto& info) { return std::string(info.param.nom); });

// "Rafraîchir" reads the active record window again from the database,
// on the record it showed: a record form, then the individual's file.
TEST_F(LancementTest, RefreshReadsTheActiveWindowAgainOnItsRecord) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  db.reset();
  vers(dbPath);
  // What another workstation writes meanwhile.
  const auto ecrire = [](const QString& sql, const QVariant& id) {
    Transaction tr(*GetGlobalConnection());
    Statement st(tr, sql);
    st.setParam(0, id);
    st.execute();
    tr.commit();
  };
  const auto activer = [](TFClientMain& f, QWidget* fenetre) {
    for (QMdiSubWindow* cadre : f.MdiArea()->subWindowList())
      if (cadre->widget() == fenetre) f.MdiArea()->setActiveSubWindow(cadre);
  };
  EXPECT_EQ(lancer([&](TFClientMain& f) {
              f.ExecuterMenu("Statut1");
              auto* statuts = qobject_cast<TFGestionStatut*>(f.Gestion().GetFenetre("TFGestionStatut"));
              ASSERT_NE(statuts, nullptr);
              statuts->MasterCDS->Next();
              const QString id = statuts->DBEdit2->text();
              const QString avant = statuts->DBEdit1->text();
              ecrire("update STATUT set DESIGNATION = DESIGNATION || ' (modifié)' where ID = ?", id);
              activer(f, statuts);
              f.ExecuterMenu("Rafraichir");
              EXPECT_EQ(statuts->DBEdit2->text(), id) << "the same record";
              EXPECT_EQ(statuts->DBEdit1->text(), avant + U(" (modifié)"));

              f.ExecuterMenu("FicheIndividuelle1");
              auto* fiche = qobject_cast<TFGestionIndividu*>(f.Gestion().GetFenetre("TFGestionIndividu"));
              ASSERT_NE(fiche, nullptr);
              const int individu = fiche->Fiche()->IdCourant();
              ASSERT_GT(individu, 0);
              const QString nom = fiche->Nom->text();
              ecrire("update INDIVIDU set NOM = 'RENOMMÉ' where ID = ?", individu);
              activer(f, fiche);
              f.ExecuterMenu("Rafraichir");
              EXPECT_EQ(fiche->Fiche()->IdCourant(), individu);
              EXPECT_EQ(fiche->Nom->text(), U("RENOMMÉ")) << "was " << nom.toStdString();
            }),
            0);
}

// The workstation's choice of establishments filters the lists of the
// central modules from the start.
TEST_F(LancementTest, TheWorkstationListsOnlyTheEstablishmentItChose) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  const int college = scalar("select count(*) from INDIVIDU where ETABLISSEMENT = ?", {Ecole::Etablissement::College}).toInt();
  const int tous = scalar("select count(*) from INDIVIDU").toInt();
  ASSERT_LT(college, tous);
  db.reset();
  vers(dbPath, QString("[Options]\r\nListEtabNotSelected=%1,-1\r\nAfficheCommensaux=0\r\n").arg(Ecole::Etablissement::Lycee));
  int lignes = -1;
  QSet<int> etablissements;
  EXPECT_EQ(lancer([&](TFClientMain&) {
              ASSERT_NE(EtabSelected, nullptr);
              DataSet& liste = cdm()->ListIndividuCDS;
              lignes = liste.RecordCount();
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
  const QString absente = tmp.path() + "/archives/T1_2O24/data.gdb";
  vers(dbPath);
  choisirBase(absente);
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
    vers(home + "/database/data.gdb");
    ui.shown.clear();
    choisirBase(dbPath);
    bool vu = false;
    EXPECT_EQ(lancer([&](TFClientMain& f) { vu = f.Contexte().ConsultationAncienneBase; }, {"VarnokeCSv2", "old"}), 0);
    EXPECT_EQ(vu, c.ouverte);
    EXPECT_TRUE(ui.texts().contains(c.message)) << ui.texts().join(" | ").toStdString();
    db = attachAgain();
    EXPECT_EQ(scalar("select max(VERSION) from INFOSBASE").toInt(), c.version);
    EXPECT_FALSE(QFileInfo::exists(home + "/database/data.gdb")) << "the configured database is not made";
  }
}

// A database of the releases before the reading account (its rights, and
// those of the reports database beside it, given to PUBLIC): its upgrade
// takes them back and gives every right to the workstations' account and
// SELECT only to the reading account, on both.
TEST_F(LancementTest, TheUpgradeGivesTheAccountsTheirRightsHereAndBeside) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  exec("grant all on INDIVIDU to public");
  exec("grant usage on generator NUMRECU to public");
  exec("grant execute on procedure INSERT_RESPWEB to public");
  exec("revoke all on INDIVIDU from user VARNOKE_LECTURE");
  exec("update INFOSBASE set VERSION = ?", {Schema::latestVersion() - 1});
  const QString etats = QFileInfo(dbPath).absolutePath() + "/Etats.gdb";
  {
    auto att = Schema::createReportsDatabase(TestDb::optionsFor(etats));
    Transaction tr(*att);
    executeSql(tr, "grant all on ARCHIVE_ETATS to public");
    executeSql(tr, "grant usage on generator ARCHIVE_ETATS to public");
    tr.commit();
    att->detach();
  }
  // What PUBLIC and the reading account hold on the database's own objects.
  const auto droits = [](Attachment& att) {
    Transaction tr(att, Isolation::ReadOnly);
    Statement st(tr, "select trim(rdb$user) || ' ' || trim(rdb$privilege) || ' ' || trim(rdb$relation_name) "
                     "from rdb$user_privileges where rdb$user in ('PUBLIC', 'VARNOKE_LECTURE') "
                     "and rdb$relation_name in ('INDIVIDU', 'NUMRECU', 'INSERT_RESPWEB', 'ETATS', 'ARCHIVE_ETATS') "
                     "order by 1");
    st.open();
    QStringList out;
    while (st.next()) out << st.value(0).toString();
    return out;
  };
  db.reset();
  vers(dbPath);
  EXPECT_EQ(lancer([](TFClientMain&) {}), 0);
  db = attachAgain();
  EXPECT_EQ(scalar("select max(VERSION) from INFOSBASE").toInt(), Schema::latestVersion());
  EXPECT_EQ(droits(*db), QStringList{"VARNOKE_LECTURE S INDIVIDU"});
  EXPECT_EQ(scalar("select count(*) from rdb$user_privileges where rdb$user = 'VARNOKE' "
                   "and rdb$relation_name = 'INDIVIDU' and rdb$privilege in ('S', 'I', 'U', 'D')")
                .toInt(),
            4);
  auto beside = Attachment::attach(TestDb::optionsFor(etats));
  EXPECT_EQ(droits(*beside), (QStringList{"VARNOKE_LECTURE S ARCHIVE_ETATS", "VARNOKE_LECTURE S ETATS"}));
  beside->detach();
}

// A database holding one badge number twice, from before the database
// refused it: the upgrade passes (a unique index over them would stop it,
// and the program's start with it), the duplicates are listed in the log,
// and a new duplicate is refused from then on.
TEST_F(LancementTest, TheUpgradeOfADatabaseHoldingDuplicatedBadgesPassesAndListsThem) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  exec("drop trigger INDIVIDU_BADGES_UNIQUES");
  exec("drop index UNQ_INDIVIDU_BADGE_TEMPO");
  exec("drop exception E_BADGE_EN_DOUBLE");
  exec("update INDIVIDU set BADGE = 1003, BADGE_TEMPO = 30001 where ID = ?", {Ecole::Individu::BernardEmma});
  exec("update INFOSBASE set VERSION = 116");
  db.reset();
  vers(dbPath);
  QString journal;
  EXPECT_EQ(lancer([&journal](TFClientMain&) {
              if (ApplicationLog()) journal = ApplicationLog()->GetLines().join('\n');
            }),
            0);
  db = attachAgain();
  EXPECT_EQ(scalar("select max(VERSION) from INFOSBASE").toInt(), Schema::latestVersion());
  EXPECT_TRUE(journal.contains("Badge 1003 attribué à plusieurs individus : DUPONT Chloé (3), BERNARD Emma (5)"))
      << journal.toStdString();
  EXPECT_TRUE(journal.contains("Badge temporaire 30001 attribué à plusieurs individus : DUPONT Chloé (3), BERNARD Emma (5)"))
      << journal.toStdString();
  EXPECT_EQ(scalar("select count(*) from RDB$INDICES where RDB$INDEX_NAME = 'UNQ_INDIVIDU_BADGE_TEMPO'").toInt(), 0);
  EXPECT_THROW(exec("update INDIVIDU set BADGE_TEMPO = 30001 where ID = ?", {Ecole::Individu::DupontNathan}), DbError);
  EXPECT_THROW(exec("update INDIVIDU set BADGE = 1003 where ID = ?", {Ecole::Individu::DupontNathan}), DbError);
  // The duplicates' rows are saved as before.
  exec("update INDIVIDU set PRENOM = 'Emma' where ID = ?", {Ecole::Individu::BernardEmma});
}

// A database of the releases before the passwords' step, whose users have
// not logged in since their passwords were typed: its upgrade leaves no
// password in clear; each user logs in with the one he had; a NULL
// password (the empty one) stays NULL and a hash already there is kept.
TEST_F(LancementTest, TheUpgradeLeavesNoClearTextPassword) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  exec("update USERS set PASS = null, PROFIL = 3 where LOGIN = 'stagiaire'");
  exec("insert into USERS (LOGIN, PASS, PROFIL) values ('vide', '', 3)");
  exec("insert into USERS (LOGIN, PASS, PROFIL) values ('haché', ?, 3)", {PasswordHash::Hash(U("Déjà haché"))});
  const QString hache = scalar("select PASS from USERS where LOGIN = 'haché'").toString();
  const QList<std::pair<QString, QString>> anciens = {{U("admin"), U("admin")},
                                                      {U("intendant"), U("Compta2024")},
                                                      {U("cpe"), U("vie.scolaire")},
                                                      {U("stagiaire"), QString()},
                                                      {U("vide"), QString()},
                                                      {U("haché"), U("Déjà haché")}};
  ASSERT_EQ(scalar("select count(*) from USERS").toInt(), anciens.size());
  // Before the passwords' step (a release before both, when the step is not yet known).
  exec("update INFOSBASE set VERSION = ?", {std::min(118, Schema::latestVersion() - 1)});
  db.reset();
  vers(dbPath);
  EXPECT_EQ(lancer([](TFClientMain&) {}), 0);
  db = attachAgain();
  EXPECT_EQ(scalar("select max(VERSION) from INFOSBASE").toInt(), Schema::latestVersion());
  EXPECT_EQ(scalar("select count(*) from USERS where PASS not starting with '$argon2id$'").toInt(), 0);
  EXPECT_TRUE(scalar("select PASS from USERS where LOGIN = 'stagiaire'").isNull());
  EXPECT_EQ(scalar("select PASS from USERS where LOGIN = 'haché'").toString(), hache);
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 1");
  SqlConnection sql;
  sql.UseAttachment(db.get());
  SqlConnection* precedente = GlobalSQLConnection();
  SetGlobalConnection(&sql);
  {
    TDMLogin login;
    for (const auto& [nom, passe] : anciens) {
      EXPECT_NO_THROW(login.VerifierLogin(nom, passe)) << nom.toStdString();
      EXPECT_THROW(login.VerifierLogin(nom, passe + U("x")), Error) << nom.toStdString();
    }
  }
  SetGlobalConnection(precedente);
  sql.Close();
}

// Settings that could not be read make the login compulsory; the dialog
// says so, and goes on saying so when the user moves between its fields,
// until he types.
TEST_F(LancementTest, TheLoginDialogSaysItsSettingsAreUnreadableUntilTheUserTypes) {
  exec("alter table PARAMETRES_GENERAUX alter column USE_LOGIN to USE_LOGIN_ILLISIBLE");
  db.reset();
  vers(dbPath);
  QStringList lu;
  QuandLoginMontre([&lu](TLoginForm& f) {
    TLoginForm* form = &f;
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    QCoreApplication::processEvents();
    lu << form->labelMsgError->text();
    QTest::mouseClick(form->EditPass, Qt::LeftButton);
    QCoreApplication::processEvents();
    lu << form->labelMsgError->text();
    RenderScreenshot(*form, U("login_parametres_illisibles.png"));
    QTest::keyClicks(form->EditLogin->isVisible() ? static_cast<QWidget*>(form->EditLogin) : form->EditPass, "a");
    lu << form->labelMsgError->text();
    form->BtnAnnuler->click();
  });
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
    // COM4 is a pseudo-terminal whose other end plays the reader.
    PtyPeer lecteurPeer;
    vers(dbPath, "[Options]\r\nLecteurChequeComConnected=1\r\nLecteurChequeComNum=4\r\n[PortsSerie]\r\nCOM4=" +
                     lecteurPeer.Chemin() + "\r\n");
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
                ASSERT_NE(lecteur, nullptr);
                port = lecteur->Port;
                // What it reads goes to the receipts; a line that is no cheque is said.
                ui.shown.clear();
                lecteurPeer.Ecrire("illisible\r");
                WaitUntil([&] { return !ui.shown.isEmpty(); }, 3000);
                cheque = ui.lastText();
              }),
              0);
    EXPECT_EQ(titre, "VarnokeCS client");
    EXPECT_EQ(aide, c.aide);
    EXPECT_EQ(fond, c.fond);
    EXPECT_EQ(grille, c.grille);
    EXPECT_EQ(port, 4);
    EXPECT_EQ(cheque, U("Chèque invalide - Vérifier le sens de lecture du chèque"));
  }
}

// The serial cheque reader the workstation names: its lines reach the
// receipts decoded; a device that cannot open is said at the start.
TEST_F(LancementTest, TheSerialChequeReaderFeedsTheReceiptsOrSaysWhyNot) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  db.reset();
  PtyPeer lecteurPeer;
  vers(dbPath, "[Options]\r\nLecteurChequeComConnected=1\r\nLecteurChequeComNum=2\r\n[PortsSerie]\r\nCOM2=" +
                   lecteurPeer.Chemin() + "\r\n");
  TChequeLu lu;
  int saisie = -1;
  QString reference, idCheque;
  EXPECT_EQ(lancer([&](TFClientMain& f) {
              lecteurPeer.Ecrire("C7654321<:111111111111<:222222222222\r");
              TFEncaissement* recus = nullptr;
              WaitUntil([&] { return (recus = f.findChild<TFEncaissement*>()) != nullptr; }, 3000);
              if (!recus) return;
              saisie = recus->Controleur().Saisie;
              reference = CDM2()->FinancesCDS.FieldByName("REFERENCE").AsString();
              idCheque = CDM2()->FinancesCDS.FieldByName("ID_CHEQUE").AsString();
              recus->NavFrame1AnnulerClick();
              if (auto* l = dynamic_cast<TLecteurChequeMagtekSerial*>(f.findChild<QObject*>("LecteurChequeSerie")))
                lu = l->DernierCheque;
            }),
            0);
  // Decoded, then handed to the receipts window, which starts a receipt.
  EXPECT_EQ(lu, (TChequeLu{"7654321", "111111111111", "222222222222"}));
  EXPECT_EQ(saisie, 1);
  EXPECT_EQ(reference, U("7654321"));
  EXPECT_EQ(idCheque, U("111111111111-222222222222"));

  vers(dbPath, "[Options]\r\nLecteurChequeComConnected=1\r\nLecteurChequeComNum=2\r\n[PortsSerie]\r\nCOM2=/dev/nexistepas-cheques\r\n");
  ui.shown.clear();
  bool lecteur = true;
  EXPECT_EQ(lancer([&](TFClientMain& f) { lecteur = f.findChild<QObject*>("LecteurChequeSerie") != nullptr; }), 0);
  EXPECT_FALSE(lecteur);
  QStringList textes;
  for (const auto& s : ui.shown) textes << s.text;
  EXPECT_TRUE(textes.filter(U("Lecteur de chèques : /dev/nexistepas-cheques : ")).size() == 1) << textes.join("|").toStdString();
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
    repondreLogin(c.login, c.pass);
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
  TLancerVRKv2::SetActionRelance(relance_cloture_T);
  bool minuterie = false;
  EXPECT_EQ(lancer([&](TFClientMain& f) { minuterie = f.MinuterieRelance()->isActive(); }), 0);
  TLancerVRKv2::SetActionRelance(relance_noAction);
  EXPECT_TRUE(minuterie);
}

// The rounding rule is the database's: the first start writes its
// workstation's setting there, a later start whose settings file says
// otherwise rounds as the first did, and so does the database itself.
TEST_F(LancementTest, TheFirstStartSettlesTheRoundingRuleOfTheDatabase) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  exec("delete from PARAMETERS where SECTION = 'general' and NAME starting with 'ArrondiVrai'");
  db.reset();
  const auto demarrer = [&](const QString& arrondi) {
    vers(dbPath, "ArrondiVrai=" + arrondi + "\r\nArrondiVraiRemisePrincipe=" + arrondi + "\r\n");
    Money montant;
    bool remisePrincipe = false;
    QString base;
    EXPECT_EQ(lancer([&](TFClientMain&) {
                montant = ArrondiMontant(Money::fromString(u"10.006"));
                remisePrincipe = RegleArrondiVraiRemisePrincipe();
                base = cdm()->SelectCDS.GetSQLValue("select ARRONDI_MONTANT(10.006) from RDB$DATABASE")
                           .value<Money>()
                           .toFixed(2);
              }),
              0);
    return std::make_tuple(montant, remisePrincipe, base);
  };
  EXPECT_EQ(demarrer("1"), std::make_tuple(Money::fromString(u"10.01"), true, QString("10.01")));
  db = attachAgain();
  EXPECT_EQ(scalar("select CONTENT from PARAMETERS where SECTION = 'general' and NAME = 'ArrondiVrai'"
                   " and COMPUTER = '<GLOBAL>'").toString(), "1");
  db.reset();
  EXPECT_EQ(demarrer("0"), std::make_tuple(Money::fromString(u"10.01"), true, QString("10.01")))
      << "another settings file changes nothing";
  db = attachAgain();
  EXPECT_EQ(scalar("select CONTENT from PARAMETERS where SECTION = 'general' and NAME = 'ArrondiVraiRemisePrincipe'"
                   " and COMPUTER = '<GLOBAL>'").toString(), "1");
}

// "Comptes" of the main menu opens the accounts window on the school's accounts.
TEST_F(LancementTest, TheReportFormsAreRegisteredAtStartUp) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  db.reset();
  vers(dbPath);
  EXPECT_EQ(lancer([&](TFClientMain&) {
              const FabriqueFenetre* fab = TrouverClasseFenetre(U("TFormTestSelectEtat"));
              ASSERT_NE(fab, nullptr);
              EXPECT_EQ(fab->Genre, GenreFenetre::Dialogue);
              std::unique_ptr<QWidget> w(fab->Creer(0, -1));
              auto* f = qobject_cast<TFormTestSelectEtat*>(w.get());
              ASSERT_NE(f, nullptr) << "a form, not the placeholder";
              EXPECT_EQ(f->EtatsSelectFrame1->NombreOnglets(), 2);
            }),
            0);
}

TEST_F(LancementTest, TheAccountsMenuOpensTheAccountsWindow) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  db.reset();
  vers(dbPath);
  EXPECT_EQ(lancer([&](TFClientMain& f) {
              f.ExecuterMenu("Compte1");
              auto* comptes = qobject_cast<TFCompte*>(f.Gestion().GetFenetre("TFCompte"));
              ASSERT_NE(comptes, nullptr);
              EXPECT_EQ(comptes->windowTitle(), U("Comptes"));
              EXPECT_GT(comptes->NavFrame1->DBLookupComboBox1->count(), 0);
              EXPECT_FALSE(comptes->NumeroDB->text().isEmpty());
            }),
            0);
}

namespace {

// The pending pre-receipts of the school counted in the menu bar, on a
// workstation that has them switched on; one validated, the count follows.
TEST_F(LancementTest, ThePendingPreReceiptsAreCountedInTheMenuBar) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  exec("insert into PARAMETERS (\"SECTION\", NAME, COMPUTER, DESIGNATION, \"TYPE\", CONTENT) "
       "values ('PreEncaissement', 'Activer', ?, 'PreEncaissement activé', 'unknown', '1')",
       {GetNomOrdinateur()});
  db.reset();
  vers(dbPath);
  QString avant, apres;
  bool visible = false;
  EXPECT_EQ(lancer([&](TFClientMain& f) {
              QAction* entree = f.Action("MenuTopPreEncaissement");
              ASSERT_NE(entree, nullptr);
              avant = entree->text();
              visible = entree->isVisible();
              TPreEncaissementDM& pe = *GetPreEncaissementDM();
              ASSERT_TRUE(pe.CDS.Locate("ID", Ecole::PreEncaissements::ChequeDupont));
              pe.ValiderPreEncaissement();
              apres = f.Action("MenuTopPreEncaissement")->text();
              RenderScreenshot(f, U("client_main_pre_encaissements.png"));
            }),
            0);
  EXPECT_TRUE(visible);
  EXPECT_EQ(avant, U("Pré-encaissements : 3"));
  EXPECT_EQ(apres, U("Pré-encaissements : 2"));
}

// The list window opened from that entry listens to the same module: the
// count in the menu bar follows while it is open and after it is closed.
TEST_F(LancementTest, ThePendingPreReceiptsCountFollowsWhileAndAfterTheListIsOpen) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  exec("insert into PARAMETERS (\"SECTION\", NAME, COMPUTER, DESIGNATION, \"TYPE\", CONTENT) "
       "values ('PreEncaissement', 'Activer', ?, 'PreEncaissement activé', 'unknown', '1')",
       {GetNomOrdinateur()});
  db.reset();
  vers(dbPath);
  QStringList titres;
  QString liste;
  EXPECT_EQ(lancer([&](TFClientMain& f) {
              const auto titre = [&] { titres << f.Action("MenuTopPreEncaissement")->text(); };
              TPreEncaissementDM& pe = *GetPreEncaissementDM();
              f.Action("MenuTopPreEncaissement")->trigger();
              QCoreApplication::processEvents();
              QPointer<QWidget> fenetre = f.Gestion().GetFenetre("TPreEncaissementForm");
              ASSERT_TRUE(fenetre);
              ASSERT_TRUE(pe.CDS.Locate("ID", Ecole::PreEncaissements::ChequeDupont));
              pe.ValiderPreEncaissement();
              titre();
              liste = fenetre->windowTitle();
              fenetre->close();
              delete fenetre.data();
              QCoreApplication::processEvents();
              ASSERT_TRUE(pe.CDS.Locate("ID", Ecole::PreEncaissements::BlancTicket));
              pe.ValiderPreEncaissement();
              titre();
            }),
            0);
  EXPECT_EQ(liste, U("Pré-encaissement à valider : 2"));
  EXPECT_EQ(titres, (QStringList{U("Pré-encaissements : 2"), U("Pré-encaissements : 1")}));
}

// The reference-table editors' menu entries (some hidden until the
// installation uses them) open the editors themselves, not placeholders.
TEST_F(LancementTest, TheReferenceEditorsOpenFromTheirMenuEntries) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  db.reset();
  vers(dbPath);
  EXPECT_EQ(lancer([&](TFClientMain& f) {
              const std::pair<const char*, const char*> entrees[] = {
                  {"Ville1", "TFGestionVille"},         {"Organismesbancaires1", "TFgestionOrgaBanque"},
                  {"MenuGestionGroupe", "TFGestionGroupe"}, {"Regroupement1", "TFGestionRegroupement"},
                  {"ypedaccs1", "TFGestionTypeAcces"},  {"Frais1", "TFGestionFrais"},
                  {"AutresBourses1", "TFAutreBourse"},  {"Mode1", "TFModeReglement"},
                  {"Etablissement1", "TFGestionEtablissements"}, {"Division1", "TFGestionDivision"},
                  {"Lecteur1", "TFGestionLecteur"},
              };
              for (const auto& [entree, classe] : entrees) {
                SCOPED_TRACE(entree);
                f.ExecuterMenu(entree);
                QWidget* w = f.Gestion().GetFenetre(QString::fromLatin1(classe));
                ASSERT_NE(w, nullptr);
                EXPECT_EQ(QString::fromLatin1(w->metaObject()->className()), QString::fromLatin1(classe));
              }
            }),
            0);
}

}  // namespace

// "repas": the configured database without login (the school enforces
// logins), no main window; the meal files and the log reach the server and
// the program ends with 0. A set-up that fails ("Export avorté") ends it
// with 1.
TEST_F(LancementTest, TheOgilAutomaticRunSendsItsFilesWithoutLoginNorMainWindow) {
  ASSERT_EQ(TransferServer::Manquant(), QString());
  // The server's process must not inherit the database file held open.
  db.reset();
  TransferServer serveur(TransferServer::Protocole::Ftp);
  db = attachAgain();
  Ecole::OgilExport::Ajouter(*db);
  exec(U("insert into OGIL_FTP_CONFIG (UAIETAB, HOST, \"USER\", PASS, PORT, REMOTEDIRREPAS, REMOTEDIRELEVES, SFTP, "
         "NOTACTIF, ZYL, REMOTEDIRREPASCONV, REMOTEDIRREPASRES, REMOTEDIRPASSBORNE) "
         "values ('0750001A', '127.0.0.1', ?, ?, ?, 'repas', 'eleves', 0, 0, 1, 'conv', 'res', 'borne')"),
       {TransferServer::Utilisateur, TransferServer::MotDePasse, serveur.Port()});
  db.reset();
  vers(dbPath);
  bool vu = false;
  EXPECT_EQ(lancer([&](TFClientMain&) { vu = true; }, {"VarnokeCSv2", "repas"}), 0);
  EXPECT_FALSE(vu) << "no main window";
  QStringList recus;
  for (QDirIterator it(serveur.Racine(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
    recus << QDir(serveur.Racine()).relativeFilePath(it.next());
  const QString jour = QDate::currentDate().toString(U("yyyyMMdd"));
  EXPECT_TRUE(recus.contains(U("repas/REC_REPASPRIS_0750001A_") + jour + U("_1.csv"))) << recus.join(U(", ")).toStdString();
  EXPECT_TRUE(recus.contains(U("borne/REC_PASSBORNE_0750002B_") + jour + U("_1.csv")));
  EXPECT_EQ(recus.filter(U("LOG")).size(), 1) << recus.join(U(", ")).toStdString();
}

TEST_F(LancementTest, TheOgilAutomaticRunEndsWithCode1AfterAFailedSetUp) {
  exec(U("drop table OGIL_TRANSFERT_FTP"));
  db.reset();
  vers(dbPath);
  EXPECT_EQ(lancer([](TFClientMain&) {}, {"VarnokeCSv2", "repas"}), 1);
}

// The fixed-record payment file, the guardians' RIB dialog and the RIB test
// form open from their menu entries as the windows themselves, the kind set
// by the entry.
TEST_F(LancementTest, TheBankFileAndRibWindowsAreRegisteredAtStartUp) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  db.reset();
  vers(dbPath);
  EXPECT_EQ(lancer([&](TFClientMain&) {
              QStringList vues;
              for (const DefinitionCommande& d : CommandesFenetres()) {
                const QString classe = QString::fromLatin1(d.Classe);
                if (classe != U("TFDisquetteBanque") && classe != U("TRIBIndivForm") && classe != U("TForm_test"))
                  continue;
                vues << QString::fromLatin1(d.Handler);
                const FabriqueFenetre* fab = TrouverClasseFenetre(classe);
                ASSERT_NE(fab, nullptr) << d.Handler;
                EXPECT_EQ(fab->Genre, GenreFenetre::Dialogue);
                std::unique_ptr<QWidget> w(fab->Creer(0, -1));
                ASSERT_NE(w, nullptr);
                EXPECT_EQ(w->metaObject()->className(), classe.toLatin1()) << "a form, not the placeholder";
                const QString valeur = QString::fromLatin1(d.Valeurs);
                if (valeur.startsWith(U("TypeDisquette="))) {
                  w->setProperty("TypeDisquette", valeur.mid(14));
                  EXPECT_EQ(w->property("TypeDisquette").toString(), valeur.mid(14));
                }
              }
              EXPECT_EQ(vues.size(), 5) << vues.join(U(", ")).toStdString();
            }),
            0);
}

// Every window the menus open by class has its own factory once the
// program has started: none is left to the placeholder that says the
// function is not available yet.
TEST_F(LancementTest, EveryMenuWindowClassIsRegisteredAtStartUp) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  db.reset();
  vers(dbPath);
  EXPECT_EQ(lancer([&](TFClientMain&) {
              QStringList classes;
              for (const DefinitionCommande& d : CommandesFenetres()) classes << QString::fromLatin1(d.Classe);
              // Opened by the special commands (menu_commandes.cpp).
              classes << U("TFSauvegarde") << U("TFRestauration") << U("TSaveRestoreForm") << U("TFOutils")
                      << U("TFormSQL") << U("TFStopProgrammes") << U("TFLogger") << U("TAboutBox");
              classes.removeDuplicates();
              // Still the placeholder: the barcode report (known by its menu
              // entry only).
              const QStringList attendues = {U("TEtatGeneralCodeBarreForm")};
              QStringList manquantes;
              for (const QString& classe : classes)
                if (!TrouverClasseFenetre(classe)) manquantes << classe;
              manquantes.sort();
              QStringList prevues = attendues;
              prevues.sort();
              EXPECT_EQ(manquantes, prevues);
            }),
            0);
}

// The guardians list of the individual's file drives the two debit payers'
// object the start-up registers (not the empty registry): with two payers
// switched on, the file shows "Prélèvements 2" and the object works on its rows.
TEST_F(LancementTest, TheSecondDebitPayerIsRegisteredAtStartUp) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0, RESPONSABLE_PRELEV = 1, RESPONSABLE_PRELEV2 = 1");
  exec("update INDIVIDU set RESPONSABLE_PRELEV2 = ?", {Ecole::Responsable::BernardClaire});
  const QString rib = scalar("select RIB from RESPONSABLE where ID = ?", {Ecole::Responsable::BernardClaire}).toString();
  ASSERT_FALSE(rib.isEmpty());
  db.reset();
  vers(dbPath);
  EXPECT_EQ(lancer([&](TFClientMain& f) {
              auto* paire = dynamic_cast<TResponsablesPrelevementFiche*>(ResponsablesPrelevement());
              ASSERT_NE(paire, nullptr) << "no second-debtor object registered";
              EXPECT_TRUE(paire->Actif());
              f.ExecuterMenu("FicheIndividuelle1");
              auto* fiche = qobject_cast<TFGestionIndividu*>(f.Gestion().GetFenetre("TFGestionIndividu"));
              ASSERT_NE(fiche, nullptr);
              ASSERT_GT(fiche->Fiche()->IdCourant(), 0);
              EXPECT_TRUE(fiche->ResponsableTPC->isTabVisible(4));
              EXPECT_EQ(fiche->ResponsableTPC->tabText(4), U("Prélèvements 2"));
              // The file's load reached the pair: the second payer's row is read and kept.
              ASSERT_NE(paire->Dataset(2), nullptr);
              EXPECT_EQ(paire->Dataset(2)->FieldByName("ID").AsInteger(), Ecole::Responsable::BernardClaire);
              EXPECT_EQ(paire->BICChange(2).RIB(), ModeIBAN() ? rib : QString());
            }),
            0);
}

// The windows that buttons of other windows open, in the started program:
// each "Gérer aides" of the individual's products page (the products frame
// and the wallet's figures) opens "Aides attribuées" on the individual,
// whose "+" opens "Ajouter une aide"; none is a placeholder.
TEST_F(LancementTest, WindowsOpenedByButtonsAreNoPlaceholder) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  db.reset();
  vers(dbPath);
  QStringList ouvertes;
  EXPECT_EQ(lancer([&](TFClientMain& f) {
              for (const char* classe : {"TFAideIndivProduit", "TAideProduitAddForm"}) {
                const FabriqueFenetre* fab = TrouverClasseFenetre(QString::fromLatin1(classe));
                ASSERT_NE(fab, nullptr) << classe;
                std::unique_ptr<QWidget> w(fab->Creer(0, Ecole::Individu::BernardEmma));
                EXPECT_EQ(QString::fromLatin1(w->metaObject()->className()), QString::fromLatin1(classe));
              }
              f.Action("FicheIndividuelle1")->trigger();
              auto* fiche = qobject_cast<TFGestionIndividu*>(f.Gestion().GetFenetre("TFGestionIndividu"));
              ASSERT_NE(fiche, nullptr);
              fiche->AfficherIndividu(Ecole::Individu::BernardEmma);
              const auto placeholder = [](QWidget* w) {
                for (const QLabel* l : w->findChildren<QLabel*>())
                  if (l->text() == TexteFenetreAttente() || l->text().contains(U("fonction non disponible"))) return true;
                return false;
              };
              for (QPushButton* bouton : fiche->findChildren<QPushButton*>(U("ButtonAidesProduit"))) {
                bool vu = false;
                QTimer::singleShot(0, bouton, [&] {
                  QWidget* aides = QApplication::activeModalWidget();
                  ASSERT_NE(aides, nullptr);
                  ouvertes << QString::fromLatin1(aides->metaObject()->className()) + U(" ") + aides->windowTitle();
                  EXPECT_FALSE(placeholder(aides));
                  auto* plus = aides->findChild<QPushButton*>(U("ButtonAddAide"));
                  ASSERT_NE(plus, nullptr);
                  QTimer::singleShot(0, plus, [&] {
                    QWidget* ajout = QApplication::activeModalWidget();
                    ASSERT_NE(ajout, nullptr);
                    ouvertes << QString::fromLatin1(ajout->metaObject()->className()) + U(" ") + ajout->windowTitle();
                    EXPECT_FALSE(placeholder(ajout));
                    qobject_cast<QDialog*>(ajout)->reject();
                  });
                  plus->click();
                  vu = true;
                  qobject_cast<QDialog*>(aides)->reject();
                });
                bouton->setEnabled(true);
                bouton->click();
                EXPECT_TRUE(vu) << "no window opened";
              }
            }),
            0);
  EXPECT_EQ(ouvertes, (QStringList{U("TFAideIndivProduit Aides attribuées"), U("TAideProduitAddForm Ajouter une aide"),
                                   U("TFAideIndivProduit Aides attribuées"), U("TAideProduitAddForm Ajouter une aide")}));
}

// "Aides attribuées" and "Aides attribuées produits" open from their menu
// entries as the report form itself, the kind set by the entry.
TEST_F(LancementTest, TheAidsGrantedReportIsRegisteredAtStartUp) {
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  db.reset();
  vers(dbPath);
  EXPECT_EQ(lancer([&](TFClientMain&) {
              QStringList titres;
              for (const DefinitionCommande& d : CommandesFenetres()) {
                const QString classe = QString::fromLatin1(d.Classe);
                if (classe != U("TFEtatGeneralAidesAttribuees")) continue;
                const FabriqueFenetre* fab = TrouverClasseFenetre(classe);
                ASSERT_NE(fab, nullptr) << d.Handler;
                std::unique_ptr<QWidget> w(fab->Creer(0, -1));
                ASSERT_NE(w, nullptr);
                EXPECT_EQ(w->metaObject()->className(), classe.toLatin1()) << "a form, not the placeholder";
                const QString valeur = QString::fromLatin1(d.Valeurs);
                if (valeur.startsWith(U("TypeAide="))) w->setProperty("TypeAide", valeur.mid(9));  // as the menu sets it
                titres << w->windowTitle();
              }
              titres.sort();
              EXPECT_EQ(titres, (QStringList{U("Aides attribuées"), U("Aides attribuées produits")}));
            }),
            0);
}
