#include "adaptband/season/fourier_season.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "exact/pi.h"

namespace adaptband {
namespace {

SeasonList seasons(std::initializer_list<std::pair<double, int>> list) {
  SeasonList out;
  for (const auto& [period, harmonics] : list) {
    out.periods[out.count] = period;
    out.harmonics[out.count] = harmonics;
    ++out.count;
  }
  return out;
}

// Feeds the numbers value(t) and returns the mean absolute error of the
// forecasts over the last `scored` of them.
template <typename Value>
double meanError(FourierHolt& holt, int length, int scored, Value value) {
  double last = value(0);
  double sum = 0;
  for (int t = 1; t < length; ++t) {
    const double y = value(t);
    const double dy = y - last;
    if (t >= length - scored) sum += std::fabs(dy - forecast(holt));
    update(holt, dy, false);
    last = y;
  }
  return sum / scored;
}

TEST(FourierHolt, LearnsASeasonOfAnyPeriodFromItsHarmonics) {
  // Two harmonics of a long period, and a short full season drawn by all
  // its harmonics: the forecasts end within a few percent of the swing.
  const struct {
    double period;
    int harmonics;
  } cases[] = {{10080, 2}, {288, 3}, {12, 6}, {365.25, 2}};
  for (const auto& c : cases) {
    FourierHolt holt = makeFourierHolt(seasons({{c.period, c.harmonics}}), 0.1, 0.001, 0.02);
    const double w = 2 * exact::kPi / c.period;
    const auto value = [&](int t) { return 1000 * std::sin(w * t) + 300 * std::cos(2 * w * t); };
    const int cycles = 12;
    const int length = static_cast<int>(cycles * c.period);
    EXPECT_LT(meanError(holt, length, static_cast<int>(c.period), value), 10) << c.period;
  }
}

TEST(FourierHolt, TooFewHarmonicsLeaveTheRestAsError) {
  // The second harmonic is not drawn by one harmonic: a swing of 300 per
  // cycle stays in the errors.
  FourierHolt holt = makeFourierHolt(seasons({{48, 1}}), 0.1, 0.001, 0.02);
  const double w = 2 * exact::kPi / 48;
  const auto value = [&](int t) { return 1000 * std::sin(w * t) + 300 * std::cos(2 * w * t); };
  EXPECT_GT(meanError(holt, 48 * 40, 48, value), 50);
}

TEST(FourierHolt, SeveralPeriodsTogether) {
  // A day and a week of hourly numbers, with noise: both seasons learnt.
  FourierHolt both = makeFourierHolt(seasons({{24, 4}, {168, 3}}), 0.1, 0.001, 0.02);
  FourierHolt day = makeFourierHolt(seasons({{24, 4}}), 0.1, 0.001, 0.02);
  std::mt19937_64 random(7);
  std::normal_distribution<double> noise(0, 20);
  std::vector<double> values;
  for (int t = 0; t < 168 * 30; ++t) {
    values.push_back(500 * std::sin(2 * exact::kPi * t / 24) +
                     800 * std::sin(2 * exact::kPi * t / 168) + noise(random));
  }
  const auto value = [&](int t) { return values[static_cast<std::size_t>(t)]; };
  const double withWeek = meanError(both, 168 * 30, 168 * 5, value);
  const double withoutWeek = meanError(day, 168 * 30, 168 * 5, value);
  EXPECT_LT(withWeek, 40);
  EXPECT_GT(withoutWeek, withWeek + 10);
}

TEST(FourierHolt, SharedFrequenciesAreDrawnOnce) {
  // The 7th, 14th and 21st harmonics of 168 are the 1st to 3rd of 24.
  const FourierHolt holt = makeFourierHolt(seasons({{24, 3}, {168, 21}}), 0.1, 0.001, 0.02);
  EXPECT_EQ(holt.harmonics, 3 + 21 - 3);
  const FourierHolt apart = makeFourierHolt(seasons({{24, 3}, {100, 21}}), 0.1, 0.001, 0.02);
  EXPECT_EQ(apart.harmonics, 3 + 21);
}

TEST(FourierHolt, StaysStableWithManyShortSeasons) {
  // Full seasons of 2, 3, 5 and 7 in their first cycle would take over
  // three times the error together: the gains are scaled to take at most
  // all of it, so random numbers do not blow the forecast up.
  FourierHolt holt = makeFourierHolt(seasons({{2, 1}, {3, 1}, {5, 2}, {7, 3}}), 0.1, 0.001, 0.02);
  double sum = 0;
  for (int h = 0; h < holt.harmonics; ++h) sum += holt.gain[h];
  EXPECT_LE(sum, 0.9 + 1e-12);
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> uniform(-100, 100);
  double last = 0;
  for (int t = 0; t < 10000; ++t) {
    const double y = uniform(random);
    update(holt, y - last, false);
    last = y;
    ASSERT_LT(std::fabs(forecast(holt)), 1000) << t;
  }
}

// Hourly numbers over 20 weeks: a smooth day and week, or a week with a
// lower weekend (a step), or noise alone; the noise of deviation 60.
std::vector<double> weekOfHours(int shape, unsigned seed) {
  std::mt19937_64 random(seed);
  std::normal_distribution<double> noise(0, 60);
  std::vector<double> values;
  for (int t = 0; t < 168 * 20; ++t) {
    const double smooth =
        800 * std::sin(2 * exact::kPi * t / 24) + 400 * std::sin(2 * exact::kPi * t / 168);
    const double weekend = t % 168 >= 120 ? -600 : 0;
    values.push_back((shape == 0 ? smooth : shape == 1 ? smooth + weekend : 0) + noise(random));
  }
  return values;
}

double errorOver(int shape, int harmonics) {
  FourierHolt holt = makeFourierHolt(seasons({{168, harmonics}}), 0.1, 0.001, 0.02);
  const std::vector<double> values = weekOfHours(shape, 9);
  return meanError(holt, 168 * 20, 168 * 10,
                   [&](int t) { return values[static_cast<std::size_t>(t)]; });
}

TEST(FourierHolt, HarmonicsTheNoiseDrawsAreLeftOut) {
  // A smooth season loses little to 48 harmonics, most of them noise; a
  // step needs them.
  EXPECT_LT(errorOver(0, 48), 1.05 * errorOver(0, 7));
  EXPECT_LT(errorOver(1, 48), 0.85 * errorOver(1, 7));
  // Noise alone: fewer than half the harmonics count, and the season drawn
  // is about half as large as the one learnt (without the shares, the same).
  FourierHolt holt = makeFourierHolt(seasons({{168, 48}}), 0.1, 0.001, 0.02);
  const std::vector<double> values = weekOfHours(2, 9);
  meanError(holt, 168 * 20, 168, [&](int t) { return values[static_cast<std::size_t>(t)]; });
  double shares = 0;
  double drawn = 0;
  double learnt = 0;
  for (int h = 0; h < holt.harmonics; ++h) {
    shares += holt.shrink[h];
    const double square = holt.value[h] * holt.value[h] + holt.quadrature[h] * holt.quadrature[h];
    drawn += holt.shrink[h] * holt.shrink[h] * square;
    learnt += square;
  }
  EXPECT_LT(shares, 0.5 * holt.harmonics);
  EXPECT_LT(drawn, 0.6 * learnt);
}

TEST(FourierHolt, TheSharesComeBackFromAnyMeanSquare) {
  // A state loaded may hold any mean square: after some numbers of a
  // strong season the harmonics that draw it count again (from the largest
  // a run can reach, the square of 2^64, within a few thousand).
  for (const double start : {std::nan(""), HUGE_VAL, -HUGE_VAL, 0x1p128, 0.0}) {
    FourierHolt holt = makeFourierHolt(seasons({{24, 4}}), 0.1, 0.001, 0.02);
    holt.errorSquare = start;
    const auto value = [](int t) { return 1000 * std::sin(2 * exact::kPi * t / 24); };
    meanError(holt, 24 * 300, 24, value);
    EXPECT_TRUE(std::isfinite(holt.errorSquare)) << start;
    EXPECT_GT(holt.shrink[0], 0.9f) << start;
  }
}

TEST(FourierHolt, ASeasonAddedGoesOnFromWhatWasLearnt) {
  // A day learnt, then a week added beside it: the forecast and the step
  // are the day's until the week learns anything, the day's cycles are
  // kept (its gains stay slow), and the week starts at its first cycle.
  FourierHolt day = makeFourierHolt(seasons({{24, 10}}), 0.1, 0.001, 0.02);
  const auto value = [](int t) {
    return 300 * std::sin(2 * exact::kPi * t / 24) + 100 * std::sin(2 * exact::kPi * t / 168);
  };
  constexpr int kLearnt = 24 * 30 + 5;
  meanError(day, kLearnt, 24, value);
  const FourierHolt both = carriedOver(
      day, makeFourierHolt(seasons({{24, 10}, {168, 30}}), 0.1, 0.001, 0.02), {0, -1, -1, -1});
  EXPECT_EQ(both.harmonics, 10 + 30 - 4);  // the 7th, 14th, 21st and 28th are the day's
  EXPECT_EQ(forecast(both), forecast(day));
  EXPECT_EQ(seasonStep(both), seasonStep(day));
  EXPECT_EQ(both.cycles[0], day.cycles[0]);
  EXPECT_EQ(both.intoCycle[0], day.intoCycle[0]);
  EXPECT_EQ(both.cycles[1], 0u);
  EXPECT_LT(both.gain[0], 1.1 * day.gain[0]);  // not the first cycle's gain again
  EXPECT_TRUE(isSound(both, makeFourierHolt(seasons({{24, 10}, {168, 30}}), 0.1, 0.001, 0.02)));
  // And it learns the week from there.
  const auto onward = [&](int t) { return value(t + kLearnt - 1); };
  FourierHolt learning = both;
  const double dayAlone = meanError(day, 24 * 7 * 12, 168, onward);
  const double withWeek = meanError(learning, 24 * 7 * 12, 168, onward);
  EXPECT_LT(withWeek, 0.5 * dayAlone);
}

// A week found beside a day learnt starts from the block means that showed
// it: over its first cycle it forecasts far better than a week that starts
// at nothing, and the day's harmonics are left as they were.
TEST(FourierHolt, AWeekFoundBesideADayStartsFromTheBlockMeans) {
  FourierHolt day = makeFourierHolt(seasons({{24, 10}}), 0.1, 0.001, 0.02);
  const auto value = [](int t) {
    return 300 * std::sin(2 * exact::kPi * t / 24) + 200 * std::sin(2 * exact::kPi * t / 168) +
           80 * std::cos(6 * exact::kPi * t / 168);
  };
  constexpr int kLearnt = 24 * 30 + 5;
  meanError(day, kLearnt, 24, value);
  const FourierHolt fresh = carriedOver(
      day, makeFourierHolt(seasons({{24, 10}, {168, 30}}), 0.1, 0.001, 0.02), {0, -1, -1, -1});
  // The means of the last 64 blocks of 4 numbers, the newest ending with
  // the last number taken.
  constexpr int kBlocks = 64;
  double means[kBlocks];
  for (int j = 0; j < kBlocks; ++j) {
    const int first = kLearnt - 4 * (kBlocks - j);
    means[j] = (value(first) + value(first + 1) + value(first + 2) + value(first + 3)) / 4;
  }
  FourierHolt started = fresh;
  startSeason(started, 1, means, kBlocks, 4, 0, 1.0);
  EXPECT_EQ(started.cycles[1], 1u);
  for (int h = 0; h < started.harmonics; ++h) {
    if (started.periodOf[h] != 0) continue;
    EXPECT_EQ(started.value[h], fresh.value[h]) << h;
    EXPECT_EQ(started.quadrature[h], fresh.quadrature[h]) << h;
  }
  const auto onward = [&](int t) { return value(t + kLearnt - 1); };
  FourierHolt atNothing = fresh;
  const double fromMeans = meanError(started, 168 + 1, 168, onward);
  const double fromNothing = meanError(atNothing, 168 + 1, 168, onward);
  EXPECT_LT(fromMeans, 0.3 * fromNothing) << fromMeans << " " << fromNothing;
}

// Block means of 4 numbers tell harmonics of a week up to the 20th (half a
// turn a block is the 21st); the 22nd looks to them like the 20th, and
// starts at nothing rather than take the 20th's swing twice.
TEST(FourierHolt, AStartTakesNoHarmonicTheBlocksCannotTell) {
  FourierHolt week = makeFourierHolt(seasons({{168, 30}}), 0.1, 0.001, 0.02);
  constexpr int kBlocks = 64;
  const auto value = [](double t) { return 500 * std::cos(2 * exact::kPi * 20 * t / 168); };
  double means[kBlocks];
  for (int j = 0; j < kBlocks; ++j) {
    const int first = -4 * (kBlocks - j);  // the last block ends with number -1
    means[j] = (value(first) + value(first + 1) + value(first + 2) + value(first + 3)) / 4;
  }
  startSeason(week, 0, means, kBlocks, 4, 0, 1.0);
  for (int h = 0; h < week.harmonics; ++h) {
    const double swing = std::hypot(week.value[h], week.quadrature[h]);
    const int k = week.harmonicNumber[h];
    if (k == 20) {
      EXPECT_NEAR(swing, 500, 5);
    } else {
      EXPECT_LT(swing, 5) << "harmonic " << k;
    }
  }
}

TEST(FourierHolt, AJumpRestartsTheLevelAtTheNewNumber) {
  FourierHolt holt = makeFourierHolt(seasons({{12, 6}}), 0.1, 0.001, 0.02);
  for (int t = 0; t < 120; ++t) update(holt, t % 12 == 0 ? 50 : -50.0 / 11, false);
  const double season = forecast(holt) - holt.relative - holt.trend;
  update(holt, 1e6, true);
  // The level is the new number less its season's term, trend kept.
  EXPECT_NEAR(holt.relative, -season, 1e-9);
}

// The season the harmonics draw at the next number, each counted whole.
double drawnSeason(const FourierHolt& holt) {
  double season = 0;
  for (int h = 0; h < holt.harmonics; ++h) season += holt.value[h];
  return season;
}

// A period of 48 drawn by two harmonics, on a line: the season at t.
double lineAndSeason(int t) {
  const double w = 2 * exact::kPi / 48;
  return 3 * t + 400 * std::sin(w * t) + 150 * std::cos(2 * w * t + 1);
}

TEST(FourierHolt, ALongSeasonIsFittedOverItsWholeCycles) {
  // Two cycles are enough for the fit of a line and the harmonics to find
  // the season (the first cycle alone cannot tell the line from a sawtooth
  // of harmonics).
  for (const int harmonics : {2, 24}) {
    FourierHolt holt = makeFourierHolt(seasons({{48, harmonics}}), 0.1, 0.001, 0.02);
    double last = lineAndSeason(0);
    for (int t = 1; t <= 96; ++t) {
      update(holt, lineAndSeason(t) - last, false);
      last = lineAndSeason(t);
      // Between fits the harmonics learn nothing step by step.
      if (t > 48 && t < 96) {
        EXPECT_EQ(holt.gain[0], 0.0f) << t;
      }
    }
    EXPECT_EQ(holt.cyclesSummed[0], 2);
    const double w = 2 * exact::kPi / 48;
    // The harmonics draw the next number, 97 (the sums are kept in single
    // precision).
    const double truth = 400 * std::sin(w * 97) + 150 * std::cos(2 * w * 97 + 1);
    EXPECT_NEAR(drawnSeason(holt), truth, 1e-3) << harmonics;
  }
}

// How far the long season drawn lies from a day of 5-minute readings with
// two harmonics, over its 7th cycle, learnt with this many harmonics from
// the numbers with noise of deviation 25: the root mean square.
double dayMissedBy(int harmonics, unsigned seed) {
  FourierHolt holt = makeFourierHolt(seasons({{288, harmonics}}), 0.1, 0.001, 0.02);
  std::mt19937_64 random(seed);
  std::normal_distribution<double> noise(0, 25);
  const auto day = [](int t) {
    const double x = 2 * exact::kPi * t / 288;
    return 500 * std::sin(x) + 200 * std::sin(2 * x + 1);
  };
  double last = day(0) + noise(random);
  double squares = 0;
  for (int t = 1; t < 288 * 7; ++t) {
    const double y = day(t) + noise(random);
    if (t >= 288 * 6)
      squares += (longSeasonAhead(holt) - day(t)) * (longSeasonAhead(holt) - day(t));
    update(holt, y - last, false);
    last = y;
  }
  return std::sqrt(squares / 288);
}

TEST(FourierHolt, ASmoothLongSeasonShrinksItsHarmonicsOfNoiseHard) {
  // 34 of 36 harmonics draw noise: each period's shares shrink by the
  // multiple of the noise Stein's estimate of the risk tells best, which
  // here leaves them out nearly all; shrunk by the noise alone, each would
  // keep a fifth of its noise (the day's miss then two to three times what two
  // harmonics miss).
  for (const unsigned seed : {1u, 2u, 3u}) {
    EXPECT_LT(dayMissedBy(36, seed), 1.4 * dayMissedBy(2, seed)) << seed;
  }
}

TEST(FourierHolt, AShortSeasonLearnsStepByStep) {
  FourierHolt holt = makeFourierHolt(seasons({{24, 4}, {168, 3}}), 0.1, 0.001, 0.02);
  EXPECT_EQ(holt.cyclesSummed[0], kNotSumming);
  EXPECT_EQ(holt.cyclesSummed[1], 0);
  for (int t = 0; t < 168; ++t) update(holt, t % 24 == 0 ? 30 : -30.0 / 23, false);
  EXPECT_EQ(holt.cyclesSummed[0], kNotSumming);
  EXPECT_EQ(holt.cyclesSummed[1], 1);
  EXPECT_GT(holt.gain[0], 0.0f);  // the day's first harmonic
}

TEST(FourierHolt, TheFitLeavesAJumpOut) {
  // The level jumps by 5000 in the second cycle: told so, the sums leave
  // that difference out, and the fit misses the season by no more than the
  // one difference's own step; not told, by far more.
  const double w = 2 * exact::kPi / 48;
  const double truth = 400 * std::sin(w * 97) + 150 * std::cos(2 * w * 97 + 1);
  for (const bool told : {true, false}) {
    FourierHolt holt = makeFourierHolt(seasons({{48, 2}}), 0.1, 0.001, 0.02);
    double last = lineAndSeason(0);
    for (int t = 1; t <= 96; ++t) {
      const double y = lineAndSeason(t) + (t >= 70 ? 5000 : 0);
      update(holt, y - last, told && t == 70);
      last = y;
    }
    if (told) {
      EXPECT_NEAR(drawnSeason(holt), truth, 1);
    } else {
      EXPECT_GT(std::fabs(drawnSeason(holt) - truth), 10);
    }
  }
}

TEST(FourierHolt, TheFitEndsAfterItsCycles) {
  FourierHolt holt = makeFourierHolt(seasons({{30, 2}}), 0.1, 0.001, 0.02);
  for (std::uint32_t t = 0; t < 30 * config::kCyclesFitted; ++t)
    update(holt, t % 30 == 0 ? 29 : -1, false);
  EXPECT_EQ(holt.cycles[0], config::kCyclesFitted);
  EXPECT_EQ(holt.cyclesSummed[0], kNotSumming);
  EXPECT_GT(holt.gain[0], 0.0f);  // steps again, at the season's rate
}

TEST(FourierHolt, LongSeasonsAheadAndBehind) {
  // A day of hours and a long period: only the long one counts, ahead as
  // held and behind turned back once.
  FourierHolt holt = makeFourierHolt(seasons({{24, 1}, {100, 1}}), 0.1, 0.001, 0.02);
  holt.value[0] = 50;  // the day's, left out
  holt.value[1] = 10;
  holt.quadrature[1] = 20;
  holt.shrink[0] = holt.shrink[1] = 0.5f;
  EXPECT_DOUBLE_EQ(longSeasonAhead(holt), 5);
  EXPECT_DOUBLE_EQ(longSeasonBehind(holt), 0.5 * (holt.cosStep[1] * 10 - holt.sinStep[1] * 20));
  EXPECT_TRUE(hasUnfittedLongSeason(holt));
  for (int t = 0; t < 100; ++t) update(holt, 0, false);
  EXPECT_FALSE(hasUnfittedLongSeason(holt));
}

}  // namespace
}  // namespace adaptband
