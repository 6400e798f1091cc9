// The stop signals reach the event loop through the pipe, once the embedded
// engine (started by an attachment) has installed its own handlers.
#include "app/termination_signals.h"
#include "platform/base/errors.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/wait.h"
#include <csignal>
#include <gtest/gtest.h>

namespace {
class StopSignal : public DbTest, public ::testing::WithParamInterface<int> {};

TEST_P(StopSignal, ReachesTheEventLoopAfterTheEngineStarted) {
  const int signal = GetParam();
  ASSERT_TRUE(db->isConnected());  // the engine runs in this process
  struct sigaction before {};
  sigaction(signal, nullptr, &before);
  // The engine catches the two stop signals itself (to close its
  // attachments, leaving the process running): installed before it, the
  // hand-off would be replaced.
  if (signal != SIGHUP) {
    EXPECT_NE(before.sa_handler, SIG_DFL) << "the engine left this signal alone";
  }

  QList<int> received;
  {
    TerminationSignals stop([&](int s) { received << s; });
    EXPECT_TRUE(TerminationSignals::Installed());
    ASSERT_EQ(::raise(signal), 0);
    // Nothing runs inside the handler: the notice waits for the event loop.
    EXPECT_EQ(received, QList<int>());
    ASSERT_TRUE(WaitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QList<int>{signal});

    // Still installed, and a second signal is a second notice.
    ASSERT_EQ(::raise(signal), 0);
    ASSERT_TRUE(WaitUntil([&] { return received.size() == 2; }));
  }
  // The handler it replaced is back.
  EXPECT_FALSE(TerminationSignals::Installed());
  struct sigaction after {};
  sigaction(signal, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(i.param == SIGTERM ? "TERM" : i.param == SIGINT ? "INT" : "HUP");
                         });

TEST(TerminationSignals, OneAtATime) {
  TerminationSignals first([](int) {});
  EXPECT_THROW(TerminationSignals([](int) {}), Error);
  EXPECT_TRUE(TerminationSignals::Installed());
}
}  // namespace
