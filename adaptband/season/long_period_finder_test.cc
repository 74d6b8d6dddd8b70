#include "adaptband/season/long_period_finder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "exact/pi.h"

namespace adaptband {
namespace {

// A seeded stream: a wandering level, noise carried over from number to
// number, a season of the period (0 for none), smooth or with a drop over
// the last 2/7 of each period (a weekend, the night), and a short cycle
// besides (0 for none).
struct Stream {
  int period = 0;
  bool stepped = false;
  int shortPeriod = 0;
  unsigned seed = 1;
};

// Runs the finder over n numbers of the stream, the differences in units
// of their spread as adaptband gives them, the short period told as the
// short finder would; the finder at the end.
LongPeriodFinder afterRun(const Stream& s, int n) {
  std::mt19937_64 random(s.seed);
  std::normal_distribution<double> normal(0, 1);
  LongPeriodFinder finder;
  finder.shortPeriod = s.shortPeriod;
  double level = 0;
  double noise = 0;
  double last = 0;
  for (int t = 0; t < n; ++t) {
    level += 2 * normal(random);
    noise = 0.6 * noise + 10 * normal(random);
    double season = 0;
    if (s.period != 0) {
      season = 100 * std::sin(2 * exact::kPi * t / s.period);
      if (s.stepped && t % s.period >= s.period * 5 / 7) season -= 200;
    }
    if (s.shortPeriod != 0) season += 100 * std::sin(2 * exact::kPi * t / s.shortPeriod);
    const double y = level + season + noise;
    if (t > 0) addDifference(finder, (y - last) / 20);
    last = y;
  }
  return finder;
}

TEST(LongPeriodFinder, FindsLongPeriods) {
  struct Case {
    Stream stream;
    int numbers;
    int low, high;  // the period found lies within
  };
  const Case cases[] = {
      // To the number where blocks of 4 span two periods.
      {{168, true, 24, 1}, 3000, 168, 168},  // hours: a day, and a week with a weekend
      {{168, true, 0, 2}, 5000, 168, 168},
      {{100, true, 0, 3}, 3000, 100, 100},
      // Beyond, within a quarter of the block that spans it.
      {{288, false, 0, 5}, 6000, 284, 292},     // five minutes' day
      {{1440, true, 0, 6}, 20000, 1424, 1456},  // minutes' day
      // Minutes' week: within 40 weeks it is found for 6 seeds of the first
      // 12 (this one in 9); the others find none, never a wrong period.
      {{10080, true, 0, 7}, 100000, 9824, 10336},
  };
  for (const Case& c : cases) {
    const int found = afterRun(c.stream, c.numbers).period;
    EXPECT_GE(found, c.low) << "period " << c.stream.period << " seed " << c.stream.seed;
    EXPECT_LE(found, c.high) << "period " << c.stream.period << " seed " << c.stream.seed;
  }
}

TEST(LongPeriodFinder, FindsNoneWithoutALongSeason) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    EXPECT_EQ(afterRun({0, false, 0, seed}, 30000).period, 0) << "seed " << seed;
    // A short season is the short finder's: its multiples are no long period.
    EXPECT_EQ(afterRun({0, false, 24, seed}, 30000).period, 0) << "seed " << seed;
    EXPECT_EQ(afterRun({0, false, 12, seed}, 30000).period, 0) << "seed " << seed;
  }
}

TEST(LongPeriodFinder, BoundedWhateverTheRun) {
  static_assert(sizeof(LongPeriodFinder) <= 600, "long seasons are looked for in under 600 bytes");
  const LongPeriodFinder finder = afterRun({168, true, 24, 8}, 300000);
  EXPECT_EQ(finder.period, 168);
  EXPECT_EQ(finder.seen, 299999u);
  for (const BlockRing& ring : finder.rings) EXPECT_LT(ring.blocks, 1u << 31);
}

TEST(LongPeriodFinder, BlockMeansFollowTheNumbers) {
  // A ramp of one a number: block means of 4 a step of 4 apart.
  LongPeriodFinder finder;
  for (int t = 0; t < 4 * 40; ++t) addDifference(finder, 1);
  double means[kBlocksKept];
  const int n = blockMeans(finder, 0, means);
  ASSERT_EQ(n, 39);
  for (int j = 1; j < n; ++j) EXPECT_NEAR(means[j] - means[j - 1], 4, 1e-3) << j;
  EXPECT_EQ(sizeSpanning(finder, 100), 0);
  EXPECT_EQ(sizeSpanning(finder, 200), -1);
  EXPECT_EQ(sinceBlock(finder, 0), 0);
}

}  // namespace
}  // namespace adaptband
