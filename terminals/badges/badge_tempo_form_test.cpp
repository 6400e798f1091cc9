// "Enregistrer un \"badge accés\"" under offscreen Qt: loading, the card
// keys, saving, and its picture.
#include "terminals/badges/badge_tempo_form.h"
#include "app/data/cdm_test_support.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "terminals/badges/badge_tempo_acces.h"
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include "platform/base/user_interaction.h"
#include <gtest/gtest.h>

namespace {

namespace B = Ecole::Badges;

class BadgeTempoFormTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    demarrer();
  }
};

}  // namespace

TEST_F(BadgeTempoFormTest, LoadsTakesHexadecimalKeysAndSaves) {
  TFormBadgeTempo f;
  EXPECT_EQ(f.windowTitle(), U("Enregistrer un \"badge accés\""));
  f.Charger(B::Tessier);
  EXPECT_EQ(f.labelIndividu->text(), U("Individu : Eva TESSIER"));
  EXPECT_EQ(f.editBadgeTempo->value(), 30013);
  EXPECT_EQ(f.EditBadgeNum->text(), QString());
  f.show();
  QTest::keyClicks(f.EditBadgeNum, U("04a1-b2 zg"));
  EXPECT_EQ(f.EditBadgeNum->text(), U("04A1B2"));
  QTest::keyClick(f.EditBadgeNum, Qt::Key_Backspace);
  EXPECT_EQ(f.EditBadgeNum->text(), U("04A1B"));
  QTest::keyClicks(f.EditBadgeNum, U("2"));
  RenderScreenshot(f, U("terminals_badge_tempo.png"));
  f.show();
  // The card was temporary badge 30002's: taken once the user says so.
  ui.answers = {MsgButton::Oui};
  f.ButtonEnregistrer->click();
  EXPECT_EQ(ui.texts(), (QStringList{U("Cette carte est déjà affecté au badge 30002. Confirmer sa nouvelle affectation ? "),
                                     U("Le badge a été enregistré")}));
  EXPECT_EQ(f.result(), 1) << "the button closes the dialog";
  EXPECT_EQ(scalar(U("select BADGE_TEMPO from INDIVIDU where ID = ?"), {B::Tessier}).toInt(), 30013);
  EXPECT_EQ(scalar(U("select count(*) from BADGE where BADGE_NUM = '04A1B2'")).toInt(), 1);
  EXPECT_EQ(f.Regles().NumeroCharge, 30013);
}

// A card text pasted keeps what typing keeps: the hexadecimal digits in
// upper case, as the readers give the card, not a text no reading matches.
TEST_F(BadgeTempoFormTest, APastedCardKeepsItsHexadecimalDigitsOnly) {
  TFormBadgeTempo f;
  f.Charger(B::Tessier);
  f.show();
  f.EditBadgeNum->setFocus();
  QGuiApplication::clipboard()->setText(U("04a1-b2 zg"));
  f.EditBadgeNum->paste();  // as Ctrl+V or the context menu does
  EXPECT_EQ(f.EditBadgeNum->text(), U("04A1B2"));
  f.ButtonEnregistrer->click();
  EXPECT_EQ(scalar(U("select count(*) from BADGE where BADGE_NUM = '04A1B2'")).toInt(), 1);
}

TEST_F(BadgeTempoFormTest, MissingCardIsSaidAndTheDialogClosesAllTheSame) {
  TFormBadgeTempo f;
  f.Charger(B::Tanguy);
  EXPECT_EQ(f.editBadgeTempo->value(), 30012);
  f.show();
  f.ButtonEnregistrer->click();
  EXPECT_EQ(ui.lastText(), U("les numéros de badges doivent être renseignés"));
  EXPECT_EQ(f.result(), 1);
  EXPECT_EQ(f.Regles().NumeroCharge, 30012);
}
