#include "adaptband/rule/adaptive_band.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace adaptband {
namespace {

using stream::Band;
using stream::kNumberMax;
using stream::kNumberMin;
using stream::Number;

AdaptiveBand made(double coverage, std::optional<Center> center = std::nullopt) {
  return makeAdaptiveBand(coverage, center).value();
}

TEST(AdaptiveBand, TakesOnlyCoveragesStrictlyBetweenZeroAndOne) {
  for (double coverage : {0.0, 1.0, -1.0, 2.0, std::nan("")}) {
    EXPECT_FALSE(makeAdaptiveBand(coverage, std::nullopt).has_value()) << coverage;
  }
  EXPECT_TRUE(makeAdaptiveBand(0.9, Center::holt).has_value());
}

TEST(AdaptiveBand, FirstAnswerIsTheNumberLessAndPlusOne) {
  const struct {
    Number y;
    Band band;
  } cases[] = {
      {0, {-1, 1}},
      {-7, {-8, -6}},
      {kNumberMax, {kNumberMax - 1, kNumberMax}},
      {kNumberMin, {kNumberMin, kNumberMin + 1}},
  };
  for (const auto& c : cases) {
    AdaptiveBand predictor = made(0.9);
    EXPECT_EQ(nextBand(predictor, c.y), c.band) << c.y;
    EXPECT_EQ(firstBand(c.y), c.band) << c.y;
  }
}

TEST(AdaptiveBand, SecondAnswerSpreadsTheFirstDifferenceAsANormalQuantile) {
  // After 100 and 110 every band is centered near 110 (the centers know
  // one difference) with a scale of 10: 110 -+ 1.645 * 1.2533 * 10.
  AdaptiveBand predictor = made(0.9, Center::last);
  nextBand(predictor, 100);
  EXPECT_EQ(nextBand(predictor, 110), (Band{89, 131}));
}

TEST(AdaptiveBand, ConstantStreamClosesToWidthZero) {
  for (Number value : {Number{0}, Number{-412}, kNumberMax, kNumberMin}) {
    AdaptiveBand predictor = made(0.9);
    Band band;
    for (int t = 0; t < 200; ++t) band = nextBand(predictor, value);
    EXPECT_EQ(band, (Band{value, value})) << value;
  }
}

TEST(AdaptiveBand, FixedCenterBuildsOnItsCenterOnly) {
  // A line of slope 50 and small noise: the band around the last value
  // lags by the slope, the one around Holt does not. The calibrator's small
  // steps take a few thousand numbers to pull in the side no number reaches.
  std::mt19937_64 random(5);
  AdaptiveBand last = made(0.9, Center::last);
  AdaptiveBand holt = made(0.9, Center::holt);
  Band lastBand, holtBand;
  Number y = 0;
  for (int t = 0; t < 8000; ++t) {
    y = 50 * t + static_cast<Number>(random() % 11) - 5;
    lastBand = nextBand(last, y);
    holtBand = nextBand(holt, y);
  }
  const Number next = y + 50;
  EXPECT_TRUE(stream::holds(holtBand, next)) << holtBand.lower << " " << holtBand.upper;
  EXPECT_LT(holtBand.upper - holtBand.lower, 40);
  // The last value's errors are all near +50: its band reaches up by that.
  EXPECT_GE(lastBand.lower, y - 5);
  EXPECT_GT(lastBand.upper - lastBand.lower, holtBand.upper - holtBand.lower + 10);
}

// Numbers that return quickly to a level: the autoregression forecasts
// them, the last number does not. Its bands weigh nothing before the 16th
// number, and most of all later.
TEST(AdaptiveBand, TheAutoregressionJoinsTheMixtureAtTheSixteenthNumber) {
  AdaptiveBand p = made(0.9);
  std::mt19937_64 random(9);
  std::normal_distribution<double> noise(0, 50);
  double y = 1000;
  double arWeight = 0;
  for (int t = 0; t < 300; ++t) {
    y = 1000 + 0.2 * (y - 1000) + noise(random);
    nextBand(p, static_cast<Number>(std::lround(y)));
    arWeight = 0;
    for (int i = 0; i < kExperts; ++i) {
      if (kBandKinds[i].center == Center::ar) arWeight += p.weights[i];
    }
    if (t + 1 < config::kAutoregressionJoinsAt) {
      ASSERT_EQ(arWeight, 0) << "number " << t + 1;
    }
  }
  EXPECT_GT(arWeight, 0.5);
}

// Hourly numbers with a daily and a weekly season (and a lower weekend):
// told the periods, or
// finding the week itself, the band is much narrower than around the last
// number alone (which looks for no season), and holds its share; a copy
// made byte for byte answers as the original does.
// Over the second half of the numbers: each predictor's mean width and the
// share of numbers its bands held.
struct HalfRun {
  double width = 0;
  double held = 0;
};
std::vector<HalfRun> secondHalf(const std::vector<AdaptiveBand*>& predictors,
                                const std::vector<Number>& numbers) {
  std::vector<HalfRun> runs(predictors.size());
  std::vector<Band> bands(predictors.size());
  const std::size_t half = numbers.size() / 2;
  for (std::size_t t = 0; t < numbers.size(); ++t) {
    for (std::size_t i = 0; i < predictors.size(); ++i) {
      if (t >= half) {
        runs[i].width += static_cast<double>(bands[i].upper - bands[i].lower);
        runs[i].held += stream::holds(bands[i], numbers[t]) ? 1 : 0;
      }
      bands[i] = nextBand(*predictors[i], numbers[t]);
    }
  }
  for (HalfRun& run : runs) {
    run.width /= static_cast<double>(numbers.size() - half);
    run.held /= static_cast<double>(numbers.size() - half);
  }
  return runs;
}

TEST(AdaptiveBand, LongSeasonsKnownOrFoundNarrowTheBand) {
  std::mt19937_64 random(11);
  std::normal_distribution<double> noise(0, 30);
  std::vector<Number> numbers;
  for (int t = 0; t < 168 * 40; ++t) {
    const double day = 600 * std::sin(2 * 3.141592653589793 * t / 24);
    const double week =
        400 * std::sin(2 * 3.141592653589793 * t / 168) - (t % 168 >= 120 ? 600 : 0);
    numbers.push_back(static_cast<Number>(std::lround(10000 + day + week + noise(random))));
  }
  Settings options;
  options.seasons = *readSeasons("24,168").value;
  AdaptiveBand known = makeAdaptiveBand(options).value();
  AdaptiveBand found = made(0.9);
  AdaptiveBand plain = makeAdaptiveBand(0.9, Center::last).value();
  const std::vector<HalfRun> runs = secondHalf({&known, &found, &plain}, numbers);
  EXPECT_EQ(stage(found.season), SeasonModel::Stage::longFound);
  EXPECT_EQ(found.season.longPeriod, 168);
  // The day, found first, is kept beside the week.
  ASSERT_TRUE(found.season.shortTaken);
  ASSERT_EQ(found.season.known.periods, 2);
  EXPECT_EQ(found.season.known.period[0], 24);
  EXPECT_EQ(found.season.known.period[1], 168);
  EXPECT_TRUE(isSound(found, made(0.9)));
  EXPECT_LT(runs[0].width, 0.6 * runs[2].width);
  EXPECT_LT(runs[1].width, 0.6 * runs[2].width);
  EXPECT_NEAR(runs[0].held, 0.9, 0.02);
  EXPECT_NEAR(runs[1].held, 0.9, 0.02);

  for (AdaptiveBand* original : {&known, &found}) {
    unsigned char bytes[sizeof(AdaptiveBand)];
    std::memcpy(bytes, original, sizeof *original);
    AdaptiveBand copy;
    std::memcpy(&copy, bytes, sizeof copy);
    for (Number y : {Number{10050}, Number{9000}, Number{12000}}) {
      EXPECT_EQ(nextBand(copy, y), nextBand(*original, y));
    }
  }
}

TEST(AdaptiveBand, TheSeasonsRestartOnlyAtAJumpTheAutoregressionSeesToo) {
  // Band 2 (the seasonal center's) and the autoregression's jump scale
  // tell the mixture's jumps, band 1 a fixed center's: the seasonal
  // one's scale 1, the autoregression's 10, so that a difference of 20 is
  // a jump for the first alone and one of 100 for both. The
  // autoregression's steady band, scale 1000, has no say.
  struct Case {
    const char* name;
    std::optional<Center> center;
    double dy;
    bool restarts;
  };
  const Case cases[] = {
      {"mixed, the seasonal center alone surprised", std::nullopt, 20, false},
      {"mixed, both surprised", std::nullopt, 100, true},
      {"mixed, neither", std::nullopt, 5, false},
      {"mixed, a fall", std::nullopt, -100, true},
      {"the seasonal center alone", Center::seasonal, 20, true},
      {"the autoregression alone: the seasons never restart", Center::ar, 100, false},
  };
  for (const Case& c : cases) {
    Settings options;
    options.seasons = *readSeasons("24").value;
    options.center = c.center;
    AdaptiveBand p = makeAdaptiveBand(options).value();
    p.bands.started = true;
    for (int i = 0; i < kSetBands; ++i) {
      p.bands.center[i] = 0;
      p.bands.unit[i] = 1;
      p.bands.scale[i] = i == 3 ? 1000 : 1;
    }
    p.arJumpScale = RunningScale{10, true, true, 16};
    EXPECT_EQ(seasonsJump(p, c.dy), c.restarts) << c.name;
  }
}

// A level that wanders, a season of the period (0 for none) and noise.
std::vector<Number> seasonalStream(int period, int count, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::normal_distribution<double> noise(0, 20);
  std::vector<Number> numbers;
  double level = 5000;
  for (int t = 0; t < count; ++t) {
    level += noise(random) / 4;
    const double season = period == 0 ? 0 : 300 * std::sin(2 * 3.141592653589793 * t / period);
    numbers.push_back(static_cast<Number>(std::lround(level + season + noise(random))));
  }
  return numbers;
}

// Noise that carries over, calm for 2000 numbers, then eight times
// stormier: mixed, the autoregression's jumps are told by a scale of its
// errors that follows the storm within a few dozen numbers, so that its
// levels (each exactly 0 after a restart) restart a few times at its
// start and not after; told by its steady band, they restarted at many
// numbers of the storm.
TEST(AdaptiveBand, TheAutoregressionsJumpsFollowAStormierStretch) {
  AdaptiveBand p = makeAdaptiveBand(0.9, std::nullopt).value();
  std::mt19937_64 random(11);
  std::normal_distribution<double> noise(0, 1);
  double carried = 0;
  int restartsLate = 0;
  int steadyJumps = 0;  // in the storm, for the autoregression's steady band
  for (int t = 0; t < 4000; ++t) {
    carried = 0.5 * carried + (t < 2000 ? 10 : 80) * noise(random);
    const Number y = 10000 + static_cast<Number>(std::lround(carried));
    if (t >= 2000 && isJump(p.bands, 3, static_cast<double>(y - p.last))) ++steadyJumps;
    nextBand(p, y);
    if (t >= 2100 && p.ar.fromLevel == 0) ++restartsLate;
  }
  EXPECT_GT(steadyJumps, 20);
  EXPECT_LE(restartsLate, 2);
}

TEST(AdaptiveBand, ShortPeriodsFoundAreTakenAsSeasons) {
  const struct {
    int period;
    std::optional<Center> center;
    int taken;  // the period the season is drawn with at the end, 0 for none
  } cases[] = {
      {12, std::nullopt, 12},     {7, std::nullopt, 7},  {24, std::nullopt, 24},
      {12, Center::seasonal, 12}, {40, std::nullopt, 0},  // longer than the short seasons taken
      {0, std::nullopt, 0},       {12, Center::ar, 0},  // no seasonal center, no period looked for
  };
  for (const auto& c : cases) {
    AdaptiveBand predictor = makeAdaptiveBand(0.9, c.center).value();
    for (Number y : seasonalStream(c.period, 2000, 3)) nextBand(predictor, y);
    const int taken =
        predictor.season.shortTaken ? static_cast<int>(predictor.season.known.period[0]) : 0;
    EXPECT_EQ(taken, c.taken) << "period " << c.period;
    EXPECT_EQ(stage(predictor.season), c.taken != 0             ? SeasonModel::Stage::shortTaken
                                       : c.center == Center::ar ? SeasonModel::Stage::none
                                                                : SeasonModel::Stage::looking)
        << "period " << c.period;
  }
}

TEST(AdaptiveBand, AShortSeasonFoundNarrowsTheBandNearlyAsMuchAsOneGiven) {
  // 600 numbers, as a monthly series of fifty years.
  const std::vector<Number> numbers = seasonalStream(12, 600, 5);
  Settings options;
  options.seasons = *readSeasons("12").value;
  AdaptiveBand known = makeAdaptiveBand(options).value();
  AdaptiveBand found = made(0.9);
  AdaptiveBand unseasoned = made(0.9, Center::ar);
  const std::vector<HalfRun> runs = secondHalf({&known, &found, &unseasoned}, numbers);
  ASSERT_TRUE(found.season.shortTaken);
  EXPECT_LT(runs[1].width, 1.1 * runs[0].width);
  EXPECT_LT(runs[1].width, 0.7 * runs[2].width);
  EXPECT_NEAR(runs[1].held, 0.9, 0.05);
}

// Hostile streams: the answers stay ordered and the calibrator's bound holds
// from the second answer on (the first is not calibrated).
TEST(AdaptiveBand, BoundHoldsOnHostileStreams) {
  const std::vector<std::pair<std::string, std::function<Number(int, std::mt19937_64&)>>> streams =
      {
          {"alternating extremes",
           [](int t, std::mt19937_64&) { return t % 2 ? kNumberMax : kNumberMin; }},
          {"1e15 jumps",
           [](int t, std::mt19937_64& r) {
             return static_cast<Number>(r() % 100) + (t / 300 % 2 ? Number{1000000000000000} : 0);
           }},
          {"constant then exploding",
           [](int t, std::mt19937_64& r) {
             if (t < 1000) return Number{3};
             const int bits = std::min(62, (t - 1000) / 20);
             return static_cast<Number>(r() >> (63 - bits)) * (t % 2 ? 1 : -1);
           }},
          {"at the limits",
           [](int, std::mt19937_64& r) {
             const Number limits[] = {kNumberMin, kNumberMin + 1, kNumberMax - 1, kNumberMax, 0};
             return limits[r() % 5];
           }},
          {"long runs",
           [](int t, std::mt19937_64& r) {
             static Number value = 0;
             if (t % 700 == 0) value = static_cast<Number>(r());
             return value;
           }},
          {"swinging by 1e18",
           [](int t, std::mt19937_64& r) {
             return (t / 40 % 2 ? 1000000000000000000 : -1000000000000000000) +
                    static_cast<Number>(r() % 1000);
           }},
          {"any 64-bit numbers", [](int, std::mt19937_64& r) { return static_cast<Number>(r()); }},
      };
  const SeasonList seasonLists[] = {SeasonList{}, *readSeasons("7,24,168:10,10080:3").value};
  for (const SeasonList& seasons : seasonLists)
    for (double coverage : {0.5, 0.9, 0.99}) {
      for (const auto& [name, next] : streams) {
        std::mt19937_64 random(3);
        Settings options;
        options.coverage = coverage;
        options.seasons = seasons;
        AdaptiveBand predictor = makeAdaptiveBand(options).value();
        const __int128 hold = predictor.calibrator.holdTicks();
        const __int128 perMiss = conformal::kTicksPerMiss;
        const __int128 allowance = predictor.calibrator.missAllowance();
        Band band = nextBand(predictor, next(0, random));
        __int128 misses = 0;
        for (int t = 1; t <= 5000; ++t) {
          const Number y = next(t, random);
          if (t > 1) misses += stream::holds(band, y) ? 0 : 1;  // calibrated answers only
          band = nextBand(predictor, y);
          ASSERT_LE(band.lower, band.upper) << name << " t " << t;
          const __int128 calibrated = t - 1;
          ASSERT_LE(perMiss * misses, 2 * hold * calibrated + allowance * perMiss)
              << name << " coverage " << coverage << " t " << t << " seasons " << seasons.count;
        }
      }
    }
}

}  // namespace
}  // namespace adaptband
