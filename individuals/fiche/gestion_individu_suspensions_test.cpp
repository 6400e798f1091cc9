// The suspensions page of the individual's file: what it shows of a member
// of a suspended division, how it follows the file's edit cycle, and its
// save inside the file's validation.
#include "access/suspension_indiv_frame.h"
#include "individuals/fiche/gestion_individu_test_support.h"
#include "foundation/common/messages.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "app/data/nav_frame.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

namespace {
using namespace Ecole;
constexpr int Marc = Suspensions::Individu;

class FicheSuspensionsTest : public FicheFormTest {
protected:
  // Collects the suspensions switched off for him. One value is read per query, so the rows are
  // walked by offset: with two rows, offsets 0 and 1. The order by keeps the offsets pointing at
  // distinct rows.
  QSet<int> inactifs() {
    QSet<int> s;
    const int n = lignes(U("select count(*) from SUSPENSION_INACTIF where INDIVIDU = %1").arg(Marc));
    for (int i = 0; i < n; ++i)
      s.insert(scalar(U("select SUSPENSION from SUSPENSION_INACTIF where INDIVIDU = ? order by SUSPENSION offset ? rows "
                        "fetch next 1 rows only"),
                      {Marc, i})
                   .toInt());
    return s;
  }
  // A cell without an item reads as empty text, so a row can be checked without first testing for
  // null.
  static QString cellule(const TFSuspensionIndiv* s, int ligne, int col) {
    const QTableWidgetItem* i = s->SuspensionGrid->item(ligne, col);
    return i ? i->text() : QString();
  }
};

// Follows one edit from browsing to Valider: the division's suspension is switched off for him,
// one of his own is deleted, then the database and the grid are both checked.
TEST_F(FicheSuspensionsTest, TheFileShowsHisDivisionsSuspensionAndSwitchesItOffForHimAtValider) {
  TFGestionIndividu& f = ouvrir(Marc);
  TFSuspensionIndiv* s = f.FrameSuspension;
  EXPECT_GT(s->ServiceCB->count(), 0) << "filled when the file was made";
  // Two rows come on top of his own suspensions; row 0 is one of them, inherited from the division
  // and drawn in the inherited colour.
  ASSERT_EQ(s->Lignes.Count(), 2 + Suspensions::NombrePropres);
  EXPECT_EQ(cellule(s, 0, 7), U("Division"));
  EXPECT_EQ(s->SuspensionGrid->item(0, 1)->foreground().color(), TFSuspensionIndiv::CouleurHeritee);
  EXPECT_FALSE(s->Editable()) << "browsing";
  f.InformationTPC->setCurrentWidget(f.Suspensions);
  RenderScreenshot(f, U("individuals_fiche_suspensions_marc.png"));

  f.NavFrame1ModifierClick();
  ASSERT_FALSE(f.BrowseMode);
  EXPECT_TRUE(s->Editable());
  EXPECT_EQ(s->LigneCourante(), 2);
  s->SelectionnerLigne(0);
  ASSERT_TRUE(s->CheckBox1->isEnabled());
  QTest::mouseClick(s->CheckBox1, Qt::LeftButton);
  s->SelectionnerLigne(5);
  QTest::keyClick(s->SuspensionGrid, Qt::Key_Delete);
  f.NavFrame1ValiderClick();
  ASSERT_TRUE(f.BrowseMode);
  EXPECT_FALSE(s->Editable());
  // PremierePropre was already switched off before the edit; DeDivision is the one this edit adds.
  EXPECT_EQ(inactifs(), (QSet<int>{Suspensions::DeDivision, Suspensions::PremierePropre}));
  EXPECT_EQ(lignes(U("select count(*) from SUSPENSION where REGROUPEMENT = 5 and VALEUR = %1").arg(Marc)),
            Suspensions::NombrePropres - 1);
  // Switching off for one member must leave the division's suspension itself in place for the
  // others.
  EXPECT_EQ(lignes(U("select count(*) from SUSPENSION where ID = %1").arg(Suspensions::DeDivision)), 1);
  // Shown again as the database now holds it.
  EXPECT_EQ(s->Lignes.Count(), 2 + Suspensions::NombrePropres - 1);
  EXPECT_EQ(cellule(s, 0, 0), QString());
}

// A refused suspension fails the file's validation: nothing of it is kept,
// his switched-off suspensions included.
TEST_F(FicheSuspensionsTest, ARefusedRowRollsTheFilesValidationBackWithHisSwitchOffs) {
  exec(U("create exception E_SUSPENSION_REFUSEE 'suspension refusée'"));
  // The trigger refuses on the cause alone, so the other rows can still be written and the failure
  // comes from the row typed below.
  exec(U("create trigger T_SUSPENSION_REFUS for SUSPENSION before insert or update as begin "
         "if (new.CAUSE = 'REFUS') then exception E_SUSPENSION_REFUSEE; end"));
  TFGestionIndividu& f = ouvrir(Marc);
  TFSuspensionIndiv* s = f.FrameSuspension;
  f.NavFrame1ModifierClick();
  // A change to the individual's own record, made to show that the rollback covers him as well as
  // his suspensions.
  f.Fiche()->Individu().FieldByName(U("PRENOM")).SetAsString(U("Marcel"));
  s->SelectionnerLigne(0);
  QTest::mouseClick(s->CheckBox1, Qt::LeftButton);
  s->SelectionnerLigne(3);
  s->CauseE->setFocus();
  // The existing cause is selected first so that typing replaces it: the trigger wants exactly
  // REFUS, not REFUS added to older text.
  s->CauseE->selectAll();
  QTest::keyClicks(s->CauseE, U("REFUS"));
  // The handler is called directly, so the error reaches the test instead of being shown to the
  // user.
  EXPECT_THROW(f.NavFrame1ValiderClick(), Error);
  // The set is what it was before the edit: the division's suspension, unticked above, has not
  // been kept.
  EXPECT_EQ(inactifs(), QSet<int>{Suspensions::PremierePropre});
  EXPECT_EQ(scalar(U("select PRENOM from INDIVIDU where ID = ?"), {Marc}).toString(), U("Marc"));
  EXPECT_EQ(lignes(U("select count(*) from SUSPENSION where CAUSE = 'REFUS'")), 0);
}

// An own period typed upside down is said before anything is written: the
// file stays in edit with what was typed, its suspensions page and row shown.
TEST_F(FicheSuspensionsTest, AnOwnPeriodEndingBeforeItsStartKeepsTheFileInEdit) {
  TFGestionIndividu& f = ouvrir(Marc);
  TFSuspensionIndiv* s = f.FrameSuspension;
  f.NavFrame1ModifierClick();
  ASSERT_FALSE(f.BrowseMode);
  f.Fiche()->Individu().FieldByName(U("PRENOM")).SetAsString(U("Marcel"));
  const int ligne = s->Lignes.PremiereLignePropre();
  // The dates go straight into the row's data: a start on 10 March 2027 and an end on 1 March,
  // nine days before it.
  s->Lignes.Ligne(ligne).Debut = DateTime::fromDate(2027, 3, 10);
  s->Lignes.Ligne(ligne).Fin = DateTime::fromDate(2027, 3, 1);
  // Moves away from the suspensions page, so that finding it current afterwards proves the
  // validation brought it back.
  f.InformationTPC->setCurrentIndex(0);
  RecordingUserInteraction ui;
  ui.answers.push_back(ModalResult::mrOk);  // the warning's OK
  f.NavFrame1ValiderClick();
  EXPECT_FALSE(f.BrowseMode) << "the typed record is kept";
  EXPECT_EQ(f.Fiche()->Individu().FieldByName(U("PRENOM")).AsString(), U("Marcel"));
  EXPECT_EQ(f.InformationTPC->currentWidget(), f.Suspensions);
  EXPECT_EQ(s->LigneCourante(), ligne);
  EXPECT_TRUE(ui.texts().join(U("\n")).contains(U("finit le 01/03/2027, avant son début le 10/03/2027")))
      << ui.texts().join(U(" / ")).toStdString();
  // The new first name is still in the edited record but not in the database, which shows that the
  // check came before any write.
  EXPECT_EQ(scalar(U("select PRENOM from INDIVIDU where ID = ?"), {Marc}).toString(), U("Marc"));
  EXPECT_EQ(lignes(U("select count(*) from SUSPENSION where REGROUPEMENT = 5 and VALEUR = %1 and FIN < DEBUT").arg(Marc)),
            0);
}

TEST_F(FicheSuspensionsTest, TheFileLocksTheFrameForAProfileWithoutSuspensionsAndEmptiesItOnAjouterAndAnnuler) {
  TFGestionIndividu& f = ouvrir(Marc);
  TFSuspensionIndiv* s = f.FrameSuspension;
  // With suspensions read-only, the file does enter edit mode, but the frame must be both not
  // editable and disabled.
  f.Plan.SuspensionsLectureSeule = true;
  f.NavFrame1ModifierClick();
  ASSERT_FALSE(f.BrowseMode);
  EXPECT_FALSE(s->Editable());
  EXPECT_FALSE(s->isEnabled());
  f.NavFrame1AnnulerClick();
  EXPECT_EQ(s->Lignes.Count(), 2 + Suspensions::NombrePropres) << "emptied, then shown again for him";

  // Lifting the restriction on the same form checks that the frame is enabled again at the next
  // edit and does not stay locked from the previous one.
  f.Plan.SuspensionsLectureSeule = false;
  f.NavFrame1AjouterClick();
  ASSERT_EQ(f.NavFrame1->Etat, 1);
  EXPECT_EQ(s->Lignes.Count(), 0) << "a new record starts without suspensions";
  EXPECT_TRUE(s->Editable());
  EXPECT_TRUE(s->isEnabled());
  // Cancels the new record so that the test does not end with an edit still open.
  f.NavFrame1AnnulerClick();
}
}  // namespace
