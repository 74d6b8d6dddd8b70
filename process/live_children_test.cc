#include "process/live_children.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "process/capture.h"
#include "process/spawn.h"
#include "process/testing.h"

namespace process {
namespace {

constexpr auto kLong = std::chrono::seconds(30);  // never reached by a step that works

// A shell in a group of its own that waits for a sleep of its own: two
// live members of its group until both are killed.
Spawned startHanging() {
  Command command;
  command.argv = {"/bin/sh", "-c", "sleep 600 & wait"};
  command.ownGroup = true;
  command.in = Stdio::null();
  command.out = Stdio::null();
  return spawn(command);
}

TEST(LiveChildren, HoldsEachChildOnceUntilRemoved) {
  ASSERT_EQ(liveChildCount(), 0u);
  // Ids that no process has: nothing is signalled here.
  std::vector<pid_t> pids;
  for (std::size_t i = 0; i < kMostLiveChildren; ++i) {
    pids.push_back(static_cast<pid_t>(4000000 + i));
    ASSERT_TRUE(addLiveChild(pids.back())) << i;
  }
  EXPECT_EQ(liveChildCount(), kMostLiveChildren);
  EXPECT_FALSE(addLiveChild(5000000));  // full
  removeLiveChild(pids[7]);
  removeLiveChild(123);  // not held: nothing changes
  EXPECT_EQ(liveChildCount(), kMostLiveChildren - 1);
  EXPECT_TRUE(addLiveChild(5000000));  // the freed place
  removeLiveChild(5000000);
  for (pid_t pid : pids) removeLiveChild(pid);
  EXPECT_EQ(liveChildCount(), 0u);
}

TEST(LiveChildren, SpawnEntersAChildAndReapTakesItOut) {
  Command command;
  command.argv = {"/bin/sh", "-c", "exit 4"};
  const Spawned child = spawn(command);
  ASSERT_EQ(child.error, 0);
  EXPECT_EQ(liveChildCount(), 1u);
  EXPECT_TRUE(reap(child.pid).exitedWith(4));
  EXPECT_EQ(liveChildCount(), 0u);
}

TEST(LiveChildren, KillsEveryLiveChildsGroupAndReapsThem) {
  std::vector<Spawned> children;
  for (int i = 0; i < 3; ++i) {
    children.push_back(startHanging());
    ASSERT_EQ(children.back().error, 0);
  }
  for (const Spawned& child : children) {
    // The shell and its sleep.
    ASSERT_TRUE(testing::eventually([&] { return testing::liveMembers(child.pid) == 2; }));
  }
  EXPECT_EQ(liveChildCount(), 3u);
  killLiveChildren();
  EXPECT_EQ(liveChildCount(), 0u);
  EXPECT_TRUE(testing::noChildLeft());  // reaped, every one
  for (const Spawned& child : children) {
    // The grandchild (a sleep) is killed too; it may take a moment to go.
    EXPECT_TRUE(testing::eventually([&] { return testing::liveMembers(child.pid) == 0; }))
        << child.pid;
  }
}

TEST(LiveChildren, StartingChildBlocksEverySignalInItsThread) {
  sigset_t before;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &before), 0);
  ASSERT_EQ(sigismember(&before, SIGTERM), 0);
  {
    const StartingChild starting;
    ASSERT_EQ(starting.error(), 0);
    sigset_t during;
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &during), 0);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGCHLD}) {
      EXPECT_EQ(sigismember(&during, signalNumber), 1) << signalNumber;
    }
  }
  sigset_t after;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &after), 0);
  EXPECT_EQ(sigismember(&after, SIGTERM), 0);
  EXPECT_EQ(sigismember(&after, SIGUSR1), sigismember(&before, SIGUSR1));
}

TEST(LiveChildren, KillingWaitsForAChildBeingStarted) {
  // A thread starts a child while it holds the guard, a while after the
  // kill began: the kill must wait for it and take it too.
  std::atomic<bool> guarded{false};
  std::atomic<pid_t> started{0};
  std::thread starter([&] {
    const StartingChild starting;
    guarded = true;
    usleep(100000);
    Spawned child = startHanging();
    EXPECT_EQ(child.error, 0);
    started = child.pid;
  });
  while (!guarded) usleep(1000);
  killLiveChildren();
  starter.join();
  ASSERT_GT(started.load(), 0);
  EXPECT_EQ(liveChildCount(), 0u);
  EXPECT_TRUE(testing::noChildLeft());
  EXPECT_TRUE(testing::eventually([&] { return testing::liveMembers(started.load()) == 0; }));
}

TEST(LiveChildren, NothingStartsOnceTheyAreKilledForGood) {
  // In a program of its own, since nothing would start here after that.
  Command command;
  command.argv = {PROCESS_PROBE, "ended"};
  command.out = Stdio::pipe();
  const Finished finished = runCaptured(command, "", Clock::now() + kLong);
  ASSERT_EQ(finished.error, 0);
  EXPECT_TRUE(finished.ending.exitedWith(0)) << finished.ending.code;
  EXPECT_EQ(finished.captured.out, std::to_string(EINTR) + "\n");
}

}  // namespace
}  // namespace process
