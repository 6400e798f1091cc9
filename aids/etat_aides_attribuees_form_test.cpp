// "Aides attribuées" under offscreen Qt on the school with the report's
// block: both kinds' lists, the report they bind (rows with their computed
// amounts, summaries, variables) and its text against the templates' golden
// files, "Rien à afficher", with pictures of the forms and previews.
#include "aids/etat_aides_attribuees_form.h"
#include "app/session/login_consultation_test_support.h"
#include "platform/testing/school_droits.h"
#include "app/window_classes.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "platform/testing/school_aides_attribuees.h"
#include "platform/testing/school_quotient_aide.h"
#include "aids/quotient_familial_aide.h"
#include "aids/quotient_familial_params.h"
#include "platform/report/report_renderer.h"
#include "platform/testing/pdf_text.h"
#include <QtCore/QTemporaryDir>
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/formes_etats_test_support.h"
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <gtest/gtest.h>

namespace {
namespace A = Ecole::AidesAttribuees;
class EtatAidesAttribueesFormTest : public FormesEtatsTest {
protected:
  void SetUp() override {
    FormesEtatsTest::SetUp();
    if (HasFatalFailure()) return;
    A::Ajouter(*db);
    exec(U("update PARAM_BOURSES set USE_AIDES_POURCENT = 1, USE_AIDE_TICKET_REPAS = 1"));
    demarrerFormes();
    creer();
  }
  void TearDown() override {
    OublierClassesFenetres();
    FormesEtatsTest::TearDown();
  }
  // The block's division over the school year 2024.
  static void selection(TFEtatGeneralAidesAttribuees& f, const char* division) {
    f.listbox2->UnCheckAll();
    f.listbox2->SetIDsCoches(U(division));
    f.DatePanel->EditDebut()->SetDate(DateTime::fromDate(2024, 9, 1));
    f.DatePanel->EditFin()->SetDate(DateTime::fromDate(2025, 8, 31));
  }
  SkinProgramme skin;
};

TEST_F(EtatAidesAttribueesFormTest, BothKindsPrintTheirRowsAndSummaries) {
  EnregistrerFenetreAidesAttribuees();
  ASSERT_NE(TrouverClasseFenetre(U("TFEtatGeneralAidesAttribuees")), nullptr);
  struct Cas {
    int type;
    const char* modele;
    const char* page;  // the quarters' page caption
    const char* png;
  };
  for (const Cas& c : {Cas{1, "General/AidesAttribuees", "Trimestres", "aids_etat_aides_attribuees"},
                       Cas{2, "General/AidesAttribueesProduit", "Produit", "aids_etat_aides_attribuees_produit"}}) {
    TFEtatGeneralAidesAttribuees f;
    f.setProperty("TypeAide", c.type);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_EQ(f.PageControl1->tabText(4), U(c.page));
    EXPECT_EQ(f.RadioGroup->Items().value(4), U(c.page == std::string("Produit") ? "Produit" : "Trimestre"));
    // The products list has its none item; the quarters are three.
    EXPECT_EQ(f.ListBox5->Items().Count(), c.type == 2 ? 4 : 3);
    // No family quotient on the school: no "Tranches" page.
    EXPECT_FALSE(f.PageControl1->isTabVisible(5));
    selection(f, "960000");
    EXPECT_TRUE(SaveScreenshot(f, U(c.png) + U("_form.png")));
    Report* vu = nullptr;
    f.MontrerEtat = [&](Report& r) { vu = &r; };
    f.Visualiser->click();
    ASSERT_NE(vu, nullptr) << ui.texts().join(U("\n")).toStdString();
    EXPECT_EQ(f.GetExportDataSet(), &f.Etat().Detail);
    EXPECT_EQ(vu->variable(U("ticket_repas")).toInt(), c.type == 1 ? 1 : 0);
    VerifierModele(vu->prepare(), QString::fromUtf8(FixtureDe(*vu)), kModeles, U(c.modele));
  }
}

TEST_F(EtatAidesAttribueesFormTest, NothingToShowOutsideTheSelection) {
  TFEtatGeneralAidesAttribuees f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  selection(f, "6");
  ui.shown.clear();
  f.Visualiser->click();
  EXPECT_TRUE(ui.texts().contains(U("Rien à afficher"))) << ui.texts().join(U("|")).toStdString();
}

// The family quotient in use: the "Tranches" page and sort; Visualiser
// first writes the selected individuals' family-quotient aids, then prints
// them with the totals per tranche.
TEST_F(EtatAidesAttribueesFormTest, FamilyQuotientRefreshAndTotalsPerTranche) {
  namespace Q = Ecole::QuotientAide;
  Q::Ajouter(*db);
  TQuotientfamilialParams::Recreer(nullptr, nullptr);
  TQuotientFamilialAide::SetEcrireAidesIndiv(true);
  TFEtatGeneralAidesAttribuees f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  EXPECT_TRUE(f.PageControl1->isTabVisible(5));
  EXPECT_GT(f.ListBox6->Items().Count(), 1);
  // The individuals without tranche.
  EXPECT_EQ(f.ListBox6->Items().ID(0), U("-1"));
  EXPECT_EQ(f.ListBox6->Items().Caption(0), U("Non défini"));
  ASSERT_EQ(f.RadioGroup->Items().last(), U("Tranche"));
  f.RadioGroup->SetItemIndex(int(f.RadioGroup->Items().size()) - 1);
  const QString division = scalar(U("select DIVISION from INDIVIDU where ID = ?"), {Q::Aide}).toString();
  selection(f, division.toLatin1().constData());
  // The refresh dates the aids it writes today.
  f.DatePanel->EditFin()->SetDate(DateTime::fromQDate(QDate::currentDate()));
  const QString quotient = U("select count(*) from AIDE_INDIV where INDIVIDU = ? and PRESTATION_QUOTIENT_F is not null");
  ASSERT_EQ(scalar(quotient, {Q::Aide}).toInt(), 0);
  Report* vu = nullptr;
  f.MontrerEtat = [&](Report& r) { vu = &r; };
  f.Visualiser->click();
  ASSERT_NE(vu, nullptr) << ui.texts().join(U("\n")).toStdString();
  EXPECT_EQ(scalar(quotient, {Q::Aide}).toInt(), 1);
  EXPECT_EQ(vu->variable(U("QF")).toInt(), 1);
  EXPECT_GE(f.Etat().Tranches.RecordCount(), 1);
  QTemporaryDir dossier;
  const QString pdf = dossier.filePath(U("etat.pdf"));
  ReportRenderer::writePdf(vu->prepare(), pdf);
  const QString texte = PdfText(pdf);
  EXPECT_TRUE(texte.contains(U("Totaux par tranche"))) << texte.toStdString();
  EXPECT_TRUE(texte.contains(U("52,50"))) << texte.toStdString();
  TQuotientFamilialAide::SetEcrireAidesIndiv(false);
}

// A consult-only profile views the report: the family-quotient aids are
// computed without being written (its profile may not write the aids, nor
// move their counter), and the report shows what is stored, with no error.
TEST_F(EtatAidesAttribueesFormTest, AConsultOnlyProfileViewsTheReportWithoutWriting) {
  namespace Q = Ecole::QuotientAide;
  Q::Ajouter(*db);
  Ecole::Droits::AjouterConsultation(*db);
  TQuotientfamilialParams::Recreer(nullptr, nullptr);
  TQuotientFamilialAide::SetEcrireAidesIndiv(true);
  const QString aides = U("select count(*) || '/' || coalesce(sum(MONTANT), 0) || '/' || gen_id(AIDE_INDIV, 0) || '/' ||"
                          " (select count(*) from AIDES) from AIDE_INDIV");
  const QString avant = scalar(aides).toString();
  {
    LoginConsultation login(*db);
    TFEtatGeneralAidesAttribuees f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    const QString division = scalar(U("select DIVISION from INDIVIDU where ID = ?"), {Q::Aide}).toString();
    selection(f, division.toLatin1().constData());
    Report* vu = nullptr;
    f.MontrerEtat = [&](Report& r) { vu = &r; };
    f.Visualiser->click();
    EXPECT_NE(vu, nullptr);
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(U("\n")).toStdString();
  }
  EXPECT_EQ(scalar(aides).toString(), avant);
  TQuotientFamilialAide::SetEcrireAidesIndiv(false);
}
}  // namespace
