/*
 * Keeps a one-step forecast as level plus trend; the trend stays 0 for the last value, so one sum
 * serves both kinds.
 */
#include "evaluate/center.h"

namespace evaluate {

Center makeCenter(CenterKind kind) {
  Center center;
  center.kind = kind;
  return center;
}

double forecast(const Center& center) { return center.level + center.trend; }

void observe(Center& center, stream::Number y) {
  const double value = static_cast<double>(y);
  if (center.kind == CenterKind::lastValue || center.seen == 0) {
    center.level = value;
  } else {
    // Saved before the overwrite, since the trend update needs the change of level.
    const double previous = center.level;
    const double a = kHoltLevelWeight;
    const double b = kHoltTrendWeight;
    center.level = a * value + (1.0 - a) * (previous + center.trend);
    center.trend = b * (center.level - previous) + (1.0 - b) * center.trend;
  }
  ++center.seen;
}

}  // namespace evaluate
