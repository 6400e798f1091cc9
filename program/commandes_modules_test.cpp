// The menu commands that work on the program's modules, clicked in the main
// window on a copy of the school: the restore of a deleted individual (SUPPRIME
// Théo and every row hanging off him), the test deletion, the receipts locked
// before a date, the connection dialog, the server account.
#include "program/commandes_modules.h"
#include "app/data/cdm_test_support.h"
#include "program/entrees_exterieures.h"
#include "finance/lecteur_cheque_visionx.h"
#include "program/menu_commandes.h"
#include "app/window_classes.h"
#include "app/session/dm_login.h"
#include "app/session/installation_settings.h"
#include "app/session/maintenance_test_support.h"
#include "app/session/zyl_password.h"
#include "platform/base/clock.h"
#include "admin/save_restore_form.h"
#include <QtWidgets/QPushButton>
#include "aids/data_module_ogil.h"
#include "app/data/cdm2.h"
#include "finance/paye_produits.h"
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/memo_info_form.h"
#include "foundation/ui/modal_script.h"
#include <QtWidgets/QTextEdit>
#include "foundation/ui/valid_sup_form.h"
#include "foundation/ui/recherche_grid_form.h"
#include "foundation/ui/zyl_db_grid.h"
#include "individuals/photos/data_mod_photos.h"
#include "individuals/recherche/recherche_forms.h"
#include "individuals/suppression/delete_individu.h"
#include "individuals/suppression/soldes_resto.h"
#include "individuals/suppression/fenetres_suppression.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"
#include "platform/data/dataset.h"
#include "platform/db/schema_runner.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The SQL texts below write this id out as 400, so the constant and the texts must change
// together.
const int Theo = Ecole::Supprime::Individu;

// His rows that the backup keeps and the restore brings back.
const char* const SesLignes[] = {
    "select count(*) from INDIVIDU where ID = 400",
    "select count(*) from PORTE_MONNAIE where INDIVIDU = 400",
    "select count(*) from PASSAGE where INDIVIDU = 400",
    "select count(*) from RECONSTATATION where INDIVIDU = 400",
    "select count(*) from ACCES where REGROUPEMENT = 5 and VALEUR = 400",
    "select count(*) from FRAIS_LIEN where REGROUPEMENT = 5 and VALEUR = 400",
    "select count(*) from AIDE_INDIV where INDIVIDU = 400",
    "select count(*) from BOURSES where INDIVIDU = 400",
    "select count(*) from BOURSE_INDIV where INDIVIDU = 400",
    "select count(*) from CFDETAIL where INDIVIDU = 400",
    "select count(*) from PHOTOCOPIEUR_INDIV where INDIVIDU = 400",
    "select count(*) from VENTILATION v join PORTE_MONNAIE pm on pm.ID = v.PORTE_MONNAIE where pm.INDIVIDU = 400",
};

// Fixture that puts the main window on a copy of the school and replaces what would wait for a
// user: `choisi` stands for the individual search, `codeAdministrateur` for the code prompt, and
// `fiches` records the individual's windows. A test that clicks the menus calls lancer first, may
// install other services over those it bound, then uses clic.
class CommandesModulesTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    ResetProgramState();
  }
  void TearDown() override {
    // The pointer is dropped before the window because the object was built on that window. The
    // commands and window classes are then forgotten, since they are kept outside the fixture
    // while their lambdas capture it.
    entrees = nullptr;
    fenetre.reset();
    TFClientMain::OublierCommandes();
    OublierClassesFenetres();
    CdmTest::TearDown();
  }
  // The program as the start-up leaves it: the central module, the deletion
  // module's windows, the commands with the module services, the main
  // window and its outside entries. Tables altered by a test come before.
  void lancer(bool debug = false) {
    Tcdm& m = creer();
    InstallerFenetresSuppression();
    // The individual's window is replaced by a recorder: each opening adds its mode and id to
    // `fiches` and gives back a placeholder, so a test can check which file was asked for.
    EnregistrerClasseFenetre("TFGestionIndividu", {GenreFenetre::Editeur, [this](int mode, int id) -> QWidget* {
                                                     fiches << qMakePair(mode, id);
                                                     return CreerFenetreAttente("TFGestionIndividu", "Fiches",
                                                                                GenreFenetre::Editeur);
                                                   }});
    ServicesCommandes s;
    codeTape(s);
    s.RestaurerIndividu = [] { return RestaurerIndividuSupprime(); };
    // `choisi` is read when the command runs, not here, so a test can set it after lancer.
    s.SupprimerIndividuTest = [this] { SupprimerIndividuTest([this] { return choisi; }); };
    s.CreerRechercheFiche = CreerRechercheFiche;
    s.OuvrirFicheRecherche = OuvrirFicheRecherche;
    InstallerCommandesMenus(s);
    ContexteMenus c;
    c.Version3 = true;
    // With this flag the status bar names the database, which the connection test reads back.
    c.Debug = debug;
    fenetre = std::make_unique<TFClientMain>(c, dossier.path(), dossier.path());
    SourcesEntrees sources;
    // These are addresses inside the central module, so that module has to stay alive while the
    // outside entries are used.
    sources.ListeIndividus = &m.ListIndividuCDS;
    sources.Select = &m.SelectCDS;
    entrees = new TEntreesExterieures(*fenetre, sources);
  }
  // The remembered administrator prompt, answered with `codeAdministrateur`.
  void codeTape(ServicesCommandes& s) {
    s.DemanderMotPasseMemorise = [this] {
      // The count tells a code that was asked and refused from one that was never asked.
      ++codesDemandes;
      return codeAdministrateur;
    };
  }
  // "OUI" typed (or the window cancelled) when the confirmation shows.
  void taperOUI(ModalScript& script, bool oui) {
    // The step runs later, when the window shows, so `oui` is captured by value: the parameter is
    // gone by then.
    script.then("TFormValidSup", [oui](QWidget* w) {
      auto* d = static_cast<TFormValidSup*>(w);
      if (!oui) {
        d->Annuler->click();
        return;
      }
      d->EditOUI->setText(U("OUI"));
      d->Valider->click();
    });
  }
  void clic(const QString& nom) {
    QAction* a = fenetre->Action(nom);
    // A fatal assertion leaves this helper alone. A wrong item name is reported and its command
    // skipped, and the calling test goes on to its own checks.
    ASSERT_NE(a, nullptr) << qPrintable(nom);
    fenetre->ExecuterMenu(nom, a);
  }
  int compte(const QString& sql) { return scalar(sql).toInt(); }
  // The counts come in the order of SesLignes, so index 2 is the number of passages, which the
  // tests read as `avant.value(2)`.
  QList<int> sesLignes() {
    QList<int> n;
    for (const char* sql : SesLignes) n << compte(QLatin1String(sql));
    return n;
  }
  // Théo backed up and deleted, as the individual's file does.
  void supprimerTheo() {
    TDeleteIndividuDataMod dm;
    // The deletion module is called directly, without the right or the questions, so a restore
    // test starts from a deleted individual whatever the menu does.
    dm.SauvegarderIndividu(Theo, true);
    ASSERT_FALSE(dm.ErreurSauvegarde()) << dm.GetErreurs().join(U("\n")).toStdString();
    ASSERT_EQ(compte(U("select count(*) from INDIVIDU where ID = 400")), 0);
  }

  QTemporaryDir dossier;
  std::unique_ptr<TFClientMain> fenetre;
  TEntreesExterieures* entrees = nullptr;
  // One pair of mode and id for each opening: mode 0 opens the file on the individual, mode 1
  // comes from "Ajouter".
  QList<QPair<int, int>> fiches;
  int choisi = 0;
  bool codeAdministrateur = true;
  int codesDemandes = 0;
};

TEST_F(CommandesModulesTest, RestoringAChosenDeletedIndividualBringsBackHisRowsAndOpensHisFile) {
  lancer();
  const QList<int> avant = sesLignes();
  // If he had no passage, the counts before and after would both be 0 and prove little about the
  // restore.
  ASSERT_GT(avant.value(2), 0) << "his passages";
  supprimerTheo();
  ASSERT_EQ(compte(U("select count(*) from PASSAGE where INDIVIDU = 400")), 0) << "gone with him";
  // The individual list, read after the deletion, lies on someone else.
  Tcdm& m = *module;
  m.ListIndividuCDS.Close();
  m.ListIndividuCDS.Open();
  // The list is put on another individual first, so finding it on Théo at the end shows that the
  // command moved it.
  ASSERT_TRUE(m.ListIndividuCDS.Locate("ID", Ecole::Soldes::LambertRose));
  ASSERT_FALSE(m.ListIndividuCDS.Locate("ID", Theo));

  ModalScript script;
  script.then("TFRechercheGrid", [](QWidget* w) {
    auto* f = static_cast<TFRechercheGrid*>(w);
    EXPECT_EQ(f->windowTitle(), U("Fiches supprimées"));
    DataSet* liste = f->DBGrid1->GetDataSet();
    // He is the only one deleted, so Choisir takes him without a row having to be selected.
    ASSERT_EQ(liste->RecordCount(), 1);
    f->Choisir();
  });
  // Messages shown while the program started are dropped, so the checks below see those of the
  // command alone.
  ui.shown.clear();
  clic("MenuRestaurerIndividu");
  // A step left pending would mean its window never opened, and the checks written inside it would
  // have been skipped without a failure.
  EXPECT_EQ(script.pending(), 0);

  // Comparing the whole list catches a table that comes back short as well as one restored twice.
  EXPECT_EQ(sesLignes(), avant) << "every row of his is back";
  EXPECT_EQ(compte(U("select count(*) from SUP_INDIVIDU where ID = 400")), 0) << "his backup is dropped";
  EXPECT_TRUE(ui.texts().contains(U("La restauration est terminée"))) << ui.texts().join(U(" | ")).toStdString();
  ASSERT_EQ(fiches.size(), 1);
  EXPECT_EQ(fiches[0], qMakePair(0, Theo)) << "his file, created on him";
  EXPECT_TRUE(m.ListIndividuCDS.Active());
  EXPECT_EQ(m.ListIndividuCDS.FieldByName("ID").AsInteger(), Theo) << "the list read again and on him";
}

TEST_F(CommandesModulesTest, ClosingTheListOfDeletedIndividualsRestoresNothing) {
  lancer();
  supprimerTheo();
  ModalScript script;
  // Rejecting the list gives no id, so RestaurerIndividuSupprime returns 0 before it looks at
  // errors or announces anything.
  script.then("TFRechercheGrid", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  ui.shown.clear();
  clic("MenuRestaurerIndividu");
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ID = 400")), 0);
  // A successful restore drops this row, so its presence shows that none took place.
  EXPECT_EQ(compte(U("select count(*) from SUP_INDIVIDU where ID = 400")), 1) << "his backup stays";
  EXPECT_TRUE(ui.shown.isEmpty()) << ui.texts().join(U(" | ")).toStdString();
  EXPECT_TRUE(fiches.isEmpty());
}

TEST_F(CommandesModulesTest, AFailedRestoreShowsItsLinesAndKeepsNothing) {
  lancer();
  supprimerTheo();
  // His saved snack line names a passage that no longer exists: that table fails.
  exec(U("update SUP_CFDETAIL set IDPASSAGE = 999999 where INDIVIDU = 400"));
  QString message;
  QString lignes;
  ModalScript script;
  // The steps stand in the order the windows open: the list of the deleted, then the error lines.
  script.then("TFRechercheGrid", [](QWidget* w) { static_cast<TFRechercheGrid*>(w)->Choisir(); })
      .then("TFMemoInfo", [&](QWidget* w) {
        auto* memo = static_cast<TFMemoInfo*>(w);
        message = memo->LabelMessage->text();
        // The lines are found by the widget's Qt class name and read through its property, so the
        // test does not depend on the name of a member of the form.
        for (QWidget* e : memo->findChildren<QWidget*>())
          if (e->inherits("QPlainTextEdit")) lignes = e->property("plainText").toString();
        memo->reject();
      });
  ui.shown.clear();
  clic("MenuRestaurerIndividu");
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(message, U("!!! Il y a des erreurs, la restauration est annulée !!!"));
  EXPECT_TRUE(lignes.contains(U("CFDETAIL"))) << lignes.toStdString();
  // The failing table is CFDETAIL, not INDIVIDU, so finding no row here shows that the failure of
  // one table cancels the others too.
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ID = 400")), 0) << "nothing of him kept";
  EXPECT_EQ(compte(U("select count(*) from SUP_INDIVIDU where ID = 400")), 1) << "his backup stays for another try";
  EXPECT_FALSE(ui.texts().contains(U("La restauration est terminée")));
  EXPECT_TRUE(fiches.isEmpty());
}

// The test item "DeleteIndividu": the individual picked is backed up and
// deleted; nothing picked does nothing.
TEST_F(CommandesModulesTest, TheTestDeletionSavesThenDeletesThePickedIndividual) {
  lancer();
  // The id 0 returns before the question is asked, so this first click needs neither an answer nor
  // a script.
  choisi = 0;
  clic("MenuTestDeleteIndividu");
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ID = 400")), 1);
  EXPECT_TRUE(ui.shown.isEmpty());

  // The counts are taken before the deletion because his own rows are gone when they are compared
  // with the backup.
  const QList<int> avant = sesLignes();
  choisi = Theo;
  // Two confirmations follow each other: the plain question takes its answer from this queue, the
  // typed "OUI" comes from the script.
  ui.answers.push_back(MsgButton::Oui);
  ModalScript script;
  taperOUI(script, true);
  clic("MenuTestDeleteIndividu");
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(ui.lastText(), U("Traitement terminé"));
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ID = 400")), 0);
  EXPECT_EQ(compte(U("select count(*) from SUP_INDIVIDU where ID = 400")), 1);
  // The number of saved passages is checked too, so a backup that held his INDIVIDU row alone
  // would fail.
  EXPECT_EQ(compte(U("select count(*) from SUP_PASSAGE where INDIVIDU = 400")), avant.value(2));
}

TEST_F(CommandesModulesTest, TheTestDeletionListsTheBackupErrorsAndKeepsTheIndividual) {
  // With this one table missing the command still starts, so the error comes from the backup
  // itself and not from the check on the backup tables.
  exec(U("drop table SUP_CFDETAIL"));
  lancer();
  choisi = Theo;
  QString message;
  ui.answers.push_back(MsgButton::Oui);
  ModalScript script;
  taperOUI(script, true);
  // This step is added after the "OUI" one because the error window opens once the deletion is
  // confirmed and tried.
  script.then("TFMemoInfo", [&](QWidget* w) {
    message = static_cast<TFMemoInfo*>(w)->LabelMessage->text();
    static_cast<QDialog*>(w)->reject();
  });
  ui.shown.clear();
  clic("MenuTestDeleteIndividu");
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(message, U("Liste des erreurs de sauvegarde"));
  EXPECT_FALSE(ui.texts().contains(U("Traitement terminé")));
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ID = 400")), 1) << "a backup with errors never deletes";
  // SupprimerIndividuTest removes the partial backup before it shows the errors, so no row is left
  // for the restore list to offer.
  EXPECT_EQ(compte(U("select count(*) from SUP_INDIVIDU where ID = 400")), 0) << "nor lists him among the deleted";
}

// "DeleteIndividu" of the developer's "Test" menu, shown under a debugger to
// any profile: the administrator code first, then the file's deletion right
// and questions, then the backup. Théo goes only when all are passed.
struct CasSuppressionTest {
  const char* nom;
  bool code;                  // the administrator code typed
  const char* login;          // nullptr: logins off
  const char* pass;
  std::vector<int> questions;  // answers to the plain question
  std::vector<bool> oui;      // "OUI" typed, or the window cancelled
  bool recherche;             // the individual search shown
  // Expected result: true when he has left INDIVIDU and has a row in SUP_INDIVIDU, false when it
  // is the reverse.
  bool supprime;
  const char* message;        // the last one shown
};

// GoogleTest finds this function by its signature and prints the case by name instead of dumping
// the bytes of the structure.
void PrintTo(const CasSuppressionTest& c, std::ostream* os) { *os << c.nom; }

// The program started with a profile logged in, or with logins off.
class MenuConnecteTest : public CommandesModulesTest {
protected:
  void TearDown() override {
    // The global pointer is cleared before its object is freed, so the base tear-down cannot meet
    // a login that no longer exists.
    DMLogin = nullptr;
    login.reset();
    CommandesModulesTest::TearDown();
  }
  // `identifiant` logged in with `pass`; nullptr: logins off.
  void connecter(const char* identifiant, const char* pass) {
    // This is written before lancer, so the program starts with the setting already in place.
    if (!identifiant) exec(U("update PARAMETRES_GENERAUX set USE_LOGIN = 0"));
    lancer();
    // The login object exists even with logins off; in that case no identifier is checked, and it
    // stands for a program without a logged-in profile.
    login = std::make_unique<TDMLogin>();
    if (identifiant) login->VerifierLogin(U(identifiant), U(pass));
    DMLogin = login.get();
  }
  std::unique_ptr<TDMLogin> login;
};

// Runs the same menu click once for each CasSuppressionTest row, on a fixture of its own each
// time.
class SuppressionMenuTest : public MenuConnecteTest, public ::testing::WithParamInterface<CasSuppressionTest> {};

TEST_P(SuppressionMenuTest, TheCodeTheRightAndTheQuestionsComeFirst) {
  const CasSuppressionTest& c = GetParam();
  connecter(c.login, c.pass);
  codeAdministrateur = c.code;
  int recherches = 0;
  choisi = Theo;
  // The services are installed again with a search that counts its calls, which separates a
  // refusal before the search from one after it.
  InstallerCommandesMenus([&] {
    ServicesCommandes s;
    codeTape(s);
    s.SupprimerIndividuTest = [&] {
      SupprimerIndividuTest([&] {
        ++recherches;
        return choisi;
      });
    };
    return s;
  }());
  for (int q : c.questions) ui.answers.push_back(q);
  ModalScript script;
  // One step is added for each expected "OUI" window; a row with an empty list expects that window
  // not to open.
  for (bool oui : c.oui) taperOUI(script, oui);
  ui.shown.clear();
  clic("MenuTestDeleteIndividu");
  EXPECT_EQ(script.pending(), 0);
  // An answer left over would mean a question that was never asked. With the empty script above,
  // it fixes which confirmations took place.
  EXPECT_TRUE(ui.answers.empty());
  EXPECT_EQ(codesDemandes, 1);
  EXPECT_EQ(recherches, c.recherche ? 1 : 0);
  // Both tables are checked so that he is always in exactly one of them: a refused case must leave
  // no backup, and a completed one must leave him only there.
  EXPECT_EQ(compte(U("select count(*) from INDIVIDU where ID = 400")), c.supprime ? 0 : 1);
  EXPECT_EQ(compte(U("select count(*) from SUP_INDIVIDU where ID = 400")), c.supprime ? 1 : 0);
  EXPECT_EQ(ui.lastText(), U(c.message));
}

// The first four rows each stop one gate further than the row before: code, right, question, typed
// "OUI". The last two pass them all, without logins and with a profile that has the right. In
// "QuestionRefused" the search runs, "Non" is answered, and the last text shown is therefore the
// question itself.
INSTANTIATE_TEST_SUITE_P(
    Cas, SuppressionMenuTest,
    ::testing::Values(
        CasSuppressionTest{"AdministratorCodeRefused", false, nullptr, nullptr, {}, {}, false, false, ""},
        CasSuppressionTest{"ProfileWithoutTheDeleteRight", true, "intendant", "Compta2024", {}, {}, false, false,
                           "Vous n'avez pas accés à cette fonction"},
        CasSuppressionTest{"QuestionRefused", true, nullptr, nullptr, {MsgButton::Non}, {}, true, false,
                           "Confirmation de la suppression de l'individu SUPPRIME"},
        CasSuppressionTest{"OuiNotTyped", true, nullptr, nullptr, {MsgButton::Oui}, {false}, true, false,
                           "La suppresion est annulée"},
        CasSuppressionTest{"EveryQuestionAnswered", true, nullptr, nullptr, {MsgButton::Oui}, {true}, true, true,
                           "Traitement terminé"},
        CasSuppressionTest{"ProfileWithTheDeleteRight", true, "admin", "admin", {MsgButton::Oui}, {true}, true, true,
                           "Traitement terminé"}),
    [](const auto& info) { return std::string(info.param.nom); });

// "Etats › Requête": at once for a logged-in profile with the tools
// function, behind the administrator code for any other profile and
// without logins; a refusal says which.
struct CasRequete {
  const char* nom;
  const char* login;  // nullptr: logins off
  const char* pass;
  // This is the answer the prompt would get, whether or not it is shown; the next field says
  // whether it must be shown.
  bool code;          // the administrator code typed when asked
  bool codeDemande;
  bool ouverte;
};

void PrintTo(const CasRequete& c, std::ostream* os) { *os << c.nom; }

class RequeteMenuTest : public MenuConnecteTest, public ::testing::WithParamInterface<CasRequete> {};

TEST_P(RequeteMenuTest, TheToolsProfilesOpenItTheOthersGiveTheCode) {
  const CasRequete& c = GetParam();
  connecter(c.login, c.pass);
  int codes = 0, ouvertes = 0;
  InstallerCommandesMenus([&] {
    ServicesCommandes s;
    codeTape(s);
    // This prompt is counted separately from the remembered one that codeTape answers, because the
    // query command uses this one.
    s.DemanderMotPasseAdministrateur = [&] {
      ++codes;
      return c.code;
    };
    return s;
  }());
  // An empty dialog stands for the query window. Its zero-delay timer fires once the dialog's
  // event loop runs and closes it, so the click returns without a user.
  EnregistrerClasseFenetre("TFormSelectSQL", {GenreFenetre::Dialogue, [&](int, int) -> QWidget* {
                                                ++ouvertes;
                                                auto* d = new QDialog;
                                                QTimer::singleShot(0, d, &QDialog::reject);
                                                return d;
                                              }});
  ui.shown.clear();
  clic("menuRequeteSelect");
  EXPECT_EQ(codes, c.codeDemande ? 1 : 0);
  EXPECT_EQ(ouvertes, c.ouverte ? 1 : 0);
  // A refusal must end on its own message and an opening must show none, so each outcome excludes
  // the other.
  if (!c.ouverte) EXPECT_EQ(ui.lastText(), MessageRequeteRefusee());
  else EXPECT_TRUE(ui.shown.isEmpty()) << ui.lastText().toStdString();
}

// "ToolsProfileWithoutCode" has a code of false and still opens, since nobody asks for it.
// "OtherProfileWithoutTheCode" is asked once, gives the wrong answer, and no window is created.
INSTANTIATE_TEST_SUITE_P(
    Cas, RequeteMenuTest,
    ::testing::Values(CasRequete{"ToolsProfileWithoutCode", "admin", "admin", false, false, true},
                      CasRequete{"OtherProfileWithTheCode", "intendant", "Compta2024", true, true, true},
                      CasRequete{"OtherProfileWithoutTheCode", "cpe", "vie.scolaire", false, true, false},
                      CasRequete{"NoLoginsWithoutTheCode", nullptr, nullptr, false, true, false},
                      CasRequete{"NoLoginsWithTheCode", nullptr, nullptr, true, true, true}),
    [](const auto& info) { return std::string(info.param.nom); });

// "Connexion base": cancelled, the settings stay and nothing reconnects;
// entered, they become the workstation's and the server module reconnects.
TEST_F(CommandesModulesTest, ConnectionDialogCancelledChangesNothing) {
  lancer(true);
  // The three settings that ConnexionBase can overwrite are copied now, to be compared after the
  // cancel.
  const QString user = ini->UserName, pass = ini->Password, connexion = ini->DBConnect;
  int reconnexions = 0;
  ServicesCommandes s;
  // The reconnection is replaced by a counter, so the test sees whether it was requested without
  // touching the server module.
  s.ConnexionBase = [&] { return ConnexionBase(*ini, [&] { ++reconnexions; }, dossier.path()); };
  InstallerCommandesMenus(s);
  {
    ModalScript script;
    script.then("TFParamBase", [](QWidget* w) { w->findChild<QPushButton*>("Annuler")->click(); });
    ui.shown.clear();
    clic("Connectionbase1");
    EXPECT_EQ(script.pending(), 0);
  }
  // The cancel raises out of ConnexionBase before any assignment; the menu turns that error into
  // this message.
  EXPECT_EQ(ui.lastText(), U("Paramètres non renseignés"));
  // The program's loop goes on: only our own exit ends it.
  QTimer::singleShot(200, qApp, [] { QCoreApplication::exit(7); });
  // The code 7 is told apart from the 0 of an ordinary quit: had the cancel requested one, this
  // loop would have ended with that code.
  EXPECT_EQ(QCoreApplication::exec(), 7) << "a cancel from the menu must not end the program";
  EXPECT_EQ(ini->UserName, user);
  EXPECT_EQ(ini->Password, pass);
  EXPECT_EQ(ini->DBConnect, connexion);
  EXPECT_EQ(reconnexions, 0);
  {
    ModalScript script;
    script.then("TFParamBase", [](QWidget* w) {
      // The user is the one field changed, so the connection must come back as it was while the
      // user becomes the new one.
      w->findChild<QLineEdit*>("EditUser")->setText("GESTION");
      w->findChild<QPushButton*>("Valider")->click();
    });
    clic("Connectionbase1");
    EXPECT_EQ(script.pending(), 0);
  }
  EXPECT_EQ(ini->UserName, "GESTION");
  EXPECT_EQ(ini->DBConnect, connexion);
  // One reconnection in total: none from the cancel, one from the validation.
  EXPECT_EQ(reconnexions, 1);
  EXPECT_EQ(fenetre->Panneau(0)->text(), U("Base de données : ") + ini->GetConnectionString())
      << "the debug status bar names the database";
}

// The services as the program binds them: the commands whose module is
// still to come are recorded by its stand-in and say they are not
// available yet, the products wallets' repair (left out) says why it is not
// offered; nothing is disconnected, nothing reports success.
TEST_F(CommandesModulesTest, CommandsOfModulesStillToComeSayTheyAreNotAvailable) {
  lancer();
  int deconnexions = 0, reconnexions = 0;
  ServicesCommandes s;
  // The callbacks count instead of acting, so a command that wrongly dropped the database would be
  // seen without losing it.
  CompleterServicesModules(s, *ini, [&] { ++deconnexions; }, [&] { ++reconnexions; });
  InstallerCommandesMenus(s);
  // Each row pairs a menu item with a function reading its call counter and the text its message
  // must contain; a new row is enough to cover another command.
  const struct {
    const char* item;
    std::function<int()> appels;
    QString texte;  // in the message shown
  } cas[] = {
      {"MenuExecuteProcedure", [] { return TRecalculPayeProduits::Appels(); }, TRecalculPayeProduits::Message()},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.item);
    // The counter is static and may hold calls from earlier tests, so the increase is checked and
    // not the value.
    const int avant = c.appels();
    ui.shown.clear();
    clic(c.item);
    EXPECT_EQ(c.appels(), avant + 1);
    // Exactly one message is required, which rules out a second one announcing a success.
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.lastText().contains(c.texte)) << ui.lastText().toStdString();
  }
  EXPECT_EQ(deconnexions, 0) << "the program keeps its database";
  EXPECT_EQ(reconnexions, 0);
}

// "Réindexation de la base": the program lets its database go, shows the
// dialog, and connects again once the dialog is closed.
TEST_F(CommandesModulesTest, ReindexingDisconnectsShowsTheDialogAndReconnects) {
  lancer();
  // The function returns a reference to a value shared by the whole process, so it is set back to
  // 1 on the last line for the tests that follow.
  TSaveRestoreForm::FacteurAttente() = 0;
  int deconnexions = 0, reconnexions = 0;
  ServicesCommandes s;
  CompleterServicesModules(s, *ini, [&] { ++deconnexions; }, [&] { ++reconnexions; });
  InstallerCommandesMenus(s);
  // The value -1 marks a dialog step that never ran, since the counters start at 0.
  int deconnecteAvant = -1, reconnecteAvant = -1;
  ModalScript script;
  script.then("TSaveRestoreForm", [&](QWidget* w) {
    // The counters are copied while the dialog is open: 1 and 0 there mean the database was
    // released and not yet taken back.
    deconnecteAvant = deconnexions;
    reconnecteAvant = reconnexions;
    static_cast<TSaveRestoreForm*>(w)->CancelBtn->click();
  });
  clic("menureindexation");
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(deconnecteAvant, 1);
  EXPECT_EQ(reconnecteAvant, 0);
  // The dialog was cancelled, so this also shows that the reconnection does not depend on a
  // re-indexing being carried out.
  EXPECT_EQ(reconnexions, 1);
  TSaveRestoreForm::FacteurAttente() = 1;
}

// "Liste des tranches": the OGIL tariff tranches in code order, in the
// result window "Table TRANCHE_TARIF".
TEST_F(CommandesModulesTest, OgilTranchesListedInCodeOrder) {
  lancer();
  // The codes go in as C, A, B so that insertion order and code order differ, and a list left
  // unsorted fails.
  for (const char* code : {"TRANCHE_C", "TRANCHE_A", "TRANCHE_B"})
    exec(U("insert into OGIL_TRANCHE_TARIF (CODE, LIBELLE) values ('%1', 'Libellé %1')").arg(U(code)));
  ServicesCommandes s;
  // Null callbacks are enough here: the list command uses neither the disconnection nor the
  // reconnection.
  CompleterServicesModules(s, *ini, nullptr, nullptr);
  InstallerCommandesMenus(s);
  QString titre, texte;
  ModalScript script;
  script.then("TFRichEditInfo", [&](QWidget* w) {
    titre = w->windowTitle();
    texte = w->findChild<QTextEdit*>()->toPlainText();
    static_cast<QDialog*>(w)->reject();
  });
  clic("MenuOGIL_ListeTranche");
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(titre, U("Table TRANCHE_TARIF"));
  // A text that is not found gives -1. The test `a >= 0` rejects that for the first, and the
  // strict order then rejects it for the other two.
  const qsizetype a = texte.indexOf(U("TRANCHE_A")), b = texte.indexOf(U("TRANCHE_B")), c = texte.indexOf(U("TRANCHE_C"));
  EXPECT_TRUE(a >= 0 && a < b && b < c) << texte.toStdString();
  EXPECT_TRUE(texte.contains(U("Libellé TRANCHE_B")));
}

// "Exportation Réservation du jour" into the folder EXPORT_RESA of the
// current folder: nothing reserved, a reservation for today, a previous
// file that cannot be deleted.
TEST_F(CommandesModulesTest, TodaysReservationsExportShowsItsThreeOutcomes) {
  lancer();
  // The current folder belongs to the whole process and the export writes relative to it, so it is
  // kept here and put back at the end.
  const QString avant = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dossier.path()));
  const QString export_ = QDir(dossier.path()).filePath(U("EXPORT_RESA"));
  ui.shown.clear();
  clic("ExportResa");
  EXPECT_EQ(ui.lastText(), U("Aucune réservation trouvé."));

  // The individual is taken from the data, lowest id first among those with a regime, so the
  // choice is the same at each run.
  const int individu = compte(U("select first 1 ID from INDIVIDU where REGIME is not null order by ID"));
  // The dates come from the server's own current date, so the reservation counts as today's
  // whenever the test runs.
  exec(U("insert into PASSAGE (ID, JOUR, HEURE, SERVICE, INDIVIDU, REFUS, IDREPAS, DATE_REPAS_RESA) "
         "values (869900, current_date, current_timestamp, 4, ?, 0, 2, current_date)"),
       {individu});
  clic("ExportResa");
  EXPECT_TRUE(ui.lastText().startsWith(U("Exportation générée dans le dossier : "))) << ui.lastText().toStdString();
  EXPECT_TRUE(QFile::exists(QDir(export_).filePath(U("RESA_EXPORT.txt"))));

  // The exported file is replaced by a folder of the same name that holds another one. Removing a
  // file cannot delete it, which forces the third outcome without relying on access rights.
  ASSERT_TRUE(QFile::remove(QDir(export_).filePath(U("RESA_EXPORT.txt"))));
  ASSERT_TRUE(QDir(export_).mkpath(U("RESA_EXPORT.txt/bloque")));
  clic("ExportResa");
  EXPECT_TRUE(ui.lastText().startsWith(U("Une exception s'est produite. message d'erreur : Le fichier d'exportation "
                                         "précéedent n'a pas pu être supprimer")))
      << ui.lastText().toStdString();
  QDir::setCurrent(avant);
}

// "Interdire la modification des mouvements": the date asked, the receipts
// before it become not modifiable, the later ones stay as they were.
TEST_F(CommandesModulesTest, ReceiptsBeforeTheDateAskedBecomeNotModifiable) {
  lancer();
  // InterdireModificationMouvements reaches the finances module through CDM2() and raises when
  // there is none, so this object must exist before the click.
  TCDM2 finances(nullptr, serveur.get());
  ServicesCommandes s;
  CompleterServicesModules(s, *ini, nullptr, nullptr);
  codeTape(s);
  InstallerCommandesMenus(s);
  const QString avant = U("DATE_ENCAISSEMENT < '2025-01-08'");
  const int anciens = compte(U("select count(*) from FINANCES where ") + avant);
  // Later receipts may already be locked, so their number is taken beforehand and compared,
  // instead of expecting 0.
  const int recentsMarques = compte(U("select count(*) from FINANCES where NON_MODIFIABLE = 1 and not (") + avant + U(")"));
  // Both sides of the date must hold receipts, otherwise one of the two final checks would compare
  // 0 with 0.
  ASSERT_GT(anciens, 0);
  ASSERT_GT(compte(U("select count(*) from FINANCES where not (") + avant + U(")")), 0);
  ModalScript script;
  script.then("TGetValeurForm", [](QWidget* w) {
    auto* f = static_cast<TGetValeurForm*>(w);
    EXPECT_EQ(f->windowTitle(), U("Confirmation"));
    // This is the same day as in the SQL condition above; the two must change together.
    f->DateEdit->SetDate(DateTime::fromDate(2025, 1, 8));
    f->Valider->click();
  });
  clic("MenuTestDisableEditMouvements");
  EXPECT_EQ(script.pending(), 0);
  // Every earlier receipt must now be marked, so the marked ones are compared with the full number
  // counted before the click.
  EXPECT_EQ(compte(U("select count(*) from FINANCES where NON_MODIFIABLE = 1 and ") + avant), anciens);
  EXPECT_EQ(compte(U("select count(*) from FINANCES where NON_MODIFIABLE = 1 and not (") + avant + U(")")),
            recentsMarques);
}

// "CreateUser" never falls back on a built-in administrator account: the
// workstation's settings must name one; an empty login or password makes nothing.
TEST_F(CommandesModulesTest, AServerAccountNeedsTheWorkstationsAdministratorAccount) {
  // The function is called directly, without the menus, on settings stripped of their
  // administrator account.
  ini->DBAUserName.clear();
  ini->DBAPassword.clear();
  ui.shown.clear();
  // No error here, although the administrator account is missing, shows that an empty login or
  // password is tested first.
  EXPECT_NO_THROW(CreerUtilisateurServeur(*ini, QString(), U("secret")));
  EXPECT_NO_THROW(CreerUtilisateurServeur(*ini, U("CANTINE"), QString()));
  EXPECT_TRUE(ui.shown.isEmpty());
  // The error is caught by hand so that its text can be compared as well as its type.
  try {
    CreerUtilisateurServeur(*ini, U("CANTINE"), U("secret"));
    ADD_FAILURE() << "made without an administrator account";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Le compte administrateur du serveur n'est pas renseigné sur ce poste"));
  }
  EXPECT_TRUE(ui.shown.isEmpty()) << "nothing said to be created";
}

// The quarterly closing on the school's current quarter: refused in the
// third, its dialog otherwise.
TEST_F(CommandesModulesTest, TheQuarterlyClosingFollowsTheSchoolsCurrentQuarter) {
  // Stands for the closing dialog: exec counts the call and returns Rejected at once, so no window
  // waits and no closing is carried out.
  class Cloture : public QDialog {
  public:
    explicit Cloture(int& montres) : montres_(montres) {}
    int exec() override { return ++montres_, QDialog::Rejected; }

  private:
    int& montres_;
  };
  for (const int trimestre : {2, 3}) {
    SCOPED_TRACE(trimestre);
    // The quarter is stored before lancer, so the central module starts with it.
    exec(U("update PARAMETRES_GENERAUX set TRIMESTRECOURANT = ?"), {trimestre});
    lancer();
    ServicesCommandes s;
    CompleterServicesModules(s, *ini, nullptr, nullptr);
    InstallerCommandesMenus(s);
    int montres = 0;
    EnregistrerClasseFenetre("TFClotureT", {GenreFenetre::Dialogue, [&](int, int) -> QWidget* { return new Cloture(montres); }});
    ui.shown.clear();
    // The command is run by its handler's name, without a menu action, so the item itself does not
    // need to be found.
    fenetre->ExecuterCommande("Clturetrimestrielle1Click", nullptr);
    // With quarter 2 the dialog is shown once and no refusal appears; with quarter 3 it is not
    // shown and the message sends the user to the annual closing.
    EXPECT_EQ(montres, trimestre == 3 ? 0 : 1);
    EXPECT_EQ(ui.texts().contains(U("Le trimestre est le dernier trimestre de l'année, veuillez effectuer la clôture "
                                    "annuelle")),
              trimestre == 3);
    // The window and the module are closed inside the loop so that the next pass can start the
    // program again with the other quarter.
    fenetre.reset();
    arreter();
  }
}

// "Taille photo": the size asked is stored in the photo database.
TEST_F(CommandesModulesTest, ThePhotoSizeAskedIsStored) {
  const QString photos = tmp.path() + U("/photos.gdb");
  // The photo database is created and then detached, so the module opens its own connection to the
  // file.
  Schema::createPhotosDatabase(TestDb::optionsFor(photos))->detach();
  lancer();
  // The module is installed by the test on that file, so the command works there and not on a
  // database named by the settings.
  SetDataModPhotos(new TDataModPhotos(nullptr, true, TestDb::optionsFor(photos)));
  int actuelle = -1;
  // This static hook replaces the input window: it notes the size offered and answers 480.
  TDataModPhotos::SaisirTailleMax = [&](const QString&, const QString&, int valeur) {
    actuelle = valeur;
    return 480;
  };
  ServicesCommandes s;
  CompleterServicesModules(s, *ini, nullptr, nullptr);
  InstallerCommandesMenus(s);
  ui.shown.clear();
  clic("MenuTaillePhoto");
  // The hook is removed right after the click because it is shared by the process and refers to a
  // local variable of this test.
  TDataModPhotos::SaisirTailleMax = nullptr;
  EXPECT_TRUE(ui.shown.isEmpty()) << ui.texts().join(U(" | ")).toStdString();
  EXPECT_EQ(actuelle, 200) << "the current size offered";
  // The size is read back through the module, which shows that the answer was kept and not merely
  // accepted.
  EXPECT_EQ(DataModPhotos()->TailleMax(), 480);
  // The test created this module with new, so it frees it and then clears the global pointer for
  // the next test.
  delete DataModPhotos();
  SetDataModPhotos(nullptr);
}

// "CheckPass": the maintenance override dialog, then "OK" or "KO".
TEST_F(CommandesModulesTest, CheckPassAnswersTheMaintenanceDialog) {
  const DateTime instant = DateTime::fromDateTime(2025, 1, 15, 12, 13, 5);
  // The expected password depends on the time, so the clock is fixed: the dialog and the call to
  // Calculer30 below work from the same instant.
  SetClock([instant] { return instant; });
  ReglagesInstallation r;
  r.Constantes = constantesEssai();
  // The constants are injected before the program starts, and the last line of the test withdraws
  // them.
  InjecterReglagesInstallation(r);
  lancer();
  ServicesCommandes s;
  CompleterServicesModules(s, *ini, nullptr, nullptr);
  codeTape(s);
  InstallerCommandesMenus(s);
  const struct {
    bool juste;
    const char* reponse;
  } cas[] = {{true, "OK"}, {false, "KO"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.reponse);
    ModalScript script;
    script.then("TFormZylPassword", [&](QWidget* w) {
      // The "KO" case closes the dialog without typing anything, so leaving it counts as a failed
      // check.
      if (!c.juste) {
        w->findChild<QPushButton*>("BtnFermer")->click();
        return;
      }
      w->findChild<QLineEdit*>("EditPass")->setText(TZylPassworddateTime::Calculer30(instant));
      w->findChild<QPushButton*>("BtnVerifier")->click();
    });
    ui.shown.clear();
    clic("CheckPass1");
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(ui.lastText(), QLatin1String(c.reponse));
  }
  // Both the clock and the injected settings outlive the test, so they are put back here.
  SetClock(nullptr);
  InjecterReglagesInstallation(std::nullopt);
}

// "Télémaintenance" runs the tool of the install folder through the central
// module and waits for it; a missing tool is named.
TEST_F(CommandesModulesTest, RemoteMaintenanceRunsTheInstalledTool) {
  const QString installation = tmp.path() + U("/install");
  // The folder is set before lancer and does not exist yet, which gives the missing-tool case
  // first.
  ini->SetInstallPath(installation);
  lancer();
  ServicesCommandes s;
  CompleterServicesModules(s, *ini, nullptr, nullptr);
  InstallerCommandesMenus(s);
  ui.shown.clear();
  clic("MenuTelemaintenance");
  EXPECT_TRUE(ui.lastText().contains(U("outils/telemaintenance"))) << ui.lastText().toStdString();
  ASSERT_TRUE(QDir().mkpath(installation + U("/outils")));
  QFile outil(installation + U("/outils/telemaintenance"));
  ASSERT_TRUE(outil.open(QIODevice::WriteOnly));
  // The script waits 0.2 seconds before writing its trace file beside itself, so the file is there
  // after the click only if the command waited for the script to end.
  outil.write("#!/bin/sh\nsleep 0.2\necho fini > \"$(dirname \"$0\")/trace\"\n");
  outil.close();
  // A file written this way is not executable by default, and without this right the script could
  // not be started.
  outil.setPermissions(outil.permissions() | QFileDevice::ExeOwner);
  ui.shown.clear();
  clic("MenuTelemaintenance");
  EXPECT_TRUE(QFile::exists(installation + U("/outils/trace"))) << "waited for";
  EXPECT_TRUE(ui.shown.isEmpty()) << ui.texts().join(U(" | ")).toStdString();
}

}  // namespace

// "Choisir un individu" (and "Recherche", the hidden entry of the same
// command): the search in file mode, held in its global reference while it
// shows; what closed it decides the file.
struct ChoixRecherche {
  const char* nom;
  const char* bouton;  // nullptr: closed by Esc
  // The openings expected in `fiches`; empty when no file must open.
  QList<QPair<int, int>> attendu;
  // Placed last with a default, so a row names its menu entry only when it uses the other one.
  const char* entree = "Choisirunindividu1";
};

// Runs each way of closing the search through the same script; the case alone decides the entry
// clicked and the button pressed.
class ChoixIndividuTest : public CommandesModulesTest, public ::testing::WithParamInterface<ChoixRecherche> {};

TEST_P(ChoixIndividuTest, TheSearchDecidesTheFileOpened) {
  const ChoixRecherche& c = GetParam();
  lancer();
  ModalScript script;
  script.then("TFRecherche", [&](QWidget* w) {
    auto* r = static_cast<TFRecherche*>(w);
    // The global reference is read while the search is open, to be compared with the null expected
    // once it is closed.
    EXPECT_EQ(ReferenceGlobale(U("TFRecherche")), w);
    EXPECT_TRUE(r->ModeFiche);
    EXPECT_EQ(r->BtnValider->text(), U("Ouvrir")) << "file mode";
    // The name is typed in every case, including the cancelled ones, so when no file opens the
    // cause is the way the search was closed and not a list without a chosen row.
    QTest::keyClicks(r->EditNom, U("lambert"));
    EXPECT_EQ(module->ListIndividuCDS.FieldByName("ID").AsInteger(), Ecole::Soldes::LambertRose);
    if (!c.bouton) static_cast<QDialog*>(r)->reject();
    else if (QLatin1String(c.bouton) == QLatin1String("Valider")) r->BtnValider->click();
    else r->BtnAjouter->click();
  });
  clic(QString::fromLatin1(c.entree));
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(ReferenceGlobale(U("TFRecherche")), nullptr) << "freed after the choice";
  // The whole list is compared, so a file opened twice fails as well as one opened on another
  // individual.
  EXPECT_EQ(fiches, c.attendu);
}

// The same row gives (0, id) through "Valider" and (1, id) through "Ajouter", while Esc gives
// nothing. The last two rows repeat the opening and the cancel through the hidden entry, which
// must behave alike.
INSTANTIATE_TEST_SUITE_P(
    ChoisirUnIndividu, ChoixIndividuTest,
    ::testing::Values(ChoixRecherche{"Ouvrir", "Valider", {qMakePair(0, int(Ecole::Soldes::LambertRose))}},
                      ChoixRecherche{"Ajouter", "Ajouter", {qMakePair(1, int(Ecole::Soldes::LambertRose))}},
                      ChoixRecherche{"Aucun", nullptr, {}},
                      ChoixRecherche{"RechercheOuvrir", "Valider", {qMakePair(0, int(Ecole::Soldes::LambertRose))},
                                     "Recherche1"},
                      ChoixRecherche{"RechercheAucun", nullptr, {}, "Recherche1"}),
    [](const auto& info) { return std::string(info.param.nom); });
