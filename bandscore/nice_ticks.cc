/*
 * Picks a round tick step for a range and widens the range outward to multiples of that step, so
 * the marks enclose all the data.
 */
#include "bandscore/nice_ticks.h"

#include <cmath>

namespace bandscore {

double niceStep(double lo, double hi, int count, double minStep) {
  const double rough = (hi - lo) / static_cast<double>(count < 1 ? 1 : count);
  // Negated so that a flat range, or one that is not a number, also gets minStep and a zero never
  // reaches log10.
  if (!(rough > minStep)) return minStep;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    const double step = factor * power;
    if (step >= rough * (1.0 - 1e-12)) return step;
  }
  return 10.0 * power;
}

Ticks niceTicks(double lo, double hi, int count, double minStep) {
  Ticks ticks;
  if (hi < lo) hi = lo;
  ticks.step = niceStep(lo, hi, count, minStep);
  ticks.first = std::floor(lo / ticks.step) * ticks.step;
  ticks.last = std::ceil(hi / ticks.step) * ticks.step;
  if (ticks.last == ticks.first) ticks.last = ticks.first + ticks.step;
  const double parts = std::round((ticks.last - ticks.first) / ticks.step);
  for (double i = 0; i <= parts && i <= 1000; i += 1.0) {
    ticks.marks.push_back(ticks.first + i * ticks.step);
  }
  return ticks;
}

}  // namespace bandscore
