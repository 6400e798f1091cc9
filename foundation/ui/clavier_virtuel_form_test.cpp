// The on-screen keyboard typing into the controls of a form.
#include "foundation/ui/clavier_azerty_frame.h"
#include "foundation/ui/clavier_virtuel_form.h"
#include "platform/testing/qt_printers.h"
#include <QtCore/QTimer>
#include <QtGui/QWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// The controls are children of the form, which lives in the fixture and deletes them. The keyboard
// is shared by the whole program, so each test has to leave none behind.
class Clavier : public ::testing::Test {
protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&form);
    EditNom = new QLineEdit(&form);
    EditPrenom = new QLineEdit(&form);
    SpinQuantite = new QSpinBox(&form);
    // The default maximum of 99 would make the spin box refuse the third digit of 125.
    SpinQuantite->setRange(0, 10000);
    layout->addWidget(EditNom);
    layout->addWidget(EditPrenom);
    layout->addWidget(SpinQuantite);
    form.resize(300, 150);
  }
  void TearDown() override {
    // A keyboard left open would keep its place and target for the next test, where positions
    // count only for a new window. Deleting a null instance does nothing.
    delete TFormClavierVirtuel::Instance();
    ASSERT_EQ(TFormClavierVirtuel::Instance(), nullptr);
  }
  // Needs an open keyboard. A failed ASSERT leaves only this helper; the calling test goes on.
  void frappe(const QStringList& keys) {
    TFrameClavierAzertyVRK* frame = TFormClavierVirtuel::Instance()->FrameClavierAzertyVRK1;
    for (const QString& key : keys) {
      QAbstractButton* button = frame->Touche(key);
      ASSERT_NE(button, nullptr) << key.toStdString();
      QTest::mouseClick(button, Qt::LeftButton);
    }
  }

  QDialog form;
  QLineEdit* EditNom;
  QLineEdit* EditPrenom;
  QSpinBox* SpinQuantite;
};

TEST_F(Clavier, TypesIntoTheFocusedEditWithoutTakingTheFocus) {
  form.show();
  form.activateWindow();
  // Focus is effective only in the active window, so the test waits before setting it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  EditNom->setFocus();
  QSignalSpy edited(EditNom, &QLineEdit::textEdited);
  TFormClavierVirtuel::AfficherClavier(EditNom, -1, -1);
  TFormClavierVirtuel* clavier = TFormClavierVirtuel::Instance();
  ASSERT_NE(clavier, nullptr);
  EXPECT_EQ(clavier->windowTitle(), "Clavier");
  EXPECT_EQ(clavier->size(), QSize(465, 136));
  EXPECT_TRUE(clavier->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(clavier->FrameClavierAzertyVRK1->Touches().size(), 42);

  // "<" removes the Z, then A and N complete JEAN. The erasing key counts as an edit too, hence 12
  // signals for 12 keys.
  frappe({"D", "'", "A", "R", "C", " ", "J", "E", "Z", "<", "A", "N"});
  EXPECT_EQ(EditNom->text(), "D'ARC JEAN");
  EXPECT_EQ(edited.count(), 12);  // the edit reacts as to its own keyboard
  EXPECT_TRUE(EditNom->hasFocus());
  EXPECT_EQ(QApplication::activeWindow(), &form);

  frappe({"<<"});
  EXPECT_EQ(EditNom->text(), "");
  // Erasing in an empty edit is harmless.
  frappe({"<"});
  EXPECT_EQ(EditNom->text(), "");
}

TEST_F(Clavier, TypesIntoAFormRunningModally) {
  // The individuals' search window runs modally, its keyboard beside it.
  QString tape;
  bool montre = false;
  // exec() below blocks, so the steps are queued to run in the event loop it starts.
  QTimer::singleShot(0, &form, [&] {
    EditNom->setFocus();
    TFormClavierVirtuel::AfficherClavier(EditNom, -1, 10);
    TFormClavierVirtuel* clavier = TFormClavierVirtuel::Instance();
    // Recorded, not asserted: an early return here would skip reject() and exec() would not end.
    montre = QTest::qWaitForWindowExposed(clavier);
    // Clicked as the user clicks, through the window system, which gives no
    // click to a window that a modal one blocks.
    QWindow* fenetre = clavier->windowHandle();
    for (const QString& key : {QStringLiteral("L"), QStringLiteral("E"), QStringLiteral("A")}) {
      QAbstractButton* touche = clavier->FrameClavierAzertyVRK1->Touche(key);
      // The window expects its own coordinates, so the centre of the key goes through global ones.
      QTest::mouseClick(fenetre, Qt::LeftButton, {}, fenetre->mapFromGlobal(touche->mapToGlobal(touche->rect().center())));
    }
    tape = EditNom->text();
    form.reject();
  });
  form.exec();
  EXPECT_TRUE(montre);
  EXPECT_EQ(tape, QStringLiteral("LEA"));
}

TEST_F(Clavier, FollowsTheFieldTheUserEntersAndCallsTheAfterKeyNotification) {
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QList<QWidget*> entered;
  // Bound once the window is active, so a focus given while showing it is not in the list.
  TFormClavierVirtuel::LierEditions(&form, [&](QWidget* w) {
    entered << w;
    TFormClavierVirtuel::AfficherClavier(w, -1, -1);
  });
  EditPrenom->setFocus();
  ASSERT_EQ(entered, QList<QWidget*>{EditPrenom});
  int notifications = 0;
  TFormClavierVirtuel::Instance()->FrameClavierAzertyVRK1->OnApresTouche = [&] { ++notifications; };
  frappe({"L", "U", "C"});
  EXPECT_EQ(EditPrenom->text(), "LUC");
  EXPECT_EQ(notifications, 3);

  SpinQuantite->setFocus();
  // The spin box itself is reported, not the edit inside it, which LierEditions leaves out.
  EXPECT_EQ(entered.last(), SpinQuantite);
  // Keys append, so the initial "0" has to go or the text would become "0125".
  SpinQuantite->clear();
  frappe({"1", "2", "5"});
  EXPECT_EQ(SpinQuantite->text(), "125");
  // Makes the spin box read its text before the value is checked.
  SpinQuantite->interpretText();
  EXPECT_EQ(SpinQuantite->value(), 125);

  // A second binding replaces the first.
  int other = 0;
  TFormClavierVirtuel::LierEditions(&form, [&](QWidget*) { ++other; });
  EditNom->setFocus();
  EXPECT_EQ(other, 1);
  // Still the first name and the spin box only: the replaced handler no longer runs.
  EXPECT_EQ(entered.size(), 2);
}

TEST_F(Clavier, PlacesANewKeyboardOnlyAndLeavesReadOnlyControlsAlone) {
  TFormClavierVirtuel::AfficherClavier(EditNom, -1, 50);
  TFormClavierVirtuel* clavier = TFormClavierVirtuel::Instance();
  // A negative top gives the default 180, while the left of 50 is used.
  EXPECT_EQ(clavier->pos(), QPoint(50, 180));
  // The window exists already, so 400 and 600 are ignored, but the target does change to
  // EditPrenom, which the read-only check below relies on.
  TFormClavierVirtuel::AfficherClavier(EditPrenom, 400, 600);
  EXPECT_EQ(TFormClavierVirtuel::Instance(), clavier);
  EXPECT_EQ(clavier->pos(), QPoint(50, 180));

  EditPrenom->setReadOnly(true);
  EditPrenom->setText(QStringLiteral("FIXE"));
  frappe({"A", "<<"});
  EXPECT_EQ(EditPrenom->text(), "FIXE");

  // Having no parent, the memo is a window of its own: the keyboard is moved under it, and typing
  // takes the text editor branch instead of the line edit one.
  QPlainTextEdit memo;
  TFormClavierVirtuel::Afficher(&memo, -1, -1);
  frappe({"O", "K", "<"});
  EXPECT_EQ(memo.toPlainText(), "O");

  // A left of 0 means beside the form: a form 300 wide puts the keyboard at 330.
  TFormClavierVirtuel::PositionnerFormulaire(&form, 0);
  EXPECT_EQ(form.pos(), QPoint(30, 20));
  EXPECT_EQ(clavier->pos(), QPoint(form.width() + 30, 180));
  TFormClavierVirtuel::PositionnerFormulaire(&form, 700);
  EXPECT_EQ(clavier->pos(), QPoint(700, 180));

  // Closed by the user, the keyboard goes; the next request makes a new one where asked.
  clavier->close();
  // Closing only schedules the deletion; this carries it out without waiting for an event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TFormClavierVirtuel::Instance(), nullptr);
  TFormClavierVirtuel::AfficherClavier(EditNom, 40, 10);
  // AfficherClavier takes top then left, QPoint x then y: 40, 10 becomes (10, 40).
  EXPECT_EQ(TFormClavierVirtuel::Instance()->pos(), QPoint(10, 40));
}
}  // namespace
