/*
 * Raises the radius after a miss and lowers it after a hit; q may fall below zero, and only
 * trackerRadius cuts it off there.
 */
#include "evaluate/quantile_tracker.h"

namespace evaluate {

QuantileTracker makeQuantileTracker(double alpha, double rate, std::size_t recent) {
  return QuantileTracker{alpha, rate, 0.0, RollingWindow(recent)};
}

double trackerRadius(const QuantileTracker& tracker) { return tracker.q > 0.0 ? tracker.q : 0.0; }

void observe(QuantileTracker& tracker, double score, bool missed) {
  tracker.recent.push(score);
  const double eta = tracker.rate * (tracker.recent.largest() - tracker.recent.smallest());
  // With alpha 0.1 and eta 5, a miss adds 4.5 and a hit takes away 0.5.
  tracker.q += eta * ((missed ? 1.0 : 0.0) - tracker.alpha);
}

}  // namespace evaluate
