// The tuned constants of the seasons, in one place. Each was chosen by the
// mean interval scores of `make evaluate` (the seeded seasonal streams and
// the real series of examples/) and, for hourly and 5-minute readings, of
// `tools/seed-eval` over many seeds.
#ifndef ADAPTBAND_SEASON_CONFIG_H_
#define ADAPTBAND_SEASON_CONFIG_H_

#include <cstdint>

namespace adaptband {
namespace config {

// The seasonal center's rates, with a period found or known: its level's,
// its trend's, and each season's per cycle once its first cycles are learnt.
constexpr double kSeasonalLevelRate = 0.1;
constexpr double kSeasonalTrendRate = 0.001;
constexpr double kSeasonalSeasonRate = 0.02;

// A short period found (up to kLongestShortTaken: a week of days, a year of
// months, a day of hours) and kept for kCyclesBeforeShort whole cycles is
// taken as a season, as if it were given. Longer short periods (a year of
// weeks is 52.18) are left to Holt-Winters, whose period the finder may
// still move.
constexpr int kLongestShortTaken = 24;
constexpr std::uint64_t kCyclesBeforeShort = 4;

// Cycles of a long period found that its season learns before the other
// centers add its step.
constexpr std::uint32_t kCyclesBeforeStep = 2;

}  // namespace config
}  // namespace adaptband

#endif  // ADAPTBAND_SEASON_CONFIG_H_
