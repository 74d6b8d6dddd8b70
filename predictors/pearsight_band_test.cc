#include "predictors/pearsight_band.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "exact/testing/hexfloat.h"
#include "predictors/testing/bands.h"
#include "predictors/testing/random_runs.h"

namespace pearsight {
namespace {

using stream::Band;
using stream::kNumberMax;
using stream::kNumberMin;
using stream::Number;
using testing_support::bitsOf;
using testing_support::describe;
using testing_support::hexfloat;

std::vector<Band> answers(const std::vector<Number>& nbrs) {
  PearsonSums sums;
  std::vector<Band> out;
  for (Number nbr : nbrs) out.push_back(pearsightBand(sums, nbr));
  return out;
}

// The correlation as written out, each operation rounded on its own.
double plainCorrelation(double sumX, double sumY, double sumXSquared, double sumYSquared,
                        double sumXY, double n) {
  double numerator = sumXY * n - sumY * sumX;
  double spreadX = sumXSquared * n - sumX * sumX;
  double spreadY = sumYSquared * n - sumY * sumY;
  return numerator / std::sqrt(spreadX * spreadY);
}

// The same with the products before each difference fused into it.
double fusedCorrelation(double sumX, double sumY, double sumXSquared, double sumYSquared,
                        double sumXY, double n) {
  double numerator = std::fma(sumXY, n, -(sumY * sumX));
  double spreadX = std::fma(sumXSquared, n, -(sumX * sumX));
  double spreadY = std::fma(sumYSquared, n, -(sumY * sumY));
  return numerator / std::sqrt(spreadX * spreadY);
}

double tenDecimalText(double x) {
  char text[400];
  std::snprintf(text, sizeof text, "%.10f", x);
  return std::strtod(text, nullptr);
}

// The answers recomputed from the whole list at every line, with plain
// 64-bit sums and the ten-decimal text round trip: for runs whose sums stay
// within 64 bits and whose guesses stay well inside the Number range.
std::vector<Band> plainAnswers(const std::vector<Number>& nbrs) {
  std::vector<Band> out;
  for (std::size_t length = 1; length <= nbrs.size(); ++length) {
    Number nbr = nbrs[length - 1];
    if (length == 1) {
      out.push_back(Band{nbr - 10, nbr + 10});
      continue;
    }
    std::int64_t sumX = 0, sumY = 0, sumXSquared = 0, sumYSquared = 0, xy = 0;
    for (std::size_t index = 0; index < length; ++index) {
      std::int64_t i = static_cast<std::int64_t>(index);
      std::int64_t y = nbrs[index];
      sumX += i;
      sumY += y;
      sumXSquared += i * i;
      sumYSquared += y * y;
      xy += i * y;
    }
    double correlation = plainCorrelation(
        static_cast<double>(sumX), static_cast<double>(sumY), static_cast<double>(sumXSquared),
        static_cast<double>(sumYSquared), static_cast<double>(xy), static_cast<double>(length));
    double coefficient = std::isfinite(correlation) ? tenDecimalText(correlation) : 0.0;
    double guess = static_cast<double>(nbr) * coefficient;
    out.push_back(Band{static_cast<Number>(guess - 10.0), static_cast<Number>(guess) + 10});
  }
  return out;
}

struct RunCase {
  std::vector<Number> nbrs;
  std::vector<Band> expected;
};

TEST(PearsightBand, AnswersTheExampleRuns) {
  const RunCase cases[] = {
      {{10, 20}, {{0, 20}, {10, 30}}},
      {{20, 10}, {{10, 30}, {-20, 0}}},
      {{100, 90, 95, 105, 100}, {{90, 110}, {-100, -80}, {-57, -37}, {32, 52}, {31, 51}}},
      {{100, 101, 99}, {{90, 110}, {91, 111}, {-59, -39}}},
      {{5, 3, 6}, {{-5, 15}, {-13, 7}, {-8, 11}}},
      {{3, 1, 4, 1, 5}, {{-7, 13}, {-11, 9}, {-8, 11}, {-10, 10}, {-8, 11}}},
      {{7, 7, 7}, {{-3, 17}, {-10, 10}, {-10, 10}}},
      {{-5, -5}, {{-15, 5}, {-10, 10}}},
      // Two distinct numbers correlate exactly: centered on the second or its negative.
      {{-40000000, 50000000}, {{-40000010, -39999990}, {49999990, 50000010}}},
      {{3, -60000000}, {{-7, 13}, {59999990, 60000010}}},
  };
  for (const RunCase& c : cases) {
    std::vector<Band> actual = answers(c.nbrs);
    EXPECT_EQ(actual, c.expected) << describe(actual);
  }
}

TEST(PearsightBand, MatchesThePlainComputationOnRandomRuns) {
  std::mt19937_64 random(21);
  for (int run = 0; run < 300; ++run) {
    std::size_t length = random() % 60 + 1;
    // Values below 2^26 in magnitude keep the plain sums within 64 bits.
    std::uint64_t spread = std::uint64_t{1} << (random() % 26 + 1);
    std::vector<Number> nbrs = testing_support::trendRun(random, length, spread);
    std::vector<Band> expected = plainAnswers(nbrs);
    std::vector<Band> actual = answers(nbrs);
    ASSERT_EQ(actual, expected) << describe(actual) << "\ninstead of\n" << describe(expected);
  }
}

TEST(PearsightBand, AllEqualNumbersGiveTheZeroBand) {
  for (Number nbr : {Number{0}, Number{7}, Number{-5}, kNumberMax, kNumberMin}) {
    std::vector<Band> actual = answers({nbr, nbr, nbr, nbr});
    for (std::size_t index = 1; index < actual.size(); ++index) {
      EXPECT_EQ(actual[index], (Band{-10, 10})) << nbr << ": " << describe(actual);
    }
  }
  EXPECT_TRUE(std::isnan(correlation(calculus({7, 7}), 2.0)));
  EXPECT_EQ(coefficient(NAN), 0.0);
  EXPECT_EQ(coefficient(INFINITY), 0.0);
  EXPECT_EQ(coefficient(-INFINITY), 0.0);
}

// The correlation of 10^10, 0, -1, 10^10 is about -2.2e-11: ten decimals
// make it negative zero, and the guess zero.
TEST(PearsightBand, ACoefficientRoundingToZeroFromBelowGivesTheZeroBand) {
  std::vector<Number> nbrs = {10000000000, 0, -1, 10000000000};
  double r = correlation(calculus(nbrs), 4.0);
  EXPECT_LT(r, 0.0) << hexfloat(r);
  EXPECT_GT(r, -0.5e-10) << hexfloat(r);
  EXPECT_EQ(bitsOf(coefficient(r)), bitsOf(-0.0)) << hexfloat(coefficient(r));
  EXPECT_EQ(answers(nbrs).back(), (Band{-10, 10})) << describe(answers(nbrs));
}

TEST(PearsightBand, SaturatesAtTheLimits) {
  const RunCase cases[] = {
      {{kNumberMax}, {{kNumberMax - 10, kNumberMax}}},
      {{kNumberMin}, {{kNumberMin, kNumberMin + 10}}},
      // Correlation 1 and -1: the guesses are 2^63, beyond the largest Number.
      {{0, kNumberMax}, {{-10, 10}, {kNumberMax, kNumberMax}}},
      {{0, kNumberMin}, {{-10, 10}, {kNumberMax, kNumberMax}}},
  };
  for (const RunCase& c : cases) {
    std::vector<Band> actual = answers(c.nbrs);
    EXPECT_EQ(actual, c.expected) << describe(actual);
  }
}

TEST(GuessBand, TruncatesBothBoundsAndHoldsThemAtTheLimits) {
  struct Case {
    double guess;
    Band expected;
  };
  const Case cases[] = {
      {1.96, {-8, 11}},  // lower is -8.04 truncated, upper 1 + 10
      {-49.5, {-59, -39}},
      {0.0, {-10, 10}},
      {-0.0, {-10, 10}},
      {0x1.fffffffffffffp62, {9223372036854774784, 9223372036854774794}},
      {0x1p63, {kNumberMax, kNumberMax}},
      {-0x1p63, {kNumberMin, kNumberMin + 10}},
      {1e30, {kNumberMax, kNumberMax}},
      {-1e30, {kNumberMin, kNumberMin + 10}},
      {INFINITY, {kNumberMax, kNumberMax}},
      {-INFINITY, {kNumberMin, kNumberMin + 10}},
  };
  for (const Case& c : cases) {
    Band actual = guessBand(c.guess);
    EXPECT_EQ(actual, c.expected) << hexfloat(c.guess) << ": " << describe({actual});
  }
}

// With numbers of 10 to 16 digits the products are inexact, and a fused
// multiply-add would keep bits that rounding each product drops. The
// correlation must be the one of rounding each product on its own on every
// run, and some runs must show a fused multiply-add changing the answer.
TEST(PearsightBand, RoundsEachProductOnItsOwn) {
  std::mt19937_64 random(22);
  int fusedDiffers = 0;
  for (int run = 0; run < 3000; ++run) {
    std::vector<Number> nbrs = testing_support::closeLargeRun(random);
    std::size_t length = nbrs.size();
    PearsonStatistics s = calculus(nbrs);
    double n = static_cast<double>(length);
    double plain = plainCorrelation(s.sumX, s.sumY, s.sumXSquared, s.sumYSquared, s.sumXY, n);
    double fused = fusedCorrelation(s.sumX, s.sumY, s.sumXSquared, s.sumYSquared, s.sumXY, n);
    double actual = correlation(s, n);
    ASSERT_EQ(bitsOf(actual), bitsOf(plain))
        << hexfloat(actual) << " instead of " << hexfloat(plain);
    Number nbr = nbrs.back();
    Band plainBand = guessBand(static_cast<double>(nbr) * coefficient(plain));
    if (guessBand(static_cast<double>(nbr) * coefficient(fused)) != plainBand) {
      ++fusedDiffers;
      std::vector<Band> bands = answers(nbrs);
      EXPECT_EQ(bands.back(), plainBand) << describe(bands);
    }
  }
  EXPECT_GT(fusedDiffers, 0) << "no run found where a fused multiply-add changes the answer";
}

}  // namespace
}  // namespace pearsight
