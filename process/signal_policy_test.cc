#include "process/signal_policy.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "process/child.h"
#include "process/testing.h"

namespace process {
namespace {

using Handler = void (*)(int);

Handler handlerOf(int signalNumber) {
  struct sigaction action {};
  sigaction(signalNumber, nullptr, &action);
  return action.sa_handler;
}

TEST(SignalPolicy, InstallsAndRestores) {
  // INT ignored before: it stays so; the others are taken and given back.
  const Handler intBefore = signal(SIGINT, SIG_IGN);
  const Handler pipeBefore = handlerOf(SIGPIPE);
  const Handler termBefore = handlerOf(SIGTERM);
  {
    SignalPolicy policy;
    ASSERT_EQ(policy.install(), 0);
    EXPECT_EQ(handlerOf(SIGPIPE), SIG_IGN);
    EXPECT_EQ(handlerOf(SIGINT), SIG_IGN);
    EXPECT_NE(handlerOf(SIGTERM), termBefore);
    for (const int signalNumber : endingSignals()) {
      if (signalNumber == SIGINT) continue;
      EXPECT_NE(handlerOf(signalNumber), SIG_DFL) << signalNumber;
      EXPECT_NE(handlerOf(signalNumber), SIG_IGN) << signalNumber;
    }
  }
  for (const int signalNumber : endingSignals()) {
    if (signalNumber != SIGINT) {
      EXPECT_EQ(handlerOf(signalNumber), SIG_DFL) << signalNumber;
    }
  }
  EXPECT_EQ(handlerOf(SIGPIPE), pipeBefore);
  EXPECT_EQ(handlerOf(SIGTERM), termBefore);
  EXPECT_EQ(handlerOf(SIGHUP), SIG_DFL);
  EXPECT_EQ(handlerOf(SIGINT), SIG_IGN);
  signal(SIGINT, intBefore);
}

class EndingSignal : public ::testing::TestWithParam<int> {};

// A program with the policy (`probe policy`) runs a child in a group of
// its own; the signal ends the program by that signal, and the child's
// group with it.
TEST_P(EndingSignal, KillsTheChildrenThenEndsByTheSignal) {
  const rlimit noCore{0, 0};
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);
  SignalPolicy policy;
  ASSERT_EQ(policy.install(), 0);
  Command command;
  command.argv = {PROCESS_PROBE, "policy"};
  command.out = Stdio::pipe();
  Child program;
  ASSERT_EQ(program.start(command), 0);
  const LineResult line = program.readLine(Clock::now() + std::chrono::seconds(30), 64);
  ASSERT_EQ(line.kind, LineResult::Kind::line);
  const pid_t grandchild = static_cast<pid_t>(std::stol(line.line));
  ASSERT_TRUE(testing::isAlive(grandchild));
  ASSERT_EQ(kill(program.pid(), GetParam()), 0);
  const Ending ending = program.wait(Clock::now() + std::chrono::seconds(30));
  EXPECT_TRUE(ending.signaledBy(GetParam())) << ending.code;
  EXPECT_TRUE(testing::eventually([&] { return !testing::isAlive(grandchild); }));
}

// SIGQUIT's core dump is turned off, for the program that ends by it.
INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         ::testing::Values(SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGUSR1, SIGUSR2,
                                           SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGRTMIN));

}  // namespace
}  // namespace process
