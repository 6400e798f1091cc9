// The lines frame over its model: the controls follow the current row, the
// user's acts reach the model, a check names its control, and a picture of
// a receipt split over three kinds of lines with the products list open.
#include "finance/ventilation_frame.h"
#include "finance/porte_monnaie_non_solder_frame.h"
#include "finance/trimestre_an.h"
#include "app/data/cdm.h"
#include "app/data/cdm2_test_support.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/ui/grid_zyl.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace {

// The texts are parsed from Latin-1 literals with a dot as decimal sign, so a test compares exact
// amounts and formats them through MontantToStr, as the grid does.
Money M(const char* texte) { return Money::fromString(QString::fromLatin1(texte)); }

// Builds one frame per test over the test database and shows it for real, because the tests read
// visibility and send focus and keys to the controls.
class FrameVentilTest : public Cdm2Test {
protected:
  void SetUp() override {
    Cdm2Test::SetUp();
    // A fatal failure in the base set-up only leaves that function, so without this test the frame
    // would be built over modules that may not exist.
    if (HasFatalFailure()) return;
    module();
    centraux = creerModulesCentraux();
    frame = std::make_unique<TFrameVentil>();
    frame->resize(1150, 420);
    // The lines dataset belongs to cdm2 and is passed by address; the frame does not own it.
    frame->Initialiser(1, &cdm2->VentilationCDS);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  }
  void TearDown() override {
    // The frame was given a pointer into cdm2, so it goes before the base class takes its modules
    // down.
    frame.reset();
    Cdm2Test::TearDown();
  }
  // Finds a product entry by the start of its text, since an entry can carry a suffix such as the
  // inactive mark. It gives -1 when none matches, so callers assert the result before using it as
  // an index.
  int entree(const QString& debut) {
    for (int i = 0; i < frame->FraisCB->count(); ++i)
      if (frame->FraisCB->itemText(i).startsWith(debut)) return i;
    return -1;
  }
  std::unique_ptr<TFrameVentil> frame;
};

TEST_F(FrameVentilTest, TheControlsFollowTheCurrentRowAndTheUsersActsReachTheLines) {
  EXPECT_FALSE(frame->MontantVt->isEnabled()) << "read-only until the host edits";
  frame->SetEdition(true, true);
  EXPECT_TRUE(frame->MontantVt->isEnabled());
  // The amount comes before the individual: row 1 then already holds 25.00 and choosing the
  // individual has no rest to propose.
  frame->SetMontant(M("25.00"));
  frame->SetIndividu(Ecole::Individu::DupontChloe);
  EXPECT_EQ(frame->Grid->Cells(VentilationModel::ColNom, 1), U("DUPONT Chloé"));
  EXPECT_EQ(frame->BadgeVt->text(), U("1003"));
  EXPECT_EQ(frame->FTVt->currentText(), U("Ticket"));
  EXPECT_EQ(frame->TrimestreVt->currentText(), U("Trimestre 2"));
  EXPECT_EQ(frame->CompteVt->currentText(), U("7067"));
  EXPECT_EQ(frame->TotalDetail->text(), MontantToStr(M("25.00")));

  // Typing an amount writes the row and the total.
  frame->MontantVt->setFocus();
  QApplication::processEvents();
  frame->MontantVt->selectAll();
  // The keys arrive one by one, so the edit passes through 2 before it reads 20; the row and the
  // total must follow the last state.
  QTest::keyClicks(frame->MontantVt, U("20"));
  EXPECT_EQ(frame->Grid->Cells(VentilationModel::ColMontant, 1), MontantToStr(M("20.00")));
  EXPECT_EQ(frame->TotalDetail->text(), MontantToStr(M("20.00")));

  // The check names the amount edit; the host's handler focuses it.
  try {
    // The row now holds 20.00 against 25.00 to spread, which is refused before any line is looked
    // at.
    frame->Verifier();
    FAIL() << "accepted";
  } catch (const TSaisieException& e) {
    EXPECT_EQ(e.Controle(), frame->MontantVt);
    EXPECT_EQ(e.message(), U("Montants encaissé et ventilé différents"));
  }

  // The second row takes the rest; choosing the cafeteria there hides the quarter.
  frame->Grid->SetCurrentCell(0, 2);
  QApplication::processEvents();
  EXPECT_EQ(frame->MontantVt->text(), MontantToStr(M("5.00")));
  frame->SetIndividu(Ecole::Individu::DupontChloe);
  frame->ComboService->setCurrentIndex(frame->ComboService->findData(5));
  // Setting the index from code does not emit activated, which Qt keeps for the user's own choice,
  // so the test emits it itself.
  emit frame->ComboService->activated(frame->ComboService->currentIndex());
  EXPECT_EQ(frame->Grid->Cells(VentilationModel::ColAffectation, 2), cdm()->GetLibelleService(5));
  EXPECT_TRUE(frame->TrimestreVt->isHidden() || !frame->TrimestreVt->isVisible());
  // 20.00 + 5.00 makes the 25.00 of the receipt again, and the cafeteria needs neither quarter nor
  // F/T.
  EXPECT_NO_THROW(frame->Verifier());

  // The Delete key empties the row.
  frame->Grid->setFocus();
  QTest::keyClick(frame->Grid, Qt::Key_Delete);
  EXPECT_TRUE(frame->Grid->Cells(VentilationModel::ColNom, 2).isEmpty());
  // Deleting does not propose the rest again: the 5.00 leaves the total and the row stays empty.
  EXPECT_EQ(frame->TotalDetail->text(), MontantToStr(M("20.00")));
}

// The quarter list's first position stands for any quarter of the previous
// year: it names the one the row holds, and its default again on a row of
// the current year.
TEST_F(FrameVentilTest, ThePreviousYearsPositionNamesTheRowsOwnQuarter) {
  // Answers the quarter question in place of a dialog: quarter 2 of the year before, accepted. It
  // has to be installed before position 0 is activated, since that is what asks.
  SetSaisieTrimestreAnnee([](int& annee, int& trimestre, int) {
    annee = Ecole::Annee - 1;
    trimestre = 2;
    return 1;
  });
  frame->SetEdition(true, true);
  frame->SetMontant(M("25.00"));
  frame->SetIndividu(Ecole::Individu::DupontChloe);
  frame->TrimestreVt->setCurrentIndex(0);
  emit frame->TrimestreVt->activated(0);
  // The answer is global, so it is taken away at once and cannot reach the question of a later
  // test.
  SetSaisieTrimestreAnnee(nullptr);
  EXPECT_EQ(frame->TrimestreVt->currentIndex(), 0);
  EXPECT_EQ(frame->TrimestreVt->currentText(), U("Année précédente (T2 23/24)"));
  EXPECT_EQ(frame->Grid->Cells(VentilationModel::ColAffectation, 1), U("Restauration - ") + frame->TrimestreVt->currentText());

  frame->Grid->SetCurrentCell(0, 2);
  QApplication::processEvents();
  // Choosing the individual resets the quarter selector, so the second row starts on the current
  // quarter and position 0 goes back to its default, quarter 3 of the previous year, while row 1
  // keeps its own T2.
  frame->SetIndividu(Ecole::Individu::DupontChloe);
  EXPECT_EQ(frame->TrimestreVt->currentText(), U("Trimestre 2"));
  EXPECT_EQ(frame->TrimestreVt->itemText(0), U("Année précédente (T3 23/24)"));
}

// The 145.00 is split as 40.00 for the restaurant, 90.00 for the trip and 15.00 for the cafeteria,
// each amount after the first coming from a proposal of the model.
TEST_F(FrameVentilTest, AReceiptOverARestaurantQuarterAProductAndTheCafeteria) {
  frame->SetEdition(true, true);
  frame->SetMontant(M("145.00"));
  frame->SetIndividu(Ecole::FinanceAcces::BlancHugo);
  frame->Modele().SaisirMontant(U("40"));

  frame->Grid->SetCurrentCell(0, 2);
  QApplication::processEvents();
  frame->SetIndividu(Ecole::FinanceAcces::BlancHugo);
  frame->ComboService->setCurrentIndex(frame->ComboService->findData(2));
  emit frame->ComboService->activated(frame->ComboService->currentIndex());
  frame->MontantVt->clear();
  // Selecting row 2 proposed the rest, 145.00 - 40.00 = 105.00. A product proposes its own debt
  // only when the amount is blank, so it is emptied first, in the edit and in the model.
  frame->Modele().SaisirMontant(QString());
  const int voyage = entree(U("Voyage à Londres - Solde = ") + MontantToStr(M("-90.00")));
  ASSERT_GE(voyage, 0);
  frame->FraisCB->setCurrentIndex(voyage);
  emit frame->FraisCB->activated(voyage);
  // The product's balance is -90.00, so the line proposes the opposite, 90.00, which settles it.
  EXPECT_EQ(frame->Grid->Cells(VentilationModel::ColMontant, 2), MontantToStr(M("90.00")));
  EXPECT_EQ(frame->Grid->Cells(VentilationModel::ColSolde, 2), MontantToStr(M("-90.00")));

  frame->Grid->SetCurrentCell(0, 3);
  QApplication::processEvents();
  frame->SetIndividu(Ecole::FinanceAcces::BlancHugo);
  frame->ComboService->setCurrentIndex(frame->ComboService->findData(5));
  emit frame->ComboService->activated(frame->ComboService->currentIndex());
  // The rest after two lines: 145.00 - 40.00 - 90.00 = 15.00.
  EXPECT_EQ(frame->Grid->Cells(VentilationModel::ColMontant, 3), MontantToStr(M("15.00")));
  EXPECT_NO_THROW(frame->Verifier());
  EXPECT_EQ(frame->TotalDetail->text(), MontantToStr(M("145.00")));

  // Back on the product line, its list open.
  frame->Grid->SetCurrentCell(0, 2);
  QApplication::processEvents();
  EXPECT_TRUE(frame->FraisCB->isVisible());
  frame->FraisCB->showPopup();
  QApplication::processEvents();
  QWidget* popup = frame->FraisCB->view()->window();
  ASSERT_TRUE(popup->isVisible());
  // The drop-down is a window of its own: it is drawn over the frame where it shows.
  QPixmap image = frame->grab();
  // The popup has its own coordinates: its corner goes through the screen's and back into the
  // frame's to find where to draw it.
  const QPoint ou = frame->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
  QPixmap liste = popup->grab();
  // The list may reach below or to the right of the frame, so the canvas takes the larger extent
  // in each direction.
  const int hauteur = std::max(image.height(), ou.y() + liste.height());
  const int largeur = std::max(image.width(), ou.x() + liste.width());
  QPixmap tout(largeur, hauteur);
  tout.fill(Qt::white);
  {
    // The painter lives in a block of its own so that it has finished with the pixmap before the
    // picture is saved.
    QPainter p(&tout);
    p.drawPixmap(0, 0, image);
    p.drawPixmap(ou, liste);
  }
  ASSERT_TRUE(tout.save(ScreenshotFolder() + U("/ventilation_frame.png")));
  frame->FraisCB->hidePopup();
}

// With old debts followed, a new receipt of an individual in debt shows the
// unpaid quarters; "Affecter" makes the lines from the spreading.
class FrameVentilTrimestresTest : public FrameVentilTest {
protected:
  // The model reads this option once, in its constructor, so the table has to hold it before the
  // frame is created.
  void prepare() override { exec(U("update PARAM_APPLI set ON_ANCIENNE_CREANCE = 1")); }
};

TEST_F(FrameVentilTrimestresTest, TheUnpaidQuartersPanelMakesTheLines) {
  TPorteMonnaieNonSolderFrame* panneau = frame->PorteMonnaieNonSolderFrame1;
  int totaux = 0;
  frame->OnTotalChange = [&](TFrameVentil* f) {
    EXPECT_EQ(f, frame.get());
    ++totaux;
  };
  // With the second argument false the movement counts as stored, one of the conditions that hide
  // the panel even for an individual in debt.
  frame->SetEdition(true, false);
  frame->SetMontant(M("50.00"));
  frame->SetIndividu(Ecole::Situations::RenaudAnais);
  EXPECT_FALSE(frame->PanelTrimestres->isVisible()) << "a stored movement is not spread again";

  // Emptying drops the individual and the lines of the first attempt, so the second one starts
  // from a blank grid in new mode.
  frame->Vider();
  frame->SetEdition(true, true);
  frame->SetMontant(M("50.00"));
  frame->SetIndividu(Ecole::Situations::RenaudAnais);
  ASSERT_TRUE(frame->PanelTrimestres->isVisible());
  EXPECT_FALSE(panneau->EstDeplie());
  QTest::mouseClick(panneau->ImageOpen, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_TRUE(panneau->EstDeplie());
  frame->resize(1560, 420);
  QApplication::processEvents();
  ASSERT_TRUE(SaveScreenshot(*frame, U("ventilation_frame_trimestres.png")));

  QTest::mouseClick(panneau->ButtonVentiler, Qt::LeftButton);
  QApplication::processEvents();
  // The 50.00 is spread as 30.00 on T1 and the remaining 20.00 on T3, one row each in that order,
  // and row 3 stays empty.
  EXPECT_EQ(frame->Grid->Cells(VentilationModel::ColAffectation, 1),
            cdm()->GetLibelleService(1) + U(" - Année précédente (T1 23/24)"));
  EXPECT_EQ(frame->Grid->Cells(VentilationModel::ColFT, 1), U("Forfait"));
  EXPECT_EQ(frame->Grid->Cells(VentilationModel::ColMontant, 1), MontantToStr(M("30.00")));
  EXPECT_EQ(frame->Grid->Cells(VentilationModel::ColAffectation, 2),
            cdm()->GetLibelleService(1) + U(" - Année précédente (T3 23/24)"));
  EXPECT_EQ(frame->Grid->Cells(VentilationModel::ColMontant, 2), MontantToStr(M("20.00")));
  EXPECT_TRUE(frame->Grid->Cells(VentilationModel::ColNom, 3).isEmpty());
  EXPECT_EQ(frame->MontantAVentiler(), M("50.00"));
  // The total changes once for the whole spreading, after the last row is written, and not once
  // per line.
  EXPECT_EQ(totaux, 1);
  EXPECT_NO_THROW(frame->Verifier());
}

}  // namespace
