#include "adapt/autoregression.h"

#include <algorithm>

namespace adapt {
namespace {

constexpr double kClip = 8;
// The coefficients may drift: each number adds this to the variance of
// each (a Kalman filter with a random-walk state), which keeps the inverse
// positive and lets the fit follow a changing stream.
constexpr double kDrift = 1e-4;
// The inverse restarts here when rounding has left it unusable, and is
// scaled back past kLargestTrace.
constexpr double kStart = 100;
constexpr double kLargestTrace = 1e4;

void regressors(const Autoregression& ar, double out[kRegressors]) {
  out[0] = ar.last[0];
  out[1] = ar.last[1];
  out[2] = 1;
}

}  // namespace

double forecastInScales(const Autoregression& ar) {
  double x[kRegressors];
  regressors(ar, x);
  double sum = 0;
  for (int i = 0; i < kRegressors; ++i) sum += ar.coefficients[i] * x[i];
  return sum;
}

void update(Autoregression& ar, double x) {
  x = std::max(-kClip, std::min(kClip, x));
  double z[kRegressors];
  regressors(ar, z);
  // gain = P z / (1 + z' P z); coefficients += gain e; P = P - gain z' P + kDrift I.
  double pz[kRegressors];
  double quadratic = 1;
  for (int i = 0; i < kRegressors; ++i) {
    pz[i] = 0;
    for (int j = 0; j < kRegressors; ++j) pz[i] += ar.inverse[i][j] * z[j];
    quadratic += z[i] * pz[i];
  }
  const double error = std::max(-kClip, std::min(kClip, x - forecastInScales(ar)));
  const double reciprocal = 1 / quadratic;  // one division, not nine
  for (int i = 0; i < kRegressors; ++i) ar.coefficients[i] += pz[i] * reciprocal * error;
  double trace = 0;
  bool usable = true;
  for (int i = 0; i < kRegressors; ++i) {
    for (int j = i; j < kRegressors; ++j) {
      // Symmetric by construction: both halves from one value.
      const double entry = ar.inverse[i][j] - pz[i] * pz[j] * reciprocal + (i == j ? kDrift : 0);
      ar.inverse[i][j] = ar.inverse[j][i] = entry;
    }
    usable = usable && ar.inverse[i][i] > 0;
    trace += ar.inverse[i][i];
  }
  if (!usable || !(trace <= kLargestTrace)) {
    const double shrink = usable && trace > 0 ? kLargestTrace / trace : 0;
    for (int i = 0; i < kRegressors; ++i) {
      for (int j = 0; j < kRegressors; ++j) {
        ar.inverse[i][j] = shrink > 0 ? ar.inverse[i][j] * shrink : (i == j ? kStart : 0);
      }
    }
  }
  for (double& c : ar.coefficients) {
    if (!(c > -kClip && c < kClip)) c = 0;  // a fit gone astray starts again
  }
  ar.last[1] = ar.last[0];
  ar.last[0] = x;
}

}  // namespace adapt
