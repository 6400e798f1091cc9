// The windows of the deletion module: "Fiches supprimées" choosing the
// individual to restore, the error lines in the memo window, and the
// dialogs registered by class name.
#include "individuals/suppression/fenetres_suppression.h"
#include "app/data/cdm_test_support.h"
#include "app/window_classes.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/recherche_grid_form.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/data/dataset.h"
#include "individuals/suppression/delete_individu.h"
#include "individuals/suppression/soldes_resto.h"
#include "platform/base/program_state.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

class SoldesVides : public ISoldesResto {
public:
  // Every balance stays at its default, so the backups made here need no balances engine.
  SoldesResto Calculer(int, bool) override { return {}; }
};

// The windows are installed on the reset state with the test data in place, and the class
// registrations are dropped again before the base class tears down.
class FenetresSuppressionTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    ResetProgramState();
    creer();
    InstallerFenetresSuppression();
  }
  void TearDown() override {
    OublierClassesFenetres();
    CdmTest::TearDown();
  }
};

TEST_F(FenetresSuppressionTest, FichesSupprimeesChoosesTheIndividualToRestore) {
  TDeleteIndividuDataMod dm(std::make_unique<SoldesVides>());
  // Two backups give the list two rows, so the test can tell the chosen row from the other one.
  dm.SauvegarderIndividu(Ecole::Supprime::Individu, true);
  dm.SauvegarderIndividu(Ecole::Individu::DAlembertZoe, true);
  ASSERT_FALSE(dm.ErreurSauvegarde());
  ModalScript script;
  // Queued before ChoisirEtRestaurer, because that call is modal and returns only once the window
  // has been answered.
  script.then("TFRechercheGrid", [](QWidget* w) {
    auto* f = static_cast<TFRechercheGrid*>(w);
    EXPECT_EQ(f->windowTitle(), U("Fiches supprimées"));
    RenderScreenshot(*f, U("individuals_fiches_supprimees.png"));
    f->show();
    // Ordered by name: D'ALEMBERT first, then SUPPRIME.
    DataSet* liste = f->DBGrid1->GetDataSet();
    ASSERT_EQ(liste->RecordCount(), 2);
    // The last row is picked rather than the first, so a result that ignored the selection would
    // return the wrong individual.
    liste->Last();
    f->Choisir();
  });
  EXPECT_EQ(dm.ChoisirEtRestaurer(true), Ecole::Supprime::Individu);
  // Nothing left in the script proves that the window really opened.
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where ID = ?"), {Ecole::Supprime::Individu}).toInt(), 1);
  // Of the two backups only the unrestored one remains: 2 - 1 = 1.
  EXPECT_EQ(scalar(U("select count(*) from SUP_INDIVIDU")).toInt(), 1);
}

TEST_F(FenetresSuppressionTest, TheTwoDialogsAreRegistered) {
  for (const char* classe : {"TCIV_creation_fiche_auto_form", "TFMessagesIndividu"}) {
    const FabriqueFenetre* f = TrouverClasseFenetre(QLatin1String(classe));
    // The fatal check ends the test here, before a null pointer is read on the next line.
    ASSERT_NE(f, nullptr) << classe;
    EXPECT_EQ(f->Genre, GenreFenetre::Dialogue);
  }
}

}  // namespace
