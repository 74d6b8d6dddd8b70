// The tuned constants of adaptband's rule (the bands, the mixture and the
// tie to the calibrator), in one place. Each was chosen by the mean interval
// scores of `make evaluate` (its seeded streams and the real series of
// examples/) and, for the monitoring streams, of `tools/seed-eval` over many
// seeds; the calibrator's by its coverage tables, `tools/bandwrap-eval`.
#ifndef ADAPTBAND_RULE_CONFIG_H_
#define ADAPTBAND_RULE_CONFIG_H_

#include "conformal/band_calibrator.h"

namespace adaptband {
namespace config {

// A relative band's unit is the size of the last number, |y|, but never
// below kSmallestSizeShare of the numbers' mean size (a running mean of |y|
// at rate kSizeRate) nor below 1: a count that falls near 0 between peaks
// (sunspots) keeps bands as wide as a quarter of its usual level, not of
// that trough.
constexpr double kSizeRate = 1.0 / 64;
constexpr double kSmallestSizeShare = 1.0 / 4;
// The weight of each band's scale on the newest error, by speed (steady,
// medium, quick).
constexpr double kBandScaleWeights[3] = {1.0 / 512, 1.0 / 64, 1.0 / 16};
// A lone large error enters the steady and medium scales capped at 8
// scales, the quick one at 16: heavy tails move the slower bands less.
constexpr double kBandScaleCaps[3] = {8, 8, 16};
// Handicaps in the mixture, by speed, so that a band wins only by scoring
// clearly better: 5% for a band whose scale moves fast (on a steady stream
// its width only adds noise). The centers that fit parameters pay nothing:
// on short series the autoregression forecasts best, and a handicap held it
// back.
constexpr double kSpeedHandicaps[3] = {0, 0, 0.05};

// Each band's quantiles move by this step (miss - half miscoverage) a
// number, and stay within [0, kLargestQuantile] scales.
constexpr double kQuantileStep = 0.003;
constexpr double kLargestQuantile = 32;
// An error beyond this many scales of a center's band is a jump: its level
// restarts.
constexpr double kJump = 6;

// The mixture's sums of scores forget 1% a number (a memory of about 100).
constexpr double kMixtureDiscount = 0.99;
// Added to every sum: scores near 0 (a constant stream) weigh alike.
constexpr double kLossFloor = 1;
// A band weighs (best sum / its sum) to this power (worked out by squaring).
constexpr int kWeightPower = 32;
// The weights change slowly: they are worked out anew every kWeightsEvery
// numbers, which saves most of their cost.
constexpr int kWeightsEvery = 8;

// The calibrator's step: 1/64 (2^-kCalibratorStepShift) of its scale, and
// its scale a share of the mixed band's width plus how far the numbers
// fall outside it. The bands it calibrates already follow the stream, so
// the steps are small where numbers fall near the band (a steady answer on
// steady streams) and large where misses fall far (heavy tails). The bound
// allows 2 (3 * 64 + 1) = 386 misses beyond alpha' T; the scale does not
// enter it. A side may narrow in by up to 8 scales.
constexpr int kCalibratorStepShift = 6;
constexpr conformal::SideLimits kCalibratorLimits{3, 8, false};
// So small a step takes hundreds of numbers to settle: the offsets count 48
// times their distance at the first number, fading to plain after 392
// numbers, so that short streams are calibrated early. The warm-up scales
// distances, not the ticks the bound counts: the 386 stands.
constexpr conformal::Warmup kCalibratorWarmup{48, 400};
// The share of the mixed band's width in the calibrator's scale: 1 /
// (kWidthShareOfAlpha alpha), within kLeastWidthShare and kMostWidthShare:
// an eighth down to alpha = 0.1, more for rarer misses (a quarter at 0.05,
// a half from 0.025 down), which come too seldom to move small steps far
// enough.
constexpr double kWidthShareOfAlpha = 80;
constexpr double kLeastWidthShare = 1.0 / 8;
constexpr double kMostWidthShare = 1.0 / 2;

// The centers that fit parameters (the season, the autoregression) have
// seen enough numbers by the kRefitAt-th: the bands' scales then start
// their plain means over again, so that the large errors of an unfitted
// center do not widen its band for hundreds of numbers.
constexpr int kRefitAt = 32;
// The autoregression's bands weigh nothing before this number: its fit has
// seen too few, and its three bands outweighed the last number's two.
constexpr int kAutoregressionJoinsAt = 16;
static_assert(kAutoregressionJoinsAt <= kRefitAt, "seen counts up to kRefitAt");
// What a season taken or drawn anew leaves of the autoregression's sums, in
// numbers: those it fitted had the season in them (or a worse one).
constexpr double kForgottenToAtNewSeason = 16;
// When a long season is first drawn, the bands' scales count as this many
// errors in their means started again: a steady scale would take a thousand
// numbers to forget the first cycle's errors, and the errors of the next
// few alone are too few to tell a width by (starting from none, on 5-minute
// readings told their day, the bands came out too narrow, then too wide for
// long).
constexpr double kScalesHeldAsAtFirstFit = 64;

}  // namespace config
}  // namespace adaptband

#endif  // ADAPTBAND_RULE_CONFIG_H_
