/*
 * Feeds streams to YoungModels through take(), one number at a time, and checks the bands read
 * back between numbers. A band asked for after a take() is for the number still to come, so the
 * coverage test reads the band first and compares it with the next number. Simulated streams come
 * from seeded generators, while the hostile ones are plain functions of the position. Several runs
 * go past 256 numbers, where refits have ended and the members only move their states.
 */
#include "adaptband/young/young_models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "adaptband/young/testing/simulated.h"

namespace adaptband {
namespace {

// Compares bit patterns, so 0.0 and -0.0 differ, and a NaN equals a NaN of the same bits; == would
// answer the other way on both.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(YoungModels, RefitsOnTheSchedule) {
  std::vector<std::int64_t> refits;
  // Going past 256 tests the upper limit: 320 is 5 x 2^6 and would fit the pattern without it.
  // Likewise 14, 7 x 2, is kept out by the lower limit of 16.
  for (std::int64_t count = 0; count <= 1024; ++count) {
    if (refitsAt(count)) refits.push_back(count);
  }
  EXPECT_EQ(refits, (std::vector<std::int64_t>{12, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, 96, 112,
                                               128, 160, 192, 224, 256}));
}

TEST(YoungModels, ReadyFromTheFirstRefit) {
  YoungModels models = youngModels(4);
  for (int t = 1; t <= 20; ++t) {
    // Counting t from 1 makes it equal to the numbers taken, so the band turns ready at t = 12,
    // inside the take() that runs the first refit.
    take(models, 100 + t % 4 * 10 + (t % 3));
    EXPECT_EQ(band(models, 0.9).ready, t >= kFirstYoungRefit) << t;
  }
  const YoungBand b = band(models, 0.9);
  EXPECT_LT(b.lower, b.upper);
}

TEST(YoungModels, WiderAtAHigherCoverage) {
  const std::vector<double> y = testing::randomWalk(100, 1000, 10, 4);
  YoungModels models = youngModels(1);
  for (double v : y) take(models, v);
  const YoungBand b80 = band(models, 0.8);
  const YoungBand b95 = band(models, 0.95);
  ASSERT_TRUE(b80.ready && b95.ready);
  EXPECT_LT(b95.lower, b80.lower);
  EXPECT_GT(b95.upper, b80.upper);
  // The same law's quantiles: the half widths stand as the normal quantiles do.
  EXPECT_NEAR((b95.upper - b95.lower) / (b80.upper - b80.lower), 1.959963985 / 1.281551566, 1e-6);
}

// Scores t = 48 to 254, 207 bands in all, so the limits below admit 166 to 200 numbers inside,
// around the 186 or so that 0.9 asks for.
TEST(YoungModels, CoversASimulatedSeriesAsItsLawSays) {
  EtsModel truth;
  truth.form.trend = TrendKind::damped;
  truth.parameters = {0.4, 0.1, 0, 0.9};
  truth.sigma2 = 25;
  truth.state.level = 1000;
  const std::vector<double> y = testing::simulate(truth, 256, 99);
  // Scored after the fits have a few dozen numbers, at the schedule's thinner end.
  int inside = 0, scored = 0;
  YoungModels models = youngModels(1);
  for (int t = 0; t + 1 < 256; ++t) {
    take(models, y[static_cast<std::size_t>(t)]);
    if (t < 48) continue;
    const YoungBand b = band(models, 0.9);
    ASSERT_TRUE(b.ready);
    const double next = y[static_cast<std::size_t>(t + 1)];
    inside += b.lower <= next && next <= b.upper ? 1 : 0;
    ++scored;
  }
  const double share = static_cast<double>(inside) / scored;
  EXPECT_GT(share, 0.8);
  EXPECT_LT(share, 0.97);
}

// Its bytes are its state: a copy made by memcpy mid-stream answers as the
// original, bit for bit, and so does a second run on the same numbers.
TEST(YoungModels, DeterministicAndCopiedAsBytes) {
  testing::Normal z(5);
  std::vector<double> y;
  // The sine runs through 0, 1, 0, -1, a season of period 4 with swings of 50. The 300 numbers
  // outrun the 256 kept, so the comparison also covers the stretch after the last refit.
  for (int t = 0; t < 300; ++t) y.push_back(500 + 50 * std::sin(t * 1.5707963267948966) + 5 * z());
  YoungModels first = youngModels(4);
  YoungModels second = youngModels(4);
  YoungModels copy;
  for (int t = 0; t < 300; ++t) {
    const double v = y[static_cast<std::size_t>(t)];
    take(first, v);
    take(second, v);
    // The copy is made after number 101, between the refits at 96 and 112, so it must carry the
    // history too: its own refit at 112 reads all of it. It already holds y[100], hence its first
    // take() is at t = 101.
    if (t == 100) std::memcpy(&copy, &first, sizeof copy);
    if (t > 100) take(copy, v);
    const YoungBand a = band(first, 0.9);
    const YoungBand b = band(second, 0.9);
    ASSERT_EQ(a.ready, b.ready);
    ASSERT_TRUE(sameBits(a.lower, b.lower) && sameBits(a.upper, b.upper)) << t;
    if (t >= 100) {
      const YoungBand c = band(copy, 0.9);
      ASSERT_TRUE(sameBits(a.lower, c.lower) && sameBits(a.upper, c.upper)) << t;
    }
  }
}

TEST(YoungModels, TakesTheSeasonOfAQuarterlySeries) {
  // Quarters of 120, 80, 110, 90 around a slow rise, with little noise: a
  // band without the season would have to hold swings of 40.
  testing::Normal z(21);
  const double quarter[4] = {20, -20, 10, -10};
  YoungModels models = youngModels(4);
  // Keeps the widest of the 40 bands from t = 24 on, so a single refit that loses the season fails
  // the test even if later ones find it again.
  double widest = 0;
  for (int t = 0; t < 64; ++t) {
    take(models, 100 + 0.5 * t + quarter[t % 4] + z());
    if (t >= 24) {
      const YoungBand b = band(models, 0.9);
      widest = std::max(widest, b.upper - b.lower);
    }
  }
  EXPECT_LT(widest, 15);
}

struct Hostile {
  const char* name;
  double (*number)(int t);
};

TEST(YoungModels, FiniteBandsOnHostileStreams) {
  // Several jumps fall between refits. In "1 then 1e18" the scale from the refit at 96 is 2, so
  // the members meet 5e17 in their own units before the refit at 112 can change the scale.
  const Hostile cases[] = {
      {"constant", [](int) { return 7.0; }},
      {"zeros", [](int) { return 0.0; }},
      {"near 1e18", [](int t) { return 9.2e18 - (t % 5) * 1e15; }},
      {"alternating extremes", [](int t) { return t % 2 == 0 ? 9.2e18 : -9.2e18; }},
      {"alternating 0 and 1e18", [](int t) { return t % 2 == 0 ? 0.0 : 1e18; }},
      {"1 then 1e18", [](int t) { return t < 100 ? 1.0 + t % 3 : 1e18; }},
      {"positive then negative", [](int t) { return t < 40 ? 100.0 + t % 4 * 20 : -5e6; }},
      {"tiny then huge season", [](int t) { return t % 4 == 0 ? 1e17 : 1.0; }},
      {"one spike", [](int t) { return t == 50 ? 9e18 : 10.0 + t % 2; }},
  };
  for (const Hostile& c : cases) {
    for (int period : {1, 4, 12}) {
      YoungModels models = youngModels(period);
      // 400 numbers leave 144 after the last refit, where no new fit can replace a member that
      // went astray; its state has to stay usable by update and restart alone.
      for (int t = 0; t < 400; ++t) {
        take(models, c.number(t));
        const YoungBand b = band(models, 0.9);
        if (t + 1 < kFirstYoungRefit) continue;
        ASSERT_TRUE(b.ready) << c.name << " period " << period << " t " << t;
        ASSERT_TRUE(std::isfinite(b.lower) && std::isfinite(b.upper)) << c.name << " t " << t;
        // Equality is allowed because a constant stream may close the band to a single point.
        ASSERT_LE(b.lower, b.upper) << c.name << " t " << t;
      }
    }
  }
}

// The scale is the mean magnitude, 42 here, so the fits see a row of ones with no error to learn
// from; the variance must come out near 0 and still give a ready band.
TEST(YoungModels, ClosesOnAConstant) {
  YoungModels models = youngModels(12);
  for (int t = 0; t < 50; ++t) take(models, 42);
  const YoungBand b = band(models, 0.9);
  ASSERT_TRUE(b.ready);
  EXPECT_NEAR(b.lower, 42, 1e-6);
  EXPECT_NEAR(b.upper, 42, 1e-6);
}

}  // namespace
}  // namespace adaptband
