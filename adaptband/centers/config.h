// The tuned constants of adaptband's centers, in one place. Each was chosen
// by the mean interval scores of `make evaluate` (its seeded streams and the
// real series of examples/) and, for the monitoring streams of hourly,
// 5-minute and minute readings, of `tools/seed-eval` over many seeds.
#ifndef ADAPTBAND_CENTERS_CONFIG_H_
#define ADAPTBAND_CENTERS_CONFIG_H_

namespace adaptband {
namespace config {

// The smoothed level's weight once enough numbers are in (before, the
// plain mean since the first number or the last jump).
constexpr double kSmoothMinRate = 0.3;
// Holt's rates: its level's share of an error, and its trend's.
constexpr double kHoltLevelRate = 0.05;
constexpr double kHoltTrendRate = 0.002;

// The autoregression solves its sums every kSolveEvery numbers (the fit
// moves slowly; solving is most of its cost).
constexpr int kSolveEvery = 8;
// The differences enter the fit held within this many scales, and a
// coefficient beyond it is a fit gone astray, taken as 0.
constexpr double kClip = 8;
// Each number weighs less than the one after it by 1 / (n + kFirstMemory),
// n the numbers the sums count (discounted), but never by less than
// 1 / kLongestMemory: a memory of about 128 numbers at first, so that the
// first hundreds move the fit quickly, growing with the numbers seen
// (about as the square root of twice kFirstMemory times their count) up to
// 1024, so that a stream that keeps its structure is fitted on more of it
// (a memory held at 128 forecast a daily season of 5-minute readings worse).
constexpr double kFirstMemory = 128;
constexpr double kLongestMemory = 1024;
// Added to the diagonal of the sums when solving: a weak pull of each
// coefficient towards 0, which keeps the solution defined when a regressor
// has not moved (a constant stream).
constexpr double kRidge = 0.01;
// The slow level follows the numbers at this rate: it is their mean over
// about the last 1 / kLevelRate numbers.
constexpr double kLevelRate = 1.0 / 32;
// The distance from the level is pulled towards no effect as if kLevelPrior
// numbers had shown none: on a short stream that wanders (a trend, a random
// walk), the distance from a level that lags behind it fits the few numbers
// seen by chance, and would forecast a return that does not come. Over the
// fit's memory of 128 numbers and more the pull is a few percent.
constexpr double kLevelPrior = 16;
// The quick level's rate, and its distance's pull towards no effect as if
// kQuickPrior numbers had shown none: its coefficient stays near 0 unless
// the recent differences forecast.
constexpr double kQuickRate = 1.0 / 4;
constexpr double kQuickPrior = 4;
// The slowest level's rate. Its distance joins the fit once the sums count
// kSlowestJoinsAt numbers (twice its span), pulled towards no effect as if
// kSlowestPrior numbers had shown none; before, it is held out by a pull of
// kHeldOut numbers' worth. Joined from the start, on a short quarterly
// series it fitted the few numbers seen by chance; joined so, it helps the
// 5-minute and minute readings told their day and changes no shorter series.
constexpr double kSlowestRate = 1.0 / 128;
constexpr double kSlowestJoinsAt = 256;
constexpr double kSlowestPrior = 16;
constexpr double kHeldOut = 0x1p20;
// The distance from the level is held within this many scales.
constexpr double kLevelClip = 32;

}  // namespace config
}  // namespace adaptband

#endif  // ADAPTBAND_CENTERS_CONFIG_H_
