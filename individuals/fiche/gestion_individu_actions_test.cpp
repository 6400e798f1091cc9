// The actions, keys and closing of the individual's file on the school's
// central modules, under offscreen Qt.
#include "aids/aide_indiv_form.h"
#include "aids/fiche_frames.h"
#include "aids/quotient/forms_ogil.h"
#include "app/client_main.h"
#include "app/data/cdm2.h"
#include "app/data/cdm_test_support.h"
#include "app/data/nav_frame.h"
#include "app/gestion_form.h"
#include "app/session/installation_settings.h"
#include "app/session/mot_passe_memoire.h"
#include "app/session/password_hash.h"
#include "app/window_classes.h"
#include "banking/fiche_fenetres.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/data/help_test_support.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/zyl_combo_box.h"
#include "individuals/fiche/gestion_individu_form.h"
#include "individuals/fiche/gestion_individu_test_support.h"
#include "letters/choix_apercu.h"
#include "letters/convertisseur_documents.h"
#include "letters/docx_test_support.h"
#include "letters/lettre_builder_word.h"
#include "letters/lettres_dm.h"
#include "platform/data/field.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "terminals/badge.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <gtest/gtest.h>

namespace {
namespace Ind = Ecole::Individu;

// Extends the file's fixture with a known administrator code and a reset password memory, so tests
// can drive protected actions. A test opens the file either alone with ouvrir or inside a real
// main window with ouvrirDansPrincipale. TearDown undoes every global registration made here,
// because the next test runs in the same process.
class ActionsFormTest : public FicheFormTest {
protected:
  // The base fixture is set up first, and TearDown goes the other way round. Only the hash of the
  // code enters the settings, so tests must type the code itself into the password window.
  void SetUp() override {
    FicheFormTest::SetUp();
    ReglagesInstallation r;
    r.CodeAdministrateur = PasswordHash::Hash("ADMIN-7");
    InjecterReglagesInstallation(r);
    // Password state belongs to the process, not to the fixture. It is reset here and again in
    // TearDown so that what one test typed does not decide how the next one is received.
    MotPasse::ReinitialiserEtat(DateTime::now());
  }
  // The file goes before the main window that may hold it: Qt takes a deleted child out of its
  // parent, whereas destroying the parent first would take the file with it and leave the pointer
  // behind.
  void TearDown() override {
    delete fiche;
    principale.reset();
    // Window factories registered by a test can capture that test's local variables by reference,
    // as the one for "TEtatSituationFicheForm" does, so they must not outlive it.
    OublierClassesFenetres();
    THelp::Liberer();
    // An empty optional withdraws the injected settings instead of replacing them with default
    // ones.
    InjecterReglagesInstallation(std::nullopt);
    MotPasse::ReinitialiserEtat(DateTime::now());
    FicheFormTest::TearDown();
  }
  // The file inside the main window, as the program opens it.
  TFGestionIndividu& ouvrirDansPrincipale(int id) {
    preparer();
    ContexteMenus c;
    c.ServicesActifs = {1, 2, 3, 4, 5};
    // Answers no for any path, so the menus do not depend on which files happen to exist on the
    // machine running the test.
    c.FichierExiste = [](const QString&) { return false; };
    principale = std::make_unique<TFClientMain>(c, dossier.path(), dossier.path());
    principale->show();
    // The class has to be registered before the next call, which knows the window only by its
    // class name as text. The result comes back as a general window, hence the cast.
    EnregistrerFGestionIndividu();
    fiche = qobject_cast<TFGestionIndividu*>(principale->OpenMdiFormOnRecord(U("TFGestionIndividu"), U("Fiches"), 0, id));
    EXPECT_TRUE(fiche);
    return *fiche;
  }
  // Reads the stored row, not the window. Comparing it with a control's text is how the tests tell
  // what is typed from what is written. The column name is pasted into the SQL, since a parameter
  // cannot stand for a name; the id is bound.
  QVariant colonne(const char* col, int id) {
    return scalar(U("select %1 from INDIVIDU where ID = ?").arg(QString::fromLatin1(col)), {id});
  }
  // The key is sent to the widget given, whatever has the focus. Pass the form to test its own key
  // handling, or an edit to test a key pressed while typing in it.
  static void touche(QWidget* w, Qt::Key key) { QTest::keyClick(w, key); }

  // Serves as both directories of the main window and is deleted with the fixture. Declared before
  // the main window, it is destroyed after it.
  QTemporaryDir dossier;
  // Stays null in tests that open the file alone. Tests calling principale->Gestion() must have
  // created the main window first.
  std::unique_ptr<TFClientMain> principale;
};

// ---------------------------------------------------------------- keys

TEST_F(ActionsFormTest, F1ShowsTheHelpOfTheShownPage) {
  // One row for each help number used in the table below. The stored name has no extension: number
  // 40 is stored as "aide40" and the viewer is expected to receive "aide40.htm".
  for (int aide : {38, 40, 43, 46, 47, 50, 51, 52, 53})
    exec(U("insert into HELP (ID, FILENAME) values (?, ?)"), {aide, U("aide%1").arg(aide)});
  RecordingHelpViewer viewer;
  // The recording viewer replaces the real one only for this scope. It is declared after the
  // viewer it points to, so it is withdrawn before that viewer is destroyed.
  ScopedHelpViewer portee(&viewer);
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  const std::pair<QWidget*, const char*> pages[] = {
      {f.Situation, "aide40.htm"},    {f.TabSheetAcces, "aide43.htm"}, {f.Suspensions, "aide46.htm"},
      {f.Bourses, "aide47.htm"},      {f.TabSheetFrais, "aide50.htm"}, {f.Responsables, "aide51.htm"},
      {f.Informations, "aide52.htm"}, {f.Historiques, "aide53.htm"},   {f.TabSheetCalendrier, "aide38.htm"}};
  for (const auto& [page, attendu] : pages) {
    // Pages whose tab is hidden for this individual are passed over: the user could not be on them
    // when pressing F1.
    if (!f.InformationTPC->isTabVisible(f.InformationTPC->indexOf(page))) continue;
    f.InformationTPC->setCurrentWidget(page);
    // Cleared for each page, so the comparison also fails if one key press opens two help pages.
    viewer.pages.clear();
    touche(&f, Qt::Key_F1);
    EXPECT_EQ(viewer.pages, QStringList{U(attendu)}) << page->objectName().toStdString();
  }
}

TEST_F(ActionsFormTest, F5F6F12AndEscape) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  // F5: the list's current individual read again.
  exec(U("update INDIVIDU set PRENOM = 'Léonie' where ID = ?"), {Ind::MartinLea});
  // The first name was changed directly in the table, so the window can show "Léonie" only if F5
  // reads the row again.
  touche(&f, Qt::Key_F5);
  EXPECT_EQ(f.Prenom->text(), U("Léonie"));
  // F6: division and regime on the banner.
  f.EditDivision2->hide();
  // Both edits are hidden by hand first, otherwise the checks could pass without F6 doing
  // anything. isHidden reads the widget's own flag and does not depend on whether its parents are
  // shown.
  f.EditRegime2->hide();
  touche(&f, Qt::Key_F6);
  EXPECT_FALSE(f.EditDivision2->isHidden());
  EXPECT_FALSE(f.EditRegime2->isHidden());
  // F12: a skin file chosen; none chosen changes nothing.
  QList<FileDialogs::Request> demandes;
  // The chooser records the request and answers an empty path, which stands for a cancelled
  // dialog. The previous chooser is put back right after the key because this one captures a local
  // list.
  FileDialogs::Chooser avant = FileDialogs::setChooser([&](QWidget*, const FileDialogs::Request& r) {
    demandes << r;
    return QString();
  });
  touche(&f, Qt::Key_F12);
  FileDialogs::setChooser(avant);
  ASSERT_EQ(demandes.size(), 1);
  EXPECT_EQ(demandes[0].kind, FileDialogs::Request::Open);
  // Escape closes the window while browsing.
  touche(&f, Qt::Key_Escape);
  EXPECT_FALSE(f.isVisible());
}

// F5 while a file is being typed, new or changed: refused with the window's
// message, what was typed stays, and "Valider" writes it to that file, no
// other.
TEST_F(ActionsFormTest, F5WhileAFileIsTypedKeepsWhatWasTyped) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  // Active, as on a workstation: the key reaches the control typed in.
  f.activateWindow();
  // Without an active window, setFocus would not give the edits the application's focus, and the
  // focus check further down would fail.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  // Full name as stored before any typing. After the "Ajouter" pass it shows that validating the
  // new file did not overwrite the one displayed before it.
  const QString lea = colonne("NOM", Ind::MartinLea).toString() + U(" ") + colonne("PRENOM", Ind::MartinLea).toString();
  // The same steps run for a new file and for a changed one. Only the target differs: the id just
  // created in the first pass, Léa's own id in the second.
  for (const bool ajout : {true, false}) {
    SCOPED_TRACE(ajout ? "Ajouter" : "Modifier");
    if (ajout) f.NavFrame1AjouterClick();
    else f.NavFrame1ModifierClick();
    ASSERT_FALSE(f.BrowseMode);
    const int id = ajout ? f.Fiche()->JustCreatedId : Ind::MartinLea;
    const QString nom = ajout ? U("LEFEVRE-DUMOULIN") : U("MARTIN-DURAND");
    f.Nom->setFocus();
    // Selecting the whole content makes the typed characters replace the old text; otherwise they
    // would be inserted into it.
    f.Nom->selectAll();
    QTest::keyClicks(f.Nom, nom);
    f.Prenom->setFocus();
    f.Prenom->selectAll();
    QTest::keyClicks(f.Prenom, U("Zoe"));
    // F5 must arrive while the first name still has the focus, so its text has not yet been
    // through a focus change. That is the moment when typed text is easiest to lose.
    ASSERT_EQ(QApplication::focusWidget(), f.Prenom);
    touche(f.Prenom, Qt::Key_F5);
    EXPECT_EQ(ui.lastText(), TFrmModele::MessageRafraichissementImpossible());
    EXPECT_FALSE(f.BrowseMode);
    // The refusal must leave the record alone as well as the controls: had the file moved to
    // another id, the validation below would write the typed names there.
    EXPECT_EQ(f.Fiche()->IdCourant(), id);
    EXPECT_EQ(f.Nom->text(), nom);
    EXPECT_EQ(f.Prenom->text(), U("Zoe"));
    f.NavFrame1ValiderClick();
    EXPECT_TRUE(f.BrowseMode);
    // Read back from the table under the id typed on, for example "LEFEVRE-DUMOULIN Zoe" for the
    // added file.
    EXPECT_EQ(colonne("NOM", id).toString() + U(" ") + colonne("PRENOM", id).toString(), nom + U(" Zoe"));
    if (ajout)
      EXPECT_EQ(colonne("NOM", Ind::MartinLea).toString() + U(" ") + colonne("PRENOM", Ind::MartinLea).toString(), lea)
          << "the file the list shows is left as it was";
    // Brings the file back to Léa. After "Ajouter" it stands on the new individual, and "Modifier"
    // would otherwise edit that one.
    f.AfficherIndividu(Ind::MartinLea);
  }
}

TEST_F(ActionsFormTest, F3SearchesOnlyWhileBrowsing) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.NavFrame1ModifierClick();
  touche(&f, Qt::Key_F3);  // no dialog while editing (it would wait for the script)
  f.NavFrame1AnnulerClick();
  // Set inside the script's handler, so a key press that opens no search window is caught by the
  // check below.
  bool vu = false;
  {
    // The script has to exist before the key is pressed: the search window is modal, so the key
    // press returns only once the handler has closed it.
    ModalScript script;
    script.then("TFRecherche", [&](QWidget* w) {
      vu = true;
      static_cast<QDialog*>(w)->reject();
    });
    touche(&f, Qt::Key_F3);
  }
  EXPECT_TRUE(vu);
  // Leaving the search without choosing keeps the individual that was shown.
  EXPECT_EQ(f.Fiche()->IdCourant(), Ind::MartinLea);
}

TEST_F(ActionsFormTest, F10AsksTheAdministratorCodeThenShowsTheCardNumbers) {
  TFGestionIndividu& f = ouvrir(Ind::PetitLucas);
  QString resultat;
  {
    // Two windows are expected in this order: the password window, then the result. Each handler
    // must end its own dialog, since the key press does not return while one is open.
    ModalScript script;
    script
        .then("TFormMotPasse",
              [](QWidget* w) {
                // Typed in lower case although the hash was made from "ADMIN-7": the case of the
                // administrator code does not matter.
                child<QLineEdit>(w, "EditPasse")->setText(U("admin-7"));
                child<QPushButton>(w, "Valider")->click();
              })
        .then("TFRichEditInfo", [&](QWidget* w) {
          resultat = child<QTextEdit>(w, "editor")->toPlainText();
          static_cast<QDialog*>(w)->reject();
        });
    touche(&f, Qt::Key_F10);
  }
  EXPECT_TRUE(resultat.contains(U("BADGE_NUM"))) << resultat.toStdString();
  // The result must hold the column's name and this individual's card number, so an empty listing
  // does not pass.
  EXPECT_TRUE(resultat.contains(U("2000123"))) << resultat.toStdString();

  // Another code, in the badge edit while editing: nothing shown (a result
  // window would stay open and fail the script).
  MotPasse::ReinitialiserEtat(DateTime::now());
  f.NavFrame1ModifierClick();
  // A disabled Qt widget ignores key presses, so the edit is enabled by hand to make sure that F10
  // reaches it.
  f.BadgeE->setEnabled(true);
  {
    ModalScript script;
    script.then("TFormMotPasse", [](QWidget* w) {
      child<QLineEdit>(w, "EditPasse")->setText(U("qxv41629"));
      child<QPushButton>(w, "Valider")->click();
      // A wrong code is answered by a message and does not end the dialog, so "Annuler" has to.
      child<QPushButton>(w, "Annuler")->click();
    });
    touche(f.BadgeE, Qt::Key_F10);
  }
  EXPECT_TRUE(ui.texts().contains(U("Mot de passe incorrect")));
  f.NavFrame1AnnulerClick();
}

// ---------------------------------------------------------------- closing

TEST_F(ActionsFormTest, ClosingWhileEditingSaysAsksAndStaysOpen) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  // The filter is put on the shared list only to see it lifted: the refused close below must leave
  // the list unfiltered, even though the window stays open.
  cdm()->ListIndividuCDS.SetFilter(U("ID = 1"));
  cdm()->ListIndividuCDS.SetFiltered(true);
  f.NavFrame1ModifierClick();
  // Changed through the record's field and not through the edit control, which is enough to give
  // the question something to save.
  f.Fiche()->Individu().FieldByName(U("PRENOM")).SetAsString(U("Changé"));
  ui.shown.clear();
  // Only the question consumes an answer. The first message is informative, so one answer covers
  // both messages checked below.
  ui.answers = {MsgButton::Non};
  // close() returns false when the window ignores its close event. Both answers end the editing,
  // but neither lets this close go through; the user has to close again.
  EXPECT_FALSE(f.close());
  EXPECT_EQ(ui.texts(), QStringList({U("La fiche est en cours de saisie. Valider ou annuler puis fermer. ! "),
                                     U("Voulez vous enregistrer les modifications ?")}));
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(f.BrowseMode) << "\"non\" cancels";
  EXPECT_EQ(colonne("PRENOM", Ind::MartinLea).toString(), U("Léa"));
  EXPECT_FALSE(cdm()->ListIndividuCDS.Filtered());

  // "oui" validates; the next close closes.
  f.NavFrame1ModifierClick();
  f.Fiche()->Individu().FieldByName(U("PRENOM")).SetAsString(U("Changé"));
  ui.answers = {MsgButton::Oui};
  EXPECT_FALSE(f.close());
  EXPECT_EQ(colonne("PRENOM", Ind::MartinLea).toString(), U("Changé"));
  // Validating must also release the record's lock. A row left in LOCK would keep the individual
  // reserved after the editing has ended.
  EXPECT_EQ(scalar(U("select count(*) from LOCK")).toInt(), 0);
  EXPECT_TRUE(f.close());
}

// ---------------------------------------------------------------- copy and money windows

TEST_F(ActionsFormTest, CopyAsksThenShowsTheNewIndividual) {
  TFGestionIndividu& f = ouvrir(Ind::DupontChloe);
  // Counting the rows before and after shows both outcomes: no new row after "non", exactly one
  // after "oui".
  const int avant = scalar(U("select count(*) from INDIVIDU")).toInt();
  ui.answers = {MsgButton::Non};
  f.ButtonCopier->click();
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU")).toInt(), avant);
  // Drops the question already asked for "non", so that first() and lastText() below describe the
  // second click alone.
  ui.shown.clear();
  ui.answers = {MsgButton::Oui};
  f.ButtonCopier->click();
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU")).toInt(), avant + 1);
  EXPECT_EQ(ui.texts().first(), U("Souhaitez-vous copier cette fiche individuelle ?"));
  EXPECT_EQ(ui.lastText(), U("La fiche individuelle a été copiée. La nouvelle fiche va être affichée"));
  // After the copy the file stands on the new row, so its id is taken from the file and not
  // computed from the old one.
  const int nouvel = f.Fiche()->IdCourant();
  EXPECT_NE(nouvel, Ind::DupontChloe);
  EXPECT_EQ(colonne("PRENOM", nouvel).toString(), U("Chloé"));
  EXPECT_EQ(f.Nom->text(), U("DUPONT"));
}

TEST_F(ActionsFormTest, MoneyWindowsOpenOnTheMainWindowAndRememberTheIndividual) {
  TFGestionIndividu& f = ouvrirDansPrincipale(Ind::DupontNathan);
  TgestionForm& g = principale->Gestion();
  f.ButtonEncaissement->click();
  EXPECT_TRUE(g.EstOuverte(U("TFEncaissement")));
  // Opening a money window leaves the current individual's id in ReturnToId, which tells the file
  // whom to come back to.
  EXPECT_EQ(f.ReturnToId, Ind::DupontNathan);

  // Put back to zero before the next click, so that finding the id again proves this click stored
  // it and not the previous one.
  f.ReturnToId = 0;
  f.ButtonVirement->click();
  // A window released with deleteLater lives on until its DeferredDelete event is handled. No
  // event loop runs here, so the event is delivered by hand before asking the register which
  // windows are open.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(g.EstOuverte(U("TFVirement")));
  EXPECT_FALSE(g.EstOuverte(U("TFEncaissement"))) << "each closes the other";
  EXPECT_EQ(f.ReturnToId, Ind::DupontNathan);

  f.ButtonEncaissement->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(g.EstOuverte(U("TFVirement")));

  f.ReturnToId = 0;
  f.ButtonRemiseOrdre->click();
  EXPECT_TRUE(g.EstOuverte(U("TFRemiseOrdre")));
  EXPECT_EQ(f.ReturnToId, Ind::DupontNathan);
}

// The money windows (remittance orders…) do not link the file: they ask it by
// name to show the individual again once they changed his wallets.
TEST_F(ActionsFormTest, TheMoneyWindowsRedisplayTheFileByName) {
  TFGestionIndividu& f = ouvrirDansPrincipale(Ind::DupontNathan);
  // The name is changed behind the file's back; the call by name below must make it read the row
  // again.
  exec(U("update INDIVIDU set NOM = 'DUPONT-MARTIN' where ID = ?"), {Ind::DupontNathan});
  // A call by name works only while the method is known to Qt's meta-object system. If it is
  // renamed or no longer invokable, invokeMethod returns false and the test stops here, whereas
  // the compiler would say nothing.
  ASSERT_TRUE(QMetaObject::invokeMethod(&f, "AfficherDetailsIndividu"));
  EXPECT_EQ(f.Nom->text(), U("DUPONT-MARTIN"));
}

TEST_F(ActionsFormTest, AnIndividualWithoutNameIsRefused) {
  // The name is emptied before opening, because the file must have loaded the individual in that
  // state when the buttons are pressed.
  exec(U("update INDIVIDU set NOM = '' where ID = ?"), {Ind::GirardLina});
  TFGestionIndividu& f = ouvrir(Ind::GirardLina);
  ui.shown.clear();
  for (QPushButton* b : {f.ButtonEncaissement, f.ButtonCopier, f.ButtonReconstatation, f.ButtonPrintFiche, f.ButtonRUM}) {
    b->click();
    EXPECT_EQ(ui.lastText(), U("Individu inexistant")) << b->objectName().toStdString();
  }
  // The refusal comes before anything is remembered: ReturnToId still has its initial zero
  // although the receipts button was among those clicked.
  EXPECT_EQ(f.ReturnToId, 0);
}

// ---------------------------------------------------------------- regime change, aids, reports

TEST_F(ActionsFormTest, RegimeChangeDetachesTheRegimeReactionAndLocksTheCombo) {
  TFGestionIndividu& f = ouvrir(Ind::DurandManon);
  // Precondition of the checks below, which ask whether the reaction is attached. Without it they
  // would prove nothing.
  ASSERT_TRUE(f.DBLookupRegime->OnClick);
  int montre = 0;
  {
    ModalScript script;
    script.then("TFReconstatation", [&](QWidget* w) {
      montre = static_cast<TFReconstatation*>(w)->Individu;
      // The dialog is left without any change, so the lock found below comes from a regime change
      // she already had.
      child<QPushButton>(w, "Annuler")->click();
    });
    f.ButtonReconstatation->click();
  }
  EXPECT_EQ(montre, Ind::DurandManon);
  EXPECT_EQ(Tag(f.DBLookupRegime), -10) << "a change of this quarter";
  EXPECT_FALSE(f.DBLookupRegime->isEnabled());
  // Hers moved no money: the red strip is the loading's, for a change with an amount.
  EXPECT_FALSE(f.WarningReconstatation->isVisibleTo(&f));
  EXPECT_TRUE(f.DBLookupRegime->OnClick);

  // Her second period emptied: the first one's regime (five days) becomes hers
  // and the file shows it; the regime reaction is back.
  {
    ModalScript script;
    script.then("TFReconstatation", [&](QWidget* w) {
      auto* regime2 = child<QComboBox>(w, "Regime2");
      regime2->setCurrentIndex(0);
      emit regime2->activated(0);
      child<QPushButton>(w, "Valider")->click();
    });
    f.ButtonReconstatation->click();
  }
  // Checked in the table and in the combo: with the second period gone, regime 2 of the first
  // period must be both stored and displayed.
  EXPECT_EQ(scalar(U("select REGIME from INDIVIDU where ID = ?"), {Ind::DurandManon}).toInt(), 2);
  EXPECT_EQ(f.DBLookupRegime->KeyValue().toInt(), 2);
  EXPECT_TRUE(f.DBLookupRegime->OnClick);

  // Another individual while editing: his edit is stored first, then the
  // combo is unlocked and follows the edit state again.
  f.AfficherIndividu(Ind::MartinLea);
  f.NavFrame1ModifierClick();
  {
    ModalScript script;
    script.then("TFReconstatation", [](QWidget* w) { child<QPushButton>(w, "Annuler")->click(); });
    f.ButtonReconstatation->click();
  }
  // The dialog was cancelled, yet the editing is over: the typing is stored before the dialog
  // opens, whatever its outcome.
  EXPECT_TRUE(f.BrowseMode);
  EXPECT_EQ(Tag(f.DBLookupRegime), 0);
  // Disabled here only because the file is browsing. The tag is back to 0, so unlike the -10 case
  // the combo is enabled again at the next "Modifier", as the following lines show.
  EXPECT_FALSE(f.DBLookupRegime->isEnabled());
  f.NavFrame1ModifierClick();
  EXPECT_TRUE(f.DBLookupRegime->isEnabled());
  f.NavFrame1AnnulerClick();
}

// Actions that write her row from outside the file and read it again: while
// her file is typed, what was typed is stored first, as any action that
// leaves the record does, and the action's own change is not undone by it.
TEST_F(ActionsFormTest, ActionsThatRereadHerWhileTypingStoreTheTypingFirst) {
  TFGestionIndividu& f = ouvrir(Ind::DurandManon);
  // Each case gives a name for the failure trace, the outside action, and a check of the action's
  // own effect. The loop does the typing and the common checks, so a new action of this kind needs
  // only one more entry.
  const struct {
    const char* nom;
    std::function<void()> action;
    std::function<void()> verifier;
  } cas[] = {
      {"regime change",
       [&] {
         ModalScript script;
         script.then("TFReconstatation", [&](QWidget* w) {
           auto* regime2 = child<QComboBox>(w, "Regime2");
           regime2->setCurrentIndex(0);
           emit regime2->activated(0);
           child<QPushButton>(w, "Valider")->click();
         });
         f.ButtonReconstatation->click();
       },
       [&] { EXPECT_EQ(colonne("REGIME", Ind::DurandManon).toInt(), 2) << "the regime the change gave"; }},
      {"logins of all",
       [&] {
         // The answer confirms the creation of logins for everyone without one, which includes
         // her.
         ui.answers = {MsgButton::Oui};
         f.loginCreateAll_item->trigger();
       },
       [&] { EXPECT_FALSE(colonne("SESSION", Ind::DurandManon).toString().isEmpty()) << "her new login"; }},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // The first six letters of the case's name make the text unique: "Marie-Helene regime", then
    // "Marie-Helene logins". The second case therefore cannot pass on what the first one stored.
    const QString prenom = U("Marie-Helene ") + QString::fromLatin1(c.nom).left(6);
    f.NavFrame1ModifierClick();
    ASSERT_FALSE(f.BrowseMode);
    f.Prenom->setFocus();
    f.Prenom->selectAll();
    QTest::keyClicks(f.Prenom, prenom);
    c.action();
    EXPECT_TRUE(f.BrowseMode);
    EXPECT_EQ(f.Fiche()->IdCourant(), Ind::DurandManon);
    // The action rereads the row, so the typed name survives in the edit only if it was stored
    // beforehand; both places are compared. The case's own check then makes sure that storing it
    // did not overwrite the action's change.
    EXPECT_EQ(colonne("PRENOM", Ind::DurandManon).toString(), prenom);
    EXPECT_EQ(f.Prenom->text(), prenom);
    c.verifier();
  }
}

// Another window opening the file on another individual (a list, a money
// window showing its individual again) while one is typed: the file stays
// on the one typed, and "Valider" stores it on him, not on the other.
TEST_F(ActionsFormTest, ShownElsewhereWhileTypingTheFileKeepsItsIndividual) {
  TFGestionIndividu& f = ouvrirDansPrincipale(Ind::DupontNathan);
  const QString lea = colonne("PRENOM", Ind::MartinLea).toString();
  f.NavFrame1ModifierClick();
  ASSERT_FALSE(f.BrowseMode);
  f.Prenom->setFocus();
  f.Prenom->selectAll();
  QTest::keyClicks(f.Prenom, U("Jean-Edouard"));
  // The same window is returned and no second file is opened, so the request for Léa reaches a
  // file that is being typed.
  EXPECT_EQ(principale->OpenMdiFormOnRecord(U("TFGestionIndividu"), U("Fiches"), 0, Ind::MartinLea), &f);
  // The second way in, used by the money windows: it rereads the current individual and would
  // replace the typed text if it were carried out now.
  ASSERT_TRUE(QMetaObject::invokeMethod(&f, "AfficherDetailsIndividu"));
  EXPECT_FALSE(f.BrowseMode);
  EXPECT_EQ(f.Fiche()->IdCourant(), Ind::DupontNathan);
  EXPECT_EQ(f.Prenom->text(), U("Jean-Edouard"));
  f.NavFrame1ValiderClick();
  EXPECT_TRUE(f.BrowseMode);
  EXPECT_EQ(colonne("PRENOM", Ind::DupontNathan).toString(), U("Jean-Edouard"));
  // Léa's row must be untouched: had the file moved to her while keeping the typed text, "Valider"
  // would have written it there.
  EXPECT_EQ(colonne("PRENOM", Ind::MartinLea).toString(), lea);
  // Browsing again, the file goes where it is asked.
  principale->OpenMdiFormOnRecord(U("TFGestionIndividu"), U("Fiches"), 0, Ind::MartinLea);
  EXPECT_EQ(f.Fiche()->IdCourant(), Ind::MartinLea);
}

TEST_F(ActionsFormTest, AidsSituationAndScholarshipAccount) {
  TFGestionIndividu& f = ouvrir(Ind::BernardEmma);
  // The aids window opens modally, on the individual.
  QString aides;
  // Queued before the click, because the click blocks in the dialog's own event loop. The timer
  // fires inside that loop, notes the title and closes the dialog. If no modal dialog is there,
  // the title stays empty and the check fails.
  QTimer::singleShot(0, [&aides] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      aides = d->windowTitle();
      d->reject();
    }
  });
  f.ButtonAides->click();
  EXPECT_EQ(aides, U("Aides attribuées"));
  // "Situation fiche" opens by its class, on the individual.
  QList<int> situations;
  FabriqueFenetre situation;
  situation.Genre = GenreFenetre::Dialogue;
  situation.Creer = [&situations](int, int id) -> QWidget* {
    situations << id;
    auto* d = new QDialog;
    // The dialog is the timer's context, so the call is dropped if the dialog is destroyed first.
    // Otherwise it closes itself as soon as its event loop runs.
    QTimer::singleShot(0, d, &QDialog::reject);
    return d;
  };
  EnregistrerClasseFenetre(U("TEtatSituationFicheForm"), std::move(situation));
  f.ButtonSituationFiche->click();
  // The scholarship account opens modally, on the individual.
  QString compte;
  QTimer::singleShot(0, [&compte] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      compte = d->windowTitle();
      d->reject();
    }
  });
  f.BoursesFrame1ID_SITUATIONBOURSEClick();
  // One single entry: the window was created once, for individual 5.
  EXPECT_EQ(situations, QList<int>{5});
  EXPECT_EQ(compte, U("Compte boursier"));
  // This button opens no window: it shows the history page and sets its list to the movements.
  f.ButtonMouvements->click();
  EXPECT_EQ(f.InformationTPC->currentWidget(), f.Historiques);
  EXPECT_EQ(f.findChild<QComboBox*>(U("HistoriqueCB"))->currentText(), U("Mouvements"));
  f.ButtonCommentaires->click();
  EXPECT_EQ(f.InformationTPC->currentWidget(), f.Informations);
}

// ---------------------------------------------------------------- suspension test

TEST_F(ActionsFormTest, SuspensionTestBothAnswers) {
  TFGestionIndividu& f = ouvrir(Ind::DupontNathan);
  // The date stays the same for all cases, so only the hour decides. The suspension covers part of
  // that day: 12:30 falls inside it, while 14:00 and an empty hour, read as 00:00, fall outside.
  f.DateCheckSuspension->setDate(QDate(2025, 2, 4));
  const std::pair<const char*, const char*> cas[] = {
      {"12:30", "Service restauration : Cet individu est suspendu à cette date"},
      {"14:00", "Service restauration : Cet individu n'est pas suspendu à cette date"},
      {"", "Service restauration : Cet individu n'est pas suspendu à cette date"}};  // 00:00
  for (const auto& [heure, texte] : cas) {
    f.HeureCheckSuspension->setText(U(heure));
    f.BtnCheckSuspension->click();
    EXPECT_EQ(ui.lastText(), U(texte)) << heure;
  }
}

// ---------------------------------------------------------------- logins

TEST_F(ActionsFormTest, LoginOfTheIndividualAndOfAll) {
  TFGestionIndividu& f = ouvrir(Ind::DupontChloe);
  // Without a login at the start, the first creation asks nothing; the confirmation checked
  // further down comes only when one would be replaced.
  ASSERT_TRUE(colonne("SESSION", Ind::DupontChloe).isNull());
  f.loginCreate_item->trigger();
  const QString login = colonne("SESSION", Ind::DupontChloe).toString();
  EXPECT_FALSE(login.isEmpty());
  // A login comes with a password of six characters, stored at once since the file is browsing.
  EXPECT_EQ(colonne("MOT_PASSE", Ind::DupontChloe).toString().size(), 6);

  // "+" on a filled login asks first.
  ui.shown.clear();
  ui.answers = {MsgButton::Non};
  f.ButtonCreateLogin->click();
  EXPECT_EQ(ui.lastText(), U("Confirmer la modification du login ?"));
  EXPECT_EQ(colonne("SESSION", Ind::DupontChloe).toString(), login);

  // While editing the login goes into the edit.
  f.NavFrame1ModifierClick();
  ui.answers = {MsgButton::Oui};
  const QString passe = colonne("MOT_PASSE", Ind::DupontChloe).toString();
  f.ButtonCreateLogin->click();
  EXPECT_EQ(colonne("MOT_PASSE", Ind::DupontChloe).toString(), passe) << "the validation writes it";
  // The new password is in the edited record while the table still holds the old one. Cancelling
  // then drops it.
  EXPECT_EQ(f.Fiche()->Individu().FieldByName(U("MOT_PASSE")).AsString().size(), 6);
  f.NavFrame1AnnulerClick();

  // Everybody without a login gets one; the others keep theirs.
  const QString martin = colonne("SESSION", Ind::MartinLea).toString();
  ui.shown.clear();
  ui.answers = {MsgButton::Oui};
  f.loginCreateAll_item->trigger();
  // Null and the empty string both count as "no login", so neither may remain.
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where SESSION is null or SESSION = ''")).toInt(), 0);
  EXPECT_EQ(colonne("SESSION", Ind::MartinLea).toString(), martin);
  EXPECT_EQ(ui.texts(), QStringList({U("Confirmer la création de login pour tous les individus qui n'en ont pas"),
                                     U("Traitement terminé")}));

  // Removing them all takes the administrator code, then the question.
  {
    // Only the code window goes through the script. The confirmation that follows is a message
    // box, answered from ui.answers.
    ModalScript script;
    script.then("TFormMotPasse", [](QWidget* w) {
      child<QLineEdit>(w, "EditPasse")->setText(U("ADMIN-7"));
      child<QPushButton>(w, "Valider")->click();
    });
    ui.answers = {MsgButton::Oui};
    f.loginDeleteAll_item->trigger();
  }
  EXPECT_EQ(ui.lastText(), U("Confirmer la suppression de tous les logins ?"));
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where SESSION is not null and SESSION <> ''")).toInt(), 0);
  // The control is checked as well as the table, so the file on screen must follow a removal that
  // was written for everybody.
  EXPECT_TRUE(f.DBEditSession->text().isEmpty());
}

// ---------------------------------------------------------------- message, comment, mandates

TEST_F(ActionsFormTest, MessageAndCommentEmptiedBrowsingAndEditing) {
  TFGestionIndividu& f = ouvrir(Ind::LefevreEloise);
  // A message must exist at first, otherwise finding null after the click would prove nothing.
  ASSERT_FALSE(colonne("MESSAGES", Ind::LefevreEloise).isNull());
  f.ButtonDeleteMessage->click();
  EXPECT_TRUE(colonne("MESSAGES", Ind::LefevreEloise).isNull()) << "written at once";
  EXPECT_TRUE(f.DBMemo2->toPlainText().isEmpty());

  // Written directly in the table, so Léa has to be displayed again for the file to know the
  // comment before it is edited.
  exec(U("update INDIVIDU set COMMENTAIRES = 'A revoir' where ID = ?"), {Ind::MartinLea});
  f.AfficherIndividu(Ind::MartinLea);
  f.NavFrame1ModifierClick();
  f.ButtonDeleteCommentaire->click();
  EXPECT_TRUE(f.DBMemo1->toPlainText().isEmpty());
  EXPECT_EQ(colonne("COMMENTAIRES", Ind::MartinLea).toString(), U("A revoir")) << "not yet";
  f.NavFrame1ValiderClick();
  EXPECT_TRUE(f.BrowseMode);
  // An emptied comment is stored as null, not as an empty string.
  EXPECT_TRUE(colonne("COMMENTAIRES", Ind::MartinLea).isNull());
}

TEST_F(ActionsFormTest, MandateReferencesAndReports) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  const QString rum = cdm2->GetRUM(Ind::MartinLea, false);
  const QString rum2 = cdm2->GetRUM(Ind::MartinLea, true);
  // The flag selects the payer. The two references must differ, or a button filling the wrong one
  // would go unnoticed.
  ASSERT_NE(rum, rum2);
  f.ButtonRUM->click();
  // While browsing, the reference is written to the table straight away; the second button is
  // tried while editing, where it only reaches the edit.
  EXPECT_EQ(colonne("RUM", Ind::MartinLea).toString(), rum);
  f.NavFrame1ModifierClick();
  f.ButtonRUM2->click();
  EXPECT_EQ(f.DBEditRUM2->text(), rum2);
  EXPECT_TRUE(colonne("RUM2", Ind::MartinLea).isNull()) << "the validation writes it";
  f.NavFrame1AnnulerClick();
  // The mandate form opens through the window registry: mode the payer, id the individual.
  QStringList ouvertures;
  // The opener notes its arguments and returns null, so no window is created. The previous opener
  // is kept and put back, as this one captures a local list.
  const OuvreurFenetre avant = SetOuvreurFenetre([&](const QString& classe, const QString& libelle, int mode, int id) {
    ouvertures << classe + U("|") + libelle + U("|") + QString::number(mode) + U("|") + QString::number(id);
    return static_cast<QWidget*>(nullptr);
  });
  f.ButtonPrintRUM->click();
  f.ButtonPrintRUM2->click();
  SetOuvreurFenetre(avant);
  // The third part is the payer and the fourth the individual: "1|1" is the first payer of
  // individual 1, "2|1" his second payer.
  EXPECT_EQ(ouvertures, QStringList({U("TFEtatMandatPrelevSEPA|Mandat de prélèvement SEPA|1|1"),
                                     U("TFEtatMandatPrelevSEPA|Mandat de prélèvement SEPA|2|1")}));
}

// ---------------------------------------------------------------- letters

namespace {
// Converts a Word letter into a "PDF" holding its paragraphs' text, which
// the preview below reads back.
class ConvertisseurTexte : public ConvertisseurDocuments {
public:
  // Returns one path for each source, in the same order. The output keeps the source's name up to
  // its last dot: "lettre.docx" with format "pdf" becomes "lettre.pdf" in the target folder.
  QStringList Convertir(const QStringList& sources, const QString& format, const QString& dossier) override {
    QStringList l;
    for (const QString& s : sources) {
      QFile f(s);
      f.open(QIODevice::ReadOnly);
      PaquetDocx p;
      p.Charger(f.readAll());
      const QString sortie = QDir(dossier).filePath(QFileInfo(s).completeBaseName() + U(".") + format);
      // Local to the loop, so the file is flushed and closed at the end of each turn and is
      // complete when the caller opens it.
      QFile o(sortie);
      o.open(QIODevice::WriteOnly);
      // Written as UTF-8 because the preview decodes it that way; accented names would not compare
      // equal otherwise.
      o.write(ParagraphesDocx(p.Xml(U("word/document.xml"))).join(U("\n")).toUtf8());
      l << sortie;
    }
    return l;
  }
};
}  // namespace

TEST_F(ActionsFormTest, LettersAskForAModelAndTheInformationSheetKeepsIt) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  ui.shown.clear();
  // The rich-text model goes through the merge engine, the Word model
  // through the Word builder: both previewed, the preview answering "do
  // not print" (and, for the Word letter, "do not mail").
  exec(U("update LETTRES set LETTRE = ? where ID = ?"),
       {U("{\\rtf1\\ansi\\pard Fiche de [NOM] pour [RSP]\\par\r\n}"), Ecole::Actions::LettreRtf});
  TLettresDM lettres;
  InstallerConvertisseur(std::make_unique<ConvertisseurTexte>());
  QStringList apercus;
  // The first viewer receives the lines of a rich-text letter, the second the path of a converted
  // Word letter. Both give their answers through reference parameters, so they must set them
  // before returning. They capture local variables and are therefore removed at the end of the
  // test.
  InstallerVisualiseurs(
      [&](const QStringList& lignes, const QString& caption, int&, int& impression, bool&, const QString&) {
        apercus << caption + U(": ") + lignes.join(U("\n")).trimmed();
        impression = ChoixCourrier::PasCeluiCi;
      },
      [&](const QString& fichier, const QString& caption, int& mail, int& impression, bool&, const QString&) {
        QFile pdf(fichier);
        pdf.open(QIODevice::ReadOnly);
        apercus << U("Word ") + caption + U(": ") + QString::fromUtf8(pdf.readAll());
        mail = impression = ChoixCourrier::PasCeluiCi;
      });
  // Builds a handler that picks a letter by its displayed name. The pointer is copied into the
  // handler, which is fine for string literals since they last as long as the program.
  const auto choisir = [](const char* lettre) {
    return [lettre](QWidget* w) {
      auto* combo = child<TZylDatasetComboBox>(w, "combo");
      combo->setCurrentIndex(combo->findText(U(lettre)));
      child<QPushButton>(w, "Valider")->click();
    };
  };
  {
    ModalScript script;
    script.then("TFSelectOneValue", choisir("Convocation Word"));
    f.ButtonPrintFiche->click();
  }
  EXPECT_EQ(ui.texts().first(),
            U("Aucun modèle de lettres n'a été défini pour la \"Fiche info\". Veuillez sélectionner une lettre"));
  // The Word model has no template yet: the file says so.
  EXPECT_EQ(ui.lastText(), U("Le modèle Word de ce courrier est vide"));
  // The choice is kept even though this letter could not be produced, so the next click goes
  // straight to it.
  EXPECT_EQ(scalar(U("select LETTRE_FICHE_INDIVIDU from PARAM_APPLI")).toInt(), Ecole::Actions::LettreWord);
  exec(U("update LETTRES set WORDFILE = ? where ID = ?"),
       {DocxDeTest({P({R("Convocation de [PRENOM] [NOM] pour [RSP]")})}), Ecole::Actions::LettreWord});

  // Stored: no question; the model's kind picks the builder.
  f.ButtonPrintFiche->click();
  // Switching the stored model to the rich-text letter directly in the table shows that it is read
  // again at each click.
  exec(U("update PARAM_APPLI set LETTRE_FICHE_INDIVIDU = ?"), {Ecole::Actions::LettreRtf});
  f.ButtonPrintFiche->click();
  // "Imprimer un courrier" always asks and keeps nothing.
  {
    ModalScript script;
    script.then("TFSelectOneValue", choisir("Convocation Word"));
    f.ButtonPrintCourrier->click();
  }
  // The Word letter was chosen for this mail only; the stored model is still the rich-text one.
  EXPECT_EQ(scalar(U("select LETTRE_FICHE_INDIVIDU from PARAM_APPLI")).toInt(), Ecole::Actions::LettreRtf);
  // Three previews for four clicks, as the first one met an empty template. In order: the stored
  // Word model, the stored rich-text model, the Word letter chosen by hand. [RSP] becomes the
  // responsible person's name in both engines.
  EXPECT_EQ(apercus, QStringList({U("Word MARTIN Léa: Convocation de Léa MARTIN pour MARTIN Sophie"),
                                  U("MARTIN Léa: Fiche de MARTIN pour MARTIN Sophie"),
                                  U("Word MARTIN Léa: Convocation de Léa MARTIN pour MARTIN Sophie")}));
  // Both viewers capture variables of this test, and the converter was installed for it alone, so
  // all are withdrawn before it ends.
  InstallerVisualiseurs(nullptr, nullptr);
  InstallerConvertisseur(nullptr);
}

// ---------------------------------------------------------------- OGIL

TEST_F(ActionsFormTest, OgilBoxAsksOnlyForAnOperatorsTickOnARegisteredIndividual) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  QCheckBox* box = f.CheckboxOGILAnneeSuivante;
  box->setVisible(true);
  // click() does nothing on a disabled button, so the box is enabled by hand whatever the file
  // decided for this individual.
  box->setEnabled(true);
  box->setChecked(true);  // the file's own ticking: no question
  box->setChecked(false);
  EXPECT_TRUE(ui.shown.isEmpty());

  ui.answers = {MsgButton::Non};
  // click() emits clicked as a user's press does, while setChecked emits only toggled. The
  // question depends on that difference, which lets the file tick the box itself without asking.
  box->click();
  EXPECT_EQ(ui.lastText(), U("Le paramètre \"Inscription année suivante\" concerne uniquement les nouveaux élèves.\r\r"
                             "Confirmer la validation de cette fiche avec ce paramètre activé ?"));
  EXPECT_FALSE(box->isChecked()) << "\"non\" unticks it";
  ui.answers = {MsgButton::Oui};
  box->click();
  EXPECT_TRUE(box->isChecked());

  f.AfficherIndividu(Ind::DupontChloe);  // no OGIL row
  // Unticked by the program, so the click below is a tick, the direction that asks a question for
  // a registered individual.
  box->setChecked(false);
  ui.shown.clear();
  box->click();
  EXPECT_TRUE(ui.shown.isEmpty());
  EXPECT_TRUE(box->isChecked());
}

// The registration form's result is the tranche the file takes; -1 (not
// validated) changes nothing.
TEST_F(ActionsFormTest, QuotientDialogResultIsTheTrancheAndRefusedWhileInserting) {
  QStringList appels;
  int reponse = -1;
  // Takes the place of the dialog: it notes its arguments and returns the answer prepared by the
  // test. It refers to local variables, so it must be removed before the test ends.
  TFormOgilIndividu::Executeur() = [&](int individu, int tranche, bool suivante) {
    appels << U("%1,%2,%3").arg(individu).arg(tranche).arg(suivante ? 1 : 0);
    return reponse;
  };
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.ButtonQuotientFamTicketClick();
  // Reads as individual 1, current tranche 2, not for the following year.
  EXPECT_EQ(appels, QStringList({U("1,2,0")}));
  EXPECT_EQ(colonne("QUOTIENT_FAMILIAL", Ind::MartinLea).toInt(), 2);
  reponse = 3;
  f.ButtonQuotientFamTicketClick();
  // While browsing, the tranche returned is written to the row at once.
  EXPECT_EQ(colonne("QUOTIENT_FAMILIAL", Ind::MartinLea).toInt(), 3);
  f.NavFrame1AjouterClick();
  f.ButtonQuotientFamTicketClick();
  // Still two calls: during an insertion the message comes instead of the dialog, not after it.
  EXPECT_EQ(appels.size(), 2);
  EXPECT_EQ(ui.lastText(),
            U("En mode insertion, veuillez valider l'enregistrement avant de modifier le quotient familial"));
  f.NavFrame1AnnulerClick();
  TFormOgilIndividu::Executeur() = nullptr;
}

// Checks nothing by itself: it renders two pages of the file to images meant to be looked at.
TEST_F(ActionsFormTest, Screenshots) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.InformationTPC->setCurrentWidget(f.Informations);
  RenderScreenshot(f, U("individuals_fiche_actions_informations.png"));
  f.InformationTPC->setCurrentWidget(f.Suspensions);
  RenderScreenshot(f, U("individuals_fiche_actions_suspensions.png"));
}
}  // namespace

namespace {
// A window typing a record: it refuses to close while `refuse`.
class Saisie : public QWidget {
public:
  // Public so a test can switch it while the window is open, which plays the user giving up the
  // record.
  bool refuse = true;

protected:
  // An ignored close event keeps the window visible and makes close() return false, which is how
  // the caller learns that a record is still being typed.
  void closeEvent(QCloseEvent* e) override {
    if (refuse) e->ignore();
    else e->accept();
  }
};

// The receipts and the transfers are not open together: from the file, the
// other one closes first; while it keeps a record being typed it stays open,
// the window asked for is not opened and the user is told which to finish.
TEST_F(ActionsFormTest, AMoneyWindowIsNotOpenedBesideTheOtherOneBeingTyped) {
  TgestionForm registre;
  // The register in place is kept so it can be restored: the one used here is a local object and
  // must not stay installed once the test returns.
  TgestionForm* const registreAvant = GestionForm();
  SetGestionForm(&registre);
  QStringList ouvertes;
  const OuvreurFenetre ouvreurAvant = SetOuvreurFenetre([&](const QString& classe, const QString&, int, int) -> QWidget* {
    ouvertes << classe;
    return nullptr;
  });
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  struct Cas {
    // The handler is called directly through this member pointer, so both directions share the
    // same steps.
    void (TFGestionIndividu::*clic)();
    const char* autre;    // the class open beside, a record typed in it
    const char* titre;
    const char* ouverte;  // the class the click opens
    const char* libelle;
  };
  const Cas table[] = {
      {&TFGestionIndividu::EncaissementClick, "TFVirement", "Virements", "TFEncaissement", "Encaissement"},
      {&TFGestionIndividu::BtnVirementClick, "TFEncaissement", "Encaissements", "TFVirement", "Virement"},
  };
  // Counts the cases completed, so an emptied table would fail the test and not pass without
  // checking anything.
  int vus = 0;
  for (const Cas& c : table) {
    SCOPED_TRACE(c.ouverte);
    Saisie autre;
    autre.setWindowTitle(U(c.titre));
    // The window is given the class name of the one it plays, because the register looks windows
    // up by that name.
    TgestionForm::SetNomClasse(&autre, U(c.autre));
    registre.Ajouter(&autre);
    autre.show();
    ui.shown.clear();
    ouvertes.clear();
    (f.*c.clic)();
    EXPECT_TRUE(ouvertes.isEmpty()) << ouvertes.join(U(",")).toStdString() << " opened beside " << c.autre;
    EXPECT_TRUE(autre.isVisible());
    // The message names both windows: the title of the one to finish, then the label of the one
    // asked for.
    EXPECT_EQ(ui.texts(), QStringList{MessageVoisineEnSaisie(U(c.titre), U(c.libelle))});
    // Its record given up, it closes and the window asked for opens.
    autre.refuse = false;
    (f.*c.clic)();
    // Exactly one opening, from the second click: the first request was dropped, not put off until
    // the other window closed.
    EXPECT_EQ(ouvertes, QStringList{U(c.ouverte)});
    EXPECT_FALSE(autre.isVisible());
    // The window lives on the stack and is destroyed at the end of this turn, so it must leave the
    // register before then.
    registre.Retirer(&autre);
    ++vus;
  }
  SetOuvreurFenetre(ouvreurAvant);
  SetGestionForm(registreAvant);
  EXPECT_EQ(vus, 2);
}

// Regimes and divisions are not changed beside an individual's file: the
// file is not opened while their window keeps a record being typed,
// whoever opens it; once that window closes, it opens.
TEST_F(ActionsFormTest, TheFileIsNotOpenedBesideARegimeOrDivisionBeingTyped) {
  // The main window is built step by step here because ouvrirDansPrincipale opens the file at once
  // and expects that to succeed.
  preparer();
  ContexteMenus c;
  c.ServicesActifs = {1, 2, 3, 4, 5};
  c.FichierExiste = [](const QString&) { return false; };
  principale = std::make_unique<TFClientMain>(c, dossier.path(), dossier.path());
  principale->show();
  EnregistrerFGestionIndividu();
  TgestionForm& registre = principale->Gestion();
  int vus = 0;
  for (const char* classe : {"TFGestionRegime", "TFGestionDivision"}) {
    SCOPED_TRACE(classe);
    Saisie autre;
    // The first nine characters are "TFGestion", so "TFGestionRegime" gives the title "Regimes",
    // which the expected message then repeats.
    autre.setWindowTitle(U(classe).mid(9) + U("s"));
    TgestionForm::SetNomClasse(&autre, U(classe));
    registre.Ajouter(&autre);
    autre.show();
    ui.shown.clear();
    // A refused opening returns null, so callers have to test the result before using it.
    EXPECT_EQ(principale->OpenMdiFormOnRecord(U("TFGestionIndividu"), U("Fiches"), 0, Ind::MartinLea), nullptr);
    EXPECT_FALSE(registre.EstOuverte(U("TFGestionIndividu"))) << "opened beside " << classe;
    EXPECT_TRUE(autre.isVisible());
    EXPECT_EQ(ui.texts(), QStringList{MessageVoisineEnSaisie(autre.windowTitle(), U("Fiches"))});
    autre.refuse = false;
    // The same request is made again, and now the other window accepts to close and the file
    // opens.
    fiche = qobject_cast<TFGestionIndividu*>(
        principale->OpenMdiFormOnRecord(U("TFGestionIndividu"), U("Fiches"), 0, Ind::MartinLea));
    EXPECT_TRUE(fiche);
    EXPECT_FALSE(autre.isVisible());
    registre.Retirer(&autre);
    if (fiche) fiche->close();
    // Closing only schedules the file's deletion; delivering the event here lets the register
    // forget it before the next turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Stops the test if the file is still open: the next turn would then meet an existing file and
    // no longer test the opening of a new one.
    ASSERT_FALSE(registre.EstOuverte(U("TFGestionIndividu")));
    ++vus;
  }
  EXPECT_EQ(vus, 2);
}
}  // namespace
