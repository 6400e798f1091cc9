// The import and export entries of the menus open the real windows of the
// exchanges (registered by EnregistrerFenetresEchanges), each modally.
#include "app/client_main.h"
#include "app/window_classes.h"
#include "exchange/import_sconet_form.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/ui/modal_script.h"
#include "program/menu_commandes.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtWidgets/QDialog>
#include <gtest/gtest.h>

// Runs entries of the main window's menus and checks which modal window each one opens, by class
// name, caption and, for the records window, its Mode property. A test scripts its reaction to the
// window before calling ExecuterMenu, because a modal window holds that call until it is closed.
// The callback notes what it sees and closes the dialog, and the checks follow once the call has
// returned. The commands and window classes are registered outside the fixture object, so they are
// set up and forgotten around each test.
class MenuEchangesTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    InstallerCommandesMenus(ServicesCommandes{});
    OublierClassesFenetres();
    EnregistrerFenetresEchanges();
  }
  // Undoes SetUp in reverse, with the base fixture last because it was set up first.
  void TearDown() override {
    TFClientMain::OublierCommandes();
    OublierClassesFenetres();
    EcoleConnecteeTest::TearDown();
  }
  RecordingUserInteraction ui;
};

TEST_F(MenuEchangesTest, TheSimpleImportEntriesOpenTheRealWindows) {
  ContexteMenus c;
  c.ServicesActifs = {1, 2, 3, 4, 5, 7, 9};
  c.Version3 = true;
  QTemporaryDir dossier;
  TFClientMain f(c, dossier.path(), dossier.path());
  struct Cas {
    const char* entree;
    const char* classe;
    const char* titre;
  };
  // Two entries may share a window: CorbelinImporter and MenuItem11 both expect
  // TFImportIndividusTexte with the same caption.
  for (const Cas& k : {Cas{"CorbelinImporter", "TFImportIndividusTexte", "Importation individus"},
                       Cas{"CorbelinExporter", "TFExportIndividusTexte", "Extraction individus"},
                       Cas{"MenuItem11", "TFImportIndividusTexte", "Importation individus"},
                       Cas{"MenuItem10", "TFExportIndividusTexte", "Extraction individus"},
                       Cas{"MenuYPareo", "TFormImportYPareo", "Importation Yparéo"}}) {
    SCOPED_TRACE(k.entree);
    // Declared inside the loop so that each entry starts from an empty caption and cannot pass on
    // the one before it.
    QString vu;
    ModalScript script;
    script.then(k.classe, [&vu](QWidget* w) {
      vu = w->windowTitle();
      // Ends the dialog's modal loop, which lets ExecuterMenu return. The cast is unchecked, so a
      // scripted class must derive from QDialog.
      static_cast<QDialog*>(w)->done(QDialog::Rejected);
    });
    QAction* a = f.Action(QString::fromLatin1(k.entree));
    // A missing action ends the whole test here, while a failed EXPECT below lets the next entry
    // run.
    ASSERT_NE(a, nullptr);
    f.ExecuterMenu(QString::fromLatin1(k.entree), a);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(vu, U(k.titre));
  }
}

// "Aplon" opens the Aplon wizard (its working folder made under the
// install path, here the test's folder).
TEST_F(MenuEchangesTest, TheAplonEntryOpensTheAplonWizard) {
  ContexteMenus c;
  c.ServicesActifs = {1, 2, 3, 4, 5, 7, 9};
  c.Version3 = true;
  QTemporaryDir dossier;
  const QString avant = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dossier.path()));
  TFClientMain f(c, dossier.path(), dossier.path());
  QString vu;
  ModalScript script;
  script.then("TImportAplonForm", [&vu](QWidget* w) {
    vu = w->windowTitle();
    static_cast<QDialog*>(w)->done(QDialog::Rejected);
  });
  QAction* a = f.Action(QStringLiteral("APB1"));
  ASSERT_NE(a, nullptr);
  f.ExecuterMenu(QStringLiteral("APB1"), a);
  // Put back before dossier is destroyed, so the process is no longer inside the folder being
  // deleted.
  QDir::setCurrent(avant);
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(vu, U("Importation Aplon"));
}

// The records window opens in the mode of its entry, with its caption.
TEST_F(MenuEchangesTest, TheRecordsEntriesOpenTheRecordsWindowInTheirMode) {
  ContexteMenus c;
  c.ServicesActifs = {1, 2, 3, 4, 5, 7, 9};
  c.Version3 = true;
  QTemporaryDir dossier;
  TFClientMain f(c, dossier.path(), dossier.path());
  struct Cas {
    const char* entree;
    const char* mode;
    const char* titre;
  };
  // All five entries expect the same class, so the mode and caption are what tell them apart.
  for (const Cas& k : {Cas{"menuExporterIndividus", "export", "Exportations fiches"},
                       Cas{"MenuImporterIndividus", "import", "Importations fiches"},
                       Cas{"MenuCreerFichierSiecle", "siecle", "Exportations SIECLE"},
                       Cas{"MenuImportMail", "mailResponsables", "Importation des mails"},
                       Cas{"MenuImportLoginPass", "loginPass", "Importation des login et passe"}}) {
    SCOPED_TRACE(k.entree);
    QString titre, mode;
    ModalScript script;
    script.then("TFormExportationFiche", [&](QWidget* w) {
      titre = w->windowTitle();
      // Read while the window is open; a missing property would give an empty string and fail the
      // comparison below.
      mode = w->property("Mode").toString();
      static_cast<QDialog*>(w)->done(QDialog::Rejected);
    });
    QAction* a = f.Action(QString::fromLatin1(k.entree));
    ASSERT_NE(a, nullptr);
    f.ExecuterMenu(QString::fromLatin1(k.entree), a);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(titre, U(k.titre));
    EXPECT_EQ(mode, QString::fromLatin1(k.mode));
  }
}
