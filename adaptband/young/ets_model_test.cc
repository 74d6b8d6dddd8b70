/*
 * Checks the ETS filter against steps short enough to work out by hand: level alone, trend, damped
 * trend, and both kinds of season. Most of these tests set a state, compare the forecast, update
 * with a number chosen to give a round error, and compare the state or the next forecast. The last
 * ones cover the one-step variance, the parameter bounds, the names and the counts.
 */
#include "adaptband/young/ets_model.h"

#include <gtest/gtest.h>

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

TEST(EtsModel, SimpleSmoothingByHand) {
  const EtsForm form = formOf(ErrorKind::additive, TrendKind::none, SeasonKind::none);
  EtsParameters p;
  p.alpha = 0.5;
  EtsState s;
  s.level = 10;
  EXPECT_DOUBLE_EQ(forecast(form, p, s), 10);
  // e = 12 - 10 = 2, so the level moves half of it, to 11.
  ASSERT_TRUE(update(form, p, s, 12));
  EXPECT_DOUBLE_EQ(forecast(form, p, s), 11);
  // e = 8 - 11 = -3, measured from the updated level: 11 - 1.5 = 9.5.
  ASSERT_TRUE(update(form, p, s, 8));
  EXPECT_DOUBLE_EQ(forecast(form, p, s), 9.5);
}

TEST(EtsModel, TrendAndDampedTrendByHand) {
  EtsParameters p;
  p.alpha = 0.5;
  p.beta = 0.1;
  EtsState s;
  s.level = 10;
  s.trend = 1;
  const EtsForm holt = formOf(ErrorKind::additive, TrendKind::additive, SeasonKind::none);
  // A copy, so that the damped case below starts from the same level 10 and trend 1.
  EtsState a = s;
  EXPECT_DOUBLE_EQ(forecast(holt, p, a), 11);
  ASSERT_TRUE(update(holt, p, a, 13));  // e = 2: l = 11 + 1, b = 1 + 0.2
  EXPECT_DOUBLE_EQ(a.level, 12);
  EXPECT_DOUBLE_EQ(a.trend, 1.2);
  EXPECT_DOUBLE_EQ(forecast(holt, p, a), 13.2);

  const EtsForm damped = formOf(ErrorKind::additive, TrendKind::damped, SeasonKind::none);
  p.phi = 0.9;
  EtsState d = s;
  // phi already applies to the first forecast: 10 + 0.9 * 1.
  EXPECT_DOUBLE_EQ(forecast(damped, p, d), 10.9);
  ASSERT_TRUE(update(damped, p, d, 12.9));  // e = 2: l = 10.9 + 1, b = 0.9 + 0.2
  EXPECT_DOUBLE_EQ(d.level, 11.9);
  EXPECT_DOUBLE_EQ(d.trend, 1.1);
  // The stored trend of 1.1 is damped again when it is used: 0.9 * 1.1 = 0.99.
  EXPECT_DOUBLE_EQ(forecast(damped, p, d), 11.9 + 0.99);
}

TEST(EtsModel, AdditiveSeasonTurnsItsRing) {
  const EtsForm form = formOf(ErrorKind::additive, TrendKind::none, SeasonKind::additive, 2);
  EtsParameters p;
  p.alpha = 0.5;
  p.gamma = 0.2;
  EtsState s;
  s.level = 10;
  s.season[0] = 2;
  s.season[1] = -2;
  EXPECT_DOUBLE_EQ(forecast(form, p, s), 12);
  ASSERT_TRUE(update(form, p, s, 13));  // e = 1
  EXPECT_DOUBLE_EQ(s.level, 10.5);
  // 2 + 0.2 * 1; the other slot keeps its -2.
  EXPECT_DOUBLE_EQ(s.season[0], 2.2);
  EXPECT_EQ(s.next, 1);
  // Slot 1 is now the one in turn: 10.5 - 2.
  EXPECT_DOUBLE_EQ(forecast(form, p, s), 8.5);
  // With no error the level and season stay put, yet the ring must still advance.
  ASSERT_TRUE(update(form, p, s, 8.5));  // e = 0
  EXPECT_EQ(s.next, 0);
  // Back at slot 0, the season learned one period earlier is used: 10.5 + 2.2.
  EXPECT_DOUBLE_EQ(forecast(form, p, s), 12.7);
}

// Written with the relative error eps = e / mu, the same step is the book's
// multiplicative one: l' = T (1 + alpha eps), s' = s (1 + gamma eps).
TEST(EtsModel, MultiplicativeSeasonIsTheRelativeErrorForm) {
  const EtsForm form =
      formOf(ErrorKind::multiplicative, TrendKind::none, SeasonKind::multiplicative, 2);
  EtsParameters p;
  p.alpha = 0.5;
  p.gamma = 0.1;
  EtsState s;
  s.level = 10;
  s.season[0] = 1.2;
  s.season[1] = 0.8;
  EXPECT_DOUBLE_EQ(forecast(form, p, s), 12);
  // In the numbers' units e = 15 - 12 = 3. The code's level, 10 + 0.5 * 3 / 1.2, and season, 1.2 +
  // 0.1 * 3 / 10, come to 11.25 and 1.23, the same as the relative form expected below.
  ASSERT_TRUE(update(form, p, s, 15));  // eps = 0.25
  EXPECT_DOUBLE_EQ(s.level, 10 * (1 + 0.5 * 0.25));
  EXPECT_DOUBLE_EQ(s.season[0], 1.2 * (1 + 0.1 * 0.25));
  EXPECT_DOUBLE_EQ(forecast(form, p, s), 11.25 * 0.8);

  // A season of 0 cannot divide the error: the state is left as it was.
  EtsState zero = s;
  // next is 1 after the one update, so this clears the very slot that the coming step would divide
  // by.
  zero.season[zero.next] = 0;
  const EtsState before = zero;
  // 20 is an ordinary finite number, so the refusal can only come from the zero season.
  EXPECT_FALSE(update(form, p, zero, 20));
  EXPECT_EQ(zero.level, before.level);
  EXPECT_EQ(zero.next, before.next);
}

TEST(EtsModel, OneStepVarianceFollowsTheError) {
  EtsModel model;
  model.form = formOf(ErrorKind::additive, TrendKind::none, SeasonKind::none);
  model.state.level = 50;
  model.sigma2 = 4;
  EXPECT_DOUBLE_EQ(oneStepVariance(model), 4);
  model.form.error = ErrorKind::multiplicative;
  model.sigma2 = 0.01;
  // With neither trend nor season mu is the level, 50, giving 2500 * 0.01 = 25.
  EXPECT_DOUBLE_EQ(oneStepVariance(model), 50 * 50 * 0.01);
}

TEST(EtsModel, UsualBounds) {
  struct Case {
    TrendKind trend;
    SeasonKind season;
    // Listed below in the order alpha, beta, gamma, phi.
    EtsParameters p;
    bool within;
  };
  const Case cases[] = {
      {TrendKind::none, SeasonKind::none, {0.5, 0, 0, 1}, true},
      {TrendKind::none, SeasonKind::none, {1.0, 0, 0, 1}, false},
      {TrendKind::none, SeasonKind::none, {0.0, 0, 0, 1}, false},
      {TrendKind::additive, SeasonKind::none, {0.5, 0.4, 0, 1}, true},
      {TrendKind::additive, SeasonKind::none, {0.5, 0.6, 0, 1}, false},  // beta > alpha
      {TrendKind::none, SeasonKind::additive, {0.5, 0, 0.4, 1}, true},
      {TrendKind::none, SeasonKind::additive, {0.5, 0, 0.6, 1}, false},  // gamma > 1 - alpha
      {TrendKind::damped, SeasonKind::none, {0.5, 0.1, 0, 0.9}, true},
      {TrendKind::damped, SeasonKind::none, {0.5, 0.1, 0, 0.99}, false},
      {TrendKind::damped, SeasonKind::none, {0.5, 0.1, 0, 0.7}, false},
  };
  for (const Case& c : cases) {
    // Period 4 goes to the forms without a season as well; the bounds do not depend on it.
    const EtsForm form = formOf(ErrorKind::additive, c.trend, c.season, 4);
    EXPECT_EQ(withinUsualBounds(form, c.p), c.within)
        << name(form) << " alpha " << c.p.alpha << " beta " << c.p.beta << " gamma " << c.p.gamma
        << " phi " << c.p.phi;
  }
}

TEST(EtsModel, NamesAndCounts) {
  const EtsForm form =
      formOf(ErrorKind::multiplicative, TrendKind::damped, SeasonKind::multiplicative, 12);
  EXPECT_STREQ(name(form), "ETS(M,Ad,M)");
  // alpha, beta, gamma and phi.
  EXPECT_EQ(smoothingCount(form), 4);
  // The level, the trend and 12 - 1 seasons.
  EXPECT_EQ(initialStateCount(form), 13);
  EXPECT_STREQ(name(formOf(ErrorKind::additive, TrendKind::none, SeasonKind::none)), "ETS(A,N,N)");
}

}  // namespace
}  // namespace adaptband
