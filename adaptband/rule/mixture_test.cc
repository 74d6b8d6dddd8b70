/*
 * Checks the interval score and the weights drawn from the sums of scores, with expected values
 * worked out from the formulas, the floor of 1 added to each sum included.
 */
#include "adaptband/rule/mixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace adaptband {
namespace {

// At alpha 0.1 the penalty is 20 a unit: 7 lies 2 beyond the side at 5 and costs 40 on top of the
// width of 10. A value on a side costs nothing extra.
TEST(Mixture, IntervalScore) {
  const struct {
    double lower, upper, y, alpha, score;
  } cases[] = {
      {-5, 5, 0, 0.1, 10},  {-5, 5, 5, 0.1, 10}, {-5, 5, 7, 0.1, 10 + 20 * 2},
      {-5, 5, -6, 0.1, 30}, {0, 0, 3, 0.5, 12},  {2, 2, 2, 0.01, 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(intervalScore(c.lower, c.upper, c.y, c.alpha), c.score)
        << c.lower << " " << c.upper << " " << c.y;
  }
}

TEST(Mixture, WeighsByTheRatioToTheBestLossToThePower32) {
  Mixture mixture;
  double scores[kExperts];
  double handicaps[kExperts];
  for (int i = 0; i < kExperts; ++i) scores[i] = 99, handicaps[i] = 1;
  scores[1] = 9.9 * 1.01 - 1;  // with the floor of 1: 1% worse than band 0
  scores[0] = 9.9 - 1;
  // The sums start at 0, so the discount does not show and band 2 ends at 148.5.
  handicaps[2] = 1.5;
  addScores(mixture, scores, handicaps, 1);
  EXPECT_DOUBLE_EQ(mixture.losses[0], 8.9);
  EXPECT_DOUBLE_EQ(mixture.losses[2], 99 * 1.5);

  bool all[kExperts];
  for (bool& use : all) use = true;
  double w[kExperts];
  weights(mixture, all, w);
  double total = 0;
  for (double weight : w) total += weight;
  EXPECT_NEAR(total, 1, 1e-12);
  EXPECT_NEAR(w[1] / w[0], std::pow(1 / 1.01, 32), 1e-9);
  // Band 3 has the ratio 9.9/100, whose 32nd power is about 7e-33.
  EXPECT_LT(w[3], 1e-30);
}

TEST(Mixture, OnlyTheBandsInUseWeigh) {
  Mixture mixture;
  for (int i = 0; i < kExperts; ++i) mixture.losses[i] = i;
  bool inUse[kExperts] = {};
  // The bands not in use have the lower losses: they must weigh 0 all the same.
  inUse[2] = inUse[3] = true;
  double w[kExperts];
  weights(mixture, inUse, w);
  for (int i = 0; i < kExperts; ++i) {
    if (!inUse[i]) {
      EXPECT_EQ(w[i], 0) << i;
    }
  }
  EXPECT_NEAR(w[2] + w[3], 1, 1e-12);
  EXPECT_NEAR(w[3] / w[2], std::pow(3.0 / 4.0, 32), 1e-12);

  // w still holds the weights from above, so this also shows that they are overwritten with zeros.
  bool none[kExperts] = {};
  weights(mixture, none, w);
  for (double weight : w) EXPECT_EQ(weight, 0);
}

}  // namespace
}  // namespace adaptband
