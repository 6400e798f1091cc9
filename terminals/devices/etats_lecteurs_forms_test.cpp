// The readers' states and the scanning control windows under offscreen Qt
// on a copy of the school.
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/common/messages.h"
#include "foundation/ui/form_show_class.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "terminals/devices/lecteur_etat_form.h"
#include "terminals/devices/scanning_control_form.h"
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>

namespace {

// Fixture for the two window families. It leaves SCANNING_CONTROL uncreated, so a test that needs
// stations calls creerPostes first and the test of the missing table simply does not call it.
class EtatsLecteursFormsTest : public EcoleConnecteeTest {
protected:
  void creerPostes() {
    exec(U("create table SCANNING_CONTROL (COMPUTER_NAME varchar(50), SCANNING_ACTION smallint, "
           "CONTROLE_ETAT_SECONDE integer, DERNIER_ETAT timestamp)"));
    // The values are counted on further down: 20 seconds is what the delay dialog must propose for
    // PC-SELF, and action 2 is what must still stand on PC-CDI after a refused restart.
    exec(U("insert into SCANNING_CONTROL values ('PC-SELF', null, 20, '2025-03-05 11:58:00')"));
    exec(U("insert into SCANNING_CONTROL values ('PC-CDI', 2, 0, '2025-03-05 11:57:30')"));
  }
  // Records the messages in shown and replies to questions from answers, so no message box blocks
  // a test. googletest builds a new fixture for each test, so both lists start afresh.
  RecordingUserInteraction ui;
};

TEST_F(EtatsLecteursFormsTest, TheStatesWindowIsOpenedOnceAndShownAgain) {
  TLecteurEtatFormShow show;
  show.Afficher();
  TLecteurEtatForm* premiere = show.Form();
  ASSERT_NE(premiere, nullptr);
  EXPECT_FALSE(premiere->isModal());
  EXPECT_EQ(premiere->Frame->Grille->model()->rowCount(), 3);
  premiere->hide();
  show.Afficher();
  // Same pointer as before: hiding the window keeps it, and a second Afficher brings it back
  // instead of building another.
  EXPECT_EQ(show.Form(), premiere);
  EXPECT_TRUE(premiere->isVisible());
  RenderScreenshot(*premiere, U("lecteur_etat_form.png"));
  premiere->show();
  premiere->close();
  // Deferred deletions are carried out by the event loop, which is not running here. Delivering
  // them by hand lets the closed window really go before Form() is read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(show.Form(), nullptr);
  show.Afficher();
  EXPECT_NE(show.Form(), nullptr);
}

TEST_F(EtatsLecteursFormsTest, AFailingAutomaticRefreshUnchecksTheBox) {
  TLecteurEtatFrame f;
  EXPECT_FALSE(f.CheckAuto->isChecked());
  EXPECT_EQ(f.Timer->interval(), 15000);
  f.CheckAuto->setChecked(true);
  EXPECT_TRUE(f.Timer->isActive());
  // A fourth row beside the three of the school's copy, so the count of 4 proves that the tick
  // read the table again.
  exec(U("insert into LECTEUR_ETAT (LECTEUR, LECTEUR_ETAT_TYPE, ACTIF) values (3, 12701, 0)"));
  // Tick is called directly, which spares the test the 15 seconds of the interval.
  f.Tick();
  EXPECT_EQ(f.Grille->model()->rowCount(), 4);
  EXPECT_TRUE(f.Timer->isActive());
  // The dataset is closed before the drop because Firebird can refuse to drop a table that an open
  // query still uses.
  f.Etats().Etats().Close();
  exec(U("drop table LECTEUR_ETAT"));
  f.Tick();
  EXPECT_FALSE(f.CheckAuto->isChecked());
  EXPECT_FALSE(f.Timer->isActive());
  // The failed refresh stops the timer and unchecks the box without showing a message.
  EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(EtatsLecteursFormsTest, StationsRefreshOnTheSameStationAndStopOnAnError) {
  creerPostes();
  TScanningControlFrame f;
  EXPECT_TRUE(f.Timer->isActive());
  EXPECT_EQ(f.Timer->interval(), 5000);
  // The cursor is put on a named station so that the tick has a position to restore once the new
  // row has come in.
  ASSERT_TRUE(f.Postes().Postes().Locate(U("COMPUTER_NAME"), U("PC-CDI")));
  exec(U("insert into SCANNING_CONTROL values ('PC-ACCUEIL', null, 20, null)"));
  f.Tick();
  EXPECT_EQ(f.Postes().PosteCourant(), U("PC-CDI"));
  EXPECT_EQ(f.Grille->model()->rowCount(), 3);
  EXPECT_TRUE(f.Timer->isActive());
  // The answer has to be queued before the click, since the confirmation is asked during it. With
  // Non, SCANNING_ACTION keeps the 2 written by creerPostes.
  ui.answers.push_back(MsgButton::Non);
  f.BtnRedemarrer->click();
  EXPECT_EQ(scalar(U("select SCANNING_ACTION from SCANNING_CONTROL where COMPUTER_NAME = 'PC-CDI'")).toInt(), 2);
  // The timer must be running again, or still, once the question is over, otherwise the list would
  // stop following the stations.
  EXPECT_TRUE(f.Timer->isActive());
  f.Postes().Postes().Close();
  exec(U("drop table SCANNING_CONTROL"));
  f.Tick();
  EXPECT_FALSE(f.Timer->isActive());
}

TEST_F(EtatsLecteursFormsTest, TheDelayIsAskedFromTheStationsValueAndACancelWritesNothing) {
  creerPostes();
  TScanningControlFrame f;
  ASSERT_TRUE(f.Postes().Postes().Locate(U("COMPUTER_NAME"), U("PC-SELF")));
  ModalScript script;
  // The step is queued before ControleEtat is called, because the modal dialog holds that call
  // until something closes it.
  script.then("TGetValeurForm", [](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), U("Contrôle état scanning"));
    auto* spin = child<QSpinBox>(w, "SpinEdit");
    EXPECT_EQ(spin->value(), 20);
    // 301 is one above the highest delay accepted. The spin box lets it through and the refusal
    // comes as an Error out of ControleEtat, with 20 still in the table.
    spin->setValue(301);
    child<QPushButton>(w, "Valider")->click();
  });
  EXPECT_THROW(f.ControleEtat(), Error);
  EXPECT_EQ(scalar(U("select CONTROLE_ETAT_SECONDE from SCANNING_CONTROL where COMPUTER_NAME = 'PC-SELF'")).toInt(), 20);
  // The exception must not leave the automatic refresh stopped.
  EXPECT_TRUE(f.Timer->isActive());
  script.then("TGetValeurForm", [](QWidget* w) {
    child<QSpinBox>(w, "SpinEdit")->setValue(45);
    child<QPushButton>(w, "Valider")->click();
  });
  f.ControleEtat();
  EXPECT_EQ(scalar(U("select CONTROLE_ETAT_SECONDE from SCANNING_CONTROL where COMPUTER_NAME = 'PC-SELF'")).toInt(), 45);
  EXPECT_EQ(ui.lastText(), U("Le contrôle sera activé au redémarrage de ScanningControle"));
  // Forgets the note of the accepted delay, so that the empty list checked below speaks for the
  // cancelled dialog alone.
  ui.shown.clear();
  script.then("TGetValeurForm", [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  f.ControleEtat();
  // No step left over means that the dialog really opened for each of the three calls.
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(ui.shown.isEmpty());
  EXPECT_EQ(scalar(U("select CONTROLE_ETAT_SECONDE from SCANNING_CONTROL where COMPUTER_NAME = 'PC-SELF'")).toInt(), 45);
  EXPECT_EQ(f.Postes().PosteCourant(), U("PC-SELF"));
}

TEST_F(EtatsLecteursFormsTest, WithoutStationsTableTheErrorIsShown) {
  // The constructor already reads the stations: without the table it shows one message and does
  // not throw, and the timer is not left running on a query that cannot succeed.
  TScanningControlFrame f;
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_FALSE(f.Timer->isActive());
}

TEST_F(EtatsLecteursFormsTest, TheControlWindowIsOneForTheMainWindow) {
  creerPostes();
  QMainWindow principale;
  ShowScanningControl(&principale);
  // ShowScanningControl is not asked for a pointer, so the window is looked up among the
  // application's top-level widgets. The cast on nullptr gives both returns of the lambda the same
  // type.
  auto* f = QApplication::topLevelWidgets().isEmpty() ? nullptr : [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* s = qobject_cast<TScanningControlInterfaceForm*>(w)) return s;
    return static_cast<TScanningControlInterfaceForm*>(nullptr);
  }();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), U("Contrôle de Scanning"));
  EXPECT_EQ(f->Pages->tabText(0), U("Etats lecteurs"));
  EXPECT_EQ(f->Pages->tabText(1), U("Scanning contrôle"));
  EXPECT_EQ(f->Pages->tabText(2), U("Log"));
  f->Pages->setCurrentIndex(1);
  RenderScreenshot(*f, U("scanning_control_form.png"));
  // The second call must find the existing window, hence a count of 1 below.
  ShowScanningControl(&principale);
  int fenetres = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<TScanningControlInterfaceForm*>(w)) ++fenetres;
  EXPECT_EQ(fenetres, 1);
  EXPECT_TRUE(f->isVisible());
}

// "Quitter" closes the main window: the program ends although the
// readers' states, the scanning control and its log windows are open
// (they go with the main window), instead of running on without it.
TEST_F(EtatsLecteursFormsTest, ClosingTheMainWindowEndsTheProgramWithTheseWindowsOpen) {
  creerPostes();
  QMainWindow principale;
  principale.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&principale));
  ShowScanningControl(&principale);
  TScanningControlInterfaceForm* controle = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* s = qobject_cast<TScanningControlInterfaceForm*>(w)) controle = s;
  ASSERT_NE(controle, nullptr);
  // Opens the log from the control window, which makes it one of the three windows left open when
  // the main one closes.
  controle->BtnOuvrirLog->click();
  ASSERT_NE(controle->Log->Form(), nullptr);
  TLecteurEtatFormShow etats(&principale);
  etats.Afficher();
  ASSERT_TRUE(etats.Form()->isVisible());
  principale.close();
  // What Qt looks at to end the program once a window is closed: a window
  // still shown that counts for quitting keeps it running.
  QStringList retiennent;
  int ouvertes = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) {
      // Counts the windows still visible after the main one has closed: the scanning control, its
      // log and the readers' states, so 3. This proves that the quit check below is made with them
      // open.
      ++ouvertes;
      if (w->testAttribute(Qt::WA_QuitOnClose)) retiennent << w->windowTitle();
    }
  EXPECT_EQ(ouvertes, 3);
  EXPECT_TRUE(retiennent.isEmpty()) << "the main window closed, the program goes on for: "
                                    << retiennent.join(U(", ")).toStdString();
  // Closes what the test opened before the local main window is destroyed; a window that no longer
  // exists is passed over.
  for (QWidget* w : {static_cast<QWidget*>(controle), controle->Log->Form(), static_cast<QWidget*>(etats.Form())})
    if (w) w->close();
}

}  // namespace
