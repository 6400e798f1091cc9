/*
 * Drives QtUserInteraction and checks the real Qt windows it opens. Progress is watched through
 * TFProgress::Current(), while the blocking message boxes are answered by ModalScript handlers,
 * queued before the question and used up in order, one per box.
 */
#include "foundation/ui/qt_user_interaction.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/progress_form.h"
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>
#include <gtest/gtest.h>

TEST(QtUserInteraction, NestedProgressKeepsOneWindowUntilTheOuterEnds) {
  QtUserInteraction qt;
  ScopedUserInteraction scope(&qt);
  IUserInteraction& ui = UserInteraction::get();
  ui.progressBegin(QStringLiteral("Import"), QStringLiteral("Lecture du fichier"), 0, 10, true);
  TFProgress* window = TFProgress::Current();
  ASSERT_NE(window, nullptr);
  // The inner run asks for no cancel button, yet the window must stay the same object; the step
  // that follows then moves the outer run's bar.
  ui.progressBegin(QStringLiteral("Import"), QStringLiteral("Contrôle des lignes"), 0, 10, false);
  EXPECT_EQ(TFProgress::Current(), window);
  ui.progressStep(4, QStringLiteral("Ligne 4"));
  EXPECT_EQ(window->ProgressBar->value(), 4);
  EXPECT_EQ(window->MessageWait(), QStringLiteral("Ligne 4"));
  EXPECT_FALSE(ui.progressCancelled());
  // This end belongs to the inner run and must leave the window open.
  ui.progressEnd();
  EXPECT_EQ(TFProgress::Current(), window);
  ui.progressEnd();
  EXPECT_EQ(TFProgress::Current(), nullptr);
}

TEST(QtUserInteraction, SystemQuestionAnswersOuiOrNon) {
  QtUserInteraction qt;
  ModalScript script;
  for (auto button : {QMessageBox::Yes, QMessageBox::No})
    script.then("QMessageBox", [button](QWidget* w) {
      EXPECT_EQ(static_cast<QMessageBox*>(w)->text(), QStringLiteral("Remplacer le fichier a.rtf"));
      static_cast<QMessageBox*>(w)->button(button)->click();
    });
  // The answers follow the queue: Yes for the first box, No for the second.
  EXPECT_EQ(qt.systemQuestion(QStringLiteral("Remplacer le fichier a.rtf"), QString()), MsgButton::Oui);
  EXPECT_EQ(qt.systemQuestion(QStringLiteral("Remplacer le fichier a.rtf"), QString()), MsgButton::Non);
}

TEST(QtUserInteraction, SystemQuestionWithCancel) {
  QtUserInteraction qt;
  const int ouiNonAnnuler = MsgButton::Oui | MsgButton::Non | MsgButton::Annuler;
  ModalScript script;
  for (auto button : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Yes})
    script.then("QMessageBox", [button](QWidget* w) {
      auto* box = static_cast<QMessageBox*>(w);
      EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box->button(button)->click();
    });
  // The fourth box is left with Escape, which Qt maps to the Cancel button, so leaving without a
  // choice reads as Annuler.
  script.then("QMessageBox", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  EXPECT_EQ(qt.systemQuestion(QStringLiteral("Remplacer le fichier a.rtf"), QString(), ouiNonAnnuler), MsgButton::Annuler);
  EXPECT_EQ(qt.systemQuestion(QStringLiteral("Remplacer le fichier a.rtf"), QString(), ouiNonAnnuler), MsgButton::Non);
  EXPECT_EQ(qt.systemQuestion(QStringLiteral("Remplacer le fichier a.rtf"), QString(), ouiNonAnnuler), MsgButton::Oui);
  EXPECT_EQ(qt.systemQuestion(QStringLiteral("Remplacer le fichier a.rtf"), QString(), ouiNonAnnuler), MsgButton::Annuler);
  // A handler left over would mean that a question returned without opening its box.
  EXPECT_EQ(script.pending(), 0);
}
