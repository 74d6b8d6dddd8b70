// Conformal quantile tracking, the proportional part of conformal PID
// control (Angelopoulos, Candes and Tibshirani, 2023): the radius q around
// the center moves by
//   q_{t+1} = q_t + eta_t (err_t - alpha)
// with a step that follows the scale of the scores,
//   eta_t = lr * (largest - smallest of the latest scores).
// The band answered has radius max(q, 0).
#ifndef EVALUATE_QUANTILE_TRACKER_H_
#define EVALUATE_QUANTILE_TRACKER_H_

#include <cstddef>

#include "evaluate/rolling_window.h"

namespace evaluate {

constexpr double kTrackerRate = 0.1;         // lr
constexpr std::size_t kTrackerRecent = 100;  // scores that set the step

struct QuantileTracker {
  double alpha;  // the target share of misses, 1 - P
  double rate;   // lr
  double q;      // the tracked radius, from 0
  RollingWindow recent;
};

QuantileTracker makeQuantileTracker(double alpha, double rate = kTrackerRate,
                                    std::size_t recent = kTrackerRecent);

double trackerRadius(const QuantileTracker& tracker);

// Takes the absolute residual of y_t and whether the band missed it; the
// step eta_t is set by the latest scores, this one included.
void observe(QuantileTracker& tracker, double score, bool missed);

}  // namespace evaluate

#endif  // EVALUATE_QUANTILE_TRACKER_H_
