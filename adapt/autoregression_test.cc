/*
 * Feeds update streams whose next difference is known and checks the forecast, then extreme ones
 * and checks the state after each number; update itself readies the gain for the next call.
 */
#include "adapt/autoregression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace adapt {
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
  // All three regressors are constant here, so many sets of coefficients fit equally well: only
  // the forecast is determined.
  for (int t = 0; t < 300; ++t) update(ar, 0.5);
  EXPECT_NEAR(forecastInScales(ar), 0.5, 0.01);
}

constexpr double kHuge = std::numeric_limits<double>::max();

TEST(Autoregression, StaysFiniteAndPositive) {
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
      // The clip in update turns kHuge into 8, and NaN too, as std::min(8, NaN) gives 8.
      update(ar, stream.next(t));
      double trace = 0;
      for (int i = 0; i < kRegressors; ++i) trace += ar.inverse[i][i];
      ASSERT_TRUE(trace > 0 && trace <= 1e4) << stream.name << " t " << t << " trace " << trace;
      ASSERT_TRUE(std::isfinite(forecastInScales(ar))) << stream.name << " t " << t;
    }
  }
}

}  // namespace
}  // namespace adapt
