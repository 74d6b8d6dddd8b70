/*
 * Feeds seeded synthetic streams, number by number, through addNumber and compares the period the
 * finder ends with to the one built into the stream. A helper does the caller's part: it rounds
 * each number, takes its difference from the last and divides that by a running scale. Streams
 * without a season must give 0.
 */
#include "adaptband/season/period_finder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

namespace adaptband {
namespace {

constexpr double kPi = 3.141592653589793;

// The period found after count numbers of the stream.
int periodOf(const std::function<double(int, std::mt19937_64&)>& stream, int count) {
  std::mt19937_64 random(11);
  PeriodFinder finder;
  double scale = 1;
  double last = 0;
  for (int t = 0; t < count; ++t) {
    const double y = std::round(stream(t, random));
    const double dy = t == 0 ? 0 : y - last;
    addNumber(finder, static_cast<stream::Number>(y), dy / scale);
    // The first difference replaces the starting 1 outright (divisor 1); up to t = 32 this is a
    // plain mean, then a running one of weight 1/32. Updated after addNumber, so a difference is
    // measured against the scale before it.
    if (t > 0) scale += (std::fabs(dy) - scale) / (t < 32 ? t : 32);
    // A constant stream would bring the scale to 0 and the next division to 0 / 0.
    if (scale < 1) scale = 1;
    last = y;
  }
  return finder.period;
}

TEST(PeriodFinder, FindsTheSeasonsPeriod) {
  std::normal_distribution<double> normal;
  const struct {
    std::string name;
    std::function<double(int, std::mt19937_64&)> stream;
    int period;
  } cases[] = {
      {"sine 48 with noise",
       [&](int t, std::mt19937_64& r) {
         return 5000 + 3000 * std::sin(2 * kPi * (t % 48) / 48) + 60 * normal(r);
       },
       48},
      {"sine 24 on a trend",
       [&](int t, std::mt19937_64& r) {
         return 3 * t + 800 * std::sin(2 * kPi * (t % 24) / 24) + 30 * normal(r);
       },
       24},
      {"weekly pattern",
       [&](int t, std::mt19937_64& r) {
         const double week[] = {100, 120, 130, 125, 110, 40, 30};
         return week[t % 7] + 3 * normal(r);
       },
       7},
      {"sine 13 on a walk",
       [&](int t, std::mt19937_64& r) {
         static double walk = 0;
         // The walk is static and outlives a run, so each run must restart it.
         if (t == 0) walk = 0;
         walk += 5 * normal(r);
         return walk + 400 * std::sin(2 * kPi * (t % 13) / 13);
       },
       13},
      {"alternation", [&](int t, std::mt19937_64& r) { return (t % 2 ? 500 : -500) + normal(r); },
       2},
      {"white noise", [&](int, std::mt19937_64& r) { return 100 * normal(r); }, 0},
      {"a line", [&](int t, std::mt19937_64& r) { return 12 * t + 40 * normal(r); }, 0},
      {"constant", [&](int, std::mt19937_64&) { return 7.0; }, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(periodOf(c.stream, 3000), c.period) << c.name;
}

TEST(PeriodFinder, FindsASeasonWithinAFewPeriods) {
  std::normal_distribution<double> normal;
  auto sine = [&](int t, std::mt19937_64& r) {
    return 3000 * std::sin(2 * kPi * (t % 48) / 48) + 60 * normal(r);
  };
  // roughPeriod tries lags up to half the numbers seen: 24 here, while 48 needs 96.
  EXPECT_EQ(periodOf(sine, 48), 0);  // one period shows nothing
  EXPECT_EQ(periodOf(sine, 200), 48);
}

}  // namespace
}  // namespace adaptband
