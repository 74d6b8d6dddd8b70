#include "adaptband/season/period_finder.h"

#include <algorithm>
#include <cstring>

#include "adaptband/numeric/pair.h"

namespace adaptband {
namespace {

constexpr double kNearWeight = 1.0 / config::kShortNearSpan;

double autocorrelation(const PeriodFinder& finder, int lag) { return finder.products[kLags - lag]; }

// Keeps the last kLags - 1 differences, the block's among them.
void dropBlock(PeriodFinder& finder) {
  std::memmove(finder.history, finder.history + finder.pending, (kLags - 1) * sizeof(double));
  finder.pending = 0;
}

// Adds the block's differences to the sums, each sum in the order the
// differences came (the same roundings as one difference at a time), a few
// sums at once so that they stay in registers; then keeps the last kLags - 1.
void addBlock(PeriodFinder& finder) {
  constexpr int kPairsAtOnce = 8;
  constexpr int kAtOnce = 2 * kPairsAtOnce;
  const double* block = finder.history + (kLags - 1);
  const int n = finder.pending;
  int j = 1;
  for (; j + kAtOnce <= kLags; j += kAtOnce) {
    Pair sums[kPairsAtOnce];
    for (int k = 0; k < kPairsAtOnce; ++k) sums[k] = loadPair(finder.products + j + 2 * k);
    for (int m = 0; m < n; ++m) {
      // past[i]: the difference kLags - (j + i) numbers before block[m].
      const double* past = finder.history + (m - 1 + j);
      const Pair x = bothOf(block[m]);
      for (int k = 0; k < kPairsAtOnce; ++k) sums[k] += x * loadPair(past + 2 * k);
    }
    std::memcpy(finder.products + j, sums, sizeof sums);
  }
  for (; j < kLags; ++j) {
    for (int m = 0; m < n; ++m) finder.products[j] += block[m] * finder.history[m - 1 + j];
  }
  for (int m = 0; m < n; ++m) finder.products[0] += block[m] * block[m];
  dropBlock(finder);
}

// The number k back from the newest, for k < kLags.
stream::Number numberBack(const PeriodFinder& finder, int k) {
  const int index = finder.numberAt - 1 - k;
  return finder.numbers[index < 0 ? index + kLags : index];
}

void addSeasonalDifferences(PeriodFinder& finder) {
  if (finder.rough == 0) return;
  const stream::Number y = numberBack(finder, 0);
  // A plain mean of the first ones, then a running mean.
  if (finder.nearCount < 0xffffffffu) ++finder.nearCount;
  // Past kShortNearSpan, 1 / nearCount is below kNearWeight: no division.
  const double weight = finder.nearCount > config::kShortNearSpan
                            ? kNearWeight
                            : std::max(kNearWeight, 1.0 / finder.nearCount);
  for (int j = 0; j < kNearLags; ++j) {
    const int lag = finder.firstNear + j;
    if (lag < 2 || lag > kLongestPeriod || finder.seen <= static_cast<std::uint64_t>(lag)) continue;
    const double s = stream::differenceAsDouble(y, numberBack(finder, lag));
    finder.nearMean[j] += weight * (s - finder.nearMean[j]);
    finder.nearSquare[j] += weight * (s * s - finder.nearSquare[j]);
  }
}

double nearVariance(const PeriodFinder& finder, int j) {
  return finder.nearSquare[j] - finder.nearMean[j] * finder.nearMean[j];
}

// The lag next to the rough period whose seasonal differences vary least,
// the current period kept while it is within 10% of it.
int exactPeriod(const PeriodFinder& finder) {
  if (finder.nearCount < config::kShortNearWarmUp) return finder.rough;
  int best = -1;
  for (int j = 0; j < kNearLags; ++j) {
    const int lag = finder.firstNear + j;
    if (lag < 2 || lag > kLongestPeriod) continue;
    if (best < 0 || nearVariance(finder, j) < nearVariance(finder, best)) best = j;
  }
  if (best < 0) return finder.rough;
  // The shortest lag within 10% of the least variance: a multiple of the
  // period varies as little (2 and 4 for an alternation).
  for (int j = 0; j < best; ++j) {
    const int lag = finder.firstNear + j;
    if (lag < 2 || lag > kLongestPeriod) continue;
    if (nearVariance(finder, j) <= nearVariance(finder, best) / config::kShortNearBest) {
      best = j;
      break;
    }
  }
  const int current = finder.period - finder.firstNear;
  if (current >= 0 && current <= best && finder.period >= 2 &&
      nearVariance(finder, current) <= nearVariance(finder, best) / config::kShortNearBest) {
    return finder.period;
  }
  return finder.firstNear + best;
}

void choosePeriod(PeriodFinder& finder) {
  const int rough = roughPeriod(finder);
  const bool fresh = finder.rough == 0;
  finder.rough = rough;
  if (rough == 0) {
    finder.period = 0;
    return;
  }
  const int center = finder.firstNear + kNearLags / 2;
  if (fresh || rough < center - kNearLags / 2 || rough > center + kNearLags / 2) {
    finder.firstNear = rough - kNearLags / 2;
    for (double& m : finder.nearMean) m = 0;
    for (double& m : finder.nearSquare) m = 0;
    finder.nearCount = 0;
  }
  finder.period = exactPeriod(finder);
}

}  // namespace

void addSeasonal(PeriodFinder& finder) {
  addSeasonalDifferences(finder);
  if (finder.seen % kPeriodEvery != 0) return;
  // Once the stream is known, only one block in kShortSettledEvery enters the
  // sums, and the period is chosen after it: a season changes rarely, and
  // the sums cost a pass over every lag for every difference of the block.
  // The sums keep their weights per block, so they then remember
  // kShortSettledEvery times as many numbers.
  if (finder.seen > config::kShortSettled &&
      finder.seen % (config::kShortSettledEvery * kPeriodEvery) != 0) {
    dropBlock(finder);
    return;
  }
  addBlock(finder);
  for (double& sum : finder.products) sum *= config::kShortDiscount16;
  if (finder.seen >= config::kShortWarmUp) choosePeriod(finder);
}

void lastDifferences(const PeriodFinder& finder, double (&out)[kLongestPeriod]) {
  static_assert(kLongestPeriod < kLags, "the numbers kept give kLongestPeriod differences");
  for (int k = 0; k < kLongestPeriod; ++k) {
    out[k] = finder.seen > static_cast<std::uint64_t>(k) + 1
                 ? stream::differenceAsDouble(numberBack(finder, k), numberBack(finder, k + 1))
                 : 0;
  }
}

int roughPeriod(const PeriodFinder& finder) {
  const double variance = finder.products[0];
  bool qualifies[kLongestPeriod + 1] = {};
  double lowest = autocorrelation(finder, 1);
  int best = 0;
  // Lags up to half the numbers seen: a season shows in two periods.
  const int longest = static_cast<int>(std::min<std::uint64_t>(kLongestPeriod, finder.seen / 2));
  for (int lag = 2; lag <= longest; ++lag) {
    const double r = autocorrelation(finder, lag);
    const bool peak = r >= autocorrelation(finder, lag - 1) && r > autocorrelation(finder, lag + 1);
    qualifies[lag] = peak && r > config::kShortSeasonStrength * variance &&
                     r - lowest > config::kShortProminence * variance;
    if (qualifies[lag] && (best == 0 || r > autocorrelation(finder, best))) best = lag;
    lowest = std::min(lowest, r);
  }
  // A shorter period whose multiple the best peak is.
  for (bool shorter = best != 0; shorter;) {
    shorter = false;
    int candidate = 0;
    for (int lag = 2; 10 * lag <= config::kShorterTenths * best; ++lag) {
      if (!qualifies[lag] ||
          autocorrelation(finder, lag) < config::kShortNearBest * autocorrelation(finder, best)) {
        continue;
      }
      if (candidate == 0 || autocorrelation(finder, lag) > autocorrelation(finder, candidate)) {
        candidate = lag;
      }
    }
    if (candidate != 0) best = candidate, shorter = true;
  }
  return best;
}

bool isSound(const PeriodFinder& finder) {
  // None before the second number, then one a number, the block's taken at
  // each multiple of kPeriodEvery.
  const std::uint64_t pending = finder.seen < kPeriodEvery
                                    ? (finder.seen == 0 ? 0 : finder.seen - 1)
                                    : finder.seen % kPeriodEvery;
  if (finder.pending < 0 || static_cast<std::uint64_t>(finder.pending) != pending) return false;
  if (finder.numberAt < 0 || finder.numberAt >= kLags) return false;
  const auto isPeriod = [](int lag) { return lag >= 2 && lag <= kLongestPeriod; };
  // A period only with a rough one; the lags compared start kNearLags / 2
  // below a rough period.
  if (finder.rough == 0 ? finder.period != 0
                        : !isPeriod(finder.rough) || !isPeriod(finder.period)) {
    return false;
  }
  return finder.firstNear >= 0 && finder.firstNear <= kLongestPeriod - kNearLags / 2;
}

}  // namespace adaptband
