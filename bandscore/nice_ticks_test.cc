/*
 * Checks the step choice with exact values, then the axis built on it, including a range of no
 * width.
 */
#include "bandscore/nice_ticks.h"

#include <gtest/gtest.h>

namespace bandscore {
namespace {

struct StepCase {
  double lo, hi;
  int count;
  double expected;
};

TEST(NiceTicks, StepsAreOneTwoOrFiveTimesAPowerOfTen) {
  // 0 to 101 in 10 parts needs 10.1 each, just above 10, so the step is 20; 5 to 5 has no width
  // and gets the minimum of 1.
  const StepCase cases[] = {
      {0, 100, 10, 10},  {0, 95, 10, 10},     {0, 101, 10, 20},
      {0, 1500, 8, 200}, {-3, 1234, 5, 500},  {0, 7, 10, 1},
      {5, 5, 8, 1},      {0, 3e6, 6, 500000}, {-9.2e18, 9.2e18, 8, 5e18},
  };
  for (const StepCase& c : cases) {
    EXPECT_EQ(niceStep(c.lo, c.hi, c.count, 1.0), c.expected) << c.lo << " " << c.hi;
  }
}

TEST(NiceTicks, AxisCoversTheRangeOnMultiplesOfTheStep) {
  const Ticks ticks = niceTicks(-3, 1234, 5, 1.0);
  EXPECT_EQ(ticks.step, 500);
  EXPECT_EQ(ticks.first, -500);
  EXPECT_EQ(ticks.last, 1500);
  EXPECT_EQ(ticks.marks, (std::vector<double>{-500, 0, 500, 1000, 1500}));
}

TEST(NiceTicks, AFlatRangeStillGetsAnAxis) {
  const Ticks ticks = niceTicks(42, 42, 8, 1.0);
  EXPECT_EQ(ticks.first, 42);
  EXPECT_EQ(ticks.last, 43);
  EXPECT_EQ(ticks.marks.size(), 2u);
}

}  // namespace
}  // namespace bandscore
