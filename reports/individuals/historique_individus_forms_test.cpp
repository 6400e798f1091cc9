// "Transfert badges" and "Suppression fiches" run as the user runs them.
#include "reports/individuals/historique_individus_forms.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_radio_group.h"
#include "reports/informations/formes_informations_test_support.h"
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

// Each window is shown before its controls are read, since FormShow fills the lists, and is then
// run through its own button for March 2026.
TEST_F(FormesInformationsTest, BadgeTransfersAndDeletedIndividuals) {
  TFEtatGeneralModificationIndividu t;
  montrer(t, U("etat_transfert_badges.png"));
  EXPECT_EQ(t.PageControl->count(), 4);
  EXPECT_EQ(t.ListBox1->Items().Caption(0), U("C")) << "the view's establishment codes";
  periode(t.DatePanel, QDate(2026, 3, 1), QDate(2026, 3, 31));
  verifier(t, visualiser(t, t.Visualiser), U("General/ModificationIndividu"));
  // The data set stays open after the run, so its rows can be counted here.
  EXPECT_EQ(t.DataSDS.RecordCount(), 1);

  TFEtatGeneralSuppressionIndividus s;
  montrer(s, U("etat_suppression_fiches.png"));
  EXPECT_EQ(s.RadioGroup->Items().size(), 6);
  s.ListBox1->UnCheckAll();
  // The identifier is the establishment's text itself. Unchecking everything first leaves it as
  // the sole choice.
  s.ListBox1->SetCheckedIDs(U("Collège Les Tilleuls"));
  periode(s.DatePanel, QDate(2026, 3, 1), QDate(2026, 3, 31));
  verifier(s, visualiser(s, s.Visualiser), U("General/SuppressionIndividus"));
}
