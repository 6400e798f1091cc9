// The photocopier page of BLANC Hugo under the program's skin.
#include "terminals/passages/photocopieur_indiv_frame.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/ui/skin_test_support.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

namespace {

namespace FA = Ecole::FinanceAcces;

class PhotocopieurFrameTest : public EcoleConnecteeTest {
protected:
  RecordingUserInteraction ui;
  SkinProgramme skin;
};

TEST_F(PhotocopieurFrameTest, ThePageShowsTheCountersAndTheWallet) {
  TFramePhotocopieurIndiv f(nullptr, &sql);
  // The wallet finder is replaced by one that returns the sample wallet, so the page reads the row
  // updated on the next line.
  f.Regles().IdPorteMonnaie = [](int) { return FA::PhotocopieBlanc; };
  // This consumption has to push the balance below zero: the red label and IsSoldeNegatif further
  // down depend on it.
  exec(U("update PORTE_MONNAIE set CONSOMME = 1.50 where ID = ?"), {FA::PhotocopieBlanc});
  f.LoadIndividu(FA::BlancHugo);
  f.resize(1250, 260);
  SkinProgramme::Appliquer(f);
  // isVisible() is false for a child of a hidden window, so the checkbox assertions need the page
  // shown first.
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // ASSERT stops the test here, because item(0, 3) would be null without a row.
  ASSERT_EQ(f.Grille->rowCount(), 1);
  EXPECT_EQ(f.Grille->item(0, 3)->text(), U("2"));
  EXPECT_EQ(f.EditGratuites->value(), 2);
  EXPECT_TRUE(f.IsSoldeNegatif());
  EXPECT_TRUE(f.LabelSolde->styleSheet().contains(U("#ff0000")));
  EXPECT_TRUE(f.PrepaiementCB->isVisible());
  ASSERT_TRUE(SaveScreenshot(f, U("photocopieur_indiv.png")));
  f.RespectRegimeCB->setChecked(true);
  EXPECT_FALSE(f.PrepaiementCB->isVisible());
  f.Activer(false);
  EXPECT_FALSE(f.EditGratuites->isEnabled());
  // Locking the page leaves the grid enabled, so the counters can still be consulted.
  EXPECT_TRUE(f.Grille->isEnabled());
  f.Activer(true);
  f.EditGratuites->setValue(9);
  EXPECT_TRUE(f.Regles().GratuitesModifiees);
  f.Regles().IdCompteur = [](int, int) { return FA::CompteurPhotocopie; };
  // One call writes two tables: the edited 9 goes to the counter, the ticked flag to the wallet.
  f.Enregistrer(FA::BlancHugo);
  EXPECT_EQ(scalar(U("select GRATUITES from PHOTOCOPIEUR_INDIV where ID = 900")).toInt(), 9);
  EXPECT_EQ(scalar(U("select RESPECT_REGIME from PORTE_MONNAIE where ID = 904")).toInt(), 1);
}

}  // namespace
