#include "adaptband/autoregression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace adaptband {
namespace {

TEST(Autoregression, LearnsAlternation) {
  Autoregression ar;
  double x = 1;
  for (int t = 0; t < 300; ++t, x = -x) update(ar, x);
  // The last difference was -x: the next one is x.
  EXPECT_NEAR(forecastInScales(ar), x, 0.05);
}

TEST(Autoregression, LearnsADrift) {
  Autoregression ar;
  for (int t = 0; t < 300; ++t) update(ar, 0.5);
  EXPECT_NEAR(forecastInScales(ar), 0.5, 0.01);
}

TEST(Autoregression, FindsTheCoefficientsOfASecondOrderProcess) {
  // d_t = 0.5 d_{t-1} - 0.3 d_{t-2} + 0.1 + small noise: every coefficient
  // and the constant must come out of the three-by-three solve.
  Autoregression ar;
  std::mt19937_64 random(3);
  std::normal_distribution<double> noise(0, 0.05);
  double d1 = 0;
  double d2 = 0;
  for (int t = 0; t < 4000; ++t) {
    const double d = 0.5 * d1 - 0.3 * d2 + 0.1 + noise(random);
    update(ar, d);
    d2 = d1;
    d1 = d;
  }
  solve(ar);
  EXPECT_NEAR(ar.coefficients[0], 0.5, 0.05);
  EXPECT_NEAR(ar.coefficients[1], -0.3, 0.05);
  EXPECT_NEAR(ar.coefficients[2], 0.1, 0.02);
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
      update(ar, stream.next(t));
      for (int i = 0; i < kProducts; ++i) {
        ASSERT_TRUE(std::isfinite(ar.gram[i])) << stream.name << " t " << t << " product " << i;
      }
      // The sums of squares stay positive, and the constant's is the count
      // of numbers, discounted.
      ASSERT_GE(ar.gram[0], 0) << stream.name << " t " << t;
      ASSERT_GE(ar.gram[3], 0) << stream.name << " t " << t;
      ASSERT_GT(ar.gram[5], 0) << stream.name << " t " << t;
      ASSERT_TRUE(std::isfinite(forecastInScales(ar))) << stream.name << " t " << t;
    }
  }
}

}  // namespace
}  // namespace adaptband
