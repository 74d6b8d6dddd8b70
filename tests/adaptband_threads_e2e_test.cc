// adaptband --keyed --threads N, end to end: the answers of one thread,
// byte for byte, for any N; a state saved with N threads resumed with
// another N; a partner in lockstep answered line by line; the options
// refused with it.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/child.h"
#include "tests/programs.h"

namespace {

using testing_child::Finished;
using testing_child::Launch;

Finished adaptband(std::vector<std::string> arguments, const std::string& input) {
  Launch launch(programs::adaptband.path);
  launch.arguments = std::move(arguments);
  return testing_child::run(launch, input);
}

std::vector<std::string> withThreads(std::vector<std::string> arguments, int threads) {
  arguments.push_back("--threads=" + std::to_string(threads));
  return arguments;
}

// Lines "KEY NUMBER [REST]" over `keys` keys, each a wandering level in
// hundredths written with two decimals, with a bad line now and then of
// each kind: no number, a key too long, a number that does not read, and
// a number with three decimals.
std::vector<std::string> keyedLines(int keys, int count, unsigned seed, bool decimals = true) {
  std::mt19937_64 random(seed);
  std::vector<long> level(static_cast<std::size_t>(keys), 5000);
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    const std::size_t k = random() % static_cast<std::size_t>(keys);
    level[k] += static_cast<long>(random() % 201) - 100;
    const std::string key = "host" + std::to_string(k) + ".cpu";
    const long v = level[k];
    std::string number =
        std::to_string(v / 100) + "." + std::to_string(v % 100 / 10) + std::to_string(v % 10);
    if (v < 0) number = "-" + std::to_string(-v / 100) + "." + std::to_string(-v % 100);
    if (!decimals) number = std::to_string(v);
    const std::string rest = i % 4 == 0 ? "" : " " + std::to_string(1700000000 + i);
    lines.push_back(key + " " + number + rest);
    if (i % 997 == 500) lines.push_back(key);
    if (i % 1499 == 700) lines.push_back(std::string(300, 'k') + " 1.00");
    if (i % 1999 == 900) lines.push_back(key + " twelve");
    if (i % 2999 == 1000) lines.push_back(key + " 1.125");
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to && i < lines.size(); ++i) text += lines[i] + "\n";
  return text;
}

TEST(AdaptbandThreads, AnyCountOfThreadsAnswersAsOne) {
  const std::vector<std::string> lines = keyedLines(700, 30000, 5);
  const std::string input = joined(lines, 0, lines.size());
  const std::vector<std::vector<std::string>> cases = {
      {"--keyed", "--decimals", "2", "--check"},
      {"--keyed", "--decimals", "2"},
      {"--keyed", "--check", "-c", "0.8"},  // the decimal lines skipped, told once
  };
  for (const std::vector<std::string>& arguments : cases) {
    const Finished one = adaptband(withThreads(arguments, 1), input);
    ASSERT_TRUE(one.exitedWith(0)) << one.describe();
    ASSERT_FALSE(one.err.empty());  // the skipped lines are told
    for (const int threads : {2, 3, 4, 7}) {
      const Finished many = adaptband(withThreads(arguments, threads), input);
      EXPECT_TRUE(many.exitedWith(0)) << many.describe();
      EXPECT_TRUE(many.out == one.out) << threads << " threads, " << arguments.back();
      EXPECT_EQ(many.err, one.err) << threads << " threads";
    }
  }
}

TEST(AdaptbandThreads, BadOptionsAreRefused) {
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"--threads", "2"}, "option '--threads' needs '--keyed'"},
      {{"--keyed", "--threads", "0"}, "the count of threads"},
      {{"--keyed", "--threads", "257"}, "the count of threads"},
      {{"--keyed", "--threads", "two"}, "the count of threads"},
      {{"--keyed", "--threads", "5", "--max-keys", "4"},
       "option '--threads' needs at least as many '--max-keys' as threads"},
  };
  for (const auto& c : cases) {
    const Finished finished = adaptband(c.arguments, "a 1\n");
    EXPECT_TRUE(finished.exitedWith(2)) << finished.describe();
    EXPECT_NE(finished.err.find(c.error), std::string::npos) << finished.err;
    EXPECT_TRUE(finished.out.empty());
  }
}

// A partner that sends each line only once it has the answer to the one
// before gets every answer, with four threads as with one.
TEST(AdaptbandThreads, APartnerInLockstepGetsEachAnswer) {
  const std::vector<std::string> lines = keyedLines(9, 300, 8);
  const std::vector<std::string> arguments = {"--keyed", "--decimals", "2", "--check"};
  const Finished whole = adaptband(withThreads(arguments, 1), joined(lines, 0, lines.size()));
  const std::vector<std::string> expected = testing_child::split(whole.out, '\n');
  Launch launch(programs::adaptband.path);
  launch.arguments = withThreads(arguments, 4);
  testing_child::Child child = testing_child::start(launch);
  std::size_t answered = 0;
  for (const std::string& line : lines) {
    ASSERT_TRUE(testing_child::writeText(child.in, line + "\n"));
    // A skipped line has no answer; every other line's comes before the next is sent.
    const std::size_t first = line.find(' ');
    const bool skipped = first == std::string::npos || first > 255 ||
                         line.find("twelve") != std::string::npos ||
                         line.find(".125") != std::string::npos;
    if (skipped) continue;
    ASSERT_LT(answered, expected.size());
    EXPECT_EQ(testing_child::readLine(child.out, 20000), expected[answered] + "\n") << answered;
    ++answered;
  }
  EXPECT_EQ(answered, expected.size());
  const Finished finished = testing_child::finish(child);
  EXPECT_TRUE(finished.exitedWith(0)) << finished.describe();
  EXPECT_TRUE(finished.out.empty());
  EXPECT_EQ(finished.err, whole.err);
}

class ThreadsState : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "/adaptband_threads_XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    folder_ = pattern;
    state_ = folder_ + "/state";
  }
  void TearDown() override {
    (void)unlink(state_.c_str());
    (void)unlink((state_ + ".lock").c_str());
    (void)rmdir(folder_.c_str());
  }
  std::string bytes() const {
    std::ifstream in(state_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string folder_;
  std::string state_;
};

// A stream cut in three, run with 3, then 1, then 2 threads from the state
// the run before left: the answers of one unbroken run, and each state the
// bytes one thread saves.
TEST_F(ThreadsState, AStateSavedWithThreeThreadsResumesWithAnyCount) {
  const std::vector<std::string> lines = keyedLines(400, 12000, 11, false);
  const std::vector<std::string> arguments = {"--keyed", "--check", "--checkpoint-field",
                                              "3",       "--state", state_};
  const Finished unbroken = adaptband(arguments, joined(lines, 0, lines.size()));
  ASSERT_TRUE(unbroken.exitedWith(0)) << unbroken.describe();
  ASSERT_EQ(unlink(state_.c_str()), 0);
  const std::size_t cuts[] = {0, 5000, 5001, 9000, lines.size()};
  const int threads[] = {3, 1, 2, 4};
  std::string out;
  for (std::size_t part = 0; part + 1 < std::size(cuts); ++part) {
    const std::string input = joined(lines, cuts[part], cuts[part + 1]);
    // The state before this part, run with one thread for its bytes.
    const std::string before = bytes();
    const Finished run = adaptband(withThreads(arguments, threads[part]), input);
    ASSERT_TRUE(run.exitedWith(0)) << run.describe();
    out += run.out;
    const std::string saved = bytes();
    {
      std::ofstream reset(state_, std::ios::binary | std::ios::trunc);
      reset << before;
    }
    if (before.empty()) (void)unlink(state_.c_str());
    const Finished single = adaptband(withThreads(arguments, 1), input);
    ASSERT_TRUE(single.exitedWith(0)) << single.describe();
    EXPECT_EQ(run.out, single.out) << "part " << part;
    EXPECT_TRUE(bytes() == saved) << "part " << part << " with " << threads[part] << " threads";
  }
  EXPECT_TRUE(out == unbroken.out);
}

// TERM while lines flow through a pipe: the state holds exactly the lines
// answered, and the rest of the stream from it answers as an unbroken run.
TEST_F(ThreadsState, TermSavesWhatWasAnsweredAndTheRunResumes) {
  const std::vector<std::string> lines = keyedLines(50, 2000, 13);
  const std::vector<std::string> plain = {"--keyed", "--check", "--decimals", "2"};
  const Finished unbroken = adaptband(plain, joined(lines, 0, lines.size()));
  std::vector<std::string> arguments = plain;
  arguments.insert(arguments.end(), {"--state", state_, "--save-every", "0.01"});
  Launch launch(programs::adaptband.path);
  launch.arguments = withThreads(arguments, 3);
  testing_child::Child child = testing_child::start(launch);
  const std::size_t sent = 1200;
  ASSERT_TRUE(testing_child::writeText(child.in, joined(lines, 0, sent)));
  // The answer to the last line sent (not a skipped one) says all are in.
  std::string first;
  const std::vector<std::string> expected = testing_child::split(unbroken.out, '\n');
  std::size_t answers = 0;
  for (std::size_t i = 0; i < sent; ++i) {
    const std::size_t blank = lines[i].find(' ');
    answers += blank != std::string::npos && blank <= 255 &&
               lines[i].find("twelve") == std::string::npos &&
               lines[i].find(".125") == std::string::npos;
  }
  for (std::size_t i = 0; i < answers; ++i) {
    const std::string line = testing_child::readLine(child.out, 20000);
    ASSERT_EQ(line, expected[i] + "\n") << i;
    first += line;
  }
  ASSERT_EQ(kill(child.pid, SIGTERM), 0);
  const Finished stopped = testing_child::finish(child);
  EXPECT_TRUE(stopped.killedBy(SIGTERM)) << stopped.describe();
  const Finished rest = adaptband(withThreads(arguments, 2), joined(lines, sent, lines.size()));
  ASSERT_TRUE(rest.exitedWith(0)) << rest.describe();
  EXPECT_TRUE(first + stopped.out + rest.out == unbroken.out);
}

}  // namespace
