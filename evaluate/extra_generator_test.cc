/*
 * Checks both generators by the numbers they return, with fixed seeds so that a run cannot pass
 * once and fail the next time. Repeatability is tested by exact equality. The shape of the noise
 * is tested by sample statistics, with margins several times wider than the scatter expected of
 * samples this large.
 */
#include "evaluate/extra_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace evaluate {
namespace {

// The deviation of the steps y_t - y_{t-1} for t in [from, to).
double stepDeviation(const std::vector<stream::Number>& nbrs, std::size_t from, std::size_t to) {
  // Needs from >= 1, since the first step reads nbrs[from - 1], and to > from, since the count
  // divides.
  double sum = 0.0;
  double squares = 0.0;
  for (std::size_t t = from; t < to; ++t) {
    const double step = static_cast<double>(nbrs[t] - nbrs[t - 1]);
    sum += step;
    squares += step * step;
  }
  const double n = static_cast<double>(to - from);
  // The mean of the squares less the square of the mean, so a drift in the walk does not count as
  // deviation.
  return std::sqrt(squares / n - (sum / n) * (sum / n));
}

TEST(ExtraGenerator, SameSeedSameNumbers) {
  EXPECT_EQ(regimes(500, 7), regimes(500, 7));
  EXPECT_EQ(alternation(500, 7), alternation(500, 7));
  EXPECT_NE(regimes(500, 7), regimes(500, 8));
  EXPECT_NE(alternation(500, 7), alternation(500, 8));
  // A shorter run is the start of a longer one.
  const std::vector<stream::Number> longer = regimes(800, 3);
  // Holds because each number takes one draw in order and length only ends the loop.
  EXPECT_EQ(regimes(300, 3), std::vector<stream::Number>(longer.begin(), longer.begin() + 300));
}

TEST(ExtraGenerator, RegimesSwitchTheirStepDeviation) {
  EXPECT_EQ(regimeDeviation(0), kCalmDeviation);
  EXPECT_EQ(regimeDeviation(999), kCalmDeviation);
  EXPECT_EQ(regimeDeviation(1000), kStormDeviation);
  EXPECT_EQ(regimeDeviation(2000), kCalmDeviation);
  const std::vector<stream::Number> nbrs = regimes(4000, 1);
  ASSERT_EQ(nbrs.size(), 4000u);
  // 999 steps estimate a deviation to about 2 percent, so the 10 percent margin is over four times
  // the scatter.
  EXPECT_NEAR(stepDeviation(nbrs, 1, 1000), kCalmDeviation, 0.1 * kCalmDeviation);
  EXPECT_NEAR(stepDeviation(nbrs, 1001, 2000), kStormDeviation, 0.1 * kStormDeviation);
  EXPECT_NEAR(stepDeviation(nbrs, 2001, 3000), kCalmDeviation, 0.1 * kCalmDeviation);
  EXPECT_NEAR(stepDeviation(nbrs, 3001, 4000), kStormDeviation, 0.1 * kStormDeviation);
}

TEST(ExtraGenerator, AlternationTakesTurns) {
  const std::vector<stream::Number> nbrs = alternation(2000, 1);
  double even = 0.0;
  double odd = 0.0;
  for (std::size_t t = 0; t < nbrs.size(); ++t) {
    (t % 2 == 0 ? even : odd) += static_cast<double>(nbrs[t]);
    const double level = t % 2 == 0 ? kAlternationLow : kAlternationHigh;
    // Six deviations are 300, far less than the 2000 between the levels.
    EXPECT_LT(std::fabs(static_cast<double>(nbrs[t]) - level), 6.0 * kAlternationDeviation) << t;
  }
  // The mean of 1000 draws scatters by about 50 / sqrt(1000) = 1.6.
  EXPECT_NEAR(even / 1000.0, kAlternationLow, 10.0);
  EXPECT_NEAR(odd / 1000.0, kAlternationHigh, 10.0);
}

}  // namespace
}  // namespace evaluate
