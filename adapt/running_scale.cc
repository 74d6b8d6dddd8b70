#include "adapt/running_scale.h"

#include <algorithm>
#include <cmath>

namespace adapt {
namespace {

// Past this many magnitudes the count stops: every weight in use is larger.
constexpr double kSteadyCount = 1 << 16;

}  // namespace

void addMagnitude(RunningScale& scale, double x, double weight) {
  const double magnitude = std::fabs(x);
  if (scale.count < kSteadyCount) scale.count += 1;
  if (!scale.started) {
    scale.mean = magnitude;
    scale.started = true;
  } else {
    const double capped = std::min(magnitude, kScaleCap * divisor(scale));
    scale.mean += std::max(weight, 1 / scale.count) * (capped - scale.mean);
  }
  if (scale.mean < kScaleFloor) scale.mean = 0;
}

double divisor(const RunningScale& scale) { return std::max(1.0, scale.mean); }

}  // namespace adapt
