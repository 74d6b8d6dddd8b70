// adaptband's signals and output, end to end, with --state: the lines read
// before a signal answered and saved, a signal while the output is blocked,
// periodic saves while it is, a reader that goes away, and the answers of a
// partner in lockstep; and a skipped line's bytes quoted on standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/child.h"
#include "tests/programs.h"
#include "tests/scratch_files.h"

namespace {

using testing_child::Finished;
using testing_child::Launch;
using Clock = std::chrono::steady_clock;

Finished adaptband(std::vector<std::string> arguments, const std::string& input) {
  Launch launch(programs::adaptband.path);
  launch.arguments = std::move(arguments);
  return testing_child::run(launch, input);
}

// A stream of count lines: numbers that wander, or with keyed, seven keys
// in turn at random, each line with a rest after its number.
std::vector<std::string> streamLines(bool keyed, int count) {
  std::mt19937_64 random(keyed ? 11 : 7);
  std::vector<std::string> lines;
  long level = 5000;
  for (int i = 0; i < count; ++i) {
    level += static_cast<long>(random() % 41) - 20;
    const std::string number = std::to_string(level + static_cast<long>(random() % 300));
    lines.push_back(keyed ? "host" + std::to_string(random() % 7) + " " + number + " t" +
                                std::to_string(i)
                          : number);
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to && i < lines.size(); ++i) text += lines[i] + "\n";
  return text;
}

std::size_t countLines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The first count lines of text.
std::string firstLines(const std::string& text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < count && at != std::string::npos; ++i) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  return text.substr(0, at == std::string::npos ? text.size() : at);
}

// Waits until the pipe behind fd holds bytes and has stopped filling: its
// writer is blocked (or done). False after 30 seconds.
bool waitUntilStill(int fd) {
  const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(30);
  int last = -1;
  while (Clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int held = 0;
    if (ioctl(fd, FIONREAD, &held) != 0) return false;
    if (held > 0 && held == last) return true;
    last = held;
  }
  return false;
}

// Reads fd to its end (or for 30 seconds).
std::string drain(int fd) {
  std::string text;
  const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(30);
  char buffer[65536];
  while (Clock::now() < giveUp) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, 1000) <= 0) continue;
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text;
}

// The wait status of pid once it ends, or -1 when it has not ended within
// the seconds (then it is killed and reaped).
int waitForEnd(pid_t pid, int seconds) {
  const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < giveUp) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  (void)kill(pid, SIGKILL);
  (void)testing_child::reap(pid);
  return -1;
}

// Two outputs the same, or where they first differ (not the whole of them).
::testing::AssertionResult sameText(const std::string& got, const std::string& expected) {
  if (got == expected) return ::testing::AssertionSuccess();
  const std::size_t at = static_cast<std::size_t>(
      std::mismatch(got.begin(),
                    got.begin() + static_cast<long>(std::min(got.size(), expected.size())),
                    expected.begin())
          .first -
      got.begin());
  return ::testing::AssertionFailure()
         << got.size() << " bytes, not " << expected.size() << "; from byte " << at << ": \""
         << got.substr(at, 60) << "\", not \"" << expected.substr(at, 60) << "\"";
}

// The arguments without those of the state (--state, --save-every S).
std::vector<std::string> withoutState(const std::vector<std::string>& arguments) {
  std::vector<std::string> plain;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--save-every") {
      ++i;
    } else if (arguments[i].rfind("--state", 0) != 0) {
      plain.push_back(arguments[i]);
    }
  }
  return plain;
}

bool killedBy(int status, int signalNumber) {
  return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == signalNumber;
}

class SignalRun : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = scratch_files::pathFor("adaptband_signals_", ".state");
    input_ = scratch_files::pathFor("adaptband_signals_", ".in");
    (void)unlink(state_.c_str());
  }
  void TearDown() override {
    for (const std::string& path : {state_, state_ + ".tmp", input_, input_ + ".copy"}) {
      (void)unlink(path.c_str());
    }
  }

  // Starts adaptband with arguments and --state, reading the lines from a
  // file and writing to a pipe that the test reads when it chooses.
  void start(std::vector<std::string> arguments, const std::vector<std::string>& lines) {
    const std::string text = joined(lines, 0, lines.size());
    FILE* file = std::fopen(input_.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    ASSERT_EQ(std::fclose(file), 0);
    in_ = open(input_.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in_, 0);
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    arguments.push_back("--state=" + state_);
    Launch launch(programs::adaptband.path);
    launch.arguments = arguments;
    launch.in = in_;
    launch.out = fds[1];
    const testing_child::Child child = testing_child::start(launch);
    child_ = child.pid;
    err_ = child.err;
    (void)close(fds[1]);
    out_ = fds[0];
  }
  // The complete lines the program has read from its input file.
  std::size_t linesRead(const std::string& text) const {
    const off_t offset = lseek(in_, 0, SEEK_CUR);
    return countLines(text.substr(0, static_cast<std::size_t>(offset)));
  }
  void closeBoth() {
    (void)close(in_);
    (void)close(out_);
    (void)close(err_);
  }
  // What a run from the saved state answers to the lines from `from` on.
  std::string resumed(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& lines, std::size_t from,
                      const std::string& state) {
    std::vector<std::string> withState = arguments;
    withState.push_back("--state=" + state);
    const Finished rest = adaptband(withState, joined(lines, from, lines.size()));
    EXPECT_TRUE(rest.exitedWith(0)) << rest.describe();
    return rest.out;
  }

  std::string state_;
  std::string input_;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;  // left unread: the runs say nothing there
  pid_t child_ = -1;
};

struct Case {
  std::vector<std::string> arguments;
  bool keyed;
  int signalNumber;
};

// Output blocked, a signal, then the output read: every complete line read
// is answered, and the state holds them all.
TEST_F(SignalRun, LinesReadBeforeASignalAreAnsweredAndSaved) {
  const Case cases[] = {
      {{"--check"}, false, SIGTERM},
      {{"--decimals", "1"}, false, SIGINT},
      {{}, false, SIGHUP},
      {{"--keyed", "--check"}, true, SIGTERM},
  };
  for (const Case& c : cases) {
    (void)unlink(state_.c_str());
    const std::vector<std::string> lines = streamLines(c.keyed, 40000);
    const std::string text = joined(lines, 0, lines.size());
    const std::string unbroken = adaptband(c.arguments, text).out;
    start(c.arguments, lines);
    ASSERT_TRUE(waitUntilStill(out_));
    ASSERT_EQ(kill(child_, c.signalNumber), 0);
    const std::string answered = drain(out_);
    const int status = waitForEnd(child_, 30);
    EXPECT_TRUE(killedBy(status, c.signalNumber)) << status;
    const std::size_t read = linesRead(text);
    closeBoth();
    EXPECT_GT(read, 0u);
    EXPECT_LT(read, lines.size());
    ASSERT_EQ(countLines(answered), read) << c.signalNumber;
    EXPECT_TRUE(sameText(answered, firstLines(unbroken, read)));
    EXPECT_TRUE(sameText(answered + resumed(c.arguments, lines, read, state_), unbroken))
        << c.signalNumber;
  }
}

// A signal while nobody reads the output: the run ends by it within the
// drain time, and the state holds exactly the lines whose answers were
// written.
TEST_F(SignalRun, ASignalWhileTheOutputIsBlockedEndsTheRunAndSavesWhatWasWritten) {
  const Case cases[] = {
      {{"--check"}, false, SIGTERM},
      {{"--keyed"}, true, SIGINT},
  };
  for (const Case& c : cases) {
    (void)unlink(state_.c_str());
    const std::vector<std::string> lines = streamLines(c.keyed, 40000);
    const std::string unbroken = adaptband(c.arguments, joined(lines, 0, lines.size())).out;
    start(c.arguments, lines);
    ASSERT_TRUE(waitUntilStill(out_));
    ASSERT_EQ(kill(child_, c.signalNumber), 0);
    const int status = waitForEnd(child_, 30);
    EXPECT_TRUE(killedBy(status, c.signalNumber)) << status;
    const std::string answered = drain(out_);
    closeBoth();
    const std::size_t written = countLines(answered);
    ASSERT_GT(written, 0u);
    EXPECT_TRUE(sameText(answered + resumed(c.arguments, lines, written, state_), unbroken));
  }
}

// --save-every goes on saving while the output is blocked, the state of the
// lines answered.
TEST_F(SignalRun, PeriodicSavesGoOnWhileTheOutputIsBlocked) {
  for (const bool keyed : {false, true}) {
    (void)unlink(state_.c_str());
    const std::vector<std::string> arguments =
        keyed ? std::vector<std::string>{"--keyed", "--save-every", "0.2"}
              : std::vector<std::string>{"--save-every", "0.2"};
    const std::vector<std::string> lines = streamLines(keyed, 40000);
    const std::string unbroken =
        adaptband(withoutState(arguments), joined(lines, 0, lines.size())).out;
    start(arguments, lines);
    ASSERT_TRUE(waitUntilStill(out_));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const std::string saved = scratch_files::slurp(state_);
    ASSERT_EQ(kill(child_, SIGKILL), 0);
    (void)waitForEnd(child_, 30);
    const std::string answered = drain(out_);
    closeBoth();
    ASSERT_FALSE(saved.empty()) << "no save while the output was blocked";
    const std::string copy = input_ + ".copy";
    FILE* file = std::fopen(copy.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(saved.data(), 1, saved.size(), file), saved.size());
    ASSERT_EQ(std::fclose(file), 0);
    EXPECT_TRUE(
        sameText(answered + resumed(arguments, lines, countLines(answered), copy), unbroken));
  }
}

// The reader of the output goes away (| head): the state of the lines
// answered is saved, and the run ends by SIGPIPE.
TEST_F(SignalRun, AReaderGoneEndsTheRunBySigpipeWithTheStateSaved) {
  for (const bool keyed : {false, true}) {
    (void)unlink(state_.c_str());
    const std::vector<std::string> arguments =
        keyed ? std::vector<std::string>{"--keyed", "--check"} : std::vector<std::string>{};
    const std::vector<std::string> lines = streamLines(keyed, 600);
    const std::string unbroken = adaptband(arguments, joined(lines, 0, lines.size())).out;
    Launch launch(programs::adaptband.path);
    launch.arguments = arguments;
    launch.arguments.push_back("--state=" + state_);
    testing_child::Child child = testing_child::start(launch);
    std::string answered;
    for (std::size_t i = 0; i < 300; ++i) {
      ASSERT_TRUE(testing_child::writeText(child.in, lines[i] + "\n"));
      answered += testing_child::readLine(child.out);
    }
    (void)close(child.out);
    child.out = -1;
    void (*previous)(int) = signal(SIGPIPE, SIG_IGN);
    (void)testing_child::writeText(child.in, joined(lines, 300, 400));
    signal(SIGPIPE, previous);
    const Finished first = testing_child::finish(child);
    EXPECT_TRUE(first.killedBy(SIGPIPE)) << first.describe();
    EXPECT_TRUE(sameText(answered + resumed(arguments, lines, 300, state_), unbroken)) << keyed;
  }
}

// A partner that sends a line only once it has the answer to the one
// before gets each answer, in every mode, with a state or without.
TEST(AdaptbandOutput, APartnerInLockstepGetsEachAnswerBeforeItSendsTheNext) {
  const std::string state = scratch_files::pathFor("adaptband_signals_", ".state");
  const struct {
    std::vector<std::string> arguments;
    bool keyed;
  } cases[] = {
      {{}, false},
      {{"--decimals", "2", "--check"}, false},
      {{"--keyed"}, true},
      {{"--state=" + state}, false},
      {{"--keyed", "--check", "--state=" + state, "--save-every", "60"}, true},
  };
  for (const auto& c : cases) {
    (void)unlink(state.c_str());
    const std::vector<std::string> lines = streamLines(c.keyed, 120);
    const std::vector<std::string> expected = testing_child::split(
        adaptband(withoutState(c.arguments), joined(lines, 0, lines.size())).out, '\n');
    ASSERT_EQ(expected.size(), lines.size());
    Launch launch(programs::adaptband.path);
    launch.arguments = c.arguments;
    testing_child::Child child = testing_child::start(launch);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ASSERT_TRUE(testing_child::writeText(child.in, lines[i] + "\n"));
      ASSERT_EQ(testing_child::readLine(child.out, 20000), expected[i] + "\n") << i;
    }
    const Finished end = testing_child::finish(child);
    EXPECT_TRUE(end.exitedWith(0)) << end.describe();
  }
  (void)unlink(state.c_str());
}

// A skipped line is quoted on standard error with the bytes a terminal
// would act on written as \xHH.
TEST(AdaptbandOutput, ASkippedLineIsQuotedWithoutItsEscapes) {
  const struct {
    std::vector<std::string> arguments;
    std::string input;
    std::string err;
  } cases[] = {
      {{"--keyed"},
       "a 1\na \x1b]0;owned\x07\n",
       "adaptband: line 2: 'a \\x1b]0;owned\\x07' is not a number; lines like it are skipped\n"},
      {{"--keyed", "--decimals", "1"},
       "\x1b[2Jk 1e99\n",
       "adaptband: line 1: '\\x1b[2Jk 1e99' is out of range (beyond 64 bits in units of 10^-1); "
       "lines like it are skipped\n"
       "adaptband: 1 reading was refused (beyond 64 bits in units of 10^-1)\n"},
  };
  for (const auto& c : cases) {
    const Finished run = adaptband(c.arguments, c.input);
    EXPECT_TRUE(run.exitedWith(0)) << run.describe();
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
