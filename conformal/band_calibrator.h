// BandCalibrator: widens or narrows any band, one number at a time, so that
// it holds the next number a chosen share of the time, whatever the numbers.
//
// Each side of the raw band has an offset tracked online in units of a
// scale (a running mean of the raw band's half-width, or a share of its
// width, plus how far the number fell outside it); a miss on a side pushes that side out, a hold
// pulls it in. The bound, for every sequence of raw bands and numbers and
// every length T, with alpha' the tracked miscoverage (alpha = 1 - coverage
// rounded to a multiple of 2^-39, so |alpha' - alpha| <= 2^-40):
//
//   misses among the first T answers <= alpha' T + missAllowance
//
// with missAllowance = 2 (widen limit / step + 1), 50 for the default step
// of 1/8 scale. The proof is beside the update in band_calibrator.cc.
#ifndef CONFORMAL_BAND_CALIBRATOR_H_
#define CONFORMAL_BAND_CALIBRATOR_H_

#include <cstdint>
#include <optional>
#include <type_traits>

#include "stream/band.h"
#include "stream/number.h"

namespace conformal {

// The tracker works in ticks: a miss adds kTicksPerMiss - holdTicks to a
// side's count, a hold subtracts holdTicks, so the sums are exact integers.
constexpr std::int64_t kTicksPerMiss = std::int64_t{1} << 40;
// The step: one miss moves a side's offset by (1 - alpha/2) 2^-stepShift
// scales, stepShift from 0 to kLargestStepShift.
constexpr int kDefaultStepShift = 3;
constexpr int kLargestStepShift = 8;
// Offsets at or beyond kWidenLimit scales hold the side at its 64-bit limit;
// below -kNarrowLimit a side counts as missed whatever the number.
constexpr std::int64_t kWidenLimit = 3;
constexpr std::int64_t kNarrowLimit = 1;

// How the scale follows the stream: an exponentially weighted mean with this
// weight on the newest value, each value capped at kScaleCap times the scale.
constexpr double kScaleWeight = 1.0 / 32;
constexpr double kScaleCap = 16;

// How far a side may move, per instance: at or beyond widen scales a side is
// held at its 64-bit limit; below -narrow scales it counts as missed
// whatever the number. With passRawBand a side narrowed in may pass the raw
// band's other side (the band then moves off the raw band, as it must for
// a raw band that lies beside the numbers); without, it stops there.
struct SideLimits {
  std::int64_t widen = kWidenLimit;
  std::int64_t narrow = kNarrowLimit;
  bool passRawBand = false;
};
// The largest limit taken: its ticks fit in 64 bits at any step.
constexpr std::int64_t kLargestLimit = 1024;

// A faster start, per instance: at the first number the offsets count boost
// times their plain distance, less and less with each number observed, and
// plain (1 times) once boost (1 - observed / numbers) falls to 1. The
// tracker and the bound count ticks, not distances, so the bound holds as
// it stands.
struct Warmup {
  double boost = 1;
  std::int64_t numbers = 0;
};
constexpr double kLargestBoost = 64;
constexpr std::int64_t kLongestWarmup = std::int64_t{1} << 40;

// What the scale measures, per instance: each number adds widthShare times
// the raw band's width plus how far the number fell outside it. A half
// (the default) measures the raw band's half-width, a step that fits any
// raw band; a smaller share, for raw bands that are calibrated already,
// gives smaller steps where the numbers fall close to the band and keeps
// them large where misses fall far (heavy tails).
struct ScaleRule {
  double widthShare = 0.5;
};

// The calibrator's state is private: it changes only by answer and observe,
// so that the bound, which follows from the update alone, holds for every
// calibrator there is. Its fields are plain values (it is saved as its bytes
// inside adaptband's state), read through the accessors below; tests that
// need a state no stream reaches quickly set one with HandSetState
// (conformal/testing/hand_set_state.h).
class BandCalibrator {
 public:
  // Aims at nothing useful (coverage 1): a calibrator comes from
  // makeBandCalibrator. Default-constructible so that it can sit in plain
  // structs.
  BandCalibrator() = default;

  // How many times its plain distance an offset counts now: the warm-up's
  // boost (1 - observed / numbers), at least 1.
  double warmupFactor() const;

  // The miscoverage tracked, alpha' = 2 holdTicks / kTicksPerMiss.
  double trackedMiscoverage() const;

  // The ticks at which a side is held at its limit (limits.widen scales), and
  // below whose negative it counts as missed (limits.narrow scales).
  std::int64_t widenTicks() const;
  std::int64_t narrowTicks() const;

  // The misses beyond alpha' T that the bound allows over T numbers:
  // 2 (limits.widen 2^stepShift + 1), 50 for the default step and limits.
  std::int64_t missAllowance() const;

  // The band to answer for a raw band: each side moved out by its offset (in
  // when negative, past the raw band's other side only with passRawBand),
  // lower rounded down, upper up, held at the 64-bit limits; where the sides
  // would cross, both are their midpoint rounded down. A raw band with lower
  // above upper is taken with its bounds swapped.
  stream::Band calibratedBand(stream::Band raw) const;

  // calibratedBand, remembered for the observe that follows, which then need
  // not work it out again.
  stream::Band answer(stream::Band raw);

  // Whether a side counts as missed by y, given the band that was answered.
  bool lowerMissed(stream::Band answered, stream::Number y) const;
  bool upperMissed(stream::Band answered, stream::Number y) const;

  // Learns from the number y that followed the raw band: updates both offsets
  // and the scale. The raw band is the same one calibratedBand was given.
  void observe(stream::Band raw, stream::Number y);

  // The state, read only. A miss on a side adds kTicksPerMiss - holdTicks to
  // its ticks, a hold subtracts holdTicks.
  std::int64_t holdTicks() const { return holdTicks_; }  // round(alpha/2 * kTicksPerMiss)
  // Each side's offset, in ticks of 2^-(40 + stepShift) scales.
  std::int64_t lowerTicks() const { return lower_.ticks; }
  std::int64_t upperTicks() const { return upper_.ticks; }
  // The running mean of the spread (0 before any number); the answer uses
  // max(1, scale).
  double scale() const { return scale_; }
  // The numbers observed, counted up to the warm-up's numbers.
  std::int64_t observed() const { return observed_; }

 private:
  struct SideTracker {
    std::int64_t ticks = 0;  // the offset is ticks 2^-(40 + stepShift) scales
  };

  friend std::optional<BandCalibrator> makeBandCalibrator(double coverage, int stepShift,
                                                          SideLimits limits, Warmup warmup,
                                                          ScaleRule scaleRule);
  friend struct HandSetState;
  friend bool isSound(const BandCalibrator& state, const BandCalibrator& made);
  friend void clearPadding(BandCalibrator& state);

  double sideScale() const;
  double sideDistance(const SideTracker& side, double warmup, double scale) const;
  void track(SideTracker& side, bool missed) const;

  // The fields keep this order and these types: adaptband saves them as
  // bytes, and a change of what the bytes mean needs a new state layout.
  std::int64_t holdTicks_ = 0;  // round(alpha/2 * kTicksPerMiss)
  int stepShift_ = kDefaultStepShift;
  double tickOffset_ = 0x1p-43;  // the offset of one tick in scales, 2^-(40 + stepShift)
  SideLimits limits_;
  Warmup warmup_;
  ScaleRule scaleRule_;
  std::int64_t observed_ = 0;  // numbers observed, counted up to warmup.numbers
  SideTracker lower_;
  SideTracker upper_;
  double scale_ = 0;     // the running mean; the answer uses max(1, scale)
  bool scaled_ = false;  // whether a number has been observed
  // The last band given by answer, for observe to reuse.
  bool answered_ = false;
  stream::Band lastRaw_;
  stream::Band lastAnswer_;
};
static_assert(std::is_trivially_copyable_v<BandCalibrator>, "a calibrator is saved as its bytes");

// A calibrator aiming at this coverage, with a step of 2^-stepShift
// scales, these limits, this warm-up and this scale rule; nothing unless
// 0 < coverage < 1, 0 <= stepShift <= kLargestStepShift, 1 <= each limit
// <= kLargestLimit, 1 <= boost <= kLargestBoost, 0 <= numbers <=
// kLongestWarmup and 0 <= widthShare <= 1. A smaller step answers steadier
// bands and follows changes more slowly; a smaller step or a wider limit
// lets the bound allow more misses. The scale rule does not enter the bound.
std::optional<BandCalibrator> makeBandCalibrator(double coverage, int stepShift = kDefaultStepShift,
                                                 SideLimits limits = {}, Warmup warmup = {},
                                                 ScaleRule scaleRule = {});

// Whether a calibrator filled from bytes (a saved state) is one that answer
// and observe reach from made, as far as its bytes tell: made's settings,
// each bool a bool, the numbers observed within the warm-up's, each side's
// ticks within the range the bound's proof keeps them in, and the band
// remembered the one its raw band calibrates to. Such a state keeps the
// bound, and answers without undefined behaviour, whatever its doubles.
// Reads bytes first: asking is defined for any bytes.
// Sets the bytes between the fields of state (its padding) to zeros, its
// fields kept: a program that saves a calibrator as bytes saves the same
// bytes for the same numbers.
void clearPadding(BandCalibrator& state);

bool isSound(const BandCalibrator& state, const BandCalibrator& made);

}  // namespace conformal

#endif  // CONFORMAL_BAND_CALIBRATOR_H_
