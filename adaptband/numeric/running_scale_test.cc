#include "adaptband/numeric/running_scale.h"

#include <gtest/gtest.h>

#include <vector>

namespace adaptband {
namespace {

TEST(RunningScale, StartsAsAPlainMeanThenWeighsTheNewest) {
  const struct {
    std::vector<double> xs;
    double weight;
    double mean;
  } cases[] = {
      {{-3}, 1.0 / 32, 3},           {{2, -4}, 1.0 / 32, 3},  // weight 1/2 for the second
      {{2, 4, -6}, 1.0 / 32, 4},      // and 1/3 for the third: the plain mean
      {{2, 4, 6, 8}, 0.5, 6.25},      // a weight above 1/n wins: 3, 4.5, 6.25
      {{1, 1000}, 1.0 / 32, 8.5},     // capped at 16 means: 1 + (16 - 1) / 2
      {{0.5, 1000}, 1.0 / 32, 8.25},  // the cap counts a mean below 1 as 1
      {{0.01}, 1.0 / 32, 0},          // no distance between whole numbers
      {{4, 0, 0, 0}, 1.0 / 32, 1},
  };
  for (const auto& c : cases) {
    RunningScale scale;
    for (double x : c.xs) addMagnitude(scale, x, c.weight);
    EXPECT_DOUBLE_EQ(scale.mean, c.mean) << c.xs.size() << " values, first " << c.xs[0];
  }
}

TEST(RunningScale, CapIsAChoice) {
  for (double cap : {2.0, 8.0, 16.0}) {
    RunningScale scale;
    addMagnitude(scale, 10, 1.0 / 32, cap);
    addMagnitude(scale, 1e9, 1.0 / 32, cap);  // weight 1/2: halfway to the cap
    EXPECT_DOUBLE_EQ(scale.mean, 10 + (cap * 10 - 10) / 2) << cap;
  }
}

TEST(RunningScale, DivisorIsAtLeastOne) {
  RunningScale scale;
  EXPECT_EQ(divisor(scale), 1);
  addMagnitude(scale, 0.25);
  EXPECT_EQ(divisor(scale), 1);
  addMagnitude(scale, 1e6);  // capped at 16
  EXPECT_EQ(divisor(scale), (0.25 + 16) / 2);
}

}  // namespace
}  // namespace adaptband
