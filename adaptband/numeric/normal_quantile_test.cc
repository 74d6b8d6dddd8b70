/*
 * Compares normalQuantile with tabulated quantiles at the median, on both sides of it and far out
 * in the lower tail.
 */
#include "adaptband/numeric/normal_quantile.h"

#include <gtest/gtest.h>

namespace adaptband {
namespace {

TEST(NormalQuantile, MatchesTheTable) {
  const struct {
    double p, x;
  } cases[] = {
      {0.5, 0.0},
      {0.75, 0.6744897501960817},
      {0.9, 1.2815515655446004},
      {0.95, 1.6448536269514722},
      {0.975, 1.959963984540054},
      {0.995, 2.5758293035489004},
      {0.9995, 3.2905267314918945},
      {0.025, -1.959963984540054},
      {1e-10, -6.361340902404056},
  };
  // The tolerance is absolute, since a relative one would be zero at the median.
  for (const auto& c : cases) EXPECT_NEAR(normalQuantile(c.p), c.x, 1e-9) << c.p;
}

}  // namespace
}  // namespace adaptband
