#include "adaptband/centers/autoregression.h"

#include <algorithm>
#include <cmath>

namespace adaptband {
namespace {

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
  return after == after ? std::max(-config::kLevelClip, std::min(config::kLevelClip, after)) : 0;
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
  x = std::max(-config::kClip, std::min(config::kClip, x));
  double z[kRegressors];
  regressors(ar, z);
  const double count = std::max(0.0, counted(ar));
  const double keep = 1 - std::max(1 / config::kLongestMemory, 1 / (count + config::kFirstMemory));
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
  ar.fromLevel = jumped ? 0 : distanceAfter(ar.fromLevel, x, config::kLevelRate);
  ar.fromQuick = jumped ? 0 : distanceAfter(ar.fromQuick, x, config::kQuickRate);
  ar.fromSlowest = jumped ? 0 : distanceAfter(ar.fromSlowest, x, config::kSlowestRate);
  if (++ar.sinceSolve >= config::kSolveEvery) solve(ar);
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
  const double slowestPrior =
      count >= config::kSlowestJoinsAt ? config::kSlowestPrior : config::kHeldOut;
  double ridge[kRegressors];
  for (double& r : ridge) r = config::kRidge;
  ridge[kFromLevel] += config::kLevelPrior * ar.gram[productIndex(kFromLevel, kFromLevel)] / count;
  ridge[kFromQuick] += config::kQuickPrior * ar.gram[productIndex(kFromQuick, kFromQuick)] / count;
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
    if (!(coefficient > -config::kClip && coefficient < config::kClip))
      coefficient = 0;  // a fit gone astray
  }
}

bool isSound(const Autoregression& ar) {
  return ar.sinceSolve >= 0 && ar.sinceSolve < config::kSolveEvery;
}

}  // namespace adaptband
