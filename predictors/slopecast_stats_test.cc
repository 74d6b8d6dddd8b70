#include "predictors/slopecast_stats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "exact/testing/decimal_integer.h"
#include "exact/testing/hexfloat.h"
#include "predictors/testing/random_runs.h"

namespace slopecast {
namespace {

using stream::kNumberMax;
using stream::kNumberMin;
using stream::Number;
using testing_support::bitsOf;
using testing_support::DecimalInteger;
using testing_support::hexfloat;

// The real sums, one addition at a time in position order, as the mean
// position and mean value; the integer sums as decimal integers of any size,
// read back by strtod.
struct DecimalSums {
  std::size_t count = 0;
  double xs = 0.0, ys = 0.0;
  DecimalInteger xSquared, xy;

  void add(Number nbr) {
    __int128 i = static_cast<__int128>(count);
    ys += static_cast<double>(nbr);
    xs += static_cast<double>(count);
    xSquared.add(i * i);
    xy.add(i * nbr);
    ++count;
  }

  RegressionStatistics statistics() const {
    double lenNbrs = static_cast<double>(count);
    return RegressionStatistics{xs / lenNbrs, ys / lenNbrs, xSquared.nearestDouble(),
                                xy.nearestDouble()};
  }
};

// The statistics with plain 64-bit integer sums: right as long as no sum
// leaves the 64-bit range.
RegressionStatistics plainCalculus(const std::vector<Number>& nbrs) {
  DecimalSums means;
  for (Number nbr : nbrs) means.add(nbr);
  RegressionStatistics s = means.statistics();
  std::int64_t xSquared = 0, xy = 0;
  for (std::size_t index = 0; index < nbrs.size(); ++index) {
    std::int64_t i = static_cast<std::int64_t>(index);
    xSquared += i * i;
    xy += i * nbrs[index];
  }
  s.xSquared = static_cast<double>(xSquared);
  s.sumXY = static_cast<double>(xy);
  return s;
}

RegressionStatistics decimalCalculus(const std::vector<Number>& nbrs) {
  DecimalSums sums;
  for (Number nbr : nbrs) sums.add(nbr);
  return sums.statistics();
}

void expectSame(const RegressionStatistics& actual, const RegressionStatistics& expected,
                std::size_t length) {
  const double RegressionStatistics::*fields[] = {
      &RegressionStatistics::avrgX, &RegressionStatistics::avrgY, &RegressionStatistics::xSquared,
      &RegressionStatistics::sumXY};
  const char* names[] = {"avrgX", "avrgY", "xSquared", "sumXY"};
  for (int field = 0; field < 4; ++field) {
    double a = actual.*fields[field];
    double e = expected.*fields[field];
    EXPECT_EQ(bitsOf(a), bitsOf(e)) << names[field] << " after " << length
                                    << " numbers: " << hexfloat(a) << " instead of " << hexfloat(e);
  }
}

TEST(RegressionCalculus, MatchesPlain64BitSumsWhileTheyStayInRange) {
  std::mt19937_64 random(31);
  for (int run = 0; run < 500; ++run) {
    // |v| < 2^40 over at most 300 positions keeps xy below 2^57.
    std::vector<Number> nbrs = testing_support::randomRun(random, random() % 300 + 1,
                                                          24 + static_cast<int>(random() % 40));
    expectSame(calculus(nbrs), plainCalculus(nbrs), nbrs.size());
  }
}

TEST(RegressionCalculus, MatchesExactSumsWhere64BitSumsWouldWrap) {
  std::mt19937_64 random(32);
  for (int run = 0; run < 300; ++run) {
    std::vector<Number> nbrs = testing_support::randomRun(random, random() % 300 + 1, -1);
    expectSame(calculus(nbrs), decimalCalculus(nbrs), nbrs.size());
  }
}

TEST(RegressionCalculus, SumsAtTheLimitsInATable) {
  struct Case {
    std::vector<Number> nbrs;
    RegressionStatistics expected;
  };
  const Case cases[] = {
      {{kNumberMin, kNumberMin, kNumberMin}, {1.0, -0x1p63, 5.0, -0x1.8p64}},
      // The real sum of values is 2^63 - 2^63 = 0; xy is 2^63 - 1 - 2^64.
      {{0, kNumberMax, kNumberMin}, {1.0, 0.0, 5.0, -0x1p63}},
      {{5}, {0.0, 5.0, 0.0, 0.0}},
  };
  for (const Case& c : cases) expectSame(calculus(c.nbrs), c.expected, c.nbrs.size());
}

// After every number, not only at the end of a run: statistics() leaves the
// sums as they are, and each step rounds the exact sums of the prefix.
TEST(RegressionSums, RunningSumsAnswerAsExactSumsOfThePrefix) {
  std::mt19937_64 random(33);
  for (int run = 0; run < 100; ++run) {
    std::vector<Number> nbrs =
        testing_support::randomRun(random, random() % 200 + 1, run % 2 == 0 ? -1 : 30);
    RegressionSums sums;
    DecimalSums expected;
    for (Number nbr : nbrs) {
      addNumber(sums, nbr);
      expected.add(nbr);
      expectSame(statistics(sums), expected.statistics(), expected.count);
    }
  }
}

// 3.5 million numbers 0, 2, 4, ...: the sum of squared positions passes
// 2^63 near 3.03 million. The exact sums come from the closed forms
// sum i^2 = (n - 1) n (2n - 1) / 6 and sum i = (n - 1) n / 2.
TEST(RegressionSums, SumsOfSquaredPositionsPastThe64BitRange) {
  constexpr Number n = 3500000;
  RegressionSums sums;
  for (Number i = 0; i < n; ++i) addNumber(sums, 2 * i);
  __int128 wide = n;
  __int128 squares = (wide - 1) * wide * (2 * wide - 1) / 6;
  ASSERT_GT(squares, static_cast<__int128>(kNumberMax));
  RegressionStatistics expected{};
  expected.avrgX = static_cast<double>((n - 1) * n / 2) / static_cast<double>(n);
  expected.avrgY = static_cast<double>((n - 1) * n) / static_cast<double>(n);
  expected.xSquared = DecimalInteger(squares).nearestDouble();
  expected.sumXY = DecimalInteger(2 * squares).nearestDouble();
  expectSame(statistics(sums), expected, static_cast<std::size_t>(n));
}

}  // namespace
}  // namespace slopecast
