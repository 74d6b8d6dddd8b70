#include "evaluate/centre.h"

#include <gtest/gtest.h>

#include <vector>

namespace evaluate {
namespace {

// The forecast after each number, worked by hand.
struct CentreCase {
  CentreKind kind;
  std::vector<stream::Number> nbrs;
  std::vector<double> forecasts;
};

TEST(Centre, ForecastsWorkedByHand) {
  const CentreCase cases[] = {
      {CentreKind::lastValue, {10, 20, 40, -5}, {10.0, 20.0, 40.0, -5.0}},
      // Holt, a = 0.5, b = 0.1: level 10, trend 0; then level 0.5*20 +
      // 0.5*10 = 15, trend 0.1*5 = 0.5; then level 0.5*40 + 0.5*15.5 = 27.75,
      // trend 0.1*12.75 + 0.9*0.5 = 1.725.
      {CentreKind::holt, {10, 20, 40}, {10.0, 15.5, 29.475}},
      // On a constant stream Holt stays on it.
      {CentreKind::holt, {7, 7, 7, 7}, {7.0, 7.0, 7.0, 7.0}},
  };
  for (const CentreCase& c : cases) {
    Centre centre = makeCentre(c.kind);
    EXPECT_EQ(forecast(centre), 0.0);
    for (std::size_t t = 0; t < c.nbrs.size(); ++t) {
      observe(centre, c.nbrs[t]);
      EXPECT_DOUBLE_EQ(forecast(centre), c.forecasts[t]) << "after number " << t + 1;
    }
  }
}

TEST(Centre, HoltFollowsALineWithoutLag) {
  Centre centre = makeCentre(CentreKind::holt);
  for (stream::Number t = 0; t < 400; ++t) observe(centre, 12 * t);
  EXPECT_NEAR(forecast(centre), 12.0 * 400.0, 1e-6);
}

}  // namespace
}  // namespace evaluate
