// One table of option values run against every program that takes options:
// each value is taken or refused the same way by each, and a refusal is one
// line in the same words, followed by the hint to run with --help.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/child.h"
#include "tests/scratch_files.h"

namespace {

using testing_child::Finished;
using testing_child::Launch;

const std::string kHint = "Run with --help for more information.\n";

// The values of one kind of option, and the refusal of a value as it reads
// with the option's name.
struct ValueKind {
  std::vector<std::string> taken;
  std::vector<std::string> refused;
  std::string rule;  // what the value must be, after "NAME must be "
};

// Blanks, hexadecimal, words for infinity and not-a-number, and overflow:
// refused by every kind.
const std::vector<std::string> kNeverTaken = {
    "",    " 1",  "1 ",  "\t1",  "0x10", "0x1p-1", "0x0.8",
    "inf", "nan", "1,5", "1..2", "1e",   "+-1",    "99999999999999999999999999999999e999999"};

std::vector<std::string> plus(std::vector<std::string> values) {
  values.insert(values.end(), kNeverTaken.begin(), kNeverTaken.end());
  return values;
}

const ValueKind kShare{{"0.5", ".5", "5e-1", "+0.25", "0.999"},
                       plus({"1", "0", "-0.5", "1e-400", "1.5", "0.5x"}),
                       "a number between 0 and 1"};
const ValueKind kTimeout{{"1", "0.5", "86400", "2e1", "3.25"},
                         plus({"0", "-1", "86401", "86400.5", "1e999", "1e-400"}),
                         "a number of seconds above 0 and at most 86400"};
const ValueKind kSeed{{"1", "-5", "0", "9223372036854775807", "-9223372036854775808"},
                      plus({"99999999999999999999", "9223372036854775808", "1.0", "1e3"}),
                      "a 64-bit whole number"};
const ValueKind kJobs{{"0", "1", "256", "+2"},
                      plus({"-1", "257", "1.0", "2e0", "99999999999999999999"}),
                      "a whole number from 0 to 256"};
const ValueKind kDecimals{{"0", "2", "18"},
                          plus({"-1", "19", "1.0", "18446744073709551616"}),
                          "a whole number from 0 to 18"};
const ValueKind kSavePeriod{{"0.001", "1e-3", "2.5", "60", "31536000"},
                            plus({"0", "0.0009", "1e-9", "-1", "31536000.5", "1e-400", "1e999"}),
                            "a number from 0.001 to 31536000 (a year)"};
const ValueKind kMostKeys{{"1", "100000", "1073741824"},
                          plus({"0", "-1", "1073741825", "1.0", "1e3"}),
                          "a whole number from 1 to 1073741824"};
const ValueKind kLength{
    {"2", "300"}, plus({"1", "0", "-2", "10000001", "2.0"}), "a whole number from 2 to 10000000"};

// One option of one program: how a run with a value is made, and the name
// the refusal uses.
struct ProgramOption {
  std::string program;  // as the messages name it
  std::string path;
  std::vector<std::string> before;  // words before the option
  std::string option;
  std::vector<std::string> after;  // words after its value
  std::string name;                // "the coverage", "--jobs"
  const ValueKind* kind;
};

// The state file of adaptband's runs with --save-every, the test's own.
std::string statePath() { return scratch_files::pathFor("option-values-", ".state"); }

std::vector<ProgramOption> programOptions() {
  const std::string flatband = FLATBAND_100_PATH;
  const std::vector<std::string> wrapped = {"--", flatband};
  const std::vector<std::string> scored = {"-q", "-p", flatband, "walk:3"};
  const std::vector<std::string> evaluated = {"-q", "--no-sweep", "-p", flatband, "-s", "walk"};
  std::vector<std::string> evaluatedShort = evaluated;
  evaluatedShort.insert(evaluatedShort.end(), {"--length", "2"});
  return {
      {"adaptband", ADAPTBAND_PATH, {}, "-c", {}, "the coverage", &kShare},
      {"adaptband", ADAPTBAND_PATH, {}, "--coverage", {}, "the coverage", &kShare},
      {"adaptband", ADAPTBAND_PATH, {}, "--decimals", {}, "the decimals", &kDecimals},
      {"adaptband", ADAPTBAND_PATH, {"--keyed"}, "--max-keys", {}, "the most keys", &kMostKeys},
      {"adaptband",
       ADAPTBAND_PATH,
       {"--state", statePath()},
       "--save-every",
       {},
       "the seconds between saves",
       &kSavePeriod},
      {"bandwrap", BANDWRAP_PATH, {}, "-c", wrapped, "the coverage", &kShare},
      {"bandwrap", BANDWRAP_PATH, {}, "--timeout", wrapped, "the timeout", &kTimeout},
      {"bandwrap", BANDWRAP_PATH, {}, "--decimals", wrapped, "the decimals", &kDecimals},
      {"bandscore", BANDSCORE_PATH, {}, "--timeout", scored, "the timeout", &kTimeout},
      {"bandscore", BANDSCORE_PATH, {}, "--alpha", scored, "--alpha", &kShare},
      {"bandscore", BANDSCORE_PATH, {}, "-j", scored, "--jobs", &kJobs},
      {"bandscore", BANDSCORE_PATH, {}, "--decimals", scored, "the decimals", &kDecimals},
      {"evaluate", EVALUATE_PATH, evaluatedShort, "-c", {}, "the coverage", &kShare},
      {"evaluate", EVALUATE_PATH, evaluatedShort, "--timeout", {}, "the timeout", &kTimeout},
      {"evaluate", EVALUATE_PATH, evaluatedShort, "--seed", {}, "the seed", &kSeed},
      {"evaluate", EVALUATE_PATH, evaluated, "--length", {}, "--length", &kLength},
  };
}

Finished runWith(const ProgramOption& o, const std::string& value) {
  Launch launch(o.path);
  launch.arguments = o.before;
  launch.arguments.push_back(o.option);
  launch.arguments.push_back(value);
  launch.arguments.insert(launch.arguments.end(), o.after.begin(), o.after.end());
  return testing_child::run(launch, "");
}

TEST(OptionValues, EveryProgramTakesTheSameValues) {
  for (const ProgramOption& o : programOptions()) {
    for (const std::string& value : o.kind->taken) {
      const Finished run = runWith(o, value);
      EXPECT_TRUE(run.exitedWith(0))
          << o.program << " " << o.option << " '" << value << "': " << run.describe();
    }
  }
  std::remove(statePath().c_str());
}

TEST(OptionValues, EveryProgramRefusesTheSameValuesInOneForm) {
  for (const ProgramOption& o : programOptions()) {
    for (const std::string& value : o.kind->refused) {
      const Finished run = runWith(o, value);
      const std::string shown = o.program + " " + o.option + " '" + value + "'";
      EXPECT_TRUE(run.exitedWith(2)) << shown << ": " << run.describe();
      EXPECT_EQ(run.out, "") << shown;
      EXPECT_EQ(run.err, o.program + ": " + o.name + " must be " + o.kind->rule + ", not '" +
                             value + "'\n" + kHint)
          << shown;
    }
  }
}

// A command that cannot be split into words is a usage error like the others.
TEST(OptionValues, AProgramThatCannotBeSplitGetsTheHint) {
  const struct {
    std::string path;
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {BANDSCORE_PATH,
       {"-q", "-p", "slopecast 'x", "walk:3"},
       "bandscore: -p \"slopecast 'x\": unbalanced single quote\n"},
      {EVALUATE_PATH,
       {"-q", "--no-sweep", "-p", "slopecast \"x"},
       "evaluate: --program -p \"slopecast \"x\": unbalanced double quote\n"},
  };
  for (const auto& c : cases) {
    Launch launch(c.path);
    launch.arguments = c.arguments;
    const Finished run = testing_child::run(launch, "");
    EXPECT_TRUE(run.exitedWith(2)) << run.describe();
    EXPECT_EQ(run.err, c.line + kHint);
  }
}

}  // namespace
