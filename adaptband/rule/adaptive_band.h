// AdaptiveBand: the rule of adaptband. The centers of the table in
// center_table.h forecast the next number (the last number, a level that is
// the mean since the last jump and then a smoothed one, Holt's level and
// trend, the seasonal center of the SeasonModel, and a short autoregression
// of the differences); bands around them are calibrated on their own; the
// bands are mixed by how well each has scored recently, never with the
// number to come; and the mixed band is calibrated by the shared
// BandCalibrator, which carries the coverage bound.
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
#include "adaptband/rule/config.h"
#include "adaptband/rule/mixture.h"
#include "adaptband/rule/settings.h"
#include "adaptband/season/season_model.h"
#include "conformal/band_calibrator.h"
#include "stream/band.h"
#include "stream/number.h"

namespace adaptband {

static_assert(kExperts == kBands && kSetBands == kBands,
              "one mixture weight and one band of the set a band of the table");
// The share of the mixed band's width in the calibrator's scale (see
// config::kWidthShareOfAlpha).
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
  double weights[kExperts] = {};  // the mixture's, renewed every config::kWeightsEvery numbers
  int sinceWeights = 0;
  double size = 0;  // the running mean of |y|, from the first |y|
  int seen = 0;     // numbers taken, counted up to config::kRefitAt
  // Renewed with the weights: the units of the autoregression and the
  // period finder (the differences' scale, at least 1) and of the mixture's
  // sums (the least of the bands' scales, at least 1), with reciprocals.
  struct Units {
    double difference = 1;
    double perDifference = 1;
    double perScore = 1;
  } units;
};

// Where each center whose row says Kept::own keeps its state: its field,
// which forecasts, learns and is checked by the calls every center has
// (adaptband/centers/center_number.h). A center without a field here has
// none: StateOf<c>::field is then not there to name.
template <Center c>
struct StateOf {};
template <>
struct StateOf<Center::smooth> {
  static constexpr auto field = &AdaptiveBand::smooth;
};
template <>
struct StateOf<Center::holt> {
  static constexpr auto field = &AdaptiveBand::holt;
};
template <>
struct StateOf<Center::ar> {
  static constexpr auto field = &AdaptiveBand::ar;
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
// out, and the season never learnt it (on hourly readings told their day
// and week, restarting on both did better: `tools/seed-eval`).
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
// A part added to AdaptiveBand adds its own isSound to the list in it; a
// center's state, named by StateOf, is checked by its own as its row says.
bool isSound(const AdaptiveBand& state, const AdaptiveBand& made);

}  // namespace adaptband

#endif  // ADAPTBAND_RULE_ADAPTIVE_BAND_H_
