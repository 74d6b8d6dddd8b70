#include "adaptband/season/seasonal_holt.h"

#include <algorithm>

namespace adaptband {
namespace {

// Past this many whole periods a season rate of at least 1 / kLongCycles
// is larger than 1 / (cycles + 1): no division.
constexpr std::uint64_t kLongCycles = 64;

double seasonNext(const SeasonalHolt& holt) {
  return holt.period == 0 ? 0 : holt.season[holt.phase];
}

// One more number seen: the phase and the whole periods move with it.
void advance(SeasonalHolt& holt) {
  ++holt.seen;
  if (holt.period == 0) return;
  if (++holt.phase == holt.period) holt.phase = 0;
  if (++holt.intoCycle == holt.period) {
    holt.intoCycle = 0;
    ++holt.cycles;
  }
}

}  // namespace

double forecast(const SeasonalHolt& holt) { return holt.relative + holt.trend + seasonNext(holt); }

void update(SeasonalHolt& holt, double dy, bool jumped) {
  const double term = seasonNext(holt);
  const double error = dy - forecast(holt);
  if (jumped) {
    holt.relative = -term;
  } else {
    holt.relative = -(1 - holt.levelRate) * error - term;
    holt.trend += holt.trendRate * error;
    if (holt.period != 0) {
      // Each phase's term starts as the mean of its first numbers: after c
      // whole periods, weight 1/(c + 1), down to seasonRate.
      const double rate =
          holt.cycles + 1 > kLongCycles && holt.seasonRate * kLongCycles >= 1
              ? holt.seasonRate  // 1 / (cycles + 1) is below it
              : std::max(holt.seasonRate, 1.0 / static_cast<double>(holt.cycles + 1));
      holt.season[holt.phase] += rate * (1 - holt.levelRate) * error;
    }
  }
  advance(holt);
}

void changePeriod(SeasonalHolt& holt, int period, const double* newestFirst) {
  holt.period = period;
  if (period == 0 || holt.seen < static_cast<std::uint64_t>(period)) {
    holt.period = 0;
    return;
  }
  // value[k]: the number k back less the last one, k = 0 to period - 1.
  double value[kLongestPeriod];
  value[0] = 0;
  for (int k = 1; k < period; ++k) value[k] = value[k - 1] - newestFirst[k - 1];
  // The trend: the mean difference over whole periods (the season cancels),
  // as many as the differences kept hold.
  const std::uint64_t kept = std::min<std::uint64_t>(holt.seen, kLongestPeriod);
  const int span = static_cast<int>(kept / static_cast<std::uint64_t>(period)) * period;
  double sum = 0;
  for (int k = 0; k < span; ++k) sum += newestFirst[k];
  holt.trend = sum / span;
  // value[k] = level k back + its season: the level k back is the last
  // level less k trends, and the season's terms add to 0.
  double mean = 0;
  for (int k = 0; k < period; ++k) mean += value[k];
  mean /= period;
  holt.relative = mean + holt.trend * (period - 1) / 2;
  holt.periodSince = holt.seen;
  holt.phase = static_cast<int>(holt.seen % static_cast<std::uint64_t>(period));
  holt.cycles = 0;
  holt.intoCycle = 0;
  const std::uint64_t last = holt.seen - 1;  // the index of the last number
  for (int k = 0; k < period; ++k) {
    const std::uint64_t index = last - static_cast<std::uint64_t>(k);
    holt.season[index % static_cast<std::uint64_t>(period)] =
        value[k] - (holt.relative - holt.trend * k);
  }
}

bool isSound(const SeasonalHolt& holt, const SeasonalHolt& made) {
  if (!(holt.levelRate == made.levelRate && holt.trendRate == made.trendRate &&
        holt.seasonRate == made.seasonRate)) {
    return false;
  }
  if (holt.periodSince > holt.seen || holt.cycles > holt.seen) return false;
  // Without a period, the phase and the place in the cycle of the last one.
  const int period = holt.period == 0 ? kLongestPeriod : holt.period;
  if (holt.period != 0 && (holt.period < 2 || holt.period > kLongestPeriod ||
                           holt.seen < static_cast<std::uint64_t>(holt.period))) {
    return false;
  }
  return holt.phase >= 0 && holt.phase < period && holt.intoCycle >= 0 && holt.intoCycle < period;
}

}  // namespace adaptband
