// The history reports run as the user runs them, on the school with its
// history (platform/testing/school_historiques.h): the validated sheets'
// accounts, the modified and the deleted movements, one individual's
// history, each template previewed and its text compared with its golden
// text, its fixture written from what the form bound.
#include "reports/finance/etats_historiques_forms.h"
#include "aids/quotient_familial_params.h"
#include "app/session/dm_login.h"
#include "app/window_classes.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/school_historiques.h"
#include "platform/testing/school_valeurs_longues.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/framework/formes_etats_test_support.h"
#include "reports/framework/fenetres_etats.h"
#include "reports/framework/textes_coupes_test_support.h"
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>
#include <optional>

namespace {
namespace EH = Ecole::HistoriquesFinances;

// Each test gets the school with its history rows and sheet validation switched on. Both are
// written before demarrerConnecte, so the session starts with them in place. A test that needs
// another setting updates the table itself, then makes a new form.
class FormsHistoriquesTest : public FormesEtatsTest {
protected:
  void SetUp() override {
    FormesEtatsTest::SetUp();
    EH::Ajouter(*db);
    exec(U("update PARAM_APPLI set FQE_VALIDER = 1"));
    demarrerConnecte();
  }
  // Hides the base's montrer, which it calls first, then sets the period to the history's own
  // dates so that a preview finds its rows. The panel is looked up by object name because the
  // forms share no base member for it.
  void montrer(TFModelEtat& f, const char* png) {
    FormesEtatsTest::montrer(f);
    periode(f.findChild<TZylDateBetweenPanel*>(U("DateBetweenPanel")), EH::Debut, EH::Fin);
    photographier(f, png);
  }
  // The family quotient settings are released before the base tears down, so values loaded in one
  // test do not carry over to the next.
  void TearDown() override {
    TQuotientfamilialParams::Liberer();
    FormesEtatsTest::TearDown();
  }
  LocaleScope locale;
  SkinProgramme skin;
};

// The registry is emptied first, so a class can be found here just because
// EnregistrerFenetresEtats registered it.
TEST_F(FormsHistoriquesTest, TheMenuOpensEachReport) {
  OublierClassesFenetres();
  EnregistrerFenetresEtats();
  for (const char* classe :
       {"TFEtatFinancesFicheQuotidienne_Modif", "TFEtatFinancesModificationMouvements", "TFEtatGeneralHistoriqueFiche"}) {
    const FabriqueFenetre* fab = TrouverClasseFenetre(U(classe));
    ASSERT_NE(fab, nullptr) << classe;
    EXPECT_EQ(fab->Genre, GenreFenetre::Dialogue);
  }
  std::unique_ptr<QWidget> w(TrouverClasseFenetre(U("TFEtatFinancesModificationMouvements"))->Creer(0, -1));
  // setProperty returns true for a property declared with Q_PROPERTY and false for a name it has
  // to create, so this checks the declaration as well. It comes before show because the title
  // expected below depends on it.
  EXPECT_TRUE(w->setProperty("Suppression", true));
  w->show();
  QApplication::processEvents();
  EXPECT_EQ(w->windowTitle(), U("Suppression mouvements"));
}

// Account 1 shows the sum being checked: 100 before, a change of -20, 80 after.
TEST_F(FormsHistoriquesTest, TheValidatedSheetsAccountsAndTheirChanges) {
  TFEtatFinancesFicheQuotidienne_Modif f;
  montrer(f, "etat_modifications_fqe.png");
  EXPECT_TRUE(f.ValidationActive);
  EXPECT_TRUE(f.PanelNumFQE->isVisibleTo(&f));
  f.EditNumFQE->setValue(EH::Feuille);
  const std::optional<PreparedReport> p = visualiserGuette(f);
  ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
  ASSERT_TRUE(f.CompteCDS.Locate(U("compteID"), 1));
  EXPECT_EQ(f.CompteCDS.FieldByName(U("MontantOld")).AsMoney().toString(), U("100"));
  EXPECT_EQ(f.CompteCDS.FieldByName(U("DeltaMontant")).AsMoney().toString(), U("-20"));
  EXPECT_EQ(f.CompteCDS.FieldByName(U("montant")).AsMoney().toString(), U("80"));
  EXPECT_EQ(f.CDSModif.RecordCount(), 3);
  // The sheet chosen in EditNumFQE must close the selections text; EH::Feuille is sheet 7.
  EXPECT_TRUE(f.Rapport()->variable(U("Selections")).toString().endsWith(U("Numéro FQE : 7")));
  verifier(*p, U("Finances/FicheQuotidienne_modif"));

  // Without validation the sheet number is hidden and every receipt counts.
  exec(U("update PARAM_APPLI set FQE_VALIDER = 0"));
  // A second form is made after the update, so it takes the new setting whether it reads it when
  // built or when shown.
  TFEtatFinancesFicheQuotidienne_Modif g;
  montrer(g, "etat_modifications_fqe_sans_validation.png");
  EXPECT_FALSE(g.PanelNumFQE->isVisibleTo(&g));
  ASSERT_TRUE(visualiserGuette(g).has_value());
  ASSERT_TRUE(g.CompteCDS.Locate(U("compteID"), 4));
  EXPECT_EQ(g.CompteCDS.FieldByName(U("montant")).AsMoney().toString(), U("20"));
}

// One class serves both reports; the Suppression property alone separates the two halves of this
// test.
TEST_F(FormsHistoriquesTest, ModifiedAndDeletedMovements) {
  TFEtatFinancesModificationMouvements f;
  montrer(f, "etat_modification_mouvements.png");
  EXPECT_EQ(f.windowTitle(), U("Modification mouvements"));
  EXPECT_TRUE(f.ListBox5->GetIDs().contains(U("Chèque")));
  std::optional<PreparedReport> p = visualiserGuette(f);
  ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
  EXPECT_EQ(f.DataSDS.RecordCount(), 3) << "the versions of the changed receipt";
  verifier(*p, U("Finances/ModificationMouvements"));

  TFEtatFinancesModificationMouvements s;
  // Set before the form is shown, as the window title checked below follows it.
  s.SetSuppression(true);
  montrer(s, "etat_suppression_mouvements.png");
  EXPECT_EQ(s.windowTitle(), U("Suppression mouvements"));
  ASSERT_TRUE(visualiserGuette(s).has_value());
  // An ASSERT, since the next line reads the current record and needs one to exist.
  ASSERT_EQ(s.DataSDS.RecordCount(), 1);
  EXPECT_EQ(s.DataSDS.FieldByName(U("PIECE")).AsInteger(), EH::RecuSupprime);
}

TEST_F(FormsHistoriquesTest, AnIndividualsHistory) {
  // The aids of the passages are shown with the OGIL family quotient.
  exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 1, USE_QUOTIENT_FAMILIAL_OGIL = 1"));
  TQuotientfamilialParams::Liberer();
  TFEtatGeneralHistoriqueFiche f;
  // Stands in for the picker, so the history is that of individual 1 without any selection on
  // screen.
  f.IndividuChoisi = [] { return 1; };
  montrer(f, "etat_historique_fiche.png");
  // Both parts off: told, nothing else.
  f.CheckBoxPresences->setChecked(false);
  f.CheckBoxMouvements->setChecked(false);
  f.Visualiser->click();
  EXPECT_EQ(ui.lastText(), U("Vous devez séléctionner \"Présences\" ou/et \"Mouvements\""));
  // No preview has run on this form yet, so a null report shows that the refusal came before a
  // template was loaded.
  EXPECT_EQ(f.Rapport(), nullptr);
  f.CheckBoxPresences->setChecked(true);
  f.CheckBoxMouvements->setChecked(true);
  const std::optional<PreparedReport> p = visualiserGuette(f);
  ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
  EXPECT_EQ(f.DataSDS.RecordCount(), 1);
  // The refused passage left out, the forced one in, the aided one at 0.
  QStringList montants;
  // PresencesSDS is read again for each individual; with one individual in DataSDS it still holds
  // his passages after the run.
  for (f.PresencesSDS.First(); !f.PresencesSDS.Eof(); f.PresencesSDS.Next())
    montants << f.PresencesSDS.FieldByName(U("montant")).AsMoney().toString();
  EXPECT_EQ(montants, (QStringList{U("3.4"), U("3.4"), U("0")}));
  verifier(*p, U("General/HistoriqueFiche"));
}

// The school of the longest values (names, labels, modes and accounts as
// long as their columns allow, amounts at their largest): each history
// report prints every value whole.
TEST_F(FormsHistoriquesTest, EveryReportPrintsTheLongestValuesWhole) {
  Ecole::ValeursLongues::Remplir(*db);
  // Runs one form over two centuries so that no row falls outside the period. It calls the base's
  // montrer, which skips the fixture's own period and the screenshot. A failed ASSERT leaves just
  // this lambda, so the remaining reports are still tried.
  const auto lire = [&](TFModelEtat& f) {
    FormesEtatsTest::montrer(f);
    periode(f.findChild<TZylDateBetweenPanel*>(U("DateBetweenPanel")), QDate(1900, 1, 1), QDate(2099, 12, 31));
    const std::optional<PreparedReport> p = visualiserGuette(f);
    ASSERT_TRUE(p.has_value()) << ui.texts().join(U("\n")).toStdString();
    const TextesLus lus = TextesCoupes(*p);
    // Without this check an empty report would pass the next one, having no text to cut.
    EXPECT_GT(lus.lus, 0) << "no row printed";
    EXPECT_EQ(CoupesHorsMontants(lus), QStringList());  // amounts of eight digits apart
  };
  {
    SCOPED_TRACE("FicheQuotidienne_modif");
    TFEtatFinancesFicheQuotidienne_Modif f;
    lire(f);
  }
  for (bool suppression : {false, true}) {
    // Names the report in any failure message, as both passes share the same lines.
    SCOPED_TRACE(suppression ? "Suppression mouvements" : "Modification mouvements");
    TFEtatFinancesModificationMouvements f;
    f.SetSuppression(suppression);
    lire(f);
  }
  {
    SCOPED_TRACE("HistoriqueFiche");
    TFEtatGeneralHistoriqueFiche f;
    f.IndividuChoisi = [] { return 1; };
    lire(f);
  }
}

}  // namespace
