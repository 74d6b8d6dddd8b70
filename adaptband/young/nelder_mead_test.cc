/*
 * Runs the simplex search on functions whose minimum is known: a smooth bowl, a curved valley, a
 * sum of absolute values cut short by the evaluation cap, and a function that is not finite on
 * parts of its line. Together they exercise both ways the search can stop and its ordering of
 * values that are not finite.
 */
#include "adaptband/young/nelder_mead.h"

#include <gtest/gtest.h>

#include <cmath>

namespace adaptband {
namespace {

// Coordinates not listed stay 0. The count is not checked, so give at most kMostSearchDimensions
// values.
SearchPoint pointOf(std::initializer_list<double> values) {
  SearchPoint x;
  int i = 0;
  for (double v : values) x[i++] = v;
  return x;
}

TEST(NelderMead, FindsTheMinimumOfABowl) {
  auto bowl = [](const SearchPoint& x) {
    return (x[0] - 1) * (x[0] - 1) + 2 * (x[1] + 2) * (x[1] + 2) + 3 * (x[2] - 0.5) * (x[2] - 0.5);
  };
  SearchLimits limits;
  limits.mostEvaluations = 2000;
  limits.tolerance = 1e-14;
  const SearchResult found = nelderMead(bowl, pointOf({0, 0, 0}), pointOf({1, 1, 1}), 3, limits);
  EXPECT_NEAR(found.x[0], 1, 1e-5);
  EXPECT_NEAR(found.x[1], -2, 1e-5);
  EXPECT_NEAR(found.x[2], 0.5, 1e-5);
  EXPECT_LT(found.value, 1e-9);
}

TEST(NelderMead, FollowsRosenbrocksValley) {
  auto rosenbrock = [](const SearchPoint& x) {
    return 100 * (x[1] - x[0] * x[0]) * (x[1] - x[0] * x[0]) + (1 - x[0]) * (1 - x[0]);
  };
  SearchLimits limits;
  limits.mostEvaluations = 5000;
  limits.tolerance = 1e-16;
  const SearchResult found =
      nelderMead(rosenbrock, pointOf({-1.2, 1}), pointOf({0.5, 0.5}), 2, limits);
  EXPECT_NEAR(found.x[0], 1, 1e-3);
  // Along the valley x[1] = x[0]^2, so an error of 1e-3 in x[0] near 1 becomes about 2e-3 here.
  EXPECT_NEAR(found.x[1], 1, 2e-3);
}

TEST(NelderMead, StopsAtItsEvaluationCap) {
  int calls = 0;
  auto counted = [&](const SearchPoint& x) {
    ++calls;
    double sum = 0;
    for (int i = 0; i < 10; ++i) sum += std::fabs(x[i] - i);
    return sum;
  };
  SearchLimits limits;
  limits.mostEvaluations = 50;
  // Only a spread of exactly 0 could now stop the search before the cap.
  limits.tolerance = 0;
  SearchPoint step;
  for (int i = 0; i < 10; ++i) step[i] = 1;
  const SearchResult found = nelderMead(counted, SearchPoint(), step, 10, limits);
  EXPECT_EQ(found.evaluations, calls);
  EXPECT_GE(calls, 50);
  // The cap is tested between steps. A step begun at 49 evaluations that reflects, contracts and
  // shrinks makes 1 + 1 + 10 more, ending at 61.
  EXPECT_LE(calls, 50 + 10 + 1);
}

TEST(NelderMead, TakesValuesThatAreNotFiniteAsWorst) {
  // Undefined (NaN) left of 0, infinite right of 3: the minimum at 2 lies between.
  auto walled = [](const SearchPoint& x) {
    if (x[0] < 0) return std::nan("");
    if (x[0] > 3) return HUGE_VAL;
    return (x[0] - 2) * (x[0] - 2);
  };
  SearchLimits limits;
  limits.tolerance = 1e-14;
  // The second vertex starts at 0.5 - 1 = -0.5, where the value is NaN; ranked worst, it is
  // reflected to 1.5, inside the walls.
  const SearchResult found = nelderMead(walled, pointOf({0.5}), pointOf({-1}), 1, limits);
  EXPECT_NEAR(found.x[0], 2, 1e-5);
  EXPECT_TRUE(std::isfinite(found.value));
}

}  // namespace
}  // namespace adaptband
