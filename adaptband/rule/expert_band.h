// ExpertBand: the band around one center, calibrated on its own: a lower
// and an upper offset tracked online as quantiles of the center's errors,
// in units of a running scale of those errors, so that the band follows the
// volatility as it changes. It needs no guarantee (the answer is calibrated
// again as a whole); it gives each center a band to be scored by.
#ifndef ADAPTBAND_RULE_EXPERT_BAND_H_
#define ADAPTBAND_RULE_EXPERT_BAND_H_

#include <algorithm>
#include <cmath>

#include "adaptband/numeric/running_scale.h"
#include "adaptband/rule/config.h"

namespace adaptband {

// The numbers are whole and a band answers whole bounds, each the nearest
// to its side: a number within half a unit beyond a side is inside the
// answer. A side counts a miss only beyond that, so that the bands hold
// their coverage as answered, not of the real interval (on integers a few
// units apart, the rounding alone covered 3 to 6 points more than asked).
constexpr double kMissSlack = 0.5;

struct ExpertBand {
  double scaleWeight = config::kScaleWeight;  // how fast the scale follows the errors
  double scaleCap = config::kScaleCap;        // and how much of a lone large one it takes
  RunningScale scale;                         // of the center's errors
  double lowerQuantile = 0;                   // offsets in scales
  double upperQuantile = 0;
};

// Offsets from the last number: the band for the next one is
// [last + lower, last + upper].
struct Offsets {
  double lower = 0;
  double upper = 0;
};

// A band whose offsets start at the quantiles a normal law of errors would
// have, for miscoverage 2 halfMiscoverage split evenly between the sides.
// The scale follows the errors with this weight on the newest, each capped
// at scaleCap times the scale.
ExpertBand makeExpertBand(double halfMiscoverage, double scaleWeight, double scaleCap);

inline Offsets offsets(const ExpertBand& band, double center) {
  return {center - band.lowerQuantile * band.scale.mean,
          center + band.upperQuantile * band.scale.mean};
}

// Whether dy, the new number less the last, is a jump for this center:
// beyond kJump of the scale of its errors.
inline bool isJump(const RunningScale& scale, double center, double dy) {
  return scale.started && std::fabs(dy - center) > config::kJump * divisor(scale);
}

inline bool isJump(const ExpertBand& band, double center, double dy) {
  return isJump(band.scale, center, dy);
}

// Learns from dy, given the offsets the band answered: each side's quantile
// moves by kQuantileStep (miss - half miscoverage), a miss beyond the side
// by more than kMissSlack, held within [0, kLargestQuantile]; then the
// scale takes the error. Inline: it runs for every band on every number.
inline void update(ExpertBand& band, Offsets answered, double center, double dy,
                   double halfMiscoverage) {
  const double lowerMiss = dy < answered.lower - kMissSlack ? 1.0 : 0.0;
  const double upperMiss = dy > answered.upper + kMissSlack ? 1.0 : 0.0;
  band.lowerQuantile += config::kQuantileStep * (lowerMiss - halfMiscoverage);
  band.upperQuantile += config::kQuantileStep * (upperMiss - halfMiscoverage);
  band.lowerQuantile = std::max(0.0, std::min(config::kLargestQuantile, band.lowerQuantile));
  band.upperQuantile = std::max(0.0, std::min(config::kLargestQuantile, band.upperQuantile));
  addMagnitude(band.scale, dy - center, band.scaleWeight, band.scaleCap);
}

inline void update(ExpertBand& band, double center, double dy, double halfMiscoverage) {
  update(band, offsets(band, center), center, dy, halfMiscoverage);
}

}  // namespace adaptband

#endif  // ADAPTBAND_RULE_EXPERT_BAND_H_
