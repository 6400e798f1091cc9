// The base record form: creation, registration, keys, close guard, rights.
#include "app/client_main_test_support.h"
#include "app/data/modele_form.h"
#include "app/data/nav_frame.h"
#include "app/data/record_form_test_support.h"
#include "app/session/dm_login.h"
#include "app/window_classes.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/help.h"
#include "foundation/ui/search_form.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_db.h"
#include "platform/testing/screenshot.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiArea>
#include "foundation/data/ecole_connectee_test_support.h"
#include "platform/testing/school_droits.h"
#include "app/session/droits_actions.h"
#include "platform/base/errors.h"
#include "platform/testing/recording_user_interaction.h"
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>

namespace {

// The rows carry ids 4, 7 and 9, which the tests look for by number. With an owner, Qt deletes the
// dataset along with it; without one, the caller must free it, so those tests hold it in a
// unique_ptr.
StatutsEnMemoire* nouveauxStatuts(QObject* owner = nullptr) {
  auto* ds = new StatutsEnMemoire{{4, "Commensaux"}, {7, "Durand"}, {9, "Dupont"}};
  ds->setParent(owner);
  return ds;
}

// A record form as descendants make them: a navigator and an edit.
class TFormeEssai : public TFrmModele {
  Q_OBJECT
public:
  // `ds` may be null, for a form without a master. The constructor only builds the controls; the
  // dataset is kept in ds_ until FormCreate binds it.
  TFormeEssai(const Creation& c, DataSet* ds, const char* nomNavigateur = "NavFrame1") : TFrmModele(c), ds_(ds) {
    setObjectName("FormeEssai");
    setWindowTitle(U("Essai"));
    resize(645, 140);
    NavFrame1 = new TNavFrame(this);
    // The base binds a navigator by its object name, not through this member. With another name,
    // such as "Navigateur2", NavFrame stays null while tests still reach the frame through
    // NavFrame1.
    NavFrame1->setObjectName(QLatin1String(nomNavigateur));
    NavFrame1->move(8, 8);
    Edit = new TDBEdit(this);
    Edit->setGeometry(8, 100, 200, 22);
  }
  // The base runs first, then the master is set, the order every descendant follows. With a null
  // ds_ the call is skipped and MasterCDS stays null.
  void FormCreate() override {
    TFrmModele::FormCreate();
    if (ds_) SetMasterDataSet(ds_);
    Edit->SetDataSet(ds_);
    Edit->SetDataField("DESIGNATION");
  }
  // F5 counted only: the base reopens the master from its provider.
  void RafraichirMaster() override { ++rafraichis; }
  // Counts, then still applies the real skin. Tests compare the count before and after an action
  // rather than expect an exact figure.
  void AppliquerSkin() override {
    ++skins;
    TFrmModele::AppliquerSkin();
  }
  void MasterCDSChange(DataSet& d) override {
    ++changements;
    TFrmModele::MasterCDSChange(d);
  }
  // The form's own keys as it heard them; `toucheGardee` it takes.
  bool ToucheFiche(int key) override {
    // The key is noted before the answer is given, so a key left to the common ones is listed too.
    // With toucheGardee at 0, none of the keys the tests press is taken.
    touchesFiche << key;
    return key == toucheGardee;
  }
  TNavFrame* NavFrame1;
  TDBEdit* Edit;
  int rafraichis = 0, skins = 0, changements = 0;
  QList<int> touchesFiche;
  int toucheGardee = 0;

private:
  // Not owned: the main window or the test's unique_ptr frees it, and it may outlive the form.
  DataSet* ds_;
};

// Runs the form inside a real main window. The dataset belongs to that window, not to the form, so
// a test can close the form and go on scrolling the dataset.
class FormeMdiTest : public FenetrePrincipaleTest<::testing::Test> {
protected:
  // The counting services are filled in before creerPrincipale receives them, and the main window
  // must exist before it can own the dataset. The form class is registered last, before the window
  // is shown.
  void SetUp() override {
    THelp::SetAideActive(false);
    services.Aide = [this](int) { ++aidesPrincipales; };
    services.CommandeTest = [this] { ++commandesTest; };
    creerPrincipale(services);
    statuts = nouveauxStatuts(principale.get());
    // The lambda reads `statuts` at each opening, so every form opened in a test shares the
    // fixture's one dataset.
    EnregistrerClasseFenetre("TFormeEssai", {GenreFenetre::Editeur, [this](int mode, int id) -> QWidget* {
                                                return TFrmModele::CreateAvecId<TFormeEssai>(quint8(mode), id, statuts);
                                              }});
    montrerPrincipale();
  }
  // Goes through the registered class name, as the application does, so an open form is brought
  // forward instead of built again. The cast gives null if nothing of this type comes back.
  TFormeEssai* ouvrir() { return qobject_cast<TFormeEssai*>(principale->OpenMdiForm("TFormeEssai", U("Essai"))); }
  // The registry's items ("menu" and the form's name) in the menus.
  QStringList itemsFenetres() const {
    // The search goes down through all nested menus. An item present twice would be listed twice,
    // so comparing with a one-entry list also rules out duplicates.
    QStringList out;
    for (QMenu* m : principale->findChildren<QMenu*>())
      for (QAction* a : m->actions())
        if (a->objectName() == "menuFormeEssai") out << a->objectName() + "=" + a->text();
    return out;
  }

  ServicesFenetrePrincipale services;
  int aidesPrincipales = 0;
  int commandesTest = 0;
  StatutsEnMemoire* statuts = nullptr;
  // Collects the messages that would be shown to the user; tests read them from texts() and shown,
  // which add up over a test unless cleared.
  RecordingUserInteraction ui;
};

TEST_F(FormeMdiTest, RegisteredWithItsWindowsItemUntilClosed) {
  // QPointer turns null when the form is destroyed, so the test can watch for its end without
  // touching freed memory.
  QPointer<TFormeEssai> f = ouvrir();
  ASSERT_TRUE(f);
  EXPECT_TRUE(principale->Gestion().EstOuverte("TFormeEssai"));
  EXPECT_EQ(itemsFenetres(), QStringList{U("menuFormeEssai=Essai")});
  EXPECT_TRUE(f->Consultation);
  QMdiSubWindow* cadre = f->CadreMdi();
  ASSERT_NE(cadre, nullptr);
  // Fixed size, a title and a close button only.
  EXPECT_EQ(cadre->minimumSize(), cadre->maximumSize());
  EXPECT_FALSE(cadre->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(cadre->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(cadre->windowFlags() & Qt::WindowCloseButtonHint);

  // A second opening brings the same window forward.
  EXPECT_EQ(ouvrir(), f.data());
  // The same pointer alone would not show that no empty extra frame was left behind; the count of
  // sub-windows does.
  EXPECT_EQ(principale->MdiArea()->subWindowList().size(), 1);

  cadre->close();
  // A form that deletes itself on close goes through the event loop, not within close(), hence the
  // wait. The registry and the menus are read only once it is gone.
  ASSERT_TRUE(WaitUntil([&] { return f.isNull(); }));
  EXPECT_FALSE(principale->Gestion().EstOuverte("TFormeEssai"));
  EXPECT_TRUE(itemsFenetres().isEmpty());
  ASSERT_TRUE(WaitUntil([&] { return principale->MdiArea()->subWindowList().isEmpty(); }));
}

TEST_F(FormeMdiTest, CloseGuardKeepsAFormBeingEdited) {
  QPointer<TFormeEssai> f = ouvrir();
  // Puts the navigator into modification, the state in which the guard refuses a close.
  f->NavFrame1->ModifierClick();
  f->CadreMdi()->close();
  QCoreApplication::processEvents();
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->isVisible());
  // Fermeture is true even though the close was refused, so it cannot be read as meaning that the
  // window is gone.
  EXPECT_TRUE(f->Fermeture);
  EXPECT_EQ(ui.texts(), QStringList{U("La fiche est en cours de saisie. Valider ou annuler puis fermer. ! ")});
  EXPECT_TRUE(principale->Gestion().EstOuverte("TFormeEssai"));

  // Escape asks the same.
  QTest::keyClick(f->Edit, Qt::Key_Escape);
  QCoreApplication::processEvents();
  ASSERT_TRUE(f);
  // One message for the refused frame close and one for Escape; the recorder was not cleared in
  // between.
  EXPECT_EQ(ui.shown.size(), 2);

  // Once the typing is cancelled, the very same Escape closes the form: the refusal came from the
  // record's state, not from the key.
  f->NavFrame1->AnnulerClick();
  QTest::keyClick(f->Edit, Qt::Key_Escape);
  ASSERT_TRUE(WaitUntil([&] { return f.isNull(); }));
  ASSERT_TRUE(WaitUntil([&] { return principale->MdiArea()->subWindowList().isEmpty(); }));
}

TEST_F(FormeMdiTest, F3AndF5OfAFormWinOverTheMainWindow) {
  TFormeEssai* f = ouvrir();
  f->Edit->setFocus();
  // Must be armed before F3: the prompt runs its own modal loop inside keyClick, so no later line
  // could press its button.
  CliquerDansFenetreModale(U("Annuler"));  // the form's search prompt
  QTest::keyClick(f->Edit, Qt::Key_F3);
  QTest::keyClick(f->Edit, Qt::Key_F5);
  QTest::keyClick(f->Edit, Qt::Key_F1);
  EXPECT_EQ(f->rafraichis, 1);
  // This negative check has value because F3 sent to the main window further down does open that
  // very entry.
  EXPECT_FALSE(principale->Gestion().EstOuverte("TChoisirunindividu1Click")) << "the main window's F3 ran";
  EXPECT_EQ(aidesPrincipales, 0) << "the main window's F1 ran";

  // Other keys still reach the main window: F11 from the form, F3 from outside it.
  QTest::keyClick(f->Edit, Qt::Key_F11);
  EXPECT_EQ(commandesTest, 1);
  QTest::keyClick(principale.get(), Qt::Key_F3);
  EXPECT_TRUE(principale->Gestion().EstOuverte("TChoisirunindividu1Click"));
  EXPECT_EQ(f->rafraichis, 1);
}

// F3 while a record is typed, new or changed: no search moves the window
// to another record; what was typed stays.
TEST_F(FormeMdiTest, F3WhileARecordIsTypedLeavesIt) {
  TFormeEssai* f = ouvrir();
  for (const bool ajout : {true, false}) {
    SCOPED_TRACE(ajout ? "Ajouter" : "Modifier");
    // Both rounds start from "Durand", whatever the previous round did to the current record.
    ASSERT_TRUE(statuts->Locate("ID", 7));
    if (ajout) f->NavFrame1->AjouterClick();
    else f->NavFrame1->ModifierClick();
    f->Edit->setFocus();
    // With everything selected, the typed "Martin" replaces the old text instead of being added to
    // it.
    f->Edit->selectAll();
    QTest::keyClicks(f->Edit, U("Martin"));
    // Were the search asked, the user would look for another record.
    int recherches = 0;
    // A timer still fires inside a modal loop. If F3 did open the search, this would answer
    // "Dupont" and let the test fail on its checks instead of hanging.
    QTimer reponse;
    reponse.setInterval(10);
    QObject::connect(&reponse, &QTimer::timeout, [&] {
      if (auto* s = qobject_cast<TSearch_Form*>(QApplication::activeModalWidget())) {
        ++recherches;
        s->MainEdit->setText(U("Dupont"));
        s->OK->click();
      }
    });
    reponse.start();
    QTest::keyClick(f->Edit, Qt::Key_F3);
    reponse.stop();
    EXPECT_EQ(recherches, 0);
    // The state must survive as well as the text: a search that moved to another record would have
    // ended the insertion or the change.
    EXPECT_EQ(statuts->State(), ajout ? DataSetState::Insert : DataSetState::Edit);
    EXPECT_EQ(f->Edit->text(), U("Martin"));
    f->NavFrame1->AnnulerClick();
  }
  // After both cancels the record with id 7 still reads "Durand", so "Martin" never reached it.
  EXPECT_EQ(statuts->FieldByName("DESIGNATION").AsString(), U("Durand"));
}

TEST_F(FormeMdiTest, AFormsOwnKeysComeFirstAndOnlyFromTheFormItself) {
  TFormeEssai* f = ouvrir();
  f->Edit->setFocus();
  // ToucheFiche now answers true for F5, so the key is noted once and the base's refresh does not
  // run.
  f->toucheGardee = Qt::Key_F5;
  QTest::keyClick(f->Edit, Qt::Key_F5);
  EXPECT_EQ(f->touchesFiche, QList<int>{Qt::Key_F5});
  EXPECT_EQ(f->rafraichis, 0) << "the form's own F5 runs in place of every record window's";

  // A window of its own that a control opened keeps its keys.
  QWidget propre(f, Qt::Window);
  // `propre` is a child of the form but a window of its own, so being a descendant is not enough
  // for the form to hear its keys. It lives on the stack and is destroyed before the form, which
  // therefore does not delete it a second time.
  auto* saisie = new QLineEdit(&propre);
  propre.show();
  QTest::keyClick(saisie, Qt::Key_F5);
  EXPECT_EQ(f->touchesFiche, QList<int>{Qt::Key_F5});
  EXPECT_EQ(f->rafraichis, 0);

  // A key the form leaves goes on to the common keys.
  f->toucheGardee = 0;
  QTest::keyClick(f->Edit, Qt::Key_F5);
  // Three F5 were pressed but two are counted: the one taken and this one. The one typed in the
  // separate window never reached ToucheFiche.
  EXPECT_EQ(f->touchesFiche.count(Qt::Key_F5), 2);
  EXPECT_EQ(f->rafraichis, 1);
}

TEST_F(FormeMdiTest, ControlsAddedLaterAlsoHearTheKeys) {
  TFormeEssai* f = ouvrir();
  auto* tard = new TDBEdit(f);
  // Qt leaves a child hidden when it is added to a parent already shown, and a hidden control
  // cannot take the focus.
  tard->show();
  tard->setFocus();
  QTest::keyClick(tard, Qt::Key_F5);
  EXPECT_EQ(f->rafraichis, 1);
}

TEST_F(FormeMdiTest, RestoringAMinimisedFormAppliesTheSkinAgain) {
  TFormeEssai* f = ouvrir();
  f->CadreMdi()->showMinimized();
  // Read after minimising, so skins applied at opening or by the minimising itself do not count.
  const int avant = f->skins;
  // The form is already open, so this call restores it instead of creating another.
  principale->OpenMdiForm("TFormeEssai", U("Essai"));
  EXPECT_FALSE(f->CadreMdi()->isMinimized());
  EXPECT_GT(f->skins, avant);
  // The other direction: a state given to the form is carried over to its sub-window.
  f->SetEtatFenetre(Qt::WindowMinimized);
  EXPECT_TRUE(f->CadreMdi()->isMinimized());
}

TEST_F(FormeMdiTest, ScrollingTheDatasetAfterTheFormIsGoneIsHarmless) {
  QPointer<TFormeEssai> f = ouvrir();
  statuts->Locate("ID", 9);
  // At least one, not exactly one, since opening the form may already have moved the dataset.
  EXPECT_GE(f->changements, 1);
  EXPECT_EQ(f->NavFrame1->DBLookupComboBox1->Text(), U("Dupont"));
  f->CadreMdi()->close();
  ASSERT_TRUE(WaitUntil([&] { return f.isNull(); }));
  // The form must withdraw its scroll handler when it dies. The dataset lives on, and First and
  // Last below would otherwise call into a freed form.
  EXPECT_FALSE(bool(statuts->AfterScroll));
  statuts->First();
  statuts->Last();
}

// ---------------------------------------------------------------- without main window

TEST(FrmModele, AHandlerAnotherInstalledSinceStays) {
  std::unique_ptr<StatutsEnMemoire> ds(nouveauxStatuts());
  auto* f = TFrmModele::CreateAvecId<TFormeEssai>(0, 3, ds.get());
  int autre = 0;
  // Replaces the handler put in place when the form took its master. The destructor may clear only
  // its own, so this one must still be there after the delete.
  ds->AfterScroll = [&](DataSet&) { ++autre; };
  delete f;
  ds->Next();
  EXPECT_EQ(autre, 1);
}

TEST(FrmModele, FormWithoutNavigatorWorksWithoutOne) {
  RecordingUserInteraction ui;
  std::unique_ptr<StatutsEnMemoire> ds(nouveauxStatuts());
  // No master and a navigator under an unknown name, so both optional parts of the form are
  // missing at once.
  QPointer<TFormeEssai> f = TFrmModele::CreateAvecId<TFormeEssai>(0, -1, nullptr, "Navigateur2");
  EXPECT_EQ(f->NavFrame, nullptr);
  f->NavFrame1->SetDataSet(ds.get());
  f->NavFrame1->ModifierClick();  // the frame itself, not bound to the form
  f->NavFrame1ValiderClick();
  f->NavFrame1AnnulerClick();
  // Etat 2 is a modification in progress. It is unchanged after the form's own validate and cancel
  // handlers, which shows they did not reach an unbound frame.
  EXPECT_EQ(f->NavFrame1->Etat, 2);
  f->show();
  QTest::keyClick(f->Edit, Qt::Key_F5);
  EXPECT_EQ(f->rafraichis, 1);
  EXPECT_EQ(f->MasterCDS, nullptr);
  // The qualified call bypasses the counting override and runs the base's own refresh.
  f->TFrmModele::RafraichirMaster();  // no master dataset: nothing to refresh
  f->close();  // the guard has no navigator to ask
  ASSERT_TRUE(WaitUntil([&] { return f.isNull(); }));
  // The frame is still in modification, yet the close raised no message: only a bound navigator
  // can hold a form open.
  EXPECT_TRUE(ui.shown.isEmpty());
}

TEST(FrmModele, NavigatorFoundByNameIgnoringCase) {
  std::unique_ptr<StatutsEnMemoire> ds(nouveauxStatuts());
  std::unique_ptr<TFormeEssai> f(TFrmModele::CreateAvecId<TFormeEssai>(0, -1, ds.get(), "navFRAME1"));
  EXPECT_EQ(f->NavFrame, f->NavFrame1);
  EXPECT_EQ(f->MasterCDS, ds.get());
  // Setting the form's master also hands the dataset to the navigator it found.
  EXPECT_EQ(f->NavFrame1->GetDataSet(), ds.get());
}

// idGarde is the IdEnregistrement expected after creation from the given mode and id.
struct ModeCase {
  int mode;
  int id;
  int idGarde;
};
class CreateAvecIdTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(CreateAvecIdTest, ConsultationEndsTrueAndTheIdIsKeptInModeZeroOnly) {
  std::unique_ptr<TFormeEssai> f(TFrmModele::CreateAvecId<TFormeEssai>(quint8(GetParam().mode), GetParam().id, nullptr));
  EXPECT_TRUE(f->Consultation);
  EXPECT_EQ(f->Mode, GetParam().mode);
  EXPECT_EQ(f->IdEnregistrement, GetParam().idGarde);
  EXPECT_FALSE(f->NonMDI);
  EXPECT_TRUE(f->testAttribute(Qt::WA_DeleteOnClose));
}

// Id 12 in mode 0 is kept as 12; in modes 1 and 3 the ids 12 and 5 are dropped and the field reads
// 0.
INSTANTIATE_TEST_SUITE_P(Modes, CreateAvecIdTest,
                         ::testing::Values(ModeCase{0, 12, 12}, ModeCase{1, 12, 0}, ModeCase{3, 5, 0}));

TEST(FrmModele, NonMdiFormIsShownModallyAndFreedByItsOpener) {
  std::unique_ptr<StatutsEnMemoire> ds(nouveauxStatuts());
  auto* f = TFrmModele::CreateNonMDI<TFormeEssai>(9, ds.get());
  EXPECT_TRUE(f->NonMDI);
  // CreationNonMDI is true at most while the form is being created; NonMDI is the flag that lasts.
  EXPECT_FALSE(f->CreationNonMDI);
  EXPECT_EQ(f->IdEnregistrement, 9);
  EXPECT_TRUE(f->isWindow());
  EXPECT_FALSE(f->isVisible());
  QPointer<TFormeEssai> garde(f);
  // Armed first, because ShowModal returns only once the form is closed. A failed ASSERT in here
  // leaves the lambda, not the test.
  RepondreFenetreModale([](QWidget* w) {
    auto* forme = qobject_cast<TFormeEssai*>(w);
    ASSERT_NE(forme, nullptr);
    // Set before the close, since ShowModal returns this value when the showing ends.
    forme->ResultatModal = true;
    forme->close();
  });
  EXPECT_TRUE(f->ShowModal());
  QCoreApplication::processEvents();
  ASSERT_TRUE(garde) << "the opener frees it";
  delete f;
}

// Shown modally and closed while its record is being typed: the close is
// refused with its message and the form stays shown and modal, so that the
// user validates or cancels; cancelled, it closes and the showing ends.
TEST(FrmModele, AModalFormBeingEditedStaysShownWhenItsCloseIsRefused) {
  RecordingUserInteraction ui;
  std::unique_ptr<StatutsEnMemoire> ds(nouveauxStatuts());
  std::unique_ptr<TFormeEssai> f(TFrmModele::CreateNonMDI<TFormeEssai>(9, ds.get()));
  bool montreeApresRefus = false;
  RepondreFenetreModale([&](QWidget* w) {
    auto* forme = qobject_cast<TFormeEssai*>(w);
    ASSERT_NE(forme, nullptr);
    forme->NavFrame1->ModifierClick();
    // close() answers false when the guard refuses, and the modal loop must not take that for the
    // end.
    EXPECT_FALSE(forme->close());
    // Runs only while the showing still runs (the form is freed at the end).
    QTimer::singleShot(0, forme, [&montreeApresRefus, forme] {
      montreeApresRefus = forme->isVisible() && QApplication::activeModalWidget() == forme;
      forme->NavFrame1->AnnulerClick();
      EXPECT_TRUE(forme->close());
    });
  });
  // Returns only after the queued callback has cancelled the typing and closed the form. Had the
  // loop ended at the refused close, montreeApresRefus would still be false.
  f->ShowModal();
  EXPECT_TRUE(montreeApresRefus) << "the modal showing ended while the form refused to close";
  EXPECT_EQ(ui.texts(), QStringList{U("La fiche est en cours de saisie. Valider ou annuler puis fermer. ! ")});
  EXPECT_FALSE(f->isVisible());
}

// ---------------------------------------------------------------- rights on the school

class DroitsFormeTest : public EcoleConnecteeTest {
protected:
  // The global pointer is cleared before its object is freed, and the login goes before the school
  // it was opened on.
  void TearDown() override {
    DMLogin = nullptr;
    login.reset();
    EcoleConnecteeTest::TearDown();
  }
  // The login is checked first and only then made the global DMLogin, from which the rights are
  // taken. The fixture keeps ownership.
  void connecter(const char* utilisateur, const char* motPasse) {
    login = std::make_unique<TDMLogin>();
    login->VerifierLogin(utilisateur, motPasse);
    DMLogin = login.get();
  }
  std::unique_ptr<TDMLogin> login;
};

TEST_F(DroitsFormeTest, NoRightShowsThePanelOverTheWholeForm) {
  connecter("cpe", "vie.scolaire");  // GROUPE 0: no right on domain 8
  std::unique_ptr<StatutsEnMemoire> ds(nouveauxStatuts());
  std::unique_ptr<TFormeEssai> f(TFrmModele::CreateAvecId<TFormeEssai>(0, -1, ds.get()));
  f->AppliquerDroits(8);
  EXPECT_TRUE(f->NonAutorise);
  EXPECT_FALSE(f->PanelNotAllowed->isHidden());
  // The panel must match the form's whole area; a smaller one would leave controls visible and
  // within reach.
  EXPECT_EQ(f->PanelNotAllowed->geometry(), f->rect());
  EXPECT_EQ(f->PanelNotAllowed->text(), U("Vous n'avez pas accés à cette fenêtre"));
  RenderScreenshot(*f, U("record_form_no_right.png"));
}

TEST_F(DroitsFormeTest, MissingRightsShrinkTheirButtonsForGood) {
  // Done before connecter, so that the login is made with the changed profile.
  exec("update PROFIL set GROUPE = 111 where ID = 3");  // view, add, modify; no delete
  connecter("cpe", "vie.scolaire");
  std::unique_ptr<StatutsEnMemoire> ds(nouveauxStatuts());
  std::unique_ptr<TFormeEssai> f(TFrmModele::CreateAvecId<TFormeEssai>(0, -1, ds.get()));
  f->AppliquerDroits(8);
  EXPECT_FALSE(f->NonAutorise);
  EXPECT_EQ(f->NavFrame1->Supprimer->height(), 0);
  // Neither a recomputing of the buttons nor an explicit setVisible(true) may bring the refused
  // button back, while the two granted ones stay visible.
  f->NavFrame1->MajBoutons();
  f->NavFrame1->Supprimer->setVisible(true);
  EXPECT_TRUE(f->NavFrame1->Supprimer->isHidden());
  EXPECT_FALSE(f->NavFrame1->Ajouter->isHidden());
  EXPECT_FALSE(f->NavFrame1->Modifier->isHidden());
}

// A consult-only profile on each domain of the record windows: a click
// that reaches a refused navigator button anyway (a key, a script) is
// refused with its message, and the window's handler never runs.
TEST_F(DroitsFormeTest, ARefusedButtonClickedAnywayRunsNothing) {
  Ecole::Droits::AjouterConsultation(*db);
  connecter(Ecole::Droits::Login, Ecole::Droits::MotPasse);
  RecordingUserInteraction ui;
  for (quint8 domaine : {1, 2, 3, 4, 5, 6, 7, 10}) {
    SCOPED_TRACE(int(domaine));
    std::unique_ptr<StatutsEnMemoire> ds(nouveauxStatuts());
    // A new form for each domain, because the rights applied to a navigator are not undone by a
    // later call.
    std::unique_ptr<TFormeEssai> f(TFrmModele::CreateAvecId<TFormeEssai>(0, -1, ds.get()));
    QStringList lances;
    // Linked before the rights are applied, so the refusal has to hold over handlers that are
    // already in place.
    f->NavFrame1->RelierBouton(f->NavFrame1->Ajouter, [&] { lances << U("ajouter"); });
    f->NavFrame1->RelierBouton(f->NavFrame1->Modifier, [&] { lances << U("modifier"); });
    f->NavFrame1->RelierBouton(f->NavFrame1->Supprimer, [&] { lances << U("supprimer"); });
    f->AppliquerDroits(domaine);
    EXPECT_FALSE(f->NonAutorise);
    ui.shown.clear();
    const struct {
      QAbstractButton* bouton;
      const char* message;
    } cas[] = {{f->NavFrame1->Ajouter, "Votre profil ne permet pas d'ajouter"},
               {f->NavFrame1->Modifier, "Votre profil ne permet pas de modifier"},
               {f->NavFrame1->Supprimer, "Votre profil ne permet pas de supprimer"}};
    for (const auto& c : cas) {
      // In Qt, click() does nothing on a disabled button; enabling it first makes the click reach
      // the refusal itself.
      c.bouton->setEnabled(true);
      c.bouton->click();
      EXPECT_EQ(ui.lastText(), U(c.message));
    }
    EXPECT_TRUE(lances.isEmpty()) << lances.join(U(", ")).toStdString();
    // The same right asked for in code, without any button, throws instead of showing a message.
    EXPECT_THROW(ExigerDroitFenetre(*f, ActionDroit::Supprimer), Error);
    // Validation of a creation or a change is refused as well.
    f->NavFrame1->Etat = 1;
    // Etat is set by hand, so the buttons must be brought in line with it before Valider is
    // clicked. State 1 gives the refusal for adding, state 2 the one for modifying.
    f->NavFrame1->MajBoutons();
    f->NavFrame1->Valider->click();
    EXPECT_EQ(ui.lastText(), U("Votre profil ne permet pas d'ajouter"));
    f->NavFrame1->Etat = 2;
    f->NavFrame1->MajBoutons();
    f->NavFrame1->Valider->click();
    EXPECT_EQ(ui.lastText(), U("Votre profil ne permet pas de modifier"));
    // The three starting rows remain: no click added or deleted one.
    EXPECT_EQ(ds->RecordCount(), 3);
  }
}

TEST_F(DroitsFormeTest, EveryRightOrNoLoginChangesNothing) {
  connecter("admin", "admin");
  std::unique_ptr<StatutsEnMemoire> ds(nouveauxStatuts());
  std::unique_ptr<TFormeEssai> f(TFrmModele::CreateAvecId<TFormeEssai>(0, -1, ds.get()));
  f->AppliquerDroits(8);
  EXPECT_FALSE(f->NonAutorise);
  // The counterpart of the refused case, where this height is 0.
  EXPECT_GT(f->NavFrame1->Supprimer->height(), 0);

  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  // A new object created after the setting changed, with no user verified on it. The rights are
  // then applied to the same form, which must stay open to use.
  login = std::make_unique<TDMLogin>();
  DMLogin = login.get();
  f->AppliquerDroits(8);
  EXPECT_FALSE(f->NonAutorise);
}

}  // namespace

#include "modele_form_test.moc"
