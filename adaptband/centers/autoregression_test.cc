#include "adaptband/centers/autoregression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace adaptband {
namespace {

TEST(Autoregression, LearnsAlternation) {
  Autoregression ar;
  double x = 1;
  for (int t = 0; t < 300; ++t, x = -x) update(ar, x, false);
  // The last difference was -x: the next one is x.
  EXPECT_NEAR(forecastInScales(ar), x, 0.05);
}

TEST(Autoregression, LearnsADrift) {
  Autoregression ar;
  for (int t = 0; t < 300; ++t) update(ar, 0.5, false);
  EXPECT_NEAR(forecastInScales(ar), 0.5, 0.01);
}

TEST(Autoregression, FindsTheCoefficientsOfASecondOrderProcess) {
  // d_t = 0.5 d_{t-1} - 0.3 d_{t-2} + small noise around a level that does
  // not return: the forecasts come within a few percent of the best (the
  // noise alone; the lags and the quick level's distance share the recent
  // differences between them), and the distances from the slow and the
  // slowest level and the constant stay near no effect.
  Autoregression ar;
  std::mt19937_64 random(3);
  std::normal_distribution<double> noise(0, 0.05);
  double d1 = 0;
  double d2 = 0;
  double square = 0;
  for (int t = 0; t < 4000; ++t) {
    const double d = 0.5 * d1 - 0.3 * d2 + noise(random);
    if (t >= 2000) square += (d - forecastInScales(ar)) * (d - forecastInScales(ar));
    update(ar, d, false);
    d2 = d1;
    d1 = d;
  }
  solve(ar);
  EXPECT_LT(square / 2000, 1.05 * 0.05 * 0.05);
  EXPECT_NEAR(ar.coefficients[0] + 0.75 * ar.coefficients[3], 0.5, 0.05);  // on d_{t-1}
  EXPECT_NEAR(ar.coefficients[2], 0, 0.05);
  EXPECT_NEAR(ar.coefficients[4], 0, 0.05);
  EXPECT_NEAR(ar.coefficients[5], 0, 0.02);
}

// Noise that carries over (0.7 of it a number) around a level that wanders
// slowly, as 5-minute readings less their day: the slowest level's distance
// is held out of the fit until the sums count 256 numbers, then joins it
// (the distance from a level of about 80 numbers forecasts the return
// best, which the levels of 32 and 128 numbers together draw).
TEST(Autoregression, TheSlowestLevelJoinsOnceTheSumsCountEnough) {
  Autoregression ar;
  std::mt19937_64 random(5);
  std::normal_distribution<double> noise(0, 1);
  double level = 0;
  double carried = 0;
  double y = 0;
  for (int t = 0; t < 4000; ++t) {
    level += 0.04 * noise(random);
    carried = 0.7 * carried + noise(random);
    const double next = level + carried;
    update(ar, next - y, false);
    y = next;
    if (ar.gram[kProducts - 1] < 250 && ar.sinceSolve == 0) {
      ASSERT_NEAR(ar.coefficients[4], 0, 1e-4) << "t " << t;
    }
  }
  EXPECT_LT(ar.coefficients[4], -0.1);  // a return towards the slowest level
}

// Numbers that return to a level that wanders, in a unit that doubles at
// the 1000th and halves at the 2000th; the same numbers in a unit of 1.
// Restated at each change, the fit forecasts the same numbers, as if the
// unit had never moved; left in the units they came in, its sums and
// levels mix two scales.
TEST(Autoregression, AChangeOfUnitLeavesTheForecastsInNumbers) {
  for (const bool restated : {true, false}) {
    Autoregression inOnes;
    Autoregression inUnits;
    std::mt19937_64 random(5);
    std::normal_distribution<double> noise(0, 1);
    double fromLevel = 0;
    double unit = 1;
    double largestGap = 0;
    for (int t = 0; t < 3000; ++t) {
      if (t == 1000 || t == 2000) {
        const double next = t == 1000 ? 2 : 1;
        if (restated) changeUnit(inUnits, unit / next);
        unit = next;
      }
      const double before = fromLevel;
      fromLevel = 0.7 * fromLevel + noise(random);
      const double d = fromLevel - before + 0.05 * noise(random);
      if (t >= 1000) {
        const double gap = forecastInScales(inUnits) * unit - forecastInScales(inOnes);
        largestGap = std::max(largestGap, std::fabs(gap));
      }
      update(inOnes, d, false);
      update(inUnits, d / unit, false);
    }
    if (restated) {
      EXPECT_LT(largestGap, 1e-3);
    } else {
      EXPECT_GT(largestGap, 0.05);
    }
  }
}

// The mean square error of the one-step forecasts of numbers that return
// to their mean, y_t = phi y_{t-1} + e_t (e of deviation 1), over the last
// half of 8000, relative to the best possible (1).
double errorOnReturningNumbers(double phi, unsigned seed) {
  Autoregression ar;
  std::mt19937_64 random(seed);
  std::normal_distribution<double> noise(0, 1);
  double y = 0;
  double sum = 0;
  int n = 0;
  for (int t = 0; t < 8000; ++t) {
    const double next = phi * y + noise(random);
    const double error = (next - y) - forecastInScales(ar);
    if (t >= 4000) {
      sum += error * error;
      ++n;
    }
    update(ar, next - y, false);
    y = next;
  }
  return sum / n;
}

TEST(Autoregression, ForecastsNumbersThatReturnToALevel) {
  // The differences of such numbers are not a short autoregression (their
  // moving average has a root at 1): the last two differences alone leave
  // a mean square error of 1.41 at phi = 0 and 1.24 at phi = 0.6
  // (forecasting no change: 2.07 and 1.30). The distance from the level
  // brings it within 10% of the best.
  for (const double phi : {0.0, 0.6}) {
    EXPECT_LT(errorOnReturningNumbers(phi, 5), 1.15) << "phi " << phi;
  }
}

// Numbers that return to a level, then a jump of 6 to a new one: told of
// the jump, the autoregression forecasts from the new level (no pull back
// across it); not told, it forecasts a return of a share of the jump.
TEST(Autoregression, AJumpRestartsTheLevel) {
  Autoregression told;
  std::mt19937_64 random(3);
  std::normal_distribution<double> noise(0, 1);
  double y = 0;
  for (int t = 0; t < 2000; ++t) {
    const double next = 0.5 * y + noise(random);
    update(told, next - y, false);
    y = next;
  }
  Autoregression notTold = told;
  update(told, 6, true);
  update(notTold, 6, false);
  EXPECT_EQ(told.fromLevel, 0);
  EXPECT_EQ(told.fromQuick, 0);
  EXPECT_EQ(told.fromSlowest, 0);
  EXPECT_GT(notTold.fromLevel, 4);
  EXPECT_LT(forecastInScales(notTold), -1);
  EXPECT_GT(forecastInScales(told), forecastInScales(notTold) + 1);
}

// The numbers the sums count, discounted: the constant's sum of squares.
double counted(const Autoregression& ar) { return ar.gram[kProducts - 1]; }

TEST(Autoregression, ItsMemoryGrowsWithTheNumbers) {
  // About 128 numbers' worth at first, then more, never past 1024.
  Autoregression ar;
  std::mt19937_64 random(5);
  std::normal_distribution<double> noise(0, 1);
  double count300 = 0;
  for (int t = 1; t <= 100000; ++t) {
    update(ar, noise(random), false);
    if (t == 300) count300 = counted(ar);
  }
  EXPECT_GT(count300, 150);
  EXPECT_LT(count300, 300);
  EXPECT_NEAR(counted(ar), 1024, 1);
}

TEST(Autoregression, ForgetsDownToACountKeepingItsFit) {
  // x_t = 0.6 x_(t-1) + noise: after forgetting, the same fit from a
  // count of 32, which the next numbers then move quickly.
  Autoregression ar;
  std::mt19937_64 random(9);
  std::normal_distribution<double> noise(0, 1);
  double x = 0;
  for (int t = 0; t < 2000; ++t) update(ar, x = 0.6 * x + noise(random), false);
  solve(ar);
  const double before = forecastInScales(ar);
  forgetDownTo(ar, 32);
  EXPECT_NEAR(counted(ar), 32, 1e-9);
  solve(ar);
  EXPECT_NEAR(forecastInScales(ar), before, 0.05);
  // Fewer than it holds: nothing to forget.
  const Autoregression kept = ar;
  forgetDownTo(ar, 64);
  EXPECT_EQ(counted(ar), counted(kept));
  // The sign of the process turns: within a few dozen numbers the fit
  // follows, as it would not from a thousand numbers' worth.
  Autoregression remembering;
  for (int t = 0; t < 2000; ++t) update(remembering, x = 0.6 * x + noise(random), false);
  forgetDownTo(ar, 32);
  for (int t = 0; t < 64; ++t) {
    x = -0.6 * x + noise(random);
    update(ar, x, false);
    update(remembering, x, false);
  }
  solve(ar);
  solve(remembering);
  EXPECT_LT(ar.coefficients[0], 0);
  EXPECT_GT(remembering.coefficients[0], ar.coefficients[0] + 0.2);
}

constexpr double kHuge = std::numeric_limits<double>::max();

TEST(Autoregression, StaysFinite) {
  const struct {
    const char* name;
    double (*next)(int);
  } streams[] = {
      {"zeros", [](int) { return 0.0; }},
      {"huge", [](int t) { return t % 3 ? kHuge : -kHuge; }},
      {"NaN now and then", [](int t) { return t % 97 ? 1.0 : std::nan(""); }},
      {"one spike", [](int t) { return t == 5000 ? 1e300 : 0.25; }},
  };
  for (const auto& stream : streams) {
    Autoregression ar;
    for (int t = 0; t < 100000; ++t) {
      update(ar, stream.next(t), false);
      for (int i = 0; i < kProducts; ++i) {
        ASSERT_TRUE(std::isfinite(ar.gram[i])) << stream.name << " t " << t << " product " << i;
      }
      // The sums of squares stay positive, and the constant's is the count
      // of numbers, discounted (row i of the products starts at
      // i kRegressors - i (i - 1) / 2, with its square).
      const auto diagonal = [](int i) { return i * kRegressors - i * (i - 1) / 2; };
      for (int i = 0; i < kRegressors - 1; ++i) {
        ASSERT_GE(ar.gram[diagonal(i)], 0) << stream.name << " t " << t << " regressor " << i;
      }
      ASSERT_GT(ar.gram[diagonal(kRegressors - 1)], 0) << stream.name << " t " << t;
      ASSERT_EQ(diagonal(kRegressors - 1), kProducts - 1);
      ASSERT_TRUE(std::isfinite(ar.fromLevel)) << stream.name << " t " << t;
      ASSERT_TRUE(std::isfinite(ar.fromQuick)) << stream.name << " t " << t;
      ASSERT_TRUE(std::isfinite(ar.fromSlowest)) << stream.name << " t " << t;
      ASSERT_TRUE(std::isfinite(forecastInScales(ar))) << stream.name << " t " << t;
    }
  }
}

// As the rule calls every center: the autoregression learns the
// difference in scales (not the one in numbers) with the jump flag, and its
// forecast in numbers is the one in scales times the unit.
TEST(Autoregression, LearnsAsTheRuleCallsEveryCenter) {
  Autoregression ar;
  Autoregression byUpdate;
  for (int t = 0; t < 40; ++t) {
    const double x = (t % 3 == 0 ? 0.8 : -0.3) + 0.01 * t;
    const bool jumped = t == 25;
    learn(ar, CenterNumber{1000 * x, x, jumped});
    update(byUpdate, x, jumped);
    EXPECT_EQ(plainForecast(ar, 6.5), forecastInScales(byUpdate) * 6.5) << t;
  }
  EXPECT_NE(forecastInScales(ar), 0);
  EXPECT_TRUE(isSound(ar, Autoregression{}));
  ar.sinceSolve = config::kSolveEvery;
  EXPECT_FALSE(isSound(ar, Autoregression{}));
}

}  // namespace
}  // namespace adaptband
