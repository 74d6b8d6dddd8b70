// The marks of a time axis (--time): round steps of seconds, minutes,
// hours and days, each mark labelled by its UTC date and time, as much of
// it as the step needs.
#ifndef BANDSCORE_TIME_TICKS_H_
#define BANDSCORE_TIME_TICKS_H_

#include <string>

#include "bandscore/nice_ticks.h"

namespace bandscore {

// Marks at most about this many: a label of a date and a time is wide.
constexpr int kTimeMarks = 6;

// An axis from lo to hi (seconds since the epoch), not widened to round
// times; the marks within it at the multiples of the step. An axis of one
// time spans a second each side of it.
Ticks timeTicks(double lo, double hi);

// The label of a mark: "2024-01-31" for steps of days, "2024-01-31 12:30"
// for steps of minutes and hours, "12:30:15" for steps of seconds.
std::string timeTickLabel(double seconds, double step);

}  // namespace bandscore

#endif  // BANDSCORE_TIME_TICKS_H_
