// The archive frame of report forms and the window "Etats archivés" under
// offscreen Qt, on the school's copy and its reports database.
#include "app/session/droits_actions.h"
#include "app/session/form_pass.h"
#include "app/session/login_consultation_test_support.h"
#include "app/session/installation_settings.h"
#include "app/session/mot_passe_memoire.h"
#include "app/session/password_hash.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/framework/archive_etat_form.h"
#include "reports/framework/archive_etat_frame.h"
#include "reports/framework/etats_test_support.h"
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

namespace {

// Each test starts with a known administrator code and no remembered password, so its result does
// not depend on the tests run before it.
class ArchiveFenetreTest : public EtatsTest {
protected:
  void SetUp() override {
    EtatsTest::SetUp();
    ReglagesInstallation r;
    r.CodeAdministrateur = PasswordHash::Hash("ADMIN-7");
    InjecterReglagesInstallation(r);
    // An accepted password is remembered for a while. Without this reset, a test could inherit
    // that acceptance and never see the prompt it expects.
    MotPasse::ReinitialiserEtat(DateTime::now());
  }
  void TearDown() override {
    InjecterReglagesInstallation(std::nullopt);
    MotPasse::ReinitialiserEtat(DateTime::now());
    EtatsTest::TearDown();
  }
  // Counts back in whole days from the present moment, so the time of day is kept.
  static DateTime ilYa(int jours) { return DateTime::fromDays(DateTime::now().toDays() - jours); }
  // Passages 1 (200 days ago) and 2, Liste 1, a validated daily sheet.
  void quatreCopies() {
    // At 200 days this copy lies outside the window's default 90 days, while the three others are
    // inside. The tests on periods rely on it.
    copieDatee(101, U("Passages"), 1, ilYa(200));
    copieDatee(102, U("Passages"), 2, ilYa(10));
    copieDatee(103, U("Liste des élèves"), 1, ilYa(5));
    copieDatee(104, kDesignationFQE, 7, ilYa(3));
  }
  // Reads the rows in the list's own order and leaves the cursor at the end, so a test that needs
  // a current row calls aller() afterwards.
  static QStringList lignes(TArchiveEtatForm& f) {
    QStringList out;
    for (f.CDS.First(); !f.CDS.Eof(); f.CDS.Next())
      out << f.CDS.FieldByName("DESIGNATION").AsString() + QLatin1Char('|') + f.CDS.FieldByName("NUM").AsString();
    return out;
  }
  // ASSERT_TRUE leaves only this helper: on a missing ID the failure is recorded but the calling
  // test goes on.
  static void aller(TArchiveEtatForm& f, int id) { ASSERT_TRUE(f.CDS.Locate("ID", id)); }
  // The administrator's prompt answered with `code`; a wrong code leaves
  // the prompt, which is then cancelled.
  static void repondre(ModalScript& script, const char* code) {
    // Only queues the answer: it runs when the prompt opens, so this must be called before the
    // click. The lambda keeps the pointer `code`, which must still be valid then; the tests pass
    // literals.
    script.then("TFormMotPasse", [code](QWidget* w) {
      auto* form = static_cast<TFormMotPasse*>(w);
      form->EditPasse->setText(U(code));
      form->Valider();
      // After a wrong code the prompt is still visible and has to be cancelled, or its modal loop
      // would not end.
      if (form->isVisible()) static_cast<QDialog*>(form)->reject();
    });
  }
};

TEST_F(ArchiveFenetreTest, TheFrameProposesTheNextNumberAndStoresTheUsersClickAtOnce) {
  SkinProgramme skin;
  connecter();
  TArchiveEtat_Frame frame;
  frame.resize(170, 36);
  frame.SetDesignation(U("Passages"));
  EXPECT_EQ(Tag(frame.Panel1), -1);
  EXPECT_EQ(frame.CheckBoxArchivate->text(), U("Archiver"));
  EXPECT_EQ(frame.ButtonShowArchive->text(), U("..."));
  EXPECT_EQ(frame.ButtonShowArchive->toolTip(), U("Voir les archives"));
  EXPECT_TRUE(frame.EditNum->isHidden());
  // Nothing has been archived under this designation, so the first number proposed is 1.
  EXPECT_EQ(frame.EditNum->value(), 1);
  EXPECT_FALSE(frame.CheckBoxArchivate->isChecked());
  EXPECT_EQ(scalarEtats(U("select count(*) from ETATS")).toInt(), 0) << "showing the switch stores nothing";

  frame.show();
  // The switch is stored on the user's click, so the test sends a real mouse event, aimed at the
  // box near the left edge.
  QTest::mouseClick(frame.CheckBoxArchivate, Qt::LeftButton, {}, QPoint(6, frame.CheckBoxArchivate->height() / 2));
  ASSERT_TRUE(frame.CheckBoxArchivate->isChecked());
  EXPECT_EQ(scalarEtats(U("select IS_ARCHIVE from ETATS where DESIGNATION = 'Passages'")).toInt(), 1);
  RenderScreenshot(frame, U("reports_archive_etat_frame.png"));

  // Two ends of document before the form is activated again: 1 and 2.
  EXPECT_EQ(frame.Archiver(U("Passages"), petitEtat()), 1);
  // LASTNUM holds the last number used, and the frame proposes the next one.
  EXPECT_EQ(scalarEtats(U("select LASTNUM from ETATS")).toInt(), 1);
  EXPECT_EQ(copies(), QStringList{U("Passages|1")});
  EXPECT_EQ(frame.EditNum->value(), 2);
  EXPECT_EQ(frame.Archiver(U("Passages"), petitEtat()), 2);
  // Setting the same designation again must keep the stored state: number 3 after two copies, and
  // the box still ticked.
  frame.SetDesignation(U("Passages"));
  EXPECT_EQ(frame.EditNum->value(), 3);
  EXPECT_TRUE(frame.CheckBoxArchivate->isChecked());

  // Unticked by the user: stored at once, and the next end archives nothing.
  frame.show();
  QTest::mouseClick(frame.CheckBoxArchivate, Qt::LeftButton, {}, QPoint(6, frame.CheckBoxArchivate->height() / 2));
  EXPECT_EQ(scalarEtats(U("select IS_ARCHIVE from ETATS")).toInt(), 0);
  // 0 means that nothing was archived. The two earlier copies stay.
  EXPECT_EQ(frame.Archiver(U("Passages"), petitEtat()), 0);
  EXPECT_EQ(copies().size(), 2);
  EXPECT_EQ(scalarEtats(U("select IS_ARCHIVE from ETATS")).toInt(), 0);
  EXPECT_TRUE(ui.shown.isEmpty());
}

// Whether a report's copies are archived, and the copies themselves, are the
// installation's: a profile without the parameters' right (function 4)
// finds the switch and the deletions disabled, and is refused them (a key,
// a script) before any password; printing with the switch off stores
// nothing, with it on archives the copy.
TEST_F(ArchiveFenetreTest, AProfileWithoutTheParametersRightChangesNeitherTheSwitchNorTheCopies) {
  connecter();
  quatreCopies();
  // The copies were made before the login changes, so that the restricted profile has something to
  // try to delete.
  Ecole::Droits::AjouterConsultation(*db);
  LoginConsultation consultation(*db);
  TArchiveEtat_Frame frame;
  frame.SetDesignation(U("Liste des élèves"));
  EXPECT_FALSE(frame.CheckBoxArchivate->isEnabled());
  EXPECT_EQ(frame.Archiver(U("Liste des élèves"), petitEtat()), 0);
  EXPECT_EQ(scalarEtats(U("select count(*) from ETATS")).toInt(), 0) << "a print with the switch off stores nothing";
  // Enabled by force, to reach the check behind the disabled switch.
  frame.CheckBoxArchivate->setEnabled(true);
  frame.show();
  QTest::mouseClick(frame.CheckBoxArchivate, Qt::LeftButton, {}, QPoint(6, frame.CheckBoxArchivate->height() / 2));
  // The refused click leaves the box unticked, in line with what is stored.
  EXPECT_FALSE(frame.CheckBoxArchivate->isChecked());
  EXPECT_EQ(scalarEtats(U("select count(*) from ETATS")).toInt(), 0);
  ASSERT_FALSE(ui.shown.isEmpty());
  EXPECT_EQ(ui.shown.last().text, MessageFonctionRefusee(FonctionParametres));

  TArchiveEtatForm f;
  f.DateBetweenPanel->EditDebut()->SetDate(ilYa(30));
  f.Display();
  // With 30 days the copies 102, 103 and 104 are listed; 101, 200 days old, is not.
  ASSERT_EQ(lignes(f).size(), 3);
  aller(f, 102);
  for (QPushButton* b : {f.ButtondeleteSelected, f.ButtonDeleteAll}) {
    SCOPED_TRACE(b->objectName().toStdString());
    EXPECT_FALSE(b->isEnabled());
    // Forced in the same way, so that the click reaches the slot and its own check of the right.
    b->setEnabled(true);
    ui.shown.clear();
    b->click();
    // No script answers a password prompt here: the single message is the refusal itself.
    ASSERT_EQ(ui.shown.size(), 1) << "refused before the password";
    EXPECT_EQ(ui.shown[0].text, MessageFonctionRefusee(FonctionParametres));
  }
  EXPECT_EQ(copies().size(), 4);
}

TEST_F(ArchiveFenetreTest, AFailedArchiveIsToldAndThePreviewGoesOn) {
  connecter();
  TArchiveEtat_Frame frame;
  // A designation of 70 characters makes the storing fail, which gives Archiver() an error to
  // report.
  const QString tropLongue(70, QLatin1Char('R'));
  frame.SetDesignation(tropLongue);
  frame.CheckBoxArchivate->setChecked(true);
  // -1 tells a failure from 0, which means that archiving was off.
  EXPECT_EQ(frame.Archiver(tropLongue, petitEtat()), -1);
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_TRUE(ui.shown[0].text.startsWith(U("Impossible de sauvegarder l'état. Erreur : "))) << ui.shown[0].text.toStdString();
  // Longer than the fixed text alone, so the cause of the error was added to it.
  EXPECT_GT(ui.shown[0].text.size(), TArchiveEtat_Frame::MessageEchecSauvegarde.size());
  EXPECT_TRUE(copies().isEmpty());
}

TEST_F(ArchiveFenetreTest, TheFramesButtonListsEveryCopyOfItsDesignation) {
  connecter();
  quatreCopies();
  TArchiveEtat_Frame frame;
  frame.SetDesignation(U("Passages"));
  QStringList vues;
  bool verrouille = false;
  ModalScript script;
  // Runs while the window is open. The results are copied out because the window may no longer
  // exist once click() returns.
  script.then("TArchiveEtatForm", [&](QWidget* w) {
    auto* f = static_cast<TArchiveEtatForm*>(w);
    vues = lignes(*f);
    verrouille = !f->ComboBoxDesignation->isEnabled();
    static_cast<QDialog*>(f)->reject();
  });
  frame.ButtonShowArchive->click();
  // No step left over proves that the window did open.
  EXPECT_EQ(script.pending(), 0);
  // Passages 1 is listed although it is 200 days old: the frame's button does not filter by
  // period.
  EXPECT_EQ(vues, (QStringList{U("Passages|1"), U("Passages|2")}));
  EXPECT_TRUE(verrouille);
}

TEST_F(ArchiveFenetreTest, ListingByDesignationThenByPeriodAndTheCombo) {
  SkinProgramme skin;
  connecter();
  quatreCopies();
  TArchiveEtatForm f;
  EXPECT_EQ(f.windowTitle(), U("Etats archivés"));
  EXPECT_EQ(f.DBGrid1->toolTip(), U("Cliquez sur le titre de la colonne, pour trier sur la colonne"));
  EXPECT_EQ(f.ComboBoxDesignation->itemText(0), U("Tous"));
  // "Tous" and the three distinct designations of the four copies; the two Passages count once.
  EXPECT_EQ(f.ComboBoxDesignation->count(), 4);
  EXPECT_EQ(f.DateBetweenPanel->EditDebut()->Date().dayNumber(), ilYa(90).dayNumber());
  EXPECT_EQ(f.DateBetweenPanel->EditFin()->Date().dayNumber(), DateTime::now().dayNumber());

  f.AfficherArchivesEtat(U("Passages"), QString());
  EXPECT_EQ(lignes(f), (QStringList{U("Passages|1"), U("Passages|2")})) << "whatever the date";
  EXPECT_FALSE(f.ComboBoxDesignation->isEnabled());
  EXPECT_EQ(f.ComboBoxDesignation->currentText(), U("Passages"));
  f.show();
  // The list is already open when the window is shown, so showEvent() does not replace it with
  // that of the period.
  EXPECT_EQ(lignes(f).size(), 2) << "showing keeps the list";
  f.hide();

  // A change of dates lists the whole period: the locked combo adds nothing.
  f.DateBetweenPanel->EditDebut()->SetDate(ilYa(30));
  // The callback is called directly, which runs Display() with the new start date.
  f.DateBetweenPanel->OnDateChange(*f.DateBetweenPanel);
  EXPECT_EQ(lignes(f), (QStringList{U("Passages|2"), U("Liste des élèves|1"), kDesignationFQE + U("|7")}));

  TArchiveEtatForm g;
  g.DateBetweenPanel->EditDebut()->SetDate(ilYa(365));
  // Changing the index is enough to list again: the period of 365 days set just before takes in
  // both Passages.
  g.ComboBoxDesignation->setCurrentIndex(g.ComboBoxDesignation->findText(U("Passages")));
  EXPECT_EQ(lignes(g), (QStringList{U("Passages|1"), U("Passages|2")}));
  g.ComboBoxDesignation->setCurrentIndex(0);
  EXPECT_EQ(lignes(g).size(), 4);
  g.resize(700, 420);
  RenderScreenshot(g, U("reports_archive_etat_form.png"));
}

TEST_F(ArchiveFenetreTest, DeletionsBehindThePasswordSparingTheDailySheets) {
  connecter();
  quatreCopies();
  TArchiveEtatForm f;
  f.DateBetweenPanel->EditDebut()->SetDate(ilYa(30));
  f.Display();
  ASSERT_EQ(lignes(f).size(), 3);

  // The daily sheet alone: refused before any password.
  aller(f, 104);
  // No script is ready for a prompt: the refusal has to come before the password is asked.
  f.ButtondeleteSelected->click();
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].text, TArchiveEtatForm::MessageFQEValidee);
  EXPECT_EQ(copies().size(), 4);

  // A wrong password: nothing goes, by either button. Delete-all over the
  // three listed rows, one a daily sheet: two go.
  struct Cas {
    QPushButton* bouton;
    const char* code;
    int restent;
  };
  // The order matters: an accepted password is remembered, so the wrong codes have to come first.
  // The last case types the code in lower case and is accepted. From 4 copies, the two ordinary
  // ones among the three listed go, and 2 remain.
  for (const Cas& c : {Cas{f.ButtonDeleteAll, "FAUX", 4}, Cas{f.ButtondeleteSelected, "FAUX", 4},
                       Cas{f.ButtonDeleteAll, "admin-7", 2}}) {
    // The single deletion needs a current row; delete-all goes through the list by itself.
    if (c.bouton == f.ButtondeleteSelected) aller(f, 102);
    ModalScript script;
    repondre(script, c.code);
    c.bouton->click();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(copies().size(), c.restent) << c.code;
  }
  // Passages 1 is older than the listed period and the daily sheet is spared: delete-all touches
  // neither.
  EXPECT_EQ(copies(), (QStringList{U("Passages|1"), kDesignationFQE + U("|7")}));
  // The list was read again with the same period, in which only the daily sheet is left.
  EXPECT_EQ(lignes(f), QStringList{kDesignationFQE + U("|7")});

  // Accepted a moment ago: the single deletion asks no more.
  f.AfficherArchivesEtat(U("Passages"), QString());
  aller(f, 101);
  // Without a script, this click shows that the password accepted in the loop above is still
  // remembered.
  f.ButtondeleteSelected->click();
  EXPECT_EQ(copies(), QStringList{kDesignationFQE + U("|7")});
  EXPECT_TRUE(lignes(f).isEmpty());
}

TEST_F(ArchiveFenetreTest, SortingSelectingPreviewingAndHidingTheDeletions) {
  connecter();
  copieDatee(101, U("Passages"), 2, ilYa(10));
  PreviewSample sample;
  AssurerDataModEtat().ArchiverEtat(U("Passages"), sample.report->prepare(), 5);
  TArchiveEtatForm f;
  f.AfficherArchivesEtat(U("Passages"), QString());
  auto nums = [&] {
    QStringList out;
    for (f.CDS.First(); !f.CDS.Eof(); f.CDS.Next()) out << f.CDS.FieldByName("NUM").AsString();
    return out;
  };
  // Oldest first: number 2 is ten days old, number 5 has just been archived.
  EXPECT_EQ(nums(), (QStringList{U("2"), U("5")}));
  // Section 2 is the NUM column. The first click sorts upwards, which gives the same order as
  // before; the second click reverses it.
  emit f.DBGrid1->horizontalHeader()->sectionClicked(2);
  EXPECT_EQ(nums(), (QStringList{U("2"), U("5")}));
  emit f.DBGrid1->horizontalHeader()->sectionClicked(2);
  EXPECT_EQ(nums(), (QStringList{U("5"), U("2")}));

  // Double click: the copy in the preview.
  f.CDS.Locate("NUM", 5);
  int pages = 0;
  {
    ModalScript script;
    script.then("ReportPreview", [&](QWidget* w) {
      pages = static_cast<ReportPreview*>(w)->pageCount();
      static_cast<QDialog*>(w)->reject();
    });
    f.VoirEtat();
    EXPECT_EQ(script.pending(), 0);
  }
  // The preview shows the three pages of the sample, so the stored copy was loaded whole.
  EXPECT_EQ(pages, 3);

  // "Sélectionner l'état sélectionné" closes with OK on the current row.
  QTimer::singleShot(0, &f, [&] {
    f.CDS.Locate("NUM", 2);
    f.ButtonSelect->click();
  });
  EXPECT_EQ(f.exec(), int(QDialog::Accepted));
  // The list is still open and on the chosen row after the window has closed.
  EXPECT_EQ(f.CDS.FieldByName("NUM").AsInteger(), 2);

  struct Cas {
    bool garder;
    QString libelle;
  };
  for (const Cas& c : {Cas{true, U("Supprimer tous les états affichés")}, Cas{false, QString()}}) {
    TArchiveEtatForm g;
    g.MasquerSuppression(c.garder);
    // Showing the window runs the first listing, which sets the buttons' visibility again: they
    // must stay hidden through it.
    g.show();
    EXPECT_FALSE(g.ButtonDeleteAll->isVisible());
    EXPECT_FALSE(g.ButtondeleteSelected->isVisible());
    EXPECT_EQ(g.LabelDeleteAll->text(), c.libelle);
    EXPECT_EQ(g.LabelDeleteSelected->text().isEmpty(), !c.garder);
    g.hide();
  }
}

// connecter() is not called, so the window's constructor finds no reports database and its own
// attempt to connect fails.
TEST_F(ArchiveFenetreTest, WithoutReportsDatabaseTheWindowSaysSoAndOpensEmpty) {
  TArchiveEtatForm f;
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].text, U("ATTENTION : la base des états (etats.gdb) est inaccessible"));
  // Display() stops in ouvrir() without an error, and the list stays closed.
  f.Display();
  EXPECT_FALSE(f.CDS.Active());
  // "Tous" is the only entry, since no designation could be read.
  EXPECT_EQ(f.ComboBoxDesignation->count(), 1);
}

}  // namespace
