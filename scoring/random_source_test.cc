/*
 * Checks the raw bits against a known value, then the distributions built on them over 100000
 * draws each. Seeds are fixed, so a run cannot fail by chance, and the tolerances are several
 * deviations wide.
 */
#include "scoring/random_source.h"

#include <gtest/gtest.h>

#include <cmath>

namespace scoring {
namespace {

TEST(RandomSource, FollowsTheSplitMix64Reference) {
  // The published SplitMix64 sequence from state 0.
  RandomSource random(0);
  // The state advances before it is mixed, so seed 0 does not give 0.
  EXPECT_EQ(random.nextBits(), 0xe220a8397b1dcdafu);
}

TEST(RandomSource, SameSeedSameSequence) {
  RandomSource a(42);
  RandomSource b(42);
  RandomSource c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const std::uint64_t bits = a.nextBits();
    EXPECT_EQ(bits, b.nextBits());
    // Once a difference is found, the short circuit stops drawing from the third source; one
    // difference is enough.
    differs = differs || bits != c.nextBits();
  }
  EXPECT_TRUE(differs);
}

TEST(RandomSource, UniformStaysInTheUnitInterval) {
  RandomSource random(7);
  double sum = 0;
  constexpr int kDraws = 100000;
  for (int i = 0; i < kDraws; ++i) {
    const double u = random.uniform();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    sum += u;
  }
  EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
}

TEST(RandomSource, NormalHasMeanZeroAndDeviationOne) {
  RandomSource random(11);
  double sum = 0;
  double sumSquares = 0;
  constexpr int kDraws = 100000;
  for (int i = 0; i < kDraws; ++i) {
    const double x = random.normal();
    ASSERT_TRUE(std::isfinite(x));
    sum += x;
    sumSquares += x * x;
  }
  const double mean = sum / kDraws;
  // The mean of 100000 draws has deviation 0.003, so 0.02 leaves ample room.
  EXPECT_NEAR(mean, 0.0, 0.02);
  EXPECT_NEAR(sumSquares / kDraws - mean * mean, 1.0, 0.03);
}

TEST(RandomSource, CauchyHasHeavyTailsAndMedianZero) {
  RandomSource random(5);
  // A Cauchy sample has no mean to settle on, so the test counts shares of draws instead; a median
  // of zero means half are positive.
  int beyondTen = 0;
  int positive = 0;
  constexpr int kDraws = 100000;
  for (int i = 0; i < kDraws; ++i) {
    const double x = random.cauchy();
    ASSERT_TRUE(std::isfinite(x));
    if (std::fabs(x) > 10.0) ++beyondTen;
    if (x > 0) ++positive;
  }
  // P(|X| > 10) = 1 - 2/pi * atan(10), about 0.0635.
  EXPECT_NEAR(static_cast<double>(beyondTen) / kDraws, 0.0635, 0.005);
  EXPECT_NEAR(static_cast<double>(positive) / kDraws, 0.5, 0.01);
}

}  // namespace
}  // namespace scoring
