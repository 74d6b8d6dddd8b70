/*
 * Checks the closed-form best scores against a minimum found numerically. The law tests hand a
 * density to leastScore, which searches over the half-width u and calls expectedScore at each
 * trial to integrate the misses beyond u. Formula and search share no code, so agreement within
 * one part in 10^4 supports both the formula and its choice of quantile. The quantiles and one
 * worked figure are checked directly.
 */
#include "evaluate/best_band.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace evaluate {
namespace {

constexpr double kPi = 3.141592653589793;

// The expected interval score of the band [-u, u] for a law symmetric about
// 0 with density f on [-clip, clip], by the midpoint rule, plus the misses
// of a mass held at +-clip.
double expectedScore(const std::function<double(double)>& density, double clip, double heldMass,
                     double u, double alpha) {
  const int steps = 100000;
  const double h = (clip - u) / steps;
  double excess = 0.0;
  for (int i = 0; i < steps; ++i) {
    const double x = u + (i + 0.5) * h;
    excess += (x - u) * density(x) * h;
  }
  // heldMass is the mass at one end only, and it misses by the full distance from u to clip.
  excess += (clip - u) * heldMass;
  // The sum covers the upper tail only, so 2 / alpha doubles to 4 / alpha by symmetry. At alpha
  // 0.1 an excess of 1 adds 40 to the width 2u.
  return 2.0 * u + 4.0 / alpha * excess;
}

// The least expected score over u, by a golden-section search.
double leastScore(const std::function<double(double)>& density, double clip, double heldMass,
                  double alpha) {
  double low = 0.0;
  double high = clip;
  const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
  // The expected score is convex in u, so narrowing around the lower trial point keeps the minimum
  // inside. Each pass keeps about 0.618 of the interval; 60 passes leave about 3e-13 of clip.
  for (int i = 0; i < 60; ++i) {
    const double a = high - ratio * (high - low);
    const double b = low + ratio * (high - low);
    if (expectedScore(density, clip, heldMass, a, alpha) <
        expectedScore(density, clip, heldMass, b, alpha)) {
      high = b;
    } else {
      low = a;
    }
  }
  return expectedScore(density, clip, heldMass, (low + high) / 2.0, alpha);
}

TEST(BestBand, NormalQuantiles) {
  EXPECT_NEAR(normalQuantile(0.95), 1.6448536269514722, 1e-12);
  EXPECT_NEAR(normalQuantile(0.975), 1.959963984540054, 1e-12);
  EXPECT_NEAR(normalQuantile(0.5), 0.0, 1e-12);
  EXPECT_NEAR(normalQuantile(0.005), -2.5758293035489004, 1e-12);
}

TEST(BestBand, NormalFormulaAgainstTheWalkFigure) {
  // 4 * 150 / 0.1 * phi(1.6449) = 6000 * 0.10313564...
  EXPECT_NEAR(bestNormalScore(150.0, 0.1), 618.8138, 1e-3);
}

struct LawCase {
  double deviation;
  double alpha;
};

TEST(BestBand, NormalFormulaIsTheLeastExpectedScore) {
  const LawCase cases[] = {{150.0, 0.1}, {40.0, 0.05}, {1.0, 0.5}, {60.0, 0.01}};
  for (const LawCase& c : cases) {
    const double sigma = c.deviation;
    const auto density = [sigma](double x) {
      return std::exp(-0.5 * x * x / (sigma * sigma)) / (sigma * std::sqrt(2.0 * kPi));
    };
    // At 40 deviations the normal tail is negligible, so cutting there needs no held mass.
    const double numeric = leastScore(density, 40.0 * sigma, 0.0, c.alpha);
    EXPECT_NEAR(bestNormalScore(sigma, c.alpha), numeric, 1e-4 * numeric) << sigma;
    EXPECT_NEAR(bestMixtureScore({{1.0, sigma}}, c.alpha), numeric, 1e-4 * numeric) << sigma;
  }
}

TEST(BestBand, MixtureIsTheLeastExpectedScore) {
  const double w = 0.995;
  const auto density = [w](double x) {
    const auto normal = [x](double s) {
      return std::exp(-0.5 * x * x / (s * s)) / (s * std::sqrt(2.0 * kPi));
    };
    return w * normal(25.0) + (1.0 - w) * normal(2000.0);
  };
  // The cut is 40 deviations of the wide part, which still leaves steps of at most 0.8, fine
  // enough for the narrow part's 25.
  const double numeric = leastScore(density, 80000.0, 0.0, 0.1);
  EXPECT_NEAR(bestMixtureScore({{w, 25.0}, {1.0 - w, 2000.0}}, 0.1), numeric, 1e-4 * numeric);
}

TEST(BestBand, ClippedCauchyIsTheLeastExpectedScore) {
  const double scale = 20.0;
  const double clip = 1e4;
  const auto density = [scale](double x) { return scale / (kPi * (scale * scale + x * x)); };
  // Mass beyond clip on one side; here clip / scale is 500, which gives about 0.00064.
  const double held = 0.5 - std::atan(clip / scale) / kPi;
  const double numeric = leastScore(density, clip, held, 0.1);
  EXPECT_NEAR(bestClippedCauchyScore(scale, clip, 0.1), numeric, 1e-4 * numeric);
}

}  // namespace
}  // namespace evaluate
