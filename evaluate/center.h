// The point forecasts the reference bands are centered on: the last value,
// and Holt's linear exponential smoothing with fixed smoothing constants.
#ifndef EVALUATE_CENTER_H_
#define EVALUATE_CENTER_H_

#include <cstddef>

#include "stream/number.h"

namespace evaluate {

enum class CenterKind { lastValue, holt };

// Holt's smoothing constants: the level takes half of each surprise, the
// trend a tenth of each change of level.
constexpr double kHoltLevelWeight = 0.5;
constexpr double kHoltTrendWeight = 0.1;

struct Center {
  CenterKind kind = CenterKind::lastValue;
  std::size_t seen = 0;  // numbers observed
  double level = 0.0;    // the last value, or Holt's level
  double trend = 0.0;    // Holt's trend; 0 for the last value
};

Center makeCenter(CenterKind kind);

// The forecast of the next number; 0 before any number was seen.
double forecast(const Center& center);

// Takes y into the center. Holt starts with level y and trend 0, then
//   level' = a y + (1 - a)(level + trend)
//   trend' = b (level' - level) + (1 - b) trend
// with a = kHoltLevelWeight, b = kHoltTrendWeight.
void observe(Center& center, stream::Number y);

}  // namespace evaluate

#endif  // EVALUATE_CENTER_H_
