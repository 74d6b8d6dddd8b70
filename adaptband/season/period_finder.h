// PeriodFinder: the period of a season, estimated online. The
// autocorrelation of the differences between consecutive numbers (which a
// trend does not disturb) finds it roughly, as its highest peak over lags 2
// to kLongestPeriod; the variance of the seasonal differences of the numbers
// themselves, y_t - y_{t-k}, at the lags next to it, finds it exactly (a
// smooth season's autocorrelation is nearly flat around its peak). Running
// sums over a fixed window: constant time and memory per number.
#ifndef ADAPTBAND_SEASON_PERIOD_FINDER_H_
#define ADAPTBAND_SEASON_PERIOD_FINDER_H_

#include <algorithm>
#include <cstdint>

#include "adaptband/season/config.h"
#include "stream/number.h"

namespace adaptband {

constexpr int kLongestPeriod = 64;
// Lags 0 to kLongestPeriod + 1 are summed: a period must be a local peak.
constexpr int kLags = kLongestPeriod + 2;
// The sums are discounted and a period chosen once every kPeriodEvery numbers.
constexpr int kPeriodEvery = 16;
// The lags next to the rough period whose seasonal differences are compared.
constexpr int kNearLags = 5;

struct PeriodFinder {
  // The differences, normalised and clipped, oldest first: the kLags - 1
  // before the current block, then the block's, pending of them.
  double history[kLags - 1 + kPeriodEvery] = {};
  int pending = 0;
  // products[j]: the discounted sum of x_t x_{t - (kLags - j)}, j = 1 to
  // kLags - 1; products[0] the sum of squares. They take the differences a
  // block at a time, when the count of numbers is a multiple of
  // kPeriodEvery.
  double products[kLags] = {};
  stream::Number numbers[kLags] = {};  // the last numbers, the newest at numberAt - 1
  int numberAt = 0;
  std::uint64_t seen = 0;             // numbers added
  int rough = 0;                      // the autocorrelation's period, 0 for none
  int firstNear = 0;                  // the lags firstNear to firstNear + kNearLags - 1
  double nearMean[kNearLags] = {};    // running means of y_t - y_{t-k}
  double nearSquare[kNearLags] = {};  // and of its square
  std::uint32_t nearCount = 0;        // seasonal differences in those means
  int period = 0;                     // 0: no season found
};

// The seasonal differences of the newest number, and at the end of a block
// the sums and the period: addNumber's part beyond its common case.
void addSeasonal(PeriodFinder& finder);

// Adds the number y; x is its difference from the number before, in units
// of the differences' running scale (0 for the first number). Inline, its
// common case: the number and its difference stored, the rest (addSeasonal)
// only with a season found or at the end of a block.
inline void addNumber(PeriodFinder& finder, stream::Number y, double x) {
  finder.numbers[finder.numberAt] = y;
  finder.numberAt = finder.numberAt + 1 == kLags ? 0 : finder.numberAt + 1;
  ++finder.seen;
  if (finder.seen == 1) return;
  finder.history[kLags - 1 + finder.pending] =
      std::max(-config::kClippedDifference, std::min(config::kClippedDifference, x));
  ++finder.pending;
  if (finder.rough != 0 || finder.seen % kPeriodEvery == 0) addSeasonal(finder);
}

// The rough period from the autocorrelation: among the local peaks that
// rise above kSeasonStrength of the variance and kProminence of it above the
// lowest autocorrelation at a shorter lag (a smooth season is highly
// autocorrelated at short lags too, but falls below zero before it peaks
// again), the highest; or a peak at most 0.6 times its lag within 10% of
// it (a season of period 24 peaks at 48 as well). 0 when none qualifies.
int roughPeriod(const PeriodFinder& finder);

// Whether a finder filled from bytes (a saved state) holds what addNumber
// can leave: the differences pending those since the last block, the
// newest number's place within the ring, and the periods and the lags
// compared none or within 2 to kLongestPeriod. Every index it takes then
// lies within its array, whatever the doubles.
bool isSound(const PeriodFinder& finder);

// The differences between the last numbers, newest first: out[k] is the
// number k back less the one before it, 0 where the finder has not seen
// both.
void lastDifferences(const PeriodFinder& finder, double (&out)[kLongestPeriod]);

}  // namespace adaptband

#endif  // ADAPTBAND_SEASON_PERIOD_FINDER_H_
