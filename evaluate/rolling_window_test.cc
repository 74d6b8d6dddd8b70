/*
 * Tests the window from outside, through its sizes and order statistics, in two ways. A table
 * gives short runs of pushes with the sorted values expected after the last one, including equal
 * values and a capacity of 0. A longer run compares the window after every push with a plain sort
 * of the latest values.
 */
#include "evaluate/rolling_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace evaluate {
namespace {

// After the pushes, the window's values in sorted order.
struct WindowCase {
  std::size_t capacity;
  std::vector<double> pushes;
  std::vector<double> sorted;
};

TEST(RollingWindow, KeepsTheLatestValuesSorted) {
  const WindowCase cases[] = {
      {3, {5.0}, {5.0}},
      {3, {5.0, 1.0, 3.0}, {1.0, 3.0, 5.0}},
      {3, {5.0, 1.0, 3.0, 4.0}, {1.0, 3.0, 4.0}},            // 5 leaves first
      {3, {5.0, 1.0, 3.0, 4.0, 9.0, 0.0}, {0.0, 4.0, 9.0}},  // then 1, then 3
      {2, {2.0, 2.0, 2.0, 7.0}, {2.0, 7.0}},                 // one of equal values leaves
      {1, {4.0, -1.0}, {-1.0}},
      {0, {4.0, -1.0}, {-1.0}},  // capacity held at 1
  };
  for (const WindowCase& c : cases) {
    RollingWindow window(c.capacity);
    for (double x : c.pushes) window.push(x);
    ASSERT_EQ(window.size(), c.sorted.size()) << c.pushes.size() << " pushes";
    for (std::size_t k = 1; k <= c.sorted.size(); ++k) {
      EXPECT_EQ(window.orderStatistic(k), c.sorted[k - 1]) << "k " << k;
    }
    EXPECT_EQ(window.smallest(), c.sorted.front());
    EXPECT_EQ(window.largest(), c.sorted.back());
  }
}

TEST(RollingWindow, LongRunMatchesARecount) {
  RollingWindow window(7);
  std::vector<double> all;
  for (int t = 0; t < 200; ++t) {
    // 37 and 23 share no factor, so the values run through -11 to 11 in mixed order (-11, 3, -6,
    // ...) and repeat only after 23 pushes.
    const double x = static_cast<double>((t * 37) % 23) - 11.0;
    window.push(x);
    all.push_back(x);
    // Until more than 7 values exist all of them are taken, since end() - 7 would otherwise point
    // before the start.
    std::vector<double> last(all.size() > 7 ? all.end() - 7 : all.begin(), all.end());
    std::sort(last.begin(), last.end());
    ASSERT_EQ(window.size(), last.size());
    for (std::size_t k = 1; k <= last.size(); ++k) ASSERT_EQ(window.orderStatistic(k), last[k - 1]);
  }
}

}  // namespace
}  // namespace evaluate
