// adaptband end to end: its options, and its answers through real pipes
// against the rule's own answers for the same numbers.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "adaptband/options/command_line.h"
#include "adaptband/rule/adaptive_band.h"
#include "tests/child.h"
#include "tests/programs.h"

namespace {

using testing_child::Finished;
using testing_child::Launch;

// Runs the real adaptband program as a child process and checks its standard output, standard
// error and exit status byte for byte. Refused options must end with status 2 before any input is
// consumed. For accepted options, a seeded stream goes both through the program and, in this
// process, through the rule library, and the two texts must be equal. Small cases with answers
// written out by hand cover the first bands, the ends of the 64-bit range and a constant stream.
Launch withArguments(std::vector<std::string> arguments) {
  Launch launch(programs::adaptband.path);
  launch.arguments = std::move(arguments);
  return launch;
}

// Labels failure messages with the case's arguments. The quotes keep empty words and words with
// spaces readable; a case without arguments gives an empty label.
std::string shown(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += "'" + word + "' ";
  return text;
}

TEST(Adaptband, BadOptionsAreNamedWithTheHintAndNothingIsRead) {
  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{"-c", "1.5"}, "the coverage must be a number between 0 and 1, not '1.5'"},
      {{"--coverage=0"}, "the coverage must be a number between 0 and 1, not '0'"},
      {{"-c"}, "option '-c' needs a value"},
      {{"--center", "median"},
       "unknown center 'median' (auto, last, smooth, holt, seasonal or ar)"},
      {{"-q"}, "unknown option '-q'"},
      {{"--quiet"}, "unknown option '--quiet'"},
      {{"--season", "12,x"}, "a season's period must be a number such as 12 or 365.25, not 'x'"},
      {{"--version=1"}, "option '--version' takes no value"},
      {{"data.txt"}, "unexpected argument 'data.txt'"},
  };
  for (const auto& c : cases) {
    // Standard input is a file: its offset shows whether anything was read.
    FILE* input = std::tmpfile();
    ASSERT_NE(input, nullptr);
    ASSERT_GE(std::fputs("5\n6\n", input), 0);
    // The text must leave the stdio buffer before the descriptor is used directly, or the child
    // could find an empty file.
    ASSERT_EQ(std::fflush(input), 0);
    // The child shares this offset. Starting from 0, a child that read both lines would leave it
    // at 4, the length of the text, and the check after the run would fail.
    ASSERT_EQ(lseek(fileno(input), 0, SEEK_SET), 0);
    Launch launch = withArguments(c.arguments);
    launch.in = fileno(input);
    const Finished finished = testing_child::run(launch, "");
    EXPECT_EQ(finished.err, "adaptband: " + c.line + "\nRun with --help for more information.\n")
        << shown(c.arguments);
    EXPECT_EQ(finished.out, "") << shown(c.arguments);
    EXPECT_TRUE(finished.exitedWith(2)) << shown(c.arguments) << finished.describe();
    EXPECT_EQ(lseek(fileno(input), 0, SEEK_CUR), 0) << shown(c.arguments) << ": input was read";
    std::fclose(input);
  }
}

TEST(Adaptband, HelpAndVersionGoToStandardOutput) {
  for (const char* help : {"-h", "--help"}) {
    // The reading 5 is there to be ignored: an answer to it would add a line to the output and
    // break the exact comparison.
    const Finished finished = testing_child::run(withArguments({help}), "5\n");
    EXPECT_EQ(finished.out, adaptband::usage()) << help;
    EXPECT_TRUE(finished.exitedWith(0) && finished.err.empty()) << help << finished.describe();
  }
  const Finished version = testing_child::run(withArguments({"--version"}), "5\n");
  EXPECT_EQ(version.out, "adaptband " NUMBERSTREAM_VERSION "\n");
  EXPECT_TRUE(version.exitedWith(0) && version.err.empty()) << version.describe();
}

// Must match the program's own line format exactly, since whole outputs are compared as text.
std::string answerLine(stream::Band band) {
  return std::to_string(band.lower) + " " + std::to_string(band.upper) + "\n";
}

// The rule's answers for these numbers, as lines.
std::string ruleAnswers(double coverage, std::optional<adaptband::Center> center,
                        const std::vector<stream::Number>& numbers, const char* seasons = "") {
  adaptband::Settings options;
  options.coverage = coverage;
  options.center = center;
  // An empty string leaves the settings' default seasons. A list that cannot be read becomes an
  // empty one here instead of failing.
  if (*seasons != '\0')
    options.seasons = adaptband::readSeasons(seasons).value.value_or(adaptband::SeasonList{});
  adaptband::AdaptiveBand predictor = adaptband::makeAdaptiveBand(options).value();
  std::string out;
  // One predictor takes all the numbers in order, so each answer depends on those before it.
  for (stream::Number y : numbers) out += answerLine(adaptband::nextBand(predictor, y));
  return out;
}

TEST(Adaptband, AnswersAsItsRuleForEveryOption) {
  // A fixed seed and plain remainders, with no library distribution, give the same stream on every
  // run.
  std::mt19937_64 random(17);
  std::vector<stream::Number> numbers;
  stream::Number walk = 1000;
  for (int t = 0; t < 3000; ++t) {
    // The remainder, 0 to 300, is made signed before 150 is taken off, giving steps of -150 to
    // 150; in unsigned arithmetic a downward step would wrap.
    walk += static_cast<stream::Number>(random() % 301) - 150;
    // A square wave of period 24, which the cases with season 24 can find.
    numbers.push_back(walk + (t % 24 < 12 ? 400 : 0));
  }
  std::string input;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    input += std::to_string(numbers[i]) + "\n";
    // Goes in after indexes 7, 107 and so on to 2907. These lines are not in the numbers given to
    // the rule, so a single answer to one of them would shift the outputs apart.
    if (i % 100 == 7) input += "x\n\n+\n1e3\n 5\n";  // skipped, changing nothing
  }
  // Each case pairs the arguments with the settings they must amount to, so 0.9 and no center
  // stand for the defaults when an option is left out.
  const struct {
    std::vector<std::string> arguments;
    double coverage;
    std::optional<adaptband::Center> center;
    const char* seasons = "";
  } cases[] = {
      {{}, 0.9, std::nullopt},
      {{"-c", "0.5"}, 0.5, std::nullopt},
      {{"--coverage=0.99", "--center", "seasonal"}, 0.99, adaptband::Center::seasonal},
      {{"--center=last"}, 0.9, adaptband::Center::last},
      {{"--season", "24"}, 0.9, std::nullopt, "24"},
      {{"--season=24,168:4", "-c", "0.8", "--center", "ar"},
       0.8,
       adaptband::Center::ar,
       "24,168:4"},
  };
  for (const auto& c : cases) {
    const Finished finished = testing_child::run(withArguments(c.arguments), input);
    EXPECT_EQ(finished.out, ruleAnswers(c.coverage, c.center, numbers, c.seasons))
        << shown(c.arguments);
    EXPECT_TRUE(finished.exitedWith(0) && finished.err.empty()) << finished.describe();
  }
}

TEST(Adaptband, FirstAnswers) {
  // A lone value y is answered y - 1 and y + 1, but a bound that would pass the end of the 64-bit
  // range stays at y. In the last case the half width is about 20.62, so 89.38 and 130.62 round
  // outward to 89 and 131.
  const struct {
    std::string input, output;
  } cases[] = {
      {"5\n", "4 6\n"},
      {"x\n-7\n", "-8 -6\n"},
      {"9223372036854775807\n", "9223372036854775806 9223372036854775807\n"},
      {"-9223372036854775808\n", "-9223372036854775808 -9223372036854775807\n"},
      // After 100 and 110 the last value's bands spread the difference of 10
      // as a normal law would: 110 -+ 1.6449 * 1.2533 * 10, rounded outward.
      {"100\n110\n", "99 101\n89 131\n"},
  };
  for (const auto& c : cases) {
    const Finished finished = testing_child::run(withArguments({"--center", "last"}), c.input);
    EXPECT_EQ(finished.out, c.output) << c.input;
    EXPECT_TRUE(finished.exitedWith(0) && finished.err.empty()) << finished.describe();
  }
}

TEST(Adaptband, ConstantStreamGetsABandOfWidthZero) {
  std::string input;
  for (int t = 0; t < 300; ++t) input += "-42\n";
  const Finished finished = testing_child::run(withArguments({}), input);
  // The expected last line is 8 characters long; with less output the subtraction below would wrap
  // and substr would throw.
  ASSERT_GE(finished.out.size(), 8u);
  EXPECT_EQ(finished.out.substr(finished.out.size() - 8), "-42 -42\n");
  EXPECT_TRUE(finished.exitedWith(0)) << finished.describe();
}

}  // namespace
