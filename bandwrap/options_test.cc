/*
 * Checks how a command line becomes a run, a help or version request, or a one-line usage error.
 * The tests go through parse, which builds an argv from plain words for parseOptions, and two of
 * them walk a table of cases. All calls share one process and getopt keeps its scan position in
 * globals, so the results hold only if each parse starts the scan afresh.
 */
#include "bandwrap/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bandwrap {
namespace {

// parseOptions on the words, "bandwrap" before them.
Parsed parse(std::vector<std::string> words) {
  // Inserted before any pointer is taken: inserting moves the strings and would leave earlier
  // pointers dangling.
  words.insert(words.begin(), "bandwrap");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  // The null ends argv as it does for main and is not counted in argc: {"x"} gives argc 2 and
  // three pointers.
  argv.push_back(nullptr);
  return parseOptions(static_cast<int>(words.size()), argv.data());
}

struct RunCase {
  std::vector<std::string> words;
  double coverage;
  double timeoutSeconds;
  std::vector<std::string> command;
};

// Zero is a setting of its own, distinct from the -1 that stands when the option is absent.
TEST(BandwrapOptions, DecimalsAreReadWithTheirCount) {
  EXPECT_EQ(parse({"x"}).options.decimals, -1);
  EXPECT_EQ(parse({"--decimals", "0", "x"}).options.decimals, 0);
  EXPECT_EQ(parse({"--decimals=18", "x"}).options.decimals, 18);
  EXPECT_EQ(parse({"x", "--decimals", "2"}).options.decimals, -1);  // the program's
}

// Only the first "--" is dropped: "-c 0.7 -- -- a" leaves the command {"--", "a"}.
TEST(BandwrapOptions, RunsTheProgramWithItsOwnOptions) {
  const RunCase cases[] = {
      {{"slopecast"}, 0.9, 5, {"slopecast"}},
      {{"-c", "0.8", "slopecast"}, 0.8, 5, {"slopecast"}},
      {{"-c0.95", "--", "slopecast"}, 0.95, 5, {"slopecast"}},
      {{"--coverage=0.5", "--timeout", "0.25", "x"}, 0.5, 0.25, {"x"}},
      {{"--coverage", "1e-3", "--timeout=86400", "x"}, 0.001, 86400, {"x"}},
      // After PROGRAM every word is PROGRAM's, options included.
      {{"./p", "-c", "0.1", "--help"}, 0.9, 5, {"./p", "-c", "0.1", "--help"}},
      {{"--", "-p", "--version"}, 0.9, 5, {"-p", "--version"}},
      {{"-c", "0.7", "--", "--", "a"}, 0.7, 5, {"--", "a"}},
  };
  for (const RunCase& c : cases) {
    const Parsed parsed = parse(c.words);
    const std::string shown = ::testing::PrintToString(c.words);
    // Ends the test at the first case that is not a run, as its options would mean nothing.
    ASSERT_EQ(parsed.kind, Parsed::Kind::run) << shown << ": " << parsed.error;
    // Exact equality holds without a tolerance because text and literal round to the same double,
    // as "1e-3" and 0.001 do.
    EXPECT_EQ(parsed.options.coverage, c.coverage) << shown;
    EXPECT_EQ(parsed.options.timeoutSeconds, c.timeoutSeconds) << shown;
    EXPECT_EQ(parsed.options.command, c.command) << shown;
  }
}

struct ErrorCase {
  std::vector<std::string> words;
  std::string error;
};

// The refused values sit just past the limits: 19 decimals where 18 passes, 86401 seconds where
// 86400 passes, and coverages of exactly 0 and 1. A number must fill its whole word, so "0.9x"
// fails, and a value may start with a dash: "-0.5" is read as the coverage, not as an option.
TEST(BandwrapOptions, BadCommandLinesNameTheirFault) {
  const ErrorCase cases[] = {
      {{}, "no PROGRAM to run"},
      {{"-c", "0.9"}, "no PROGRAM to run"},
      {{"--"}, "no PROGRAM to run"},
      {{"-c", "1", "x"}, "the coverage must be a number between 0 and 1, not '1'"},
      {{"-c", "0", "x"}, "the coverage must be a number between 0 and 1, not '0'"},
      {{"--decimals", "19", "x"}, "the decimals must be a whole number from 0 to 18, not '19'"},
      {{"--decimals=-1", "x"}, "the decimals must be a whole number from 0 to 18, not '-1'"},
      {{"--decimals", "2.0", "x"}, "the decimals must be a whole number from 0 to 18, not '2.0'"},
      {{"-c", "-0.5", "x"}, "the coverage must be a number between 0 and 1, not '-0.5'"},
      {{"-c", "nan", "x"}, "the coverage must be a number between 0 and 1, not 'nan'"},
      {{"-c", "0.9x", "x"}, "the coverage must be a number between 0 and 1, not '0.9x'"},
      {{"-c", "", "x"}, "the coverage must be a number between 0 and 1, not ''"},
      {{"--timeout", "0", "x"},
       "the timeout must be a number of seconds above 0 and at most 86400, not '0'"},
      {{"--timeout", "86401", "x"},
       "the timeout must be a number of seconds above 0 and at most 86400, not '86401'"},
      {{"--timeout", "inf", "x"},
       "the timeout must be a number of seconds above 0 and at most 86400, not 'inf'"},
      {{"--timeout", "1e999", "x"},
       "the timeout must be a number of seconds above 0 and at most 86400, not '1e999'"},
      {{"-c"}, "option '-c' needs a value"},
      {{"--timeout"}, "option '--timeout' needs a value"},
      {{"-x", "p"}, "unknown option '-x'"},
      {{"--covers", "p"}, "unknown option '--covers'"},
      {{"--help=1", "p"}, "option '--help' takes no value"},
  };
  for (const ErrorCase& c : cases) {
    const Parsed parsed = parse(c.words);
    const std::string shown = ::testing::PrintToString(c.words);
    EXPECT_EQ(parsed.kind, Parsed::Kind::usageError) << shown;
    // The text matters as much as the kind, since a Parsed that nobody filled in is already a
    // usageError, with an empty error.
    EXPECT_EQ(parsed.error, c.error) << shown;
  }
}

// Options take effect from left to right, so the first one that settles the outcome wins, and
// neither help nor version needs a PROGRAM.
TEST(BandwrapOptions, HelpAndVersionStopBeforeTheProgram) {
  EXPECT_EQ(parse({"-h"}).kind, Parsed::Kind::help);
  EXPECT_EQ(parse({"--help", "x"}).kind, Parsed::Kind::help);
  EXPECT_EQ(parse({"-c", "0.5", "--version"}).kind, Parsed::Kind::version);
  // A bad option before them is still the error.
  EXPECT_EQ(parse({"-c", "2", "--help"}).kind, Parsed::Kind::usageError);
  EXPECT_NE(usageText().find("PROGRAM [ARG...]"), std::string::npos);
}

}  // namespace
}  // namespace bandwrap
