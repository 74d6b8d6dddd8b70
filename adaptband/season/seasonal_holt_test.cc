/*
 * Checks a Holt state that is fed differences, first as a plain Holt and then with a season set
 * from what it has seen. The Taken helper holds the state beside the history of differences, since
 * changePeriod needs that history and the state does not store it. Each update must go through the
 * helper, or the two fall out of step and a period would be set from the wrong numbers. Forecasts
 * are relative to the last number, so the tests add it back before comparing.
 */
#include "adaptband/season/seasonal_holt.h"

#include <gtest/gtest.h>

#include <vector>

namespace adaptband {
namespace {

// The differences taken so far, as a PeriodFinder keeps them for
// changePeriod.
struct Taken {
  SeasonalHolt holt;
  std::vector<double> differences;  // oldest first
  void update(double dy, bool jumped) {
    adaptband::update(holt, dy, jumped);
    differences.push_back(dy);
  }
  // Turns the history round: differences 3, 4, 7 become 7, 4, 3, with zeros after them. At most
  // kLongestPeriod are copied.
  void setPeriod(int period) {
    double newestFirst[kLongestPeriod] = {};
    for (std::size_t k = 0; k < differences.size() && k < kLongestPeriod; ++k) {
      newestFirst[k] = differences[differences.size() - 1 - k];
    }
    changePeriod(holt, period, newestFirst);
  }
};

TEST(SeasonalHolt, ASeasonSetFromTheLastPeriodForecastsItExactly) {
  const std::vector<double> pattern = {0, 10, 0, -10, 5};  // period 5, mean 1
  for (int period : {0, 5}) {
    Taken taken;
    double last = pattern[0];
    int t = 1;
    // Starts at 1 because the first number has no difference. Nine differences are taken, enough
    // for a period of 5.
    for (; t < 2 * 5; ++t) {  // two periods, as a plain Holt
      const double y = pattern[static_cast<std::size_t>(t % 5)];
      taken.update(y - last, false);
      last = y;
    }
    taken.setPeriod(period);
    for (; t < 40; ++t) {
      const double y = pattern[static_cast<std::size_t>(t % 5)];
      // With period 0 the loop makes no forecast check; that round only shows that no season is
      // set.
      if (period == 5) {
        EXPECT_NEAR(last + forecast(taken.holt), y, 1e-9) << "t " << t;
      }
      taken.update(y - last, false);
      last = y;
    }
    EXPECT_EQ(taken.holt.period, period);
  }
}

// After ten differences a period of 12 leaves the state without a season, while 10, equal to the
// number seen, is accepted.
TEST(SeasonalHolt, APeriodLongerThanTheNumbersSeenIsRefused) {
  Taken taken;
  for (int t = 0; t < 10; ++t) taken.update(1, false);
  taken.setPeriod(12);
  EXPECT_EQ(taken.holt.period, 0);
  taken.setPeriod(10);
  EXPECT_EQ(taken.holt.period, 10);
}

TEST(SeasonalHolt, AJumpMovesTheLevelAndKeepsTheSeason) {
  Taken taken;
  const std::vector<double> pattern = {0, 30, 0, -30};
  double last = 0;
  for (int t = 1; t < 12; ++t) {
    taken.update(pattern[static_cast<std::size_t>(t % 4)] - last, false);
    last = pattern[static_cast<std::size_t>(t % 4)];
  }
  taken.setPeriod(4);
  // t = 12: the pattern shifted up by 1000.
  taken.update(1000 + pattern[0] - last, true);
  // The next forecast should be 30, the step from pattern[0] to pattern[1], without the 1000 of
  // the jump in it.
  last = 1000 + pattern[0];
  EXPECT_DOUBLE_EQ(last + forecast(taken.holt), 1000 + pattern[1]);
}

}  // namespace
}  // namespace adaptband
