// "Contrôle d'accès" on the school's copy, under the program's skin: each
// page with its result, the cumul's grid and the window's registration.
#include "access/decision_test_support.h"
#include "app/window_classes.h"
#include "finance/calcul_soldes.h"
#include "foundation/ui/skin_test_support.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/data/client_dataset.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/screenshot.h"
#include "terminals/passages/fenetres_passages.h"
#include "terminals/passages/test_acces_form.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTimeEdit>
#include <gtest/gtest.h>

namespace {

// The window works on the fixture's own datasets and balances engine, in place of the ones it
// would otherwise create on the program's connection.
class TestAccesFormTest : public DecisionTest {
protected:
  void SetUp() override {
    DecisionTest::SetUp();
    semer(DeuxDejeuners);
    exec(U(RepasPayes));
  }
  std::unique_ptr<TFTestAcces> fenetre() {
    auto f = std::make_unique<TFTestAcces>(nullptr, TTestAcces{&q, &aux, &calcul});
    f->show();
    // EXPECT and not ASSERT, because a fatal assertion can be used only in a function that returns
    // void.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    return f;
  }
  RecordingUserInteraction ui;
  SkinProgramme skin;
  // The window gets a pointer to this engine. Each test holds its window in a local, so it is
  // destroyed before the fixture's members.
  TCalculSoldes calcul;
};

TEST_F(TestAccesFormTest, EachPageShowsItsVerdict) {
  auto f = fenetre();
  EXPECT_EQ(f->windowTitle(), U("Contrôle d'accès"));
  EXPECT_EQ(f->Editbadge->text(), U("4"));
  EXPECT_EQ(f->editlecteur->text(), U("1"));
  EXPECT_EQ(f->EditIndividu->text(), U("1"));
  EXPECT_EQ(f->EditJour->text(), U("0"));
  EXPECT_EQ(f->EditPrestation->text(), U("0"));
  EXPECT_EQ(f->EditBadgeResa->text(), U("4"));

  // 3 February 2025 is a Monday. The same badge, reader and hour are accepted in
  // test_acces_test.cpp.
  f->Editbadge->setText(U("12200"));
  f->editlecteur->setText(U("12204"));
  f->LaDate->setDate(QDate(2025, 2, 3));
  f->Laheure->setTime(QTime(12, 0));
  f->CheckAcces->click();
  EXPECT_EQ(f->Edit1->text(), U("Acces autorisé"));
  // Nothing but the disposable box changes between the two clicks, so the refusal comes from it.
  f->CBJetable->setChecked(true);
  f->CheckAcces->click();
  EXPECT_TRUE(f->Edit1->text().startsWith(U("Acces non autorisé : "))) << f->Edit1->text().toStdString();
  ASSERT_TRUE(SaveScreenshot(*f, U("test_acces_passage.png")));

  f->PageControl->setCurrentIndex(1);
  f->EditIndividu->setText(U("12200"));
  // Day 6 is Saturday, the day refused for this individual.
  f->EditJour->setText(U("6"));
  f->EditPrestation->setText(U("12200"));
  f->CheckIndividu->click();
  EXPECT_TRUE(f->Edit2->text().startsWith(U("Acces non autorisé : "))) << f->Edit2->text().toStdString();
  ASSERT_TRUE(SaveScreenshot(*f, U("test_acces_individu.png")));

  // Inserted before page 3 is selected: the meals are loaded when that page is shown, so a later
  // row would be missing from the list.
  semer({"insert into REPAS (ID, DESIGNATION, HEURE_DEBUT, HEURE_FIN, RESA_POSSIBLE) values (12291, 'Midi libre',"
         " '1899-12-30 11:30:00', '1899-12-30 13:30:00', 1)"});
  f->PageControl->setCurrentIndex(3);
  // findData gives -1 for an unknown ID, and going on would test the page with no meal selected.
  ASSERT_GE(f->dBComboRepas->findData(12291), 0);
  f->dBComboRepas->setCurrentIndex(f->dBComboRepas->findData(12291));
  f->EditBadgeResa->setText(U("1001"));
  f->EditDateResa->setDate(QDate(2025, 2, 4));
  // One minute after the meal begins on Tuesday the 4th; at 11:30 sharp the check raises instead.
  // Wednesday is skipped, hence the 6th.
  f->EditHeureResa->setTime(QTime(11, 31));
  f->Check->click();
  // This page answers with a message and not in a field. value(0) gives an empty text when there
  // was none, so the test fails without a crash.
  EXPECT_EQ(ui.texts().value(0), U("Repas réservé pour le 06/02/2025"));
  ASSERT_TRUE(SaveScreenshot(*f, U("test_acces_reservation.png")));
}

// A typed number that is not one is said, not tried as 0.
TEST_F(TestAccesFormTest, ATypedValueThatIsNoNumberIsSaidAndNotTried) {
  auto f = fenetre();
  f->Editbadge->setText(U("abc"));
  f->CheckAcces->click();
  EXPECT_EQ(f->Edit1->text(), QString());
  // Blanks around a number are accepted: the next message is about the reader, not the badge.
  f->Editbadge->setText(U(" 12200 "));
  f->editlecteur->setText(U("1x"));
  f->BtnCheckResa->click();
  EXPECT_EQ(f->Edit1->text(), QString());
  // An empty field is refused like a wrong one and is not taken as day 0.
  f->EditJour->setText(QString());
  f->CheckIndividu->click();
  EXPECT_EQ(f->Edit2->text(), QString());
  // The whole list is compared, which also proves one message per click, in click order.
  EXPECT_EQ(ui.texts(), (QStringList{U("Nombre entier attendu dans « Badge » : « abc »"),
                                     U("Nombre entier attendu dans « Lecteur » : « 1x »"),
                                     U("Nombre entier attendu dans « Jour » : «  »")}));
}

TEST_F(TestAccesFormTest, TheCumulShowsTheCombinedRowsThenTheMergedSlots) {
  auto f = fenetre();
  // -1 tells a grid that was not shown from one shown without rows.
  int lignesMontrees = -1;
  // Both hooks are replaced so that no search window or grid dialog waits for an operator.
  f->ChoisirIndividu = [] { return Ecole::Individu::DurandManon; };
  f->AfficherGrille = [&](DataSet* ds) { lignesMontrees = ds->RecordCount(); };
  f->PageControl->setCurrentIndex(2);
  f->Cumul->click();
  EXPECT_EQ(lignesMontrees, 2);  // the regime's row of four days and her Saturday
  ASSERT_EQ(f->DBGrid1->GetDataSet(), &f->ResultatCDS);
  // The regime's row gives one slot for each of its four days, and the Saturday adds one: 4 + 1 =
  // 5.
  EXPECT_EQ(f->ResultatCDS.RecordCount(), 5);
  f->resize(900, 420);
  ASSERT_TRUE(SaveScreenshot(*f, U("test_acces_cumul.png")));
}

TEST(TestAccesFenetre, IsRegisteredAsADialog) {
  EnregistrerFenetresPassages();
  const FabriqueFenetre* f = TrouverClasseFenetre(U("TFTestAcces"));
  // Stops here when the class is not registered, since the next line reads through the pointer.
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Genre, GenreFenetre::Dialogue);
}

}  // namespace
