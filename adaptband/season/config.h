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

// The Fourier seasons (fourier_season).
// Numbers between two workings out of the harmonics' shares.
constexpr int kShrinkEvery = 16;
// Periods up to this length (a day of hours) learn their harmonics step by
// step, an error at a time. A longer one, for its first kCyclesFitted
// cycles, is fitted at the end of each cycle by least squares over all its
// whole cycles so far (a plain mean of what each cycle showed), and learns
// step by step after: on a season of hundreds of numbers, steps taken
// number by number are drawn mostly by the last few hundred, and after two
// or three cycles missed the season by far more than the fit.
constexpr int kLongestLearntStepwise = 24;
constexpr std::uint32_t kCyclesFitted = 50;
// A period's rate per cycle in its first cycle, at most (1 - e^-2 of the
// distance closed).
constexpr double kFirstCycleRate = 2;
// A harmonic fitted over a single cycle holds the noise of the numbers at
// its frequency, which for numbers that wander (a level, noise that
// carries over) is many times their mean square per number: its share in
// the season counts it so, kOneCycleNoise times what a step would take.
constexpr double kOneCycleNoise = 16;
// From two cycles on, a fitted harmonic's noise is told by how far each
// cycle's fit moved it, averaged over the harmonics within this many
// places of it (the noise changes slowly with the frequency, and one
// harmonic's few cycles tell it poorly).
constexpr int kNoiseNeighbours = 4;
// The rate of the running mean of the squared season error.
constexpr double kErrorSquareRate = 1.0 / 64;
// A long season started from block means takes only the harmonics the
// averaging in blocks keeps more than this share of.
constexpr double kLeastBlockGain = 0.5;
// The multiples of its noise a period's harmonics may be shrunk by, the
// first the plain estimate.
constexpr double kNoiseMultiples[] = {1, 0.5, 0.75, 1.5, 2, 3, 4};

// Both finders take a shorter peak in place of the best only at most
// kShorterTenths tenths of its lag (a peak at a multiple of the season).
constexpr int kShorterTenths = 6;

// The short period's finder (period_finder).
// Differences beyond this many scales count as so many (the long finder's
// too).
constexpr double kClippedDifference = 8;
// The sums' discount a block of 16 numbers, (1 - 1/256)^16: a memory of
// about 256 numbers.
constexpr double kShortDiscount16 = 0.9394;
// A rough period is a local peak of the autocorrelation above
// kShortSeasonStrength of the variance, and kShortProminence of it above
// the lowest autocorrelation at a shorter lag.
constexpr double kShortSeasonStrength = 0.3;
constexpr double kShortProminence = 0.5;
// A shorter peak (or seasonal difference's variance) within this ratio of
// the best is taken in its place: a season of period 24 peaks at 48 too.
constexpr double kShortNearBest = 0.9;
// The running means of the seasonal differences near the rough period
// weigh about the last kShortNearSpan, and tell the exact period from
// kShortNearWarmUp on.
constexpr std::uint32_t kShortNearSpan = 128;
constexpr std::uint32_t kShortNearWarmUp = 16;
// Numbers before a period is first chosen.
constexpr std::uint64_t kShortWarmUp = 32;
// After kShortSettled numbers, one block in kShortSettledEvery enters the
// sums: a season changes rarely, and the sums cost a pass over every lag.
constexpr std::uint64_t kShortSettled = 1024;
constexpr std::uint64_t kShortSettledEvery = 16;

// The long period's finder (long_period_finder).
// Blocks of a size between two looks at its ring (a power of 2); blocks of
// 16 are looked at half as often after kLongSettled numbers.
constexpr int kCheckEvery = 16;
constexpr std::uint64_t kLongSettled = 16384;
// The running means of a ring's differences weigh about the last
// kLongStepSpan blocks.
constexpr std::uint32_t kLongStepSpan = 32;
// A rough period is a peak at least kLongShortestLag blocks out, above
// kLongSeasonStrength of the variance and kLongProminence of it above the
// lowest value at a shorter lag; a shorter one within kLongNearBest of it
// is taken in its place.
constexpr int kLongShortestLag = 4;
constexpr double kLongSeasonStrength = 0.3;
constexpr double kLongProminence = 0.5;
constexpr double kLongNearBest = 0.8;
// Looks in a row whose rough periods agree within kLongAgreement before
// one is trusted; agreeing looks are averaged over the last
// kLongAgreementSpan.
constexpr int kLongAgreeing = 1;
constexpr double kLongAgreement = 0.1;
constexpr int kLongAgreementSpan = 8;
// The exact period: pairs a period apart at least kLongFewestPairs, at the
// lags next to it too; its running means at weight kLongExactWeight, and
// trusted after kLongExactWarmUp looks unless the dip is clear.
constexpr int kLongFewestPairs = 8;
constexpr double kLongExactWeight = 1.0 / 8;
constexpr std::uint32_t kLongExactWarmUp = 4;
// A dip: the edges' mean at least kLongDip times the least, the lower edge
// at least kLongLowDip times; a clear one kLongClearDip times.
constexpr double kLongDip = 1.5;
constexpr double kLongLowDip = 1.2;
constexpr double kLongClearDip = 4;
// Refusals are forgotten after this many looks at the size refused.
constexpr std::uint8_t kLongRefusalLooks = 32;
// A multiple of the short season must dip this many times deeper than the
// multiple before it.
constexpr double kLongDeeper = 2;
// The exact period found must lie within this many blocks of the rough.
constexpr double kLongExactSlack = 1.5;

}  // namespace config
}  // namespace adaptband

#endif  // ADAPTBAND_SEASON_CONFIG_H_
