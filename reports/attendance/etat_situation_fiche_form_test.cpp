// "Situation fiche" on the balances school, offscreen: the services
// offered, the registry's opening on an individual, the report and its preview.
#include "reports/attendance/etat_situation_fiche_form.h"
#include "app/window_classes.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "platform/base/texte_utf8.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "platform/report_ui/report_preview.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/school_balances_etats.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/framework/formes_etats_test_support.h"
#include "reports/framework/textes_coupes_test_support.h"
#include "platform/testing/school_valeurs_longues.h"
#include "reports/finance/fenetres_soldes.h"
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {
namespace So = Ecole::BalancesEtats;

class EtatSituationFicheFormTest : public FormesEtatsTest {
protected:
  // The base fixture runs first because So::Ajouter writes its balances data into the db that the
  // base provides.
  void SetUp() override {
    FormesEtatsTest::SetUp();
    So::Ajouter(*db);
    demarrerModeles();
  }
  void TearDown() override {
    // Window classes registered by a test are dropped here, so the next test starts without them;
    // the base teardown comes last, mirroring SetUp.
    OublierClassesFenetres();
    FormesEtatsTest::TearDown();
  }
  LocaleScope locale;
};
}  // namespace

TEST_F(EtatSituationFicheFormTest, OpenedByTheRegistryOnTheIndividualWithRestaurantTicked) {
  EnregistrerFenetresSoldes();
  const FabriqueFenetre* fabrique = TrouverClasseFenetre(S("TEtatSituationFicheForm"));
  ASSERT_NE(fabrique, nullptr);
  // The factory hands back a plain QWidget, owned here by the unique_ptr. The qobject_cast below
  // then proves which concrete form the registry built.
  std::unique_ptr<QWidget> w(fabrique->Creer(0, So::Eve));
  auto* f = qobject_cast<TEtatSituationFicheForm*>(w.get());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Individu, So::Eve);
  EXPECT_EQ(f->windowTitle(), S("Situation fiche"));
  f->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
  // Nothing has been clicked yet, so this is the form's own starting selection.
  EXPECT_EQ(f->Services->GetCheckedItems(), QStringList({S("Restauration")}));
  EXPECT_EQ(f->Services->GetUncheckedItems(), QStringList({S("Produits"), S("Cafétéria")}));
}

TEST_F(EtatSituationFicheFormTest, TheSheetOfAnIndividualAndItsPreview) {
  SkinProgramme skin;
  TEtatSituationFicheForm f(nullptr, So::Dan);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  f.Services->CheckAll();
  QApplication::processEvents();
  ASSERT_TRUE(SaveScreenshot(f, S("etat_situation_fiche.png")));
  Report* vu = nullptr;
  // With this hook set, the click hands over the report instead of opening the preview. Only the
  // address is kept, so the checks below rely on the report still being alive after the click
  // returns.
  f.MontrerEtat = [&](Report& r) { vu = &r; };
  f.Visualiser->click();
  ASSERT_NE(vu, nullptr);
  EXPECT_EQ(vu->variable(S("nomprenom")).toString(), S("SOLDE Dan"));
  EXPECT_EQ(f.PMCDS.RecordCount(), 3) << "products, cafeteria, ticket";
  VerifierModele(vu->prepare(), QString::fromUtf8(FixtureDe(*vu)), S(VARNOKE_REPORT_TEMPLATES), S("General/SituationFiche"));
  // Emptying the hook sends the next click to the real preview window.
  f.MontrerEtat = {};
  ModalScript script;
  PreparedReport montre;
  // The step is queued before the click because the modal preview holds click() until it is
  // closed. The prepared report is copied out first, since the window is gone afterwards.
  script.then("ReportPreview", [&](QWidget* w) {
    auto* apercu = static_cast<ReportPreview*>(w);
    montre = apercu->prepared();
    apercu->resize(1000, 700);
    RenderScreenshot(*apercu, S("etat_situation_fiche_apercu.png"));
    apercu->close();
  });
  f.Visualiser->click();
  // Zero pending steps proves that the preview really opened and was handled.
  EXPECT_EQ(script.pending(), 0);
  QTemporaryDir dossier;
  ReportRenderer::writePdf(montre, dossier.path() + S("/situation.pdf"));
  const QString texte = PdfText(dossier.path() + S("/situation.pdf"));
  for (const char* attendu : {"Situation de SOLDE Dan", "Cafétéria", "Restauration ticket", "Produits", "Payé : 5,00"})
    EXPECT_TRUE(texte.contains(S(attendu))) << attendu << "\n" << texte.toStdString();
}

// A name and a first name as long as their columns: the sheet's title and
// its blocks print them whole.
TEST_F(EtatSituationFicheFormTest, TheLongestNameIsPrintedWhole) {
  using Ecole::ValeursLongues::Allonger;
  const QString dan = S("ID = ") + QString::number(So::Dan);
  // The condition on ID limits the change to Dan's row, hence the expected count of 1.
  ASSERT_EQ(Allonger(*db, S("INDIVIDU"), S("NOM"), dan), 1);
  ASSERT_EQ(Allonger(*db, S("INDIVIDU"), S("PRENOM"), dan), 1);
  TEtatSituationFicheForm f(nullptr, So::Dan);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  f.Services->CheckAll();
  Report* vu = nullptr;
  f.MontrerEtat = [&](Report& r) { vu = &r; };
  f.Visualiser->click();
  ASSERT_NE(vu, nullptr);
  // Name and first name are joined by one space, as in "SOLDE Dan": 150 characters from the two
  // lengthened columns plus the space make 151.
  EXPECT_EQ(vu->variable(S("nomprenom")).toString().size(), 151);
  const TextesLus lus = TextesCoupes(vu->prepare(), true);
  // This guards the next check: an empty list of cut texts would prove nothing if hardly any text
  // had been read.
  EXPECT_GT(lus.lus, 3) << "title and blocks";
  EXPECT_EQ(lus.coupes, QStringList());
}
