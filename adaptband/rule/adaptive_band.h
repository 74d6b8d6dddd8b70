// AdaptiveBand: the rule of adaptband. Five centers forecast the next number
// (the last number, a level that is the mean since the last jump and then a
// smoothed one, Holt's level and trend, Holt-Winters with a period found
// online, and a short autoregression of the differences); bands around them
// are calibrated on their own; the bands are mixed by how well each has
// scored recently, never with the number to come; and the mixed band is
// calibrated by the shared BandCalibrator, which carries the coverage bound.
#ifndef ADAPTBAND_RULE_ADAPTIVE_BAND_H_
#define ADAPTBAND_RULE_ADAPTIVE_BAND_H_

#include <cstddef>
#include <optional>
#include <type_traits>

#include "adaptband/centers/autoregression.h"
#include "adaptband/centers/smoothing.h"
#include "adaptband/numeric/running_scale.h"
#include "adaptband/rule/band_set.h"
#include "adaptband/rule/center_table.h"
#include "adaptband/rule/expert_band.h"
#include "adaptband/rule/mixture.h"
#include "adaptband/rule/settings.h"
#include "adaptband/season/season_list.h"
#include "adaptband/season/season_model.h"
#include "conformal/band_calibrator.h"
#include "stream/band.h"
#include "stream/number.h"

namespace adaptband {

static_assert(kExperts == kBands && kSetBands == kBands,
              "one mixture weight and one band of the set a band of the table");
// A relative band's unit is the size of the last number, |y|, but never
// below a quarter of the numbers' mean size (a running mean of |y| at rate
// 1/64) nor below 1: a count that falls near 0 between peaks (sunspots)
// keeps bands as wide as a quarter of its usual level, not of that trough.
constexpr double kSizeRate = 1.0 / 64;
constexpr double kSmallestSizeShare = 1.0 / 4;
constexpr double kBandScaleWeights[3] = {1.0 / 512, 1.0 / 64, 1.0 / 16};  // by speed
// A lone large error enters the steady and medium scales capped at 8
// scales, the quick one at 16: heavy tails move the slower bands less.
constexpr double kBandScaleCaps[3] = {8, 8, 16};
// Handicaps in the mixture, so that a band wins only by scoring clearly
// better: 5% for a band whose scale moves fast (on a steady stream its width
// only adds noise). The centers that fit parameters pay nothing: on short
// series the autoregression forecasts best, and a handicap held it back.
constexpr double kSpeedHandicaps[3] = {0, 0, 0.05};
// The calibrator's step: 1/64 of its scale, and its scale a share of the
// mixed band's width plus how far the numbers fall outside it (see
// calibratorWidthShare). The bands it calibrates already follow the
// stream, so the steps are small where numbers fall near the band (a
// steady answer on steady streams) and large where misses fall far (heavy
// tails). The bound allows 2 (3 * 64 + 1) = 386 misses beyond alpha' T;
// the scale does not enter it. A side may narrow in by up to 8 scales.
constexpr int kCalibratorStepShift = 6;
constexpr conformal::SideLimits kCalibratorLimits{3, 8, false};
// So small a step takes hundreds of numbers to settle: the offsets count 48
// times their distance at the first number, fading to plain after 392
// numbers, so that short streams are calibrated early. The warm-up scales
// distances, not the ticks the bound counts: the 386 stands.
constexpr conformal::Warmup kCalibratorWarmup{48, 400};
// The centers that fit parameters (the season, the autoregression) have
// seen enough numbers by the 32nd: the bands' scales then start their plain
// means over again, so that the large errors of an unfitted center do not
// widen its band for hundreds of numbers.
constexpr int kRefitAt = 32;
// The autoregression's bands weigh nothing before the 16th number: its fit
// has seen too few, and its three bands outweighed the last number's two
// (`nile`, 100 numbers: 694 to 716 with the relative bands, 685 so).
constexpr int kAutoregressionJoinsAt = 16;
static_assert(kAutoregressionJoinsAt <= kRefitAt, "seen counts up to kRefitAt");
// The weights change slowly (their sums forget 1% a number): they are
// worked out anew every few numbers, which saves most of their cost.
constexpr int kWeightsEvery = 8;

// The share of the mixed band's width in the calibrator's scale: an eighth
// down to alpha = 0.1, more for rarer misses (a quarter at 0.05, a half
// from 0.025 down), which come too seldom to move small steps far enough.
double calibratorWidthShare(double alpha);

struct AdaptiveBand {
  double alpha = 0.1;
  double penalty = 20;          // the interval score's, 2 / alpha
  std::optional<Center> fixed;  // the one center to use; all, mixed, when empty
  conformal::BandCalibrator calibrator;

  bool started = false;
  stream::Number last = 0;
  stream::Band raw;          // the mixed band for the next number, before calibration
  bool calibrating = false;  // whether the last answer came from the calibrator

  RunningScale differenceScale;  // of the differences between numbers
  // The seasonal center's season and the step the other centers add: the
  // periods given, or looked for (without periods given, unless a center
  // other than the seasonal one is fixed) and taken once found.
  SeasonModel season;
  Level smooth;
  Holt holt;
  Autoregression ar;
  RunningScale arJumpScale;  // of the autoregression's errors, mixed (see kJumpBands)
  // With the seasons known, the season's step to the next number: the
  // centers other than the seasonal one forecast the numbers less their
  // season, and add it.
  double seasonStep = 0;
  double longSeason = 0;  // with the seasons known, their long ones at the number just taken
  double centers[kCenters] = {};  // forecasts of the next number less the last
  BandSet bands;                  // with each band's offsets for the next number
  Mixture mixture;
  double weights[kExperts] = {};  // the mixture's, renewed every kWeightsEvery numbers
  int sinceWeights = 0;
  double size = 0;  // the running mean of |y|, from the first |y|
  int seen = 0;     // numbers taken, counted up to kRefitAt
  // Renewed with the weights: the units of the autoregression and the
  // period finder (the differences' scale, at least 1) and of the mixture's
  // sums (the least of the bands' scales, at least 1), with reciprocals.
  struct Units {
    double difference = 1;
    double perDifference = 1;
    double perScore = 1;
  } units;
};

// A predictor is copied byte for byte (a program holding one per stream
// may save them as they are): no pointer, nothing on the heap, and a few
// KiB whatever the seasons.
static_assert(std::is_trivially_copyable_v<AdaptiveBand>, "a predictor is plain bytes");
constexpr std::size_t kLargestPredictor = 5120;
static_assert(sizeof(AdaptiveBand) <= kLargestPredictor, "a predictor fits in 5 KiB");

// A predictor with these settings (their decimals do not enter it);
// nothing unless 0 < coverage < 1.
std::optional<AdaptiveBand> makeAdaptiveBand(const Settings& settings);

// A predictor aiming at this coverage (0 < coverage < 1, else nothing),
// with one center or, without one, all of them mixed, its seasonal center
// finding the period.
std::optional<AdaptiveBand> makeAdaptiveBand(double coverage, std::optional<Center> fixed);

// Whether the difference dy is a jump for center c: beyond kJump of the
// scale that tells its jumps (kJumpBands), around its forecast.
bool isJump(const AdaptiveBand& p, Center c, double dy);

// Whether the difference dy restarts the level of the Fourier seasons (the
// seasons known): a jump for the seasonal center's band and, mixed, for
// the autoregression too. A young season misses a sharp step it has not
// learnt (a weekend's first hour) by many of its band's scales while the
// autoregression, which forecasts from the numbers just before, follows
// it: restarted there, the level took the step and the fit's sums left it
// out, and the season never learnt it (hourly readings told their day and
// week, over 20 seeds: 336.4 so, 331.9 now).
bool seasonsJump(const AdaptiveBand& p, double dy);

// Takes the next number and returns the band for the number after it.
stream::Band nextBand(AdaptiveBand& predictor, stream::Number y);

// The first answer, before anything is known of the stream's spread (one
// number has none): y less and plus 1, held at the 64-bit limits. From the
// second number on, every answer comes from the calibrator.
stream::Band firstBand(stream::Number y);

// Whether a predictor filled from bytes (a saved state) is one that
// nextBand can reach from made, the predictor makeAdaptiveBand gives for
// the options it is loaded under, as far as its bytes tell: every bool
// and the fixed center's flag hold 0 or 1 (read as bytes, so asking is
// defined for any bytes), the options' alpha, penalty, center and seasons
// are made's, the counts are within the ranges nextBand keeps them in, and
// each part is sound by its own check. Its doubles may be anything: NaN
// and infinities reach the answer as a band held at the 64-bit limits.
// A part added to AdaptiveBand adds its own isSound to the list in it.
bool isSound(const AdaptiveBand& state, const AdaptiveBand& made);

}  // namespace adaptband

#endif  // ADAPTBAND_RULE_ADAPTIVE_BAND_H_
