/*
 * Drives the dataset choice window through its modal loop. Each test queues a script step first,
 * because ShowMessageFormChoixDataset blocks until that step has closed the window, and checks the
 * returned identifier last. The warnings are read back from the recorder.
 */
#include "platform/testing/screenshot.h"
#include "foundation/ui/show_message_form_dataset.h"
#include "foundation/ui/filter_test_dataset.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/show_message_form.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "platform/testing/recording_user_interaction.h"
#include <QtCore/QDir>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {
RowsDataSet etablissements() {
  return RowsDataSet(RowsDataSet::ReferenceColumns(), {{11, "Collège Jean Moulin"}, {12, "Lycée Camille Sée"},
                                                       {15, "Lycée professionnel Le Corbusier"}});
}

TZylDatasetCheckListBox* liste(QWidget* w) { return child<TZylDatasetCheckListBox>(w, "ListBoxDataset"); }
void valider(QWidget* w) { child<QPushButton>(w, "Valider")->click(); }
}  // namespace

TEST(ChoixDataset, OkTakesExactlyOneCheckedRow) {
  RecordingUserInteraction ui;
  RowsDataSet ds = etablissements();
  ModalScript script;
  script.then("TShowMessageForm", [&](QWidget* w) {
    TZylDatasetCheckListBox* list = liste(w);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->Items().GetCaptions(),
              QStringList({"Collège Jean Moulin", "Lycée Camille Sée", "Lycée professionnel Le Corbusier"}));
    EXPECT_TRUE(list->IsNoneChecked());
    EXPECT_TRUE(child<QPushButton>(w, "Annuler")->isVisible());
    EXPECT_GE(list->geometry().top(), child<QWidget>(w, "LabelMsg")->geometry().bottom());
    EXPECT_LE(list->geometry().bottom(), child<QWidget>(w, "Valider")->geometry().top());

    // The first click finds no row checked, the second finds 12 and 15. Each adds one warning and
    // leaves the window open, hence two texts in this order.
    valider(w);
    list->CheckID(12);
    list->CheckID(15);
    valider(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(ui.texts(), QStringList({"Vous devez sélectionner un choix", "Vous devez sélectionner un seul choix"}));

    EXPECT_TRUE(SaveScreenshot(*w, QStringLiteral("choix_dataset.png")));

    // With 12 unchecked, 15 is the single checked row that OK accepts, and its identifier text
    // comes back as the number 15.
    list->Items().SetChecked(list->Items().IndexOfID(QStringLiteral("12")), false);
    valider(w);
  });
  EXPECT_EQ(ShowMessageFormChoixDataset(QStringLiteral("Choisissez l'établissement"), ds), 15);
  // The repeated clicks on OK count checks in the list and must not open the dataset again.
  EXPECT_EQ(ds.opens, 1);
}

TEST(ChoixDataset, CancelGivesMinusOne) {
  RecordingUserInteraction ui;
  RowsDataSet ds = etablissements();
  ModalScript script;
  script.then("TShowMessageForm", [](QWidget* w) {
    // A row is checked before cancelling, so -1 shows that the modal result decides, not the list.
    liste(w)->CheckID(11);
    child<QPushButton>(w, "Annuler")->click();
  });
  EXPECT_EQ(ShowMessageFormChoixDataset(QStringLiteral("Choisissez l'établissement"), ds), -1);
  EXPECT_TRUE(ui.shown.isEmpty());
}
