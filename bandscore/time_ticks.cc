/*
 * Picks a step from the axis's span, lays marks on the multiples of that step, and cuts each label
 * to the precision the same step needs, so labels must be asked for with the step of their own
 * ticks.
 */
#include "bandscore/time_ticks.h"

#include <cmath>
#include <cstdio>

#include "scoring/time_value.h"

namespace bandscore {

namespace {

constexpr double kMinute = 60;
constexpr double kHour = 3600;
constexpr double kDay = 86400;

// The round steps up to a week; beyond, round numbers of days.
constexpr double kSteps[] = {
    1,        2,           5,           10,           15,           30,
    kMinute,  2 * kMinute, 5 * kMinute, 10 * kMinute, 15 * kMinute, 30 * kMinute,
    kHour,    2 * kHour,   3 * kHour,   6 * kHour,    12 * kHour,   kDay,
    2 * kDay, 7 * kDay};

// The steps ascend, so the first that fits is the finest: a span of 3600 gives 600, as 3600 / 600
// = 6. Spans over 42 days pass the table.
double timeStep(double span) {
  for (double step : kSteps) {
    if (span / step <= kTimeMarks) return step;
  }
  return niceStep(0, span / kDay, kTimeMarks, 1) * kDay;
}

}  // namespace

Ticks timeTicks(double lo, double hi) {
  Ticks ticks;
  // Negated so that a NaN bound ends here too.
  if (!(hi > lo)) {
    ticks.first = lo - 1;
    ticks.last = lo + 1;
    ticks.step = 1;
    ticks.marks = {lo};
    return ticks;
  }
  ticks.first = lo;
  ticks.last = hi;
  ticks.step = timeStep(hi - lo);
  for (double mark = std::ceil(lo / ticks.step) * ticks.step; mark <= hi; mark += ticks.step) {
    ticks.marks.push_back(mark);
  }
  return ticks;
}

std::string timeTickLabel(double seconds, double step) {
  std::string text = scoring::utcText(seconds);
  if (text.empty()) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", seconds);
    return buffer;
  }
  // Index 10 is the separator between date and time.
  text[10] = ' ';
  if (step >= kDay) return text.substr(0, 10);
  if (step >= kMinute) return text.substr(0, 16);
  return text.substr(11);
}

}  // namespace bandscore
