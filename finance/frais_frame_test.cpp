// The products frame of the division and regime editors, in a small host
// standing for them, offscreen: what the user sees and what a gesture does.
#include "app/data/cdm_test_support.h"
#include "finance/frais_frame.h"
#include "foundation/common/constants.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/currency_edit.h"
#include "foundation/ui/grid_zyl.h"
#include "foundation/ui/zyl_date_edit.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace {
using namespace Ecole;

constexpr int CarteSelf = 1;  // FRAIS 5,00
constexpr int FraisFixe = 3;  // FRAIS 0

class FraisFrameTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    demarrer();
    hote = std::make_unique<QWidget>();
    auto* l = new QVBoxLayout(hote.get());
    frame = new TFraisFrame(hote.get());
    l->addWidget(frame);
    BindToGlobalConnection(liens);
  }
  void TearDown() override {
    hote.reset();
    liens.Close();
    CdmTest::TearDown();
  }
  void charger(int regroupement, int valeur) {
    liens.Close();
    liens.OpenSQL(U(" select * from FRAIS_LIEN where regroupement = ") + QString::number(regroupement) +
                  U(" and valeur = ") + QString::number(valeur) + U(" order by DATE_FRAIS, MONTANT_REEL"));
    frame->Load(liens);
  }
  void choisir(int frais) {
    const int i = frame->FraisLCB->findData(frais);
    ASSERT_GE(i, 0);
    frame->FraisLCB->setCurrentIndex(i);
    emit frame->FraisLCB->activated(i);
  }
  int nombre(const QString& sql, const QVariantList& p = {}) { return scalar(sql, p).toInt(); }
  std::unique_ptr<QWidget> hote;
  TFraisFrame* frame = nullptr;
  TZylClientDataSet liens;
  LocaleScope locale;
};

TEST_F(FraisFrameTest, ShowsTheDivisionsProductsAndTheSelectedRow) {
  charger(2, Division::SecondeA);
  TGridZyl& g = *frame->FraisGrid;
  EXPECT_EQ(g.Title().mid(0, 3), (QStringList{U("Date"), U("Désignation du produit annexe"), U("Montant")}));
  EXPECT_EQ(g.RowCount(), 10);
  EXPECT_EQ(g.Rows(1).mid(0, 4), (QStringList{U("15/11/2024"), U("Voyage à Londres"), U("120,00"), U("1")}));
  EXPECT_TRUE(g.Cells(1, 2).isEmpty());
  EXPECT_EQ(frame->FraisLCB->currentText(), U("Voyage à Londres"));
  EXPECT_EQ(frame->DateDE->Date(), DateTime::fromDate(2024, 11, 15));
  EXPECT_EQ(frame->FraisLCB->itemText(0), U("<Aucun>"));
  frame->SetEdition(true);
  frame->SelectionnerLigne(1);
  choisir(FraisFixe);
  frame->MontantE->setFocus();
  frame->MontantE->selectAll();
  QTest::keyClicks(frame->MontantE, U("32,50"));
  frame->SelectionnerLigne(1);
  hote->resize(700, 360);
  RenderScreenshot(*hote, U("finance_frais_frame.png"));
  EXPECT_EQ(g.Cells(2, 2), U("32,50"));
}

TEST_F(FraisFrameTest, TheCataloguesAmountDecidesWhetherTheAmountIsTyped) {
  charger(3, Regime::Forfait4);
  frame->SetEdition(true);
  choisir(CarteSelf);
  EXPECT_EQ(frame->FraisGrid->Cells(2, 1), U("5,00"));
  EXPECT_FALSE(frame->MontantE->isEnabled());
  frame->SelectionnerLigne(1);
  choisir(FraisFixe);
  EXPECT_TRUE(frame->MontantE->isEnabled());
  EXPECT_EQ(frame->FraisGrid->Cells(1, 2), U("Frais fixe prélèvement"));
}

TEST_F(FraisFrameTest, ANegativeAmountIsAnsweredAndReset) {
  charger(3, Regime::Forfait4);
  frame->SetEdition(true);
  choisir(FraisFixe);
  frame->MontantE->setFocus();
  frame->MontantE->selectAll();
  QTest::keyClicks(frame->MontantE, U("-4"));
  EXPECT_EQ(ui.lastText(), U("Le montant doit être positif !"));
  EXPECT_EQ(frame->Grille().Ligne(0).Montant, Money());
  EXPECT_EQ(frame->MontantE->Valeur(), Money());
}

TEST_F(FraisFrameTest, DeleteKeyAsksOnASavedRowOnlyWhileEditing) {
  charger(2, Division::SecondeA);
  frame->FraisGrid->setFocus();
  QTest::keyClick(frame->FraisGrid, Qt::Key_Delete);
  EXPECT_TRUE(ui.shown.isEmpty());
  EXPECT_EQ(frame->FraisGrid->Cells(1, 1), U("Voyage à Londres"));
  frame->SetEdition(true);
  ui.answers.push_back(MsgButton::Non);
  QTest::keyClick(frame->FraisGrid, Qt::Key_Delete);
  EXPECT_EQ(ui.lastText(), U("Confirmez vous la suppression du produit annexe Voyage à Londres ?"));
  EXPECT_TRUE(frame->FraisSupprimes().isEmpty());
  ui.answers.push_back(MsgButton::Oui);
  QTest::keyClick(frame->FraisGrid, Qt::Key_Delete);
  EXPECT_EQ(frame->FraisSupprimes(), QStringList{U("1")});
  EXPECT_TRUE(frame->FraisGrid->Cells(1, 1).isEmpty());
  frame->Enregistrer(liens, 2, Division::SecondeA);
  EXPECT_EQ(nombre(U("select count(*) from FRAIS_LIEN where REGROUPEMENT = 2 and VALEUR = ?"), {Division::SecondeA}), 0);
}

TEST_F(FraisFrameTest, VerifierSelectsTheFaultyRow) {
  charger(3, Regime::Forfait4);
  frame->SetEdition(true);
  choisir(CarteSelf);
  frame->SelectionnerLigne(1);
  choisir(FraisFixe);
  frame->SelectionnerLigne(0);
  EXPECT_THROW(frame->Verifier(), TSaisieException);
  EXPECT_EQ(frame->FraisGrid->Row(), 2);
}

}  // namespace
