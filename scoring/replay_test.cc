#include "scoring/replay.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cerrno>
#include <fstream>

#include "process/signal_policy.h"
#include "scoring/testing/test_support.h"

namespace scoring {
namespace {

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(signalPolicy_.install(), 0);
    fdsBefore_ = openFdCount();
  }
  void TearDown() override {
    EXPECT_TRUE(noChildLeft());
    EXPECT_EQ(openFdCount(), fdsBefore_);
  }

 private:
  process::SignalPolicy signalPolicy_;
  int fdsBefore_ = 0;
};

const std::vector<Number> kFive = {1, 2, 3, 3, 10};
const std::string kMisaligned =
    "more answer lines than numbers; answers out of step and not scored";

// The fake predictor in a mode, with the mode's arguments, over nbrs.
Replay replayFake(const std::vector<std::string>& mode, const std::vector<Number>& nbrs,
                  Clock::duration timeout, const AnswerCallback& onAnswer = {}) {
  std::vector<std::string> arguments = {fakePredictorPath()};
  arguments.insert(arguments.end(), mode.begin(), mode.end());
  return replay(fakePredictorPath(), nbrs, timeout, onAnswer, arguments);
}

TEST_F(ReplayTest, ProperPredictorAnswersEveryNumber) {
  std::vector<std::size_t> progress;
  const Replay result = replayFake({"echo"}, kFive, kLongTimeout,
                                   [&](std::size_t answers) { progress.push_back(answers); });
  EXPECT_EQ(result.problem, "");
  EXPECT_EQ(result.numbersSent, 5u);
  ASSERT_EQ(result.bands.size(), 5u);
  for (std::size_t t = 0; t < kFive.size(); ++t) {
    EXPECT_EQ(result.bands[t].lower, kFive[t] - 1);
    EXPECT_EQ(result.bands[t].upper, kFive[t] + 1);
  }
  EXPECT_EQ(result.latenciesNs.size(), 5u);
  for (std::int64_t ns : result.latenciesNs) EXPECT_GT(ns, 0);
  EXPECT_EQ(progress, (std::vector<std::size_t>{1, 2, 3, 4, 5}));
}

TEST_F(ReplayTest, ArgumentsReachTheProgram) {
  const Replay result = replayFake({"offset", "7"}, kFive, kLongTimeout);
  EXPECT_EQ(result.problem, "");
  ASSERT_EQ(result.bands.size(), kFive.size());
  for (std::size_t t = 0; t < kFive.size(); ++t) {
    EXPECT_EQ(result.bands[t], (Band{kFive[t] - 7, kFive[t] + 7}));
  }
}

// What each misbehaving predictor leaves: the numbers it took, the answers
// kept, and the problem named.
struct MisbehaviourCase {
  const char* mode;  // of the fake predictor
  bool timesOut;     // run with the short timeout, else with the long one
  std::size_t numbersSent;
  std::size_t answers;
  std::string problem;
};

TEST_F(ReplayTest, MisbehavingPredictorsAreStoppedWithTheirProblem) {
  const MisbehaviourCase cases[] = {
      {"hang", true, 3, 2, "no answer within 0.2 s at number 3"},
      {"silent", true, 1, 0,
       "no answer within 0.2 s (is its output buffered? flush after each line) at number 1"},
      {"skip", true, 3, 2, "no answer within 0.2 s at number 3"},
      {"exit", false, 3, 2, "ended early (exit status 3) at number 3"},
      {"killed", false, 3, 2, "ended early (signal SIGUSR1) at number 3"},
      {"garbage", false, 3, 2, "malformed answer \"about 3\" at number 3"},
      {"inverted", false, 3, 2, "lower above upper in the answer \"4 2\" at number 3"},
      {"overlong", false, 1, 0, "malformed answer, longer than 256 bytes at number 1"},
      // More lines than numbers: nothing of the run is kept (see below).
      {"flood", false, 0, 0, kMisaligned},
      {"twice", false, 0, 0, kMisaligned},
      {"lingers", true, 5, 5, "did not end within 0.2 s of the end of input"},
      // Its extra line comes after the input ended: found while it ends.
      {"extra-at-end", false, 0, 0, kMisaligned},
      {"fails-at-end", false, 5, 5, "ended with exit status 4 at the end of input"},
  };
  for (const MisbehaviourCase& c : cases) {
    const Clock::duration timeout = c.timesOut ? Clock::duration(kShortTimeout) : kLongTimeout;
    const Replay result = replayFake({c.mode}, kFive, timeout);
    EXPECT_EQ(result.problem, c.problem) << c.mode;
    EXPECT_EQ(result.numbersSent, c.numbersSent) << c.mode;
    EXPECT_EQ(result.bands.size(), c.answers) << c.mode;
    EXPECT_EQ(result.latenciesNs.size(), c.answers) << c.mode;
    EXPECT_TRUE(noChildLeft()) << c.mode;
  }
}

TEST_F(ReplayTest, ALateSecondLineIsFoundEveryTimeAndTheReplayIsTheSame) {
  // After one number the late line comes only once the input has ended:
  // it is found while the program ends. After five, where it is found
  // depends on timing (a late line may be taken as the next number's
  // answer); that it is found does not, and the replay keeps nothing of
  // what depended on timing.
  for (int run = 0; run < 20; ++run) {
    const std::vector<Number> nbrs = run % 2 == 0 ? std::vector<Number>{7} : kFive;
    const Replay result = replayFake({"late-twice"}, nbrs, kLongTimeout);
    EXPECT_EQ(result.problem, kMisaligned) << "run " << run;
    EXPECT_EQ(result.numbersSent, 0u) << "run " << run;
    EXPECT_TRUE(result.bands.empty()) << "run " << run;
    EXPECT_TRUE(result.latenciesNs.empty()) << "run " << run;
  }
}

TEST_F(ReplayTest, KeepsTheLastLinesOfStandardError) {
  const Replay failed = replayFake({"traceback"}, kFive, kLongTimeout);
  EXPECT_EQ(failed.problem, "ended early (exit status 1) at number 3");
  EXPECT_EQ(failed.bands.size(), 2u);
  EXPECT_EQ(failed.errorTail,
            (std::vector<std::string>{"error line 3", "error line 4", "error line 5",
                                      "error line 6", "error line 7"}));
  // Much more than a pipe holds, before every answer: drained meanwhile,
  // so that the program never waits on it.
  const Replay chatty = replayFake({"chatty"}, kFive, kLongTimeout);
  EXPECT_EQ(chatty.problem, "");
  EXPECT_EQ(chatty.bands.size(), 5u);
  ASSERT_EQ(chatty.errorTail.size(), 5u);
  EXPECT_EQ(chatty.errorTail.back(), "warning: about 10");
}

TEST_F(ReplayTest, OutputBeforeTheFirstNumberIsAProblem) {
  // Whether the greeting is seen before the first number is sent or read as
  // its answer depends on timing; either way the program is stopped.
  const Replay result = replayFake({"banner"}, kFive, kLongTimeout);
  EXPECT_TRUE(result.problem == kMisaligned ||
              result.problem == "malformed answer \"ready\" at number 1")
      << result.problem;
  EXPECT_TRUE(result.bands.empty());
}

TEST_F(ReplayTest, KeepsTheBandsAnsweredBeforeTheProblem) {
  const Replay result = replayFake({"garbage"}, {40, 41, 42}, kLongTimeout);
  EXPECT_EQ(result.bands, (std::vector<Band>{{39, 41}, {40, 42}}));
}

TEST_F(ReplayTest, ProgramsThatCannotStart) {
  EXPECT_EQ(replay("/nonexistent/predictor", kFive, kShortTimeout).problem,
            "cannot start /nonexistent/predictor: No such file or directory");
  const Replay notExecutable = replay(testdata("not_executable.txt"), kFive, kShortTimeout);
  EXPECT_EQ(notExecutable.problem,
            "cannot start " + testdata("not_executable.txt") + ": Permission denied");
  EXPECT_EQ(notExecutable.numbersSent, 0u);
  EXPECT_EQ(notExecutable.startError, EACCES);
  EXPECT_EQ(replayFake({"echo"}, kFive, kLongTimeout).startError, 0);
}

TEST_F(ReplayTest, ScriptedAnswersPassThroughAsTheyStand) {
  const std::string answers = ::testing::TempDir() + "/bandscore_answers.txt";
  std::ofstream(answers) << "8 14\n11 13\n10 12\n15 15\n0 100\n";
  ASSERT_EQ(setenv("FAKE_ANSWERS", answers.c_str(), 1), 0);
  const Replay result = replayFake({"scripted"}, {10, 12, 9, 15, 15}, kLongTimeout);
  EXPECT_EQ(result.problem, "");
  ASSERT_EQ(result.bands.size(), 5u);
  EXPECT_EQ(result.bands[1].lower, 11);
  EXPECT_EQ(result.bands[4].upper, 100);
}

}  // namespace
}  // namespace scoring
