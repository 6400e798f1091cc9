// "Messages des individus" under offscreen Qt: the steps enabled by the
// first display, the filters, the 254 rule at each key, the selection
// emptied, and a picture of a filtered list.
#include "individuals/messages/messages_individus_form.h"
#include "app/data/cdm_test_support.h"
#include "app/window_classes.h"
#include "foundation/data/zyl_client_dataset.h"
#include "individuals/suppression/soldes_resto.h"
#include "platform/data/field.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

class SoldesNuls : public ISoldesResto {
public:
  SoldesResto Calculer(int individu, bool) override {
    SoldesResto s;
    s.Forfait.Existe = true;
    s.Forfait.Solde = individu % 2 ? Money::fromString(u"-1.00") : Money();
    return s;
  }
};

class MessagesFormTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    creer();
    exec(U("update INDIVIDU set MESSAGES = 'Rendez-vous à l''intendance' where ID in (1, 3, 5)"));
    form = std::make_unique<TFMessagesIndividu>(nullptr,
                                                std::make_unique<TMessagesIndividus>(std::make_unique<SoldesNuls>()));
  }
  std::unique_ptr<TFMessagesIndividu> form;
};

TEST_F(MessagesFormTest, StepsFiltersAndThePictureOfAFilteredList) {
  TFMessagesIndividu& f = *form;
  EXPECT_EQ(f.windowTitle(), U("Messages des individus"));
  EXPECT_FALSE(f.PanelFiltres->isEnabled());
  EXPECT_FALSE(f.PanelMessage->isEnabled());
  f.CheckAvecMessage->setChecked(true);
  f.ButtonAfficher->click();
  EXPECT_TRUE(f.PanelFiltres->isEnabled());
  EXPECT_TRUE(f.PanelMessage->isEnabled());
  EXPECT_FALSE(f.CheckAvecMessage->isChecked());
  EXPECT_EQ(ui.texts(), QStringList{U("Ancune sélection, tous les individus sont affichés")});
  const int tous = scalar(U("select count(*) from INDIVIDU")).toInt();
  EXPECT_EQ(f.Messages().Liste().RecordCount(), tous);

  f.CheckAvecMessage->click();
  EXPECT_EQ(f.Messages().Liste().RecordCount(), 4);  // the three and LEFÈVRE Éloïse
  EXPECT_FALSE(f.Messages().SoldesCalcules());
  f.CheckDebiteurs->click();
  EXPECT_TRUE(f.Messages().SoldesCalcules());
  EXPECT_EQ(f.Messages().Liste().RecordCount(), 3);  // odd ids: 1, 3, 5
  f.show();
  RenderScreenshot(f, U("individuals_messages_filtre.png"));
  f.CheckDebiteurs->click();

  // The 254 rule at each key.
  f.EditMessage->setFocus();
  f.EditMessage->setText(QString(254, QLatin1Char('a')));
  QTest::keyClick(f.EditMessage, Qt::Key_B);
  EXPECT_EQ(f.EditMessage->text(), QString(254, QLatin1Char('a')));
  EXPECT_EQ(ui.lastText(), U("Le message ne contient 254 caractères maximum "));

  f.ButtonSupprimerSelections->click();
  EXPECT_EQ(f.Messages().Condition(), U(" 1=2 "));
  EXPECT_EQ(f.Messages().Liste().RecordCount(), 0);
  EXPECT_FALSE(f.CheckAvecMessage->isChecked());
}

TEST_F(MessagesFormTest, AjouterWritesTheListedRowsAndTheWindowIsRegistered) {
  TFMessagesIndividu& f = *form;
  f.ButtonAfficher->click();
  f.CheckSansMessage->click();
  f.EditMessage->setText(U("  Photo de classe lundi  "));
  ui.answers = {MsgButton::Oui, MsgButton::Oui};  // no selection: every individual; then confirmed
  f.ButtonAjouter->click();
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where MESSAGES = 'Photo de classe lundi'")).toInt(),
            scalar(U("select count(*) from INDIVIDU")).toInt() - 4);

  EnregistrerMessagesIndividu();
  const FabriqueFenetre* fabrique = TrouverClasseFenetre(U("TFMessagesIndividu"));
  ASSERT_NE(fabrique, nullptr);
  EXPECT_EQ(fabrique->Genre, GenreFenetre::Dialogue);
  OublierClassesFenetres();
}

}  // namespace
