// The "Création fiches" dialog under offscreen Qt: its lists, the proposed
// first badge, a run shown in the result window, and its picture.
#include "individuals/creation/creation_fiches_form.h"
#include "app/data/cdm_test_support.h"
#include "app/window_classes.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/zyl_combo_box.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTextEdit>
#include <gtest/gtest.h>

namespace {

class CreationFichesFormTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    demarrer();
  }
};

// Takes the dialog from the registry instead of building it, so that the registration is covered
// too, then drives a run of two records.
TEST_F(CreationFichesFormTest, ListsOfferBlankAndAucunAndTheRunEndsInTheResultWindow) {
  EnregistrerCreationFichesAuto();
  const FabriqueFenetre* fabrique = TrouverClasseFenetre(U("TCIV_creation_fiche_auto_form"));
  ASSERT_NE(fabrique, nullptr);
  EXPECT_EQ(fabrique->Genre, GenreFenetre::Dialogue);
  std::unique_ptr<QWidget> w(fabrique->Creer(0, -1));
  auto* f = dynamic_cast<TCIV_creation_fiche_auto_form*>(w.get());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), U("Création fiches"));
  EXPECT_EQ(f->SpinBadge->value(), 2000124);
  for (TZylDatasetComboBox* c : {f->ComboEtablissement, f->ComboRegime, f->ComboDivision}) {
    SCOPED_TRACE(c->objectName().toStdString());
    // The blank entry, "Aucun" and at least one real row.
    ASSERT_GE(c->count(), 3);
    EXPECT_EQ(c->Text(), QString());
    EXPECT_EQ(c->itemText(1), U("Aucun"));
    EXPECT_LE(c->GetSelectedIntID(), 0);
  }
  // The 2 stands for the blank entry and "Aucun", which come on top of the rows of REGIME.
  EXPECT_EQ(f->ComboRegime->count(), 2 + scalar(U("select count(*) from REGIME")).toInt());
  f->EditNom->setText(U("VISITEUR"));
  f->EditPrenom->setText(U("Salon"));
  f->ComboRegime->SelectID(QString::number(Ecole::Regime::Ticket));
  f->ComboDivision->setCurrentIndex(1);  // "Aucun"
  // 5001 and 5002 are not free in the test data, so the two records are expected at 5003 and 5004.
  f->SpinBadge->setValue(5001);
  f->SpinNombre->setValue(2);
  RenderScreenshot(*f, U("individuals_creation_fiches.png"));

  QString texte;
  ModalScript script;
  // Set up before the click, because the result window is modal and the click returns only once it
  // has closed. The text is copied out while the window still exists.
  script.then("TFRichEditInfo", [&](QWidget* r) {
    EXPECT_EQ(r->windowTitle(), U("Fiches générées"));
    texte = child<QLabel>(r, "LabelMessage")->text() + QLatin1Char('\n') + child<QTextEdit>(r, "editor")->toPlainText();
    r->close();
  });
  f->show();
  f->ButtonExecuter->click();
  // Nothing left pending proves that the result window did open.
  EXPECT_EQ(script.pending(), 0);
  EXPECT_TRUE(texte.contains(U("Les fiches ont étés générées")));
  EXPECT_TRUE(texte.contains(U("Création badge 5003 : VISITEUR Salon 5003")));
  EXPECT_TRUE(f->MemoLog->toPlainText().contains(U("Création badge 5004 : VISITEUR Salon 5004")));
  // The value left by mrOk: the dialog closed itself after the run.
  EXPECT_EQ(f->result(), 1);
  // DIVISION must be null even though "Aucun" was picked, since that entry is no choice.
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where NOM = 'VISITEUR' and REGIME = ? and DIVISION is null"),
                   {Ecole::Regime::Ticket})
                .toInt(),
            2);
  // Undoes the registration made at the start of the test.
  OublierClassesFenetres();
}

TEST_F(CreationFichesFormTest, AnEmptyNameIsShownAndNothingIsCreated) {
  const int avant = scalar(U("select count(*) from INDIVIDU")).toInt();
  TCIV_creation_fiche_auto_form f;
  // A valid count leaves the missing name as the only error.
  f.SpinNombre->setValue(2);
  f.show();
  f.ButtonExecuter->click();
  EXPECT_EQ(ui.lastText(), U("Le nom doit être renseigné"));
  // The refusal must not close the dialog, so the input can be corrected.
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU")).toInt(), avant);
}

}  // namespace
