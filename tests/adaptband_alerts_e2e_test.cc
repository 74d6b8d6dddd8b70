// adaptband's verdicts worth paging on, end to end: the severity of an
// out, a key's learning, the alerts that open and close once, and the
// readings older than their key's latest refused.
#include <gtest/gtest.h>

#include <sstream>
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

// Key a at one reading a minute: 50 readings of 50 +- 2, then incident
// readings of 96 (its length), then 12 of 50 +- 2 again; key b steady
// beside it for the first 50 minutes.
std::string incident(int length) {
  std::string text;
  long time = 1000;
  for (int i = 0; i < 50; ++i, time += 60) {
    text += "a " + std::to_string(50 + (i * 37) % 5 - 2) + " " + std::to_string(time) + "\n";
    text += "b " + std::to_string(20 + (i * 3) % 3) + " " + std::to_string(time) + "\n";
  }
  for (int i = 0; i < length; ++i, time += 60) text += "a 96 " + std::to_string(time) + "\n";
  for (int i = 0; i < 12; ++i, time += 60) {
    text += "a " + std::to_string(50 + (i * 37) % 5 - 2) + " " + std::to_string(time) + "\n";
  }
  return text;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const std::vector<std::string> kAlerting = {"-c",       "0.999",           "--keyed",
                                            "--alerts", "--verdict-after", "10"};

TEST(AdaptbandAlerts, ALoneOutlierOpensOneAlertAndClosesIt) {
  std::vector<std::string> arguments = kAlerting;
  arguments.insert(arguments.end(), {"--clear-after", "3"});
  const Finished run = adaptband(arguments, incident(1));
  ASSERT_TRUE(run.exitedWith(0)) << run.describe();
  EXPECT_EQ(run.out, "a open 15.34 4000\na close - 4240\n");
  EXPECT_EQ(run.err, "");
}

TEST(AdaptbandAlerts, APlateauOpensAtItsStartAndAtItsEnd) {
  // The band takes the plateau's level after its first reading: the
  // plateau is out once, and the return to the old level once more.
  std::vector<std::string> arguments = kAlerting;
  arguments.insert(arguments.end(), {"--clear-after", "3"});
  const Finished run = adaptband(arguments, incident(10));
  ASSERT_TRUE(run.exitedWith(0)) << run.describe();
  EXPECT_EQ(run.out,
            "a open 15.34 4000\na close - 4180\n"
            "a open 1.38 4600\na close - 4780\n");
  // Two outs in a row are never met, so none opens.
  arguments.insert(arguments.end(), {"--alert-after", "2"});
  const Finished longer = adaptband(arguments, incident(10));
  ASSERT_TRUE(longer.exitedWith(0)) << longer.describe();
  EXPECT_EQ(longer.out, "");
}

TEST(AdaptbandAlerts, SeverityFollowsAnOutAndChangesNothingElse) {
  const Finished plain = adaptband({"-c", "0.999", "--keyed", "--check"}, incident(1));
  const Finished severe =
      adaptband({"-c", "0.999", "--keyed", "--check", "--severity"}, incident(1));
  ASSERT_TRUE(plain.exitedWith(0)) << plain.describe();
  ASSERT_TRUE(severe.exitedWith(0)) << severe.describe();
  const std::vector<std::string> plainLines = linesOf(plain.out);
  const std::vector<std::string> severeLines = linesOf(severe.out);
  ASSERT_EQ(plainLines.size(), severeLines.size());
  int outs = 0;
  for (std::size_t i = 0; i < plainLines.size(); ++i) {
    const std::string& line = plainLines[i];
    if (line.size() > 4 && line.compare(line.size() - 4, 4, " out") == 0) {
      ++outs;
      // The severity: one more word, a decimal with two digits after the point.
      ASSERT_EQ(severeLines[i].compare(0, line.size() + 1, line + " "), 0) << severeLines[i];
      const std::string word = severeLines[i].substr(line.size() + 1);
      EXPECT_EQ(word.find_first_not_of("0123456789."), std::string::npos) << word;
      EXPECT_EQ(word.size() - word.find('.'), 3u) << word;
    } else {
      EXPECT_EQ(severeLines[i], line);
    }
  }
  EXPECT_GT(outs, 0);
  EXPECT_NE(severe.out.find("a 91 105 4000 out 15.34\na 41 63 4060 out 3.08\n"), std::string::npos)
      << severe.out;
}

TEST(AdaptbandAlerts, VerdictAfterGivesNoVerdictWhileAKeyLearns) {
  const Finished plain = adaptband({"--keyed", "--check"}, incident(1));
  const Finished learning = adaptband({"--keyed", "--check", "--verdict-after", "10"}, incident(1));
  ASSERT_TRUE(learning.exitedWith(0)) << learning.describe();
  const std::vector<std::string> plainLines = linesOf(plain.out);
  const std::vector<std::string> learntLines = linesOf(learning.out);
  ASSERT_EQ(plainLines.size(), learntLines.size());
  int seenA = 0;
  int seenB = 0;
  for (std::size_t i = 0; i < plainLines.size(); ++i) {
    int& seen = plainLines[i][0] == 'a' ? seenA : seenB;
    const std::string& line = plainLines[i];
    const std::string bare = line.substr(0, line.rfind(' '));
    if (seen++ < 10) {
      EXPECT_EQ(learntLines[i], bare + " -") << i;
    } else {
      EXPECT_EQ(learntLines[i], line) << i;
    }
  }
}

TEST(AdaptbandAlerts, AReadingOlderThanItsKeysLatestIsRefusedAndCounted) {
  const std::string input = "a 10 100\na 11 160\na 99 130\nb 5 50\na 12 220\na 13 220.5\n";
  const Finished refusing = adaptband({"--keyed", "--check", "--refuse-older"}, input);
  ASSERT_TRUE(refusing.exitedWith(0)) << refusing.describe();
  // The same answers as a run without the old line; b has a time of its own.
  const Finished without =
      adaptband({"--keyed", "--check"}, "a 10 100\na 11 160\nb 5 50\na 12 220\na 13 220.5\n");
  EXPECT_EQ(refusing.out, without.out);
  EXPECT_EQ(refusing.err,
            "adaptband: 1 reading older than its key's latest was refused (--refuse-older)\n");
  // Without the option, the line is taken as ever.
  const Finished taking = adaptband({"--keyed", "--check"}, input);
  EXPECT_EQ(linesOf(taking.out).size(), 6u);
  EXPECT_EQ(taking.err, "");
}

TEST(AdaptbandAlerts, ASingleStreamAlertsToo) {
  const Finished run = adaptband({"--alerts", "--clear-after", "2"}, "5\n5\n5\n5\n40\n40\n40\n");
  ASSERT_TRUE(run.exitedWith(0)) << run.describe();
  // The band 5 5 holds 40 at 35 widths of one unit; two ins close it.
  EXPECT_EQ(run.out, "open 35.00\nclose -\n");
}

TEST(AdaptbandAlerts, OptionsThatDoNotGoTogetherAreRefused) {
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
      {{"--severity"}, "adaptband: option '--severity' needs '--check'\n"},
      {{"--verdict-after", "3"},
       "adaptband: option '--verdict-after' needs '--check' or '--alerts'\n"},
      {{"--alerts", "--check"}, "adaptband: option '--alerts' does not go with '--check'\n"},
      {{"--alert-after", "2"}, "adaptband: option '--alert-after' needs '--alerts'\n"},
      {{"--clear-after", "2"}, "adaptband: option '--clear-after' needs '--alerts'\n"},
      {{"--refuse-older", "--check"}, "adaptband: option '--refuse-older' needs '--keyed'\n"},
      {{"--alerts", "--alert-after", "0"}, nullptr},
      {{"--keyed", "--alerts", "--threads", "2"},
       "adaptband: options --severity, --verdict-after, --alerts or --refuse-older do not go "
       "with --threads\n"},
      {{"--keyed", "--alerts", "--format", "graphite"},
       "adaptband: options --severity, --verdict-after, --alerts or --refuse-older do not go "
       "with --input, --format, --next-band, --prometheus or --stale-after\n"},
  };
  for (const auto& c : cases) {
    const Finished run = adaptband(c.arguments, "1\n");
    EXPECT_TRUE(run.exitedWith(2)) << run.describe();
    EXPECT_EQ(run.out, "");
    if (c.error != nullptr) {
      EXPECT_EQ(run.err, std::string(c.error) + "Run with --help for more information.\n");
    } else {
      EXPECT_NE(run.err.find("alert"), std::string::npos) << run.err;
    }
  }
}

}  // namespace
