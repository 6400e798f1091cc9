#include "admin/restauration_form.h"
#include "foundation/common/messages.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {
TEST(TFRestaurationStandIn, SaysTheRestoreIsNotAvailableAndClosesWithCancel) {
  TFRestauration form;
  form.SetModeChooser(true);
  form.SetDestination(U("/srv/firebird/Restauration/Restaure.gdb"));
  EXPECT_EQ(form.windowTitle(), U("Restauration"));
  EXPECT_TRUE(form.LabelMessage->text().contains(U("pas encore disponible")));

  int seenOnScreen = 0;
  QTimer::singleShot(0, &form, [&] {
    seenOnScreen = form.isVisible() && form.LabelDestination->text().contains(U("Restaure.gdb"));
    form.BoutonFermer->click();
  });
  EXPECT_EQ(form.ShowModal(), ModalResult::mrCancel);
  EXPECT_EQ(seenOnScreen, 1);

  // Escape ends it the same way: never OK, so the chooser connects to nothing.
  QTimer::singleShot(0, &form, [&] { QTest::keyClick(&form, Qt::Key_Escape); });
  EXPECT_EQ(form.ShowModal(), ModalResult::mrCancel);

  RenderScreenshot(form, U("admin_restauration_stand_in.png"));
}

// A restore that succeeds without a window, as the chooser's tests use it.
class RestaurationReussie : public IRestauration {
public:
  explicit RestaurationReussie(int* shown) : shown_(shown) {}
  int ShowModal() override {
    ++*shown_;
    return ModalResult::mrOk;
  }

private:
  int* shown_;
};

TEST(RestaurationFactory, TestsReplaceTheWindowAndPutTheDefaultBack) {
  {
    std::unique_ptr<IRestauration> defaut = CreerRestauration();
    EXPECT_NE(dynamic_cast<TFRestauration*>(defaut.get()), nullptr);
  }
  int shown = 0;
  RestaurationFactory previous =
      SetRestaurationFactory([&shown] { return std::make_unique<RestaurationReussie>(&shown); });
  {
    std::unique_ptr<IRestauration> remplacee = CreerRestauration();
    ASSERT_NE(remplacee, nullptr);
    EXPECT_EQ(dynamic_cast<TFRestauration*>(remplacee.get()), nullptr);
    remplacee->SetDestination(U("/tmp/Restaure.gdb"));
    EXPECT_EQ(remplacee->ShowModal(), ModalResult::mrOk);
    EXPECT_EQ(shown, 1);
  }
  SetRestaurationFactory(previous);
  std::unique_ptr<IRestauration> rendue = CreerRestauration();
  EXPECT_NE(dynamic_cast<TFRestauration*>(rendue.get()), nullptr);
}
}  // namespace
