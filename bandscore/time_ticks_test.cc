/*
 * Checks marks and labels together: each case runs timeTicks, hands the chosen step on to
 * timeTickLabel and compares the texts, so a wrong step, mark or cut shows up. A second test
 * covers an axis with equal ends.
 */
#include "bandscore/time_ticks.h"

#include <gtest/gtest.h>

namespace bandscore {
namespace {

TEST(TimeTicks, RoundStepsAtMultiplesWithinTheAxis) {
  struct Case {
    double lo;
    double hi;
    double step;
    std::vector<std::string> labels;
  };
  const double day = 86400;
  const double jan1 = 1704067200;  // 2024-01-01T00:00:00Z
  // In the second case 3600 / 600 is exactly 6 and both ends are multiples, hence seven marks. In
  // the fourth, multiples of 7 days count from the epoch, a Thursday, so the marks fall on
  // Thursdays and not on January 1.
  const Case cases[] = {
      {jan1 + 5,
       jan1 + 33,
       5,
       {"00:00:05", "00:00:10", "00:00:15", "00:00:20", "00:00:25", "00:00:30"}},
      {jan1,
       jan1 + 3600,
       600,
       {"2024-01-01 00:00", "2024-01-01 00:10", "2024-01-01 00:20", "2024-01-01 00:30",
        "2024-01-01 00:40", "2024-01-01 00:50", "2024-01-01 01:00"}},
      {jan1 + 100,
       jan1 + 3 * day,
       43200,
       {"2024-01-01 12:00", "2024-01-02 00:00", "2024-01-02 12:00", "2024-01-03 00:00",
        "2024-01-03 12:00", "2024-01-04 00:00"}},
      {jan1, jan1 + 30 * day, 7 * day, {"2024-01-04", "2024-01-11", "2024-01-18", "2024-01-25"}},
      // Beyond weeks, round numbers of days since the epoch: day 19800 is 2024-03-18.
      {jan1, jan1 + 365 * day, 100 * day, {"2024-03-18", "2024-06-26", "2024-10-04"}},
  };
  for (const Case& c : cases) {
    const Ticks ticks = timeTicks(c.lo, c.hi);
    EXPECT_EQ(ticks.first, c.lo);
    EXPECT_EQ(ticks.last, c.hi);
    // The minus binds tighter than the shift, so a failure prints the span.
    EXPECT_EQ(ticks.step, c.step) << c.hi - c.lo;
    std::vector<std::string> labels;
    for (double mark : ticks.marks) {
      EXPECT_GE(mark, c.lo);
      EXPECT_LE(mark, c.hi);
      labels.push_back(timeTickLabel(mark, ticks.step));
    }
    EXPECT_EQ(labels, c.labels) << c.hi - c.lo;
  }
}

TEST(TimeTicks, OneTimeSpansASecondEachSide) {
  const Ticks ticks = timeTicks(100, 100);
  EXPECT_EQ(ticks.first, 99);
  EXPECT_EQ(ticks.last, 101);
  EXPECT_EQ(ticks.marks, std::vector<double>{100});
}

}  // namespace
}  // namespace bandscore
