#include "evaluate/center.h"

#include <gtest/gtest.h>

#include <vector>

namespace evaluate {
namespace {

// The forecast after each number, worked by hand.
struct CenterCase {
  CenterKind kind;
  std::vector<stream::Number> nbrs;
  std::vector<double> forecasts;
};

TEST(Center, ForecastsWorkedByHand) {
  const CenterCase cases[] = {
      {CenterKind::lastValue, {10, 20, 40, -5}, {10.0, 20.0, 40.0, -5.0}},
      // Holt, a = 0.5, b = 0.1: level 10, trend 0; then level 0.5*20 +
      // 0.5*10 = 15, trend 0.1*5 = 0.5; then level 0.5*40 + 0.5*15.5 = 27.75,
      // trend 0.1*12.75 + 0.9*0.5 = 1.725.
      {CenterKind::holt, {10, 20, 40}, {10.0, 15.5, 29.475}},
      // On a constant stream Holt stays on it.
      {CenterKind::holt, {7, 7, 7, 7}, {7.0, 7.0, 7.0, 7.0}},
  };
  for (const CenterCase& c : cases) {
    Center center = makeCenter(c.kind);
    EXPECT_EQ(forecast(center), 0.0);
    for (std::size_t t = 0; t < c.nbrs.size(); ++t) {
      observe(center, c.nbrs[t]);
      EXPECT_DOUBLE_EQ(forecast(center), c.forecasts[t]) << "after number " << t + 1;
    }
  }
}

TEST(Center, HoltFollowsALineWithoutLag) {
  Center center = makeCenter(CenterKind::holt);
  for (stream::Number t = 0; t < 400; ++t) observe(center, 12 * t);
  EXPECT_NEAR(forecast(center), 12.0 * 400.0, 1e-6);
}

}  // namespace
}  // namespace evaluate
