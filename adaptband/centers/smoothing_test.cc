#include "adaptband/centers/smoothing.h"

#include <gtest/gtest.h>

#include <vector>

namespace adaptband {
namespace {

// Feeds the numbers' differences; returns the forecast of the next number.
template <typename Center>
double forecastAfter(Center center, const std::vector<double>& numbers,
                     const std::vector<bool>& jumps = {}) {
  for (std::size_t i = 1; i < numbers.size(); ++i) {
    const bool jumped = i < jumps.size() && jumps[i];
    update(center, numbers[i] - numbers[i - 1], jumped);
  }
  return numbers.back() + forecast(center);
}

TEST(Level, IsTheMeanSinceTheLastJumpThenSmoothed) {
  Level level;
  level.minRate = 0.25;
  EXPECT_DOUBLE_EQ(forecastAfter(level, {10}), 10);
  EXPECT_DOUBLE_EQ(forecastAfter(level, {10, 12}), 11);
  EXPECT_DOUBLE_EQ(forecastAfter(level, {10, 12, 8}), 10);
  EXPECT_DOUBLE_EQ(forecastAfter(level, {10, 12, 8, 14}), 11);
  // From the fifth number the weight stays at 1/4.
  EXPECT_DOUBLE_EQ(forecastAfter(level, {10, 12, 8, 14, 15}), 11 + (15 - 11) / 4.0);
  // A jump at the third number: the mean starts again there.
  EXPECT_DOUBLE_EQ(forecastAfter(level, {10, 12, 100, 104}, {false, false, true}), 102);
}

TEST(Holt, FollowsALineAndKeepsTheTrendThroughAJump) {
  Holt holt;
  holt.levelRate = 0.2;
  holt.trendRate = 0.05;
  std::vector<double> line;
  for (int t = 0; t < 2000; ++t) line.push_back(7.0 * t - 300);
  EXPECT_NEAR(forecastAfter(holt, line), line.back() + 7, 1e-9);

  for (int t = 1; t < 2000; ++t) update(holt, 7, false);
  update(holt, 5000, true);  // the level restarts at the new number
  EXPECT_DOUBLE_EQ(holt.relative, 0);
  EXPECT_NEAR(forecast(holt), 7, 1e-9);
}

// As the rule calls every center: the difference less the season's step,
// in numbers, and the jump flag, are what the level and Holt learn; the
// difference in scales is not theirs.
template <typename Center>
void learnsThePlainDifference(Center center) {
  Center byUpdate = center;
  const double plains[] = {4, -2.5, 7, 100, 3};
  const bool jumps[] = {false, false, false, true, false};
  for (int i = 0; i < 5; ++i) {
    learn(center, CenterNumber{plains[i], -50 * plains[i], jumps[i]});
    update(byUpdate, plains[i], jumps[i]);
    EXPECT_EQ(plainForecast(center, 8.0), forecast(byUpdate)) << i;
  }
}

TEST(Level, LearnsAsTheRuleCallsEveryCenter) { learnsThePlainDifference(Level{}); }

TEST(Holt, LearnsAsTheRuleCallsEveryCenter) { learnsThePlainDifference(Holt{}); }

TEST(Smoothing, SoundAsMadeWhateverTheFormOfTheCall) {
  Level level;
  EXPECT_TRUE(isSound(level, Level{}));
  level.since = 0;
  EXPECT_FALSE(isSound(level, Level{}));
  Holt holt;
  holt.trendRate *= 2;
  EXPECT_FALSE(isSound(holt, Holt{}));
}

}  // namespace
}  // namespace adaptband
