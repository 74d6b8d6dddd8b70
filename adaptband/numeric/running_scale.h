// RunningScale: a running mean of magnitudes, robust to a lone huge value and
// free of units: each new magnitude is capped at a multiple of the mean
// before it enters, so a jump of 10^15 in a stream of units raises the mean
// by a bounded factor per number, while a lasting change of scale is
// followed within a few dozen numbers.
#ifndef ADAPTBAND_NUMERIC_RUNNING_SCALE_H_
#define ADAPTBAND_NUMERIC_RUNNING_SCALE_H_

#include <algorithm>
#include <cmath>

#include "adaptband/numeric/config.h"
#include "stream/loaded_bytes.h"

namespace adaptband {

struct RunningScale {
  double mean = 0;
  bool started = false;
  bool warm = false;  // once 1 / count is below the weight, which then rules
  double count = 0;   // magnitudes added while warming up
};

// The weight of the newest magnitude and the cap in means are
// config::kScaleWeight and config::kScaleCap unless given (a mean below 1
// counts as 1 for the cap: the numbers are whole); a mean below
// config::kScaleFloor is taken as 0.

// The mean, at least 1: a divisor.
inline double divisor(const RunningScale& scale) { return std::max(1.0, scale.mean); }

// Adds the magnitude |x|, capped at cap means, with this weight (kScaleWeight
// unless given), or 1 / n for the n-th magnitude while that is larger: the
// mean starts as the plain mean of the first magnitudes. Inline: it runs for every band on
// every number.
inline void addMagnitude(RunningScale& scale, double x, double weight = config::kScaleWeight,
                         double cap = config::kScaleCap) {
  const double magnitude = std::fabs(x);
  if (!scale.started) {
    scale.mean = magnitude;
    scale.started = true;
    scale.count = 1;
  } else {
    const double capped = std::min(magnitude, cap * divisor(scale));
    double w = weight;
    if (!scale.warm) {
      // 1 / count while it is the larger: a division only while warming up.
      scale.count += 1;
      scale.warm = weight * scale.count >= 1;
      if (!scale.warm) w = 1 / scale.count;
    }
    scale.mean += w * (capped - scale.mean);
  }
  if (scale.mean < config::kScaleFloor) scale.mean = 0;
}

// Whether a scale filled from bytes (a saved one) holds bools that are
// bools; its doubles may be any (a count only ever divides).
inline bool isSound(const RunningScale& scale) {
  return stream::holdsBool(scale.started) && stream::holdsBool(scale.warm);
}

}  // namespace adaptband

#endif  // ADAPTBAND_NUMERIC_RUNNING_SCALE_H_
