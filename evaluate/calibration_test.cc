// The update of each reference calibration, step by step, against cases
// worked by hand.
#include <gtest/gtest.h>

#include <vector>

#include "evaluate/aci.h"
#include "evaluate/quantile_tracker.h"
#include "evaluate/residual_quantiles.h"

namespace evaluate {
namespace {

// One observation and what the rule holds after it.
struct Step {
  double score;
  bool missed;
  double level;   // alpha_t for ACI, q for the tracker
  double radius;  // the radius answered next
};

TEST(Aci, StepsWorkedByHand) {
  // alpha 0.5, gamma 0.1, the last 3 scores; radius = the
  // ceil((n + 1)(1 - alpha_t))-th smallest score.
  const Step steps[] = {
      {4.0, false, 0.55, 4.0},  // {4}: rank ceil(2 * 0.45) = 1
      {2.0, false, 0.60, 4.0},  // {2, 4}: rank ceil(3 * 0.4) = 2
      {8.0, true, 0.55, 4.0},   // {2, 4, 8}: rank ceil(4 * 0.45) = 2
      {6.0, false, 0.60, 6.0},  // 2 leaves: {4, 6, 8}, rank ceil(4 * 0.4) = 2
      {1.0, true, 0.55, 6.0},   // 4 leaves; {1, 6, 8}: rank 2
  };
  Aci aci = makeAci(0.5, 0.1, 3);
  EXPECT_EQ(aciRadius(aci), 0.0);  // no score yet
  int t = 0;
  for (const Step& step : steps) {
    observe(aci, step.score, step.missed);
    EXPECT_NEAR(aci.alphaNow, step.level, 1e-12) << "step " << t;
    EXPECT_EQ(aciRadius(aci), step.radius) << "step " << t;
    ++t;
  }
}

// The level leaves [0, 1]: below 0 the radius is the largest score kept (the
// infinite radius, clipped); at 1 and above it is 0.
struct ExtremeCase {
  double alpha;
  double gamma;
  std::vector<Step> steps;
};

TEST(Aci, LevelOutsideZeroToOne) {
  const ExtremeCase cases[] = {
      {0.1, 0.5, {{5.0, true, -0.35, 5.0}, {3.0, true, -0.8, 5.0}, {9.0, false, -0.75, 9.0}}},
      {0.9, 0.5, {{5.0, false, 1.35, 0.0}, {3.0, true, 1.3, 0.0}}},
  };
  for (const ExtremeCase& c : cases) {
    Aci aci = makeAci(c.alpha, c.gamma, 10);
    for (const Step& step : c.steps) {
      observe(aci, step.score, step.missed);
      EXPECT_NEAR(aci.alphaNow, step.level, 1e-12);
      EXPECT_EQ(aciRadius(aci), step.radius) << "alpha_t " << aci.alphaNow;
    }
  }
}

TEST(QuantileTracker, StepsWorkedByHand) {
  // alpha 0.1, lr 0.1, the step set by the last 3 scores (this one
  // included): q += 0.1 * (largest - smallest) * (err - 0.1).
  const Step steps[] = {
      {10.0, true, 0.0, 0.0},   // {10}: step 0
      {30.0, true, 1.8, 1.8},   // {10, 30}: step 2, q = 2 * 0.9
      {20.0, false, 1.6, 1.6},  // {10, 20, 30}: step 2, q = 1.8 - 0.2
      {50.0, true, 4.3, 4.3},   // {20, 30, 50}: step 3, q = 1.6 + 2.7
      {50.0, false, 4.0, 4.0},  // 30 leaves: {20, 50, 50}, step 3, q = 4.3 - 0.3
      {50.0, false, 4.0, 4.0},  // {50, 50, 50}: step 0
  };
  QuantileTracker tracker = makeQuantileTracker(0.1, 0.1, 3);
  EXPECT_EQ(trackerRadius(tracker), 0.0);
  int t = 0;
  for (const Step& step : steps) {
    observe(tracker, step.score, step.missed);
    EXPECT_NEAR(tracker.q, step.level, 1e-12) << "step " << t;
    EXPECT_NEAR(trackerRadius(tracker), step.radius, 1e-12) << "step " << t;
    ++t;
  }
}

TEST(QuantileTracker, NegativeLevelAnswersRadiusZero) {
  QuantileTracker tracker = makeQuantileTracker(0.5, 0.1, 10);
  observe(tracker, 0.0, false);
  observe(tracker, 10.0, false);  // step 1: q = -0.5
  EXPECT_NEAR(tracker.q, -0.5, 1e-12);
  EXPECT_EQ(trackerRadius(tracker), 0.0);
}

// The quantiles after each residual: Q_p = the ceil(n p)-th smallest.
struct ResidualStep {
  double residual;
  double lower;  // Q_{alpha/2}
  double upper;  // Q_{1 - alpha/2}
};

TEST(ResidualQuantiles, StepsWorkedByHand) {
  // alpha 0.5: Q_0.25 and Q_0.75 of the last 4 residuals.
  const ResidualStep steps[] = {
      {-3.0, -3.0, -3.0},  // {-3}
      {5.0, -3.0, 5.0},    // {-3, 5}: ranks 1 and 2
      {1.0, -3.0, 5.0},    // {-3, 1, 5}: ranks 1 and 3
      {-1.0, -3.0, 1.0},   // {-3, -1, 1, 5}: ranks 1 and 3
      {7.0, -1.0, 5.0},    // -3 leaves: {-1, 1, 5, 7}
  };
  ResidualQuantiles quantiles = makeResidualQuantiles(0.5, 4);
  EXPECT_EQ(residualQuantile(quantiles, 0.25), 0.0);
  int t = 0;
  for (const ResidualStep& step : steps) {
    observe(quantiles, step.residual);
    EXPECT_EQ(residualQuantile(quantiles, 0.25), step.lower) << "step " << t;
    EXPECT_EQ(residualQuantile(quantiles, 0.75), step.upper) << "step " << t;
    ++t;
  }
}

TEST(ResidualQuantiles, RankOfAProductJustAboveAWholeNumber) {
  // 1000 * (1 - (1 - 0.9) / 2) is a hair above 950 in doubles: rank 950.
  ResidualQuantiles quantiles = makeResidualQuantiles(0.1, 1000);
  for (int r = 1; r <= 1000; ++r) observe(quantiles, static_cast<double>(r));
  const double alpha = 1.0 - 0.9;
  EXPECT_EQ(residualQuantile(quantiles, alpha / 2.0), 50.0);
  EXPECT_EQ(residualQuantile(quantiles, 1.0 - alpha / 2.0), 950.0);
}

}  // namespace
}  // namespace evaluate
