/*
 * Forecasts the next number from a running level and trend, where the first number only sets the
 * level and Holt's smoothing starts with the second.
 */
#include "evaluate/centre.h"

namespace evaluate {

Centre makeCentre(CentreKind kind) {
  Centre centre;
  centre.kind = kind;
  return centre;
}

double forecast(const Centre& centre) { return centre.level + centre.trend; }

void observe(Centre& centre, stream::Number y) {
  const double value = static_cast<double>(y);
  if (centre.kind == CentreKind::lastValue || centre.seen == 0) {
    centre.level = value;
  } else {
    const double previous = centre.level;
    const double a = kHoltLevelWeight;
    const double b = kHoltTrendWeight;
    // Must precede the trend update, which reads the new level.
    centre.level = a * value + (1.0 - a) * (previous + centre.trend);
    centre.trend = b * (centre.level - previous) + (1.0 - b) * centre.trend;
  }
  ++centre.seen;
}

}  // namespace evaluate
