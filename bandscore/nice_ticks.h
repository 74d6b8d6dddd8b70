// Tick marks for a plot axis at round numbers: steps of 1, 2 or 5 times a
// power of ten.
#ifndef BANDSCORE_NICE_TICKS_H_
#define BANDSCORE_NICE_TICKS_H_

#include <vector>

namespace bandscore {

struct Ticks {
  double first = 0;  // the axis starts here: a multiple of step at or below lo
  double last = 0;   // and ends here: a multiple of step at or above hi
  double step = 1;
  std::vector<double> marks;  // first, first + step, ..., last
};

// The smallest round step that splits [lo, hi] into at most about `count`
// parts; never below minStep (1 for an axis of whole numbers).
double niceStep(double lo, double hi, int count, double minStep);

Ticks niceTicks(double lo, double hi, int count, double minStep);

}  // namespace bandscore

#endif  // BANDSCORE_NICE_TICKS_H_
