#include "scoring/score.h"

#include <gtest/gtest.h>

namespace scoring {
namespace {

constexpr Number kMin = stream::kNumberMin;
constexpr Number kMax = stream::kNumberMax;

// Worked by hand. Stream 10 12 9 15 15; the band after each number:
//   [8, 14]  next 12: hit,                     width 6, score 6
//   [11, 13] next 9:  miss, 2 below,           width 2, score 2 + 20 * 2 = 42
//   [10, 12] next 15: miss, 3 above,           width 2, score 2 + 20 * 3 = 62
//   [15, 15] next 15: hit,                     width 0, score 0
//   [0, 100] no next number: not scored.
// Coverage 2/4, mean width 10/4, median width (2 + 2)/2, interval score
// 110/4 at alpha 0.1 (2/alpha = 20); at alpha 0.5 (2/alpha = 4) the misses
// cost 2 + 8 and 2 + 12, so 30/4.
const std::vector<Number> kStream = {10, 12, 9, 15, 15};
const std::vector<Band> kBands = {{8, 14}, {11, 13}, {10, 12}, {15, 15}, {0, 100}};

TEST(Score, HandWorkedStream) {
  const Score score = scoreBands(kStream, kBands, 0.1);
  EXPECT_EQ(score.scored, 4u);
  EXPECT_EQ(score.hits, 2u);
  EXPECT_EQ(score.coverage, 0.5);
  EXPECT_EQ(score.meanWidth, 2.5);
  EXPECT_EQ(score.medianWidth, 2.0);
  EXPECT_EQ(score.intervalScore, 27.5);
  EXPECT_EQ(score.longestMissRun, 2u);
}

TEST(Score, SkippedNumbersAreNotScoredAgainst) {
  // Bands n-1 n+1 after 1 2 10 11 30: they miss 10 (by 7) and 30 (by 18).
  const std::vector<Number> nbrs = {1, 2, 10, 11, 30};
  const std::vector<Band> bands = {{0, 2}, {1, 3}, {9, 11}, {10, 12}, {29, 31}};
  struct Case {
    std::size_t skip;
    std::size_t scored;
    std::size_t hits;
  };
  const Case cases[] = {{0, 4, 2}, {1, 4, 2}, {2, 3, 1}, {3, 2, 1},
                        {4, 1, 0}, {5, 0, 0}, {9, 0, 0}};
  for (const Case& c : cases) {
    const Score score = scoreBands(nbrs, bands, 0.1, c.skip);
    EXPECT_EQ(score.scored, c.scored) << c.skip;
    EXPECT_EQ(score.hits, c.hits) << c.skip;
    EXPECT_EQ(score.intervalScore.has_value(), c.scored > 0) << c.skip;
  }
  // From the fourth number on: the band of 11 misses 30 by 18.
  EXPECT_EQ(scoreBands(nbrs, bands, 0.1, 4).intervalScore, 2.0 + 20 * 18);
}

TEST(Score, PenaltyFollowsAlpha) {
  EXPECT_EQ(scoreBands(kStream, kBands, 0.5).intervalScore, 7.5);
  EXPECT_EQ(scoreBands(kStream, kBands, 0.1).intervalScore, 27.5);
}

TEST(Score, BoundsAreInclusive) {
  // Next numbers on the lower and on the upper bound are held.
  const Score score = scoreBands({0, 5, -5}, {{5, 9}, {-5, 5}}, 0.1);
  EXPECT_EQ(score.hits, 2u);
  EXPECT_EQ(score.intervalScore, 7.0);  // (4 + 10) / 2
  EXPECT_EQ(score.longestMissRun, 0u);
}

TEST(Score, OnlyBandsWithANextNumberCount) {
  // Fewer bands than numbers (the program stopped): the bands it gave count.
  const Score fewer = scoreBands({1, 2, 3, 4}, {{1, 1}}, 0.1);
  EXPECT_EQ(fewer.scored, 1u);
  EXPECT_EQ(fewer.intervalScore, 20.0);  // width 0, 1 above: 20 * 1
  // One number: its band has nothing to score.
  const Score single = scoreBands({1}, {{0, 2}}, 0.1);
  EXPECT_EQ(single.scored, 0u);
  EXPECT_FALSE(single.coverage.has_value());
  EXPECT_FALSE(single.meanWidth.has_value());
  EXPECT_FALSE(single.medianWidth.has_value());
  EXPECT_FALSE(single.intervalScore.has_value());
  EXPECT_FALSE(scoreBands({}, {}, 0.1).coverage.has_value());
  EXPECT_FALSE(scoreBands({1, 2}, {}, 0.1).coverage.has_value());
}

TEST(Score, LongestMissRunCountsConsecutiveMisses) {
  // Next numbers 0 9 9 0 9 9 9 0 against [-1, 1]:
  // hit, miss, miss, hit, miss, miss, miss, hit.
  const std::vector<Number> nbrs = {0, 0, 9, 9, 0, 9, 9, 9, 0};
  std::vector<Band> bands(8, Band{-1, 1});
  const Score score = scoreBands(nbrs, bands, 0.1);
  EXPECT_EQ(score.hits, 3u);
  EXPECT_EQ(score.longestMissRun, 3u);
}

TEST(Score, MedianOfAnOddCount) {
  const Score score = scoreBands({0, 0, 0, 0}, {{-50, 50}, {-1, 1}, {-3, 3}}, 0.1);
  EXPECT_EQ(score.medianWidth, 6.0);
  EXPECT_EQ(score.meanWidth, 36.0);
}

TEST(Score, ExtremeBoundsNeitherOverflowNorWrap) {
  // The widest band: 2^64 - 1, which rounds to 2^64 as a double.
  const Score widest = scoreBands({0, 0}, {{kMin, kMax}}, 0.1);
  EXPECT_EQ(widest.meanWidth, 0x1p64) << std::hexfloat << *widest.meanWidth;
  EXPECT_EQ(widest.intervalScore, 0x1p64) << std::hexfloat << *widest.intervalScore;
  EXPECT_EQ(widest.coverage, 1.0);

  // The farthest miss: 2^64 - 1 above a band of width 0, costing
  // 20 * (2^64 - 1), which rounds to 20 * 2^64 = 0x1.4p68.
  const Score farthest = scoreBands({0, kMax}, {{kMin, kMin}}, 0.1);
  EXPECT_EQ(farthest.intervalScore, 0x1.4p68) << std::hexfloat << *farthest.intervalScore;
  const Score below = scoreBands({0, kMin}, {{kMax, kMax}}, 0.1);
  EXPECT_EQ(below.intervalScore, 0x1.4p68) << std::hexfloat << *below.intervalScore;

  // Two widest bands: the sum 2^65 - 2 needs more than 64 bits.
  const Score two = scoreBands({0, 0, 0}, {{kMin, kMax}, {kMin, kMax}}, 0.1);
  EXPECT_EQ(two.meanWidth, 0x1p64) << std::hexfloat << *two.meanWidth;
  EXPECT_EQ(two.medianWidth, 0x1p64) << std::hexfloat << *two.medianWidth;
}

TEST(Score, WidthAndMissDistance) {
  EXPECT_EQ(widthOf({kMin, kMax}), 18446744073709551615u);
  EXPECT_EQ(widthOf({-3, 4}), 7u);
  EXPECT_EQ(missDistance({kMax, kMax}, kMin), 18446744073709551615u);
  EXPECT_EQ(missDistance({-3, 4}, -10), 7u);
  EXPECT_EQ(missDistance({-3, 4}, 10), 6u);
  EXPECT_EQ(missDistance({-3, 4}, 4), 0u);
  EXPECT_EQ(missDistance({-3, 4}, -3), 0u);
}

struct RankCase {
  std::vector<std::int64_t> sorted;
  double p;
  std::int64_t expected;
};

TEST(Latency, NearestRank) {
  std::vector<std::int64_t> hundred;
  for (std::int64_t i = 1; i <= 100; ++i) hundred.push_back(i);
  std::vector<std::int64_t> twoHundred;
  for (std::int64_t i = 1; i <= 200; ++i) twoHundred.push_back(i);
  const RankCase cases[] = {
      {{7}, 0.5, 7},
      {{7}, 0.99, 7},
      {{10, 20, 30, 40}, 0.5, 20},
      {{10, 20, 30, 40}, 0.99, 40},
      {{10, 20, 30}, 0.5, 20},
      {hundred, 0.5, 50},
      {hundred, 0.99, 99},
      {twoHundred, 0.99, 198},
  };
  for (const RankCase& c : cases) {
    EXPECT_EQ(nearestRank(c.sorted, c.p), c.expected)
        << "p " << c.p << " of " << c.sorted.size() << " values";
  }
}

TEST(Latency, SummaryInMicroseconds) {
  const LatencySummary summary = summarizeLatencies({4000, 1500, 2500, 1000});
  EXPECT_EQ(summary.p50Us, 1.5);
  EXPECT_EQ(summary.p99Us, 4.0);
  const LatencySummary none = summarizeLatencies({});
  EXPECT_FALSE(none.p50Us.has_value());
  EXPECT_FALSE(none.p99Us.has_value());
}

TEST(Score, InStreamUnitsDividesWidthsAndTheIntervalScore) {
  // Stream 1.00 1.50 -0.25 at 2 decimals: 100 150 -25, bands n-1 n+1.
  const std::vector<Number> nbrs = {100, 150, -25};
  const std::vector<Band> bands = {{99, 101}, {149, 151}, {-26, -24}};
  const Score units = scoreBands(nbrs, bands, 0.1);
  const Score scaled = inStreamUnits(units, 2);
  // 2 + 20 * 49 and 2 + 20 * 174: a mean of 2232 hundredths.
  EXPECT_EQ(*units.intervalScore, 2232.0);
  EXPECT_EQ(*scaled.intervalScore, 22.32);
  EXPECT_EQ(*scaled.meanWidth, 0.02);
  EXPECT_EQ(*scaled.medianWidth, 0.02);
  EXPECT_EQ(scaled.coverage, units.coverage);
  EXPECT_EQ(scaled.scored, units.scored);
  EXPECT_EQ(scaled.longestMissRun, units.longestMissRun);
  EXPECT_EQ(*inStreamUnits(units, 0).intervalScore, 2232.0);
  EXPECT_EQ(*inStreamUnits(units, 18).meanWidth, 2e-18);
  EXPECT_FALSE(inStreamUnits(Score{}, 3).intervalScore.has_value());
}

}  // namespace
}  // namespace scoring
