/*
 * Checks one center's band by hand-worked steps: where its quantiles start, how a miss or a hit
 * moves each side, and where the range and the jump limit cut in. Several tests set the quantiles
 * and the scale directly, so that the sides fall on round numbers.
 */
#include "adaptband/rule/expert_band.h"

#include <gtest/gtest.h>

namespace adaptband {
namespace {

TEST(ExpertBand, StartsAtTheNormalQuantileInMeanErrors) {
  const struct {
    double halfMiscoverage, quantile;
  } cases[] = {
      {0.05, 1.6448536269514722 * 1.2533141373155003},
      {0.25, 0.6744897501960817 * 1.2533141373155003},
      {0.005, 2.5758293035489004 * 1.2533141373155003},
  };
  for (const auto& c : cases) {
    // The weight and the cap play no part in the start: at 0.05 a side it is about 2.06 mean
    // errors.
    const ExpertBand band = makeExpertBand(c.halfMiscoverage, 1.0 / 32, 16);
    EXPECT_NEAR(band.lowerQuantile, c.quantile, 1e-9) << c.halfMiscoverage;
    EXPECT_NEAR(band.upperQuantile, c.quantile, 1e-9) << c.halfMiscoverage;
  }
}

TEST(ExpertBand, EachSideLearnsItsOwnMisses) {
  ExpertBand band = makeExpertBand(0.05, 1.0 / 32, 16);
  band.lowerQuantile = band.upperQuantile = 2;
  band.scale.mean = 10;
  band.scale.started = true;
  band.scale.warm = true;
  const Offsets before = offsets(band, 3);
  EXPECT_DOUBLE_EQ(before.lower, 3 - 20);
  EXPECT_DOUBLE_EQ(before.upper, 3 + 20);

  // The upper side is at 23, so 30 is a miss; its error of 27 is under the cap of 16 scales and
  // enters the scale whole.
  update(band, 3, 30, 0.05);  // above: the upper side widens, the lower narrows
  EXPECT_DOUBLE_EQ(band.upperQuantile, 2 + 0.003 * 0.95);
  EXPECT_DOUBLE_EQ(band.lowerQuantile, 2 - 0.003 * 0.05);
  EXPECT_DOUBLE_EQ(band.scale.mean, 10 + (27 - 10) / 32.0);

  // The scale is now 10.53, which puts the lower side near -18.06, so -17 is held.
  update(band, 3, -17, 0.05);  // inside: both sides held
  EXPECT_DOUBLE_EQ(band.lowerQuantile, 2 - 2 * 0.003 * 0.05);
  EXPECT_DOUBLE_EQ(band.upperQuantile, 2 + 0.003 * 0.95 - 0.003 * 0.05);
}

// Answered, a side is the nearest whole number: a number up to half a unit
// beyond the real side is inside the answer, and is no miss.
TEST(ExpertBand, AMissIsMoreThanHalfAUnitBeyondASide) {
  // The comparison is strict: -20.5 lies exactly on the slack's edge and counts as held, -20.75
  // does not.
  const struct {
    double dy;
    bool lowerMiss, upperMiss;
  } cases[] = {
      {-20.5, false, false}, {-20.75, true, false}, {-21, true, false},
      {20.5, false, false},  {20.75, false, true},  {21, false, true},
  };
  for (const auto& c : cases) {
    ExpertBand band = makeExpertBand(0.05, 1.0 / 32, 16);
    band.lowerQuantile = band.upperQuantile = 2;
    band.scale.mean = 10;
    band.scale.started = true;
    band.scale.warm = true;
    update(band, 0, c.dy, 0.05);  // the band was [-20, 20]
    EXPECT_DOUBLE_EQ(band.lowerQuantile, 2 + 0.003 * ((c.lowerMiss ? 1 : 0) - 0.05)) << c.dy;
    EXPECT_DOUBLE_EQ(band.upperQuantile, 2 + 0.003 * ((c.upperMiss ? 1 : 0) - 0.05)) << c.dy;
  }
}

TEST(ExpertBand, QuantilesStayWithinTheirRange) {
  ExpertBand band = makeExpertBand(0.05, 1.0 / 32, 16);
  // Each held number takes 0.00015 off a quantile, so the start of about 2.06 is used up after
  // some 13,700 steps and the rest press against 0.
  for (int t = 0; t < 100000; ++t) update(band, 0, 0, 0.05);  // always held
  EXPECT_EQ(band.lowerQuantile, 0);
  EXPECT_EQ(band.upperQuantile, 0);
  // One miss adds 0.00285, which would give 32.00185 without the upper limit.
  band.upperQuantile = 31.999;
  band.scale.mean = 1;
  update(band, 0, 1e6, 0.05);  // missed above
  EXPECT_EQ(band.upperQuantile, 32);
}

TEST(ExpertBand, AJumpIsBeyondSixScales) {
  ExpertBand band = makeExpertBand(0.05, 1.0 / 32, 16);
  EXPECT_FALSE(isJump(band, 0, 1e15));  // nothing known yet
  // One error of 10 puts the limit at 60 either side of the center: from 5, 65 is just within it.
  update(band, 0, 10, 0.05);
  EXPECT_FALSE(isJump(band, 5, 65));
  EXPECT_TRUE(isJump(band, 5, 65.5));
  EXPECT_TRUE(isJump(band, 5, -55.5));
}

}  // namespace
}  // namespace adaptband
