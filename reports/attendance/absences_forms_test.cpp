// The absence and theoretical attendance forms run as the user runs them, on
// the school with the absence reports' rows: the menu's classes, the
// controls' rules, the locks, each report previewed and its PDF text
// compared with the template's golden text, the template's fixture written
// from the form's datasets and variables, and a picture of each form.
#include "reports/attendance/absences_forms.h"
#include "app/session/login_consultation_test_support.h"
#include "app/window_classes.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/named_lock.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_absences.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/testing/school_valeurs_longues.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/formes_etats_test_support.h"
#include "reports/framework/textes_coupes_test_support.h"
#include "platform/testing/school_valeurs_longues.h"
#include "reports/framework/fenetres_etats.h"
#include "reports/framework/textes_coupes_test_support.h"
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

namespace {

using namespace Absences;
namespace EA = Ecole::Absences;

// The tests share one flow: `SetUp` loads the absence rows into `db`, each test shows a form,
// narrows it with `division` and a period, clicks its preview button and compares rows, messages
// or PDF text. The row counts they expect hold only for these rows under that selection.
class FormesAbsencesTest : public FormesEtatsTest {
protected:
  // The order matters: the base `SetUp` comes first because `db` is used right after it, and the
  // rows go in before the forms are started. The closing assertion is fatal, so no test body runs
  // without the global connection that the competing `TLock` objects need.
  void SetUp() override {
    FormesEtatsTest::SetUp();
    EA::Ajouter(*db);
    demarrerFormes();
    ASSERT_NE(GlobalSQLConnection(), nullptr);
  }
  // Everything is unticked first, so exactly one division stays selected whatever the form had
  // ticked. The counts of 9, 18, 3 and 25 rows further down depend on it.
  static void division(TFEtatPassagesListes& f) {
    f.listbox2->UnCheckAll();
    f.listbox2->SetIDsCoches(QString::number(EA::Division));
  }
  // A result that is null or not a number reads as 0, since `toInt()` falls back to it.
  int compter(const QString& sql) { return scalar(sql).toInt(); }
  // The absence reports' individuals, division, regime, status and meals
  // with the longest texts.
  void nomsLongs() {
    using Ecole::ValeursLongues::Allonger;
    // `between` includes both ends, so 840000 to 840008 is nine individuals. Checking the number
    // of rows changed catches a condition that no longer matches the school's rows, which would
    // leave short names in place and let the printing tests pass for nothing.
    EXPECT_EQ(Allonger(*db, U("INDIVIDU"), U("NOM"), U("ID between 840000 and 840008")), 9);
    EXPECT_EQ(Allonger(*db, U("INDIVIDU"), U("PRENOM"), U("ID between 840000 and 840008")), 9);
    EXPECT_EQ(Allonger(*db, U("DIVISION"), U("DESIGNATION"), U("ID = 840000")), 1);
    EXPECT_EQ(Allonger(*db, U("REGIME"), U("DESIGNATION"), U("ID = 840000")), 1);
    // Several individuals may share a status, so the number of distinct statuses is not fixed
    // here; it only has to be more than none.
    EXPECT_GT(Allonger(*db, U("STATUT"), U("DESIGNATION"),
                       U("ID in (select STATUT from INDIVIDU where ID between 840000 and 840008)")), 0);
    EXPECT_EQ(Allonger(*db, U("REPAS"), U("DESIGNATION"), U("ID = 2")), 1);
    EXPECT_EQ(Allonger(*db, U("ETABLISSEMENT"), U("CODE"), U("ID = 840000")), 1);
  }
  // As a member it is built before `SetUp` runs and lasts until after the test body, so it
  // outlives every form a test creates.
  SkinProgramme skin;
};

// Goes through the registry as the menu does: find the class by name, create the window, set its
// property, read its title. None of the windows is shown, so the titles are those the constructor
// and `SetService` give.
TEST_F(FormesAbsencesTest, TheMenuOpensEachRegisteredForm) {
  // The registry is emptied first, so that each class found below must have been put there by
  // `EnregistrerFenetresEtats`.
  OublierClassesFenetres();
  EnregistrerFenetresEtats();
  struct Cas {
    const char* classe;
    const char* propriete;
    int valeur;
    const char* caption;
  };
  // The same class gets its title from `Service`: 3 gives the access title, trailing space
  // included, and 1 the restaurant. `TFEtatPassagesAbsencesLongues2` declares no such property,
  // hence the null name. The older long absences form only stores the value in its setter, so its
  // title stays plain here and gains "au restaurant" once shown.
  for (const Cas& c : {Cas{"TFEtatPassagesAbsences", "Service", 5, "Absences à la cafétéria"},
                       Cas{"TFEtatPassagesAbsences2", "Service", 3, "Absences au service accès "},
                       Cas{"TFEtatPassagesAbsences2", "Service", 1, "Absences au restaurant"},
                       Cas{"TFEtatPassagesAbsencesLongues2", nullptr, 0, "Absences longues"},
                       Cas{"TFEtatPassagesAbsencesLongues", "Service", 1, "Absences longues"},
                       Cas{"TFEtatPassagesBilanTheorique", "Service", 9, "Bilan théorique au foyer"},
                       Cas{"TFEtatPassagesListeTheorique", "Service", 5, "Liste théorique à la cafétéria"}}) {
    // A missing class must stop the test here, as the pointer is dereferenced two lines below.
    const FabriqueFenetre* fab = TrouverClasseFenetre(U(c.classe));
    ASSERT_NE(fab, nullptr) << c.classe;
    std::unique_ptr<QWidget> w(fab->Creer(0, -1));
    ASSERT_NE(qobject_cast<TFModelEtat*>(w.get()), nullptr) << c.classe;
    // `setProperty` returns true only for a property declared with `Q_PROPERTY`; an unknown name
    // would create a dynamic property and return false. This catches a renamed or dropped property
    // that the menu could no longer set.
    if (c.propriete) EXPECT_TRUE(w->setProperty(c.propriete, c.valeur));
    EXPECT_EQ(w->windowTitle(), U(c.caption)) << c.classe;
  }
}

// Follows one form from opening to a second preview, so the steps build on each other: the
// controls are put back to a detailed report by meal before the first preview, and the second
// relies on the decisions the first one stored.
TEST_F(FormesAbsencesTest, ComputedAbsencesControlsPreviewAndCache) {
  // An old decision, outside the previewed period, for the purge to remove. It is the third row of
  // `ABSENCES`; the school brings two.
  exec(U("insert into ABSENCES (INDIVIDU, JOUR, PRESTATION, ETAT) values (840002, '2025-02-04', 840000, 1)"));
  TFEtatPassagesAbsences2 f;
  // Opening the window deletes nothing: what was never sent to Pronote goes
  // with its first preview.
  EXPECT_FALSE(f.PurgeFaite);
  EXPECT_EQ(compter(U("select count(*) from ABSENCES")), 3);
  f.setProperty("Service", 1);
  // The Pronote screen's properties.
  f.setProperty("Pronote", true);
  // These go through the property system by name, which checks that the setters accept a `QDate`
  // and can be called before the window is shown.
  f.setProperty("DateDebut", EA::Debut());
  f.setProperty("DateFin", QDate(2025, 3, 7));
  EXPECT_TRUE(f.CheckBoxPronote->isChecked());
  f.setProperty("Pronote", false);
  f.show();
  QApplication::processEvents();
  EXPECT_EQ(f.ComboBoxRepas->currentText(), U("Midi"));
  EXPECT_FALSE(f.EditNAbsences->isVisibleTo(&f));
  // "Données cumulées" unticks the detail: the minimum shows, "Repas" and "Date" go.
  f.RadioGroup->SetItemIndex(5);
  // The grouping was moved to index 5 beforehand so that its return to 0 can be seen. `click()` is
  // used rather than `setChecked` because it also emits `clicked`, as a user's click does.
  f.CheckBoxCumul->click();
  EXPECT_FALSE(f.CheckBoxDetail->isChecked());
  EXPECT_TRUE(f.EditNAbsences->isVisibleTo(&f));
  EXPECT_EQ(f.LabelNAbsences->text(), kLibelleMinimum);
  EXPECT_EQ(f.RadioGroup->ItemIndex(), 0);
  for (QRadioButton* b : f.RadioGroup->findChildren<QRadioButton*>())
    EXPECT_EQ(b->isEnabled(), b->text() != U("Repas") && b->text() != U("Date")) << b->text().toStdString();
  // The cumulative box is still ticked at this point, so the minimum is hidden by the detail box
  // alone: it shows only while the detail is off.
  f.CheckBoxDetail->setChecked(true);
  EXPECT_FALSE(f.EditNAbsences->isVisibleTo(&f));
  f.CheckBoxCumul->setChecked(false);
  // The prestation box swaps the combos.
  f.CheckBoxPrestation->setChecked(true);
  EXPECT_TRUE(f.ComboPrestation->isVisibleTo(&f));
  EXPECT_FALSE(f.ComboBoxRepas->isVisibleTo(&f));
  // `findData` returns -1 for a value that is not in the list, so this checks that the school's
  // prestation was loaded into the combo.
  EXPECT_NE(f.ComboPrestation->findData(EA::Prestation), -1);
  f.CheckBoxPrestation->setChecked(false);
  EXPECT_EQ(f.LabelRepas->text(), U("Repas "));

  division(f);
  RenderScreenshot(f, U("etat_absences2.png"));
  const PreparedReport pages = visualiser(f, f.Visualiser);
  EXPECT_TRUE(f.PurgeFaite);
  // The February row is gone although the preview covers another period: the purge is not limited
  // to the dates shown.
  EXPECT_EQ(compter(U("select count(*) from ABSENCES where INDIVIDU = 840002 and JOUR = '2025-02-04'")), 0);
  ASSERT_NE(f.Calcul, nullptr);
  EXPECT_GT(f.Calcul->AppelsMoteur, 0);
  EXPECT_EQ(f.Rapport()->variable(U("Title")).toString(), U("Absences au restaurant"));
  verifier(f, pages, U("Passages/Absences"));
  // The lock went with the preview; a second preview asks the engine nothing.
  EXPECT_EQ(compter(U("select count(*) from LOCK")), 0);
  // The decisions of the first preview are kept in `ABSENCES`, so the same period and division are
  // answered from the table. `AppelsMoteur` reads 0 and not the earlier total, because it counts
  // for the last preview only.
  visualiser(f, f.Visualiser);
  EXPECT_EQ(f.Calcul->AppelsMoteur, 0);
}

// Two obstacles in turn on the same form: a lock held elsewhere, which stops the preview before
// any computation exists, then decisions that fail one by one, which do not stop it.
TEST_F(FormesAbsencesTest, ComputedAbsencesWaitForTheLockAndTellFailedDecisions) {
  TFEtatPassagesAbsences2 f;
  f.show();
  QApplication::processEvents();
  division(f);
  periode(f.DatePanel, QDate(2025, 3, 4), QDate(2025, 3, 4));
  {
    // Another workstation computing.
    TLock autre(U("Absences longues"), GlobalSQLConnection());
    // The row must be added before `Acquire`, and its key is the one the form itself asks for;
    // with another key the two would not exclude each other.
    autre.AddLockRow(kVerrouAbsences, U("0"));
    ASSERT_TRUE(autre.Acquire());
    RecordingUserInteraction ui;
    f.Visualiser->click();
    EXPECT_EQ(ui.texts(), QStringList{kDonneesVerrouillees});
    // `Calcul` is still null, so the lock is tried before the computation is created.
    EXPECT_EQ(f.Calcul, nullptr);
    autre.Release();
  }
  // The hook gets the computation before it runs and replaces its decision, so the outcome depends
  // on the individual alone: Gaston's throws, Emma's answer is the opposite of the others'. The
  // access rules play no part.
  f.PreparerCalcul = [](TCalculAbsences& c) {
    c.Decider = [](int individu, int, const QDate&) {
      if (individu == EA::Gaston) throw Error(U("lock conflict on no wait transaction"));
      return individu != EA::Emma;
    };
  };
  RecordingUserInteraction ui;
  visualiser(f, f.Visualiser);
  // Gaston's two lunches of that Tuesday.
  EXPECT_EQ(ui.lastText(), U("2 décision(s) n'ont pas pu être prise(s) : lock conflict on no wait transaction"));
  // A failed decision leaves no row behind. Were one stored, later previews would take it for a
  // real answer and not ask again.
  EXPECT_EQ(compter(U("select count(*) from ABSENCES where INDIVIDU = 840006")), 0);
}

// The computing forms keep their decisions in ABSENCES: a profile that may
// neither add to the individuals' files nor import computes nothing and
// purges nothing; with either right it computes.
TEST_F(FormesAbsencesTest, TheComputedFormsWriteNothingWithoutTheirRight) {
  exec(U("insert into ABSENCES (INDIVIDU, JOUR, PRESTATION, ETAT) values (840002, '2025-02-04', 840000, 1)"));
  const int avant = compter(U("select count(*) from ABSENCES"));
  ASSERT_EQ(avant, 3);
  Ecole::Droits::AjouterConsultation(*db);
  {
    // The restricted login lasts for this block only, so both forms are created and clicked under
    // it, and it has ended before the loop below opens its own logins.
    LoginConsultation consultation(*db);
    TFEtatPassagesAbsences2 absences;
    EXPECT_FALSE(absences.PurgeFaite);
    absences.show();
    QApplication::processEvents();
    division(absences);
    periode(absences.DatePanel, QDate(2025, 3, 3), QDate(2025, 3, 4));
    TFEtatPassagesAbsencesLongues2 longues;
    longues.show();
    QApplication::processEvents();
    division(longues);
    periode(longues.DatePanel, QDate(2025, 3, 3), QDate(2025, 3, 4));
    int refus = 0;
    // The list's type is spelled out because the two pointers have different classes and no common
    // type would be deduced. The recorder is created inside the loop, so each form's messages are
    // read apart.
    for (TFEtatPassagesListes* f : std::initializer_list<TFEtatPassagesListes*>{&absences, &longues}) {
      RecordingUserInteraction ui;
      // An empty optional means that no preview came up. The refusal has to be the only message,
      // and the row counts afterwards show that neither a decision nor a lock was written.
      EXPECT_FALSE(visualiserGuette(*f).has_value()) << f->objectName().toStdString() << ": previewed";
      EXPECT_EQ(ui.texts(), QStringList{U("Votre profil ne permet pas d'ajouter")}) << f->objectName().toStdString();
      refus += int(ui.texts().size());
    }
    EXPECT_EQ(refus, 2);
    EXPECT_EQ(absences.Calcul, nullptr);
    EXPECT_EQ(longues.Calcul, nullptr);
    EXPECT_EQ(compter(U("select count(*) from ABSENCES")), avant);
    EXPECT_EQ(compter(U("select count(*) from LOCK")), 0);
  }
  // The individuals' files' right to add, or the imports' function (the
  // Pronote exchange opens the form): the decisions are computed and kept.
  for (const auto& [colonne, valeur] : {std::pair<const char*, int>{"FICHE_INDIV", 11}, {"IMPORT", 1}}) {
    SCOPED_TRACE(colonne);
    LoginConsultation droit(*db, {{colonne, valeur}});
    TFEtatPassagesAbsences2 f;
    f.show();
    QApplication::processEvents();
    division(f);
    periode(f.DatePanel, QDate(2025, 3, 3), QDate(2025, 3, 4));
    visualiser(f, f.Visualiser);
    ASSERT_NE(f.Calcul, nullptr);
    // Five absences on Monday 3 March and four on Tuesday 4 March.
    EXPECT_EQ(f.Lignes.RecordCount(), 9);
    EXPECT_GT(compter(U("select count(*) from ABSENCES")), avant);
    // Removes what this pass computed. Otherwise the rows of the first right would still be there
    // in the second pass and the count would exceed `avant` without anything being computed.
    exec(U("delete from ABSENCES where JOUR >= '2025-03-03'"));
  }
}

// Names, division, regime, status and meal as long as their columns: each
// absence report prints them whole, on more lines when they need them.
TEST_F(FormesAbsencesTest, TheAbsenceReportsPrintTheLongestNamesWhole) {
  // The texts are lengthened before any form is created, so the forms' lists and reports both read
  // the long values.
  nomsLongs();
  // The row count is checked against the export dataset, then the printed text against cut values.
  // Requiring `lus.lus` to be above 0 keeps an empty report from passing as one with nothing cut.
  // The fatal assertion leaves this lambda only, and the blocks after it still run.
  const auto lire = [&](TFModelEtat& f, QPushButton* bouton, int lignes) {
    const PreparedReport pages = visualiser(f, bouton);
    ASSERT_NE(f.GetExportDataSet(), nullptr);
    EXPECT_EQ(f.GetExportDataSet()->RecordCount(), lignes);
    const TextesLus lus = TextesCoupes(pages, true);
    EXPECT_GT(lus.lus, 0) << "no row printed";
    EXPECT_EQ(lus.coupes, QStringList());
  };
  {
    SCOPED_TRACE("Absences");
    TFEtatPassagesAbsences2 f;
    f.show();
    QApplication::processEvents();
    division(f);
    periode(f.DatePanel, QDate(2025, 3, 3), QDate(2025, 3, 4));
    // Monday: Alice, Félix, Gaston, Hélène and Igor; Tuesday: the same but Félix.
    lire(f, f.Visualiser, 9);
  }
  {
    SCOPED_TRACE("Absences longues");
    TFEtatPassagesAbsencesLongues2 f;
    f.show();
    QApplication::processEvents();
    division(f);
    periode(f.DatePanel, EA::Debut(), EA::Fin());
    lire(f, f.Visualiser, 3);
  }
  {
    SCOPED_TRACE("Absences of the database");
    TFEtatPassagesAbsences f;
    f.setProperty("Service", 1);
    f.show();
    QApplication::processEvents();
    division(f);
    periode(f.DatePanel, QDate(2025, 3, 3), QDate(2025, 3, 7));
    lire(f, f.Visualiser, 18);
  }
  {
    SCOPED_TRACE("Older long absences");
    TFEtatPassagesAbsencesLongues f;
    f.setProperty("Service", 1);
    f.show();
    QApplication::processEvents();
    division(f);
    periode(f.DatePanel, EA::Debut(), EA::Fin());
    lire(f, f.Visualiser, 9);
  }
}

// The golden text is compared with the default limit of 14 still in its box; the same form, with
// its division and period still valid, then gets a limit that is not a number.
TEST_F(FormesAbsencesTest, LongAbsencesComputedPreview) {
  TFEtatPassagesAbsencesLongues2 f;
  f.show();
  QApplication::processEvents();
  EXPECT_EQ(f.windowTitle(), U("Absences longues au restaurant"));
  EXPECT_EQ(f.EditMaxAbsences->text(), U("14"));
  division(f);
  periode(f.DatePanel, EA::Debut(), EA::Fin());
  RenderScreenshot(f, U("etat_absences_longues2.png"));
  const PreparedReport pages = visualiser(f, f.Visualiser);
  EXPECT_EQ(f.Lignes.RecordCount(), 3);
  verifier(f, pages, U("Passages/AbsencesLongues"));
  // Not a whole number: the conversion error, before any lock.
  f.EditMaxAbsences->setText(U("quatorze"));
  RecordingUserInteraction ui;
  f.Visualiser->click();
  // One message and no row in `LOCK`: the limit is converted before the lock is taken, so a typing
  // mistake cannot hold up other workstations.
  EXPECT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(compter(U("select count(*) from LOCK")), 0);
}

TEST_F(FormesAbsencesTest, OlderLongAbsencesReleaseTheirLockWhateverHappens) {
  TFEtatPassagesAbsencesLongues f;
  f.setProperty("Service", 1);
  f.show();
  QApplication::processEvents();
  EXPECT_EQ(f.windowTitle(), U("Absences longues au restaurant"));
  // The two -1 differ: the first is the data looked for, the second is what `findData` returns
  // when nothing matches. This report always needs one meal, and the next line checks that meal 2
  // is preselected.
  EXPECT_EQ(f.ComboBoxRepas->findData(-1), -1);  // no "Tous"
  EXPECT_EQ(f.ComboBoxRepas->currentData().toInt(), 2);
  division(f);
  periode(f.DatePanel, EA::Debut(), EA::Fin());
  f.RadioGroup->SetItemIndex(4);
  RenderScreenshot(f, U("etat_absences_longues.png"));
  visualiser(f, f.Visualiser);
  QStringList runs;
  DataSet& d = *f.GetExportDataSet();
  // `First()` rewinds the dataset, as the preview has already read it. Each run becomes
  // "NOM:NOMBRE", so that the last one, "ABSENT:20", checks both the order of the rows and the
  // length of the run.
  for (d.First(); !d.Eof(); d.Next())
    runs << d.FieldByName(U("NOM")).AsString() + U(":") + d.FieldByName(U("NOMBRE")).AsString();
  EXPECT_EQ(runs.size(), 9);
  EXPECT_EQ(runs.last(), U("ABSENT:20"));
  EXPECT_EQ(compter(U("select count(*) from LOCK")), 0);
  // A failure once the lock is taken (here the template is missing): the
  // lock row goes all the same (it stayed five minutes, barring every
  // workstation).
  ini->DebugEtatPath = U("/nonexistent");
  RecordingUserInteraction ui;
  f.Visualiser->click();
  EXPECT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(compter(U("select count(*) from LOCK")), 0);
}

// Unlike the computed form, this one reads rows already in the database, so there is no purge or
// engine to check: what counts is the detail rule, the lock and the rows.
TEST_F(FormesAbsencesTest, DatabaseMealAbsencesPreview) {
  TFEtatPassagesAbsences f;
  f.setProperty("Service", 1);
  f.show();
  QApplication::processEvents();
  EXPECT_EQ(f.windowTitle(), U("Absences au restaurant"));
  f.RadioGroup->SetItemIndex(4);
  f.CheckBoxDetail->setChecked(false);
  // Unticking the detail drops grouping 4 back to 0. Ticking it again just below makes the preview
  // a detailed one.
  EXPECT_EQ(f.RadioGroup->ItemIndex(), 0);
  f.CheckBoxDetail->setChecked(true);
  division(f);
  periode(f.DatePanel, QDate(2025, 3, 3), QDate(2025, 3, 7));
  RenderScreenshot(f, U("etat_absences.png"));
  {
    TLock autre(U("Absences"), GlobalSQLConnection());
    // The key differs from the one the computed absences use, `kVerrouAbsences`: a test lock on
    // that other key would not stop this form.
    autre.AddLockRow(kVerrouHAcces, U("0"));
    ASSERT_TRUE(autre.Acquire());
    RecordingUserInteraction ui;
    f.Visualiser->click();
    EXPECT_EQ(ui.texts(), QStringList{kDonneesVerrouillees});
    autre.Release();
  }
  visualiser(f, f.Visualiser);
  int n = 0;
  DataSet& d = *f.GetExportDataSet();
  for (d.First(); !d.Eof(); d.Next()) ++n;
  EXPECT_EQ(n, 18);
  EXPECT_FALSE(f.Rapport()->variable(U("CumulAbsence")).toBool());
  EXPECT_EQ(compter(U("select count(*) from LOCK")), 0);
}

// "Jour": the summary is of the weekday chosen in its list, and says so,
// whatever date the (disabled) date field still holds.
TEST_F(FormesAbsencesTest, TheoreticalSummaryOfAWeekdayIsNamedByThatWeekday) {
  // The date is set to a Thursday first and the weekday to Tuesday afterwards, so the two
  // disagree. A summary that took its day name from the date field would say "jeudi" and fail.
  TFEtatPassagesBilanTheorique f;
  f.setProperty("Service", 1);
  f.show();
  QApplication::processEvents();
  f.RadioButtonDate->click();
  f.DMIdateEdit->SetDate(DateTime::fromQDate(QDate(2025, 3, 6)));  // a Thursday
  // The change handler is called directly, so the test does not depend on `SetDate` raising it.
  f.DMIdateEditChange();
  f.RadioButtonJour->click();
  // The list starts on Monday at index 0, which puts Tuesday at 1.
  f.ComboJour->setCurrentIndex(1);  // mardi
  f.ComboRepas->setCurrentIndex(0);
  division(f);
  ASSERT_TRUE(f.Charger());
  QSet<QString> jours;
  int lignes = 0;
  for (f.Lignes.First(); !f.Lignes.Eof(); f.Lignes.Next()) {
    jours.insert(f.Lignes.FieldByName(U("joursem")).AsString());
    ++lignes;
  }
  EXPECT_GT(lignes, 0);
  // A set keeps each name once, so this holds only if every row carries "mardi".
  EXPECT_EQ(jours, QSet<QString>{U("mardi")});
}

TEST_F(FormesAbsencesTest, TheoreticalSummaryAndList) {
  {
    TFEtatPassagesBilanTheorique f;
    f.setProperty("Service", 1);
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.windowTitle(), U("Bilan théorique au restaurant"));
    EXPECT_EQ(f.ComboRepas->itemText(0), U("repas non défini"));
    f.RadioButtonDate->click();
    f.DMIdateEdit->SetDate(DateTime::fromQDate(QDate(2025, 3, 6)));
    f.DMIdateEditChange();
    // The weekday list follows the date: 6 March 2025 is a Thursday.
    EXPECT_EQ(f.ComboJour->currentText(), U("jeudi"));
    EXPECT_EQ(f.LibelleJour(), U("Date jeudi 6 mars 2025"));
    f.RadioButtonPeriode->click();
    EXPECT_TRUE(f.DatePanel->isVisibleTo(&f));
    EXPECT_FALSE(f.ComboJour->isVisibleTo(&f));
    // Friday 7 to Tuesday 11 March spans a weekend, so only three of the five days count: Friday,
    // Monday and Tuesday.
    periode(f.DatePanel, QDate(2025, 3, 7), QDate(2025, 3, 11));
    f.ComboRepas->setCurrentIndex(0);
    f.CheckBoxRegime->setChecked(true);
    division(f);
    RenderScreenshot(f, U("etat_bilan_theorique.png"));
    const PreparedReport pages = visualiser(f, f.Visualiser);
    EXPECT_EQ(f.Lignes.RecordCount(), 25);
    verifier(f, pages, U("Passages/BilanTheorique"));
    // A weekend: nothing to show.
    periode(f.DatePanel, QDate(2025, 3, 8), QDate(2025, 3, 9));
    // Saturday 8 and Sunday 9 March hold no weekday, so `Charger` returns false. It is called
    // directly because only its result matters here.
    EXPECT_FALSE(f.Charger());
  }
  TFEtatPassagesListeTheorique f;
  f.setProperty("Service", 1);
  f.show();
  QApplication::processEvents();
  // The first entry does not read the same in the two forms: "repas non défini" in the summary,
  // "repas non filtré" in the list.
  EXPECT_EQ(f.ComboRepas->itemText(0), U("repas non filtré"));
  f.RadioButtonDate->click();
  f.DMIdateEdit->SetDate(DateTime::fromQDate(QDate(2025, 3, 10)));
  division(f);
  RenderScreenshot(f, U("etat_liste_theorique.png"));
  const PreparedReport pages = visualiser(f, f.Visualiser);
  verifier(f, pages, U("Passages/ListeTheorique"));
}

// Names, first names, divisions, regimes, statuses and meals as long as
// their columns (the access rules left as they are): the meal absences and
// the theoretical list print every value whole, a long one on more lines.
TEST_F(FormesAbsencesTest, AbsencesAndTheoreticalListPrintTheLongestValuesWhole) {
  using Ecole::ValeursLongues::Texte;
  // Builds an SQL literal of `n` characters. Quotes are doubled after the text is made, so the
  // stored value keeps its full length; undoubled, one apostrophe would end the literal early.
  auto texte = [](int n) { return U("'") + Texte(n).replace(U("'"), U("''")) + U("'"); };
  // These updates have no `where`, so every row gets the long text and any individual printed will
  // do. That is why no division is selected in this test.
  exec(U("update INDIVIDU set NOM = ") + texte(50) + U(", PRENOM = ") + texte(100));
  exec(U("update DIVISION set DESIGNATION = ") + texte(40));
  exec(U("update REGIME set DESIGNATION = ") + texte(50));
  exec(U("update STATUT set DESIGNATION = ") + texte(50));
  exec(U("update REPAS set DESIGNATION = ") + texte(25));
  int etats = 0;
  // `etats` goes up only after a report has been previewed and read, and the final check of 2
  // shows that both were.
  auto lire = [&](TFModelEtat& f, QPushButton* bouton, const char* nom) {
    SCOPED_TRACE(nom);
    const TextesLus lus = TextesCoupes(visualiser(f, bouton));
    EXPECT_GT(lus.lus, 0) << "no row printed";
    EXPECT_EQ(lus.coupes, QStringList());
    ++etats;
  };
  {
    TFEtatPassagesAbsences f;
    f.setProperty("Service", 1);
    f.show();
    QApplication::processEvents();
    periode(f.DatePanel, QDate(2025, 3, 3), QDate(2025, 3, 4));
    lire(f, f.Visualiser, "absences");
  }
  {
    TFEtatPassagesListeTheorique f;
    f.setProperty("Service", 1);
    f.show();
    QApplication::processEvents();
    f.RadioButtonDate->click();
    f.DMIdateEdit->SetDate(DateTime::fromQDate(QDate(2025, 3, 10)));
    lire(f, f.Visualiser, "liste théorique");
  }
  EXPECT_EQ(etats, 2);
}

}  // namespace
