#include "adaptband/centers/autoregression.h"

#include <algorithm>
#include <cmath>

namespace adaptband {
namespace {

constexpr double kClip = 8;
// Each number weighs less than the one after it by 1 / (n + kFirstMemory),
// n the numbers the sums count (discounted), but never by less than
// 1 / kLongestMemory: a memory of about 128 numbers at first, so that the
// first hundreds move the fit quickly, growing with the numbers seen
// (about as the square root of twice kFirstMemory times their count) up to
// 1024, so that a stream that keeps its structure is fitted on more of it.
// On a daily season of 5-minute readings a memory held at 128 left the
// forecast 1% further off than one of several hundred.
constexpr double kFirstMemory = 128;
constexpr double kLongestMemory = 1024;
// Added to the diagonal of the sums when solving: a weak pull of each
// coefficient towards 0, which keeps the solution defined when a
// regressor has not moved (a constant stream).
constexpr double kRidge = 0.01;
// The slow level follows the numbers at this rate: it is their mean over
// about the last 1 / kLevelRate numbers.
constexpr double kLevelRate = 1.0 / 32;
// The distance from the level is pulled towards no effect as if kLevelPrior
// numbers had shown none: on a short stream that wanders (a trend, a
// random walk), the distance from a level that lags behind it fits the
// few numbers seen by chance, and would forecast a return that does not
// come. Over the fit's memory of 128 numbers and more the pull is a few
// percent.
constexpr double kLevelPrior = 16;
// The quick level follows the numbers at this rate, its distance pulled
// towards no effect as if kQuickPrior numbers had shown none: its
// coefficient stays near 0 unless the recent differences forecast.
constexpr double kQuickRate = 1.0 / 4;
constexpr double kQuickPrior = 4;
// The slowest level follows the numbers at this rate. Its distance joins
// the fit once the sums count kSlowestJoinsAt numbers (twice its span),
// pulled towards no effect as if kSlowestPrior numbers had shown none;
// before, it is held out by a pull of kHeldOut numbers' worth. Joined from
// the start, on a quarterly series of 200 numbers it fitted the few seen by
// chance and cost 4% of the interval score; joined so, over 20 seeded
// streams of 5-minute readings told their day it won 0.2%, on minute
// readings 0.6%, and changed no shorter series.
constexpr double kSlowestRate = 1.0 / 128;
constexpr double kSlowestJoinsAt = 256;
constexpr double kSlowestPrior = 16;
constexpr double kHeldOut = 0x1p20;
// The distance from the level is held within this many scales.
constexpr double kLevelClip = 32;

// The places of the regressors (see kRegressors).
constexpr int kFromLevel = 2;
constexpr int kFromQuick = 3;
constexpr int kFromSlowest = 4;
constexpr int kConstant = 5;
static_assert(kConstant == kRegressors - 1, "one place a regressor");

// The place of product i <= j in gram.
constexpr int productIndex(int i, int j) { return i * kRegressors - i * (i - 1) / 2 + (j - i); }

// The number less a level, the level moving a share (rate) of the way to
// it, given the distance before and the difference x since: held within
// kLevelClip, 0 if not a number.
double distanceAfter(double from, double x, double rate) {
  const double after = (1 - rate) * (from + x);
  return after == after ? std::max(-kLevelClip, std::min(kLevelClip, after)) : 0;
}

void regressors(const Autoregression& ar, double z[kRegressors]) {
  z[0] = ar.last[0];
  z[1] = ar.last[1];
  z[kFromLevel] = ar.fromLevel;
  z[kFromQuick] = ar.fromQuick;
  z[kFromSlowest] = ar.fromSlowest;
  z[kConstant] = 1;
}

// The numbers the sums count, each discounted: the constant's sum of
// squares.
double counted(const Autoregression& ar) { return ar.gram[productIndex(kConstant, kConstant)]; }

}  // namespace

double forecastInScales(const Autoregression& ar) {
  double z[kRegressors];
  regressors(ar, z);
  double sum = 0;
  for (int i = 0; i < kRegressors; ++i) sum += ar.coefficients[i] * z[i];
  return sum;
}

void update(Autoregression& ar, double x, bool jumped) {
  x = std::max(-kClip, std::min(kClip, x));
  double z[kRegressors];
  regressors(ar, z);
  const double count = std::max(0.0, counted(ar));
  const double keep = 1 - std::max(1 / kLongestMemory, 1 / (count + kFirstMemory));
  // Unrolled whole (the compiler's own measure stops short of six rows):
  // this runs for every number.
  int k = 0;
#pragma GCC unroll 6
  for (int i = 0; i < kRegressors; ++i) {
#pragma GCC unroll 6
    for (int j = i; j < kRegressors; ++j, ++k) ar.gram[k] = keep * ar.gram[k] + z[i] * z[j];
    ar.cross[i] = keep * ar.cross[i] + z[i] * x;
  }
  ar.last[1] = ar.last[0];
  ar.last[0] = x;
  // After a jump the levels start again at the new number: the distance
  // from the old ones would pull the forecasts back across the jump.
  ar.fromLevel = jumped ? 0 : distanceAfter(ar.fromLevel, x, kLevelRate);
  ar.fromQuick = jumped ? 0 : distanceAfter(ar.fromQuick, x, kQuickRate);
  ar.fromSlowest = jumped ? 0 : distanceAfter(ar.fromSlowest, x, kSlowestRate);
  if (++ar.sinceSolve >= kSolveEvery) solve(ar);
}

void forgetDownTo(Autoregression& ar, double count) {
  const double now = counted(ar);
  if (!(now > count)) return;
  const double keep = count / now;
  for (double& g : ar.gram) g *= keep;
  for (double& c : ar.cross) c *= keep;
}

void changeUnit(Autoregression& ar, double ratio) {
  // A difference and a level's distance take the ratio; the constant, 1
  // in any unit, does not, and its coefficient, a difference, does.
  double r[kRegressors];
  for (double& each : r) each = ratio;
  r[kConstant] = 1;
  for (int i = 0, k = 0; i < kRegressors; ++i) {
    for (int j = i; j < kRegressors; ++j, ++k) ar.gram[k] *= r[i] * r[j];
    ar.cross[i] *= r[i] * ratio;
  }
  ar.coefficients[kConstant] *= ratio;
  for (double& difference : ar.last) difference *= ratio;
  ar.fromLevel *= ratio;
  ar.fromQuick *= ratio;
  ar.fromSlowest *= ratio;
}

void solve(Autoregression& ar) {
  ar.sinceSolve = 0;
  // The symmetric system (gram + ridge) coefficients = cross, by its
  // Cholesky factor L L^T, row by row.
  double factor[kRegressors][kRegressors] = {};
  // The pull of kLevelPrior (kQuickPrior, kSlowestPrior or kHeldOut)
  // numbers, each of the mean square distance.
  const double count = std::max(1.0, counted(ar));
  const double slowestPrior = count >= kSlowestJoinsAt ? kSlowestPrior : kHeldOut;
  double ridge[kRegressors];
  for (double& r : ridge) r = kRidge;
  ridge[kFromLevel] += kLevelPrior * ar.gram[productIndex(kFromLevel, kFromLevel)] / count;
  ridge[kFromQuick] += kQuickPrior * ar.gram[productIndex(kFromQuick, kFromQuick)] / count;
  ridge[kFromSlowest] += slowestPrior * ar.gram[productIndex(kFromSlowest, kFromSlowest)] / count;
#pragma GCC unroll 6
  for (int i = 0; i < kRegressors; ++i) {
#pragma GCC unroll 6
    for (int j = 0; j <= i; ++j) {
      double sum = ar.gram[productIndex(j, i)] + (i == j ? ridge[i] : 0);
#pragma GCC unroll 6
      for (int k = 0; k < j; ++k) sum -= factor[i][k] * factor[j][k];
      if (i == j) {
        if (!(sum > 0 && sum < 1e300)) {  // not positive, or not finite: nothing to say
          for (double& coefficient : ar.coefficients) coefficient = 0;
          return;
        }
        factor[i][i] = std::sqrt(sum);
      } else {
        factor[i][j] = sum / factor[j][j];
      }
    }
  }
  double y[kRegressors];
  for (int i = 0; i < kRegressors; ++i) {
    double sum = ar.cross[i];
    for (int k = 0; k < i; ++k) sum -= factor[i][k] * y[k];
    y[i] = sum / factor[i][i];
  }
  for (int i = kRegressors - 1; i >= 0; --i) {
    double sum = y[i];
    for (int k = i + 1; k < kRegressors; ++k) sum -= factor[k][i] * ar.coefficients[k];
    ar.coefficients[i] = sum / factor[i][i];
  }
  for (double& coefficient : ar.coefficients) {
    if (!(coefficient > -kClip && coefficient < kClip)) coefficient = 0;  // a fit gone astray
  }
}

bool isSound(const Autoregression& ar) { return ar.sinceSolve >= 0 && ar.sinceSolve < kSolveEvery; }

}  // namespace adaptband
