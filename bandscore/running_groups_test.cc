#include "bandscore/running_groups.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "bandscore/child_process.h"
#include "bandscore/testing/test_support.h"

namespace bandscore {
namespace {

TEST(RunningGroups, HoldsEachGroupOnceUntilRemoved) {
  ASSERT_EQ(runningGroupCount(), 0u);
  // Group ids that no process has: nothing is signalled here.
  std::vector<pid_t> groups;
  for (std::size_t i = 0; i < kMostRunningGroups; ++i) {
    groups.push_back(static_cast<pid_t>(4000000 + i));
    ASSERT_TRUE(addRunningGroup(groups.back())) << i;
  }
  EXPECT_EQ(runningGroupCount(), kMostRunningGroups);
  EXPECT_FALSE(addRunningGroup(5000000));  // full
  removeRunningGroup(groups[7]);
  removeRunningGroup(123);  // not held: nothing changes
  EXPECT_EQ(runningGroupCount(), kMostRunningGroups - 1);
  EXPECT_TRUE(addRunningGroup(5000000));  // the freed place
  removeRunningGroup(5000000);
  for (pid_t group : groups) removeRunningGroup(group);
  EXPECT_EQ(runningGroupCount(), 0u);
}

TEST(RunningGroups, KillsEveryRunningChildsGroup) {
  ASSERT_TRUE(ignoreBrokenPipes());
  std::vector<std::unique_ptr<ChildProcess>> children;
  std::vector<pid_t> groups;
  for (int i = 0; i < 3; ++i) {
    children.push_back(std::make_unique<ChildProcess>());
    ASSERT_EQ(children.back()->start(fake("hang.sh")), 0);
    groups.push_back(children.back()->pid());
    // Past two answers, hang.sh waits in a sleep of its own.
    for (int n = 0; n < 3; ++n) {
      ASSERT_EQ(children.back()->writeAll("1\n", Clock::now() + kLongTimeout).kind,
                IoResult::Kind::done);
    }
  }
  EXPECT_EQ(runningGroupCount(), 3u);
  killRunningGroups();
  for (std::size_t i = 0; i < children.size(); ++i) {
    const ExitStatus status = children[i]->finish(Clock::now() + kLongTimeout);
    EXPECT_EQ(status.kind, ExitStatus::Kind::signaled) << i;
    EXPECT_EQ(status.code, SIGKILL) << i;
    // The grandchild (a sleep) is killed too; it may take a moment to go.
    int live = liveMembers(groups[i]);
    for (int wait = 0; wait < 5000 && live != 0; ++wait) {
      usleep(1000);
      live = liveMembers(groups[i]);
    }
    EXPECT_EQ(live, 0) << i;
  }
  EXPECT_EQ(runningGroupCount(), 0u);
  EXPECT_TRUE(noChildLeft());
}

TEST(RunningGroups, StartingGuardBlocksTheEndingSignalsInItsThread) {
  sigset_t before;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &before), 0);
  ASSERT_EQ(sigismember(&before, SIGTERM), 0);
  {
    const StartingGuard guard;
    sigset_t during;
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &during), 0);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
      EXPECT_EQ(sigismember(&during, signalNumber), 1) << signalNumber;
    }
    EXPECT_EQ(sigismember(&during, SIGUSR1), 0);
  }
  sigset_t after;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &after), 0);
  EXPECT_EQ(sigismember(&after, SIGTERM), 0);
}

TEST(RunningGroups, KillingWaitsForAChildBeingStarted) {
  // A thread starts a child while it holds a guard, a while after the kill
  // began: the kill must wait for it and take it too.
  ASSERT_TRUE(ignoreBrokenPipes());
  ChildProcess child;
  std::atomic<bool> guarded{false};
  std::thread starter([&] {
    const StartingGuard guard;
    guarded = true;
    usleep(100000);
    ASSERT_EQ(child.start(fake("hang.sh")), 0);
  });
  while (!guarded) usleep(1000);
  killRunningGroups();
  starter.join();
  const ExitStatus status = child.finish(Clock::now() + kLongTimeout);
  EXPECT_EQ(status.kind, ExitStatus::Kind::signaled);
  EXPECT_EQ(status.code, SIGKILL);
  EXPECT_TRUE(noChildLeft());
}

}  // namespace
}  // namespace bandscore
