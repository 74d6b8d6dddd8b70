#include "process/orphans.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <string>

#include "process/child.h"
#include "process/signal_policy.h"
#include "process/testing.h"

namespace process {
namespace {

const auto kPatience = std::chrono::seconds(30);

// Starts sh with the script; the first line it writes, as a process id.
pid_t startedBy(Child& child, const std::string& script) {
  Command command;
  command.argv = {"/bin/sh", "-c", script};
  command.ownGroup = true;
  command.out = Stdio::pipe();
  if (child.start(command) != 0) return -1;
  const LineResult line = child.readLine(Clock::now() + kPatience, 64);
  return line.kind == LineResult::Kind::line ? static_cast<pid_t>(std::stol(line.line)) : -1;
}

// Each case runs in a process of its own (a death test), since adopting
// orphans is for the life of the process. 0 when it holds, else the step
// that failed.
int adoptedAndEndedByGeneration() {
  SignalPolicy policy;
  if (policy.install() != 0 || adoptOrphans() != 0 || !adoptsOrphans()) return 2;
  // A session of its own, and under it a grandchild in a group of its own.
  Child child;
  const pid_t escapee =
      startedBy(child, "setsid sh -c 'sleep 1000 & echo $$; wait' </dev/null 2>/dev/null & wait");
  if (escapee <= 0 || !testing::isAlive(escapee)) return 3;
  child.kill();  // its group goes; the escapee is ours now
  // A child still in the table is no orphan, and is left alone.
  Child kept;
  const pid_t keptPid = startedBy(kept, "echo $$; exec sleep 1000");
  const std::size_t reaped = endOrphans();
  if (testing::isAlive(escapee)) return 5;
  if (!testing::isAlive(keptPid)) return 6;
  if (reaped != 2) return 7;  // the escapee and its sleep
  kept.kill();
  return testing::noChildLeft() ? 0 : 8;
}

int untouchedWithoutAdopting() {
  Child child;
  const pid_t pid = startedBy(child, "echo $$; exec sleep 1000");
  if (pid <= 0 || endOrphans() != 0 || !testing::isAlive(pid)) return 2;
  child.kill();
  return 0;
}

TEST(Orphans, WhatLeftTheGroupIsAdoptedAndEndedGenerationByGeneration) {
  EXPECT_EXIT(exit(adoptedAndEndedByGeneration()), ::testing::ExitedWithCode(0), "");
}

TEST(Orphans, NothingIsTouchedWithoutAdopting) {
  EXPECT_EXIT(exit(untouchedWithoutAdopting()), ::testing::ExitedWithCode(0), "");
}

// The signal policy's handler ends the adopted orphans too.
TEST(Orphans, AnEndingSignalEndsTheAdoptedOrphans) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    close(fds[0]);
    SignalPolicy policy;
    if (policy.install() != 0 || adoptOrphans() != 0) _exit(2);
    Child child;
    const pid_t escapee =
        startedBy(child, "setsid sleep 1000 </dev/null >/dev/null 2>&1 & echo $!; exec sleep 1000");
    const std::string text = std::to_string(escapee) + "\n";
    if (write(fds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(3);
    pause();
    _exit(4);
  }
  close(fds[1]);
  char text[32] = {};
  ASSERT_GT(read(fds[0], text, sizeof text - 1), 0);
  close(fds[0]);
  const pid_t escapee = static_cast<pid_t>(std::stol(text));
  ASSERT_TRUE(testing::isAlive(escapee));
  ASSERT_EQ(kill(program, SIGUSR1), 0);
  int status = 0;
  ASSERT_EQ(waitpid(program, &status, 0), program);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGUSR1) << status;
  EXPECT_TRUE(testing::eventually([&] { return !testing::isAlive(escapee); }));
  if (testing::isAlive(escapee)) kill(escapee, SIGKILL);
}

}  // namespace
}  // namespace process
