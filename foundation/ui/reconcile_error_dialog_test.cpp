/*
 * Checks the refused-row window without a user: the grid is read through the form's public
 * widgets, and the answer is produced by calling accept or reject directly. Both tests build their
 * forms from refusedRow, whose two fields differ enough to tell the columns apart.
 */
#include "foundation/ui/reconcile_error_dialog.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/screenshot.h"
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

namespace {
// NOM differs in all three lists and its current value is null, so a swapped column or a lost
// "<Null>" shows in row 1.
ReconcileRequest refusedRow() {
  ReconcileRequest r;
  r.tableName = QStringLiteral("INDIVIDU");
  r.errorText = QStringLiteral("L'enregistrement a été modifié par un autre utilisateur");
  r.updateKind = UpdateKind::Modify;
  r.fieldNames = {QStringLiteral("ID"), QStringLiteral("NOM")};
  r.newValues = {7, QStringLiteral("Mallet")};
  r.oldValues = {7, QStringLiteral("Malet")};
  r.currentValues = {7, QVariant()};
  return r;
}
}  // namespace

TEST(ReconcileErrorForm, ShowsTheRowAsEditedReadAndStored) {
  TReconcileErrorForm form(refusedRow());
  EXPECT_EQ(form.LabelErreur->text(), refusedRow().errorText);
  ASSERT_EQ(form.GrilleValeurs->rowCount(), 2);
  EXPECT_EQ(form.GrilleValeurs->item(1, 0)->text(), QStringLiteral("NOM"));
  EXPECT_EQ(form.GrilleValeurs->item(1, 1)->text(), QStringLiteral("Mallet"));
  EXPECT_EQ(form.GrilleValeurs->item(1, 2)->text(), QStringLiteral("Malet"));
  EXPECT_EQ(form.GrilleValeurs->item(1, 3)->text(), QStringLiteral("<Null>"));
  form.show();
  EXPECT_TRUE(SaveScreenshot(form, QStringLiteral("reconcile_error.png")));
}

TEST(ReconcileErrorForm, ReturnsTheChosenActionAndAbortsWhenClosed) {
  const struct { ReconcileAction chosen; } cases[] = {
      {ReconcileAction::Skip}, {ReconcileAction::Cancel}, {ReconcileAction::Correct}, {ReconcileAction::Abort}};
  for (const auto& c : cases) {
    TReconcileErrorForm form(refusedRow());
    form.SetAction(c.chosen);
    // accept sets the dialog result without an event loop, which is all that Action needs.
    form.accept();
    EXPECT_EQ(form.Action(), c.chosen);
  }
  TReconcileErrorForm closed(refusedRow());
  // Cancel is checked first so that the Abort expected below can come from the rejection alone,
  // not from a button.
  closed.SetAction(ReconcileAction::Cancel);
  closed.reject();  // Escape or the close button: nothing is decided for the row
  EXPECT_EQ(closed.Action(), ReconcileAction::Abort);
}
