#include "conformal/band_calibrator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "conformal/testing/hand_set_state.h"

namespace conformal {
namespace {

using stream::Band;
using stream::kNumberMax;
using stream::kNumberMin;
using stream::Number;

BandCalibrator made(double coverage) {
  const std::optional<BandCalibrator> calibrator = makeBandCalibrator(coverage);
  EXPECT_TRUE(calibrator.has_value()) << coverage;
  return calibrator.value_or(BandCalibrator{});
}

TEST(BandCalibrator, TakesOnlyCoveragesStrictlyBetweenZeroAndOne) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  for (double coverage : {0.0, 1.0, -0.5, 1.5, nan, infinity, -infinity, -0.0}) {
    EXPECT_FALSE(makeBandCalibrator(coverage).has_value()) << coverage;
  }
  for (int stepShift : {-1, kLargestStepShift + 1, 64}) {
    EXPECT_FALSE(makeBandCalibrator(0.9, stepShift).has_value()) << stepShift;
  }
  const struct {
    double coverage;
    std::int64_t holdTicks;
  } cases[] = {
      {0.5, std::int64_t{1} << 38},
      {0.9, 54975581389},  // 0.05 * 2^40 = 54975581388.8
      {0.99, 5497558139},
      {0x1p-60, std::int64_t{1} << 39},  // alpha/2 rounds to one half
      {1 - 0x1p-53, 0},                  // alpha/2 rounds to nothing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(made(c.coverage).holdTicks(), c.holdTicks) << c.coverage;
  }
  EXPECT_NEAR(made(0.9).trackedMiscoverage(), 0.1, 0x1p-40);
}

TEST(BandCalibrator, LimitsAndAllowanceFollowTheStep) {
  const std::int64_t miss = kTicksPerMiss;
  const struct {
    int stepShift;
    std::int64_t widen, narrow, allowance;
  } cases[] = {
      {0, 3 * miss, miss, 8},
      {3, 24 * miss, 8 * miss, 50},
      {5, 96 * miss, 32 * miss, 194},
      {8, 768 * miss, 256 * miss, 1538},
  };
  for (const auto& c : cases) {
    const BandCalibrator calibrator = makeBandCalibrator(0.9, c.stepShift).value();
    EXPECT_EQ(calibrator.widenTicks(), c.widen) << c.stepShift;
    EXPECT_EQ(calibrator.narrowTicks(), c.narrow) << c.stepShift;
    EXPECT_EQ(calibrator.missAllowance(), c.allowance) << c.stepShift;
  }
}

TEST(BandCalibrator, AnswersTheRawBandBeforeAnyNumber) {
  const BandCalibrator calibrator = made(0.9);
  const struct {
    Band raw, answer;
  } cases[] = {
      {{-5, 7}, {-5, 7}},
      {{3, 3}, {3, 3}},
      {{7, -5}, {-5, 7}},  // bounds swapped
      {{kNumberMin, kNumberMax}, {kNumberMin, kNumberMax}},
      {{kNumberMax, kNumberMax}, {kNumberMax, kNumberMax}},
      {{kNumberMin, kNumberMin}, {kNumberMin, kNumberMin}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(calibrator.calibratedBand(c.raw), c.answer) << c.raw.lower << " " << c.raw.upper;
  }
}

// The answer for a raw band with the sides' offsets set by hand.
Band withOffsets(Band raw, double scale, std::int64_t lowerTicks, std::int64_t upperTicks,
                 SideLimits limits = {}) {
  const BandCalibrator calibrator = HandSetState{lowerTicks, upperTicks, scale, 0}.appliedTo(
      makeBandCalibrator(0.9, kDefaultStepShift, limits).value());
  return calibrator.calibratedBand(raw);
}

TEST(BandCalibrator, MovesEachSideByItsOffsetRoundedOutward) {
  const std::int64_t miss = kTicksPerMiss;  // one miss at the default step: 1/8 scale
  const std::int64_t widen = 24 * kTicksPerMiss;
  const struct {
    Band raw;
    double scale;
    std::int64_t lowerTicks, upperTicks;
    Band answer;
  } cases[] = {
      {{100, 200}, 80, miss, 0, {90, 200}},        // out by 10
      {{100, 200}, 80, 0, 2 * miss, {100, 220}},   // out by 20
      {{100, 200}, 84, miss, miss, {89, 211}},     // 10.5 rounds out to 11
      {{100, 200}, 84, -miss, -miss, {110, 190}},  // in by 10.5, rounded out: 10
      {{100, 200}, 0.5, miss, miss, {99, 201}},    // the scale is at least 1
      {{-7, -7}, 8, 3 * miss, miss, {-10, -6}},
      // At the widening limit the side is held at its 64-bit limit.
      {{100, 200}, 80, widen, 0, {kNumberMin, 200}},
      {{100, 200}, 80, widen - 1, widen, {-140, kNumberMax}},
      // Offsets that leave the range hold the bound at the limit.
      {{kNumberMin + 5, kNumberMax - 5}, 1e6, miss, miss, {kNumberMin, kNumberMax}},
      {{0, 0}, 1e30, 2 * miss, 2 * miss, {kNumberMin, kNumberMax}},
      // Sides that cross meet at their midpoint, rounded down.
      {{100, 200}, 80, -6 * miss, -5 * miss, {155, 155}},       // 160 and 150
      {{100, 200}, 8, -60 * miss, -45 * miss, {157, 157}},      // 160 and 155
      {{-200, -100}, 8, -60 * miss, -45 * miss, {-143, -143}},  // -140 and -145
      // A side narrowed past the other side of the raw band stops there.
      {{100, 200}, 8, -150 * miss, 0, {200, 200}},
      {{100, 200}, 8, 0, -150 * miss, {100, 100}},
      {{0, 0}, 1e30, -miss, -miss, {0, 0}},
      {{kNumberMax, kNumberMax}, 1e30, -miss, -miss, {kNumberMax, kNumberMax}},
      {{kNumberMin, kNumberMin}, 1e30, -miss, -miss, {kNumberMin, kNumberMin}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(withOffsets(c.raw, c.scale, c.lowerTicks, c.upperTicks), c.answer)
        << c.raw.lower << " " << c.raw.upper << " scale " << c.scale << " ticks " << c.lowerTicks
        << " " << c.upperTicks;
  }
}

TEST(BandCalibrator, AMissPushesItsSideOutAndAHoldPullsBothIn) {
  BandCalibrator calibrator = made(0.9);
  const std::int64_t hold = calibrator.holdTicks();
  const struct {
    Number y;
    std::int64_t lowerTicks, upperTicks;  // after the number
  } steps[] = {
      {15, -hold, -hold},                                        // inside [10, 20]
      {25, -2 * hold, kTicksPerMiss - 2 * hold},                 // above
      {5, kTicksPerMiss - 3 * hold, kTicksPerMiss - 3 * hold},   // below
      {10, kTicksPerMiss - 4 * hold, kTicksPerMiss - 4 * hold},  // on the lower bound, now 9
  };
  for (const auto& step : steps) {
    calibrator.observe({10, 20}, step.y);
    EXPECT_EQ(calibrator.lowerTicks(), step.lowerTicks) << step.y;
    EXPECT_EQ(calibrator.upperTicks(), step.upperTicks) << step.y;
  }
}

TEST(BandCalibrator, AnswerThenObserveLearnsAsObserveAlone) {
  // answer remembers its band for observe; the state must come out the
  // same as with observe working it out, even when observe is given
  // another raw band than the one answered.
  BandCalibrator remembered = made(0.8);
  BandCalibrator plain = made(0.8);
  std::uint64_t state = 99;
  for (int t = 0; t < 5000; ++t) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const Number y = static_cast<Number>(state >> 50) - 8192;
    const Band raw{-100 + t % 7, 100 - t % 5};
    const Band other{raw.lower - 1, raw.upper};
    EXPECT_EQ(remembered.answer(raw), plain.calibratedBand(raw));
    remembered.observe(t % 3 == 0 ? other : raw, y);
    plain.observe(t % 3 == 0 ? other : raw, y);
    ASSERT_EQ(remembered.lowerTicks(), plain.lowerTicks()) << t;
    ASSERT_EQ(remembered.upperTicks(), plain.upperTicks()) << t;
    ASSERT_EQ(remembered.scale(), plain.scale()) << t;
  }
}

TEST(BandCalibrator, ScaleIsTheHalfWidthPlusTheMissDistance) {
  const struct {
    Band raw;
    std::vector<Number> ys;
    double scale;
  } cases[] = {
      {{10, 20}, {15}, 5},
      {{10, 20}, {26}, 11},
      {{10, 20}, {-90}, 105},
      {{10, 10}, {10}, 0},
      {{kNumberMin, kNumberMax}, {0}, 0x1p63},
      {{kNumberMax, kNumberMax}, {kNumberMin}, 0x1p64},
      // A mean: the first value, then 1/32 of the way to each next one.
      {{10, 20}, {15, 47}, 5 + (32 - 5) / 32.0},
      // Each value is capped at 16 scales, the scale taken as at least 1.
      {{10, 20}, {15, 1000000}, 5 + (80 - 5) / 32.0},
      {{10, 10}, {10, 1000000}, 16 / 32.0},
  };
  for (const auto& c : cases) {
    BandCalibrator calibrator = made(0.9);
    for (Number y : c.ys) calibrator.observe(c.raw, y);
    EXPECT_EQ(calibrator.scale(), c.scale) << c.raw.lower << " " << c.raw.upper;
  }
}

TEST(BandCalibrator, HoldsTheCoverageOnAPlainStream) {
  // Normal numbers around a point band: the share held settles near the
  // coverage, the band near the quantiles of the normal law.
  for (double coverage : {0.5, 0.8, 0.9, 0.95}) {
    BandCalibrator calibrator = made(coverage);
    std::uint64_t state = 12345;
    int held = 0;
    const int count = 40000;
    for (int t = 0; t < count; ++t) {
      // A sum of uniforms, close enough to a normal law for this check.
      double sum = 0;
      for (int k = 0; k < 12; ++k) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        sum += static_cast<double>(state >> 11) * 0x1p-53;
      }
      const Number y = static_cast<Number>(std::lround(1000 * (sum - 6)));
      held += stream::holds(calibrator.calibratedBand({0, 0}), y) ? 1 : 0;
      calibrator.observe({0, 0}, y);
    }
    EXPECT_NEAR(static_cast<double>(held) / count, coverage, 0.01) << coverage;
  }
}

}  // namespace
}  // namespace conformal

namespace conformal {
namespace {

TEST(BandCalibrator, TakesLimitsPerInstance) {
  for (const SideLimits limits :
       {SideLimits{0, 2, false}, SideLimits{5, 0, true}, SideLimits{-1, 2, false},
        SideLimits{kLargestLimit + 1, 2, true}, SideLimits{5, kLargestLimit + 1, true}}) {
    EXPECT_FALSE(makeBandCalibrator(0.9, kDefaultStepShift, limits).has_value())
        << limits.widen << " " << limits.narrow;
  }
  const std::int64_t miss = kTicksPerMiss;
  const struct {
    int stepShift;
    SideLimits limits;
    std::int64_t widen, narrow, allowance;
  } cases[] = {
      {3, {5, 2, true}, 40 * miss, 16 * miss, 82},
      {0, {1, 1, false}, miss, miss, 4},
      {kLargestStepShift,
       {kLargestLimit, kLargestLimit, true},
       kLargestLimit * miss << 8,
       kLargestLimit * miss << 8,
       2 * ((kLargestLimit << 8) + 1)},
  };
  for (const auto& c : cases) {
    const BandCalibrator calibrator = makeBandCalibrator(0.9, c.stepShift, c.limits).value();
    EXPECT_EQ(calibrator.widenTicks(), c.widen) << c.limits.widen;
    EXPECT_EQ(calibrator.narrowTicks(), c.narrow) << c.limits.narrow;
    EXPECT_EQ(calibrator.missAllowance(), c.allowance) << c.limits.widen;
  }
}

// With passRawBand a side narrowed in goes past the raw band's other side,
// and the band moves off the raw band; the sides still never cross.
TEST(BandCalibrator, PassingTheRawBandMovesTheBandBesideIt) {
  const std::int64_t miss = kTicksPerMiss;
  const struct {
    Band raw;
    double scale;
    std::int64_t lowerTicks, upperTicks;
    Band answer;
  } cases[] = {
      {{100, 200}, 8, -150 * miss, 0, {225, 225}},          // lower 250 over upper 200
      {{100, 200}, 8, -120 * miss, 30 * miss, {220, 230}},  // the band above the raw one
      {{100, 200}, 8, 30 * miss, -120 * miss, {70, 80}},    // and below it
      {{100, 200}, 80, -miss, -miss, {110, 190}},           // inside, as without
      {{-7, -7}, 8, -8 * miss, 16 * miss, {1, 9}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(withOffsets(c.raw, c.scale, c.lowerTicks, c.upperTicks, {5, 2, true}), c.answer)
        << c.raw.lower << " " << c.raw.upper << " ticks " << c.lowerTicks << " " << c.upperTicks;
  }
}

}  // namespace
}  // namespace conformal

namespace conformal {
namespace {

TEST(BandCalibrator, AWarmupBoostsTheOffsetsAtFirstAndFadesOut) {
  for (const Warmup warmup :
       {Warmup{0.5, 10}, Warmup{kLargestBoost * 2, 10}, Warmup{2, -1},
        Warmup{std::numeric_limits<double>::quiet_NaN(), 10}, Warmup{2, kLongestWarmup + 1}}) {
    EXPECT_FALSE(makeBandCalibrator(0.9, kDefaultStepShift, {}, warmup).has_value())
        << warmup.boost << " " << warmup.numbers;
  }
  BandCalibrator calibrator = makeBandCalibrator(0.9, kDefaultStepShift, {}, {8, 100}).value();
  // The factor after each count of numbers observed: 8 (1 - n / 100), at least 1.
  const struct {
    int observed;
    double factor;
  } steps[] = {{0, 8}, {1, 7.92}, {50, 4}, {87, 1.04}, {88, 1}, {100, 1}, {150, 1}};
  int observed = 0;
  for (const auto& step : steps) {
    while (observed < step.observed) {
      calibrator.observe({0, 10}, 5);
      ++observed;
    }
    EXPECT_DOUBLE_EQ(calibrator.warmupFactor(), step.factor) << step.observed;
  }
  EXPECT_EQ(calibrator.observed(), 100);  // counted no further than the warm-up
  // With the factor at 4, a side one miss out (1/8 scale) moves by half a scale.
  const BandCalibrator boosted = HandSetState{kTicksPerMiss, 0, 80, 50}.appliedTo(
      makeBandCalibrator(0.9, kDefaultStepShift, {}, {8, 100}).value());
  EXPECT_EQ(boosted.calibratedBand({100, 200}), (Band{60, 200}));
}

}  // namespace
}  // namespace conformal
