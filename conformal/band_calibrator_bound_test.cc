// The bound of the calibrator, checked after every number over random and
// hostile streams, raw bands and adversaries that see each answer:
//   misses <= alpha' T + missAllowance,
// and for the errors the tracker counts (misses and sides narrowed past
// their limit), alpha' T - 2 narrowTicks / kTicksPerMiss - alpha' <= counted.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "conformal/band_calibrator.h"

namespace conformal {
namespace {

using stream::Band;
using stream::kNumberMax;
using stream::kNumberMin;
using stream::Number;
using stream::saturatingAdd;
using stream::saturatingSub;

struct Context {
  std::int64_t t = 0;  // the position of the number to come
  Number last = 0;     // the number before it
  // The fixed seed starts each call of checkBound from the same random sequence, so a failing
  // combination can be replayed on its own.
  std::mt19937_64 random{7};
};

Number anyNumber(std::mt19937_64& random) {
  switch (random() % 6) {
    case 0:
      return kNumberMin;
    case 1:
      return kNumberMax;
    default:
      // The random shift of 0 to 63 bits spreads the sizes over all magnitudes; without it most
      // draws would be beyond 1e18.
      return static_cast<Number>(random() >> (random() % 64)) * (random() % 2 == 0 ? 1 : -1);
  }
}

struct Numbers {
  std::string name;
  std::function<Number(Context&, Band answered)> next;  // sees the answered band
};

struct RawBands {
  std::string name;
  std::function<Band(Context&)> next;
};

std::vector<Numbers> numberStreams() {
  return {
      {"any", [](Context& c, Band) { return anyNumber(c.random); }},
      {"alternating extremes",
       [](Context& c, Band) { return c.t % 2 == 0 ? kNumberMin : kNumberMax; }},
      {"walk with 1e15 jumps",
       [](Context& c, Band) {
         // The cast comes before the subtraction because the remainder is unsigned: the step must
         // be able to reach -100.
         const Number step = static_cast<Number>(c.random() % 201) - 100;
         const Number jump = c.random() % 500 == 0 ? 1000000000000000 : 0;
         return saturatingAdd(saturatingAdd(c.last, step), c.random() % 2 ? jump : -jump);
       }},
      {"constant then exploding",
       [](Context& c, Band) {
         if (c.t < 2000) return Number{42};
         // The size is 1 at t = 2000 and doubles every 40 numbers, reaching 2^62 at t = 4480; the
         // cap keeps the shift inside a signed 64-bit number.
         const int doubling = static_cast<int>(std::min<std::int64_t>((c.t - 2000) / 40, 62));
         const Number size = Number{1} << doubling;
         return c.random() % 2 ? size : -size;
       }},
      {"at the limits",
       [](Context& c, Band) {
         const Number limits[] = {kNumberMin, kNumberMin + 1, kNumberMax - 1, kNumberMax};
         return limits[c.random() % 4];
       }},
      {"long runs of one number",
       [](Context& c, Band) { return c.t % 1000 == 0 ? anyNumber(c.random) : c.last; }},
      {"center swinging by 1e18",
       [](Context& c, Band) {
         // The center flips every 50 numbers and the swinging raw band every 30, so they fall in
         // and out of step: at t = 40 the raw band is near 1e18 and the numbers near -1e18, at t =
         // 55 both are near 1e18.
         const Number center = (c.t / 50) % 2 ? 1000000000000000000 : -1000000000000000000;
         return center + static_cast<Number>(c.random() % 2001) - 1000;
       }},
      // Adversaries: they pick the number after seeing the answer.
      {"just above the answer",
       [](Context&, Band answered) { return saturatingAdd(answered.upper, 1); }},
      {"just outside, either side",
       [](Context& c, Band answered) {
         // Once a bound is at its 64-bit limit, the saturating step gives back the bound itself,
         // which the band holds, so this side can no longer be missed.
         return c.t % 2 ? saturatingAdd(answered.upper, 1) : saturatingSub(answered.lower, 1);
       }},
      {"on the lower bound", [](Context&, Band answered) { return answered.lower; }},
  };
}

std::vector<RawBands> rawBands() {
  return {
      {"always [0, 0]",
       [](Context&) {
         return Band{0, 0};
       }},
      {"the whole range",
       [](Context&) {
         return Band{kNumberMin, kNumberMax};
       }},
      {"the last number",
       [](Context& c) {
         return Band{c.last, c.last};
       }},
      {"the last number, 10 each side",
       [](Context& c) {
         return Band{saturatingSub(c.last, 10), saturatingAdd(c.last, 10)};
       }},
      {"swinging by 1e18",
       [](Context& c) {
         const Number center = (c.t / 30) % 2 ? 1000000000000000000 : -1000000000000000000;
         return Band{center - 50, center + 50};
       }},
      {"any two numbers, either order",
       [](Context& c) {
         return Band{anyNumber(c.random), anyNumber(c.random)};
       }},
  };
}

using Wide = __int128;

// Plays one number stream against one source of raw bands. A failed ASSERT leaves only this
// function, so the caller still goes on to the next combination.
void checkBound(double coverage, int stepShift, SideLimits limits, Warmup warmup,
                const Numbers& numbers, const RawBands& raws) {
  BandCalibrator calibrator = makeBandCalibrator(coverage, stepShift, limits, warmup).value();
  const Wide hold = calibrator.holdTicks();
  const Wide perMiss = kTicksPerMiss;
  Context context;
  Wide misses = 0, lowerCounted = 0, upperCounted = 0;
  const std::int64_t length = 6000;
  for (std::int64_t t = 1; t <= length; ++t) {
    context.t = t;
    const Band raw = raws.next(context);
    const Band answered = calibrator.calibratedBand(raw);
    ASSERT_LE(answered.lower, answered.upper) << "t " << t;
    const Number y = numbers.next(context, answered);
    misses += stream::holds(answered, y) ? 0 : 1;
    // Both sides are asked before observe, which moves the offsets that decide whether a side
    // counts as narrowed past its limit.
    lowerCounted += calibrator.lowerMissed(answered, y) ? 1 : 0;
    upperCounted += calibrator.upperMissed(answered, y) ? 1 : 0;
    calibrator.observe(raw, y);
    // Set last, so the next raw band is built from a number already observed and never from the
    // one to come.
    context.last = y;

    // The identity behind the bound, exact in integers.
    ASSERT_EQ(perMiss * lowerCounted, calibrator.lowerTicks() + hold * t) << "t " << t;
    ASSERT_EQ(perMiss * upperCounted, calibrator.upperTicks() + hold * t) << "t " << t;
    // misses <= alpha' t + missAllowance, alpha' = 2 hold / perMiss.
    ASSERT_LE(perMiss * misses, 2 * hold * t + calibrator.missAllowance() * perMiss)
        << "t " << t << " misses " << static_cast<long long>(misses);
    // The lower bound is on counted errors, as real misses can be fewer. A side at its narrowing
    // limit counts an error whatever the number, so it ends at most one hold below the limit; the
    // two sides together give the last two terms.
    ASSERT_GE(perMiss * (lowerCounted + upperCounted),
              2 * hold * t - 2 * calibrator.narrowTicks() - 2 * hold)
        << "t " << t;
  }
}

// Crosses 20 settings with 10 number streams and 6 raw band sources, 1200 runs of 6000 numbers
// each.
TEST(BandCalibratorBound, HoldsForEveryStreamRawBandAndCoverage) {
  const struct {
    double coverage;
    int stepShift;
    // Rows that stop early take the default limits and warm-up from these initializers.
    SideLimits limits = {};
    Warmup warmup = {};
  } settings[] = {{0.01, 3},
                  {0.5, 3},
                  {0.8, 3},
                  {0.9, 3},
                  {0.95, 3},
                  {0.99, 3},
                  {0.999, 3},
                  {0.9, 0},
                  {0.9, 5},
                  {0.5, 8},
                  {0.99, 8},
                  // Other limits, sides passing the raw band, warm-ups.
                  {0.8, 3, {5, 2, true}},
                  {0.9, 3, {5, 2, true}},
                  {0.99, 3, {5, 2, true}},
                  {0.9, 0, {1, 1, true}},
                  {0.8, 2, {8, 2, true}, {8, 500}},
                  {0.95, 2, {8, 2, true}, {8, 500}},
                  {0.9, 3, {}, {64, 6000}},
                  // A small step with a strong warm-up (as adaptband's).
                  {0.5, 6, {}, {16, 400}},
                  {0.99, 6, {}, {16, 400}}};
  for (const auto& setting : settings) {
    for (const Numbers& numbers : numberStreams()) {
      for (const RawBands& raws : rawBands()) {
        SCOPED_TRACE("coverage " + std::to_string(setting.coverage) + ", step 2^-" +
                     std::to_string(setting.stepShift) + ", limits " +
                     std::to_string(setting.limits.widen) + " " +
                     std::to_string(setting.limits.narrow) +
                     (setting.limits.passRawBand ? " passing" : "") + ", warm-up " +
                     std::to_string(setting.warmup.numbers) + ", numbers " + numbers.name +
                     ", raw band " + raws.name);
        checkBound(setting.coverage, setting.stepShift, setting.limits, setting.warmup, numbers,
                   raws);
      }
    }
  }
}

// An adversary that always lands just above the answer misses a run of
// kWidenLimit / (step (1 - alpha/2)) numbers, rounded up; then the upper
// side is held at the 64-bit limit and the number lands in the band.
TEST(BandCalibratorBound, AnAdversaryRunsOutOfMisses) {
  // For coverage 0.9 at step 2^-3 the limit is 3 * 8 = 24 misses of ticks, and each miss nets 1 -
  // 0.05 = 0.95 of one: 24 / 0.95 = 25.3, so 26 misses.
  const struct {
    double coverage;
    int stepShift;
    int misses;
  } cases[] = {{0.9, 3, 26}, {0.5, 3, 32}, {0.99, 3, 25}, {0.9, 0, 4}, {0.9, 5, 102}};
  for (const auto& c : cases) {
    BandCalibrator calibrator = makeBandCalibrator(c.coverage, c.stepShift).value();
    int misses = 0;
    Band answered = calibrator.calibratedBand({0, 0});
    // The cap of 1000 ends the loop, and fails the check below, should the upper side never reach
    // its limit.
    while (answered.upper < kNumberMax && misses < 1000) {
      // The plain addition cannot overflow, since the loop condition keeps the upper bound below
      // kNumberMax.
      calibrator.observe({0, 0}, answered.upper + 1);
      ++misses;
      answered = calibrator.calibratedBand({0, 0});
    }
    EXPECT_EQ(misses, c.misses) << c.coverage;
  }
}

}  // namespace
}  // namespace conformal
