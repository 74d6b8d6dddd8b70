/*
 * Runs real programs, the probe helper, /bin/sh and /bin/sleep, through start, write, readLine,
 * wait, finish and kill, and checks the value that each step gives back. Small builders turn an
 * argument vector into a Command with piped input and output and a process group of its own, so
 * that a kill also reaches descendants. The fixture counts open descriptors before a test and
 * compares after it, when no child may be left either. A second fixture runs the waits again under
 * a stream of timer signals.
 */
#include "process/child.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>

#include "process/signal_policy.h"
#include "process/testing.h"

namespace process {
namespace {

// For steps meant to run out of time: each one costs its test these 200 ms.
constexpr auto kShort = std::chrono::milliseconds(200);
constexpr auto kLong = std::chrono::seconds(30);  // never reached by a step that works
constexpr std::size_t kLongest = 256;

class ChildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(signalPolicy_.install(), 0);  // a write to a closed pipe is EPIPE
    // Counted after the install and before any child starts, so a difference in TearDown is what
    // the test itself left open.
    fdsBefore_ = testing::openFdCount();
  }
  // Runs when the test body has returned and its Child objects are destroyed, so this checks their
  // destructors too.
  void TearDown() override {
    EXPECT_TRUE(testing::noChildLeft());
    EXPECT_EQ(testing::openFdCount(), fdsBefore_);
  }
  // Each call reads the clock anew, so a deadline covers one step and not the whole test.
  static Deadline soon() { return Clock::now() + kShort; }
  static Deadline later() { return Clock::now() + kLong; }

 private:
  SignalPolicy signalPolicy_;
  int fdsBefore_ = 0;
};

// A command with pipes to its input and output, in a group of its own.
Command talkingTo(std::vector<std::string> argv) {
  Command command;
  command.argv = std::move(argv);
  // The child's pid is then its group id as well, which the tests on groups rely on.
  command.ownGroup = true;
  command.in = Stdio::pipe();
  command.out = Stdio::pipe();
  return command;
}

// The program goes in front: probe({"exit", "3"}) runs PROCESS_PROBE with the arguments exit and
// 3.
Command probe(std::vector<std::string> words) {
  words.insert(words.begin(), PROCESS_PROBE);
  return talkingTo(std::move(words));
}

// The script is a single argument, so sh alone interprets its quotes and operators.
Command shell(const std::string& script) { return talkingTo({"/bin/sh", "-c", script}); }

LineResult::Kind lineKind(Child& child, Deadline deadline) {
  return child.readLine(deadline, kLongest).kind;
}

TEST_F(ChildTest, TalksLineByLineAndEndsAtEndOfInput) {
  Child child;
  ASSERT_EQ(child.start(probe({"echo"})), 0);
  // The empty text matters: an empty line must come back as a line and not as the end of output.
  for (const char* text : {"5", "-7 8", ""}) {
    ASSERT_EQ(child.write(std::string(text) + "\n", later()).kind, IoResult::Kind::done);
    const LineResult line = child.readLine(later(), kLongest);
    ASSERT_EQ(line.kind, LineResult::Kind::line);
    EXPECT_EQ(line.line, text);
    EXPECT_FALSE(child.hasMoreOutput());
  }
  // finish closes the input, which ends the echo probe by itself, so killed stays false.
  const Ending ending = child.finish(later());
  EXPECT_TRUE(ending.exitedWith(0));
  EXPECT_FALSE(ending.killed);
  EXPECT_FALSE(child.running());
}

TEST_F(ChildTest, DeadlinesEndTheStepsOfAChildThatNeverAnswers) {
  Child quiet;
  ASSERT_EQ(quiet.start(probe({"quiet"})), 0);
  ASSERT_EQ(quiet.write("1\n", later()).kind, IoResult::Kind::done);
  // Kept in a variable, so that the test can check afterwards that the read did not give up early.
  const Deadline deadline = soon();
  EXPECT_EQ(lineKind(quiet, deadline), LineResult::Kind::timedOut);
  EXPECT_GE(Clock::now(), deadline);
  EXPECT_TRUE(quiet.finish(later()).exitedWith(0));  // it ends at the end of its input

  // One that reads nothing: the write stops at its deadline, with the
  // pipe full; finish kills it at its own.
  Child deaf;
  ASSERT_EQ(deaf.start(talkingTo({"/bin/sleep", "30"})), 0);
  EXPECT_EQ(deaf.write(std::string(1 << 20, 'x'), soon()).kind, IoResult::Kind::timedOut);
  const Ending ending = deaf.finish(soon());
  EXPECT_TRUE(ending.killed);
  // sleep takes no notice of its closed input, so only the kill ends it.
  EXPECT_TRUE(ending.signaledBy(SIGKILL));
}

TEST_F(ChildTest, PartialWritesAreContinued) {
  // A megabyte through a 64 KiB pipe to a slow reader: many partial
  // writes and waits for room, and every byte arrives in order.
  std::string bytes(1 << 20, '\0');
  // 1048576 bytes that average about 125 sum to some 131 million, well within 32 bits.
  unsigned long sum = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Where char is signed, values above 127 turn negative here, so the sum is taken from i % 251
    // and not from bytes[i].
    bytes[i] = static_cast<char>(i % 251);
    sum += i % 251;
  }
  Child child;
  ASSERT_EQ(child.start(probe({"count"})), 0);
  ASSERT_EQ(child.write(bytes, later()).kind, IoResult::Kind::done);
  // The probe's answer covers its whole input, so it can come only after the end of that input.
  child.closeInput();
  const LineResult line = child.readLine(later(), kLongest);
  ASSERT_EQ(line.kind, LineResult::Kind::line);
  EXPECT_EQ(line.line, std::to_string(bytes.size()) + " " + std::to_string(sum));
  EXPECT_TRUE(child.finish(later()).exitedWith(0));
}

TEST_F(ChildTest, EndOfOutputAndAClosedInputAreValues) {
  Child child;
  // The script answers the first line, takes the second and exits without an answer, so the second
  // read meets the end of output and not a deadline.
  ASSERT_EQ(child.start(shell("read n; echo \"$n $n\"; read n; exit 3")), 0);
  ASSERT_EQ(child.write("4\n", later()).kind, IoResult::Kind::done);
  ASSERT_EQ(lineKind(child, later()), LineResult::Kind::line);
  ASSERT_EQ(child.write("4\n", later()).kind, IoResult::Kind::done);
  EXPECT_EQ(lineKind(child, later()), LineResult::Kind::endOfOutput);
  EXPECT_EQ(lineKind(child, later()), LineResult::Kind::endOfOutput);  // and stays so
  EXPECT_TRUE(child.wait(later()).exitedWith(3));
  // The child is already reaped here, and a write still comes back as a value.
  EXPECT_EQ(child.write("5\n", later()).kind, IoResult::Kind::closed);
}

TEST_F(ChildTest, AWriteToAChildThatClosedItsInputIsClosed) {
  Child child;
  // The shell closes its own standard input before the echo. Reading that line first keeps the
  // write from landing in a pipe that is still open at the far end.
  ASSERT_EQ(child.start(shell("exec 0<&-; echo gone; exec sleep 30")), 0);
  ASSERT_EQ(lineKind(child, later()), LineResult::Kind::line);  // its input is closed by now
  const IoResult written = child.write("1\n", later());
  EXPECT_EQ(written.kind, IoResult::Kind::closed);
  EXPECT_EQ(written.error, EPIPE);
  EXPECT_TRUE(child.kill().signaledBy(SIGKILL));
}

TEST_F(ChildTest, OverlongLinesAreCutOff) {
  Child child;
  // printf pads the 0 to 300 digits, 44 bytes more than kLongest allows before the line feed.
  ASSERT_EQ(child.start(shell("printf '%0300d\\n' 0")), 0);
  const LineResult line = child.readLine(later(), kLongest);
  EXPECT_EQ(line.kind, LineResult::Kind::overlong);
  EXPECT_EQ(line.line, std::string(kLongest, '0'));
  child.kill();
}

TEST_F(ChildTest, MoreOutputIsSeenAtOnceOrWhileItEnds) {
  Child flood;
  // The shell waits for a line and then becomes yes, which fills the pipe without end.
  ASSERT_EQ(flood.start(shell("read n; exec yes '1 2'")), 0);
  ASSERT_EQ(flood.write("1\n", later()).kind, IoResult::Kind::done);
  ASSERT_EQ(lineKind(flood, later()), LineResult::Kind::line);
  EXPECT_TRUE(flood.hasMoreOutput());
  EXPECT_TRUE(flood.finish(soon()).killed);  // yes never ends; its output was drained
  // Output that arrived before the kill still counts once the child is reaped.
  EXPECT_TRUE(flood.hasMoreOutput());

  // A line written late, after its input ended, is kept by the wait.
  Child late;
  // The second read returns when finish closes the input; the last line follows 0.2 s later, while
  // finish is already waiting.
  ASSERT_EQ(late.start(shell("read n; echo \"$n $n\"; read n; sleep 0.2; echo late")), 0);
  ASSERT_EQ(late.write("1\n", later()).kind, IoResult::Kind::done);
  ASSERT_EQ(lineKind(late, later()), LineResult::Kind::line);
  const Ending ending = late.finish(later());
  EXPECT_TRUE(ending.exitedWith(0));
  EXPECT_TRUE(late.hasMoreOutput());
  // The child is gone by now, so this line comes from what the wait kept.
  const LineResult line = late.readLine(later(), kLongest);
  EXPECT_EQ(line.line, "late");
}

TEST_F(ChildTest, KillTakesTheChildAndItsGrandchild) {
  Child child;
  ASSERT_EQ(child.start(probe({"grandchild"})), 0);
  const LineResult line = child.readLine(later(), kLongest);
  ASSERT_EQ(line.kind, LineResult::Kind::line);
  // The probe's line is the grandchild's process id, so the grandchild exists once the line is
  // read.
  const pid_t grandchild = static_cast<pid_t>(std::stol(line.line));
  const pid_t group = child.pid();
  ASSERT_TRUE(testing::isAlive(grandchild));
  EXPECT_EQ(testing::liveMembers(group), 2);
  const Ending ending = child.kill();
  EXPECT_TRUE(ending.signaledBy(SIGKILL));
  EXPECT_TRUE(ending.killed);
  // The grandchild is not a child of this process and cannot be reaped by kill, so its end is
  // polled for.
  EXPECT_TRUE(testing::eventually([&] { return !testing::isAlive(grandchild); }));
  EXPECT_EQ(testing::liveMembers(group), 0);
}

TEST_F(ChildTest, AChildThatEndsTakesWhatItLeftInItsGroup) {
  Child child;
  // A shell running a script has no job control, so the background sleep stays in the shell's
  // group. Its output goes to /dev/null, so it does not hold the output pipe open. $! is its
  // process id.
  ASSERT_EQ(child.start(shell("sleep 30 >/dev/null & echo $!")), 0);
  const LineResult line = child.readLine(later(), kLongest);
  ASSERT_EQ(line.kind, LineResult::Kind::line);
  const pid_t straggler = static_cast<pid_t>(std::stol(line.line));
  const Ending ending = child.finish(later());
  EXPECT_TRUE(ending.exitedWith(0));
  // killed speaks of the child alone: it exited by itself, although the straggler had to be
  // killed.
  EXPECT_FALSE(ending.killed);
  EXPECT_TRUE(testing::eventually([&] { return !testing::isAlive(straggler); }));
}

// code is an exit status when kind is exited, and a signal number when it is signaled.
struct EndingCase {
  std::vector<std::string> words;
  Ending::Kind kind;
  int code;
};

TEST_F(ChildTest, EndingsGiveStatusSignalAndUsage) {
  const EndingCase cases[] = {
      {{"exit", "0"}, Ending::Kind::exited, 0},
      {{"exit", "3"}, Ending::Kind::exited, 3},
      {{"raise", std::to_string(SIGUSR1)}, Ending::Kind::signaled, SIGUSR1},
      {{"raise", std::to_string(SIGTERM)}, Ending::Kind::signaled, SIGTERM},
  };
  for (const EndingCase& c : cases) {
    Child child;
    ASSERT_EQ(child.start(probe(c.words)), 0);
    const Ending ending = child.wait(later());
    EXPECT_EQ(ending.kind, c.kind) << c.words[0];
    EXPECT_EQ(ending.code, c.code) << c.words[0];
    EXPECT_FALSE(ending.killed);
    EXPECT_GT(ending.usage.ru_maxrss, 0) << c.words[0];  // KiB of resident memory
  }
  Child busy;
  ASSERT_EQ(busy.start(probe({"burn"})), 0);
  const Ending ending = busy.wait(later());
  EXPECT_TRUE(ending.exitedWith(0));
  // Seconds are scaled to microseconds and added, because a run shorter than a second leaves
  // tv_sec at 0.
  EXPECT_GT(ending.usage.ru_utime.tv_sec * 1000000 + ending.usage.ru_utime.tv_usec, 0);
}

TEST_F(ChildTest, WaitTimesOutOnAChildThatRuns) {
  Child child;
  ASSERT_EQ(child.start(talkingTo({"/bin/sleep", "30"})), 0);
  const Deadline deadline = soon();
  EXPECT_EQ(child.wait(deadline).kind, Ending::Kind::running);
  EXPECT_GE(Clock::now(), deadline);
  // The child is left running here, so its destructor has to kill and reap it before TearDown
  // looks.
  EXPECT_TRUE(child.running());
}

TEST_F(ChildTest, StandardErrorIsDrainedWhileWaitingAndItsTailKept) {
  // Each answer comes after some 200 KB on standard error, more than its
  // pipe holds: without the drain the child would block before it.
  Command command = probe({"chatter", "20000"});
  // Set before start, which is when the pipes are made.
  command.err = Stdio::pipe();
  Child child;
  ASSERT_EQ(child.start(command), 0);
  for (const char* text : {"1", "2"}) {
    ASSERT_EQ(child.write(std::string(text) + "\n", later()).kind, IoResult::Kind::done);
    const LineResult line = child.readLine(later(), kLongest);
    ASSERT_EQ(line.kind, LineResult::Kind::line);
    EXPECT_EQ(line.line, text);
  }
  EXPECT_TRUE(child.finish(later()).exitedWith(0));
  // The tail is bounded: of the 20000 lines before the last answer, only 19995 to 19999 remain.
  EXPECT_EQ(child.errorTail().lines(),
            (std::vector<std::string>{"chatter 19995", "chatter 19996", "chatter 19997",
                                      "chatter 19998", "chatter 19999"}));
}

TEST_F(ChildTest, StartFailureIsAnErrnoValue) {
  Child child;
  // A program that cannot be executed is reported by start itself, and not later as an exit
  // status.
  EXPECT_EQ(child.start(talkingTo({"/nonexistent/program"})), ENOENT);
  EXPECT_FALSE(child.running());
  EXPECT_EQ(child.pid(), -1);
}

TEST_F(ChildTest, TheDestructorKillsAndReaps) {
  // Declared outside the block, because the group is checked after the Child is gone.
  pid_t group = -1;
  {
    Child child;
    ASSERT_EQ(child.start(probe({"grandchild"})), 0);
    ASSERT_EQ(lineKind(child, later()), LineResult::Kind::line);
    group = child.pid();
  }
  EXPECT_TRUE(testing::eventually([&] { return testing::liveMembers(group) == 0; }));
}

// Signals arrive every millisecond while a child is waited for: each wait
// goes on after EINTR and ends as it would have.
class Interrupted : public ChildTest {
 protected:
  void SetUp() override {
    ChildTest::SetUp();
    struct sigaction action {};
    // A lambda without captures converts to the plain function pointer sigaction needs, and
    // setting a volatile sig_atomic_t is among the few things a handler may do.
    action.sa_handler = [](int) { alarms = alarms + 1; };
    sigemptyset(&action.sa_mask);  // and no SA_RESTART: calls fail with EINTR
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous_), 0);
    // The interval comes first and the first expiry second, both 1000 microseconds; a first expiry
    // of zero would leave the timer off.
    const itimerval every{{0, 1000}, {0, 1000}};
    ASSERT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0);
  }
  // The timer stops before the old action returns: under the default action, a late SIGALRM would
  // end the test process.
  void TearDown() override {
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous_, nullptr);
    ChildTest::TearDown();
  }
  // Static, because a signal handler is given no object to reach it through.
  static volatile sig_atomic_t alarms;

 private:
  struct sigaction previous_ {};
};

volatile sig_atomic_t Interrupted::alarms = 0;

TEST_F(Interrupted, WaitsGoOnAfterEintr) {
  alarms = 0;
  Child quiet;
  ASSERT_EQ(quiet.start(probe({"quiet"})), 0);
  const Deadline deadline = soon();
  EXPECT_EQ(lineKind(quiet, deadline), LineResult::Kind::timedOut);
  EXPECT_GE(Clock::now(), deadline);
  EXPECT_TRUE(quiet.finish(later()).exitedWith(0));

  Child counter;
  ASSERT_EQ(counter.start(probe({"count"})), 0);
  ASSERT_EQ(counter.write(std::string(300000, 'a'), later()).kind, IoResult::Kind::done);
  counter.closeInput();
  const LineResult line = counter.readLine(later(), kLongest);
  // The letter a is byte 97, so the sum is 300000 * 97 = 29100000.
  EXPECT_EQ(line.line, "300000 " + std::to_string(300000 * 97));
  EXPECT_TRUE(counter.wait(later()).exitedWith(0));

  Child sleeper;
  ASSERT_EQ(sleeper.start(talkingTo({"/bin/sleep", "0.3"})), 0);
  EXPECT_TRUE(sleeper.wait(later()).exitedWith(0));
  // The 200 ms read and the 0.3 s sleep alone span some 500 timer periods, so more than 10 shows
  // that signals really arrived during the waits.
  EXPECT_GT(alarms, 10);
}

}  // namespace
}  // namespace process
