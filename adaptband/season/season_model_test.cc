#include "adaptband/season/season_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace adaptband {
namespace {

using Stage = SeasonModel::Stage;

constexpr double kTwoPi = 2 * 3.141592653589793;

// A level that wanders, a sine of the period (0: none) and noise.
std::vector<stream::Number> seasonalStream(double period, int count, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::normal_distribution<double> noise(0, 20);
  std::vector<stream::Number> numbers;
  double level = 5000;
  for (int t = 0; t < count; ++t) {
    level += noise(random) / 4;
    const double season = period == 0 ? 0 : 300 * std::sin(kTwoPi * t / period);
    numbers.push_back(static_cast<stream::Number>(std::lround(level + season + noise(random))));
  }
  return numbers;
}

SeasonModel madeFor(const char* seasons, bool looks) {
  SeasonModel season;
  makeSeasonModel(
      season, seasons == nullptr ? SeasonList{} : readSeasons(seasons).value.value_or(SeasonList{}),
      looks);
  return season;
}

struct Taken {
  double longSeason = 7.5;  // as the rule last kept it
  int longMoved = 0;        // numbers at which the long seasons moved
  int drawnAnew = 0;
  int firstDrawn = 0;
  std::vector<Stage> stages;  // each stage the season passed through, in order
};

// Feeds the stream to the season as the rule would, in units of 100.
Taken feed(SeasonModel& season, const std::vector<stream::Number>& numbers) {
  Taken taken;
  taken.stages.push_back(stage(season));
  takeFirst(season, numbers[0]);
  for (std::size_t t = 1; t < numbers.size(); ++t) {
    const double dy = static_cast<double>(numbers[t] - numbers[t - 1]);
    const bool drawnBefore = isDrawn(season);
    const bool stepBefore = addsStep(season);
    const SeasonNews news =
        update(season, {numbers[t], dy, dy / 100, 100, false, taken.longSeason});
    EXPECT_EQ(news.drawn, drawnBefore) << t;
    // Without seasons drawn the long seasons stay as told; without the step
    // added, they move nothing out of the autoregression's difference.
    if (!drawnBefore) {
      EXPECT_EQ(news.longSeason, taken.longSeason) << t;
    }
    if (!stepBefore) {
      EXPECT_EQ(news.longMoved, 0) << t;
    }
    taken.longMoved += news.longMoved != 0 ? 1 : 0;
    taken.longSeason = news.longSeason;
    taken.drawnAnew += news.drawnAnew;
    taken.firstDrawn += news.firstDrawn ? 1 : 0;
    if (stage(season) != taken.stages.back()) taken.stages.push_back(stage(season));
  }
  return taken;
}

TEST(SeasonModel, PassesThroughItsStages) {
  const struct {
    const char* seasons;  // given, or nullptr
    bool looks;
    double period;  // of the stream
    std::vector<Stage> stages;
    int drawnAnew;
    int firstDrawn;
  } cases[] = {
      {nullptr, true, 12, {Stage::looking, Stage::shortTaken}, 1, 0},
      {nullptr, true, 7, {Stage::looking, Stage::shortTaken}, 1, 0},
      {nullptr, true, 40, {Stage::looking}, 0, 0},  // longer than the short seasons taken
      {nullptr, true, 0, {Stage::looking}, 0, 0},
      {nullptr, false, 12, {Stage::none}, 0, 0},  // the seasonal center not used
      {"12", true, 12, {Stage::given}, 0, 0},
      {"100", true, 100, {Stage::given}, 1, 1},  // a long season given, drawn once
  };
  for (const auto& c : cases) {
    SeasonModel season = madeFor(c.seasons, c.looks);
    const Taken taken = feed(season, seasonalStream(c.period, 2000, 3));
    EXPECT_EQ(taken.stages, c.stages) << "period " << c.period;
    EXPECT_EQ(taken.drawnAnew, c.drawnAnew) << "period " << c.period;
    EXPECT_EQ(taken.firstDrawn, c.firstDrawn) << "period " << c.period;
    // Only a long season moves under the autoregression.
    EXPECT_EQ(taken.longMoved > 0, c.firstDrawn > 0) << "period " << c.period;
    EXPECT_TRUE(isSound(season, madeFor(c.seasons, c.looks))) << "period " << c.period;
  }
}

TEST(SeasonModel, AShortPeriodTakenIsFirstInTheSeasonsAndAddsItsStep) {
  SeasonModel season = madeFor(nullptr, true);
  EXPECT_FALSE(addsStep(season));
  EXPECT_EQ(stepAdded(season), 0);
  feed(season, seasonalStream(12, 2000, 5));
  ASSERT_EQ(stage(season), Stage::shortTaken);
  EXPECT_EQ(season.known.period[0], 12);
  EXPECT_TRUE(addsStep(season));
  EXPECT_EQ(stepAdded(season), seasonStep(season.known));
}

TEST(SeasonModel, PhasesBecomeHarmonics) {
  SeasonalHolt found;
  found.period = 12;
  found.phase = 3;
  found.relative = 7;
  found.trend = 0.5;
  found.cycles = 9;
  // The term of the phase j places on from the next number's is
  // 5 + 3 cos(2 pi j / 12) - 2 sin(2 pi 2 j / 12).
  for (int j = 0; j < 12; ++j) {
    const int at = (found.phase + j) % 12;
    found.season[at] = 5 + 3 * std::cos(kTwoPi * j / 12) - 2 * std::sin(kTwoPi * 2 * j / 12);
  }
  SeasonList list;
  list.count = 1;
  list.periods[0] = 12;
  list.harmonics[0] = 6;
  const FourierHolt holt =
      fromPhases(found, makeFourierHolt(list, config::kSeasonalLevelRate,
                                        config::kSeasonalTrendRate, config::kSeasonalSeasonRate));
  ASSERT_EQ(holt.harmonics, 6);
  for (int h = 0; h < holt.harmonics; ++h) {
    const int k = holt.harmonicNumber[h];
    EXPECT_NEAR(holt.value[h], k == 1 ? 3 : 0, 1e-12) << "harmonic " << k;
    EXPECT_NEAR(holt.quadrature[h], k == 2 ? -2 : 0, 1e-12) << "harmonic " << k;
  }
  EXPECT_NEAR(holt.relative, 12, 1e-12);  // the terms' mean goes into the level
  EXPECT_EQ(holt.slow, holt.relative);
  EXPECT_EQ(holt.trend, 0.5);
  EXPECT_EQ(holt.cycles[0], 9u);
}

void putByte(bool& flag, unsigned char byte) { std::memcpy(&flag, &byte, 1); }

TEST(SeasonModel, ASeasonFromBytesIsSoundOnlyInAStageItsOptionsReach) {
  SeasonModel looking = madeFor(nullptr, true);
  feed(looking, seasonalStream(12, 2000, 3));
  ASSERT_EQ(stage(looking), Stage::shortTaken);
  const SeasonModel made = madeFor(nullptr, true);
  ASSERT_TRUE(isSound(looking, made));
  {
    SeasonModel s = looking;
    putByte(s.shortTaken, 2);
    EXPECT_FALSE(isSound(s, made)) << "a flag of 2";
  }
  {
    SeasonModel s = looking;
    s.findsLong = false;
    EXPECT_FALSE(isSound(s, made)) << "not looking as made does";
  }
  // A short period taken by a season that was given its periods.
  EXPECT_FALSE(isSound(looking, madeFor("12", true)));
  EXPECT_FALSE(isSound(looking, madeFor(nullptr, false)));
  {
    SeasonModel s = looking;
    s.known.period[0] = config::kLongestShortTaken + 1;
    EXPECT_FALSE(isSound(s, made)) << "a short period longer than those taken";
  }
  {
    SeasonModel s = looking;
    s.longPeriod = 168;
    EXPECT_FALSE(isSound(s, made)) << "a long period the finder does not hold";
  }
}

}  // namespace
}  // namespace adaptband
