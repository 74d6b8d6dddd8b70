// The starting state of an ETS model from the first numbers of a history,
// by the classic heuristic (Hyndman et al. 2008, section 2.6.1): the seasons
// from a classical decomposition of the first whole cycles (up to
// kInitialCycles), by a centred moving average of one period; the level and
// trend from a least-squares line through the first max(10, 2m) numbers
// with the season taken out (the level alone: their mean). The fit then
// moves this state with the parameters.
#ifndef ADAPTBAND_YOUNG_ETS_INITIAL_H_
#define ADAPTBAND_YOUNG_ETS_INITIAL_H_

#include "adaptband/young/ets_model.h"

namespace adaptband {

// Cycles of the decomposition at most, and the numbers of the line at least.
constexpr int kInitialCycles = 3;
constexpr int kInitialLineNumbers = 10;

// The state before y[0], for a form whose season (if any) has at least two
// whole cycles in y[0..n-1], n >= 1. A multiplicative season asks positive
// numbers; where the moving average is not positive it falls back to an
// additive decomposition turned into ratios around 1.
EtsState initialState(const EtsForm& form, const double* y, int n);

}  // namespace adaptband

#endif  // ADAPTBAND_YOUNG_ETS_INITIAL_H_
