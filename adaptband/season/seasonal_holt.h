// SeasonalHolt: Holt's level and trend plus a season, one smoothed term per
// phase of the period (additive Holt-Winters). The period comes from a
// PeriodFinder and may change: the season is then set afresh from the last
// numbers of one period, which the caller hands in as their differences
// (the finder keeps them). Kept relative to the last number, like the other
// centers.
#ifndef ADAPTBAND_SEASON_SEASONAL_HOLT_H_
#define ADAPTBAND_SEASON_SEASONAL_HOLT_H_

#include <cstdint>

#include "adaptband/season/config.h"
#include "adaptband/season/period_finder.h"

namespace adaptband {

struct SeasonalHolt {
  double levelRate = config::kSeasonalLevelRate;
  double trendRate = config::kSeasonalTrendRate;
  double seasonRate = config::kSeasonalSeasonRate;
  double relative = 0;  // the deseasonalised level less the last number
  double trend = 0;
  double season[kLongestPeriod] = {};
  int period = 0;                 // 0: no season, a plain Holt
  std::uint64_t seen = 0;         // differences seen; the next one has this index
  std::uint64_t periodSince = 0;  // the value of seen when the period was set
  // Kept with seen, so that no number needs a division: seen mod period,
  // and (seen - periodSince) divided by period, with its remainder.
  int phase = 0;
  std::uint64_t cycles = 0;
  int intoCycle = 0;
};

double forecast(const SeasonalHolt& holt);

// The error-correction update, the season's term for the new number's phase
// moved by seasonRate (1 - levelRate) of the error. After a jump the level
// restarts at the new number, trend and season kept.
void update(SeasonalHolt& holt, double dy, bool jumped);

// Takes a period (0 for none): the trend becomes the mean difference over
// the last whole periods, the level and each phase's term those that fit
// the last period's numbers. newestFirst[k] is the difference k numbers
// back (k = 0 the one just taken), for k below kLongestPeriod and the
// differences seen.
void changePeriod(SeasonalHolt& holt, int period, const double* newestFirst);

// Whether a state filled from bytes (a saved one) is one update and
// changePeriod can leave, made as made was (its rates): a period of none or
// 2 to kLongestPeriod no longer than the differences seen, the phase and
// the place within the cycle below it, and the counts no more than the
// differences seen.
bool isSound(const SeasonalHolt& holt, const SeasonalHolt& made);

}  // namespace adaptband

#endif  // ADAPTBAND_SEASON_SEASONAL_HOLT_H_
