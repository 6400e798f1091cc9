/*
 * Drives TOldDbConnectListForm without a user: a test opens a page, fills or selects something,
 * clicks valider or ButtonRestore, then reads result(), CheminChoisi() and ConnectionChoisie().
 * Every test builds on the fixture's temporary home, settings object and two closing folders,
 * which must exist before the form is constructed because its lists are checked straight after
 * construction. A RecordingUserInteraction stands in for message boxes, so the texts shown are
 * compared as well. The restore window is driven by a script in one test and replaced through a
 * factory in two others.
 */
#include "app/session/old_db_connect_list_form.h"
#include "admin/fenetres_admin.h"
#include "admin/restauration_form.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <gtest/gtest.h>

namespace {
// The texts expected when valider is clicked with nothing chosen. Pages with a list show this one
// first and the next one second; the "locale" page shows only the second.
const QString kChoisir = U("Choisisser une base de données ou annuler");
const QString kPasDeFichier = U("Pas de fichier base de données renseigné");

// Creates the missing parent folders, then an empty file, emptying one that is already there. The
// ASSERT leaves only this helper, so the calling test carries on after a failure here.
void touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// A restore that succeeds at once, as the full restore window would.
class RestaurationReussie : public IRestauration {
public:
  // The string belongs to the test and must outlive every window the factory makes, since
  // ShowModal writes through this pointer.
  explicit RestaurationReussie(QString* destination) : destination_(destination) {}
  int ShowModal() override {
    *destination_ = Destination() + (ModeChooser() ? U(" [chooser]") : QString());
    return ModalResult::mrOk;
  }

private:
  QString* destination_;
};

class ChooserFormTest : public DbTest {
protected:
  // The order matters: the home folder is there before InstallPath names it, the ini file before
  // the settings object is built on its folder, and BaseName is set before the closing folder is
  // asked for.
  void SetUp() override {
    DbTest::SetUp();
    EnregistrerFenetresAdmin();  // the restore window, as the program installs it
    home = tmp.path() + U("/home");
    QDir().mkpath(home);
    qputenv("VARNOKE_HOME", QFile::encodeName(home));
    EcrireRegistreStr(RacineRegistre::CurrentUser, CleVarnokeCSv2, U("InstallPath"), home);
    touch(tmp.path() + U("/") + TVarnokeCSv2Ini::IniFileName);
    ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, tmp.path(), true);
    ini->NoSave = true;
    ini->BaseName = dbPath;
    // The consulted list is kept in a file between forms, so it is removed here to start each test
    // with an empty one.
    QFile::remove(DbChooser::ConsultedFile());
    closing = ini->GetClosingFolder();
    // Two closings with zero-byte databases: the forms must list them from their folders and
    // names, as T1_2023 gives "Cloture T1_2023", without reading any content.
    touch(closing + U("/T1_2023/data.gdb"));
    touch(closing + U("/T2_2023/data.gdb"));
  }
  void TearDown() override {
    // The settings object goes first, while what the base fixture provides is still in place.
    ini.reset();
    DbTest::TearDown();
  }
  // Texts in row order, so comparing two results checks the order of the lines as well as their
  // content.
  static QStringList items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  }

  QString home, closing;
  std::unique_ptr<TVarnokeCSv2Ini> ini;
};

TEST_F(ChooserFormTest, OpensOnTheMenuWhoseButtonsOpenTheirPages) {
  RecordingUserInteraction ui;
  TOldDbConnectListForm form(*ini);
  EXPECT_EQ(form.windowTitle(), U("Connection base de données "));
  EXPECT_EQ(form.PageCourante(), 0);
  EXPECT_EQ(form.Notebook->count(), 7);
  // The value is the index of the chosen radio button: 1 is "Tout visualiser" at the start, and 0
  // follows a click on the first button.
  EXPECT_EQ(form.Visualisation(), 1);
  QStringList captions;
  for (QPushButton* b : form.BoutonsMenu) captions << b->text();
  EXPECT_EQ(captions, (QStringList{U("Bases clôturées sur le serveur"), U("Bases clôturées sur ce poste"),
                                   U("Bases locales ou sur disquette"), U("Bases distantes  "),
                                   U("Bases déjà consultées"), U("Bases clôturées ou sauvées sur le serveur")}));
  // Without a server the server's list is this workstation's, and its button goes.
  EXPECT_TRUE(form.BoutonsMenu[0]->isHidden());
  EXPECT_EQ(items(form.ListBoxFilesServeur), items(form.ListBoxFiles));
  EXPECT_EQ(items(form.ListBoxlabel), (QStringList{U("Cloture T1_2023"), U("Cloture T2_2023")}));
  // The proposed restore target is derived from the current database: /x/data.gdb gives
  // /x/Restauration/Restaure.gdb.
  EXPECT_EQ(form.FilenameEditGDB->text(), QFileInfo(dbPath).absolutePath() + U("/Restauration/Restaure.gdb"));
  EXPECT_EQ(form.EditDbConnectDistant->text(), dbPath);
  RenderScreenshot(form, U("app_session_db_chooser_menu.png"));

  for (QPushButton* b : form.BoutonsMenu) {
    form.OuvrirPage(0);
    // Qt ignores click() on a disabled button but not on a hidden one, so the hidden server button
    // is tried here too. Each button's tag holds the number of its page, and Retour leads back to
    // page 0, the menu.
    b->click();
    EXPECT_EQ(form.PageCourante(), Tag(b)) << b->text().toStdString();
    EXPECT_FALSE(form.Retour->isHidden());
    form.Retour->click();
    EXPECT_EQ(form.PageCourante(), 0);
  }
  EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(ChooserFormTest, WithAServerItsClosingsAreConnectionStrings) {
  qputenv("VARNOKE_SHARES", QFile::encodeName(tmp.path() + U("/shares")));
  // The share folder mirrors the server's disk: what lies under shares/srvcantine/VarnokeCSv2 is
  // listed below as srvcantine:D:\VarnokeCSv2, with the drive taken from BaseName.
  touch(tmp.path() + U("/shares/srvcantine/VarnokeCSv2/database/cloture/T4_2023/data.gdb"));
  ini->BaseServer = U("srvcantine");
  ini->BaseName = U("D:\\VarnokeCSv2\\database\\data.gdb");
  RecordingUserInteraction ui;
  TOldDbConnectListForm form(*ini);
  // The variable is needed only while the form is built. Removing it at once keeps it from
  // reaching later tests, and everything below passes without it.
  qunsetenv("VARNOKE_SHARES");
  EXPECT_FALSE(form.BoutonsMenu[0]->isHidden());
  EXPECT_EQ(items(form.ListBoxlabelServeur), QStringList{U("Cloture T4_2023")});
  EXPECT_EQ(items(form.ListBoxFilesServeur),
            QStringList{U("srvcantine:D:\\VarnokeCSv2\\database\\cloture\\T4_2023\\data.gdb")});
  EXPECT_EQ(items(form.ListBoxlabel), (QStringList{U("Cloture T1_2023"), U("Cloture T2_2023")}));
  // The server's paths can be seen but not picked by the user, so the selection goes through the
  // labels; row 0 there must bring back the path of row 0 here.
  EXPECT_FALSE(form.ListBoxFilesServeur->isEnabled());
  form.BoutonsMenu[0]->click();
  form.ListBoxlabelServeur->setCurrentRow(0);
  // The first choice shows no warning. With "Tout visualiser" left on, the validation would add
  // its message and the check for an empty ui.shown would fail.
  form.RadioGroupVisu->findChildren<QRadioButton*>()[0]->click();
  form.valider->click();
  EXPECT_EQ(form.result(), ModalResult::mrOk);
  EXPECT_EQ(form.ConnectionChoisie(), U("srvcantine:D:\\VarnokeCSv2\\database\\cloture\\T4_2023\\data.gdb"));
  EXPECT_TRUE(ui.shown.isEmpty());
}

// The two lists are parallel: row n of the labels describes row n of the paths. The selection is
// moved from each side in turn, so that a link working in one direction only is caught.
TEST_F(ChooserFormTest, LabelAndPathStayOnTheSameLine) {
  RecordingUserInteraction ui;
  TOldDbConnectListForm form(*ini);
  form.OuvrirPage(DbChooser::PagePoste);
  form.ListBoxlabel->setCurrentRow(1);
  EXPECT_EQ(form.ListBoxFiles->currentRow(), 1);
  form.ListBoxFiles->setCurrentRow(0);
  EXPECT_EQ(form.ListBoxlabel->currentRow(), 0);
  form.ListBoxlabel->setCurrentRow(1);
  RenderScreenshot(form, U("app_session_db_chooser_closings.png"));

  form.RadioGroupVisu->findChildren<QRadioButton*>()[0]->click();
  form.valider->click();
  EXPECT_EQ(form.result(), ModalResult::mrOk);
  EXPECT_EQ(form.CheminChoisi(), closing + U("/T2_2023/data.gdb"));
  // For a closing on this workstation the connection string is the plain path, with no server
  // prefix.
  EXPECT_EQ(form.ConnectionChoisie(), closing + U("/T2_2023/data.gdb"));
  EXPECT_EQ(form.Visualisation(), 0);
  EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(ChooserFormTest, NothingSelectedKeepsTheDialogOpen) {
  for (int page : {DbChooser::PageServeur, DbChooser::PagePoste, DbChooser::PageConsultees}) {
    // A new recorder and a new form for each page, so that texts() holds only the messages of that
    // page.
    RecordingUserInteraction ui;
    TOldDbConnectListForm form(*ini);
    form.OuvrirPage(page);
    form.valider->click();
    // The result keeps its starting value of 0, which shows that the validation did not end the
    // dialog with mrOk.
    EXPECT_EQ(form.result(), 0) << page;
    EXPECT_EQ(ui.texts(), (QStringList{kChoisir, kPasDeFichier})) << page;
  }
  // A file left empty on the "locale" page: no path, no list to choose from.
  RecordingUserInteraction ui;
  TOldDbConnectListForm form(*ini);
  form.OuvrirPage(DbChooser::PageLocale);
  form.valider->click();
  EXPECT_EQ(form.result(), 0);
  EXPECT_EQ(ui.texts(), QStringList{kPasDeFichier});
}

TEST_F(ChooserFormTest, RemotePageReturnsTheTypedString) {
  RecordingUserInteraction ui;
  TOldDbConnectListForm form(*ini);
  form.OuvrirPage(DbChooser::PageDistante);
  // The fixture creates nothing at this path, and the string must come back exactly as typed: this
  // page's choice does not depend on finding a file.
  form.EditDbConnectDistant->setText(U("autre/3051:/var/lib/varnoke/cloture/T1_2024/data.gdb"));
  form.valider->click();
  EXPECT_EQ(form.result(), ModalResult::mrOk);
  EXPECT_EQ(form.ConnectionChoisie(), U("autre/3051:/var/lib/varnoke/cloture/T1_2024/data.gdb"));
  // Tout visualiser is the choice at start: its warning comes with the validation.
  EXPECT_EQ(ui.texts(), QStringList{DbChooser::VisualisationMessage()});
}

TEST_F(ChooserFormTest, VisualisationMessageWhenEverythingIsChosen) {
  RecordingUserInteraction ui;
  TOldDbConnectListForm form(*ini);
  auto radios = form.RadioGroupVisu->findChildren<QRadioButton*>();
  // An ASSERT, because the lines below index both buttons. The captions also pin the order that
  // the other tests rely on when they click button 0.
  ASSERT_EQ(radios.size(), 2);
  EXPECT_EQ(radios[0]->text(), U("Ne visualiser que les états"));
  EXPECT_EQ(radios[1]->text(), U("Tout visualiser (en lecture seulement) "));
  // The second button is already chosen when the form opens. Taking the first one before it makes
  // the next click a real change of choice.
  radios[0]->click();
  EXPECT_TRUE(ui.shown.isEmpty());
  radios[1]->click();
  EXPECT_EQ(ui.texts(),
            QStringList{U("Information : si la base de données est trop ancienne par rapport à la version du "
                          "logiciel,  il se peut qu'il y ait des messages d'erreurs à l'affichage de certaines "
                          "fenêtres.  \r\r Si c'est la cas, relancer le programme en cochant \"Ne visualiser que "
                          "les états\"")});
}

TEST_F(ChooserFormTest, ConsultedListKeepsOneLineAndSurvivesReopening) {
  RecordingUserInteraction ui;
  // The same path is validated in two successive forms, each destroyed at the end of its turn, so
  // the third form can know it only from the file.
  for (int fois = 0; fois < 2; ++fois) {
    TOldDbConnectListForm form(*ini);
    form.OuvrirPage(DbChooser::PageLocale);
    form.FilenameEditDataGDB->setText(dbPath);
    form.RadioGroupVisu->findChildren<QRadioButton*>()[0]->click();
    form.valider->click();
    EXPECT_EQ(form.result(), ModalResult::mrOk);
    EXPECT_EQ(form.ConnectionChoisie(), dbPath);
  }
  TOldDbConnectListForm form(*ini);
  EXPECT_EQ(items(form.ListBoxConsulted), QStringList{dbPath});
  form.OuvrirPage(DbChooser::PageConsultees);
  form.ListBoxConsulted->setCurrentRow(0);
  form.valider->click();
  EXPECT_EQ(form.result(), ModalResult::mrOk);
  EXPECT_EQ(form.CheminChoisi(), dbPath);
  // The size proves there is a single line, even after a third validation made from the list
  // itself: a path of 20 bytes gives 22 with its line end, where a duplicate would give 44.
  EXPECT_EQ(QFile(DbChooser::ConsultedFile()).size(), (dbPath.toUtf8() + "\r\n").size());
}

TEST_F(ChooserFormTest, BaseSavedPageShowsTheRowsAndValidatesTheCurrentOne) {
  // This row has no comment, so its description must be composed from its quarter and year: 2 and
  // 2023 give "Cloture T2 2023". The second row carries a comment of its own.
  exec(U("insert into BASE_SAVED (ID, AN, TRIMESTRE, BASE_SAVED_TYPE, FILENAME, \"COMMENT\", DATE_SAVE) values "
         "(1, 2023, 2, 1, ?, null, '2023-07-01 10:00:00')"),
       {closing + U("/T2_2023/data.gdb")});
  exec(U("insert into BASE_SAVED (ID, AN, TRIMESTRE, BASE_SAVED_TYPE, FILENAME, \"COMMENT\", DATE_SAVE) values "
         "(2, 2024, 1, 2, '/srv/sauve/avant_import.gdb', 'avant import', '2024-01-05 08:00:00')"));
  RecordingUserInteraction ui;
  TOldDbConnectListForm form(*ini);
  form.OuvrirPage(DbChooser::PageSauvees);
  ASSERT_EQ(form.CDSBaseSaved->RecordCount(), 2);
  EXPECT_EQ(form.GridBaseSaved->model()->headerData(3, Qt::Horizontal).toString(), U("Description"));
  EXPECT_EQ(form.GridBaseSaved->model()->index(0, 3).data().toString(), U("Cloture T2 2023"));
  RenderScreenshot(form, U("app_session_db_chooser_base_saved.png"));
  // The validation takes the file of the dataset's current record, so the cursor is put on the
  // first row, whose FILENAME is the T2_2023 closing.
  form.CDSBaseSaved->First();
  form.RadioGroupVisu->findChildren<QRadioButton*>()[0]->click();
  form.valider->click();
  EXPECT_EQ(form.result(), ModalResult::mrOk);
  EXPECT_EQ(form.CheminChoisi(), closing + U("/T2_2023/data.gdb"));
}

TEST_F(ChooserFormTest, ACancelledRestoreChoosesNothing) {
  RecordingUserInteraction ui;
  SetGlobalIni(ini.get());  // the restore window reads the workstation's settings
  TOldDbConnectListForm form(*ini);
  form.OuvrirPage(DbChooser::PageLocale);
  ModalScript script;
  // The script must be ready before the click, since the restore window is modal and the click
  // returns only once that window has closed. The cast relies on the class name given here.
  script.then("TFRestauration", [](QWidget* w) { static_cast<TFRestauration*>(w)->Annuler->click(); });
  form.ButtonRestore->click();
  // Nothing left pending proves that the restore window did open; without this check, a button
  // that did nothing would pass the test too.
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(form.result(), 0);
  EXPECT_EQ(form.CheminChoisi(), QString());
  EXPECT_TRUE(ui.shown.isEmpty());
  // Cleared before TearDown destroys the settings, so that the global pointer does not outlive
  // them.
  SetGlobalIni(nullptr);
}

TEST_F(ChooserFormTest, ARestoreThatSucceedsIsValidated) {
  QString seen;
  // The factory holds the address of seen, so the previous one must be put back before this test
  // returns. Keep to EXPECT in between: a failing ASSERT would return early and leave the factory
  // pointing at a dead variable.
  const RestaurationFactory previous =
      SetRestaurationFactory([&seen] { return std::make_unique<RestaurationReussie>(&seen); });
  RecordingUserInteraction ui;
  {
    TOldDbConnectListForm form(*ini);
    form.OuvrirPage(DbChooser::PageLocale);
    // Read before the click, to have the proposed target to compare with. The replacement window
    // writes no file there, yet its mrOk is enough for the form to validate the path and close.
    const QString target = form.FilenameEditGDB->text();
    form.RadioGroupVisu->findChildren<QRadioButton*>()[0]->click();
    form.ButtonRestore->click();
    EXPECT_EQ(seen, target + U(" [chooser]"));
    EXPECT_EQ(form.result(), ModalResult::mrOk);
    EXPECT_EQ(form.CheminChoisi(), target);
    EXPECT_EQ(form.ConnectionChoisie(), target);
    EXPECT_TRUE(ui.shown.isEmpty());
  }
  SetRestaurationFactory(previous);
}

TEST_F(ChooserFormTest, RestoringOverTheCurrentDatabaseAsksAndNoStops) {
  QString seen;
  const RestaurationFactory previous =
      SetRestaurationFactory([&seen] { return std::make_unique<RestaurationReussie>(&seen); });
  RecordingUserInteraction ui;
  // The recorder gives this answer to the question about overwriting, so the restore has to stop
  // there.
  ui.answers = {MsgButton::Non};
  {
    TOldDbConnectListForm form(*ini);
    form.OuvrirPage(DbChooser::PageLocale);
    // Aiming the restore at the current database's own path is what triggers the question.
    form.FilenameEditGDB->setText(ini->GetDatabaseCopyPath());
    form.ButtonRestore->click();
    // Still empty, so the replacement window's ShowModal never ran: the refusal comes before the
    // restore and not after it.
    EXPECT_EQ(seen, QString());
    EXPECT_EQ(form.result(), 0);
    EXPECT_EQ(ui.texts(), QStringList{U("Attention ! la base a restauré va écraser la base courante,") +
                                      ini->GetDatabaseCopyPath() + U("\n Voulez vous continuer ?")});
  }
  SetRestaurationFactory(previous);
}
}  // namespace
