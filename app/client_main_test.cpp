/*
 * Drives the main window through its public calls and simulated keys, then reads back menus,
 * status panels, child windows and the log. Each scenario builds a context with the fixture's
 * helper, changes a field or two where needed, and constructs the window on a temporary folder.
 * Services are replaced by lambdas that write into local variables, so the order of calls can be
 * compared as a list. Timer handlers are called directly instead of being waited for. Commands and
 * window classes live in registries shared by all windows, which is why scenarios that register
 * lambdas over locals empty those registries before returning.
 */
#include "app/client_main.h"
#include "app/favoris.h"
#include "app/gestion_form.h"
#include "app/window_classes.h"
#include "foundation/data/logger.h"
#include "platform/base/errors.h"
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtTest/QTest>
#include <memory>
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <gtest/gtest.h>

namespace {

// Declared as a member, the temporary folder outlives the windows, which are locals of the test
// bodies: a window can still write its log there while it is being destroyed.
class ClientMainTest : public ::testing::Test {
protected:
  void SetUp() override {
    // QImage::save does not create missing folders, so "fonds" has to exist before the two images
    // are written.
    QDir(dossier.path()).mkpath("fonds");
    QImage fond(640, 400, QImage::Format_RGB32);
    QPainter p(&fond);
    p.fillRect(fond.rect(), QColor(40, 90, 150));
    p.fillRect(QRect(120, 80, 400, 240), QColor(230, 200, 90));
    // The painter is ended explicitly so that the image has no active painter when it is saved.
    p.end();
    // A failed ASSERT in SetUp makes gtest skip the test body, so no window is built without its
    // background images.
    ASSERT_TRUE(fond.save(dossier.filePath("fonds/defaut.jpg")));
    ASSERT_TRUE(fond.save(dossier.filePath("fonds/VRKv2.jpg")));
  }
  // Gives a complete logged-in context; tests alter the returned copy before constructing the
  // window. `version3` chooses between the version 3 look and the classic one.
  ContexteMenus contexte(bool version3) {
    ContexteMenus c;
    c.ServicesActifs = {1, 2, 3, 4, 5};
    c.Version3 = version3;
    c.BoutonsAccesRapide = true;
    // The folder's path is copied into the lambda, which therefore holds no reference to this
    // function's locals once the context has been returned and copied.
    const QString racine = dossier.path();
    c.FichierExiste = [racine](const QString& f) { return QFileInfo::exists(QDir(racine).filePath(f)); };
    c.LoginsActifs = true;
    c.Login = "cpe";
    c.Profil = U("Vie scolaire");
    // The same decoded right fills the whole table and no function is granted: the first test
    // relies on this to find Compte1 and Sauvegarde1 hidden.
    c.Droits.fill(TDMLogin::DecoderDroits(1));
    c.Fonctions.fill(false);
    return c;
  }
  // Titles come in creation order, the default of subWindowList, so tests can compare the whole
  // list and catch both an extra window and a missing one.
  static QStringList sousFenetres(TFClientMain& w) {
    QStringList l;
    for (QMdiSubWindow* s : w.MdiArea()->subWindowList()) l << s->widget()->windowTitle();
    return l;
  }
  QTemporaryDir dossier;
};

}  // namespace

TEST_F(ClientMainTest, MenusFollowTheRulesAndTheStatusBarTheLogin) {
  TFClientMain w(contexte(true), dossier.path(), dossier.path());
  EXPECT_EQ(w.windowTitle(), "VarnokeCS");
  EXPECT_EQ(w.Panneau(2)->text(), U("Login : cpe - Profil Vie scolaire"));
  ASSERT_NE(w.Action("Gestion1"), nullptr);
  // QAction keeps its own visibility flag, so menu entries can be checked before the window is
  // shown.
  EXPECT_TRUE(w.Action("Gestion1")->isVisible());
  EXPECT_FALSE(w.Action("Compte1")->isVisible()) << "view only on receipts";
  EXPECT_FALSE(w.Action("Sauvegarde1")->isVisible()) << "no backup function";
  EXPECT_EQ(w.Action("EtatPassagesCafeteria")->text(), U("Cafétéria"));
  w.show();
  RenderScreenshot(w, U("client_main_v3.png"));
}

TEST_F(ClientMainTest, ACommandWithoutWindowOpensItsPlaceholderOnce) {
  TFClientMain w(contexte(false), dossier.path(), dossier.path());
  w.show();
  w.ExecuterMenu("Rgimes1");
  w.ExecuterMenu("Rgimes1");
  EXPECT_EQ(sousFenetres(w), QStringList({U("Régimes")}));
  // The registry key is the entry's handler name, "TRgimes1Click" for the entry "Rgimes1", not the
  // component name given to ExecuterMenu.
  QWidget* f = w.Gestion().GetFenetre("TRgimes1Click");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->findChild<QLabel*>("LabelAttente")->text(), U("Cette fonction n'est pas encore disponible."));
  w.ExecuterMenu("Division1");
  EXPECT_EQ(sousFenetres(w), QStringList({U("Régimes"), "Divisions"}));
  RenderScreenshot(w, U("client_main_classique.png"));
  // Closing a window takes it off the registry.
  w.MdiArea()->subWindowList().first()->close();
  // No event loop runs here, so deferred deletions are delivered by hand; until then the closed
  // window could still be found in the registry and in the list.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(w.Gestion().EstOuverte("TRgimes1Click"));
  EXPECT_EQ(sousFenetres(w), QStringList({"Divisions"}));
}

TEST_F(ClientMainTest, RegisteredCommandsAndWindowClassesRun) {
  QString recu;
  // The lambda writes into a local of this test, hence the OublierCommandes call at the end: a
  // later test running the same entry would otherwise write through a dead reference.
  TFClientMain::EnregistrerCommande("Apropos1Click", [&](TFClientMain&, const Clic& c) { recu = c.Libelle; });
  int creations = 0;
  EnregistrerClasseFenetre("TFDivision", {GenreFenetre::Editeur, [&](int mode, int id) {
                                            ++creations;
                                            QWidget* f = CreerFenetreAttente("TFDivision", "Divisions", GenreFenetre::Editeur);
                                            f->setProperty("id", id);
                                            return f;
                                          }});
  TFClientMain w(contexte(false), dossier.path(), dossier.path());
  w.ExecuterMenu("Apropos1");
  EXPECT_EQ(recu, "A propos ...");
  w.OpenMdiFormOnRecord("TFDivision", "Divisions", 0, 7);
  // Asking for record 8 while the window is open on record 7 does not reach the creation function,
  // so the counter stays at 1.
  w.OpenMdiFormOnRecord("TFDivision", "Divisions", 0, 8);
  EXPECT_EQ(creations, 1) << "an open window is brought forward";
  TFClientMain::OublierCommandes();
  OublierClassesFenetres();
}

// A record deleted through its window: the registered window decides and
// is given the id; a class that registered no deletion deletes nothing.
TEST_F(ClientMainTest, DeletionsGoToTheWindowRegisteredForTheClass) {
  QList<int> ids;
  EnregistrerSuppressionFenetre("TFVirement", [&](int id) {
    ids << id;
    return id == 12;
  });
  EXPECT_TRUE(SupprimerParFenetre("TFVirement", 12));
  EXPECT_FALSE(SupprimerParFenetre("TFVirement", 13)) << "the window kept the record";
  // The id 12 is accepted for TFVirement just above; passing it again under another class shows
  // that the class name selects the handler. The list therefore ends as 12, 13 and not 12, 13, 12.
  EXPECT_FALSE(SupprimerParFenetre("TFEncaissement", 12));
  EXPECT_EQ(ids, (QList<int>{12, 13})) << "an unregistered class reaches no other window";
}

// A refund opened from another window goes through the main window's
// receipts opener, which brings an open receipts window forward.
TEST_F(ClientMainTest, TheReceiptsOpenerIsTheMainWindowsWhileItLives) {
  // Each creation is stored as a mode and id pair, so one comparison checks both the number of
  // windows made and what they were given.
  QList<QList<int>> creations;
  EnregistrerClasseFenetre("TFEncaissement", {GenreFenetre::Editeur, [&](int mode, int id) {
                                                creations.append({mode, id});
                                                return CreerFenetreAttente("TFEncaissement", "Encaissements",
                                                                           GenreFenetre::Editeur);
                                              }});
  EXPECT_EQ(OuvrirEncaissementFenetrePrincipale(3, 0, 5), nullptr) << "no main window: nothing opens";
  {
    // The inner scope destroys the main window before the last checks, which need the opener to be
    // gone.
    TFClientMain w(contexte(false), dossier.path(), dossier.path());
    QWidget* f = OuvrirEncaissementFenetrePrincipale(3, 0, 5);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->property("Drapeau").toInt(), 0);
    EXPECT_TRUE(w.Gestion().EstOuverte("TFEncaissement"));
    // Kind 3 arrives as the mode and value 5 as the record. The flag is not an argument of the
    // creation function, so it is read from the "Drapeau" property instead.
    EXPECT_EQ(creations, (QList<QList<int>>{{3, 5}}));
  }
  EXPECT_EQ(OuvrirEncaissementFenetrePrincipale(3, 0, 6), nullptr) << "the closed window left no opener behind";
  EXPECT_EQ(creations.size(), 1);
  OublierClassesFenetres();
}

// "Quitter" (or the close box) while a record is still being typed: the
// record window refuses to close, as it does alone, and the program stays
// open on it instead of dropping what was typed without a word.
TEST_F(ClientMainTest, ClosingTheProgramLeavesARecordBeingTypedOpen) {
  // Stands for a record window with unsaved typing: it counts the requests to close and refuses
  // them while `enSaisie` is true.
  class EnSaisie : public QWidget {
  public:
    bool enSaisie = true;
    int demandes = 0;

  protected:
    void closeEvent(QCloseEvent* e) override {
      ++demandes;
      if (enSaisie) e->ignore();
      else e->accept();
    }
  };
  // A QPointer turns null when its widget is deleted, so testing it after the refused close proves
  // that the record window survived.
  QPointer<EnSaisie> fiche;
  // The explicit return type converts the QPointer to a plain widget pointer inside the lambda.
  EnregistrerClasseFenetre("TFEnSaisie", {GenreFenetre::Editeur, [&](int, int) -> QWidget* {
                                            fiche = new EnSaisie;
                                            fiche->setObjectName("FEnSaisie");
                                            fiche->setWindowTitle(U("Régimes"));
                                            return fiche;
                                          }});
  TFClientMain w(contexte(false), dossier.path(), dossier.path());
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // This placeholder has nothing typed in it. It is opened first so that the refused close has one
  // window it can close and one it must keep.
  w.ExecuterMenu("Division1");
  w.OpenMdiForm("TFEnSaisie", U("Régimes"));
  ASSERT_TRUE(fiche);
  EXPECT_FALSE(w.close()) << "the program closed over a record being typed";
  // Delivers the deletion of the placeholder that accepted to close; without it the list checked
  // below could still contain that window.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isVisible());
  ASSERT_TRUE(fiche);
  EXPECT_EQ(fiche->demandes, 1) << "the record window was asked";
  EXPECT_EQ(sousFenetres(w), QStringList({U("Régimes")})) << "the windows with nothing typed close";
  // Validated or cancelled: the program closes.
  fiche->enSaisie = false;
  EXPECT_TRUE(w.close());
  OublierClassesFenetres();
}

TEST_F(ClientMainTest, RefreshingIndividualsGoesToTheStartUpsService) {
  int appels = 0;
  ServicesFenetrePrincipale s;
  s.RafraichirIndividus = [&] { ++appels; };
  TFClientMain w(contexte(false), dossier.path(), dossier.path(), s);
  w.RafraichirIndividus();
  EXPECT_EQ(appels, 1);
  // Calling an empty std::function throws std::bad_function_call, so the absence of an exception
  // shows that a missing service is tolerated.
  TFClientMain sans(contexte(false), dossier.path(), dossier.path());
  EXPECT_NO_THROW(sans.RafraichirIndividus());
}

TEST_F(ClientMainTest, ReportsOnlyShowsTheReportMenusAlone) {
  ContexteMenus c = contexte(false);
  c.ConsultationEtats = true;
  c.CheminBase = "/srv/ancienne.gdb";
  TFClientMain w(c, dossier.path(), dossier.path());
  QStringList visibles;
  // Visibility is read from the top-level actions of the bar in use, under their component names,
  // so the check does not depend on the captions.
  for (QAction* a : w.menuBar()->actions())
    if (a->isVisible()) visibles << a->objectName();
  EXPECT_TRUE(visibles.contains("MenuEtats"));
  for (const char* n : {"Fichier1", "Edition1", "Gestion1", "Finances1", "MenuUtilitaires1"})
    EXPECT_FALSE(visibles.contains(n)) << n;
  EXPECT_EQ(w.Panneau(0)->text(), U("Base de données : /srv/ancienne.gdb"));
  EXPECT_TRUE(w.Panneau(1)->isHidden());
}

TEST_F(ClientMainTest, AccessOnlyWorkstationUsesItsOwnMenus) {
  ContexteMenus c = contexte(false);
  c.VRKPrintVersion = true;
  c.AccesSeul = true;
  TFClientMain w(c, dossier.path(), dossier.path());
  QStringList titres;
  // Hidden entries are collected too: the list describes the whole bar chosen, not just what the
  // rules leave visible.
  for (QAction* a : w.menuBar()->actions()) titres << a->text();
  EXPECT_EQ(titres, QStringList({"Fichier", "Gestion", "Etats", "Utilitaires", "?"}));
}

TEST_F(ClientMainTest, StartTimerChecksThePasswordThenTheParameters) {
  QStringList faits;
  ServicesFenetrePrincipale s;
  // Records the call and then throws. The expected list has no error text after "version", which
  // shows that this failure is dropped silently and that the password step still follows.
  s.EnregistrerVersion = [&] { faits << "version"; throw Error("base en lecture seule"); };
  s.MotPasseDemarrage = [&] { return QString("ouvre"); };
  s.DemanderMotPasse = [&](const QString& p) { faits << "mot de passe " + p; return false; };
  s.VerifierParametres = [&] { faits << "parametres"; };
  s.Quitter = [&] { faits << "quitter"; };
  s.AfficherMessage = [&](const QString& m) { faits << m; };
  {
    // The window takes its services by value, so later changes to `s` reach only windows built
    // afterwards. That is why each phase constructs a new one.
    TFClientMain w(contexte(false), dossier.path(), dossier.path(), s);
    EXPECT_TRUE(w.MinuterieDemarrage()->isActive());
    EXPECT_EQ(w.MinuterieDemarrage()->interval(), 200);
    w.TimerStart();
    // "parametres" is absent: a refused password leads to the message and the stop without the
    // parameters being checked.
    EXPECT_EQ(faits, QStringList({"version", "mot de passe ouvre", U("Mot de passe invalide, l'application va être arrêtée"),
                                  "quitter"}));
  }
  // Accepted password; parameters incomplete: their message, then the parameters window.
  faits.clear();
  s.DemanderMotPasse = [&](const QString&) { return true; };
  s.VerifierParametres = [&] { throw Error(U("L'année scolaire n'est pas renseignée")); };
  s.CompleterValeursNulles = [&] { faits << "valeurs nulles"; };
  TFClientMain w(contexte(false), dossier.path(), dossier.path(), s);
  w.TimerStart();
  // The parameters error is shown first and the null values are completed after it, so a failed
  // check does not cut the sequence short.
  EXPECT_EQ(faits, QStringList({"version", U("L'année scolaire n'est pas renseignée"), "valeurs nulles"}));
  EXPECT_TRUE(w.Gestion().EstOuverte("TParamtresgnraux1Click"));
  // Reports-only consultation does none of it.
  faits.clear();
  ContexteMenus etats = contexte(false);
  etats.ConsultationEtats = true;
  TFClientMain e(etats, dossier.path(), dossier.path(), s);
  // The services would all record something if called, so an empty list shows that none of them
  // ran.
  e.TimerStart();
  EXPECT_TRUE(faits.isEmpty());
}

// A command opened before the start checks ran (a restore) may have closed
// the connection: the checks read nothing until it is open again.
TEST_F(ClientMainTest, StartChecksWaitForTheConnectionToBeOpenAgain) {
  QStringList faits;
  bool connecte = false;
  ServicesFenetrePrincipale s;
  // The lambda reads the local at each call, so changing `connecte` later simulates the connection
  // being reopened under the same window.
  s.Connecte = [&] { return connecte; };
  s.EnregistrerVersion = [&] { faits << "version"; };
  s.VerifierParametres = [&] { faits << "parametres"; };
  s.CompleterValeursNulles = [&] { faits << "valeurs nulles"; };
  s.AfficherMessage = [&](const QString& m) { faits << m; };
  TFClientMain w(contexte(false), dossier.path(), dossier.path(), s);
  w.TimerStart();
  EXPECT_TRUE(faits.isEmpty()) << faits.join(" / ").toStdString();
  // The timer must stay armed when the checks are put off, otherwise nothing would run them again.
  EXPECT_TRUE(w.MinuterieDemarrage()->isActive());
  connecte = true;
  w.TimerStart();
  EXPECT_EQ(faits, QStringList({"version", "parametres", "valeurs nulles"}));
  EXPECT_FALSE(w.MinuterieDemarrage()->isActive());
}

TEST_F(ClientMainTest, RelaunchRunsThePendingCommandAfterShowing) {
  ServicesFenetrePrincipale s;
  s.MenuRelance = "Clotreannuelle1";
  QString lance;
  QObject marqueur;
  QObject* emetteur = &marqueur;  // anything but null until the command runs
  TFClientMain::EnregistrerCommande("Clotreannuelle1Click", [&](TFClientMain&, const Clic& c) { lance = c.Libelle; emetteur = c.Emetteur; });
  TFClientMain w(contexte(false), dossier.path(), dossier.path(), s);
  // Construction alone leaves the relaunch timer stopped; showing the window starts it.
  EXPECT_FALSE(w.MinuterieRelance()->isActive());
  w.show();
  EXPECT_TRUE(w.MinuterieRelance()->isActive());
  EXPECT_EQ(w.MinuterieRelance()->interval(), 800);
  // Called directly instead of waiting out the 800 ms.
  w.TimerRelance();
  EXPECT_EQ(lance, U("Clotûre annuelle"));
  EXPECT_EQ(emetteur, nullptr) << "no sender: the other connections are not counted";
  TFClientMain::OublierCommandes();
}

TEST_F(ClientMainTest, AltF10TogglesDebugAndKeepsWindowsAndLog) {
  // Held by pointer so that the window can be destroyed in the middle of the test and its log file
  // read afterwards.
  auto w = std::make_unique<TFClientMain>(contexte(false), dossier.path(), dossier.path());
  w->show();
  w->ExecuterMenu("Rgimes1");
  TLogger* log = ApplicationLog();
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->FileName(), dossier.filePath("LogClient.txt"));
  EXPECT_FALSE(w->Action("Choisirunindividu1")->isVisible());
  QTest::keyClick(w.get(), Qt::Key_F10, Qt::AltModifier);
  EXPECT_TRUE(w->Contexte().Debug);
  EXPECT_TRUE(w->Action("Choisirunindividu1")->isVisible()) << "debug items shown";
  // Comparing pointers shows that re-applying the menu rules kept the same logger object instead
  // of opening a second one on the file.
  EXPECT_EQ(ApplicationLog(), log) << "one log per run";
  EXPECT_TRUE(w->Gestion().EstOuverte("TRgimes1Click"));
  log->LogWithDate("ligne de fin", 1);
  w.reset();
  EXPECT_EQ(ApplicationLog(), nullptr);
  QFile f(dossier.filePath("LogClient.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("ligne de fin")) << "flushed at close";
}

TEST_F(ClientMainTest, KeysReachTheirCommandsAndDigitsTheBadgeReader) {
  ServicesFenetrePrincipale s;
  QString chiffres;
  int aide = 0;
  s.ChiffreBadge = [&](QChar c) { chiffres += c; };
  s.Aide = [&](int id) { aide = id; };
  TFClientMain w(contexte(false), dossier.path(), dossier.path(), s);
  w.show();
  // One key event is sent per character. The digits are gathered as text, so the leading zero and
  // the order are both checked.
  QTest::keyClicks(&w, "0427");
  QTest::keyClick(&w, Qt::Key_F1);
  EXPECT_EQ(chiffres, "0427");
  EXPECT_EQ(aide, 1);
  // F3 opens the window although the entry Choisirunindividu1 is hidden in this same context, as
  // the Alt+F10 test shows: the key does not depend on the entry being visible.
  QTest::keyClick(&w, Qt::Key_F3);
  EXPECT_TRUE(w.Gestion().EstOuverte("TChoisirunindividu1Click"));
}

TEST_F(ClientMainTest, FavouritesPlacesAndTheUpdateRunAtEachShow) {
  int miseAJour = 0;
  ServicesFenetrePrincipale s;
  s.MiseAJourSEPA = [&] { ++miseAJour; };
  // Version 3: the favourites bar, its image and pop-up; the status bar only while the buttons are hidden.
  TFClientMain w(contexte(true), dossier.path(), dossier.path(), s);
  ASSERT_NE(w.FavorisFenetre(), nullptr);
  // These comparisons are on pointers: the favourites object must work on the window's own menus
  // and bar, not on copies with the same names.
  EXPECT_EQ(w.FavorisFenetre()->MenuFavoris1, w.Menu("MenuFavorisAutres"));
  EXPECT_EQ(w.FavorisFenetre()->MenuPrincipal, w.Barre("MainMenu1")) << "the favourites live in the main menu";
  EXPECT_EQ(w.FavorisFenetre()->Barre1, w.BarreFavoris());
  EXPECT_EQ(w.FavorisFenetre()->PopupFavoris, w.Menu("FavorisVoirPopupMenu"));
  EXPECT_EQ(w.BarreFavoris()->objectName(), "ToolBarFavoris");
  EXPECT_TRUE(w.PanelFavorisMode()->isHidden());
  // Compared with the current setting rather than a fixed value, so the check holds whether the
  // buttons start shown or hidden.
  EXPECT_EQ(w.statusBar()->isHidden(), w.FavorisFenetre()->BoutonsVisibles);
  EXPECT_FALSE(w.findChild<QWidget*>("FavorisImage")->isHidden());
  // The favourites menu keeps its five fixed entries.
  EXPECT_EQ(w.Menu("MenuFavorisAutres")->actions().size(), 5);
  w.show();
  w.hide();
  w.show();
  // Two shows with a hide between them give 2; a call made during construction as well would give
  // 3.
  EXPECT_EQ(miseAJour, 2) << "each time the window is shown";
  // Classic look: no favourites bar, no favourites image.
  TFClientMain c(contexte(false), dossier.path(), dossier.path());
  // This window is not shown, so isVisible would be false for its children in any case; isHidden
  // tells whether they were hidden explicitly.
  EXPECT_TRUE(c.BarreFavoris()->isHidden());
  EXPECT_TRUE(c.findChild<QWidget*>("FavorisImage")->isHidden());
  EXPECT_FALSE(c.statusBar()->isHidden());
}
