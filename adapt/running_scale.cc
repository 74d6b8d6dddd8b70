#include "adapt/running_scale.h"

#include <algorithm>
#include <cmath>

namespace adapt {

void addMagnitude(RunningScale& scale, double x, double weight) {
  const double magnitude = std::fabs(x);
  if (!scale.started) {
    scale.mean = magnitude;
    scale.started = true;
  } else {
    const double capped = std::min(magnitude, kScaleCap * divisor(scale));
    scale.mean += weight * (capped - scale.mean);
  }
  if (scale.mean < kScaleFloor) scale.mean = 0;
}

double divisor(const RunningScale& scale) { return std::max(1.0, scale.mean); }

}  // namespace adapt
