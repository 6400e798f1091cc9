/*
 * Types into the time edit, moves the focus away from it and clicks in a masked edit, then checks
 * the text, the cursor and the time that result. The typing tests share a fixture that stands the
 * time edit beside a plain line edit in one active window, because losing the focus to a neighbour
 * is what normalises the time. The remaining tests build an edit on its own and set its value or
 * mask from code.
 */
#include "foundation/ui/zyl_mask_edit.h"
#include "platform/testing/qt_printers.h"
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

// An active window: the focus really moves from one control to the other.
class HeureEditTyping : public ::testing::Test {
protected:
  void SetUp() override {
    // The layout and both edits are children of the window, a plain member, so they are destroyed
    // with it and nothing here deletes them.
    auto* layout = new QVBoxLayout(&window);
    edit = new TZylHeureEdit(&window);
    other = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    // A widget has the focus only while its window is active, so the hasFocus() check below would
    // fail without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    edit->setCursorPosition(0);
  }

  // A failed assertion here ends only this helper, and the test that called it goes on.
  void leave() {
    other->setFocus();
    ASSERT_TRUE(other->hasFocus());
  }

  QWidget window;
  TZylHeureEdit* edit = nullptr;
  QLineEdit* other = nullptr;
};

TEST_F(HeureEditTyping, BlanksAFirstHourDigitAboveTwo) {
  QTest::keyClick(edit, Qt::Key_9);
  EXPECT_EQ(edit->displayText(), "__:__");
  EXPECT_EQ(edit->cursorPosition(), 0);
  // The cursor stayed at 0 after the refused 9, so the 1 lands in the hour tens.
  QTest::keyClicks(edit, "1");
  EXPECT_EQ(edit->displayText(), "1_:__");
}

TEST_F(HeureEditTyping, KeepsTwoAndBlanksAFourAfterIt) {
  QTest::keyClicks(edit, "24");
  EXPECT_EQ(edit->displayText(), "2_:__");
  EXPECT_EQ(edit->cursorPosition(), 1);
  // The 3 fills the hour units left blank by the 4 and the cursor passes the colon to position 3,
  // where the 7 is refused.
  QTest::keyClicks(edit, "37");
  EXPECT_EQ(edit->displayText(), "23:__");  // 7 is no minute tens
  EXPECT_EQ(edit->cursorPosition(), 3);
}

TEST_F(HeureEditTyping, LeavingCompletesTheTime) {
  QTest::keyClicks(edit, "1");
  // Position 3 is the minute tens, so the hour units stay blank and both halves need completing:
  // 1_ becomes 10 and 3_ becomes 30.
  edit->setCursorPosition(3);
  QTest::keyClicks(edit, "3");
  EXPECT_EQ(edit->displayText(), "1_:3_");
  EXPECT_EQ(edit->Time(), DateTime::fromTime(10, 30));  // read as it will read
  int exits = 0;
  edit->OnExit = [&] {
    ++exits;
    EXPECT_EQ(edit->displayText(), "10:30");  // normalised before the panel looks
  };
  leave();
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(edit->text(), "10:30");
}

TEST_F(HeureEditTyping, LeavingAnEmptyEditGivesNoTime) {
  leave();
  EXPECT_EQ(edit->displayText(), "__:__");
  EXPECT_FALSE(edit->Time().has_value());
  edit->setFocus();
  edit->setCursorPosition(3);
  QTest::keyClicks(edit, "45");  // minutes without hours are dropped
  leave();
  EXPECT_EQ(edit->displayText(), "__:__");
  EXPECT_FALSE(edit->Time().has_value());
}

TEST_F(HeureEditTyping, TakesKeypadDigits) {
  for (Qt::Key k : {Qt::Key_1, Qt::Key_2, Qt::Key_4, Qt::Key_5}) QTest::keyClick(edit, k, Qt::KeypadModifier);
  EXPECT_EQ(edit->displayText(), "12:45");
  EXPECT_EQ(edit->Time(), DateTime::fromTime(12, 45));
  // Back at position 0, the 8 replaces the 1 of 12:45. Blanking the tens takes the 2 with it,
  // while the minutes stay.
  QTest::keyClick(edit, Qt::Key_Home);
  // The typing rules hold for the keypad too: no hour tens 8, and no units without tens.
  QTest::keyClick(edit, Qt::Key_8, Qt::KeypadModifier);
  EXPECT_EQ(edit->displayText(), "__:45");
  EXPECT_EQ(edit->cursorPosition(), 1);
}

TEST(HeureEdit, ShowsTimesAndTheEmptyMask) {
  TZylHeureEdit edit;
  // 40 pixels at least, more when the font needs it for a time or the empty mask.
  EXPECT_GE(edit.width(), 40);
  EXPECT_GE(edit.width(), LargeurPourTexte(edit, QStringLiteral("23:59")));
  EXPECT_GE(edit.width(), LargeurPourTexte(edit, QStringLiteral("__:__")));
  EXPECT_EQ(edit.displayText(), "__:__");
  edit.SetTime(DateTime::fromTime(7, 5));
  EXPECT_EQ(edit.text(), "07:05");
  edit.SetTime(DateTime::fromDays(-1));
  EXPECT_EQ(edit.displayText(), "__:__");
  edit.SetTime(DateTime::fromDateTime(2024, 5, 2, 18, 20));  // the time of day only
  EXPECT_EQ(edit.Time(), DateTime::fromTime(18, 20));
  edit.SetTime(std::nullopt);
  EXPECT_FALSE(edit.Time().has_value());
}

TEST(MaskEdit, AClickSelectsTheWholeText) {
  TZylMaskEdit edit;
  // The digit places written 0 become Qt's 9, the middle field is dropped and the blank character
  // is kept.
  edit.SetEditMask(QStringLiteral("00/00/0000;1;_"));
  EXPECT_EQ(edit.inputMask(), "99/99/9999;_");
  // The digits are given without separators and the mask supplies the slashes, which the selection
  // then includes.
  edit.setText(QStringLiteral("01022024"));
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(5, edit.height() / 2));
  EXPECT_EQ(edit.selectedText(), "01/02/2024");
}
