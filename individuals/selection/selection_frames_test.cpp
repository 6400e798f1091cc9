// The selection frames and their windows under offscreen Qt.
#include "individuals/selection/selection_frames.h"
#include "app/data/cdm_test_support.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class SelectionFramesTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    creer();
  }
};

TEST_F(SelectionFramesTest, WindowWithTheFreeClauseShown) {
  TFormSelectIndivEtabDivRegime f(nullptr, true);
  EXPECT_EQ(f.windowTitle(), U("Sélection d'individus"));
  QTabWidget* pages = f.Frame->Pages;
  ASSERT_EQ(pages->count(), 5);
  EXPECT_EQ(pages->tabText(0), U("Etablissements"));
  EXPECT_EQ(pages->tabText(4), U("Individu"));
  f.Frame->AfficherClauseSQL(U("INDIVIDU.SEXE = 1"));
  ASSERT_EQ(pages->count(), 6);
  EXPECT_EQ(pages->tabText(5), U("Autres"));
  f.Frame->EditClauseSQL->setPlainText(U("INDIVIDU.SEXE = 2"));
  EXPECT_EQ(f.GetSQLCondition(false), U("INDIVIDU.SEXE = 2"));
  // The free clause stays out of the appended condition.
  QString where;
  f.Frame->AppendSQLCondition(where);
  EXPECT_TRUE(where.isEmpty());
  pages->setCurrentIndex(5);
  f.resize(520, 420);
  f.show();
  RenderScreenshot(f, U("individuals_selection_autres.png"));
  pages->setCurrentIndex(2);
  f.Frame->BtnRienSelectionner->click();
  EXPECT_TRUE(f.Frame->Selection().Regimes.Items().IsNoneChecked());
  RenderScreenshot(f, U("individuals_selection_regimes.png"));
  f.close();
}

TEST_F(SelectionFramesTest, FormSelectionAnnulerRestoresAndValiderOnNoneChecksAll) {
  TFrameSelect frame;
  frame.Initialiser(cdm()->RegimeCDS, U("INDIVIDU.regime"), U("Régimes"));
  TZylDatasetCheckListBox* liste = frame.Dialogue()->GetCheckListBox();
  ModalScript script;
  script.then("TFormSelection", [](QWidget* w) {
    auto* d = static_cast<TFormSelection*>(w);
    d->GetCheckListBox()->Items().SetChecked(1, false);
    d->BtnAnnuler->click();
  });
  frame.Selectionner();
  EXPECT_TRUE(liste->IsAllChecked());
  EXPECT_EQ(frame.LabelEtat->text(), U("Tous    "));
  script.then("TFormSelection", [](QWidget* w) {
    auto* d = static_cast<TFormSelection*>(w);
    d->BtnRien->click();
    d->BtnValider->click();
  });
  frame.Selectionner();
  EXPECT_TRUE(liste->IsAllChecked());
  EXPECT_EQ(frame.LabelEtat->text(), U("Tous    "));
  script.then("TFormSelection", [](QWidget* w) {
    auto* d = static_cast<TFormSelection*>(w);
    d->GetCheckListBox()->Items().SetChecked(1, false);
    RenderScreenshot(*d, U("individuals_form_selection.png"));
    d->BtnValider->click();
  });
  frame.Selectionner();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_EQ(frame.LabelEtat->text(), U("Sélection >"));
  EXPECT_TRUE(frame.LabelEtat->font().bold());
  QString where = U("a=1");
  frame.AppendSQLCondition(where);
  EXPECT_TRUE(where.startsWith(U("a=1 AND  (INDIVIDU.regime"))) << where.toStdString();
}

TEST_F(SelectionFramesTest, HostWithTheThreeOneLineFrames) {
  QWidget hote;
  auto* l = new QVBoxLayout(&hote);
  auto* divisions = new TFrameSelect(&hote);
  divisions->Initialiser(cdm()->DivisionCDS, U("INDIVIDU.DIVISION"), U("Divisions"));
  auto* etab = new TFrameSelectIndivEtab(&hote);
  etab->Initialiser();
  auto* un = new TFrameSelectOneIndividuLittle(&hote);
  l->addWidget(divisions);
  l->addWidget(etab);
  l->addWidget(un);
  EXPECT_EQ(un->GetIndividuId(), 0);
  EXPECT_EQ(etab->LabelCaption->text(), U("Etablissement"));
  EXPECT_TRUE(etab->GetSQLCondition(false).isEmpty());
  hote.resize(420, 130);
  hote.show();
  RenderScreenshot(hote, U("individuals_selection_lignes.png"));
}

}  // namespace
