#include "conformal/band_calibrator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "exact/real_to_number.h"
#include "stream/loaded_bytes.h"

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

// The scale's new value: the raw band's width times the share plus how far
// y fell outside it.
double spread(Band raw, Number y, double widthShare) {
  const double width = stream::differenceAsDouble(raw.upper, raw.lower);
  double beyond = 0;
  if (y < raw.lower) beyond = stream::differenceAsDouble(raw.lower, y);
  if (y > raw.upper) beyond = stream::differenceAsDouble(y, raw.upper);
  return width * widthShare + beyond;
}

}  // namespace

double BandCalibrator::sideScale() const { return std::max(1.0, scale_); }

// How far a side is moved out, before rounding: its ticks' distance in
// scales, times the warm-up factor and the scale.
double BandCalibrator::sideDistance(const SideTracker& side, double warmup, double scale) const {
  return static_cast<double>(side.ticks) * tickOffset_ * warmup * scale;
}

void BandCalibrator::track(SideTracker& side, bool missed) const {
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
  side.ticks += missed ? kTicksPerMiss - holdTicks_ : -holdTicks_;
}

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
  calibrator.stepShift_ = stepShift;
  calibrator.limits_ = limits;
  calibrator.warmup_ = warmup;
  calibrator.scaleRule_ = scaleRule;
  // 2^-(40 + stepShift), exact: a power of two.
  calibrator.tickOffset_ = 1 / static_cast<double>(std::int64_t{1} << (40 + stepShift));
  const double halfMiscoverage = (1 - coverage) / 2;
  // Below 2^40 and exact: the product scales by a power of two.
  calibrator.holdTicks_ = static_cast<std::int64_t>(
      std::nearbyint(halfMiscoverage * static_cast<double>(kTicksPerMiss)));
  return calibrator;
}

double BandCalibrator::warmupFactor() const {
  if (observed_ >= warmup_.numbers) return 1;
  const double left =
      1 - static_cast<double>(observed_) / static_cast<double>(warmup_.numbers);  // in (0, 1]
  return std::max(1.0, warmup_.boost * left);
}

double BandCalibrator::trackedMiscoverage() const {
  return 2 * static_cast<double>(holdTicks_) / static_cast<double>(kTicksPerMiss);
}

std::int64_t BandCalibrator::widenTicks() const {
  return (limits_.widen * kTicksPerMiss) << stepShift_;
}

std::int64_t BandCalibrator::narrowTicks() const {
  return (limits_.narrow * kTicksPerMiss) << stepShift_;
}

std::int64_t BandCalibrator::missAllowance() const {
  return 2 * ((limits_.widen << stepShift_) + 1);
}

Band BandCalibrator::calibratedBand(Band raw) const {
  raw = ordered(raw);
  const double warmup = warmupFactor();
  const double scale = sideScale();
  const std::int64_t widen = widenTicks();
  Number lower = kNumberMin;
  Number upper = kNumberMax;
  if (lower_.ticks < widen) {
    // Moved down by the distance rounded up (outward): minus the distance
    // rounded down, exactly.
    lower = exact::addRoundedDown(raw.lower, -sideDistance(lower_, warmup, scale));
  }
  if (upper_.ticks < widen) {
    upper = exact::addRoundedUp(raw.upper, sideDistance(upper_, warmup, scale));
  }
  // A side narrowed in passes the other side of the raw band only when the
  // limits allow it.
  if (!limits_.passRawBand) {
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

bool BandCalibrator::lowerMissed(Band answered, Number y) const {
  return y < answered.lower || lower_.ticks < -narrowTicks();
}

bool BandCalibrator::upperMissed(Band answered, Number y) const {
  return y > answered.upper || upper_.ticks < -narrowTicks();
}

Band BandCalibrator::answer(Band raw) {
  lastRaw_ = raw;
  lastAnswer_ = calibratedBand(raw);
  answered_ = true;
  return lastAnswer_;
}

void BandCalibrator::observe(Band raw, Number y) {
  // The state has not changed since answer: the band is the one answered.
  const Band answered = answered_ && lastRaw_ == raw ? lastAnswer_ : calibratedBand(raw);
  answered_ = false;
  raw = ordered(raw);
  const bool lowerMiss = lowerMissed(answered, y);
  const bool upperMiss = upperMissed(answered, y);
  track(lower_, lowerMiss);
  track(upper_, upperMiss);

  if (observed_ < warmup_.numbers) ++observed_;
  const double value = spread(raw, y, scaleRule_.widthShare);
  if (!scaled_) {
    scale_ = value;
    scaled_ = true;
    return;
  }
  const double capped = std::min(value, kScaleCap * sideScale());
  scale_ += kScaleWeight * (capped - scale_);
}

bool isSound(const BandCalibrator& state, const BandCalibrator& made) {
  if (!stream::holdsBool(state.limits_.passRawBand) || !stream::holdsBool(state.scaled_) ||
      !stream::holdsBool(state.answered_)) {
    return false;
  }
  // Each setting as made: the shifts and products below stay in range.
  if (state.holdTicks_ != made.holdTicks_ || state.stepShift_ != made.stepShift_ ||
      !(state.tickOffset_ == made.tickOffset_) || state.limits_.widen != made.limits_.widen ||
      state.limits_.narrow != made.limits_.narrow ||
      state.limits_.passRawBand != made.limits_.passRawBand ||
      !(state.warmup_.boost == made.warmup_.boost) ||
      state.warmup_.numbers != made.warmup_.numbers ||
      !(state.scaleRule_.widthShare == made.scaleRule_.widthShare)) {
    return false;
  }
  if (state.observed_ < 0 || state.observed_ > state.warmup_.numbers) return false;
  // The proof beside track: a side's ticks stay in [-N - A, W + D - A).
  const std::int64_t least = -state.narrowTicks() - state.holdTicks_;
  const std::int64_t beyond = state.widenTicks() + kTicksPerMiss - state.holdTicks_;
  for (const std::int64_t ticks : {state.lower_.ticks, state.upper_.ticks}) {
    if (ticks < least || ticks >= beyond) return false;
  }
  // observe counts the band remembered as the one answered: it must be.
  return !state.answered_ || state.lastAnswer_ == state.calibratedBand(state.lastRaw_);
}

namespace {

// A field within its type: where it starts and its size.
struct Span {
  std::size_t at;
  std::size_t size;
};

// Zeros what no span covers of the size bytes at base (spans in order).
template <std::size_t N>
void zeroBetween(unsigned char* base, const Span (&spans)[N], std::size_t size) {
  std::size_t end = 0;
  for (const Span& span : spans) {
    std::memset(base + end, 0, span.at - end);
    end = span.at + span.size;
  }
  std::memset(base + end, 0, size - end);
}

}  // namespace

#define CONFORMAL_SPAN(Type, member) \
  Span { offsetof(Type, member), sizeof(Type::member) }

void clearPadding(BandCalibrator& state) {
  using B = BandCalibrator;
  static constexpr Span kFields[] = {
      CONFORMAL_SPAN(B, holdTicks_), CONFORMAL_SPAN(B, stepShift_), CONFORMAL_SPAN(B, tickOffset_),
      CONFORMAL_SPAN(B, limits_),    CONFORMAL_SPAN(B, warmup_),    CONFORMAL_SPAN(B, scaleRule_),
      CONFORMAL_SPAN(B, observed_),  CONFORMAL_SPAN(B, lower_),     CONFORMAL_SPAN(B, upper_),
      CONFORMAL_SPAN(B, scale_),     CONFORMAL_SPAN(B, scaled_),    CONFORMAL_SPAN(B, answered_),
      CONFORMAL_SPAN(B, lastRaw_),   CONFORMAL_SPAN(B, lastAnswer_)};
  static constexpr Span kLimits[] = {CONFORMAL_SPAN(SideLimits, widen),
                                     CONFORMAL_SPAN(SideLimits, narrow),
                                     CONFORMAL_SPAN(SideLimits, passRawBand)};
  static_assert(offsetof(B, lastAnswer_) + sizeof(stream::Band) == sizeof(B),
                "every field of BandCalibrator in kFields, the last last");
  auto* base = reinterpret_cast<unsigned char*>(&state);
  zeroBetween(base, kFields, sizeof state);
  zeroBetween(base + offsetof(B, limits_), kLimits, sizeof(SideLimits));
}

#undef CONFORMAL_SPAN

}  // namespace conformal
