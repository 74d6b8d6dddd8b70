/*
 * Checks a Holt state whose period is set by setPeriod from the state alone, with no history
 * passed in by the test. Each case first runs the state without a season, then sets a period and
 * looks at the forecasts or at the period kept. Differences go in and forecasts come out relative
 * to the last number, so each loop tracks that number itself.
 */
#include "adaptband/seasonal_holt.h"

#include <gtest/gtest.h>

#include <vector>

namespace adaptband {
namespace {

TEST(SeasonalHolt, ASeasonSetFromTheLastPeriodForecastsItExactly) {
  const std::vector<double> pattern = {0, 10, 0, -10, 5};  // period 5, mean 1
  for (int period : {0, 5}) {
    SeasonalHolt holt;
    double last = pattern[0];
    int t = 1;
    for (; t < 2 * 5; ++t) {  // two periods, as a plain Holt
      const double y = pattern[static_cast<std::size_t>(t % 5)];
      update(holt, y - last, false);
      last = y;
    }
    setPeriod(holt, period);
    for (; t < 40; ++t) {
      const double y = pattern[static_cast<std::size_t>(t % 5)];
      if (period == 5) {
        // The pattern repeats without noise, so from t = 10 on the error should stay at rounding
        // level through six more cycles.
        EXPECT_NEAR(last + forecast(holt), y, 1e-9) << "t " << t;
      }
      update(holt, y - last, false);
      last = y;
    }
    EXPECT_EQ(holt.period, period);
  }
}

TEST(SeasonalHolt, APeriodLongerThanTheNumbersSeenIsRefused) {
  SeasonalHolt holt;
  for (int t = 0; t < 10; ++t) update(holt, 1, false);
  setPeriod(holt, 12);
  // A refused period leaves the earlier value, here 0, in place.
  EXPECT_EQ(holt.period, 0);
  setPeriod(holt, 10);
  EXPECT_EQ(holt.period, 10);
}

TEST(SeasonalHolt, AJumpMovesTheLevelAndKeepsTheSeason) {
  SeasonalHolt holt;
  const std::vector<double> pattern = {0, 30, 0, -30};
  double last = 0;
  // Eleven differences, so a period of 4 can be set; the last number is then pattern[3], which is
  // -30.
  for (int t = 1; t < 12; ++t) {
    update(holt, pattern[static_cast<std::size_t>(t % 4)] - last, false);
    last = pattern[static_cast<std::size_t>(t % 4)];
  }
  setPeriod(holt, 4);
  // t = 12: the pattern shifted up by 1000.
  update(holt, 1000 + pattern[0] - last, true);
  // The jump was 1030, from -30 to 1000. A season that survived it puts the next number 30 above
  // the last.
  last = 1000 + pattern[0];
  EXPECT_DOUBLE_EQ(last + forecast(holt), 1000 + pattern[1]);
}

}  // namespace
}  // namespace adaptband
