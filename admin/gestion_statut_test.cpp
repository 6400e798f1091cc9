// The statuses editor on the school's second central module, opened by the
// main window.
#include "admin/gestion_statut.h"
#include "app/client_main_test_support.h"
#include "app/data/cdm2_test_support.h"
#include "app/data/nav_frame.h"
#include "app/data/record_form_test_support.h"
#include "app/session/dm_login.h"
#include "app/window_classes.h"
#include "foundation/data/server_module_fixture.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/testing/school_db.h"
#include "platform/testing/screenshot.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

namespace {

// Fixture that opens the statuses editor through the main window's OpenMdiForm, so the class is
// registered before that window is shown. The statuts pointer is the same dataset the form edits:
// moving it in a test moves the form's combo and fields too.
class GestionStatutTest : public FenetrePrincipaleTest<Cdm2Test> {
protected:
  void SetUp() override {
    Cdm2Test::SetUp();
    if (HasFatalFailure()) return;
    statuts = &module().StatutCDS;
    EnregistrerFGestionStatut();
    montrerPrincipale();
  }
  TFGestionStatut* ouvrir() {
    return qobject_cast<TFGestionStatut*>(principale->OpenMdiForm("TFGestionStatut", U("Statut")));
  }
  // Reads the table with a dataset of its own, so the result shows what was really written and not
  // the rows held in memory by the editor.
  QStringList enBase() {
    QStringList out;
    TZylClientDataSet q;
    q.AttachProvider(serveur->Provider("QueryProvider"));
    q.OpenSQL("select ID, DESIGNATION from STATUT order by ID");
    for (q.First(); !q.Eof(); q.Next()) out << q.Fields(0).AsString() + "=" + q.Fields(1).AsString();
    return out;
  }
  static void taper(TDBEdit* edit, const QString& texte) {
    edit->setFocus();
    // With the old text selected, the typed keys replace it instead of being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, texte);
  }

  TZylClientDataSet* statuts = nullptr;
};

TEST_F(GestionStatutTest, AddModifyAndDeleteReachTheTable) {
  QPointer<TFGestionStatut> f = ouvrir();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), U("Statut"));
  EXPECT_TRUE(statuts->Active());
  EXPECT_EQ(f->NavFrame1->DBLookupComboBox1->count(), 2);
  // The list is sorted by designation, so Commensaux (ID 2) comes before Elèves (ID 1) and is the
  // row shown at opening.
  EXPECT_EQ(f->NavFrame1->DBLookupComboBox1->Text(), U("Commensaux"));
  EXPECT_EQ(f->DBEdit1->text(), U("Commensaux"));
  EXPECT_EQ(f->DBEdit2->text(), U("2"));

  // Add: the new row takes its ID from the generator, written at once.
  f->NavFrame1->Ajouter->click();
  EXPECT_EQ(f->NavFrame1->STATUS->text(), U("Création"));
  EXPECT_TRUE(f->DBEdit1->isEnabled());
  taper(f->DBEdit1, U("Stagiaires"));
  f->NavFrame1->Valider->click();
  EXPECT_EQ(f->NavFrame1->Etat, 0);
  EXPECT_EQ(enBase(), (QStringList{U("1=Elèves"), U("2=Commensaux"), U("3=Stagiaires")}));
  // After the save the editor stays on the new row, although sorting places it last.
  EXPECT_EQ(f->NavFrame1->DBLookupComboBox1->Text(), U("Stagiaires"));

  // Modify.
  statuts->Locate("ID", 1);
  EXPECT_EQ(f->NavFrame1->DBLookupComboBox1->Text(), U("Elèves"));
  f->NavFrame1->Modifier->click();
  taper(f->DBEdit1, U("Internes"));
  f->NavFrame1->Valider->click();
  EXPECT_EQ(enBase(), (QStringList{U("1=Internes"), U("2=Commensaux"), U("3=Stagiaires")}));
  EXPECT_EQ(f->NavFrame1->DBLookupComboBox1->Text(), U("Internes"));

  // Delete, applied at once.
  statuts->Locate("ID", 3);
  // Prepared before the click, since the confirmation is modal and holds the click until it is
  // answered.
  CliquerDansFenetreModale(U("Oui"));
  f->NavFrame1->Supprimer->click();
  EXPECT_EQ(enBase(), (QStringList{U("1=Internes"), U("2=Commensaux")}));
  EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.texts().join("|").toStdString();
}

// The reference check runs before the navigator's own deletion, so one message is expected and no
// confirmation has to be answered.
TEST_F(GestionStatutTest, AStatusGivenToIndividualsIsNotDeleted) {
  QPointer<TFGestionStatut> f = ouvrir();
  ASSERT_TRUE(f);
  statuts->Locate("ID", 1);
  f->NavFrame1->Supprimer->click();
  ASSERT_EQ(prompts.shown.size(), 1);
  EXPECT_TRUE(prompts.shown.first().text.startsWith(U("Suppression impossible : Elèves est utilisé par ")))
      << prompts.shown.first().text.toStdString();
  EXPECT_TRUE(prompts.shown.first().text.endsWith(U(" enregistrement(s) de INDIVIDU")));
  EXPECT_EQ(enBase(), (QStringList{U("1=Elèves"), U("2=Commensaux")}));
  // The row must also remain in the open dataset, not only in the table.
  EXPECT_EQ(statuts->RecordCount(), 2);
}

TEST_F(GestionStatutTest, OpenedOnceClosedWithItsDataset) {
  QPointer<TFGestionStatut> f = ouvrir();
  // Asking for a class that is already open gives back the same window, and the MDI area keeps a
  // single subwindow.
  EXPECT_EQ(ouvrir(), f.data());
  EXPECT_EQ(principale->MdiArea()->subWindowList().size(), 1);
  EXPECT_TRUE(principale->Gestion().EstOuverte("TFGestionStatut"));
  f->CadreMdi()->close();
  // The form may be destroyed after close returns, so the test waits for the QPointer to become
  // null before looking at what is left.
  ASSERT_TRUE(WaitUntil([&] { return f.isNull(); }));
  EXPECT_FALSE(statuts->Active());
  EXPECT_TRUE(statuts->IndexFieldNames().isEmpty()) << "the module's order is left as found";
  EXPECT_FALSE(principale->Gestion().EstOuverte("TFGestionStatut"));
  // The dataset outlives the window: scrolling it calls nothing of it.
  EXPECT_FALSE(bool(statuts->AfterScroll));
  statuts->Open();
  statuts->Last();
  statuts->First();
}

TEST_F(GestionStatutTest, Screenshots) {
  TFGestionStatut* f = ouvrir();
  QMdiSubWindow* cadre = f->CadreMdi();
  ASSERT_NE(cadre, nullptr);
  QCoreApplication::processEvents();
  ASSERT_TRUE(SaveScreenshot(*cadre, U("gestion_statut_browse.png")));
  f->NavFrame1->Modifier->click();
  taper(f->DBEdit1, U("Commensaux du midi"));
  ASSERT_TRUE(SaveScreenshot(*cadre, U("gestion_statut_edit.png")));
  f->NavFrame1->Annuler->click();
  // Annuler puts back the stored designation in place of the typed text.
  EXPECT_EQ(f->DBEdit1->text(), U("Commensaux"));
}

}  // namespace
