/*
 * Checks the pearsight sums bit for bit against two independent computations: plain 64-bit sums
 * where these cannot overflow, and decimal integers where they would. A table covers the limits of
 * the number range, and a last test compares after each number instead of only at the end of a
 * run.
 */
#include "predictors/pearsight_stats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "exact/testing/decimal_integer.h"
#include "exact/testing/hexfloat.h"
#include "predictors/testing/random_runs.h"

namespace pearsight {
namespace {

using stream::kNumberMax;
using stream::kNumberMin;
using stream::Number;
using testing_support::bitsOf;
using testing_support::DecimalInteger;
using testing_support::hexfloat;

// The statistics as plain 64-bit sums converted to doubles: right as long
// as no sum leaves the 64-bit range.
PearsonStatistics plainCalculus(const std::vector<Number>& nbrs) {
  // Signed overflow is undefined, and the squares reach it first: a single value of 2^32 squares
  // to 2^64. Callers must keep the values small.
  std::int64_t sumX = 0, sumY = 0, sumXSquared = 0, sumYSquared = 0, xy = 0;
  for (std::size_t index = 0; index < nbrs.size(); ++index) {
    std::int64_t i = static_cast<std::int64_t>(index);
    std::int64_t y = nbrs[index];
    sumX += i;
    sumY += y;
    sumXSquared += i * i;
    sumYSquared += y * y;
    xy += i * y;
  }
  // Each conversion rounds an exact integer once, which is why the results can be compared bit for
  // bit.
  return PearsonStatistics{static_cast<double>(sumX), static_cast<double>(sumY),
                           static_cast<double>(sumXSquared), static_cast<double>(sumYSquared),
                           static_cast<double>(xy)};
}

// The sums as decimal integers of any size, each read back by strtod.
struct DecimalSums {
  std::size_t count = 0;
  DecimalInteger sumX, sumY, sumXSquared, sumYSquared, xy;

  void add(Number nbr) {
    __int128 i = static_cast<__int128>(count);
    // Widened before multiplying: the square of the smallest number is 2^126, which fits in 128
    // bits but not in 64.
    __int128 y = nbr;
    sumX.add(i);
    sumY.add(y);
    sumXSquared.add(i * i);
    sumYSquared.add(y * y);
    xy.add(i * y);
    // Raised last, so that the first number is added at position 0.
    ++count;
  }

  PearsonStatistics statistics() const {
    return PearsonStatistics{sumX.nearestDouble(), sumY.nearestDouble(),
                             sumXSquared.nearestDouble(), sumYSquared.nearestDouble(),
                             xy.nearestDouble()};
  }
};

PearsonStatistics decimalCalculus(const std::vector<Number>& nbrs) {
  DecimalSums sums;
  for (Number nbr : nbrs) sums.add(nbr);
  return sums.statistics();
}

void expectSame(const PearsonStatistics& actual, const PearsonStatistics& expected,
                std::size_t length) {
  // Fields and names are matched by index, so both arrays and the loop bound must change together.
  const double PearsonStatistics::*fields[] = {
      &PearsonStatistics::sumX, &PearsonStatistics::sumY, &PearsonStatistics::sumXSquared,
      &PearsonStatistics::sumYSquared, &PearsonStatistics::sumXY};
  const char* names[] = {"sumX", "sumY", "sumXSquared", "sumYSquared", "sumXY"};
  for (int field = 0; field < 5; ++field) {
    double a = actual.*fields[field];
    double e = expected.*fields[field];
    // Comparing bits tells 0.0 from -0.0, which == on doubles would not.
    EXPECT_EQ(bitsOf(a), bitsOf(e)) << names[field] << " after " << length
                                    << " numbers: " << hexfloat(a) << " instead of " << hexfloat(e);
  }
}

TEST(PearsonCalculus, MatchesPlain64BitSumsWhileTheyStayInRange) {
  std::mt19937_64 random(11);
  for (int run = 0; run < 500; ++run) {
    // |y| < 2^26 over at most 300 numbers keeps every sum below 2^61.
    std::vector<Number> nbrs = testing_support::randomRun(random, random() % 300 + 1,
                                                          38 + static_cast<int>(random() % 26));
    expectSame(calculus(nbrs), plainCalculus(nbrs), nbrs.size());
  }
}

TEST(PearsonCalculus, MatchesExactSumsWhere64BitSumsWouldWrap) {
  // The fixed seed gives the same generator sequence each time, so a failure can be repeated.
  std::mt19937_64 random(12);
  for (int run = 0; run < 300; ++run) {
    std::vector<Number> nbrs = testing_support::randomRun(random, random() % 300 + 1, -1);
    expectSame(calculus(nbrs), decimalCalculus(nbrs), nbrs.size());
  }
}

struct Case {
  std::vector<Number> nbrs;
  PearsonStatistics expected;
};

TEST(PearsonCalculus, SumsAtTheLimitsInATable) {
  // In the first row the positions are 0 and 1, so the values sum to -2^64, their squares to 2 *
  // 2^126 = 2^127, and the products to 0 + 1 * -2^63. In the last row the squares sum to 2^127 -
  // 2^64 + 1, which rounds to 2^127.
  const Case cases[] = {
      {{kNumberMin, kNumberMin}, {1.0, -0x1p64, 1.0, 0x1p127, -0x1p63}},
      // 3 * (2^63 - 1) rounds to 3 * 2^63, and 3 * (2^63 - 1)^2 to 3 * 2^126.
      {{kNumberMax, kNumberMax, kNumberMax}, {3.0, 0x1.8p64, 5.0, 0x1.8p127, 0x1.8p64}},
      {{kNumberMax, kNumberMin}, {1.0, -1.0, 1.0, 0x1p127, -0x1p63}},
  };
  for (const Case& c : cases) expectSame(calculus(c.nbrs), c.expected, c.nbrs.size());
}

// After every number, not only at the end of a run: statistics() leaves the
// sums as they are, and each step rounds the exact sums of the prefix.
TEST(PearsonSums, RunningSumsAnswerAsExactSumsOfThePrefix) {
  std::mt19937_64 random(13);
  for (int run = 0; run < 100; ++run) {
    std::vector<Number> nbrs =
        testing_support::randomRun(random, random() % 200 + 1, run % 2 == 0 ? -1 : 40);
    PearsonSums sums;
    DecimalSums expected;
    for (Number nbr : nbrs) {
      // Both sides take the number before they are compared, so a mismatch is reported with the
      // length of the first prefix that shows it.
      addNumber(sums, nbr);
      expected.add(nbr);
      expectSame(statistics(sums), expected.statistics(), expected.count);
    }
  }
}

}  // namespace
}  // namespace pearsight
