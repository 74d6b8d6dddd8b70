/*
 * Checks the fit from the inside out: the criterion against sums worked by hand, the AICc against
 * its formula, and the whole search on simulated series with known parameters. Further cases
 * compare the search with its own starting point and run it twice for identical bits. The last one
 * tests the initial state the search begins from, using noiseless series whose level, trend and
 * seasons can be recovered almost exactly.
 */
#include "adaptband/young/ets_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "adaptband/young/ets_initial.h"
#include "adaptband/young/testing/simulated.h"

namespace adaptband {
namespace {

EtsForm formOf(ErrorKind error, TrendKind trend, SeasonKind season, int period = 1) {
  EtsForm form;
  form.error = error;
  form.trend = trend;
  form.season = season;
  form.period = period;
  return form;
}

// Stricter than ==, which treats 0 and -0 as equal.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(EtsFit, CriterionByHand) {
  EtsParameters p;
  p.alpha = 0.5;
  EtsState s;
  s.level = 10;
  const double y[] = {12, 8};
  double squares = 0;
  EtsState end;
  // Errors 2 and -3 around forecasts 10 and 11.
  const EtsForm additive = formOf(ErrorKind::additive, TrendKind::none, SeasonKind::none);
  // With alpha 0.5 the level goes from 10 to 11 after the error of 2, and to 9.5 after the error
  // of -3; the squares are 4 + 9 = 13.
  EXPECT_DOUBLE_EQ(etsCriterion(additive, p, s, y, 2, &end, &squares), 2 * std::log(13.0));
  EXPECT_DOUBLE_EQ(squares, 13);
  EXPECT_DOUBLE_EQ(end.level, 9.5);
  const EtsForm relative = formOf(ErrorKind::multiplicative, TrendKind::none, SeasonKind::none);
  // The relative errors are 2 / 10 and -3 / 11, and the logs are those of the two forecasts, 10
  // and 11.
  EXPECT_DOUBLE_EQ(etsCriterion(relative, p, s, y, 2, nullptr, &squares),
                   2 * std::log(0.04 + 9.0 / 121) + 2 * (std::log(10.0) + std::log(11.0)));
  // A forecast at or below 0 has no relative error.
  s.level = -1;
  EXPECT_TRUE(std::isinf(etsCriterion(relative, p, s, y, 2, nullptr, nullptr)));
}

TEST(EtsFit, AiccCountsEveryParameter) {
  EtsParameters p;
  p.alpha = 0.5;
  EtsState s;
  s.level = 10;
  // Six numbers and three parameters leave n - k - 1 = 2, so the small-sample term of the AICc is
  // finite and large enough to notice.
  const double y[] = {12, 8, 11, 9, 10, 12};
  const EtsForm form = formOf(ErrorKind::additive, TrendKind::none, SeasonKind::none);
  const EtsFit fit = evaluateEts(form, p, s, y, 6);
  ASSERT_TRUE(fit.fitted);
  EXPECT_EQ(fit.parameters, 3);  // alpha, the level, the variance
  const double n = 6, k = 3;
  double squares = 0;
  etsCriterion(form, p, s, y, 6, nullptr, &squares);
  const double minusTwo = n * std::log(squares / n) + n * (1 + std::log(6.283185307179586));
  EXPECT_NEAR(fit.minusTwoLogLikelihood, minusTwo, 1e-12);
  EXPECT_NEAR(fit.aicc, minusTwo + 2 * k + 2 * k * (k + 1) / (n - k - 1), 1e-12);
  EXPECT_DOUBLE_EQ(fit.model.sigma2, squares / (n - k));
}

struct Recovery {
  EtsForm form;
  // The braces below give alpha, beta, gamma and phi in that order.
  EtsParameters truth;
  // In the units of the form's own error: 0.0004 is a relative error of 0.02, or about 2 at a
  // level of 100.
  double sigma2;
  double tolerance;  // on alpha and gamma
};

TEST(EtsFit, RecoversTheParametersOfASimulatedSeries) {
  const Recovery cases[] = {
      {formOf(ErrorKind::additive, TrendKind::none, SeasonKind::none), {0.3, 0, 0, 1}, 1, 0.1},
      {formOf(ErrorKind::additive, TrendKind::none, SeasonKind::none), {0.8, 0, 0, 1}, 1, 0.1},
      {formOf(ErrorKind::additive, TrendKind::none, SeasonKind::additive, 4),
       {0.3, 0, 0.2, 1},
       1,
       0.15},
      {formOf(ErrorKind::multiplicative, TrendKind::none, SeasonKind::none),
       {0.5, 0, 0, 1},
       0.0004,
       0.1},
  };
  for (const Recovery& c : cases) {
    EtsModel model;
    model.form = c.form;
    model.parameters = c.truth;
    model.sigma2 = c.sigma2;
    model.state.level = 100;
    // The seasons sum to 0, as decode makes additive seasons do; otherwise part of them would have
    // to be taken up by the level.
    const double seasons[4] = {5, -3, 1, -3};
    for (int i = 0; i < 4; ++i) model.state.season[i] = seasons[i];
    const std::vector<double> y = testing::simulate(model, 256, 20240101);
    const EtsFit fit = fitEts(c.form, y.data(), 256);
    ASSERT_TRUE(fit.fitted) << name(c.form);
    EXPECT_TRUE(withinUsualBounds(c.form, fit.model.parameters));
    EXPECT_NEAR(fit.model.parameters.alpha, c.truth.alpha, c.tolerance) << name(c.form);
    EXPECT_NEAR(fit.model.parameters.gamma, c.truth.gamma, c.tolerance) << name(c.form);
    // The variance is compared as a ratio because the cases differ widely in scale.
    EXPECT_NEAR(fit.model.sigma2 / c.sigma2, 1, 0.3) << name(c.form);
  }
}

TEST(EtsFit, TheSearchImprovesOnItsStart) {
  EtsModel model;
  model.form = formOf(ErrorKind::additive, TrendKind::damped, SeasonKind::additive, 12);
  model.parameters = {0.2, 0.05, 0.1, 0.9};
  model.sigma2 = 4;
  model.state.level = 50;
  model.state.trend = 1;
  for (int i = 0; i < 12; ++i) model.state.season[i] = 10 * std::sin(i * 0.5235987755982988);
  const std::vector<double> y = testing::simulate(model, 72, 7);
  // The same values that startingParameters gives a damped form with a season, so atStart is the
  // likelihood where the search begins. They must follow any change there, or the comparison loses
  // its meaning.
  EtsParameters start;
  start.alpha = 0.1;
  start.beta = 0.01;
  start.gamma = 0.045;
  start.phi = 0.97;
  const EtsFit atStart =
      evaluateEts(model.form, start, initialState(model.form, y.data(), 72), y.data(), 72);
  const EtsFit fit = fitEts(model.form, y.data(), 72);
  ASSERT_TRUE(fit.fitted);
  EXPECT_LT(fit.minusTwoLogLikelihood, atStart.minusTwoLogLikelihood);
  // The form has 17 dimensions, so the cap of 1500 applies. fitEts counts one more pass after the
  // search, and the margin of 32 leaves room for it.
  EXPECT_LE(fit.evaluations, kMostEvaluations + 32);
}

TEST(EtsFit, SameNumbersSameFitBitForBit) {
  const std::vector<double> y = testing::randomWalk(96, 1000, 10, 3);
  const EtsForm form = formOf(ErrorKind::multiplicative, TrendKind::damped, SeasonKind::none);
  // Both fits get the same input, so a difference in any bit would mean that something besides the
  // input affects the result.
  const EtsFit a = fitEts(form, y.data(), 96);
  const EtsFit b = fitEts(form, y.data(), 96);
  ASSERT_TRUE(a.fitted);
  EXPECT_TRUE(sameBits(a.aicc, b.aicc));
  EXPECT_TRUE(sameBits(a.model.sigma2, b.model.sigma2));
  EXPECT_TRUE(sameBits(a.model.parameters.alpha, b.model.parameters.alpha));
  EXPECT_TRUE(sameBits(a.model.parameters.phi, b.model.parameters.phi));
  EXPECT_TRUE(sameBits(a.model.state.level, b.model.state.level));
  EXPECT_TRUE(sameBits(a.model.state.trend, b.model.state.trend));
  EXPECT_EQ(a.evaluations, b.evaluations);
}

TEST(EtsInitial, SeasonsOfTheFirstCyclesAndALine) {
  // A line 100 + 2t with a season of period 4 summing to 0.
  const double season[4] = {6, -2, 0, -4};
  std::vector<double> y;
  // Time starts at 1, so the level expected at time 0 is 100 and season[0] belongs to the first
  // number. The series opens 108, 102, 106, 104.
  for (int t = 1; t <= 16; ++t) y.push_back(100 + 2 * t + season[(t - 1) % 4]);
  const EtsForm form = formOf(ErrorKind::additive, TrendKind::additive, SeasonKind::additive, 4);
  const EtsState s = initialState(form, y.data(), 16);
  for (int p = 0; p < 4; ++p) EXPECT_NEAR(s.season[p], season[p], 1e-9) << p;
  EXPECT_NEAR(s.level, 100, 1e-9);
  EXPECT_NEAR(s.trend, 2, 1e-9);
  // The first number to be filtered must meet season 0.
  EXPECT_EQ(s.next, 0);

  // Ratios around 1 for a multiplicative season, without a trend.
  std::vector<double> z;
  // The ratios average 1, so the level is the plain mean of a cycle: 60, 45, 55 and 40 give 50.
  const double ratio[4] = {1.2, 0.9, 1.1, 0.8};
  for (int t = 0; t < 12; ++t) z.push_back(50 * ratio[t % 4]);
  const EtsForm ratios =
      formOf(ErrorKind::multiplicative, TrendKind::none, SeasonKind::multiplicative, 4);
  const EtsState r = initialState(ratios, z.data(), 12);
  for (int p = 0; p < 4; ++p) EXPECT_NEAR(r.season[p], ratio[p], 1e-9) << p;
  EXPECT_NEAR(r.level, 50, 1e-9);
}

}  // namespace
}  // namespace adaptband
