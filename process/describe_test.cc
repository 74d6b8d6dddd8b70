/*
 * Compares the phrases for endings and durations with their exact text, on values built by hand,
 * so no child is started.
 */
#include "process/describe.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace process {
namespace {

TEST(Describe, Endings) {
  Ending exited{Ending::Kind::exited, 3};
  Ending segfault{Ending::Kind::signaled, SIGSEGV};
  Ending user{Ending::Kind::signaled, SIGUSR1};
  Ending killed{Ending::Kind::signaled, SIGKILL};
  // The signal stays SIGKILL, yet the phrase must name the parent and not the signal.
  killed.killed = true;
  EXPECT_EQ(describeExit(exited), "exit status 3");
  EXPECT_EQ(describeExit(segfault), "signal SIGSEGV");
  EXPECT_EQ(describeExit(user), "signal SIGUSR1");
  EXPECT_EQ(describeExit(killed), "killed by its parent");
}

TEST(Describe, Seconds) {
  EXPECT_EQ(describeSeconds(std::chrono::milliseconds(200)), "0.2 s");
  EXPECT_EQ(describeSeconds(std::chrono::seconds(5)), "5 s");
}

}  // namespace
}  // namespace process
