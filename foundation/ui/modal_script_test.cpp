#include "foundation/ui/modal_script.h"
#include "platform/testing/wait.h"
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QDialog>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// What a window's exec returned when the test's own guard closed it (no
// step took it and the script did not close it).
constexpr int FermeeParLaGarde = 2;

// Shows a dialog named `nom` modally; its result.
int ouvrir(const char* nom) {
  QDialog d;
  d.setObjectName(QLatin1String(nom));
  QTimer::singleShot(TestBudget(5000), &d, [&d] { d.done(FermeeParLaGarde); });
  return d.exec();
}

ModalScript::Match nommee(const char* nom) {
  return [nom](QWidget* w) { return w->objectName() == QLatin1String(nom); };
}

void accepter(QWidget* w) { static_cast<QDialog*>(w)->accept(); }

}  // namespace

// Each step has the whole budget from the moment it starts waiting: two
// windows that each come within it are taken, though together they take
// longer than the budget.
TEST(ModalScript, EachStepHasTheBudgetFromWhenItStartsWaiting) {
  ModalScript script(300);
  const int pas = script.budgetMs() * 6 / 10;
  int premier = -1, second = -1;
  script.then(
      "QDialog",
      [&](QWidget* w) {
        QTimer::singleShot(pas, [&] { second = ouvrir("second"); });
        accepter(w);
      },
      nommee("premier"));
  script.then("QDialog", accepter, nommee("second"));
  QTimer::singleShot(pas, [&] { premier = ouvrir("premier"); });
  ASSERT_TRUE(WaitUntil([&] { return second != -1; }, 30000));
  EXPECT_EQ(premier, QDialog::Accepted);
  EXPECT_EQ(second, QDialog::Accepted);
  EXPECT_EQ(script.pending(), 0);
}

// The window that has come is looked at before the clock: a window shown
// after synchronous work longer than the budget (nothing ran meanwhile) is
// taken; once no step is left, the script stops looking and never fails.
TEST(ModalScript, AWindowShownAfterALongBlockIsTakenThenTheScriptStops) {
  ModalScript script(300);
  script.then("QDialog", accepter);
  QThread::msleep(static_cast<unsigned long>(script.budgetMs()) * 12 / 10);
  EXPECT_EQ(ouvrir("apres"), QDialog::Accepted);
  EXPECT_EQ(script.pending(), 0);
  EXPECT_FALSE(script.waiting()) << "no step left: the script looks no more";
}

// A window that never comes fails the test at the budget, and the window
// that stood in its way is closed, so the test gets its control back.
TEST(ModalScript, AWindowThatNeverComesFailsAtTheBudgetAndTheTestGoesOn) {
  ModalScript script(100);
  script.then("QFileDialog", accepter);
  int autre = -1;
  EXPECT_NONFATAL_FAILURE(autre = ouvrir("autre"), "a modal window the script waited for did not come");
  EXPECT_EQ(autre, QDialog::Rejected) << "closed by the script, not by the test's guard";
  EXPECT_EQ(script.pending(), 0);
  EXPECT_FALSE(script.waiting());
}
