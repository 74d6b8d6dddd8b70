// HandSetState: for tests only, a calibrator's learned state set by hand
// (each side's offset, the scale, the count of numbers observed), for the
// states no short stream reaches: an offset at its limit, a large scale
// before a single number, a warm-up half gone; and where its fields lie,
// for tests of a state damaged in its bytes. Programs change a calibrator
// only by answer and observe.
#ifndef CONFORMAL_TESTING_HAND_SET_STATE_H_
#define CONFORMAL_TESTING_HAND_SET_STATE_H_

#include <cstddef>
#include <cstdint>

#include "conformal/band_calibrator.h"

namespace conformal {

struct HandSetState {
  std::int64_t lowerTicks = 0;
  std::int64_t upperTicks = 0;
  double scale = 0;
  std::int64_t observed = 0;

  // The calibrator with this state, its settings (coverage, step, limits,
  // warm-up, scale rule) kept; its scale taken as observed, and no answer
  // remembered.
  BandCalibrator appliedTo(BandCalibrator calibrator) const {
    calibrator.lower_.ticks = lowerTicks;
    calibrator.upper_.ticks = upperTicks;
    calibrator.scale_ = scale;
    calibrator.scaled_ = true;
    calibrator.observed_ = observed;
    calibrator.answered_ = false;
    return calibrator;
  }

  // Where, within a calibrator's bytes, its settings and its state lie: for
  // tests that damage them as a faulty file would.
  struct Places {
    std::size_t holdTicks, stepShift, tickOffset, widen, passRawBand, boost, observed, lowerTicks,
        upperTicks, scaled, answered, lastAnswer;
  };
  static Places placesIn(const BandCalibrator& c) {
    const auto at = [&c](const void* field) {
      return static_cast<std::size_t>(static_cast<const char*>(field) -
                                      reinterpret_cast<const char*>(&c));
    };
    return {at(&c.holdTicks_),    at(&c.stepShift_),          at(&c.tickOffset_),
            at(&c.limits_.widen), at(&c.limits_.passRawBand), at(&c.warmup_.boost),
            at(&c.observed_),     at(&c.lower_.ticks),        at(&c.upper_.ticks),
            at(&c.scaled_),       at(&c.answered_),           at(&c.lastAnswer_)};
  }
};

}  // namespace conformal

#endif  // CONFORMAL_TESTING_HAND_SET_STATE_H_
