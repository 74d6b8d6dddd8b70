// bandwrap run through real pipes around the fake predictor in its modes:
// exact bytes out, the exit status, the one line on standard error, and
// the child's process group gone at the end, whatever the child did and
// however bandwrap was ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bandwrap/calibration.h"
#include "bandwrap/testing/calibrated_answers.h"
#include "process/capture.h"
#include "process/child.h"
#include "process/reap.h"
#include "process/spawn.h"
#include "scoring/testing/fixtures.h"
#include "stream/band.h"
#include "tests/leftovers.h"

extern char** environ;

namespace {

using leftovers::groupGone;
using leftovers::kPatience;
using PidFile = leftovers::IdFile;
using process::Clock;
using process::Ending;
using scoring::fakePredictorPath;
using scoring::testdata;
using stream::Band;
using stream::Number;

const std::string kBandwrap = BANDWRAP_PATH;
const std::string kFake = fakePredictorPath();

// The child's id when it leads a process group of its own, else -1: only
// then does groupGone tell that all it started has ended.
pid_t ownGroupLeader(pid_t child) { return child > 0 && getpgid(child) == child ? child : -1; }

process::Command bandwrapCommand(const std::vector<std::string>& words,
                                 const std::string& pidFile) {
  process::Command command;
  command.argv = {kBandwrap};
  command.argv.insert(command.argv.end(), words.begin(), words.end());
  command.in = process::Stdio::pipe();
  command.out = process::Stdio::pipe();
  command.err = process::Stdio::pipe();
  std::vector<std::string> environment;
  for (char** setting = environ; *setting != nullptr; ++setting) environment.emplace_back(*setting);
  environment.push_back("FAKE_PID_FILE=" + pidFile);
  command.environment = environment;
  return command;
}

struct Wrapped {
  std::string out;
  std::string err;
  Ending ending;
  pid_t child = -1;  // the fake's process id, and its group's
  std::string describe() const {
    return "status " + std::to_string(ending.code) +
           (ending.kind == Ending::Kind::signaled ? " (signal)" : "") + ", stdout \"" +
           out.substr(0, 300) + "\", stderr \"" + err.substr(0, 300) + "\"";
  }
};

// Runs bandwrap with the words; once the fake has started (when one is
// expected), writes input whole and reads everything to the end.
Wrapped runBandwrap(const std::vector<std::string>& words, const std::string& input,
                    bool fakeStarts = true) {
  PidFile pidFile("bandwrap_fake");
  process::Spawned spawned = process::spawn(bandwrapCommand(words, pidFile.path()));
  Wrapped run;
  if (spawned.error != 0) {
    run.err = "cannot start bandwrap";
    return run;
  }
  if (fakeStarts) run.child = ownGroupLeader(pidFile.await());
  const process::Captured captured =
      process::exchange(spawned.in, spawned.out, spawned.err, input, Clock::now() + kPatience);
  if (captured.error != 0) process::killGroup(spawned.pid);
  run.ending = process::reap(spawned.pid);
  run.out = captured.out;
  run.err = captured.err;
  return run;
}

// The fake's raw bands n-1 n+1 for the numbers.
std::vector<Band> nearBands(const std::vector<Number>& nbrs, Number distance = 1) {
  std::vector<Band> bands;
  for (const Number nbr : nbrs) bands.push_back({nbr - distance, nbr + distance});
  return bands;
}

std::string answers(const std::vector<Band>& raws, const std::vector<Number>& nbrs) {
  return testing_support::calibratedAnswers(0.9, raws, nbrs);
}

TEST(Bandwrap, SendsEachNumberInPlainDecimalAndPassesTheChildsErrorThrough) {
  // "0040" reaches the fake as 40 (a shell would read 0040 as octal 32);
  // lines that do not parse are not sent; the fake's goodbye passes through.
  const Wrapped run =
      runBandwrap({"--", kFake, "echo"}, "10\nabc\n\n+0040\r\n-7\n1 2\n9223372036854775806");
  EXPECT_TRUE(run.ending.exitedWith(0)) << run.describe();
  const std::vector<Number> nbrs = {10, 40, -7, 9223372036854775806};
  EXPECT_EQ(run.out, answers(nearBands(nbrs), nbrs));
  EXPECT_EQ(run.err, "fake-predictor: end of input\n");
  EXPECT_TRUE(groupGone(run.child));
}

// Each whole-number answer line "L U" with the point put before the last
// two digits.
std::string withTwoDecimals(const std::string& lines) {
  std::string out;
  std::string word;
  for (const char c : lines) {
    if (c != ' ' && c != '\n') {
      word += c;
      continue;
    }
    const bool negative = word[0] == '-';
    std::string digits = negative ? word.substr(1) : word;
    while (digits.size() < 3) digits.insert(0, "0");
    out += (negative ? "-" : "") + digits.insert(digits.size() - 2, ".") + c;
    word.clear();
  }
  return out;
}

TEST(Bandwrap, DecimalsReachTheChildAsWholeNumbersAndComeBackWithTheirPoint) {
  const Wrapped run =
      runBandwrap({"--decimals", "2", "--", kFake, "echo"}, "1.5\n-0.25\n2.125\n7\nx\n0.01\n");
  EXPECT_TRUE(run.ending.exitedWith(0)) << run.describe();
  const std::vector<Number> nbrs = {150, -25, 700, 1};
  EXPECT_EQ(run.out, withTwoDecimals(answers(nearBands(nbrs), nbrs)));
  EXPECT_EQ(run.err,
            "bandwrap: line 3: '2.125' has more than 2 digits after the point; lines like it are "
            "skipped\nfake-predictor: end of input\n");

  const Wrapped whole = runBandwrap({"--", kFake, "echo"}, "1.5\n3\n2.5\n");
  EXPECT_EQ(whole.out, answers(nearBands({3}), {3}));
  EXPECT_EQ(whole.err,
            "bandwrap: line 1: '1.5' is a decimal number; lines like it are skipped (--decimals D "
            "reads D digits after the point)\nfake-predictor: end of input\n");
}

TEST(Bandwrap, APythonChildThatFlushesEachPrintWorks) {
  std::string input;
  std::vector<Number> nbrs;
  for (Number n = 0; n < 200; ++n) {
    nbrs.push_back(n * n % 97 - 40);
    input += std::to_string(nbrs.back()) + "\n";
  }
  // sh found on PATH, the fake its argument; in this mode it becomes a
  // Python program that flushes each print.
  const Wrapped run = runBandwrap({"-c", "0.8", "sh", kFake, "python"}, input);
  EXPECT_TRUE(run.ending.exitedWith(0)) << run.describe();
  EXPECT_EQ(run.out, testing_support::calibratedAnswers(0.8, nearBands(nbrs, 2), nbrs));
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(groupGone(run.child));
}

struct Misbehaviour {
  const char* mode;  // of the fake predictor
  std::string input;
  std::vector<Band> raws;  // the proper answers before the fault
  std::string problem;
  const char* timeout = "60";  // short only where the child must meet it
};

// Every one: one line on standard error, exit status 1, the answers before
// the fault intact, and nothing of the child's group left.
TEST(Bandwrap, AMisbehavingChildIsNamedStoppedAndReaped) {
  const std::string four = "10\n20\n30\n40\n";
  const std::vector<Band> two = {{9, 11}, {19, 21}};
  const std::vector<Band> four_ = {{9, 11}, {19, 21}, {29, 31}, {39, 41}};
  const Misbehaviour cases[] = {
      {"hang", four, two, "no answer within 2 s at number 3", "2"},
      {"killed", four, two, "ended early (signal SIGUSR1) at number 3"},
      {"exit", four, two, "ended early (exit status 3) at number 3"},
      {"garbage", four, two, "malformed answer \"about 30\" at number 3"},
      {"inverted", four, two, "lower above upper in the answer \"31 29\" at number 3"},
      // A second line already written behind an answer: that answer is not
      // passed on.
      {"twice", four, two, "more than one answer line at number 3"},
      {"twice", "10\n20\n30\n", two, "more than one answer line at number 3"},
      {"flood", four, {}, "more than one answer line at number 1"},
      {"early", four, {}, "output before the first number"},
      {"lingers", four, four_, "did not end within 2 s of the end of input", "2"},
      {"fails-at-end", four, four_, "ended with exit status 4 at the end of input"},
  };
  for (const Misbehaviour& c : cases) {
    const Wrapped run = runBandwrap({"--timeout", c.timeout, "--", kFake, c.mode}, c.input);
    EXPECT_TRUE(run.ending.exitedWith(1)) << c.mode << ": " << run.describe();
    EXPECT_EQ(run.out, answers(c.raws, {10, 20, 30, 40})) << c.mode;
    EXPECT_EQ(run.err, "bandwrap: " + kFake + ": " + c.problem + "\n") << c.mode;
    ASSERT_GT(run.child, 0) << c.mode;
    EXPECT_TRUE(groupGone(run.child)) << c.mode;
  }
}

// A child that answers every number twice, both lines in one write: its
// first answer already has a second line behind it, so no band of it is
// passed on, not even the first.
TEST(Bandwrap, NoBandIsPassedOnWithAStrayLineBehindIt) {
  const std::string twice = "while read -r n; do printf '%s %s\\n%s %s\\n' $n $n $n $n; done";
  const Wrapped run = runBandwrap({"--", "sh", "-c", twice}, "10\n20\n30\n", false);
  EXPECT_TRUE(run.ending.exitedWith(1)) << run.describe();
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "bandwrap: sh: more than one answer line at number 1\n");
}

// The hostile children through real pipes: the bound holds on the bands
// bandwrap wrote, after every number, and the run ends cleanly.
TEST(Bandwrap, HoldsTheBoundAroundHostileChildren) {
  std::mt19937_64 random(5);
  std::vector<Number> nbrs;
  std::string input;
  Number last = 0;
  for (int t = 0; t < 2000; ++t) {
    last += static_cast<Number>(random() % 2001) - 1000;
    if (random() % 100 == 0) {  // now and then far away
      last = random() % 2 == 0 ? 1000000000000000 : -1000000000000000;
    }
    nbrs.push_back(last);
    input += std::to_string(last) + "\n";
  }
  for (const char* hostile : {"zero", "whole-range", "swing"}) {
    for (const double coverage : {0.8, 0.95}) {
      const Wrapped run = runBandwrap({"-c", std::to_string(coverage), kFake, hostile}, input);
      EXPECT_TRUE(run.ending.exitedWith(0)) << hostile << ": " << run.describe();
      std::istringstream lines(run.out);
      std::vector<Band> bands;
      Band band;
      while (lines >> band.lower >> band.upper) bands.push_back(band);
      ASSERT_EQ(bands.size(), nbrs.size()) << hostile;
      const conformal::BandCalibrator calibrator = *bandwrap::makeCalibrator(coverage);
      const double alpha = calibrator.trackedMiscoverage();
      std::int64_t misses = 0;
      for (std::size_t t = 1; t < nbrs.size(); ++t) {
        if (!stream::holds(bands[t - 1], nbrs[t])) ++misses;
        ASSERT_LE(static_cast<double>(misses),
                  alpha * static_cast<double>(t) + static_cast<double>(calibrator.missAllowance()))
            << hostile << " at " << coverage << ", after " << t << " bands";
      }
      EXPECT_TRUE(groupGone(run.child)) << hostile;
    }
  }
}

TEST(Bandwrap, AProgramThatCannotStartGetsTheShellsStatuses) {
  struct Case {
    std::string program;
    int status;
    std::string error;
  };
  const Case cases[] = {
      {testdata("no-such-fake"), 127, "No such file or directory"},
      {"no-such-program-on-path", 127, "No such file or directory"},
      {testdata("not_executable.txt"), 126, "Permission denied"},
  };
  for (const Case& c : cases) {
    const Wrapped run = runBandwrap({c.program}, "1\n", false);
    EXPECT_TRUE(run.ending.exitedWith(c.status)) << c.program << ": " << run.describe();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "bandwrap: " + c.program + ": cannot start: " + c.error + "\n");
  }
}

TEST(Bandwrap, ACommandLineItCannotUseIsAUsageError) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"-c", "1.5", "x"}, {"--timeout", "0", "x"}, {"-q", "x"}, {"-c"}};
  for (const std::vector<std::string>& words : cases) {
    const Wrapped run = runBandwrap(words, "", false);
    EXPECT_TRUE(run.ending.exitedWith(2)) << run.describe();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("bandwrap: ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.substr(run.err.find('\n')), "\nRun with --help for more information.\n")
        << run.err;
  }
  const Wrapped help = runBandwrap({"--help"}, "", false);
  EXPECT_TRUE(help.ending.exitedWith(0));
  EXPECT_EQ(
      help.out.rfind(
          "Usage: bandwrap [-c P] [--timeout SECONDS] [--decimals D] [--] PROGRAM [ARG...]\n", 0),
      0u)
      << help.out;
  const Wrapped version = runBandwrap({"--version"}, "", false);
  EXPECT_TRUE(version.ending.exitedWith(0));
  EXPECT_EQ(version.out, "bandwrap " NUMBERSTREAM_VERSION "\n");
}

TEST(Bandwrap, AnOverlongInputLineEndsTheRunAsTheOtherProgramsDo) {
  const Wrapped run = runBandwrap({kFake, "echo"}, "10\n" + std::string(70000, '1') + "\n20\n");
  EXPECT_TRUE(run.ending.exitedWith(1)) << run.describe();
  EXPECT_EQ(run.out, answers({{9, 11}}, {10}));
  // The child's goodbye, then the dated failure line.
  const std::string failure = " LineReader: token too long\n";
  ASSERT_GE(run.err.size(), failure.size());
  EXPECT_EQ(run.err.substr(run.err.size() - failure.size()), failure) << run.err;
  EXPECT_EQ(run.err.rfind("fake-predictor: end of input\n", 0), 0u) << run.err;
  EXPECT_TRUE(groupGone(run.child));
}

// bandwrap started as a lockstep partner would: one number, its answer,
// then the next; returns the child's id.
struct Session {
  PidFile pidFile{"bandwrap_fake"};
  process::Child bandwrap;
  pid_t child = -1;

  explicit Session(const std::vector<std::string>& words) {
    process::Command command = bandwrapCommand(words, pidFile.path());
    command.err = process::Stdio::null();
    if (bandwrap.start(command) == 0) child = ownGroupLeader(pidFile.await());
  }

  std::string answer(Number nbr) {
    const auto deadline = Clock::now() + kPatience;
    if (bandwrap.write(std::to_string(nbr) + "\n", deadline).kind !=
        process::IoResult::Kind::done) {
      return "(not taken)";
    }
    const process::LineResult line = bandwrap.readLine(deadline, 256);
    return line.kind == process::LineResult::Kind::line ? line.line + "\n" : "(no answer)";
  }
};

TEST(Bandwrap, AnswersEachNumberBeforeTheNextArrives) {
  Session session({"--", kFake, "echo"});
  ASSERT_GT(session.child, 0);
  std::vector<Number> nbrs;
  std::string expected;
  std::mt19937_64 random(3);
  for (int t = 0; t < 50; ++t) {
    nbrs.push_back(static_cast<Number>(random() % 2001) - 1000);
    // Each answer comes while the next number is not yet written.
    const std::string all = answers(nearBands(nbrs), nbrs);
    const std::string got = session.answer(nbrs.back());
    ASSERT_EQ(expected + got, all) << "at number " << t + 1;
    expected = all;
    ASSERT_FALSE(session.bandwrap.hasMoreOutput());
  }
  EXPECT_TRUE(session.bandwrap.finish(Clock::now() + kPatience).exitedWith(0));
  EXPECT_TRUE(groupGone(session.child));
}

// Ended by a signal while the child waits for its next number: bandwrap
// ends by that signal, and the child's group, a grandchild included, is
// gone.
TEST(Bandwrap, EndedByASignalItEndsTheChildFirst) {
  for (const int signalNumber : {SIGINT, SIGHUP, SIGTERM}) {
    Session session({"--", kFake, "hang"});  // it sleeps in a grandchild at number 3
    ASSERT_GT(session.child, 0);
    const std::string first = answers({{9, 11}}, {10});
    EXPECT_EQ(session.answer(10), first);
    EXPECT_EQ(first + session.answer(20), answers({{9, 11}, {19, 21}}, {10, 20}));
    // Number 3 leaves the child asleep and bandwrap waiting for its answer.
    ASSERT_EQ(session.bandwrap.write("30\n", Clock::now() + kPatience).kind,
              process::IoResult::Kind::done);
    ASSERT_EQ(kill(session.bandwrap.pid(), signalNumber), 0);
    const Ending ending = session.bandwrap.wait(Clock::now() + kPatience);
    EXPECT_TRUE(ending.signaledBy(signalNumber)) << strsignal(signalNumber);
    EXPECT_TRUE(groupGone(session.child)) << strsignal(signalNumber);
  }
}

TEST(Bandwrap, AClosedOutputPipeEndsItBySigpipeAndTheChildWithIt) {
  PidFile pidFile("bandwrap_fake");
  process::Command command = bandwrapCommand({kFake, "echo"}, pidFile.path());
  command.err = process::Stdio::null();
  process::Spawned spawned = process::spawn(command);
  ASSERT_EQ(spawned.error, 0);
  const pid_t child = pidFile.await();
  spawned.out.reset();  // nobody reads the answers
  process::Fd none;
  const process::Captured captured =
      process::exchange(spawned.in, none, none, "1\n2\n3\n", Clock::now() + kPatience);
  EXPECT_EQ(captured.error, 0);
  const Ending ending = process::reap(spawned.pid);
  EXPECT_TRUE(ending.signaledBy(SIGPIPE));
  EXPECT_TRUE(groupGone(child));
}

}  // namespace
