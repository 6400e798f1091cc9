// The picker over the search window and the shared individual list, on the
// school's copy: a choice, the search's "Aucun", the frame's "Aucun", the
// hidden combos kept in step, and the WHERE text a report form gets.
#include "app/data/cdm_test_support.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "individuals/recherche/recherche_forms.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/framework/modele_etat_regles.h"
#include "reports/framework/select_indiv_frame.h"
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

class SelectIndivFrameTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    creer();
  }
  // The search window: "Aucun" for its cancel button, then `nom` typed and
  // validated, or cancelled when `nom` is empty.
  static void chercher(ModalScript& script, const QString& nom) {
    script.then("TFRecherche", [nom](QWidget* w) {
      auto* r = static_cast<TFRecherche*>(w);
      EXPECT_EQ(r->BtnAnnuler->text(), U("Aucun"));
      if (nom.isEmpty()) {
        r->BtnAnnuler->click();
        return;
      }
      QTest::keyClicks(r->EditNom, nom);
      r->BtnValider->click();
    });
  }
};

TEST_F(SelectIndivFrameTest, ChoiceNoneAndTheComboBoxes) {
  SkinProgramme skin;
  TSelectIndivFrame f;
  EXPECT_EQ(f.GroupBox1->title(), U("Choisir un seul individu"));
  EXPECT_FALSE(f.DBLBadge->isVisibleTo(&f));
  EXPECT_FALSE(f.DBLNom->isVisibleTo(&f));
  const QStringList listes = {U("INDIVIDU.DIVISION in (1,2)")};

  {
    ModalScript script;
    chercher(script, U("dup"));
    f.BtnSearchIndividu->click();
    EXPECT_EQ(script.pending(), 0);
  }
  EXPECT_EQ(f.GetIdIndividu(), Ecole::Individu::DupontChloe);
  EXPECT_EQ(f.EditBadge->text(), U("1003"));
  EXPECT_EQ(f.EditNom->text(), U("DUPONT Chloé"));
  EXPECT_TRUE(f.findChildren<TFRecherche*>().isEmpty());  // the window went with the search
  EXPECT_EQ(ModeleEtat::ClauseWhere({}, listes, f.GetIdIndividu()),
            U(" where INDIVIDU.id = ") + QString::number(Ecole::Individu::DupontChloe));
  f.resize(380, f.sizeHint().height());
  RenderScreenshot(SkinProgramme::Habiller(f), U("reports_select_indiv_frame.png"));

  // The search's "Aucun" clears the choice.
  {
    ModalScript script;
    chercher(script, QString());
    f.BtnSearchIndividu->click();
    EXPECT_EQ(script.pending(), 0);
  }
  EXPECT_EQ(f.GetIdIndividu(), 0);
  EXPECT_EQ(f.EditBadge->text(), QString());
  EXPECT_EQ(f.EditNom->text(), QString());
  EXPECT_EQ(ModeleEtat::ClauseWhere({}, listes, f.GetIdIndividu()), U(" where ") + listes.first());

  // The combos, shown by a form, follow one another and move the list.
  f.ChargerListes();
  ASSERT_EQ(f.DBLNom->itemText(0), U("<Aucun>"));
  f.DBLNom->setCurrentIndex(f.DBLNom->findData(Ecole::Individu::DurandManon));
  EXPECT_EQ(f.GetIdIndividu(), Ecole::Individu::DurandManon);
  EXPECT_EQ(f.DBLBadge->currentData().toInt(), Ecole::Individu::DurandManon);
  EXPECT_EQ(f.DBLBadge->currentText(), U("1009"));
  EXPECT_EQ(cdm()->ListIndividuCDS.FieldByName(U("ID")).AsInteger(), Ecole::Individu::DurandManon);
  EXPECT_EQ(f.EditNom->text(), U("DURAND Manon"));
  // The frame's "Aucun".
  f.ButtonAucun->click();
  EXPECT_EQ(f.GetIdIndividu(), 0);
  EXPECT_EQ(f.DBLBadge->currentIndex(), 0);
  EXPECT_EQ(f.EditNom->text(), QString());
}

// The report window closed (the frame and its search gone with it) while
// the search shows: the frame's click ends without touching what is gone.
TEST_F(SelectIndivFrameTest, WindowClosedWhileTheSearchShows) {
  auto* hote = new QWidget;
  auto* f = new TSelectIndivFrame(hote);
  QPointer<TSelectIndivFrame> vivant(f);
  hote->show();
  ModalScript script;
  script.then("TFRecherche", [&](QWidget*) { delete hote; });
  f->BtnSearchIndividu->click();
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(vivant.isNull());
}

}  // namespace
