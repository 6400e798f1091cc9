// "Création de passages" and "Ajouter des repas" on the school's copy under
// the program's skin: a run of each with its result window's text, the
// report's dataset and variables. Pictures in <build>/screenshots.
#include "access/decision_test_support.h"
#include "app/window_classes.h"
#include "finance/calcul_soldes.h"
#include "foundation/ui/skin_test_support.h"
#include "individuals/selection/selection_frames.h"
#include "platform/report/report.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/screenshot.h"
#include "reports/framework/archive_etat_frame.h"
#include "reports/framework/modele_etat_regles.h"
#include "terminals/passages/fenetres_passages.h"
#include "terminals/passages/passages_multiples_forms.h"
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// Gives the forms rules wired to the test's own datasets, and a scripted user whose answers are
// set before each click that asks a question.
class PassagesMultiplesFormsTest : public DecisionTest {
protected:
  void SetUp() override {
    DecisionTest::SetUp();
    exec(U(RepasPayes));
    // Individual 1 already has a passage of prestation 1 on Monday 3 February 2025. It carries a
    // refusal code but is forced, so it counts as valid, and "only those who have not passed"
    // leaves this individual out.
    semer({"insert into PASSAGE (ID, JOUR, HEURE, INDIVIDU, SERVICE, PRESTATION, REFUS, FORCED, IDREPAS) values (12210,"
           " '2025-02-03', '1899-12-30 12:10:00', 1, 1, 1, 3, 1, 2)"});
    // Setting DataSet stops the forms from creating datasets of their own, so the other pointers
    // have to be set here as well.
    regles.DataSet = &q;
    regles.DataSetAux = &aux;
    regles.PassageDataSet = &passages;
    regles.CalculSoldes = &calcul;
  }
  RecordingUserInteraction ui;
  SkinProgramme skin;
  TCalculSoldes calcul;
  TPassagesMultiples regles;
};

TEST_F(PassagesMultiplesFormsTest, CreationRecordsForTheSelectionAndShowsTheResult) {
  TFormPassagesManuels_MultiIndividus f(nullptr, regles);
  QStringList resultat;
  // Takes the lines in place of the result window, which would otherwise open during the test.
  f.AfficherResultat = [&](const QStringList& l) { resultat = l; };
  EXPECT_EQ(f.windowTitle(), U("Création de passages"));
  EXPECT_TRUE(f.CheckBoxNotAlreadyPasser->isChecked());
  EXPECT_EQ(f.editHeure->text(), U("12:00"));
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));

  // No prestation chosen (several exist): refused after the question.
  ASSERT_GT(f.ComboPrestation->count(), 1);
  // The question is asked before the prestation is checked, so a yes is needed to reach the error.
  ui.answers = {MsgButton::Oui};
  f.BtnEnregistrer->click();
  EXPECT_EQ(ui.lastText(), U("Renseigner une prestation"));

  // The free clause of the selection frame's last page.
  f.FrameSelection->Selection().ClauseSQLVisible = true;
  // Three individuals are selected, but individual 1 has the passage inserted in SetUp: only 3 and
  // 4 can be recorded.
  f.FrameSelection->EditClauseSQL->setPlainText(U("INDIVIDU.id in (1, 3, 4)"));
  f.ComboPrestation->setCurrentIndex(f.ComboPrestation->findData(Ecole::Prestation::Dejeuner));
  f.editDate->setDate(QDate(2025, 2, 3));
  // A no has to stop before anything is recorded or shown.
  ui.answers = {MsgButton::Non};
  f.BtnEnregistrer->click();
  EXPECT_EQ(f.ListeEnregistres->count(), 0);
  EXPECT_TRUE(resultat.isEmpty());

  ui.answers = {MsgButton::Oui};
  f.BtnEnregistrer->click();
  // The count comes first, then one line for each recorded individual. Two lines for three
  // selected individuals show that the box "not already passed" was applied.
  EXPECT_EQ(resultat, (QStringList{U("Nombre de passages enregistrés : 2"), U("OK : 1003 - DUPONT Chloé"),
                                   U("OK : 1004 - DUPONT Nathan")}));
  EXPECT_EQ(f.ListeEnregistres->count(), 2);
  ASSERT_TRUE(SaveScreenshot(f, U("passages_multiples_creation.png")));

  // Again: everybody has passed now.
  ui.answers = {MsgButton::Oui};
  // Individuals 3 and 4 got their passage in the previous run and 1 had one from the start. The
  // selection comes out empty, which gives the message instead of a result.
  f.BtnEnregistrer->click();
  EXPECT_EQ(ui.lastText(), U("Aucun passage enregistré"));
}

// An hour that is not one (out of range, or half typed) is refused with
// nothing written, instead of every passage recorded at midnight.
TEST_F(PassagesMultiplesFormsTest, AWrongHourIsRefusedBeforeAnyPassage) {
  TFormPassagesManuels_MultiIndividus f(nullptr, regles);
  f.AfficherResultat = [](const QStringList&) {};
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  f.FrameSelection->Selection().ClauseSQLVisible = true;
  f.FrameSelection->EditClauseSQL->setPlainText(U("INDIVIDU.id in (1, 3, 4)"));
  f.ComboPrestation->setCurrentIndex(f.ComboPrestation->findData(Ecole::Prestation::Dejeuner));
  f.editDate->setDate(QDate(2025, 2, 3));
  // The baseline for the whole loop: neither wrong hour may add a passage to it.
  const int avant = passagesEcrits();
  // The first value has its four digits but is out of range, the second lacks a digit. They cover
  // the two ways an hour can get past the input mask.
  for (const QString& heure : {U("25:90"), U("12:3")}) {
    SCOPED_TRACE(heure.toStdString());
    f.editHeure->setText(heure);
    // The confirmation comes before the hour is read, so each turn has to answer it.
    ui.answers = {MsgButton::Oui};
    f.BtnEnregistrer->click();
    EXPECT_EQ(passagesEcrits(), avant);
    EXPECT_TRUE(ui.lastText().contains(U("n'est pas une heure correcte"))) << ui.lastText().toStdString();
  }
}

TEST_F(PassagesMultiplesFormsTest, MissingMealsAreListedPrintedAndAdded) {
  TFormAjouterPassages f(nullptr, regles);
  // Reads the report template from the sample folder, so the test does not depend on the
  // workstation's settings.
  f.DossierEtats = U(VARNOKE_REPORT_SAMPLES);
  QStringList resultat;
  // -1 tells a report that was never shown from one shown with an empty list.
  int lignesEtat = -1;
  QString titre, tri, selections;
  // The variables and the row count are read at the moment of display, once the form has opened
  // the list and bound the template.
  f.MontrerEtat = [&](Report& etat) {
    lignesEtat = f.Liste.RecordCount();
    titre = etat.variable(U("Title")).toString();
    tri = etat.variable(U("Tri")).toString();
    selections = etat.variable(U("Selections")).toString();
  };
  f.AfficherResultat = [&](const QStringList& l) { resultat = l; };
  EXPECT_EQ(f.windowTitle(), U("Ajouter des repas"));
  // The meal with id 2 is preselected by the form, and the selection text further down shows it as
  // "Midi".
  EXPECT_EQ(f.Repas(), 2);
  // Changing the date has to move the disabled day box by itself.
  f.ZyldateEdit->setDate(QDate(2025, 2, 3));
  EXPECT_EQ(f.ZylComboBoxJour->currentText(), U("lundi"));
  EXPECT_FALSE(f.ZylComboBoxJour->isEnabled());
  // Button ids are the rows of the sort table, so 2 must give both the columns checked next and
  // the caption "Division" in the report.
  f.RadioGroup->button(2)->setChecked(true);  // "Division"
  EXPECT_EQ(f.Ordre(), U("5,3,4,8"));
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));

  f.BtnVisualiser->click();
  EXPECT_GT(lignesEtat, 5);
  EXPECT_EQ(titre, U("Ajouter des repas"));
  EXPECT_EQ(tri, U("Division"));
  EXPECT_TRUE(selections.startsWith(U("Sélections\r\n"))) << selections.toStdString();
  EXPECT_TRUE(selections.endsWith(U("Repas : Midi\r\nDate lundi 3 février 2025"))) << selections.toStdString();

  // Taken after the listing and before the adding, so that the difference is exactly what the
  // click wrote.
  const int avant = passagesEcrits();
  ui.answers = {MsgButton::Oui};
  f.BtnAjouter->click();
  ASSERT_FALSE(resultat.isEmpty());
  // Refused individuals must leave no passage behind: the table grows by the recorded ones alone.
  EXPECT_EQ(passagesEcrits(), avant + f.Resultat.Enregistres.size());
  EXPECT_EQ(f.LabelEnregistres->text(), QString::number(f.Resultat.Enregistres.size()));
  // With both boxes checked, the part on the refusals opens the text, headed by their number.
  EXPECT_EQ(resultat.value(0), U("PASSAGES NON ENREGISTRES : ") + QString::number(f.Resultat.Refuses.size()));
  EXPECT_TRUE(f.BtnAfficherResultat->isEnabled());
  ASSERT_TRUE(SaveScreenshot(f, U("passages_multiples_ajouter.png")));
  // Listed again: nobody misses the meal who got it.
  f.BtnVisualiser->click();
  // The list is opened afresh, so those who were recorded have dropped out and the refused ones
  // remain. The click on the add button had also listed them, but before adding, hence this
  // separate click.
  EXPECT_EQ(lignesEtat, f.Resultat.Refuses.size());
}

// As the program opens it: its own datasets on the program's connection.
TEST_F(PassagesMultiplesFormsTest, WithoutDatasetsTheFormWorksOnTheProgramsConnection) {
  // Built without rules, so the form has to create its datasets and take the shared balances
  // engine.
  TFormAjouterPassages f;
  f.DossierEtats = U(VARNOKE_REPORT_SAMPLES);
  int lignes = -1;
  f.MontrerEtat = [&](Report&) { lignes = f.Liste.RecordCount(); };
  f.ZyldateEdit->setDate(QDate(2025, 2, 3));
  f.BtnVisualiser->click();
  EXPECT_GT(lignes, 0);
  // An error caught by a guarded slot would show up here as a message, so an empty list means the
  // click went through without one.
  EXPECT_EQ(ui.texts(), QStringList());
}

// The report forms put their archive box and its "..." button in the top
// right corner, over the form: the date, the day and the meal stay clear
// of it, their calendar button too.
TEST_F(PassagesMultiplesFormsTest, TheArchiveBoxCoversNoneOfTheInputs) {
  TFormAjouterPassages f(nullptr, regles);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // The box must have its final size before its position is computed from its geometry and the
  // form's width.
  f.ArchiveEtat_Frame1->adjustSize();
  const auto place = ModeleEtat::PlaceCadreArchive(f.ArchiveEtat_Frame1->geometry(), f.width());
  ASSERT_TRUE(place.has_value());
  const QRect cadre(*place, f.ArchiveEtat_Frame1->size());
  for (QWidget* w : std::initializer_list<QWidget*>{f.ZyldateEdit, f.ZylComboBoxJour, f.ComboBoxRepas, f.PageControl}) {
    SCOPED_TRACE(w->objectName().toStdString());
    // mapTo() puts each input in the form's coordinates, whatever its parent, so that it can be
    // compared with the archive box.
    const QRect r(w->mapTo(&f, QPoint(0, 0)), w->size());
    EXPECT_FALSE(cadre.intersects(r)) << "cadre " << cadre.x() << "," << cadre.y() << " " << cadre.width() << "x"
                                      << cadre.height() << " ; champ " << r.x() << "," << r.y() << " " << r.width()
                                      << "x" << r.height();
  }
}

TEST(PassagesMultiplesFenetres, AreRegisteredAsDialogs) {
  // The classes are looked up by name in a registry, which has to be filled first.
  EnregistrerFenetresPassages();
  for (const char* c : {"TFormPassagesManuels_MultiIndividus", "TFormAjouterPassages"}) {
    SCOPED_TRACE(c);
    const FabriqueFenetre* f = TrouverClasseFenetre(U(c));
    // Stops before the pointer is read in the next check when a class name is not registered.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Genre, GenreFenetre::Dialogue);
  }
}

}  // namespace
