// ExpertBand: the band around one center, calibrated on its own: a lower
// and an upper offset tracked online as quantiles of the center's errors,
// in units of a running scale of those errors, so that the band follows the
// volatility as it changes. It needs no guarantee (the answer is calibrated
// again as a whole); it gives each center a band to be scored by.
#ifndef ADAPT_EXPERT_BAND_H_
#define ADAPT_EXPERT_BAND_H_

#include "adapt/running_scale.h"

namespace adapt {

struct ExpertBand {
  double scaleWeight = kScaleWeight;  // how fast the scale follows the errors
  RunningScale scale;                 // of the center's errors
  double lowerQuantile = 0;           // offsets in scales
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
// The scale follows the errors with this weight on the newest.
ExpertBand makeExpertBand(double halfMiscoverage, double scaleWeight);

Offsets offsets(const ExpertBand& band, double center);

// Whether dy, the new number less the last, is a jump for this center:
// beyond kJump scales of its errors.
bool isJump(const ExpertBand& band, double center, double dy);

// Learns from dy: each side's quantile moves by kQuantileStep (miss - half
// miscoverage), held within [0, kLargestQuantile]; then the scale takes the error.
void update(ExpertBand& band, double center, double dy, double halfMiscoverage);

}  // namespace adapt

#endif  // ADAPT_EXPERT_BAND_H_
