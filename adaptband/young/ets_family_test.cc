/*
 * Checks the family's size and restrictions, the rules on which histories a form may be fitted to,
 * the choice by AICc and the weights. The first two use fixed tables and need no fitting. The
 * others run chooseEts on simulated series and look at the winner, the order of the fits or the
 * kinds of form that remain. Their seeds and sizes are fixed, so a change in a result points to a
 * change in the code.
 */
#include "adaptband/young/ets_family.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

// The predicate of the same name in ets_family.cc is in an unnamed namespace and cannot be called
// from here.
bool isMultiplicative(const EtsForm& form) {
  return form.error == ErrorKind::multiplicative || form.season == SeasonKind::multiplicative;
}

TEST(EtsFamily, FormsAsEtsRestrictsThem) {
  EtsForm forms[kMostEtsForms];
  EXPECT_EQ(familyForms(12, forms), 15);
  for (int i = 0; i < 15; ++i) {
    EXPECT_FALSE(forms[i].error == ErrorKind::additive &&
                 forms[i].season == SeasonKind::multiplicative)
        << name(forms[i]);
  }
  EXPECT_EQ(familyForms(1, forms), 6);
  // A period past the longest one supported acts like no period, leaving the six forms without a
  // season.
  EXPECT_EQ(familyForms(kLongestEtsPeriod + 1, forms), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(forms[i].season, SeasonKind::none);
}

TEST(EtsFamily, WhichFormsFitAHistory) {
  std::vector<double> positive(40, 5.0);
  std::vector<double> withZero = positive;
  // One zero in forty numbers is enough to rule out the multiplicative forms.
  withZero[17] = 0;
  std::vector<double> withNegative = positive;
  withNegative[3] = -2;
  struct Case {
    EtsForm form;
    const std::vector<double>* y;
    // May be less than the vector's size, so that one vector serves for several history lengths.
    int n;
    bool fits;
  };
  const EtsForm ann = formOf(ErrorKind::additive, TrendKind::none, SeasonKind::none);
  const EtsForm mnn = formOf(ErrorKind::multiplicative, TrendKind::none, SeasonKind::none);
  const EtsForm aaa12 = formOf(ErrorKind::additive, TrendKind::additive, SeasonKind::additive, 12);
  const EtsForm mnm4 =
      formOf(ErrorKind::multiplicative, TrendKind::none, SeasonKind::multiplicative, 4);
  // The pairs around a limit matter most: 23 against 24 numbers for two cycles of 12, and 5
  // against 6 for the plain form, whose 3 parameters need 3 numbers more.
  const Case cases[] = {
      {ann, &withNegative, 40, true},  {mnn, &positive, 40, true},   {mnn, &withZero, 40, false},
      {mnn, &withNegative, 40, false}, {mnm4, &withZero, 40, false}, {mnm4, &positive, 40, true},
      {aaa12, &positive, 23, false},  // fewer than two whole cycles
      {aaa12, &positive, 24, true},   // 17 parameters and 3 to spare
      {mnm4, &positive, 8, false},    // two cycles, but 8 parameters
      {ann, &positive, 5, false},      {ann, &positive, 6, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitsHistory(c.form, c.y->data(), c.n), c.fits) << name(c.form) << " n " << c.n;
  }
}

TEST(EtsFamily, ChoosesASeasonOnASeasonalSeries) {
  testing::Normal z(11);
  std::vector<double> y;
  // The sine's step is pi / 6, so it repeats every 12 numbers, and 72 numbers hold six cycles. Its
  // swing of 30 is ten times the factor on the noise.
  for (int t = 0; t < 72; ++t) y.push_back(200 + 30 * std::sin(t * 0.5235987755982988) + 3 * z());
  const EtsChoice choice = chooseEts(y.data(), 72, 12);
  ASSERT_GT(choice.count, 0);
  EXPECT_NE(choice.fits[0].model.form.season, SeasonKind::none) << name(choice.fits[0].model.form);
  // Allows equal neighbours, since ties are kept.
  for (int i = 1; i < choice.count; ++i) EXPECT_LE(choice.fits[i - 1].aicc, choice.fits[i].aicc);
}

TEST(EtsFamily, ChoosesNoSeasonOnARandomWalk) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    const std::vector<double> y = testing::randomWalk(96, 500, 5, seed);
    // Period 12 is offered and eight cycles are there, so seasonal forms do compete. They lose
    // only if AICc charges enough for their extra 12 parameters, gamma and 11 starting seasons.
    const EtsChoice choice = chooseEts(y.data(), 96, 12);
    ASSERT_GT(choice.count, 0);
    EXPECT_EQ(choice.fits[0].model.form.season, SeasonKind::none)
        << name(choice.fits[0].model.form) << " seed " << seed;
  }
}

TEST(EtsFamily, NoMultiplicativeFormOnNumbersAtOrBelowZero) {
  // The walk has to reach zero or below for this to show anything, as multiplicative forms are
  // allowed on positive numbers. Additive forms remain in any case, so the choice is not empty.
  std::vector<double> y = testing::randomWalk(48, 0, 5, 9);
  const EtsChoice choice = chooseEts(y.data(), 48, 4);
  ASSERT_GT(choice.count, 0);
  for (int i = 0; i < choice.count; ++i) EXPECT_FALSE(isMultiplicative(choice.fits[i].model.form));
}

TEST(EtsFamily, AiccWeightsSumToOneAndFallWithTheAicc) {
  const std::vector<double> y = testing::randomWalk(64, 300, 4, 5);
  const EtsChoice choice = chooseEts(y.data(), 64, 4);
  double weights[3];
  // Needs at least three successful fits. The weights are scaled over these three alone, not over
  // the whole choice.
  ASSERT_EQ(aiccWeights(choice, 3, weights), 3);
  EXPECT_NEAR(weights[0] + weights[1] + weights[2], 1, 1e-15);
  EXPECT_GE(weights[0], weights[1]);
  EXPECT_GE(weights[1], weights[2]);
  // The common divisor cancels in a ratio, which leaves the exponential of half the AICc gap.
  EXPECT_NEAR(weights[1] / weights[0], std::exp(-(choice.fits[1].aicc - choice.fits[0].aicc) / 2),
              1e-12);
}

}  // namespace
}  // namespace adaptband
