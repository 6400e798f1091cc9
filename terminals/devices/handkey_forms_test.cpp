// The windows of the hand readers and the biometric terminals on a copy of
// the school, offscreen, each pictured for a reviewer.
#include "foundation/data/global_connection.h"
#include "foundation/data/server_module_fixture.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/program_state.h"
#include "platform/testing/school_db.h"
#include "platform/testing/screenshot.h"
#include "terminals/devices/devices_grid.h"
#include "terminals/devices/handkey_score_form.h"
#include "terminals/devices/handkey_users_archive_form.h"
#include "terminals/devices/handkey_users_form.h"
#include "terminals/devices/lecteur_handkey_form.h"
#include "terminals/devices/morpho_form.h"
#include "terminals/devices/morpho_test_server.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/db_edit.h"
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

// Each test calls demarrer itself instead of finding the server module ready, so that it can
// change the database or add settings first. The tests then drive the real windows through their
// public widgets and check both what is displayed and what the database holds.
class HandKeyFormsTest : public SchoolDbTest {
protected:
  // The program state is global to the process; it is reset before and after each test, so that no
  // test inherits what another one left.
  void SetUp() override {
    SchoolDbTest::SetUp();
    ResetProgramState();
  }
  void TearDown() override {
    ResetProgramState();
    // The server module goes first, while the settings still exist. The global pointer is then
    // cleared before the settings object is freed, so that it never points to a destroyed object
    // here.
    serveur.reset();
    SetGlobalIni(nullptr);
    ini.reset();
    SchoolDbTest::TearDown();
  }
  // The order counts: the settings file is written, read into ini, made global, and only then is
  // the server module built. `reglages` is appended as it stands after the Password line, so it
  // must be whole lines and may open a section of its own, as the Morpho tests do.
  void demarrer(const QByteArray& reglages = {}) {
    server_module_test::writeSettings(tmp.path(), "BaseName=" + QFile::encodeName(dbPath) +
                                                      "\r\nUserName=SYSDBA\r\nPassword=masterkey\r\n" + reglages);
    ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, tmp.path(), true);
    ini->NoSave = true;
    SetGlobalIni(ini.get());
    serveur = std::make_unique<TServeurRDM>();
  }
  template <class F>
  void montrer(F& f) {
    f.show();
    // Waiting for the exposure matters: isVisible is false before the window is shown, and the
    // simulated clicks need widgets laid out at their final place.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
  }
  // Reads the displayed text from the grid's model, from the first row to the last, so a
  // comparison checks the order of the rows as well as their content. An empty grid gives an empty
  // list.
  static QStringList colonne(const TGrilleDevices& g, int c) {
    QStringList r;
    for (int i = 0; i < g.Modele()->rowCount(); ++i) r << g.Modele()->index(i, c).data().toString();
    return r;
  }

  LocaleScope fr;
  RecordingUserInteraction ui;
  // Declared before serveur, hence destroyed after it: the members' own destruction keeps the
  // order that TearDown follows.
  std::unique_ptr<TVarnokeCSv2Ini> ini;
  std::unique_ptr<TServeurRDM> serveur;
};

// The same window is built twice, on the complete table and then on one without the four optional
// columns.
TEST_F(HandKeyFormsTest, ReaderFormHidesTheOptionsADatabaseLacks) {
  demarrer();
  {
    TLecteurHandKeyForm f;
    montrer(f);
    for (QCheckBox* c : f.Options) EXPECT_TRUE(c->isVisible()) << c->text().toStdString();
    EXPECT_TRUE(f.EditComNum->isVisible());
    EXPECT_EQ(colonne(*f.Grille, 1), (QStringList{U("Self entrée"), U("Self sortie")}));
    EXPECT_TRUE(f.Options.value(U("ACTIF"))->isChecked());
    EXPECT_EQ(f.EditBusID->text(), U("1"));
    ASSERT_TRUE(SaveScreenshot(f, U("lecteurs_handkey.png")));
  }
  // The first form ended with its block and the server module is released before the table
  // changes; demarrer then builds a new one, so the second form starts on the reduced table.
  serveur.reset();
  exec(U("alter table LECTEUR_HANDKEY drop COMNUM, drop NO_CONTROL_CREDIT, drop NO_CONTROL_ACCES, drop NO_CONTROL"));
  demarrer();
  TLecteurHandKeyForm f;
  montrer(f);
  // ACTIF is not one of the optional columns: its box must stay while the three others and the
  // COMNUM field disappear.
  EXPECT_TRUE(f.Options.value(U("ACTIF"))->isVisible());
  for (const QString& c : {U("NO_CONTROL_CREDIT"), U("NO_CONTROL_ACCES"), U("NO_CONTROL")})
    EXPECT_FALSE(f.Options.value(c)->isVisible()) << c.toStdString();
  EXPECT_FALSE(f.EditComNum->isVisible());
}

// The reader shown and edited is the highlighted one, reached by the arrow
// keys as by a click.
TEST_F(HandKeyFormsTest, TheReaderShownIsTheOneHighlightedByKeysOrClicks) {
  demarrer();
  TLecteurHandKeyForm f;
  montrer(f);
  ASSERT_EQ(colonne(*f.Grille, 1), (QStringList{U("Self entrée"), U("Self sortie")}));
  // The grid starts on its first row, so Down must reach row 1 and Up must come back to row 0, the
  // edit field following each time.
  f.Grille->setFocus();
  QTest::keyClick(f.Grille, Qt::Key_Down);
  EXPECT_EQ(f.Grille->currentIndex().row(), 1);
  EXPECT_EQ(f.EditDesignation->text(), U("Self sortie"));
  QTest::keyClick(f.Grille, Qt::Key_Up);
  EXPECT_EQ(f.EditDesignation->text(), U("Self entrée"));
  // An item view receives its mouse events on the viewport, and visualRect is given in the
  // viewport's coordinates. The preceding Up left row 0 current, so this click really changes the
  // reader.
  QTest::mouseClick(f.Grille->viewport(), Qt::LeftButton, {},
                    f.Grille->visualRect(f.Grille->Modele()->index(1, 1)).center());
  EXPECT_EQ(f.EditDesignation->text(), U("Self sortie"));
}

TEST_F(HandKeyFormsTest, TemplatesFormAndAFreshSelectionDialogAfterReopening) {
  demarrer();
  // Two forms are opened one after the other: within one form the selection dialog is made at the
  // first request and reused, and the second form must begin without any.
  TFormSelectIndivEtabDivRegime* premier = nullptr;
  {
    THandKeyUsersForm f;
    montrer(f);
    EXPECT_EQ(colonne(*f.Grille, 0), (QStringList{U("1003"), U("1005"), U("1009"), U("12600"), U("12601")}));
    EXPECT_EQ(f.Grille->Modele()->index(0, 1).data().toString(), U("DUPONT"));
    // Of the five templates only 12600 and 12601 have no individual; clearing the box at 278 must
    // bring the three others back before the search by name.
    f.CheckSansIndividu->setChecked(true);
    EXPECT_EQ(colonne(*f.Grille, 0), (QStringList{U("12600"), U("12601")}));
    f.CheckSansIndividu->setChecked(false);
    // The search runs as the text is typed and the field puts it in capitals: "ber" becomes "BER"
    // and the current row moves to BERNARD, Emma's template.
    QTest::keyClicks(f.EditNom, U("ber"));
    EXPECT_EQ(f.EditNom->text(), U("BER"));
    EXPECT_EQ(f.Donnees().Empreintes().FieldByName(U("ID")).AsInteger(), Ecole::HandKey::Emma);
    ASSERT_TRUE(SaveScreenshot(f, U("empreintes_biometriques.png")));
    EXPECT_EQ(f.Selection(), nullptr);
    f.OuvrirSelection();
    premier = f.Selection();
    ASSERT_NE(premier, nullptr);
    EXPECT_EQ(premier->x(), 50);
    f.OuvrirSelection();
    EXPECT_EQ(f.Selection(), premier) << "made once per form";
    f.close();
  }
  THandKeyUsersForm f;
  montrer(f);
  EXPECT_EQ(f.Selection(), nullptr);
  f.OuvrirSelection();
  EXPECT_NE(f.Selection(), nullptr);
}

// A reload (F5, "Rafraichir", a selection, the deletion of the templates
// without individual) never drops a change not yet written: the closing's
// question is asked first, "Oui" writes it, "Non" gives it up.
TEST_F(HandKeyFormsTest, AReloadAsksBeforeDroppingTheChanges) {
  demarrer();
  // Counts in the database and not in the form's dataset, so a deletion shows here only once it is
  // written.
  const auto nombre = [this] { return scalar(U("select count(*) from HANDKEY_USERS")).toInt(); };
  const QString question = U("Voulez-vous enregistrer les modifications dans la base de données ?");
  // Each entry pairs the name shown in a failure's trace with the gesture that triggers the
  // reload.
  const auto actions = std::initializer_list<std::pair<const char*, std::function<void(THandKeyUsersForm&)>>>{
      {"F5", [](THandKeyUsersForm& f) { QTest::keyClick(&f, Qt::Key_F5); }},
      {"Rafraichir", [](THandKeyUsersForm& f) { f.ButtonRafraichir->click(); }},
      {"selection", [](THandKeyUsersForm& f) {
         f.OuvrirSelection();
         f.Selection()->BtnValider->click();
       }}};
  int vues = 0;
  for (const auto& [nom, recharger] : actions)
    for (const int reponse : {MsgButton::Non, MsgButton::Oui}) {
      SCOPED_TRACE(std::string(nom) + (reponse == MsgButton::Oui ? " oui" : " non"));
      // Counted again at each pass, because every "Oui" removes one template for good: the three
      // of them bring the table from 5 rows to 2, which still leaves a row to delete in the last
      // passes.
      const int avant = nombre();
      THandKeyUsersForm f;
      montrer(f);
      ASSERT_GT(f.Donnees().Empreintes().RecordCount(), 0);
      // The deletion stays among the form's unsaved changes; the database still holds `avant` rows
      // when the reload is asked for.
      f.ButtonMoins->click();
      // Cleared after the deletion and before the reload, so that the question found below can
      // only come from the reload.
      ui.shown.clear();
      ui.answers = {reponse};
      recharger(f);
      EXPECT_TRUE(ui.texts().contains(question)) << ui.texts().join(U(" | ")).toStdString();
      EXPECT_EQ(nombre(), reponse == MsgButton::Oui ? avant - 1 : avant);
      // Nothing is pending after either answer: the change was written or the reload replaced it.
      EXPECT_FALSE(f.Donnees().Modifie());
      // An answer left in the list could serve a later question, such as one asked at closing.
      ui.answers.clear();
      f.close();
      ++vues;
    }
  // Three actions by two answers; the count proves that every combination ran to its end.
  EXPECT_EQ(vues, 6);
}

TEST_F(HandKeyFormsTest, ScoreFormFiltersThePeriod) {
  demarrer();
  ThandKeyScoreForm f;
  montrer(f);
  // Both dates start at today while the school's scores are from January 2025, so the period has
  // to be set before the query can find them.
  f.EditDebut->setDate(QDate(2025, 1, 14));
  f.EditFin->setDate(QDate(2025, 1, 15));
  f.ComboAcces->setCurrentIndex(1);  // "Main refusée"
  QTest::mouseClick(f.ButtonExecuter, Qt::LeftButton);
  EXPECT_EQ(colonne(*f.Grille, 0), (QStringList{U("1005"), U("12600")}));
  // Column 3 shows the wording of the access, not its HAND_ACCES number.
  EXPECT_EQ(colonne(*f.Grille, 3), (QStringList{U("Main refusée"), U("Main refusée")}));
  f.ComboAcces->setCurrentIndex(0);
  QTest::mouseClick(f.ButtonExecuter, Qt::LeftButton);
  ASSERT_TRUE(SaveScreenshot(f, U("handkey_score.png")));
}

TEST_F(HandKeyFormsTest, ArchiveFormShowsADayAndItsReaders) {
  demarrer();
  THandKeyUsersArchiveForm f;
  // Checked before the next line removes the state: the window asks to be maximized from its
  // constructor.
  EXPECT_TRUE(f.windowState() & Qt::WindowMaximized);
  f.setWindowState(Qt::WindowNoState);  // offscreen: the picture at its own size
  f.resize(1280, 620);
  montrer(f);
  // The two readers, plus the entry for all of them at index 0.
  EXPECT_EQ(f.ComboLecteur->count(), 3);
  EXPECT_EQ(f.ComboLecteur->itemText(0), U("Tous "));
  f.EditDate->setDate(QDate(2025, 1, 10));
  QTest::mouseClick(f.ButtonAfficher, Qt::LeftButton);
  // 12602 exists in that day's archive but not among the current templates; the archive is
  // displayed from its own rows.
  EXPECT_EQ(colonne(*f.Grille, 0), (QStringList{U("1003"), U("1005"), U("12602")}));
  // Index 2 is the second reader, the only one to have 12602 in its archive of that day.
  f.ComboLecteur->setCurrentIndex(2);
  QTest::mouseClick(f.ButtonAfficherDate, Qt::LeftButton);
  EXPECT_EQ(colonne(*f.Grille, 0), (QStringList{U("12602")}));
  f.ComboLecteur->setCurrentIndex(0);
  QTest::mouseClick(f.ButtonAfficherDate, Qt::LeftButton);
  ASSERT_TRUE(SaveScreenshot(f, U("empreintes_handkey_archivees.png")));
}

// The terminals' side against the private MariaDB server.
class MorphoFormTest : public HandKeyFormsTest {
protected:
  // Software that is not installed skips the test, whereas a server that refuses to start fails
  // it. TearDown runs in both cases, before demarrer was ever called, which works because
  // resetting an empty pointer does nothing. MORPHO is set to 1 before demarrer, so the server
  // module is built on a school that already has the terminals turned on.
  void SetUp() override {
    HandKeyFormsTest::SetUp();
    ServeurMariaDB& s = ServeurMariaDB::Instance();
    if (s.BinairesManquants())
      GTEST_SKIP() << "MariaDB server, client or ODBC driver not installed (scripts/install-deps.sh installs them)";
    const QString erreur = s.Demarrer();
    ASSERT_TRUE(erreur.isEmpty()) << erreur.toStdString();
    s.CreerTables();
    exec(U("update PARAMETRES_GENERAUX set MORPHO = 1"));
    demarrer("[Morpho]\r\nDataSource=" + Source.toUtf8() + "\r\nUser=" + Compte.toUtf8() + "\r\nPassword=" +
             MotDePasse.toUtf8() + "\r\n");
  }
  // The ids as one text, "1,2,3" for three users. group_concat gives null on an empty table, which
  // coalesce turns into an empty text.
  QString utilisateurs() {
    return ServeurMariaDB::Instance().Sql(
        U("select coalesce(group_concat(id order by id), '') from mmbb1_users"));
  }
};

TEST_F(MorphoFormTest, SynchronisedThenEmptiedOnlyWhenConfirmed) {
  // This user already matches an individual of the school, so the synchronisation must count 1
  // unchanged, none updated and n - 1 added.
  ServeurMariaDB::Instance().Sql(U("insert into mmbb1_users values (1, 'Léa', 'MARTIN', '1001');"));
  TMorphoForm f;
  montrer(f);
  // The answer is queued before the click, because the click returns only once the whole exchange
  // is over.
  ui.answers.push_back(MsgButton::Oui);
  QTest::mouseClick(f.ButtonSynchroniser, Qt::LeftButton);
  const int n = f.Individus().RecordCount();
  ASSERT_GT(n, 10);
  ASSERT_FALSE(ui.shown.isEmpty());
  EXPECT_TRUE(ui.shown.last().text.startsWith(QString::number(n - 1) + U(" individus ont été ajoutés \n0 individus ont "
                                                                         "été MAJ (badge) \n1 individus n'ont pas changé ")))
      << ui.shown.last().text.toStdString();
  DataSet& d = f.Individus();
  ASSERT_TRUE(d.Locate(U("ID"), Ecole::Individu::DupontChloe));
  EXPECT_EQ(d.FieldByName(U("BADGE_MORPHO")).AsString(), U("1003"));
  ASSERT_TRUE(SaveScreenshot(f, U("morpho_form.png")));

  ui.answers.push_back(MsgButton::Non);
  QTest::mouseClick(f.ButtonToutSupprimer, Qt::LeftButton);
  EXPECT_EQ(ui.shown.last().text,
            U("Confirmer la suppression de tous les utilisateurs des terminaux biométriques ?"));
  // n ids are separated by n - 1 commas, so this count means that all n users are still there
  // after "Non".
  EXPECT_EQ(utilisateurs().count(U(",")), n - 1) << "nothing removed";
  ui.answers.push_back(MsgButton::Oui);
  QTest::mouseClick(f.ButtonToutSupprimer, Qt::LeftButton);
  EXPECT_EQ(utilisateurs(), U(""));
}

}  // namespace
