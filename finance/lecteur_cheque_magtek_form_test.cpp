/*
 * Runs the reading dialog against a school database holding one cheque already cashed. Each
 * reading test types a line into the edit as the USB reader would, lets the dialog's own timer
 * fire, then checks either the cheque and individual returned or the message shown. Messages are
 * recorded in ui, so nobody has to close a window.
 */
#include "finance/lecteur_cheque_magtek_form.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_db.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "platform/testing/wait.h"
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

class PageLecture : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    // The data set handed to the dialogs works through the attachment of the test's own database.
    sql.UseAttachment(db.get());
    ds.SetConnection(&sql);
    // A cheque of MARTIN Léa's, cashed before.
    exec(U("insert into FINANCES (ID, INDIVIDU, MONTANT, REFERENCE, ID_CHEQUE, DATE_ENCAISSEMENT, MODE, TYPE_ENREG, "
           "TRIMESTRE, ANNEE, SUPPRESSION) values (12402, ?, 10, '1234567', '123456789012-987654321098', "
           "'2025-01-10', 1, 1, 2, 2024, 0)"),
         {Ecole::Individu::MartinLea});
  }
  void TearDown() override {
    // Closed in the reverse order of use: the data set, its connection, then the base's database.
    ds.Close();
    sql.Close();
    SchoolDbTest::TearDown();
  }
  // Types the line as the USB reader does, then waits for the dialog to
  // end or to have shown a message.
  int lire(TFormLecteurChequeMagtek& form, const QString& ligne, bool valider = false) {
    // No QDialog result used here is -1 (Rejected is 0, Accepted is 1), so -1 means that the
    // dialog has not ended.
    int resultat = -1;
    QObject::connect(&form, &QDialog::finished, [&](int r) { resultat = r; });
    form.show();
    QTest::keyClicks(form.EditCheque, ligne);
    if (valider) form.ButtonValider->click();
    // The read starts 500 ms after the trigger, well within the 3000 ms limit. A message ends the
    // wait too, since a refused line never finishes the dialog.
    WaitUntil([&] { return resultat != -1 || !ui.shown.isEmpty(); }, 3000);
    return resultat;
  }
  RecordingUserInteraction ui;
  SqlConnection sql;
  TZylClientDataSet ds;
};

TEST_F(PageLecture, ALineEndedByAGivesTheChequeAndItsIndividual) {
  TFormLecteurChequeMagtek form(nullptr, &ds);
  EXPECT_EQ(form.LabelPasser->text(), "Passer le chèque dans le lecteur");
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // The last digit is held back so that the picture is taken before the line is complete; "8A"
  // then completes zone 3 as 987654321098.
  QTest::keyClicks(form.EditCheque, "C7654321<:123456789012<:98765432109");
  SaveScreenshot(form, "lecture_cheque.png");
  QTest::keyClicks(form.EditCheque, "8A");
  EXPECT_TRUE(form.TimerNewCheque->isActive()) << "the rest of the line comes first";
  int resultat = -1;
  QObject::connect(&form, &QDialog::finished, [&](int r) { resultat = r; });
  ASSERT_TRUE(WaitUntil([&] { return resultat != -1 || !ui.shown.isEmpty(); }, 3000));
  ASSERT_TRUE(ui.shown.isEmpty()) << ui.lastText().toStdString();
  EXPECT_EQ(resultat, QDialog::Accepted);
  EXPECT_EQ(form.Cheque, (TChequeLu{"7654321", "123456789012", "987654321098"}));
  // The number 7654321 differs from the stored 1234567, so the cheque is not refused, while the
  // equal zones still lead to the individual.
  EXPECT_EQ(form.Individu, Ecole::Individu::MartinLea) << "the same zones name the latest receipt's individual";
  EXPECT_TRUE(ui.shown.isEmpty());
}

struct CasRefus {
  const char* nom;
  QString ligne;
  bool valider;
  QString message;
};

class PageLectureRefus : public PageLecture, public ::testing::WithParamInterface<CasRefus> {};

TEST_P(PageLectureRefus, ShowsTheMessageAndStaysOpenForAnotherRead) {
  const CasRefus& c = GetParam();
  TFormLecteurChequeMagtek form(nullptr, &ds);
  // The message ended the wait, not the dialog.
  EXPECT_EQ(lire(form, c.ligne, c.valider), -1);
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_EQ(ui.shown[0].kind, "system");
  EXPECT_EQ(ui.shown[0].text, c.message);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.EditCheque->text(), c.ligne) << "kept for the user to see";
  // "Effacer" readies the next read.
  form.ButtonEffacer->click();
  EXPECT_TRUE(form.EditCheque->text().isEmpty());
}

// In the first line the C stands just before the "A", so the number is cut as "A" and both zones
// are empty. The second has 5 characters, under the minimum of 10. The third repeats the stored
// cheque and has no "A", so it needs "Valider". The first two messages differ by the final blank
// alone.
INSTANTIATE_TEST_SUITE_P(
    Lignes, PageLectureRefus,
    ::testing::Values(
        CasRefus{"AL_envers", U("8909123456789:<210987654321:<7654321CA"), false,
                 U("Chèque invalide - Vérifier le sens de lecture du chèque ")},
        CasRefus{"TropCourte", U("C123A"), false, U("Chèque invalide - Vérifier le sens de lecture du chèque")},
        CasRefus{"DejaEncaisse", U("C1234567<:123456789012<:987654321098"), true, U("Ce chèque a déjà été encaissé")}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(PageLecture, FermerClosesWithCancel) {
  TFormLecteurChequeMagtek form(nullptr, &ds);
  form.show();
  // Nothing was typed, so no read is pending and closing must bring no message.
  form.ButtonFermer->click();
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_TRUE(ui.shown.isEmpty());
}

}  // namespace
