/*
 * Checks SaisirRIB through the real window, once confirmed and once cancelled. A script acts on
 * each window while exec() blocks the test, so a step has to be registered before the call it
 * serves.
 */
#include "banking/form_get_rib.h"
#include "foundation/ui/bank_edits.h"
#include "foundation/ui/modal_script.h"
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

// The edit takes the caller's mode and initial text; "Valider" gives the
// text, "Annuler" nothing.
TEST(FormGetRIB, ReturnsTheTextOnValiderOnly) {
  ModalScript script;
  script.then("TFormGetRIB", [](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Saisir le RIB"));
    auto* edit = child<TZyl_IBAN_RIB_Edit>(w, "edit");
    EXPECT_TRUE(edit->isIBAN());
    // The initial text was given without spaces; the edit shows it in groups of four.
    EXPECT_EQ(edit->text(), QStringLiteral("FR76 2004 1000 0101 2345 6789 063"));
    child<QPushButton>(w, "ButtonValider")->click();
  });
  EXPECT_EQ(TFormGetRIB::SaisirRIB(true, QStringLiteral("FR7620041000010123456789063")),
            QStringLiteral("FR76 2004 1000 0101 2345 6789 063"));

  script.then("TFormGetRIB", [](QWidget* w) {
    auto* edit = child<TZyl_IBAN_RIB_Edit>(w, "edit");
    EXPECT_FALSE(edit->isIBAN());
    // A text is entered before cancelling so that the empty result comes from the cancellation,
    // not from an empty edit.
    edit->setText(QStringLiteral("20041.00001.0123456789063"));
    child<QPushButton>(w, "ButtonCancel")->click();
  });
  EXPECT_EQ(TFormGetRIB::SaisirRIB(false, QString()), QString());
  // Proves that both windows opened; otherwise the expectations inside a step could be skipped
  // unnoticed.
  EXPECT_EQ(script.pending(), 0);
}
