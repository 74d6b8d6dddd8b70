/*
 * Feeds made-up command lines to readCommandLine and checks the Command or the exact fault that
 * comes back. Most tests are tables of words with the expected outcome: read() builds an argv from
 * the words, and shown() puts them into the failure message. All the calls share getopt's global
 * state within the process, so the tests also depend on each call starting its scan afresh.
 */
#include "adaptband/options/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace adaptband {
namespace {

using Action = Command::Action;

// Takes the words by value, because argv needs writable characters that stay alive during the
// call. The program's name goes in before any pointer is taken: inserting it later could move the
// strings and leave the pointers dangling.
stream::ValueRead<Command> read(std::vector<std::string> words) {
  words.insert(words.begin(), "adaptband");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  // Ends the array with a null as main's argv does; argc, taken from words, does not count it.
  argv.push_back(nullptr);
  return readCommandLine(static_cast<int>(words.size()), argv.data());
}

// Quotes each word, so that an empty value or one with a leading blank can be seen in a failure
// message.
std::string shown(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += "'" + word + "' ";
  return text;
}

// Each row gives the whole expected outcome, so a row about one option also checks that the others
// kept their defaults. An empty center stands for auto.
TEST(CommandLine, ReadsTheOptions) {
  const struct {
    std::vector<std::string> words;
    Action action;
    double coverage;
    std::optional<Center> center;
  } cases[] = {
      {{}, Action::run, 0.9, std::nullopt},
      {{"-c", "0.5"}, Action::run, 0.5, std::nullopt},
      {{"-c0.95"}, Action::run, 0.95, std::nullopt},
      {{"--coverage", "0.99"}, Action::run, 0.99, std::nullopt},
      {{"--coverage=8e-1"}, Action::run, 0.8, std::nullopt},
      {{"--cov=0.7"}, Action::run, 0.7, std::nullopt},               // a unique prefix
      {{"-c", "0.5", "-c", "0.6"}, Action::run, 0.6, std::nullopt},  // the last one counts
      {{"--center", "holt"}, Action::run, 0.9, Center::holt},
      {{"--center=seasonal", "-c", "0.8"}, Action::run, 0.8, Center::seasonal},
      {{"--center", "last", "--center", "auto"}, Action::run, 0.9, std::nullopt},
      {{"--center", "ar"}, Action::run, 0.9, Center::ar},
      {{"-h"}, Action::help, 0.9, std::nullopt},
      {{"--help", "-c", "0.5"}, Action::help, 0.5, std::nullopt},
      {{"--version"}, Action::version, 0.9, std::nullopt},
  };
  for (const auto& c : cases) {
    const stream::ValueRead<Command> got = read(c.words);
    // An assertion, not an expectation, because the next line dereferences the value; the first
    // row without one ends the test.
    ASSERT_TRUE(got.value) << shown(c.words) << got.error;
    const Command& command = *got.value;
    EXPECT_EQ(got.error, "") << shown(c.words);
    EXPECT_EQ(command.action, c.action) << shown(c.words);
    // Compared exactly: 8e-1 and 0.8 must read as the same double.
    EXPECT_EQ(command.settings.coverage, c.coverage) << shown(c.words);
    EXPECT_EQ(command.settings.center, c.center) << shown(c.words);
  }
}

TEST(CommandLine, ReadsTheSeasons) {
  ASSERT_TRUE(read({}).value);
  EXPECT_EQ(read({}).value->settings.seasons.count, 0);
  // Gives periods 24 and 168, the second with 4 harmonics in place of its default; index 1 is that
  // second season.
  const stream::ValueRead<Command> got = read({"--season", "24,168:4", "-c", "0.8"});
  ASSERT_TRUE(got.value) << got.error;
  const Command& command = *got.value;
  EXPECT_EQ(command.action, Action::run);
  ASSERT_EQ(command.settings.seasons.count, 2);
  EXPECT_EQ(command.settings.seasons.periods[1], 168);
  EXPECT_EQ(command.settings.seasons.harmonics[1], 4);
  const stream::ValueRead<Command> last = read({"--season=12", "--season=4"});
  ASSERT_TRUE(last.value) << last.error;
  EXPECT_EQ(last.value->settings.seasons.periods[0], 4);  // the last one counts
}

// The messages are compared whole, so rewording one, also in the cli helpers, means changing its
// row here. The value after -c may begin with a dash: -0.5 is taken as the value and refused for
// its range, not as an option. In -hx the h is valid, and the fault must name only the x.
TEST(CommandLine, NamesWhatIsWrong) {
  const struct {
    std::vector<std::string> words;
    std::string error;
  } cases[] = {
      {{"-c", "1"}, "the coverage must be a number between 0 and 1, not '1'"},
      {{"-c", "0"}, "the coverage must be a number between 0 and 1, not '0'"},
      {{"-c", "90"}, "the coverage must be a number between 0 and 1, not '90'"},
      {{"-c", "-0.5"}, "the coverage must be a number between 0 and 1, not '-0.5'"},
      {{"-c", "nan"}, "the coverage must be a number between 0 and 1, not 'nan'"},
      {{"-c", "0.9x"}, "the coverage must be a number between 0 and 1, not '0.9x'"},
      {{"-c", " 0.9"}, "the coverage must be a number between 0 and 1, not ' 0.9'"},
      {{"-c", ""}, "the coverage must be a number between 0 and 1, not ''"},
      {{"--coverage="}, "the coverage must be a number between 0 and 1, not ''"},
      {{"-c"}, "option '-c' needs a value"},
      {{"--coverage"}, "option '--coverage' needs a value"},
      {{"--center"}, "option '--center' needs a value"},
      {{"--season"}, "option '--season' needs a value"},
      {{"--season", "0"}, "a season's period must be from 2 to 10000000, not '0'"},
      {{"--center", "median"},
       "unknown center 'median' (auto, last, smooth, holt, seasonal or ar)"},
      {{"--center", "Holt"}, "unknown center 'Holt' (auto, last, smooth, holt, seasonal or ar)"},
      {{"-x"}, "unknown option '-x'"},
      {{"-hx"}, "unknown option '-x'"},
      {{"--colour"}, "unknown option '--colour'"},
      {{"--c", "0.5"}, "ambiguous option '--c'"},
      {{"--help=yes"}, "option '--help' takes no value"},
      {{"--version=2"}, "option '--version' takes no value"},
      {{"numbers.txt"}, "unexpected argument 'numbers.txt'"},
      {{"-c", "0.5", "--", "-c"}, "unexpected argument '-c'"},
  };
  for (const auto& c : cases) {
    const stream::ValueRead<Command> got = read(c.words);
    EXPECT_FALSE(got.value) << shown(c.words);
    EXPECT_EQ(got.error, c.error) << shown(c.words);
  }
}

// The first line fails at its fourth word, which leaves getopt's position at 4, beyond the three
// words of the second line. Without a fresh start the second call would miss its -c and keep the
// default coverage.
TEST(CommandLine, ReadsAgainFromTheStart) {
  EXPECT_FALSE(read({"-c", "0.5", "-x"}).value);
  const stream::ValueRead<Command> again = read({"-c", "0.5"});
  ASSERT_TRUE(again.value) << again.error;
  EXPECT_EQ(again.value->settings.coverage, 0.5);
  // A line with only the program's name must not inherit the coverage or the fault of the calls
  // before it.
  const stream::ValueRead<Command> plain = read({});
  ASSERT_TRUE(plain.value) << plain.error;
  EXPECT_EQ(plain.value->action, Action::run);
}

TEST(CommandLine, UsageNamesEveryOption) {
  const std::string text = usage();
  for (const char* word : {"-c, --coverage P", "--center NAME", "-h, --help", "--version", "auto",
                           "last", "smooth", "holt", "seasonal", "ar"}) {
    EXPECT_NE(text.find(word), std::string::npos) << word;
  }
  // A backward search from position 0 can match only there, so this asks that the text begin with
  // these words.
  EXPECT_EQ(text.rfind("Usage: adaptband", 0), 0u);
}

// The first row fixes the defaults: no reading held back, and one out or one in enough to open or
// close an alert. The value 4294967296 is 2^32, one more than 32 bits can hold, so a field
// narrowed to 32 bits would turn it into 0.
TEST(CommandLine, ReadsTheVerdictOptions) {
  const struct {
    std::vector<std::string> words;
    bool severity;
    std::uint64_t verdictAfter;
    bool alerts;
    std::uint64_t alertAfter;
    std::uint64_t clearAfter;
    bool refuseOlder;
  } cases[] = {
      {{}, false, 0, false, 1, 1, false},
      {{"--check", "--severity"}, true, 0, false, 1, 1, false},
      {{"--check", "--verdict-after", "4294967296"}, false, 4294967296, false, 1, 1, false},
      {{"--alerts", "--alert-after=3", "--clear-after", "5"}, false, 0, true, 3, 5, false},
      {{"--keyed", "--refuse-older"}, false, 0, false, 1, 1, true},
  };
  for (const auto& c : cases) {
    const stream::ValueRead<Command> got = read(c.words);
    ASSERT_TRUE(got.value) << shown(c.words) << got.error;
    const MonitorOptions& options = got.value->monitor;
    EXPECT_EQ(options.severity, c.severity) << shown(c.words);
    EXPECT_EQ(options.verdictAfter, c.verdictAfter) << shown(c.words);
    EXPECT_EQ(options.alerts, c.alerts) << shown(c.words);
    EXPECT_EQ(options.alertAfter, c.alertAfter) << shown(c.words);
    EXPECT_EQ(options.clearAfter, c.clearAfter) << shown(c.words);
    EXPECT_EQ(options.refuseOlder, c.refuseOlder) << shown(c.words);
  }
  // One value below the least allowed, one just above the greatest and one negative. Each line
  // also has the --alerts or --check its option needs, so the refusal comes from the value and not
  // from the combination.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"--alerts", "--alert-after", "0"},
        {"--alerts", "--clear-after", "4294967297"},
        {"--check", "--verdict-after", "-1"}}) {
    const stream::ValueRead<Command> got = read(words);
    EXPECT_FALSE(got.value) << shown(words);
    // Only some message is asked for here; its wording is left free.
    EXPECT_NE(got.error, "") << shown(words);
  }
}

}  // namespace
}  // namespace adaptband
