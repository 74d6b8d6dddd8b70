/*
 * Drives ChildProcess against small scripts and checks which kind of value its calls return in a
 * normal exchange, at a timeout, at end of output, with overlong or excess output and when a start
 * fails. A typical test starts a child, swaps lines with it, then ends it by finish, stop or the
 * destructor. The fixture then checks that no child and no file descriptor is left over, so every
 * fixture test is a leak test too.
 */
#include "bandscore/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "bandscore/testing/test_support.h"

namespace bandscore {
namespace {

class ChildProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without this, a write to a child that has exited would end the whole test program by SIGPIPE
    // instead of returning closed.
    ASSERT_TRUE(ignoreBrokenPipes());
    fdsBefore_ = openFdCount();
  }
  void TearDown() override {
    // TearDown runs after the locals of the test body are destroyed, so the destructor of
    // ChildProcess has already had its turn to reap and close.
    EXPECT_TRUE(noChildLeft());
    EXPECT_EQ(openFdCount(), fdsBefore_);
  }
  // For waits that are expected to run out. later() is for steps expected to succeed, where the
  // deadline only keeps a stuck child from hanging the test.
  Deadline soon() const { return Clock::now() + kShortTimeout; }
  Deadline later() const { return Clock::now() + kLongTimeout; }

 private:
  int fdsBefore_ = 0;
};

TEST_F(ChildProcessTest, TalksLineByLineAndEndsAtEndOfInput) {
  ChildProcess child;
  ASSERT_EQ(child.start(fake("echo_band.sh")), 0);
  // The child answers n with n - 1 and n + 1: 5 gives "4 6" and -7 gives "-8 -6". The second round
  // shows that the pipes stay usable after an answer.
  for (int n : {5, -7}) {
    ASSERT_EQ(child.writeAll(std::to_string(n) + "\n", later()).kind, IoResult::Kind::done);
    const LineResult line = child.readLine(later());
    ASSERT_EQ(line.kind, LineResult::Kind::line);
    EXPECT_EQ(line.line, std::to_string(n - 1) + " " + std::to_string(n + 1));
    // A leftover here would be taken for the answer to the next number.
    EXPECT_FALSE(child.hasMoreOutput());
  }
  // finish closes the child's input and the script ends by itself at that end of input, hence
  // exited with 0 and not killedByUs.
  const ExitStatus status = child.finish(later());
  EXPECT_EQ(status.kind, ExitStatus::Kind::exited);
  EXPECT_EQ(status.code, 0);
  EXPECT_FALSE(child.running());
}

TEST_F(ChildProcessTest, ReadTimesOutAndStopKillsTheWholeGroup) {
  ChildProcess child;
  ASSERT_EQ(child.start(fake("hang.sh")), 0);
  // The script answers two lines and falls silent at the third, so the timeout comes in
  // mid-conversation and not at the start.
  for (int n = 1; n <= 2; ++n) {
    ASSERT_EQ(child.writeAll("1\n", later()).kind, IoResult::Kind::done);
    ASSERT_EQ(child.readLine(later()).kind, LineResult::Kind::line);
  }
  ASSERT_EQ(child.writeAll("1\n", later()).kind, IoResult::Kind::done);
  // Kept in a variable because both bounds below measure from it: readLine must not give up early,
  // and may be at most 2 seconds late.
  const Deadline deadline = soon();
  EXPECT_EQ(child.readLine(deadline).kind, LineResult::Kind::timedOut);
  EXPECT_GE(Clock::now(), deadline);
  EXPECT_LT(Clock::now(), deadline + std::chrono::seconds(2));
  // The shell waits for its sleep: both are in the child's group, and
  // both are gone soon after the stop.
  const pid_t group = child.pid();
  // Signal 0 only asks whether the group exists. The id is read before the stop, since pid() gives
  // -1 once there is no child.
  ASSERT_EQ(kill(-group, 0), 0);
  const ExitStatus status = child.stop();
  EXPECT_EQ(status.kind, ExitStatus::Kind::signaled);
  EXPECT_EQ(status.code, SIGKILL);
  // stop reaps the child itself, but the sleep is reaped by another process, so the group can
  // linger for a moment and has to be polled.
  const Deadline giveUp = Clock::now() + std::chrono::seconds(2);
  while (kill(-group, 0) == 0 && Clock::now() < giveUp) usleep(1000);
  EXPECT_EQ(kill(-group, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

TEST_F(ChildProcessTest, EndOfOutputWhenTheChildExits) {
  ChildProcess child;
  ASSERT_EQ(child.start(fake("exit_early.sh")), 0);
  for (int n = 1; n <= 3; ++n) {
    ASSERT_EQ(child.writeAll("4\n", later()).kind, IoResult::Kind::done);
    const LineResult line = child.readLine(later());
    // The third line is still accepted by the pipe, but the script exits without answering it, so
    // the failure shows in the read and not in the write.
    ASSERT_EQ(line.kind, n < 3 ? LineResult::Kind::line : LineResult::Kind::endOfOutput);
  }
  const ExitStatus status = child.finish(later());
  EXPECT_EQ(status.kind, ExitStatus::Kind::exited);
  EXPECT_EQ(status.code, 3);
  // Writing to the ended child is a value, not a signal.
  EXPECT_EQ(child.writeAll("5\n", later()).kind, IoResult::Kind::closed);
}

// Unlike the test above, nothing has closed our end of the input before the last write, so closed
// has to come from the broken pipe itself.
TEST_F(ChildProcessTest, WriteToAChildThatIsGoneIsClosed) {
  ChildProcess child;
  ASSERT_EQ(child.start(fake("exit_early.sh")), 0);
  for (int n = 1; n <= 2; ++n) {
    ASSERT_EQ(child.writeAll("4\n", later()).kind, IoResult::Kind::done);
    ASSERT_EQ(child.readLine(later()).kind, LineResult::Kind::line);
  }
  ASSERT_EQ(child.writeAll("4\n", later()).kind, IoResult::Kind::done);
  ASSERT_EQ(child.readLine(later()).kind, LineResult::Kind::endOfOutput);
  // Wait until the child has surely ended before writing again.
  usleep(50000);
  EXPECT_EQ(child.writeAll("4\n", later()).kind, IoResult::Kind::closed);
  child.stop();
}

TEST_F(ChildProcessTest, OverlongLinesAreCutOff) {
  ChildProcess child;
  ASSERT_EQ(child.start(fake("overlong.sh")), 0);
  ASSERT_EQ(child.writeAll("1\n", later()).kind, IoResult::Kind::done);
  const LineResult line = child.readLine(later());
  EXPECT_EQ(line.kind, LineResult::Kind::overlong);
  // The part read so far is handed back, cut to exactly the limit of 256 characters.
  EXPECT_EQ(line.line, std::string(kLongestAnswerLine, '0'));
  child.stop();
}

TEST_F(ChildProcessTest, FloodingShowsAsMoreOutput) {
  ChildProcess child;
  ASSERT_EQ(child.start(fake("flood.sh")), 0);
  ASSERT_EQ(child.writeAll("1\n", later()).kind, IoResult::Kind::done);
  const LineResult line = child.readLine(later());
  ASSERT_EQ(line.kind, LineResult::Kind::line);
  EXPECT_EQ(line.line, "1 2");
  EXPECT_TRUE(child.hasMoreOutput());
  child.stop();
}

TEST_F(ChildProcessTest, FinishKillsAChildThatOutlivesItsInput) {
  ChildProcess child;
  ASSERT_EQ(child.start(fake("no_end.sh")), 0);
  // This child does not end when its input does, so finish waits out the short deadline and then
  // kills it.
  const ExitStatus status = child.finish(soon());
  EXPECT_EQ(status.kind, ExitStatus::Kind::killedByUs);
  EXPECT_FALSE(child.running());
}

TEST_F(ChildProcessTest, StartFailuresAreErrnoValues) {
  ChildProcess missing;
  // The failure to run the program must come back through start itself: ENOENT for a missing file,
  // EACCES for one without execute permission.
  EXPECT_EQ(missing.start("/nonexistent/predictor"), ENOENT);
  EXPECT_FALSE(missing.running());
  ChildProcess notExecutable;
  EXPECT_EQ(notExecutable.start(fake("not_executable.txt")), EACCES);
}

TEST_F(ChildProcessTest, DestructorStopsARunningChild) {
  {
    // Nothing is checked in the block: the child is still running at its end, and TearDown shows
    // whether the destructor cleaned up.
    ChildProcess child;
    ASSERT_EQ(child.start(fake("hang.sh")), 0);
  }
}

TEST(ExitStatus, Descriptions) {
  EXPECT_EQ(describeExit({ExitStatus::Kind::exited, 3}), "exit status 3");
  EXPECT_EQ(describeExit({ExitStatus::Kind::signaled, SIGSEGV}), "signal SIGSEGV");
  EXPECT_EQ(describeExit({ExitStatus::Kind::signaled, SIGUSR1}), "signal SIGUSR1");
  // The signal number is passed but does not appear in the text for this kind.
  EXPECT_EQ(describeExit({ExitStatus::Kind::killedByUs, SIGKILL}), "killed by bandscore");
}

}  // namespace
}  // namespace bandscore
