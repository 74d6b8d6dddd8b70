// pearsight and slopecast end to end: runs of numbers in, exact answer
// lines out, through the built programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/child.h"
#include "tests/programs.h"

namespace {

using testing_child::Finished;
using testing_child::Launch;

struct Run {
  std::vector<std::string> lines;
  std::vector<std::pair<long long, long long>> answers;
};

void expectRuns(const programs::Program& program, const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    std::string input, expected, shown;
    for (const std::string& line : run.lines) input += line + "\n", shown += line + " ";
    for (const auto& [lower, upper] : run.answers) {
      expected += std::to_string(lower) + " " + std::to_string(upper) + "\n";
    }
    const Finished finished = testing_child::run(Launch(program.path), input);
    EXPECT_EQ(finished.out, expected) << program.name << " on " << shown;
    EXPECT_TRUE(finished.exitedWith(0) && finished.err.empty()) << finished.describe();
  }
}

constexpr long long kMax = 9223372036854775807LL;
constexpr long long kMin = -kMax - 1;

TEST(Pearsight, Runs) {
  expectRuns(
      programs::pearsight,
      {
          {{"10", "20"}, {{0, 20}, {10, 30}}},
          {{"20", "10"}, {{10, 30}, {-20, 0}}},
          {{"100", "90", "95", "105", "100"},
           {{90, 110}, {-100, -80}, {-57, -37}, {32, 52}, {31, 51}}},
          {{"100", "101", "99"}, {{90, 110}, {91, 111}, {-59, -39}}},
          {{"5", "3", "6"}, {{-5, 15}, {-13, 7}, {-8, 11}}},
          {{"3", "1", "4", "1", "5"}, {{-7, 13}, {-11, 9}, {-8, 11}, {-10, 10}, {-8, 11}}},
          // Lines that do not parse are skipped and change nothing.
          {{"10", "x", "", " 20", "20"}, {{0, 20}, {10, 30}}},
          {{"1e3", "abc"}, {}},
          // All numbers equal: the correlation is undefined and counts as 0.
          {{"5", "5", "5"}, {{-5, 15}, {-10, 10}, {-10, 10}}},
          // Bounds hold at the 64-bit limits.
          {{"9223372036854775807"}, {{kMax - 10, kMax}}},
          {{"-9223372036854775808"}, {{kMin, kMin + 10}}},
          // Correlation 1 and a guess of 2^63 as a real: 2^63 - 10 rounds
          // back to 2^63, so both bounds hold at the top limit.
          {{"-9223372036854775808", "9223372036854775807"}, {{kMin, kMin + 10}, {kMax, kMax}}},
      });
}

TEST(Slopecast, Runs) {
  expectRuns(
      programs::slopecast,
      {
          {{"10", "20"}, {{4, 16}, {34, 46}}},
          {{"20", "10"}, {{14, 26}, {-16, -4}}},
          {{"-5", "5"}, {{-11, 1}, {19, 31}}},
          {{"1", "2", "3"}, {{-5, 7}, {-2, 10}, {-1, 11}}},
          {{"5", "5"}, {{-1, 11}, {-1, 11}}},
          {{"2", "4", "5"}, {{-4, 8}, {2, 14}, {2, 14}}},
          {{"100", "90", "95", "105", "100"},
           {{94, 106}, {64, 76}, {82, 94}, {99, 111}, {98, 110}}},
          {{"3", "1", "4", "1", "5"}, {{-3, 9}, {-9, 3}, {-2, 10}, {-5, 7}, {-2, 10}}},
          {{"1", "x", "+", "2"}, {{-5, 7}, {-2, 10}}},
          // Predictions beyond the range and bounds hold at the limits.
          {{"9223372036854775807"}, {{kMax - 6, kMax}}},
          {{"-9223372036854775808", "9223372036854775807"}, {{kMin, kMin + 6}, {kMax - 6, kMax}}},
          {{"9223372036854775807", "-9223372036854775808"}, {{kMax - 6, kMax}, {kMin, kMin + 6}}},
      });
}

// A steady climb by 7 from 2.5 * 10^12: after about 2700 numbers the sum of
// position times value passes 2^63, where a 64-bit sum would wrap. The
// answers stay centered two steps beyond the last number.
TEST(Slopecast, SteadyClimbPastThe64BitRangeOfItsSums) {
  constexpr long long start = 2500000000000LL;
  constexpr long long count = 3000;
  std::string input, expected;
  __int128 xy = 0;
  for (long long i = 0; i < count; ++i) {
    input += std::to_string(start + 7 * i) + "\n";
    xy += static_cast<__int128>(i) * (start + 7 * i);
    const long long center = i == 0 ? start : start + 7 * (i + 2);
    expected += std::to_string(center - 6) + " " + std::to_string(center + 6) + "\n";
  }
  ASSERT_GT(xy, static_cast<__int128>(kMax)) << "the run must pass the 64-bit range";
  const Finished finished = testing_child::run(Launch(programs::slopecast.path), input);
  EXPECT_TRUE(finished.out == expected) << finished.out.substr(0, 300);
  EXPECT_TRUE(finished.exitedWith(0) && finished.err.empty()) << finished.describe();
}

}  // namespace
