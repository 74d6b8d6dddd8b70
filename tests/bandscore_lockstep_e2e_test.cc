// bandscore around programs whose answers and numbers fall out of step:
// a stray line is found at a point that depends on timing, and the report
// must not. Each program is scored several times; every report is the
// same, with the scores withheld and the problem named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/child.h"

namespace {

using testing_child::Finished;
using testing_child::Launch;
using testing_child::split;

const std::string kFlatband100 = FLATBAND_100_PATH;
constexpr int kRuns = 5;

// The field of the csv line under the header's column name (no field here
// holds a comma).
std::string field(const std::string& header, const std::string& line, const std::string& name) {
  const std::vector<std::string> names = split(header, ',');
  const std::vector<std::string> values = split(line, ',');
  for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
    if (names[i] == name) return values[i];
  }
  return "(no column " + name + ")";
}

struct Misaligned {
  const char* name;
  std::string command;  // a shell command: the -p value
};

TEST(BandscoreLockstep, AMisalignedProgramGetsTheSameRowOnEveryRun) {
  const Misaligned cases[] = {
      // A line before its first answer, then a proper predictor.
      {"greets first", "echo 1 2; exec " + kFlatband100},
      // Every answer twice, in two writes.
      {"answers twice", "while read -r n; do echo \"$n $n\"; echo \"$n $n\"; done"},
      // One extra line after the answer to the 30th number.
      {"one extra line",
       "t=0; while read -r n; do t=$((t + 1)); echo \"$n $n\"; "
       "if [ $t -eq 30 ]; then echo 0 0; fi; done"},
  };
  const std::string problem = "more answer lines than numbers; answers out of step and not scored";
  for (const Misaligned& c : cases) {
    std::string first;
    for (int run = 0; run < kRuns; ++run) {
      Launch launch(BANDSCORE_BINARY);
      launch.arguments = {"-q", "--format", "csv", "-p", "sh -c '" + c.command + "'", "walk:50"};
      const Finished scored = testing_child::run(launch, "");
      ASSERT_TRUE(scored.exitedWith(0)) << c.name << ": " << scored.describe();
      const std::vector<std::string> lines = split(scored.out, '\n');
      ASSERT_EQ(lines.size(), 2u) << c.name << ": " << scored.out;
      const std::string& row = lines[1];
      EXPECT_NE(row.find("," + problem), std::string::npos) << c.name << ": " << row;
      EXPECT_EQ(field(lines[0], row, "numbers"), "0") << c.name;
      EXPECT_EQ(field(lines[0], row, "answers"), "0") << c.name;
      EXPECT_EQ(field(lines[0], row, "coverage"), "") << c.name;
      EXPECT_EQ(field(lines[0], row, "interval_score"), "") << c.name;
      if (run == 0) first = scored.out;
      EXPECT_EQ(scored.out, first) << c.name << ", run " << run;
    }
  }
}

}  // namespace
