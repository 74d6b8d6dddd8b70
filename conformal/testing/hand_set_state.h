// HandSetState: for tests only, a calibrator's learned state set by hand
// (each side's offset, the scale, the count of numbers observed), for the
// states no short stream reaches: an offset at its limit, a large scale
// before a single number, a warm-up half gone. Programs change a calibrator
// only by answer and observe.
#ifndef CONFORMAL_TESTING_HAND_SET_STATE_H_
#define CONFORMAL_TESTING_HAND_SET_STATE_H_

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
};

}  // namespace conformal

#endif  // CONFORMAL_TESTING_HAND_SET_STATE_H_
