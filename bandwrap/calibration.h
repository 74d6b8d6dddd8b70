// The calibration bandwrap puts on its child's bands: the shared
// BandCalibrator, set for a child whose band may be anything, far too wide,
// far too narrow or lying beside the numbers. A side may pass the raw
// band's other side, so that a band beside the numbers can move onto them;
// a side is held at its 64-bit limit only 8 scales out, so that a narrow
// band that misses by far reaches the width it needs before it becomes the
// whole range; the step is a quarter scale, and the offsets count 8 times
// their distance at the first number, fading to plain by the 438th, so that
// short streams are calibrated early. The bound then allows
// 2 (8 * 4 + 1) = 66 misses beyond (1 - P) T, for every child and stream.
#ifndef BANDWRAP_CALIBRATION_H_
#define BANDWRAP_CALIBRATION_H_

#include <optional>

#include "conformal/band_calibrator.h"

namespace bandwrap {

constexpr int kStepShift = 2;
constexpr conformal::SideLimits kSideLimits{8, 2, true};
constexpr conformal::Warmup kWarmup{8, 500};

// Nothing unless 0 < coverage < 1.
inline std::optional<conformal::BandCalibrator> makeCalibrator(double coverage) {
  return conformal::makeBandCalibrator(coverage, kStepShift, kSideLimits, kWarmup);
}

}  // namespace bandwrap

#endif  // BANDWRAP_CALIBRATION_H_
