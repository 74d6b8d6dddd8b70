#include "evaluate/season_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace evaluate {
namespace {

double mean(const std::vector<stream::Number>& x, std::size_t from, std::size_t to,
            std::size_t step = 1) {
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t t = from; t < to; t += step, ++n) sum += static_cast<double>(x[t]);
  return sum / static_cast<double>(n);
}

// The mean absolute difference from a day before: the noise, mostly.
double roughness(const std::vector<stream::Number>& x, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t t = from + 24; t < to; ++t) {
    sum += std::fabs(static_cast<double>(x[t] - x[t - 24]));
  }
  return sum / static_cast<double>(to - from - 24);
}

TEST(SeasonGenerator, SameSeedSameNumbersAndEachItsOwn) {
  for (const SeasonGenerator& generator : seasonGenerators()) {
    const std::vector<stream::Number> a = seasonStream(generator.name, 3000, 5);
    EXPECT_EQ(a.size(), 3000u) << generator.name;
    EXPECT_EQ(a, seasonStream(generator.name, 3000, 5)) << generator.name;
    EXPECT_NE(a, seasonStream(generator.name, 3000, 6)) << generator.name;
  }
  EXPECT_TRUE(seasonStream("nosuch", 10, 1).empty());
}

TEST(SeasonGenerator, DaysAndWeeksShow) {
  // Hourly: the afternoon above the night, the week's first days above its
  // weekend.
  const std::vector<stream::Number> hourly = seasonStream("hourly", 168 * 20, 1);
  double afternoon = 0, night = 0, weekday = 0, weekend = 0;
  for (std::size_t day = 0; day < 7 * 20; ++day) {
    afternoon += static_cast<double>(hourly[day * 24 + 5]);
    night += static_cast<double>(hourly[day * 24 + 17]);
    (day % 7 >= 5 ? weekend : weekday) += mean(hourly, day * 24, day * 24 + 24);
  }
  EXPECT_GT(afternoon - night, 1000 * 7 * 20);
  EXPECT_GT(weekday / 100 - weekend / 40, 400);
  // Minute readings: a full day is 1440 of them.
  const std::vector<stream::Number> minute = seasonStream("minute", 1440 * 3, 1);
  EXPECT_GT(mean(minute, 300, 420) - mean(minute, 1020, 1140), 300);
}

TEST(SeasonGenerator, ShiftThenStorm) {
  const std::vector<stream::Number> x = seasonStream("shiftstorm", 10000, 1);
  // Means at one hour of the day (4008 and 3984 are whole days).
  EXPECT_GT(mean(x, 4008, 6000, 24) - mean(x, 0, 3984, 24), 1000);
  EXPECT_GT(roughness(x, 6000, 10000), 3 * roughness(x, 4000, 6000));
}

}  // namespace
}  // namespace evaluate
