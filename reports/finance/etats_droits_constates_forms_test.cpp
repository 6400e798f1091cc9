// "Droits constatés Zyl" and "Fiches reconstatées" on the receivables
// school, offscreen: the run, its report with its variables and totals,
// the validation question (never in read-only consultation), and the
// previews of the three templates.
#include "reports/finance/etats_droits_constates_forms.h"
#include "app/session/login_consultation_test_support.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/texte_utf8.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "foundation/ui/dataset_list_box.h"
#include "individuals/selection/selection_frames.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/school_droits_constates_zyl.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/framework/formes_etats_test_support.h"
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include "platform/testing/school_valeurs_longues.h"
#include "reports/framework/textes_coupes_test_support.h"
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

namespace {
namespace Dc = Ecole::DroitsConstatesZyl;

// Each test gets the receivables school in a fresh setup, with the forms driven through their real
// buttons and the preview replaced by a callback.
class EtatsDroitsConstatesFormsTest : public FormesEtatsTest {
protected:
  void SetUp() override {
    // The base comes first, since db is dereferenced on the next line.
    FormesEtatsTest::SetUp();
    Dc::Ajouter(*db);
    demarrerModeles();
  }
  void TearDown() override {
    // The registry outlives a single test, so registered classes are forgotten before the base is
    // torn down.
    OublierClassesFenetres();
    FormesEtatsTest::TearDown();
  }
  // Counts the rows held under one workstation name. The validated set sits under the name
  // "<Saved>", so the same helper tells whether a run was validated.
  int lignes(const char* poste) {
    return scalar(S("select count(*) from R_DROITS_CONSTATES_NEW where COMPUTER = ?"), {S(poste)}).toInt();
  }
  LocaleScope locale;
};
}  // namespace

TEST_F(EtatsDroitsConstatesFormsTest, TheRegistryKnowsTheFormsAndTheirMenuValues) {
  EnregistrerFenetresDroitsConstatesZyl();
  for (const char* classe : {"TFEtatRecettesRestaurationDroitsConstatesZyl", "TFEtatReconstatation"}) {
    const FabriqueFenetre* f = TrouverClasseFenetre(S(classe));
    ASSERT_NE(f, nullptr) << classe;
    std::unique_ptr<QWidget> w(f->Creer(0, 0));
    // inherits() compares with the Qt class name, which catches a class registered under another
    // one's name.
    EXPECT_TRUE(w->inherits(classe)) << classe;
  }
  TFEtatRecettesRestaurationDroitsConstatesZyl dc;
  // setProperty returns true only for a property declared with Q_PROPERTY; an undeclared name
  // would become a dynamic property and return false.
  EXPECT_TRUE(dc.setProperty("Reconstatation", true));
  EXPECT_TRUE(dc.Reconstatation);
  TFEtatReconstatation r;
  // Mode is a text that SetMode turns into AvecRO; any text other than this one gives false.
  EXPECT_TRUE(r.setProperty("Mode", S("avecRemisesOrdre")));
  EXPECT_TRUE(r.AvecRO);
}

TEST_F(EtatsDroitsConstatesFormsTest, StatementRunValidatedOnAnswerYes) {
  SkinProgramme skin;
  TFEtatRecettesRestaurationDroitsConstatesZyl f;
  montrer(f, "etat_droits_constates_zyl.png");
  EXPECT_EQ(f.windowTitle(), S("Droits constatés Zyl"));
  // The fixture written from the run names the workstation: one of the test's own.
  f.Calcul().Poste = S("POSTE-1");
  // Ticked after the form is shown, because FormShow is what fills the lists.
  seulement(f.Onglets.ListBox1, Dc::Etablissement);
  Report* r = nullptr;
  int vus = 0;
  QByteArray fixture;
  // Stands in for the preview and runs inside the click, while the datasets are open. Rows must be
  // counted and pages prepared here, since the form closes DataSDS before the click returns.
  f.MontrerEtat = [&](Report& e) {
    r = &e;
    vus = f.DataSDS.RecordCount();
    fixture = FixtureDe(e);
    const PreparedReport pages = e.prepare();
    VerifierModele(pages, QString::fromUtf8(fixture), S(VARNOKE_REPORT_TEMPLATES),
                   S("Recettes/Restauration/BordereauDroitsConstatesZyl"));
  };
  RecordingUserInteraction ui;
  // Queued before the click, as the question is asked during it. The empty queue checked below
  // shows that the answer was used.
  ui.answers.push_back(MsgButton::Oui);
  f.Visualiser->click();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(vus, 4);
  EXPECT_EQ(r->variable(S("Title")).toString(), DroitsConstatesZyl::TitreBordereau);
  EXPECT_EQ(r->variable(S("trimestre")).toString(), S("2° Trimestre 2024 - 2025"));
  EXPECT_EQ(r->variable(S("echelon")).toInt(), 0);
  EXPECT_TRUE(r->variable(S("Selections")).toString().startsWith(S("Sélections\r\n")));
  EXPECT_TRUE(ui.texts().contains(DroitsConstatesZyl::QuestionValider));
  EXPECT_TRUE(ui.answers.empty());
  // Validated: the run's rows are the saved set, none left under the workstation.
  EXPECT_EQ(lignes("<Saved>"), 4);
  // With the four rows now under "<Saved>", a count of 0 elsewhere shows that validation renames
  // the rows and doesn't copy them.
  EXPECT_EQ(scalar(S("select count(*) from R_DROITS_CONSTATES_NEW where COMPUTER <> '<Saved>'")).toInt(), 0);
}

// A profile that may not change the receipts previews the run: the
// validation is not offered (a yes would make it the saved set), and the
// run's rows go.
TEST_F(EtatsDroitsConstatesFormsTest, AProfileThatMayNotChangeTheReceiptsIsNotOfferedTheValidation) {
  Ecole::Droits::AjouterConsultation(*db);
  // Kept as a local so that the restricted login covers the whole click.
  LoginConsultation consultation(*db);
  TFEtatRecettesRestaurationDroitsConstatesZyl f;
  montrer(f);
  f.Calcul().Poste = S("POSTE-1");
  seulement(f.Onglets.ListBox1, Dc::Etablissement);
  int vus = 0;
  f.MontrerEtat = [&](Report&) { vus = f.DataSDS.RecordCount(); };
  RecordingUserInteraction ui;
  // A yes is queued although no question is expected: if it were asked, the run would be saved and
  // the last count would be 4, not 0.
  ui.answers.push_back(MsgButton::Oui);
  f.Visualiser->click();
  EXPECT_EQ(vus, 4);
  EXPECT_FALSE(ui.texts().contains(DroitsConstatesZyl::QuestionValider));
  // Counts without a workstation filter, so it covers both a set saved by mistake and rows left by
  // the run.
  EXPECT_EQ(scalar(S("select count(*) from R_DROITS_CONSTATES_NEW")).toInt(), 0);
}

TEST_F(EtatsDroitsConstatesFormsTest, ReconstatationOnAReadOnlyWorkstationNeverValidates) {
  {
    // A saved set whose Ben differs from what a run gives now.
    TDroitsConstatesZyl dc(*db);
    TSelectionDroitsConstates sel;
    sel.Etablissements = S("INDIVIDU.ETABLISSEMENT = 517000");
    // Uses the calculator directly, without a form, so the saved set comes from the same rules as
    // the run it is later compared with.
    dc.Calculer(sel);
    dc.Valider();
  }
  // One amount of one individual is changed, so Ben alone differs between the saved set and the
  // new run.
  exec(S("update R_DROITS_CONSTATES_NEW set RG1_MONTANT_BRUT = 1 where INDIVIDU = ?"), {Dc::Ben});
  ini->ConsultationSeule = true;
  SkinProgramme skin;
  TFEtatRecettesRestaurationDroitsConstatesZyl f;
  // Set before the form is shown, because FormShow picks the title from it.
  f.Reconstatation = true;
  montrer(f, "etat_reconstatation_zyl.png");
  EXPECT_EQ(f.windowTitle(), S("Reconstatation Zyl"));
  seulement(f.Onglets.ListBox1, Dc::Etablissement);
  Report* r = nullptr;
  QStringList vus;
  f.MontrerEtat = [&](Report& e) {
    r = &e;
    // "<Saved>" is exactly seven characters, so left(7) keeps it whole but may cut a real
    // workstation name. Poste isn't set in this test, hence the second row is checked by its
    // ending alone.
    for (f.DataSDS.First(); !f.DataSDS.Eof(); f.DataSDS.Next())
      vus << f.DataSDS.FieldByName(S("COMPUTER")).AsString().left(7) + S(" ") + f.DataSDS.FieldByName(S("PRENOM")).AsString();
    // The totals cover all four individuals on each side, even though the statement lists just the
    // one who differs.
    EXPECT_EQ(f.TotauxAnciens.FieldByName(S("NOMBRE")).AsInteger(), 4);
    EXPECT_EQ(f.TotauxNouveaux.FieldByName(S("NOMBRE")).AsInteger(), 4);
    ReportRenderer::renderImage(e.prepare(), 1, 100).save(ScreenshotFolder() + S("/apercu_reconstatation_zyl.png"));
  };
  RecordingUserInteraction ui;
  // No answer is queued: in read-only consultation the click has to finish without the validation
  // question.
  f.Visualiser->click();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->variable(S("Title")).toString(), DroitsConstatesZyl::TitreReconstatation);
  // One difference gives two rows, first the saved one, then the one just calculated: 1 individual
  // x 2 versions = 2.
  EXPECT_EQ(vus.size(), 2);
  EXPECT_TRUE(vus.value(0).startsWith(S("<Saved> Ben")));
  EXPECT_TRUE(vus.value(1).endsWith(S(" Ben")));
  EXPECT_FALSE(ui.texts().contains(DroitsConstatesZyl::QuestionValider));
  // Nothing validated: the saved set as it was, the run's rows gone.
  EXPECT_EQ(lignes("<Saved>"), 4);
  // The amount is still the 1 written above, so the new run has not replaced the saved row.
  EXPECT_EQ(scalar(S("select RG1_MONTANT_BRUT from R_DROITS_CONSTATES_NEW where INDIVIDU = ?"), {Dc::Ben}).value<Money>(), Money::fromInt(1));
  EXPECT_EQ(scalar(S("select count(*) from R_DROITS_CONSTATES_NEW")).toInt(), 4);
}

TEST_F(EtatsDroitsConstatesFormsTest, ReconstatedRecordsWithAndWithoutOrders) {
  SkinProgramme skin;
  for (bool avecRO : {false, true}) {
    TFEtatReconstatation f;
    // Set before montrer, as the title depends on it, and again read at the click to choose the
    // template.
    f.AvecRO = avecRO;
    montrer(f, avecRO ? "etat_reconstatation_ro.png" : "etat_reconstatation.png");
    seulement(f.Onglets.ListBox1, Dc::Etablissement);
    const QString modele = avecRO ? S("General/ReconstatationWithRO") : S("General/reconstatation");
    // Without this flag a callback that never ran would skip the template check and the test would
    // still pass.
    bool vu = false;
    f.MontrerEtat = [&](Report& e) {
      vu = true;
      VerifierModele(e.prepare(), QString::fromUtf8(FixtureDe(e)), S(VARNOKE_REPORT_TEMPLATES), modele);
    };
    f.Visualiser->click();
    EXPECT_TRUE(vu);
    EXPECT_EQ(f.DataSDS.RecordCount(), 2);
    // The two records share five detail rows. Detail is filled in RO mode alone, so the other pass
    // doesn't look at it.
    if (avecRO) EXPECT_EQ(f.Detail.RecordCount(), 5);
  }
}

TEST_F(EtatsDroitsConstatesFormsTest, PickedIndividualsAloneAreComputed) {
  SkinProgramme skin;
  TFEtatRecettesRestaurationDroitsConstatesZyl f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // The page is found by its widget, so the test doesn't depend on its position among the tabs.
  const int page = f.Onglets.PageControl->indexOf(f.SelectMultipleIndividuFrame1);
  ASSERT_GE(page, 0);
  EXPECT_EQ(f.Onglets.PageControl->tabText(page), S("Individus"));
  f.Onglets.PageControl->setCurrentIndex(page);
  QApplication::processEvents();
  ASSERT_TRUE(SaveScreenshot(f, S("etat_droits_constates_zyl_individus.png")));
  f.Calcul().Poste = S("POSTE-2");
  // The lists keep the whole school: the picked individual counts alone.
  f.Individus->Items().Add(QString::number(Dc::Ana), S("ANA"));
  const TSelectionDroitsConstates sel = f.Selection();
  EXPECT_EQ(sel.Individus, QList<int>{Dc::Ana});
  QStringList individus;
  f.MontrerEtat = [&](Report&) {
    for (f.DataSDS.First(); !f.DataSDS.Eof(); f.DataSDS.Next()) individus << f.DataSDS.FieldByName(S("NOM")).AsString();
  };
  RecordingUserInteraction ui;
  // Answering no leaves the run unsaved, which the count of 0 under "<Saved>" confirms at the end.
  ui.answers.push_back(MsgButton::Non);
  f.Visualiser->click();
  // Expects a single row although no other list was narrowed. The name is read from the database,
  // and the texts shown to the user are printed on failure.
  EXPECT_EQ(individus, QStringList{scalar(S("select NOM from INDIVIDU where ID = ?"), {Dc::Ana}).toString()}) << ui.texts().join(S("|")).toStdString();
  EXPECT_EQ(lignes("<Saved>"), 0);
}

// The school of the longest values (names, designations and regimes as long
// as their columns allow, amounts at their largest): the receivables and
// the reconstated records print every value whole.
TEST_F(EtatsDroitsConstatesFormsTest, TheLongestValuesArePrintedWhole) {
  // Must precede the forms, which read their lists from the database when they are shown.
  Ecole::ValeursLongues::Remplir(*db);
  SkinProgramme skin;
  int vus = 0;
  const auto lire = [&](Report& e) {
    ++vus;
    const TextesLus lus = TextesCoupes(e.prepare());
    // Zero texts read would also mean zero texts cut, so this keeps an empty report from passing.
    EXPECT_GT(lus.lus, 0) << "no row printed";
    EXPECT_EQ(CoupesHorsMontants(lus), QStringList());  // amounts of eight digits apart
  };
  {
    TFEtatRecettesRestaurationDroitsConstatesZyl f;
    FormesEtatsTest::montrer(f);
    f.MontrerEtat = lire;
    RecordingUserInteraction ui;
    ui.answers.push_back(MsgButton::Non);
    f.Visualiser->click();
  }
  for (bool avecRO : {false, true}) {
    // Names the mode in a failure message, since both passes share the same callback.
    SCOPED_TRACE(avecRO);
    TFEtatReconstatation f;
    f.AvecRO = avecRO;
    FormesEtatsTest::montrer(f);
    f.MontrerEtat = lire;
    f.Visualiser->click();
  }
  // One statement plus two passes of the reconstated records: 1 + 2 = 3 previews, so none was
  // skipped.
  EXPECT_EQ(vus, 3);
}
