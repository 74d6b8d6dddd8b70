// AdaptiveBand: the rule of adaptband. Five centers forecast the next number
// (the last number, a level that is the mean since the last jump and then a
// smoothed one, Holt's level and trend, Holt-Winters with a period found
// online, and a short autoregression of the differences); each carries two
// bands calibrated on their own; the bands are mixed by how well each has
// scored recently, never with the number to come; and the mixed band is
// calibrated by the shared BandCalibrator, which carries the coverage bound.
#ifndef ADAPT_ADAPTIVE_BAND_H_
#define ADAPT_ADAPTIVE_BAND_H_

#include <optional>
#include <string_view>

#include "adapt/autoregression.h"
#include "adapt/band_set.h"
#include "adapt/expert_band.h"
#include "adapt/mixture.h"
#include "adapt/period_finder.h"
#include "adapt/running_scale.h"
#include "adapt/seasonal_holt.h"
#include "adapt/smoothing.h"
#include "conformal/band_calibrator.h"
#include "stream/band.h"
#include "stream/number.h"

namespace adapt {

// The centers. Each carries two bands whose scales follow its errors at
// different speeds: band 2 c + s is center c's, with the scale weight
// kBandScaleWeights[s] (steady, quick).
enum class Center { last, smooth, holt, seasonal, ar };
constexpr int kCenters = 5;
constexpr int kBandsPerCenter = 2;
static_assert(kCenters * kBandsPerCenter == kExperts, "one mixture weight a band");
static_assert(kSetBands == kExperts, "one band of the set a mixture weight");
static_assert(kBandsPerCenter == 2, "the mixture sums steady and quick bands apart");
constexpr double kBandScaleWeights[kBandsPerCenter] = {1.0 / 512, 1.0 / 16};
// A lone large error enters the steady scale capped at 8 scales, the quick
// one at 16: heavy tails move the steady band less.
constexpr double kBandScaleCaps[kBandsPerCenter] = {8, 16};
constexpr int kQuickBand = 1;  // whose scale tells a center's jumps
// Handicaps in the mixture, so that a band wins only by scoring clearly
// better: 1% for each parameter its center fits, and more for a band whose
// scale moves faster (on a steady stream its width only adds noise).
constexpr double kFittedParameters[kCenters] = {0, 1, 2, 3, 3};
constexpr double kHandicapPerParameter = 0.01;
constexpr double kSpeedHandicaps[kBandsPerCenter] = {0, 0.05};
// The calibrator's step: 1/64 of its scale. A small step keeps the answer
// steady on steady streams (the bands it calibrates already follow the
// stream); the bound then allows 2 (3 * 64 + 1) = 386 misses beyond alpha' T.
constexpr int kCalibratorStepShift = 6;
// So small a step takes hundreds of numbers to settle: the offsets count 16
// times their distance at the first number, fading to plain after 375
// numbers, so that short streams are calibrated early. The warm-up scales
// distances, not the ticks the bound counts: the 386 stands.
constexpr conformal::Warmup kCalibratorWarmup{16, 400};
// The weights change slowly (their sums forget 1% a number): they are
// worked out anew every few numbers, which saves most of their cost.
constexpr int kWeightsEvery = 8;

// A center by its name; "auto" (mix them all) gives nothing, as does an
// unknown name: see centerNames.
std::optional<Center> centerByName(std::string_view name);
const char* centerName(Center center);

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
  PeriodFinder finder;
  Level smooth;
  Holt holt;
  SeasonalHolt seasonal;
  Autoregression ar;
  double centers[kCenters] = {};  // forecasts of the next number less the last
  BandSet bands;                  // with each band's offsets for the next number
  Mixture mixture;
  double weights[kExperts] = {};  // the mixture's, renewed every kWeightsEvery numbers
  int sinceWeights = 0;
};

// A predictor aiming at this coverage (0 < coverage < 1, else nothing),
// with one center or, without one, all of them mixed.
std::optional<AdaptiveBand> makeAdaptiveBand(double coverage, std::optional<Center> fixed);

// Takes the next number and returns the band for the number after it.
stream::Band nextBand(AdaptiveBand& predictor, stream::Number y);

// The first answer, before anything is known of the stream's spread (one
// number has none): y less and plus 1, held at the 64-bit limits. From the
// second number on, every answer comes from the calibrator.
stream::Band firstBand(stream::Number y);

}  // namespace adapt

#endif  // ADAPT_ADAPTIVE_BAND_H_
