/*
 * Runs real shell children through runCaptured and checks what they wrote, how they ended and
 * which errors come back as values. The fixture surrounds each test with a leak check: no child
 * process and no additional open descriptor may remain, whether the child exited, was killed or
 * never started.
 */
#include "process/capture.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "process/signal_policy.h"
#include "process/testing.h"

namespace process {
namespace {

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(signalPolicy_.install(), 0);
    // Counted after the install, so any descriptor the policy holds belongs to the baseline.
    fdsBefore_ = testing::openFdCount();
  }
  void TearDown() override {
    EXPECT_TRUE(testing::noChildLeft());
    EXPECT_EQ(testing::openFdCount(), fdsBefore_);
  }

 private:
  SignalPolicy signalPolicy_;
  int fdsBefore_ = 0;
};

Command shell(const std::string& script) {
  Command command;
  command.argv = {"/bin/sh", "-c", script};
  command.in = Stdio::pipe();
  command.out = Stdio::pipe();
  command.err = Stdio::pipe();
  return command;
}

Deadline later() { return Clock::now() + std::chrono::seconds(60); }

TEST_F(CaptureTest, FeedsAllInputWhileReadingBothOutputs) {
  // Megabytes each way at once: feeding first and reading after would
  // stall on full pipes in both directions.
  std::string input;
  for (int i = 0; i < 200000; ++i) input += std::to_string(i) + "\n";
  // tee copies the input, about 1.29 MB, to both outputs; echo runs after tee has ended, so "done"
  // comes last in err.
  const Finished finished = runCaptured(shell("tee /dev/stderr; echo done >&2"), input, later());
  EXPECT_EQ(finished.error, 0);
  EXPECT_EQ(finished.captured.error, 0);
  EXPECT_EQ(finished.captured.out, input);
  EXPECT_EQ(finished.captured.err, input + "done\n");
  EXPECT_TRUE(finished.ending.exitedWith(0));
  EXPECT_FALSE(finished.ending.killed);
}

struct RunCase {
  const char* script;
  std::size_t inputBytes;
  const char* out;
  Ending::Kind kind;
  // The exit status when kind is exited, the signal number when it is signaled.
  int code;
};

TEST_F(CaptureTest, StatusesAndAChildThatStopsReading) {
  const RunCase cases[] = {
      {"cat", 5, "xxxxx", Ending::Kind::exited, 0},
      {"exit 7", 0, "", Ending::Kind::exited, 7},
      {"kill -TERM $$", 0, "", Ending::Kind::signaled, SIGTERM},
      // Reads one line of a megabyte and goes: the rest is dropped.
      {"head -c 3; exit 0", 1 << 20, "xxx", Ending::Kind::exited, 0},
  };
  for (const RunCase& c : cases) {
    const Finished finished = runCaptured(shell(c.script), std::string(c.inputBytes, 'x'), later());
    // Holds for the head case too: exchange closes in on EPIPE without recording an error.
    EXPECT_EQ(finished.captured.error, 0) << c.script;
    EXPECT_EQ(finished.captured.out, c.out) << c.script;
    EXPECT_EQ(finished.ending.kind, c.kind) << c.script;
    EXPECT_EQ(finished.ending.code, c.code) << c.script;
  }
}

TEST_F(CaptureTest, TheDeadlineKillsAChildThatDoesNotEnd) {
  // exec turns the shell itself into sleep, which keeps out open, so exchange reaches the deadline
  // while still reading.
  Command command = shell("echo started; exec sleep 30");
  command.ownGroup = true;
  const Deadline deadline = Clock::now() + std::chrono::milliseconds(300);
  const Finished finished = runCaptured(command, "", deadline);
  EXPECT_GE(Clock::now(), deadline);
  EXPECT_EQ(finished.captured.error, ETIMEDOUT);
  // Text read before the deadline is kept alongside ETIMEDOUT.
  EXPECT_EQ(finished.captured.out, "started\n");
  EXPECT_TRUE(finished.ending.killed);
  EXPECT_TRUE(finished.ending.signaledBy(SIGKILL));
}

TEST_F(CaptureTest, AFailedStartIsAValue) {
  Command command;
  command.argv = {"/nonexistent/program"};
  const Finished finished = runCaptured(command, "", later());
  EXPECT_EQ(finished.error, ENOENT);
}

}  // namespace
}  // namespace process
