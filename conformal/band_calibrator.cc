#include "conformal/band_calibrator.h"

#include <algorithm>
#include <cmath>

#include "exact/real_to_number.h"

namespace conformal {
namespace {

using stream::Band;
using stream::kNumberMax;
using stream::kNumberMin;
using stream::Number;

using Wide = __int128;

Band ordered(Band raw) {
  if (raw.lower > raw.upper) return {raw.upper, raw.lower};
  return raw;
}

double sideScale(const BandCalibrator& calibrator) { return std::max(1.0, calibrator.scale); }

// How far a side is moved out, before rounding: its ticks' distance in
// scales, times the warm-up factor and the scale.
double sideDistance(const BandCalibrator& calibrator, const SideTracker& side, double warmup,
                    double scale) {
  return static_cast<double>(side.ticks) * calibrator.tickOffset * warmup * scale;
}

// The scale's new value: the raw band's width times the share plus how far
// y fell outside it.
double spread(Band raw, Number y, double widthShare) {
  const double width = stream::differenceAsDouble(raw.upper, raw.lower);
  double beyond = 0;
  if (y < raw.lower) beyond = stream::differenceAsDouble(raw.lower, y);
  if (y > raw.upper) beyond = stream::differenceAsDouble(y, raw.upper);
  return width * widthShare + beyond;
}

void track(const BandCalibrator& calibrator, SideTracker& side, bool missed) {
  // The update, and why the bound holds for every sequence.
  //
  // Let A = holdTicks, D = kTicksPerMiss, W = widenTicks, N = narrowTicks,
  // n_t the side's ticks before the t-th number (n_1 = 0) and err_t whether
  // it counted as missed. The update is exact integer arithmetic:
  //   n_{t+1} = n_t + D err_t - A,  so  D sum_{t<=T} err_t = n_{T+1} + A T.
  // n stays in [-N - A, W + D - A): one step from [-N, W) lands in it; at
  // n >= W the side is held at its 64-bit limit, no number falls beyond it,
  // err = 0 and n falls by A to at least W - A; below -N the side counts as
  // missed whatever the number, err = 1 and n rises by D - A, to below
  // -N + D - A.
  // Hence per side  sum err_t < A T / D + W / D + 1 - A / D, and with
  // alpha' = 2 A / D and W / D = limits.widen 2^stepShift, over both sides
  //   alpha' T - 2 N / D - alpha' <= errors counted < alpha' T + M - alpha',
  // M = 2 (W / D + 1) the allowance.
  // A number outside the answered band misses exactly one side, and every
  // such miss is counted, so misses <= alpha' T + M for every T. The other
  // direction holds for the counted errors, which also count the sides
  // narrowed past -limits.narrow scales; it is not claimed for the misses.
  // None of it depends on how ticks become distances (the scale, the
  // warm-up factor): only on a side being held at its limit from W ticks on
  // and counting as missed below -N.
  side.ticks += missed ? kTicksPerMiss - calibrator.holdTicks : -calibrator.holdTicks;
}

}  // namespace

std::optional<BandCalibrator> makeBandCalibrator(double coverage, int stepShift, SideLimits limits,
                                                 Warmup warmup, ScaleRule scaleRule) {
  if (!(coverage > 0 && coverage < 1)) return std::nullopt;
  if (stepShift < 0 || stepShift > kLargestStepShift) return std::nullopt;
  for (const std::int64_t limit : {limits.widen, limits.narrow}) {
    if (limit < 1 || limit > kLargestLimit) return std::nullopt;
  }
  if (!(warmup.boost >= 1 && warmup.boost <= kLargestBoost)) return std::nullopt;
  if (warmup.numbers < 0 || warmup.numbers > kLongestWarmup) return std::nullopt;
  if (!(scaleRule.widthShare >= 0 && scaleRule.widthShare <= 1)) return std::nullopt;
  BandCalibrator calibrator;
  calibrator.stepShift = stepShift;
  calibrator.limits = limits;
  calibrator.warmup = warmup;
  calibrator.scaleRule = scaleRule;
  // 2^-(40 + stepShift), exact: a power of two.
  calibrator.tickOffset = 1 / static_cast<double>(std::int64_t{1} << (40 + stepShift));
  const double halfMiscoverage = (1 - coverage) / 2;
  // Below 2^40 and exact: the product scales by a power of two.
  calibrator.holdTicks = static_cast<std::int64_t>(
      std::nearbyint(halfMiscoverage * static_cast<double>(kTicksPerMiss)));
  return calibrator;
}

double warmupFactor(const BandCalibrator& calibrator) {
  const Warmup& warmup = calibrator.warmup;
  if (calibrator.observed >= warmup.numbers) return 1;
  const double left = 1 - static_cast<double>(calibrator.observed) /
                              static_cast<double>(warmup.numbers);  // in (0, 1]
  return std::max(1.0, warmup.boost * left);
}

double trackedMiscoverage(const BandCalibrator& calibrator) {
  return 2 * static_cast<double>(calibrator.holdTicks) / static_cast<double>(kTicksPerMiss);
}

std::int64_t widenTicks(const BandCalibrator& calibrator) {
  return (calibrator.limits.widen * kTicksPerMiss) << calibrator.stepShift;
}

std::int64_t narrowTicks(const BandCalibrator& calibrator) {
  return (calibrator.limits.narrow * kTicksPerMiss) << calibrator.stepShift;
}

std::int64_t missAllowance(const BandCalibrator& calibrator) {
  return 2 * ((calibrator.limits.widen << calibrator.stepShift) + 1);
}

Band calibratedBand(const BandCalibrator& calibrator, Band raw) {
  raw = ordered(raw);
  const double warmup = warmupFactor(calibrator);
  const double scale = sideScale(calibrator);
  const std::int64_t widen = widenTicks(calibrator);
  Number lower = kNumberMin;
  Number upper = kNumberMax;
  if (calibrator.lower.ticks < widen) {
    // Moved down by the distance rounded up (outward): minus the distance
    // rounded down, exactly.
    lower = exact::addRoundedDown(raw.lower,
                                  -sideDistance(calibrator, calibrator.lower, warmup, scale));
  }
  if (calibrator.upper.ticks < widen) {
    upper =
        exact::addRoundedUp(raw.upper, sideDistance(calibrator, calibrator.upper, warmup, scale));
  }
  // A side narrowed in passes the other side of the raw band only when the
  // limits allow it.
  if (!calibrator.limits.passRawBand) {
    lower = std::min(lower, raw.upper);
    upper = std::max(upper, raw.lower);
  }
  if (lower > upper) {
    // Floor of the midpoint: an arithmetic shift of the exact sum.
    const Wide sum = static_cast<Wide>(lower) + upper;
    const Number middle = static_cast<Number>(sum >= 0 ? sum / 2 : -((-sum + 1) / 2));
    return {middle, middle};
  }
  return {lower, upper};
}

bool lowerMissed(const BandCalibrator& calibrator, Band answered, Number y) {
  return y < answered.lower || calibrator.lower.ticks < -narrowTicks(calibrator);
}

bool upperMissed(const BandCalibrator& calibrator, Band answered, Number y) {
  return y > answered.upper || calibrator.upper.ticks < -narrowTicks(calibrator);
}

Band answer(BandCalibrator& calibrator, Band raw) {
  calibrator.lastRaw = raw;
  calibrator.lastAnswer = calibratedBand(calibrator, raw);
  calibrator.answered = true;
  return calibrator.lastAnswer;
}

void observe(BandCalibrator& calibrator, Band raw, Number y) {
  // The state has not changed since answer: the band is the one answered.
  const Band answered = calibrator.answered && calibrator.lastRaw == raw
                            ? calibrator.lastAnswer
                            : calibratedBand(calibrator, raw);
  calibrator.answered = false;
  raw = ordered(raw);
  const bool lowerMiss = lowerMissed(calibrator, answered, y);
  const bool upperMiss = upperMissed(calibrator, answered, y);
  track(calibrator, calibrator.lower, lowerMiss);
  track(calibrator, calibrator.upper, upperMiss);

  if (calibrator.observed < calibrator.warmup.numbers) ++calibrator.observed;
  const double value = spread(raw, y, calibrator.scaleRule.widthShare);
  if (!calibrator.scaled) {
    calibrator.scale = value;
    calibrator.scaled = true;
    return;
  }
  const double capped = std::min(value, kScaleCap * sideScale(calibrator));
  calibrator.scale += kScaleWeight * (capped - calibrator.scale);
}

}  // namespace conformal
