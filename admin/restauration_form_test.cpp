/*
 * Checks that callers of CreerRestauration get the real window by default, a substitute while a
 * factory is installed, and the real window again afterwards.
 */
#include "admin/restauration_form.h"
#include "foundation/data/server_module_fixture.h"
#include "foundation/common/messages.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {
// A restore that succeeds without a window, as the chooser's tests use it.
class RestaurationReussie : public IRestauration {
public:
  explicit RestaurationReussie(int* shown) : shown_(shown) {}
  int ShowModal() override {
    ++*shown_;
    return ModalResult::mrOk;
  }

private:
  // Belongs to the test, which keeps the counter alive longer than the window.
  int* shown_;
};

class RestaurationFactory_ : public server_module_test::ServerModule {};

TEST_F(RestaurationFactory_, TestsReplaceTheWindowAndPutTheDefaultBack) {
  {
    // The dynamic type tells which factory branch ran.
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
  // `previous` is empty if no factory was installed before; putting an empty one back selects
  // TFRestauration again. Without this step later tests would get the substitute, whose counter is
  // gone.
  SetRestaurationFactory(previous);
  std::unique_ptr<IRestauration> rendue = CreerRestauration();
  EXPECT_NE(dynamic_cast<TFRestauration*>(rendue.get()), nullptr);
}
}  // namespace
