// The re-entry guard of handlers that run nested event loops.
#include "foundation/common/event_loops.h"
#include "platform/base/errors.h"
#include <QtCore/QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {
// A handler that lets events run in the middle of its work, as one showing
// progress does; `nested` is what arrives meanwhile.
struct Handler {
  bool busy = false;
  int entered = 0;
  int refused = 0;
  std::function<void()> nested;

  void run() {
    ReentryGuard guard(busy);
    if (!guard) {
      ++refused;
      return;
    }
    ++entered;
    if (nested) {
      auto once = std::move(nested);
      nested = nullptr;
      QTimer::singleShot(0, [once] { once(); });
    }
    for (int i = 0; i < 3; ++i) RunPendingEvents(NestedEvents::All);
  }
};
}  // namespace

TEST(EventLoops, ASecondEntryWhileTheFirstRunsIsRefusedThenAllowedAgain) {
  Handler h;
  h.nested = [&] { h.run(); };  // the second "Valider", delivered by the nested loop
  h.run();
  EXPECT_EQ(h.entered, 1);
  EXPECT_EQ(h.refused, 1);
  EXPECT_FALSE(h.busy);
  h.run();  // after the first has returned, a click is a click again
  EXPECT_EQ(h.entered, 2);
}

TEST(EventLoops, TheGuardIsReleasedWhenTheHandlerRaises) {
  bool busy = false;
  EXPECT_THROW(
      {
        ReentryGuard guard(busy);
        ASSERT_TRUE(guard);
        throw Error(QStringLiteral("refus"));
      },
      Error);
  EXPECT_FALSE(busy);
  ReentryGuard again(busy);
  EXPECT_TRUE(again);
  {
    ReentryGuard inner(busy);
    EXPECT_FALSE(inner);
  }
  EXPECT_TRUE(busy);  // the refused inner guard does not free the outer one
}

TEST(EventLoops, WithoutUserInputStillRunsTimers) {
  bool fired = false;
  QTimer::singleShot(0, [&] { fired = true; });
  for (int i = 0; i < 20 && !fired; ++i) RunPendingEvents(NestedEvents::WithoutUserInput);
  EXPECT_TRUE(fired);
}
