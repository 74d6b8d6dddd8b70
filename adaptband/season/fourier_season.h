// FourierHolt: Holt's level and trend plus seasons of known periods, each
// drawn by a few harmonics (a sine and a cosine of period P / k), as in
// dynamic harmonic regression and the trigonometric seasons of TBATS. Each
// harmonic is a pair of numbers (its value at the next number, and its
// quarter-turn partner) turned by one step's angle every number: the
// memory is a few numbers a harmonic whatever the period, and no
// trigonometric function is called per number. The harmonics learn from
// the errors around a slow level (a mean over about the longest period of
// the numbers less their season): each error moves every harmonic's value
// by a gain, a least-mean-squares step on the harmonic's coefficients seen
// in the turning frame. Around Holt's quicker level an error would mostly
// be the level's lag, a quarter turn off the season, which such steps
// cannot learn from. A long period's harmonics are fitted instead, while
// the period is young, by least squares over its whole cycles, from sums
// kept in the same turning frame (see kCyclesFitted). The forecast is
// Holt's level and trend of the numbers less their season, plus the
// season, in which each harmonic counts by its share: how far it stands
// above the noise it holds (a positive-part James-Stein estimate), so that
// harmonics the noise draws count little. Kept relative to the last
// number, like the other centers.
#ifndef ADAPTBAND_SEASON_FOURIER_SEASON_H_
#define ADAPTBAND_SEASON_FOURIER_SEASON_H_

#include <cstdint>

#include "adaptband/season/config.h"
#include "adaptband/season/season_list.h"
#include "adaptband/season/seasonal_holt.h"

namespace adaptband {

constexpr std::int32_t kNotSumming = -1;

struct FourierHolt {
  double levelRate = config::kSeasonalLevelRate;
  double trendRate = config::kSeasonalTrendRate;
  double seasonRate =
      config::kSeasonalSeasonRate;  // each period's, once its first cycles are learnt
  double slowRate = 0.5;            // 1 / the longest period
  double relative = 0;              // the deseasonalised level less the last number
  double trend = 0;
  double slow = 0;                         // the slow level less the last number
  int harmonics = 0;                       // in use
  double value[kMostHarmonics] = {};       // each harmonic at the next number
  double quadrature[kMostHarmonics] = {};  // and a quarter turn on
  double cosStep[kMostHarmonics] = {};     // one number's turn
  double sinStep[kMostHarmonics] = {};
  float gain[kMostHarmonics] = {};                    // the share of an error each value takes
  float shrink[kMostHarmonics] = {};                  // the share of each value the season counts
  double errorSquare = 0;                             // running mean of the squared season error
  int sinceShrink = 0;                                // numbers since the shares were worked out
  std::uint16_t harmonicNumber[kMostHarmonics] = {};  // k of the harmonic at k / P
  std::int8_t periodOf[kMostHarmonics] = {};
  // Each period's harmonics are the places firstHarmonic[p] to
  // firstHarmonic[p + 1] - 1.
  std::int8_t firstHarmonic[kMostPeriods + 1] = {};
  int periods = 0;
  double period[kMostPeriods] = {};
  double intoCycle[kMostPeriods] = {};  // numbers since the period's last cycle ended
  std::uint32_t cycles[kMostPeriods] = {};
  // The sums of the fit over whole cycles (see kCyclesFitted): each
  // harmonic's sum of the numbers since its period's sums began, turned on
  // by one step a number as value and quadrature turn; per period the
  // number last summed (less the one before the sums began, jumps left
  // out), how many were summed, their sum and their sum weighted by their
  // place (0 for the first); and the whole cycles summed, kNotSumming for a
  // period not summing (a short one, one that has not reached the end of a
  // cycle since it began or moved, or one past kCyclesFitted).
  float sumValue[kMostHarmonics] = {};  // single precision: a fit needs no more
  float sumQuadrature[kMostHarmonics] = {};
  double levelSummed[kMostPeriods] = {};
  double numbersSummed[kMostPeriods] = {};
  double sumOfLevels[kMostPeriods] = {};
  double sumOfPlacedLevels[kMostPeriods] = {};
  std::int32_t cyclesSummed[kMostPeriods] = {};
  // Each fitted harmonic's noise in one cycle's fit: the mean square of
  // how far each cycle's fit moved it, scaled to one cycle's.
  float cycleNoise[kMostHarmonics] = {};
};

// The seasons of the list, at the given rates. A harmonic whose frequency
// an earlier period already has (the 7th of 168 is the 1st of 24) is left
// out: two harmonics on one frequency would learn it twice.
FourierHolt makeFourierHolt(const SeasonList& seasons, double levelRate, double trendRate,
                            double seasonRate);

double forecast(const FourierHolt& holt);

// The season's step to the next number from the one just taken, both as
// the harmonics now draw them: what other centers add to a forecast of the
// numbers less their season.
double seasonStep(const FourierHolt& holt);

// The season of the periods longer than kLongestLearntStepwise as the
// harmonics draw it: at the number the holt forecasts (ahead; before an
// update, the number about to be taken), and at the number it took last
// (behind).
double longSeasonAhead(const FourierHolt& holt);
double longSeasonBehind(const FourierHolt& holt);

// Whether a period longer than kLongestLearntStepwise has not yet seen the
// end of its first cycle (a period given, not drawn yet).
bool hasUnfittedLongSeason(const FourierHolt& holt);

// Starts the season of the period at index `which` from the means of the
// last blocks of numbers (n of them, oldest first, each of block numbers,
// the newest ending since numbers before the next one; in units of unit):
// each of its harmonics the block means resolve takes its projection on
// the last whole cycles, corrected for the averaging in blocks; the levels
// lose its season at the last number, and the period counts one cycle
// learnt. The other periods' harmonics, at other frequencies, project to
// nothing over whole cycles (a shorter season a whole number of times in
// the period), and are left as they are.
void startSeason(FourierHolt& holt, int which, const double* means, int n, int block, int since,
                 double unit);

// A holt of one short period (holt, made for Holt-Winters' period) that
// goes on from Holt-Winters (found): each harmonic the projection of the
// phases' terms (less their mean) on it, the levels and trend Holt-Winters',
// the mean of the terms in the level, and the cycles it learnt (at most a
// million) the period's.
FourierHolt fromPhases(const SeasonalHolt& found, FourierHolt holt);

// A holt of new seasons (after) that goes on from before: it keeps
// before's levels and trend and, for each period p of after that goes on
// from one of before's (from[p], -1 for none), that period's harmonics of
// the same numbers (a period that moved turns them at its new speed from
// here on), its cycles learnt and, if its length is unchanged, its place
// in its cycle.
FourierHolt carriedOver(const FourierHolt& before, FourierHolt after,
                        const int (&from)[kMostPeriods]);

// The error-correction update: Holt's level takes levelRate of its error,
// the trend trendRate; the slow level takes slowRate of its error, and each
// harmonic learnt step by step its gain of it; then every harmonic turns
// one step. A period's rate is 1 / (c + 1) after c whole cycles, down to
// seasonRate, so that the first cycles are learnt as plain means; the
// gains together never take more than the error. A long period's harmonics
// are drawn anew at the end of each of its first kCyclesFitted cycles by
// the fit over them, and learn nothing step by step in between. After a
// jump the level restarts at the new number, trend and seasons kept, and
// the fit's sums leave the jump out.
void update(FourierHolt& holt, double dy, bool jumped);

// Whether a state filled from bytes (a saved one) has the seasons made has
// (the options it is loaded under, or the long period found): the same
// rates, harmonics (their numbers) and periods, each harmonic's period
// among them (an index), each turn within a hair of made's (std::cos and
// std::sin may round their last bit otherwise in another build of the C
// library), each period's place in its cycle within [0, period), and its
// whole cycles summed kNotSumming, or from 0 to its cycles learnt and
// kCyclesFitted, and only for a period longer than kLongestLearntStepwise.
bool isSound(const FourierHolt& holt, const FourierHolt& made);

}  // namespace adaptband

#endif  // ADAPTBAND_SEASON_FOURIER_SEASON_H_
