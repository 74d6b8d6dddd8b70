#include "predictors/slopecast_band.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "exact/testing/hexfloat.h"
#include "predictors/testing/bands.h"
#include "predictors/testing/random_runs.h"

namespace slopecast {
namespace {

using stream::Band;
using stream::kNumberMax;
using stream::kNumberMin;
using stream::Number;
using testing_support::bitsOf;
using testing_support::describe;
using testing_support::hexfloat;

std::vector<Band> answers(const std::vector<Number>& nbrs) {
  RegressionSums sums;
  std::vector<Band> out;
  for (Number nbr : nbrs) out.push_back(slopecastBand(sums, nbr));
  return out;
}

// The fitted line at position count + 1, each operation rounded on its own.
double plainPrediction(double avrgX, double avrgY, double xSquared, double sumXY, double count) {
  double t = count * avrgX;
  double ssxy = sumXY - avrgY * t;
  double ssxx = xSquared - t * avrgX;
  double slope = ssxy / ssxx;
  double intercept = avrgY - avrgX * slope;
  return slope * (count + 1.0) + intercept;
}

// The same with every product before a sum or difference fused into it.
double fusedPrediction(double avrgX, double avrgY, double xSquared, double sumXY, double count) {
  double t = count * avrgX;
  double ssxy = std::fma(-avrgY, t, sumXY);
  double ssxx = std::fma(-t, avrgX, xSquared);
  double slope = ssxy / ssxx;
  double intercept = std::fma(-avrgX, slope, avrgY);
  return std::fma(slope, count + 1.0, intercept);
}

// The answers recomputed from the whole list at every line with plain 64-bit
// sums: for runs whose sums stay within 64 bits and whose predictions stay
// well inside the Number range.
std::vector<Band> plainAnswers(const std::vector<Number>& nbrs) {
  std::vector<Band> out;
  for (std::size_t length = 1; length <= nbrs.size(); ++length) {
    Number nbr = nbrs[length - 1];
    if (length == 1) {
      out.push_back(Band{nbr - 6, nbr + 6});
      continue;
    }
    double xs = 0.0, ys = 0.0;
    std::int64_t xSquared = 0, xy = 0;
    for (std::size_t index = 0; index < length; ++index) {
      std::int64_t i = static_cast<std::int64_t>(index);
      ys += static_cast<double>(nbrs[index]);
      xs += static_cast<double>(i);
      xSquared += i * i;
      xy += i * nbrs[index];
    }
    double count = static_cast<double>(length);
    double prediction = plainPrediction(xs / count, ys / count, static_cast<double>(xSquared),
                                        static_cast<double>(xy), count);
    Number center = static_cast<Number>(std::round(prediction));
    out.push_back(Band{center - 6, center + 6});
  }
  return out;
}

struct RunCase {
  std::vector<Number> nbrs;
  std::vector<Band> expected;
};

TEST(SlopecastBand, AnswersTheExampleRuns) {
  const RunCase cases[] = {
      {{10, 20}, {{4, 16}, {34, 46}}},
      {{20, 10}, {{14, 26}, {-16, -4}}},
      {{-5, 5}, {{-11, 1}, {19, 31}}},
      {{1, 2, 3}, {{-5, 7}, {-2, 10}, {-1, 11}}},
      {{5, 5}, {{-1, 11}, {-1, 11}}},
      {{2, 4, 5}, {{-4, 8}, {2, 14}, {2, 14}}},
      {{100, 90, 95, 105, 100}, {{94, 106}, {64, 76}, {82, 94}, {99, 111}, {98, 110}}},
      {{3, 1, 4, 1, 5}, {{-3, 9}, {-9, 3}, {-2, 10}, {-5, 7}, {-2, 10}}},
      // The third prediction is exactly -2.5, which rounds to -3.
      {{0, -2, -1}, {{-6, 6}, {-12, 0}, {-9, 3}}},
  };
  for (const RunCase& c : cases) {
    std::vector<Band> actual = answers(c.nbrs);
    EXPECT_EQ(actual, c.expected) << describe(actual);
  }
}

TEST(SlopecastBand, MatchesThePlainComputationOnRandomRuns) {
  std::mt19937_64 random(41);
  for (int run = 0; run < 300; ++run) {
    std::size_t length = random() % 60 + 1;
    std::uint64_t spread = std::uint64_t{1} << (random() % 40 + 1);
    std::vector<Number> nbrs = testing_support::trendRun(random, length, spread);
    std::vector<Band> expected = plainAnswers(nbrs);
    std::vector<Band> actual = answers(nbrs);
    ASSERT_EQ(actual, expected) << describe(actual) << "\ninstead of\n" << describe(expected);
  }
}

TEST(SlopecastBand, SaturatesAtTheLimits) {
  constexpr Number twoTo62 = Number{1} << 62;
  const RunCase cases[] = {
      {{kNumberMax}, {{kNumberMax - 6, kNumberMax}}},
      {{kNumberMin}, {{kNumberMin, kNumberMin + 6}}},
      // Predictions 3b - 2a beyond the Number range.
      {{0, twoTo62}, {{-6, 6}, {kNumberMax - 6, kNumberMax}}},
      {{0, -twoTo62}, {{-6, 6}, {kNumberMin, kNumberMin + 6}}},
      {{kNumberMax, kNumberMin}, {{kNumberMax - 6, kNumberMax}, {kNumberMin, kNumberMin + 6}}},
  };
  for (const RunCase& c : cases) {
    std::vector<Band> actual = answers(c.nbrs);
    EXPECT_EQ(actual, c.expected) << describe(actual);
  }
}

TEST(NextNbr, RoundsHalvesAwayFromZeroAndCentersNaNOnTheNumberRead) {
  struct Case {
    double prediction;
    Number expected;
  };
  const Case cases[] = {
      {87.5, 88},
      {-2.5, -3},
      {49.0 / 6.0, 8},
      {std::nextafter(0.5, 0.0), 0},
      {0x1p63, kNumberMax},
      {-0x1p63, kNumberMin},
      {INFINITY, kNumberMax},
      {-INFINITY, kNumberMin},
      {NAN, 42},
  };
  for (const Case& c : cases)
    EXPECT_EQ(nextNbr(c.prediction, 42), c.expected) << hexfloat(c.prediction);
}

// Runs of 3.5 million numbers, past the point near 3.03 million where the
// sum of squared positions leaves the 64-bit range. A line of slope 2
// through 0 is predicted exactly at position count + 1; a constant run of
// large numbers has slope 0, and its sum of position times value is far
// beyond 64 bits.
TEST(SlopecastBand, FollowsLongRunsPastThe64BitRange) {
  constexpr Number n = 3500000;
  constexpr Number constant = -3 * (Number{1} << 40);
  RegressionSums line, flat;
  for (Number i = 0; i < n - 1; ++i) {
    addNumber(line, 2 * i);
    addNumber(flat, constant);
  }
  EXPECT_EQ(slopecastBand(line, 2 * (n - 1)), (Band{2 * (n + 1) - 6, 2 * (n + 1) + 6}));
  EXPECT_EQ(slopecastBand(flat, constant), (Band{constant - 6, constant + 6}));
}

// With numbers of 10 to 16 digits the products are inexact, and a fused
// multiply-add would keep bits that rounding each product drops. The
// prediction must be the one of rounding each operation on its own on every
// run, and some runs must show a fused multiply-add changing the answer.
TEST(SlopecastBand, RoundsEachOperationOnItsOwn) {
  std::mt19937_64 random(42);
  int fusedDiffers = 0;
  for (int run = 0; run < 3000; ++run) {
    std::vector<Number> nbrs = testing_support::closeLargeRun(random);
    std::size_t length = nbrs.size();
    RegressionStatistics s = calculus(nbrs);
    double count = static_cast<double>(length);
    double plain = plainPrediction(s.avrgX, s.avrgY, s.xSquared, s.sumXY, count);
    double fused = fusedPrediction(s.avrgX, s.avrgY, s.xSquared, s.sumXY, count);
    double actual = prediction(s, static_cast<Number>(length));
    ASSERT_EQ(bitsOf(actual), bitsOf(plain))
        << hexfloat(actual) << " instead of " << hexfloat(plain);
    if (std::round(fused) != std::round(plain)) {
      ++fusedDiffers;
      Number center = static_cast<Number>(std::round(plain));
      EXPECT_EQ(answers(nbrs).back(), (Band{center - 6, center + 6})) << describe(answers(nbrs));
    }
  }
  EXPECT_GT(fusedDiffers, 0) << "no run found where a fused multiply-add changes the answer";
}

}  // namespace
}  // namespace slopecast
