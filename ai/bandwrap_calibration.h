// The calibration bandwrap puts on its child's bands: the shared
// BandCalibrator, with limits for a child whose band may be anything, far
// too narrow or lying beside the numbers. A side may pass the raw band's
// other side, so that a band beside the numbers can move onto them; a side
// is held at its 64-bit limit only 5 scales out, so that a narrow band
// that misses by far reaches the needed width before it becomes the whole
// range. With these limits and the default step the bound allows 82 misses
// beyond (1 - P) T.
#ifndef AI_BANDWRAP_CALIBRATION_H_
#define AI_BANDWRAP_CALIBRATION_H_

#include <optional>

#include "conformal/band_calibrator.h"

namespace bandwrap {

constexpr conformal::SideLimits kSideLimits{5, 2, true};

// Nothing unless 0 < coverage < 1.
inline std::optional<conformal::BandCalibrator> makeCalibrator(double coverage) {
  return conformal::makeBandCalibrator(coverage, conformal::kDefaultStepShift, kSideLimits);
}

}  // namespace bandwrap

#endif  // AI_BANDWRAP_CALIBRATION_H_
